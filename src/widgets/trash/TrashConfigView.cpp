/*
 * Builds the settings page of a trash widget and the selectable icon rows on it, and keeps the
 * controls in step with a configuration that lives behind a binding. Control runs in a ring: a
 * control's signal calls edit(), which copies the configuration, changes a field, writes it back,
 * reports it and calls refresh(), and refresh() sets the controls from the binding. The checkboxes
 * are therefore set with their signals blocked, or a refresh would start another edit. The page
 * keeps no copy of the settings between these steps. The helpers at the top give the sections
 * their shared card, margins and rows.
 */
#include "widgets/trash/TrashConfigView.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/SymbolPainter.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// The order here is the order of the rows on the page and in iconStyleRows(). A style left out
// would have no row, and while it was chosen no row would show as selected.
constexpr TrashIconStyle kTrashIconStyles[] = {TrashIconStyle::automatic, TrashIconStyle::full,
                                               TrashIconStyle::empty};

// A section's body on a rounded plate of the control background.
class TrashSettingsCard final : public QWidget {
  public:
    explicit TrashSettingsCard(QWidget* parent = nullptr) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is taken from the palette at each paint, so a changed palette shows at the
        // next repaint.
        painter.setBrush(ControlPalette{palette()}.controlBackground());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QVBoxLayout* trashCardColumn(QWidget* card, int spacing) {
    // Giving the card to the constructor installs the layout on it, so the card must not have a
    // layout yet.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(spacing);
    return column;
}

// A setting of the page: its name in the secondary colour, and a checkbox without a title at the
// trailing edge, as the colour row beside it.
QCheckBox* addTrashToggleRow(QVBoxLayout& column, const QString& title, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(styledLabel(title, TextStyle::body, QFont::Normal,
                               ControlPalette{parent->palette()}.secondary(), parent));
    row->addStretch(1);
    auto* toggle = new QCheckBox(parent);
    // The checkbox carries no text of its own, so this name is what tells a screen reader which
    // setting it switches.
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column.addLayout(row);
    return toggle;
}

// A line of what the Trash is here: a symbol in the accent colour over 18 points, and its text.
QWidget* trashAboutRow(const char* icon, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(QIcon::fromTheme(icon).pixmap(14, 14));
    // The fixed width keeps the texts of the rows starting at the same x, also where the icon
    // theme lacks the icon and the pixmap is null.
    symbol->setFixedWidth(18);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(styledLabel(text, TextStyle::subheadline, QFont::Normal,
                                  ControlPalette{row->palette()}.secondary(), row),
                      1);
    return row;
}

}  // namespace

// The row keeps its style for life and starts with the given selection. A click does not select it
// by itself: it calls onSelect, and the owner answers through setSelected().
IconStyleOptionRow::IconStyleOptionRow(TrashIconStyle style, bool isSelected, std::function<void()> onSelect,
                                       QWidget* parent)
    : QAbstractButton(parent), style_(style), selected_(isSelected) {
    const std::string_view raw = toRaw(style);
    // A string_view need not end in a null character, so its length is passed along.
    setText(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    // The caption is painted rather than held in a label, so assistive tools get it from here.
    setAccessibleDescription(description(style));
    // Tab reaches the row, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        // Calling an empty std::function throws, so a row made without a callback ignores the
        // click.
        if (onSelect) onSelect();
    });
}

QString IconStyleOptionRow::description(TrashIconStyle style) {
    switch (style) {
        case TrashIconStyle::automatic:
            return "Automatically change based on content";
        case TrashIconStyle::full:
            return "Always show full trash icon";
        case TrashIconStyle::empty:
            return "Always show empty trash icon";
    }
    // Reached by a value outside the enumerators. Without a default case above, the compiler can
    // warn when a new style has no text.
    return {};
}

