/*
 * Builds and paints the content of a folder stack's floating panel: a dark card with a header, and
 * below it either a list or grid of folders or a notice that says why there are none. The panel
 * view does all its building in the constructor: it reads the entries once, fills the header from
 * them and lets makeBody choose the body, so a changed configuration needs a new view. Each entry
 * button paints itself and measures its text with the same rectangle it draws in. A click on a
 * button goes out through the view's actions, which may be left unset.
 */
#include "widgets/stacks/FolderStackPanelView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextOption>
#include <QVBoxLayout>
#include <cmath>

#include "platform/FileIcons.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

// The card is drawn as a heads-up window: dark and slightly see-through, whatever the theme.
const QColor& folderStackCardColor() {
    // Made on first use and shared by reference; whoever needs another opacity changes a copy, as
    // the nub does in paintEvent.
    static const QColor color = QColor::fromRgbF(0.11F, 0.11F, 0.12F, 0.94F);
    return color;
}
QColor folderStackSecondaryText() {
    return QColor::fromRgbF(1, 1, 1, 0.6F);
}

// Sizes in view units. The list and grid icon sizes enter both the size hints and the painting, so
// a change here moves the text and the button heights together.
constexpr double kFolderStackListIcon = 28;
constexpr double kFolderStackGridIcon = 44;
constexpr int kFolderStackGridMinimum = 86;
constexpr int kFolderStackGridSpacing = 10;

// Scales the point size, so the base font must have one: QFont reports -1 for a font that was set
// in pixels. A 12 point base gives 10.2 with the default scale and 9 with 0.75.
QFont folderStackCaptionFont(const QFont& base, double scale = 0.85) {
    QFont font = base;
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// The icon theme is asked first; the style's standard picture stands in when the theme has no icon
// of that name.
QPixmap folderStackSymbol(const QString& name, const QStyle::StandardPixmap fallback, const QStyle* style,
                          int size) {
    return QIcon::fromTheme(name, style->standardIcon(fallback)).pixmap(size, size);
}

}  // namespace

// Only the width depends on the layout. The grid's column count in makeBody is worked out from
// this width, so widening the card can add a column.
Size folderStackCardSize(FolderStackDisplayMode mode) {
    return {mode == FolderStackDisplayMode::grid ? 400.0 : 340.0, 360.0};
}

std::string folderStackHeaderTitle(const FolderStackConfiguration& configuration) {
    const auto paths = configuration.normalizedPaths();
    // What is available only decides whether one name will do; the name itself is that of the
    // first configured path. With no path configured front() would be invalid, hence the test for
    // empty, and the generic title is used.
    if (configuration.availableFolderPaths().size() < 2 && !paths.empty())
        return folderStackLastPathComponent(paths.front());
    return "Folder Stack";
}

std::string folderStackHeaderSubtitle(std::size_t entryCount) {
    return std::to_string(entryCount) + (entryCount == 1 ? " folder" : " folders");
}

