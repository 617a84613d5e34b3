/*
 * Builds the inside of the hover preview from Qt widgets: a header, then the windows as a grid of
 * cards or a list of compact rows, then hint lines, on a dark plate. The content view's
 * constructor runs the whole build: it picks the layout, cuts the window list, works out the
 * grid's measurements, creates the parts and fixes its own size to fit them. The rules for counts,
 * sizes and texts are free or static functions that need no widget. A click on a window button
 * passes through the strip's callback to its card or row, which reports it to the content's
 * onWindowAction together with the window it was built for. The settings are read while building
 * and not kept, so a changed setting needs a new view.
 */
#include "dock/previews/DockHoverPreviewViews.h"
#include "dock/previews/DockHoverPreviewPaint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "model/AppSettings.h"

namespace wharfside {

namespace {

// One round window button: its colour with its symbol on it.
class WindowButton final : public QAbstractButton {
  public:
    WindowButton(const DockHoverPreviewActionButtons::ButtonConfig& config, double scale, QWidget* parent)
        : QAbstractButton(parent), config_(config), scale_(scale) {
        // A click on the button must not pull the keyboard focus to the preview.
        setFocusPolicy(Qt::NoFocus);
        // Rounded to whole pixels because widget sizes are integers; the symbol is therefore
        // centred on the real width and height when painted, not on the scaled size.
        const int size = static_cast<int>(std::lround(hoverpreview::kButtonSize * scale));
        setFixedSize(size, size);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paintColor(config_.fillColor));
        painter.drawEllipse(QRectF(rect()));
        const double glyph = 8 * scale_;
        const QRectF box(width() / 2.0 - glyph / 2, height() / 2.0 - glyph / 2, glyph, glyph);
        hoverpreview::drawSymbol(painter, config_.symbol, box, hoverpreview::black(0.72), 1.6);
    }

  private:
    // A copy, since the list of configurations is a local of the strip's constructor and is gone
    // when the button paints.
    DockHoverPreviewActionButtons::ButtonConfig config_;
    double scale_;
};

// The application's name in the header, plain, shadowed, or on a faint capsule.
class AppNameLabel final : public QLabel {
  public:
    AppNameLabel(const QString& text, AppNameStyle style) : QLabel(text), style_(style) {
        setFont(hoverpreview::headlineFont());
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, hoverpreview::white(0.95));
        setPalette(palette);
        // Names are shown literally: without this the label could take a name containing tags for
        // rich text.
        setTextFormat(Qt::PlainText);
        if (style == AppNameStyle::shadowed) {
            // setGraphicsEffect hands the effect to the label, which deletes it.
            auto* shadow = new QGraphicsDropShadowEffect(this);
            shadow->setColor(hoverpreview::black(0.5));
            shadow->setBlurRadius(4);
            shadow->setOffset(0, 2);
            setGraphicsEffect(shadow);
        } else if (style == AppNameStyle::popover) {
            // The margins count towards the label's size hint, so the layout leaves room for the
            // capsule around the text.
            setContentsMargins(10, 4, 10, 4);
        }
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (style_ == AppNameStyle::popover) {
            // This painter lives only inside the block: it has to end before QLabel::paintEvent
            // opens its own on the same widget. The capsule comes first so that the text lies on
            // top of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hoverpreview::white(0.12));
            const QRectF r = rect();
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        QLabel::paintEvent(event);
    }

  private:
    AppNameStyle style_;
};

QPixmap symbolPixmap(const std::string& name, const QColor& color, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents, so it is cleared before the symbol is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    hoverpreview::drawSymbol(painter, name, QRectF(0, 0, size, size), color, 1.3);
    return pixmap;
}

}  // namespace

// ---- Settings and rules ----