void IconStyleOptionRow::setSelected(bool selected) {
    // refresh() calls this on every row after each edit; the early return spares the unchanged
    // rows a repaint.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// The height is the two text lines with a gap of 2, at least 32, plus 24 of padding. Lines of 16
// and 13 make 31, which is raised to 32 and gives 56. The fonts have to match those of
// paintEvent(), or the hint no longer fits the text.
QSize IconStyleOptionRow::sizeHint() const {
    const int lines = QFontMetrics(textStyleFont(*this, TextStyle::subheadline, QFont::Medium)).height() +
                      QFontMetrics(textStyleFont(*this, TextStyle::caption2)).height() + 2;
    return {320, std::max(32, lines) + 24};
}

void IconStyleOptionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    // Inset by half a pixel so that the outline of width 1, centred on this edge, falls on whole
    // pixels and is not cut off by the widget's border.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(plate, 8, 8);
    // Selection goes before hover: a selected row looks the same with and without the pointer over
    // it.
    if (selected_)
        painter.fillPath(shape, colours.accent(0.12));
    else if (hovered_)
        painter.fillPath(shape, colours.controlBackground());

    // The ring, the picture and the text block are centred on this line. At a height of 56 it is
    // 28, so the ring spans 18 to 38 and the picture 16 to 40.
    const double middle = height() / 2.0;
    paintOptionRadioIndicator(painter, QRectF(12, middle - 10, 20, 20), selected_, palette());
    const QRectF picture(44, middle - 12, 24, 24);
    // The automatic style stands for no single picture, so it gets the drawn symbol in the text
    // colour; the other two show the theme's full and empty cans.
    if (style_ == TrashIconStyle::automatic)
        paintSymbol(painter, Symbol::trash, picture, colours.primary());
    else
        QIcon::fromTheme(style_ == TrashIconStyle::full ? "user-trash-full" : "user-trash")
            .paint(&painter, picture.toRect());
    const double textLeft = 44 + 32 + 12;
    const QFont titleFont = textStyleFont(*this, TextStyle::subheadline, QFont::Medium);
    const QFont captionFont = textStyleFont(*this, TextStyle::caption2);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int captionHeight = QFontMetrics(captionFont).height();
    // The two lines and their gap are centred as one block: with lines of 16 and 13 and a middle
    // of 28 the title starts at 12.5 and the caption at 30.5.
    const double top = middle - (titleHeight + 2 + captionHeight) / 2.0;
    // A row narrower than 100 would give a negative width, so it is held at 0. At 320 the text
    // gets 220, and a longer text is cut with an ellipsis at its end.
    const double textWidth = std::max(0.0, width() - textLeft - 12);
    painter.setFont(titleFont);
    painter.setPen(colours.primary());
    painter.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, int(textWidth)));
    painter.setFont(captionFont);
    painter.setPen(colours.secondary());
    painter.drawText(
        QRectF(textLeft, top + titleHeight + 2, textWidth, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(captionFont).elidedText(description(style_), Qt::ElideRight, int(textWidth)));
    // Drawn last, along the same path as the fill, so the outline lies on top of it.
    if (selected_) {
        painter.setPen(QPen(colours.accent(0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

void IconStyleOptionRow::enterEvent(QEnterEvent* event) {
    // The flag is what paintEvent() reads, so each change of it needs an update().
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconStyleOptionRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

TrashConfigView::TrashConfigView(ConfigurationBinding<TrashConfiguration> configuration, OnChange onChange,
                                 QWidget* parent)
    : QWidget(parent), configuration_(std::move(configuration)), onChange_(std::move(onChange)) {
    const ControlPalette colours{palette()};
    const QColor accent = colours.accent();
    auto* header =
        new WidgetSettingsHeader("trash", Color{accent.redF(), accent.greenF(), accent.blueF(), 1},
                                 "Trash Configuration", "Drag files to trash and monitor trash count", this);
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header, 24);
    // The sections are parented to the widget that the column lays out, which need not be this
    // page itself.
    QWidget* content = column->parentWidget();

    // Trash Mode: which trash, and what each one is on this desktop. Nothing here asks for access.
    auto* modeCard = new TrashSettingsCard;
    auto* modeColumn = trashCardColumn(modeCard, 16);
    modeSwitch_ = new QCheckBox("Use the Desktop's Trash", modeCard);
    modeSwitch_->setAccessibleDescription("The Trash the file manager shows, instead of Wharfside Trash");
    modeColumn->addWidget(modeSwitch_);
    modeColumn->addWidget(styledLabel("Live integration with the desktop's Trash", TextStyle::subheadline,
                                      QFont::Normal, colours.secondary(), modeCard));
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    modeDot_ = new QWidget(modeCard);
    // Half of this side is the corner radius that refresh() puts in the style sheet, 4 of 8, which
    // makes the square a disc. Change the two together.
    modeDot_->setFixedSize(8, 8);
    statusRow->addWidget(modeDot_, 0, Qt::AlignVCenter);
    // Left empty here; the refresh() at the end of the constructor writes the text.
    modeStatus_ = styledLabel({}, TextStyle::subheadline, QFont::Normal, colours.secondary(), modeCard);
    statusRow->addWidget(modeStatus_, 1);
    modeColumn->addLayout(statusRow);
    disclosure_ = new QToolButton(modeCard);
    disclosure_->setText("Where the Trash is here");
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setCheckable(true);
    disclosure_->setAutoRaise(true);
    modeColumn->addWidget(disclosure_);
    aboutRows_ = new QWidget(modeCard);
    auto* aboutColumn = new QVBoxLayout(aboutRows_);
    aboutColumn->setContentsMargins(0, 4, 0, 0);
    aboutColumn->setSpacing(8);
    aboutColumn->addWidget(trashAboutRow(
        "user-trash", "Desktop Trash — the home Trash folder, the one the file manager shows", aboutRows_));
    aboutColumn->addWidget(trashAboutRow("drive-removable-media",
                                         "Other drives — an item goes to the Trash folder of its own drive",
                                         aboutRows_));
    aboutColumn->addWidget(trashAboutRow(
        "folder", "Wharfside Trash — a private folder of Wharfside's, listed in its own browser window",
        aboutRows_));
    auto* aboutDivider = new QFrame(aboutRows_);
    aboutDivider->setFrameShape(QFrame::HLine);
    aboutColumn->addWidget(aboutDivider);
    aboutColumn->addWidget(trashAboutRow("media-playlist-repeat",
                                         "You can switch modes any time. Existing files stay where they are.",
                                         aboutRows_));
    // The hidden rows, the unchecked button and the right arrow are one closed state and have to
    // start out in agreement, since the handler below runs only on a change.
    aboutRows_->setVisible(false);
    modeColumn->addWidget(aboutRows_);
    // Opening the explanation is a matter of this page alone, so it goes past edit() and is
    // neither stored nor reported.
    connect(disclosure_, &QToolButton::toggled, this, [this](bool open) {
        disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        aboutRows_->setVisible(open);
    });
    // toggled comes from setChecked() as well as from a click, which is why refresh() blocks it.
    connect(modeSwitch_, &QCheckBox::toggled, this, [this](bool native) {
        edit([native](TrashConfiguration& c) {
            c.trashMode = native ? TrashMode::native : TrashMode::virtual_;
        });
    });
    column->addWidget(new WidgetSettingsSection("Trash Mode", modeCard, content));

    // Badge.
    auto* badgeCard = new TrashSettingsCard;
    auto* badgeColumn = trashCardColumn(badgeCard, 12);
    badgeToggle_ = addTrashToggleRow(*badgeColumn, "Show Count Badge", badgeCard);
    badgeColorRow_ = new WidgetColorRow(
        "Badge Color",
        ColorBinding{[this] { return configuration_.get().badgeColor.color(); },
                     [this](const Color& color) {
                         // Capturing the colour by reference is enough, because edit() runs the
                         // change before it returns.
                         edit([&](TrashConfiguration& c) { c.badgeColor = CodableColor::from(color); });
                     }},
        true, badgeCard);
    badgeColumn->addWidget(badgeColorRow_);
    connect(badgeToggle_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TrashConfiguration& c) { c.showBadge = on; }); });
    column->addWidget(new WidgetSettingsSection("Badge", badgeCard, content));

    // Icon Style.
    auto* styles = new QWidget;
    auto* stylesColumn = new QVBoxLayout(styles);
    stylesColumn->setContentsMargins(0, 0, 0, 0);
    stylesColumn->setSpacing(8);
    // Rows start unselected, and refresh() selects the one that matches. Each callback holds its
    // own copy of the style, as the loop variable is gone by the time of a click.
    for (const TrashIconStyle style : kTrashIconStyles) {
        auto* row = new IconStyleOptionRow(
            style, false, [this, style] { edit([style](TrashConfiguration& c) { c.iconStyle = style; }); },
            styles);
        stylesColumn->addWidget(row);
        // The vector only points at the rows; they belong to their parent widget.
        styleRows_.push_back(row);
    }
    column->addWidget(new WidgetSettingsSection("Icon Style", styles, content));

    // Confirmations.
    auto* confirmCard = new TrashSettingsCard;
    auto* confirmColumn = trashCardColumn(confirmCard, 12);
    confirmEmpty_ = addTrashToggleRow(*confirmColumn, "Confirm Empty Trash", confirmCard);
    confirmProtected_ = addTrashToggleRow(*confirmColumn, "Confirm Protected Files", confirmCard);
    connect(confirmEmpty_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TrashConfiguration& c) { c.confirmEmpty = on; }); });
    connect(confirmProtected_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TrashConfiguration& c) { c.confirmProtected = on; }); });
    column->addWidget(new WidgetSettingsSection("Confirmations", confirmCard, content));
    column->addStretch(1);
    // Has to come last: refresh() uses the member widgets without null checks, and they are
    // complete only now.
    refresh();
}