// The entry is a copy of its own, so a picture that arrives later can be stored in it without
// touching the panel's list.
FolderStackEntryButton::FolderStackEntryButton(FolderStackEntry entry, bool grid, bool showsSourceContext,
                                               QWidget* parent)
    : QAbstractButton(parent),
      entry_(std::move(entry)),
      grid_(grid),
      showsSourceContext_(showsSourceContext) {
    setObjectName(grid ? "folderStack.cell" : "folderStack.row");
    // A picture that is already kept is used at once. Otherwise the button is painted without one,
    // and the callback stores the picture and asks for a repaint; the size does not change, as the
    // icon's room is reserved either way.
    if (const auto kept =
            platform::FileIcons::shared().iconIfKept(entry_.path, this, [this](const QImage& icon) {
                entry_.icon = icon;
                update();
            }))
        entry_.icon = *kept;
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // text() is the one source for the drawn name, the measured name and the accessible name, so
    // the cleaned form has to be set before any of them is read.
    setText(QString::fromStdString(visibleName(entry_.name)));
    setAccessibleName(text());
    if (!grid) setToolTip(text());
    // A cell's height is fixed by its hint. A row's height follows from its width, because the
    // name may wrap, so it must not be fixed.
    setSizePolicy(QSizePolicy::Expanding, grid ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

// The name's room, used for measuring and for painting alike. A cell gets a fixed box below its
// icon: at width 86 it starts at (8, 60), 70 wide and 30 high, or 42 with the source line. A row
// is measured by wrapping the text: at width 300 it runs from 48 to 268, so 220 wide. The row's
// top is left at 0 and paintEvent moves it.
QRectF FolderStackEntryButton::nameRect(double width) const {
    if (grid_) return QRectF(8, 10 + kFolderStackGridIcon + 6, width - 16, showsSourceContext_ ? 42 : 30);
    // Icon, 10, the text, 10, the arrow.
    const double left = 10 + kFolderStackListIcon + 10;
    const double right = width - 10 - 12 - 10;
    const QFontMetricsF metrics(font());
    // The height of 10000 leaves the wrapped text room to grow, and the width of at least 1 keeps
    // the rectangle valid in a very narrow row.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, right - left), 10000),
                                               Qt::TextWordWrap | Qt::AlignLeft, text());
    return QRectF(left, 0, std::max(1.0, right - left), bounds.height());
}

int FolderStackEntryButton::heightForWidth(int width) const {
    const double nameHeight = nameRect(width).height();
    const double textHeight =
        nameHeight + (showsSourceContext_ ? 2 + QFontMetricsF(folderStackCaptionFont(font())).height() : 0);
    return static_cast<int>(std::ceil(std::max(kFolderStackListIcon, textHeight) + 16));
}

QSize FolderStackEntryButton::sizeHint() const {
    if (grid_)
        return {kFolderStackGridMinimum,
                static_cast<int>(10 + kFolderStackGridIcon + 6 + nameRect(0).height() + 10)};
    // Before the first layout the width says nothing useful, so at least 300 is assumed;
    // heightForWidth then gives the real height for the width the layout settles on.
    const int width = std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

void FolderStackEntryButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void FolderStackEntryButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void FolderStackEntryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (hovered_) {
        QPainterPath shape;
        const double radius = grid_ ? 10 : 8;
        shape.addRoundedRect(bounds, radius, radius);
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.08F));
    }
    const QImage& icon = entry_.icon;
    const QFont caption = folderStackCaptionFont(font());
    if (grid_) {
        const QRectF iconRect((bounds.width() - kFolderStackGridIcon) / 2, 10, kFolderStackGridIcon,
                              kFolderStackGridIcon);
        if (!icon.isNull()) painter.drawImage(iconRect, icon);
        const QRectF names = nameRect(bounds.width());
        painter.setFont(caption);
        painter.setPen(Qt::white);
        const QFontMetricsF metrics(caption);
        // The name gets two caption lines at most, and never more than its box. It sits at the top
        // of the box and the source line at the bottom.
        const QRectF nameArea(names.left(), names.top(), names.width(),
                              std::min(names.height(), 2 * metrics.height()));
        QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
        // A long name without spaces may break inside the word; with word wrapping alone it would
        // run out of the narrow cell.
        centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(nameArea, text(), centred);
        if (showsSourceContext_) {
            QFont second = folderStackCaptionFont(font(), 0.75);
            painter.setFont(second);
            painter.setPen(folderStackSecondaryText());
            const QRectF line(names.left(), names.bottom() - QFontMetricsF(second).height(), names.width(),
                              QFontMetricsF(second).height());
            painter.drawText(
                line, Qt::AlignHCenter,
                QFontMetricsF(second).elidedText(QString::fromStdString(visibleName(entry_.sourceFolderName)),
                                                 Qt::ElideRight, names.width()));
        }
        return;
    }
    const QRectF iconRect(10, (bounds.height() - kFolderStackListIcon) / 2, kFolderStackListIcon,
                          kFolderStackListIcon);
    if (!icon.isNull()) painter.drawImage(iconRect, icon);
    // The name and its source line are centred as one block. In a row 60 high, a block of 40
    // starts at 10.
    QRectF name = nameRect(bounds.width());
    const double captionHeight = QFontMetricsF(caption).height();
    const double block = name.height() + (showsSourceContext_ ? 2 + captionHeight : 0);
    name.moveTop((bounds.height() - block) / 2);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The same font, flags and width as in nameRect, so the lines break here just where they did
    // when the row's height was worked out.
    painter.drawText(name, Qt::TextWordWrap | Qt::AlignLeft, text());
    if (showsSourceContext_) {
        painter.setFont(caption);
        painter.setPen(folderStackSecondaryText());
        const QRectF line(name.left(), name.bottom() + 2, name.width(), captionHeight);
        painter.drawText(
            line, Qt::AlignLeft,
            QFontMetricsF(caption).elidedText(QString::fromStdString(visibleName(entry_.sourceFolderName)),
                                              Qt::ElideRight, name.width()));
    }
    // The arrow towards the folder.
    QPen pen(folderStackSecondaryText(), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // The shaft runs from 20 to 10 before the right edge, inside the room nameRect keeps free, and
    // the two strokes go back from the tip by 4 each way.
    const QPointF tip(bounds.width() - 10, bounds.center().y());
    painter.drawLine(tip - QPointF(10, 0), tip);
    painter.drawLine(tip, tip + QPointF(-4, -4));
    painter.drawLine(tip, tip + QPointF(-4, 4));
}