DockHoverPreviewViewSettings DockHoverPreviewViewSettings::from(const AppSettings& settings) {
    // Takes a snapshot: the result holds plain values and no link to the settings object, so later
    // changes there do not reach it.
    DockHoverPreviewViewSettings s;
    s.disableImagePreview = settings.disableImagePreview();
    s.compactThreshold = settings.dockPreviewCompactThreshold();
    s.maxRows = settings.previewMaxRows();
    s.maxColumns = settings.previewMaxColumns();
    s.previewWidth = settings.previewWidth();
    s.previewHeight = settings.previewHeight();
    s.showWindowTitle = settings.showWindowTitle();
    s.windowTitleVisibility = settings.windowTitleVisibility();
    s.showAppName = settings.showAppName();
    s.appNameStyle = settings.appNameStyle();
    s.compactTitleFormat = settings.compactModeTitleFormat();
    s.compactItemSize = settings.compactModeItemSize();
    s.compactHideTrafficLights = settings.compactModeHideTrafficLights();
    s.disableDockStyleTrafficLights = settings.disableDockStyleTrafficLights();
    return s;
}

bool usesCompactLayout(const DockHoverPreviewViewSettings& settings, std::size_t windowCount) {
    if (settings.disableImagePreview) return true;
    // Tested before the comparison below, because every window count would reach a threshold of 0
    // or less; such a value switches the compact list off instead. With a threshold of 4, three
    // windows give a grid and four give the list.
    if (settings.compactThreshold < 1) return false;
    return static_cast<std::int64_t>(windowCount) >= settings.compactThreshold;
}

std::size_t visibleWindowCount(const DockHoverPreviewViewSettings& settings, std::size_t windowCount) {
    // The views assume at least one row and one column.
    const std::int64_t cap =
        std::max<std::int64_t>(settings.maxRows, 1) * std::max<std::int64_t>(settings.maxColumns, 1);
    // With 3 rows and 3 columns, 12 windows are cut to 9, while 5 stay 5 and 0 stays 0.
    return std::min(windowCount, static_cast<std::size_t>(cap));
}

DockHoverPreviewGridGeometry DockHoverPreviewGridGeometry::of(const DockHoverPreviewViewSettings& settings,
                                                              std::size_t shown) {
    // Expects the count after the cut by visibleWindowCount. Limits below 1 are raised to 1 here
    // as well, so that both functions work with the same grid.
    const int n = static_cast<int>(shown);
    const int maxColumns = static_cast<int>(std::max<std::int64_t>(settings.maxColumns, 1));
    const int maxRows = static_cast<int>(std::max<std::int64_t>(settings.maxRows, 1));
    const double w = settings.previewWidth, h = settings.previewHeight;
    DockHoverPreviewGridGeometry g;
    // Fewer windows than the limit narrow the grid, and zero windows still count as one column, so
    // the column number can be used as a divisor. With a limit of 3, five windows give 3 columns
    // and two give 2.
    g.columns = std::min(std::max(n, 1), maxColumns);
    // Gaps lie only between columns: 3 cards of 300 with gaps of 10 make 2 * 10 + 900 = 920.
    g.gridWidth = std::max(g.columns - 1, 0) * hoverpreview::kGridSpacing + w * g.columns;
    const int perRow = std::max(std::min(n, maxColumns), 1);
    // Division rounded up: five windows at 3 per row give (5 + 2) / 3 = 2 rows. No windows give 0
    // rows, and so a grid height of 0.
    g.rows = (n + perRow - 1) / perRow;
    g.rowHeight =
        h + hoverpreview::kCardTitleGap + (settings.showWindowTitle ? hoverpreview::kCardTitleHeight : 0);
    g.gridHeight = std::max(g.rows - 1, 0) * hoverpreview::kGridSpacing + g.rowHeight * g.rows;
    // The cap allows the picture height plus 40 for each permitted row, whether or not titles are
    // shown: at a height of 187.5 and 3 rows it is 227.5 * 3 = 682.5. A lower grid keeps its own
    // height.
    g.frameHeight = std::min(g.gridHeight, (h + 40) * maxRows);
    // True as soon as there is a second row. This only permits scrolling; makeGrid also compares
    // the heights before it reserves room for a scroll bar.
    g.scrolls = n > maxColumns;
    return g;
}