// The one way by which the controls change the configuration. The change runs on a copy, so the
// binding sees one write with the finished value.
void TrashConfigView::edit(const std::function<void(TrashConfiguration&)>& change) {
    TrashConfiguration configuration = configuration_.get();
    change(configuration);
    configuration_.set(configuration);
    // Read again rather than passing the copy, so the listener gets what the binding really holds
    // after the write.
    if (onChange_) onChange_(configuration_.get());
    // The last step, so the controls follow the binding and not the click: if it still held
    // virtual_ after the switch was turned on, the switch would go back off.
    refresh();
}

void TrashConfigView::refresh() {
    const TrashConfiguration configuration = configuration_.get();
    const bool native = configuration.trashMode == TrashMode::native;
    const ControlPalette colours{palette()};
    for (QCheckBox* box : {modeSwitch_, badgeToggle_, confirmEmpty_, confirmProtected_}) {
        // setChecked() emits toggled when the state changes, which would write and report an edit
        // nobody made. The blocker lasts for one turn of the loop.
        const QSignalBlocker quiet(box);
        if (box == modeSwitch_) box->setChecked(native);
        if (box == badgeToggle_) box->setChecked(configuration.showBadge);
        if (box == confirmEmpty_) box->setChecked(configuration.confirmEmpty);
        if (box == confirmProtected_) box->setChecked(configuration.confirmProtected);
    }
    modeStatus_->setText(native ? "Native Trash active — the desktop's Trash; nothing to allow"
                                : "Wharfside Trash active — no extra permissions needed");
    const QColor dot = native ? QColor(52, 199, 89) : ControlPalette::with(colours.secondary(), 0.4);
    // HexArgb writes the alpha too, so a translucent dot stays translucent: the native colour
    // becomes #ff34c759.
    modeDot_->setStyleSheet(QString("background: %1; border-radius: 4px;").arg(dot.name(QColor::HexArgb)));
    // Hiding the row leaves the stored colour alone, so it is there again when the badge is
    // switched back on.
    badgeColorRow_->setVisible(configuration.showBadge);
    // The well is handed no new colour here, so it has to be asked to repaint.
    badgeColorRow_->well()->update();
    // The rows cover the three styles once each, so choosing one also clears the row selected
    // before.
    for (IconStyleOptionRow* row : styleRows_) row->setSelected(row->style() == configuration.iconStyle);
}

}  // namespace wharfside