// The configuration and the actions are moved into the members, so the body reads only the
// members. The card comes first, then its palette, then the entries, as the header and makeBody
// rely on all three.
FolderStackPanelView::FolderStackPanelView(Uuid widgetId, FolderStackConfiguration configuration, Uuid dockId,
                                           PanelArrowEdge arrowEdge, double arrowOffset, Actions actions,
                                           QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      dockId_(dockId),
      configuration_(std::move(configuration)),
      arrowEdge_(arrowEdge),
      arrowOffset_(arrowOffset),
      actions_(std::move(actions)) {
    setObjectName("folderStackPanelView");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    const Size card = folderStackCardSize(configuration_.displayMode);
    // The nub needs room on one side only: in width when it points left or right, in height
    // otherwise. A list with a leading nub is 350 by 360, a grid with a top nub 400 by 370.
    const bool across = arrowEdge_ == PanelArrowEdge::leading || arrowEdge_ == PanelArrowEdge::trailing;
    const int nub = static_cast<int>(kArrowSize);
    setFixedSize(static_cast<int>(card.width) + (across ? nub : 0),
                 static_cast<int>(card.height) + (across ? 0 : nub));
    card_ = new QWidget(this);
    card_->setObjectName("folderStack.card");
    // The card moves aside only for a leading or top nub. For the other two edges it stays at 0
    // and the spare room lies beyond it.
    card_->setGeometry(arrowEdge_ == PanelArrowEdge::leading ? nub : 0,
                       arrowEdge_ == PanelArrowEdge::top ? nub : 0, static_cast<int>(card.width),
                       static_cast<int>(card.height));
    // Set on the card before the labels are made, so that they inherit white text; the subtitle
    // and the notice text then dim their own copy of the palette.
    QPalette palette = card_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    card_->setPalette(palette);

    // Read before the subtitle counts the entries and makeBody lays them out, so the number in the
    // header matches the buttons below.
    entries_ = FolderStackEntry::entries(configuration_);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(10);
    auto* symbol = new QLabel(card_);
    symbol->setPixmap(folderStackSymbol("folder", QStyle::SP_DirIcon, style(), 20));
    header->addWidget(symbol);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title =
        new QLabel(QString::fromStdString(visibleName(folderStackHeaderTitle(configuration_))), card_);
    title->setObjectName("folderStack.title");
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto* subtitle = new QLabel(QString::fromStdString(folderStackHeaderSubtitle(entries_.size())), card_);
    subtitle->setObjectName("folderStack.subtitle");
    subtitle->setFont(folderStackCaptionFont(subtitle->font()));
    QPalette secondary = subtitle->palette();
    secondary.setColor(QPalette::WindowText, folderStackSecondaryText());
    subtitle->setPalette(secondary);
    lines->addWidget(title);
    lines->addWidget(subtitle);
    header->addLayout(lines, 1);
    column->addLayout(header);
    auto* divider = new QFrame(card_);
    divider->setFixedHeight(1);
    divider->setStyleSheet("background: rgba(255, 255, 255, 40);");
    column->addWidget(divider);
    column->addWidget(makeBody(card_), 1);
}

// Builds a centred picture, heading and explanation. The equal stretches first and last keep them
// in the middle; makeBody relies on the last one, and on the layout being a QVBoxLayout, when it
// adds its button.
QWidget* FolderStackPanelView::makeNotice(QWidget* card, const QString& icon, int iconSize,
                                          const QString& title, const QString& text) {
    auto* notice = new QWidget(card);
    auto* stack = new QVBoxLayout(notice);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);
    stack->addStretch(1);
    auto* symbol = new QLabel(notice);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(folderStackSymbol(icon, QStyle::SP_MessageBoxWarning, style(), iconSize));
    stack->addWidget(symbol);
    auto* heading = new QLabel(title, notice);
    heading->setObjectName("folderStack.noticeTitle");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    stack->addWidget(heading);
    auto* explanation = new QLabel(text, notice);
    explanation->setObjectName("folderStack.noticeText");
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setFont(folderStackCaptionFont(explanation->font()));
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, folderStackSecondaryText());
    explanation->setPalette(secondary);
    stack->addWidget(explanation);
    stack->addStretch(1);
    return notice;
}