double compactRowHeight(CompactModeItemSize size) {
    switch (size) {
        case CompactModeItemSize::xSmall:
            return 20;
        case CompactModeItemSize::small:
            return 26;
        case CompactModeItemSize::medium:
            return 32;
        case CompactModeItemSize::large:
            return 40;
        case CompactModeItemSize::xLarge:
            return 48;
    }
    // Reached only by a value outside the enumerators, which is treated like medium.
    return 32;
}

double compactRowFontSize(double rowHeight) {
    // The lower bound keeps small rows readable: a height of 20 would give 8.4 and is raised to
    // 11, while 32 gives 13.44 and 48 gives 20.16.
    return std::max(rowHeight * 0.42, 11.0);
}

std::string compactRowText(CompactModeTitleFormat format, const std::string& appName,
                           const std::string& title) {
    switch (format) {
        case CompactModeTitleFormat::appNameAndTitle:
            return appName + " \u2014 " + title;
        case CompactModeTitleFormat::titleOnly:
            return title;
        case CompactModeTitleFormat::appNameOnly:
            return appName;
    }
    // A value outside the enumerators falls back to the title alone.
    return title;
}

// ---- Badges ----

std::vector<DockHoverPreviewStateBadge::Badge> DockHoverPreviewStateBadge::badges(
    const DockHoverPreviewWindow& window) {
    std::vector<Badge> list;
    if (window.isUsingCachedSnapshot) list.push_back({"Last state", "eye.slash"});
    // Hidden wins over minimized: the early return leaves out the second label for a window that
    // is both. With a cached picture as well, such a window gets "Last state" and "Hidden", in
    // that order.
    if (window.isHidden) {
        list.push_back({"Hidden", std::nullopt});
        return list;
    }
    if (window.isMinimized) list.push_back({"Minimized", std::nullopt});
    return list;
}

namespace {

constexpr double kBadgeHorizontalPadding = 6;
constexpr double kBadgeVerticalPadding = 4;
constexpr double kBadgeSymbolGap = 4;

QFont badgeFont() {
    return hoverpreview::caption2Font(QFont::DemiBold);
}

// Used for both the size hint and the painting, so the capsules fill exactly the width the widget
// asked for. A text 40.3 wide with a symbol, at a font height of 14, gives 41 + 14 + 4 + 2 * 6 =
// 71.
double badgeWidth(const DockHoverPreviewStateBadge::Badge& badge, const QFontMetricsF& metrics) {
    double width = std::ceil(metrics.horizontalAdvance(QString::fromStdString(badge.text)));
    if (badge.symbol) width += metrics.height() + kBadgeSymbolGap;
    return width + 2 * kBadgeHorizontalPadding;
}

}  // namespace

DockHoverPreviewStateBadge::DockHoverPreviewStateBadge(const DockHoverPreviewWindow& window, QWidget* parent)
    : QWidget(parent), badges_(badges(window)) {
    // The badges lie over the card or row, so clicks on them must reach the widget below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide also holds when the parent is shown later, so an empty badge widget does
    // not appear with it.
    if (badges_.empty()) hide();
    resize(sizeHint());
}

QSize DockHoverPreviewStateBadge::sizeHint() const {
    // Needed before the spacing is computed below: size() is unsigned, and size() - 1 would wrap
    // round to a huge number for an empty list.
    if (badges_.empty()) return {0, 0};
    const QFontMetricsF metrics(badgeFont());
    double width = 0;
    for (const auto& badge : badges_) width += badgeWidth(badge, metrics);
    width += hoverpreview::kBadgeSpacing * static_cast<double>(badges_.size() - 1);
    const double height = std::ceil(metrics.height()) + 2 * kBadgeVerticalPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
}

void DockHoverPreviewStateBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double x = 0;
    const double h = height();
    for (const auto& badge : badges_) {
        const double w = badgeWidth(badge, metrics);
        const QRectF capsule(x, 0, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hoverpreview::black(0.55));
        painter.drawRoundedRect(capsule, h / 2, h / 2);
        double textX = x + kBadgeHorizontalPadding;
        if (badge.symbol) {
            const double s = metrics.height();
            hoverpreview::drawSymbol(painter, *badge.symbol, QRectF(textX, (h - s) / 2, s, s),
                                     hoverpreview::white(0.92));
            textX += s + kBadgeSymbolGap;
        }
        painter.setPen(hoverpreview::white(0.92));
        // The text gets what is left of the capsule between textX and the right padding. For a
        // first capsule 71 wide with a symbol 14 wide, textX is 6 + 14 + 4 = 24 and 71 - 6 - 24 =
        // 41 remains, the text's rounded width.
        painter.drawText(QRectF(textX, 0, x + w - kBadgeHorizontalPadding - textX, h),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(badge.text));
        x += w + hoverpreview::kBadgeSpacing;
    }
}

// ---- Window buttons ----

std::vector<DockHoverPreviewActionButtons::ButtonConfig> DockHoverPreviewActionButtons::buttons(
    const DockHoverPreviewWindow& window) {
    // The order of the list is the order of the buttons from left to right. A window that allows
    // none of the three actions yields an empty list, for which the strip hides itself.
    std::vector<ButtonConfig> list;
    if (window.canClose) list.push_back({DockHoverPreviewAction::close, "xmark", {0.9, 0.34, 0.3, 1}});
    if (window.canMinimize)
        list.push_back({DockHoverPreviewAction::minimize, "minus", {0.93, 0.74, 0.24, 1}});
    if (window.canMaximize)
        list.push_back(
            {DockHoverPreviewAction::maximize, "arrow.up.left.and.arrow.down.right", {0.27, 0.77, 0.34, 1}});
    return list;
}

DockHoverPreviewActionButtons::DockHoverPreviewActionButtons(
    const DockHoverPreviewWindow& window, bool drawsCapsule, double scale,
    std::function<void(DockHoverPreviewAction)> onAction, QWidget* parent)
    : QWidget(parent), drawsCapsule_(drawsCapsule) {
    const auto configs = buttons(window);
    auto* layout = new QHBoxLayout(this);
    const int horizontal = static_cast<int>(std::lround(8 * scale));
    const int vertical = static_cast<int>(std::lround(6 * scale));
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(static_cast<int>(std::lround(hoverpreview::kButtonSpacing * scale)));
    for (const auto& config : configs) {
        auto* button = new WindowButton(config, scale, this);
        // The callback and the action are captured by value, since both the parameter and the
        // local list of configurations end with the constructor while the buttons live on.
        connect(button, &QAbstractButton::clicked, this, [onAction, action = config.action] {
            if (onAction) onAction(action);
        });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.push_back(button);
    }
    // The effect applies to the strip together with its child buttons, so one value fades them
    // all. It starts at 0 to agree with shown_ being false.
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(0);
    setGraphicsEffect(effect_);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(fadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { effect_->setOpacity(value.toDouble()); });
    // Set here because setShown(false) returns early while shown_ is false and would not set it.
    // An opacity of 0 alone does not stop a widget from receiving clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Without a button there is no strip at all, not even its capsule.
    if (buttons_.empty()) hide();
    resize(sizeHint());
}

QSize DockHoverPreviewActionButtons::sizeHint() const {
    // An empty layout would still ask for its margins, hence the explicit zero size.
    if (buttons_.empty()) return {0, 0};
    return layout()->sizeHint();
}

double DockHoverPreviewActionButtons::opacity() const {
    return effect_->opacity();
}

void DockHoverPreviewActionButtons::setShown(bool shown) {
    // Repeated calls with the same state must not restart a fade that is under way.
    if (shown == shown_) return;
    shown_ = shown;
    // Switches at once and not at the end of the fade: the buttons take clicks from the start of
    // fading in and none while fading out.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    fade_->stop();
    // Starts from the opacity reached so far, so a change of direction does not jump: leaving when
    // the strip is at 0.4 fades from 0.4 to 0. The duration stays the full 120 ms even for such a
    // shorter way.
    fade_->setStartValue(effect_->opacity());
    fade_->setEndValue(shown ? 1.0 : 0.0);
    fade_->start();
}