// Called once, from the constructor: it appends to buttons_ and connects whatever is in there, so
// a second call would connect the first buttons again. The folders' reach is asked before their
// number, so that a silent disk or an unfinished search is not reported as a stack without
// folders.
QWidget* FolderStackPanelView::makeBody(QWidget* card) {
    const std::size_t available = configuration_.availableFolderPaths().size();
    const FolderStackReach reach = configuration_.reach();
    if (reach == FolderStackReach::notAnswering)
        return makeNotice(card, "dialog-warning", 32, "Folder Not Responding",
                          "The stack's folders are on a disk that does not answer, such as a network share "
                          "or removable media that stopped responding. Try again once it is back.");
    if (reach == FolderStackReach::unknown)
        return makeNotice(card, "folder", 36, "Looking for the Folders",
                          "The stack's folders are being looked for.");
    if (available == 0) {
        QWidget* notice = makeNotice(card, "dialog-warning", 32, "Choose Folders",
                                     "Folder Stack needs at least one folder before it can show anything.");
        auto* settings = new QPushButton("Open Widget Settings", notice);
        settings->setObjectName("folderStack.openSettings");
        settings->setFlat(true);
        settings->setFocusPolicy(Qt::NoFocus);
        settings->setCursor(Qt::PointingHandCursor);
        settings->setStyleSheet("QPushButton { color: palette(highlight); border: none; }");
        connect(settings, &QPushButton::clicked, this, [this] {
            if (actions_.openSettings) actions_.openSettings();
        });
        auto* layout = static_cast<QVBoxLayout*>(notice->layout());
        // Goes in before the closing stretch, directly under the explanation. The notice has five
        // items, so the button lands at index 4.
        layout->insertWidget(layout->count() - 1, settings, 0, Qt::AlignHCenter);
        return notice;
    }
    if (entries_.empty())
        return makeNotice(card, "folder", 36, "No Folders Available",
                          "The selected folders are unavailable right now.");
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName("folderStack.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    auto* content = new QWidget;
    const bool grid = configuration_.displayMode == FolderStackDisplayMode::grid;
    // The parent folder's name is shown only when more than one folder is available, counted by
    // folders and not by entries.
    const bool sourceContext = available > 1;
    if (grid) {
        auto* cells = new QGridLayout(content);
        cells->setContentsMargins(12, 12, 12, 12);
        cells->setSpacing(kFolderStackGridSpacing);
        // The 24 are the left and right margins of 12. That leaves 376, and (376 + 10) / (86 + 10)
        // gives 4 columns, which take 4 × 86 + 3 × 10 = 374. One spacing is added on top because
        // the last column has none after it.
        const int room = static_cast<int>(folderStackCardSize(configuration_.displayMode).width) - 24;
        const int columns = std::max(
            1, (room + kFolderStackGridSpacing) / (kFolderStackGridMinimum + kFolderStackGridSpacing));
        int index = 0;
        for (const auto& entry : entries_) {
            auto* cell = new FolderStackEntryButton(entry, true, sourceContext, content);
            cells->addWidget(cell, index / columns, index % columns);
            buttons_.push_back(cell);
            ++index;
        }
        // An empty row below the cells takes the spare height, so the cells stay at the top. With
        // 5 cells in 4 columns, rows 0 and 1 are filled and row 2 stretches.
        cells->setRowStretch(index / columns + 1, 1);
    } else {
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(6);
        for (const auto& entry : entries_) {
            auto* row = new FolderStackEntryButton(entry, false, sourceContext, content);
            rows->addWidget(row);
            buttons_.push_back(row);
        }
        rows->addStretch(1);
    }
    // The buttons belong to the content widget and live as long as it does, so the captured
    // pointer is valid whenever a click arrives.
    for (FolderStackEntryButton* button : buttons_)
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (actions_.openEntry) actions_.openEntry(button->entry());
        });
    // The scroll area takes ownership of the content, which was made without a parent. It is
    // handed over with its layout already in place.
    scroll->setWidget(content);
    return scroll;
}

QRectF FolderStackPanelView::cardRect() const {
    return QRectF(card_->geometry());
}

double FolderStackPanelView::nubOffset() const {
    // The offset is measured upwards on the desktop; the view's y grows downwards.
    const bool across = arrowEdge_ == PanelArrowEdge::leading || arrowEdge_ == PanelArrowEdge::trailing;
    // With a leading or trailing nub, an offset of 20 becomes -20, which is 20 up in the view.
    // With a top or bottom nub the offset runs along x and keeps its sign.
    return across ? -arrowOffset_ : arrowOffset_;
}

// Uses the same card, radius, edge and offset as paintEvent; if one of them differed, the window
// would be cut beside what is painted.
QRegion FolderStackPanelView::shape() const {
    return floatingPanelShape(cardRect(), kCardRadius, arrowEdge_, nubOffset(), kArrowSize);
}

void FolderStackPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    underlayCutPanel(painter, *this, folderStackCardColor());
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    painter.fillPath(shape, folderStackCardColor());
    // A copy, so the shared card colour keeps its own opacity.
    QColor nub = folderStackCardColor();
    nub.setAlphaF(0.6F);
    paintFloatingPanelNub(painter, card, arrowEdge_, nubOffset(), kArrowSize, nub);
}

}  // namespace wharfside