void DockHoverPreviewActionButtons::paintEvent(QPaintEvent*) {
    if (!drawsCapsule_ || buttons_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hoverpreview::black(0.35));
    const QRectF r = rect();
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ---- Content ----

DockHoverPreviewContentView::DockHoverPreviewContentView(DockHoverPreviewContent content,
                                                         const DockHoverPreviewViewSettings& settings,
                                                         QWidget* parent)
    : QWidget(parent), content_(std::move(content)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one. The decision uses the full count, before the cut below: with a threshold
    // of 10 and a 3 by 3 limit, 12 windows give a compact list of 9 rows.
    compact_ = wharfside::usesCompactLayout(settings, content_.windows.size());
    const std::size_t shown = visibleWindowCount(settings, content_.windows.size());
    // visible_ and grid_ have to be ready before the parts are built: makeGrid and makeList loop
    // over visible_, and makeGrid takes its columns and sizes from grid_. The geometry is computed
    // for the compact list too, where it is not used for the layout.
    visible_.assign(content_.windows.begin(), content_.windows.begin() + static_cast<std::ptrdiff_t>(shown));
    grid_ = DockHoverPreviewGridGeometry::of(settings, visible_.size());

    auto* layout = new QVBoxLayout(this);
    const int pad = static_cast<int>(padding);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(10);
    // The layout must not impose a minimum size of its own on this widget; the size comes from
    // setFixedSize below.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(makeHeader(settings));
    layout->addWidget(compact_ ? makeList(settings) : makeGrid(settings), 0, Qt::AlignHCenter);
    if (content_.showScreenRecordingHint)
        layout->addWidget(makeHint(QApplication::translate(
            "DockHoverPreview",
            "Window pictures need a window manager that lists its windows (_NET_CLIENT_LIST).")));
    if (content_.showAccessibilityHint)
        layout->addWidget(
            makeHint(QApplication::translate("DockHoverPreview",
                                             "Window controls such as minimize, maximize, and close need a "
                                             "window manager that sets the _NET_WM "
                                             "window properties.")));
    // Has to follow the last addWidget, since the size is measured from the finished layout and
    // does not adapt to parts added later.
    setFixedSize(fittingSize());
    // Laid out now, before it is first shown, so its parts have their places from the start.
    layout->activate();
}

QWidget* DockHoverPreviewContentView::makeHeader(const DockHoverPreviewViewSettings& settings) {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (settings.showAppName) {
        // Created without a parent; adding it to the row makes the header its owner. name_ stays
        // null when the name is switched off.
        name_ = new AppNameLabel(QString::fromStdString(content_.appName), settings.appNameStyle);
        row->addWidget(name_, 0, Qt::AlignVCenter);
    }
    // The stretch pushes the refresh button to the right edge, also when there is no name before
    // it.
    row->addStretch(1);
    // The callback decides while building whether there is a button; without one refresh_ stays
    // null.
    if (content_.onRefresh) {
        auto* button = new QToolButton(header);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
        // Drawn at 22, twice the 11 it is shown at, so there is more detail to draw on for screens
        // with more than one pixel per point.
        button->setIcon(QIcon(symbolPixmap("arrow.clockwise", hoverpreview::white(0.55), 22)));
        button->setIconSize({11, 11});
        button->setToolTip(QApplication::translate("DockHoverPreview", "Refresh windows"));
        connect(button, &QToolButton::clicked, this, [this] {
            if (content_.onRefresh) content_.onRefresh();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        refresh_ = button;
    }
    return header;
}

QWidget* DockHoverPreviewContentView::makeGrid(const DockHoverPreviewViewSettings& settings) {
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(static_cast<int>(hoverpreview::kGridSpacing));
    cells->setVerticalSpacing(static_cast<int>(hoverpreview::kGridSpacing));
    cells->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        auto* card = new DockHoverPreviewWindowCard(
            visible_[i], settings,
            [this, window = visible_[i]](DockHoverPreviewAction action) {
                if (content_.onWindowAction) content_.onWindowAction(window, action);
            },
            grid);
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1. The divisor is at
        // least 1 by the way the geometry is computed.
        cells->addWidget(card, static_cast<int>(i) / grid_.columns, static_cast<int>(i) % grid_.columns);
        cards_.push_back(card);
    }
    // Rounded up so that fractional card sizes do not cut the last row or column. The scroll area
    // shows the grid at this size, as it is told not to resize it.
    grid->setFixedSize(static_cast<int>(std::ceil(grid_.gridWidth)),
                       static_cast<int>(std::ceil(grid_.gridHeight)));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(grid_.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    // The scroll area becomes the grid's owner and turns on its autoFillBackground, so the call
    // that turns it off again has to come afterwards.
    scroll_->setWidget(grid);
    // The plate shows through between the cards: the scroll area's own fill of its widget would
    // paint over it, and a translucent one would leave a hole in it under a compositing manager.
    grid->setAutoFillBackground(false);
    int width = static_cast<int>(std::ceil(grid_.gridWidth));
    // Room for the scroll bar where the grid is taller than its frame, so no card is cut.
    if (grid_.scrolls && grid_.gridHeight > grid_.frameHeight)
        width += scroll_->verticalScrollBar()->sizeHint().width();
    scroll_->setFixedSize(width, static_cast<int>(std::ceil(grid_.frameHeight)));
    return scroll_;
}

// Unlike the grid, the list has no scroll area: it grows with each row, limited only by the number
// of visible windows. scroll_ and cards_ stay empty in this layout.
QWidget* DockHoverPreviewContentView::makeList(const DockHoverPreviewViewSettings& settings) {
    auto* list = new QWidget(this);
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(static_cast<int>(hoverpreview::kRowSpacing));
    // A narrow preview width is raised to the list's minimum, so that rows keep room for their
    // text. Every row and the list itself get this one width.
    const int width =
        static_cast<int>(std::ceil(std::max(settings.previewWidth, hoverpreview::kMinimumListWidth)));
    for (const auto& window : visible_) {
        auto* row = new DockHoverPreviewCompactRow(
            window, content_.appName, settings,
            [this, window](DockHoverPreviewAction action) {
                if (content_.onWindowAction) content_.onWindowAction(window, action);
            },
            list);
        row->setFixedWidth(width);
        stack->addWidget(row);
        rows_.push_back(row);
    }
    list->setFixedWidth(width);
    return list;
}

QLabel* DockHoverPreviewContentView::makeHint(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(hoverpreview::captionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1.0, 0.584, 0.0, 0.95));
    label->setPalette(palette);
    // Wraps within the width the windows give the panel instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    hints_.push_back(label);
    return label;
}

// The width is settled first, then the height is asked for at that width, because wrapped hint
// lines get taller as the panel gets narrower. The plain size hint's height serves when nothing in
// the layout depends on the width.
QSize DockHoverPreviewContentView::fittingSize() const {
    QLayout* stack = layout();
    const int width = stack->sizeHint().width();
    const int height = stack->hasHeightForWidth() ? stack->heightForWidth(width) : stack->sizeHint().height();
    return {width, height};
}

QStringList DockHoverPreviewContentView::hintTexts() const {
    QStringList texts;
    for (const QLabel* label : hints_) texts << label->text();
    return texts;
}

// Qt sends no leave event to a parent when the pointer moves onto one of its children, so moving
// across cards, rows and buttons does not report the pointer as gone.
void DockHoverPreviewContentView::enterEvent(QEnterEvent*) {
    if (content_.onHoverChanged) content_.onHoverChanged(true);
}

void DockHoverPreviewContentView::leaveEvent(QEvent*) {
    if (content_.onHoverChanged) content_.onHoverChanged(false);
}

void DockHoverPreviewContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so the path is moved in by half a unit: for a width
    // of 300 it runs from 0.5 to 299.5 and the border covers 0 to 300 without being clipped.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Opaque: without a compositing manager the server shows the plate as plain black whatever its
    // alpha, and with one a translucent plate would let the windows behind show through the cards.
    painter.setBrush(hoverpreview::black(1.0));
    painter.setPen(QPen(hoverpreview::white(0.12), 1));
    painter.drawRoundedRect(plate, cornerRadius, cornerRadius);
}

}  // namespace wharfside
