/*
 * Keeps a second window, the canvas, lying over a dock window with margins around it, so that
 * magnified icons have room to grow past the dock window's edges. State writes, item changes and
 * newly measured bar sizes are gathered into one queued pass that works out growth and margins,
 * places the canvas, corrects the dock window's resting size and tracks the pointer again. A
 * shared geometry object carries size, margins and alignment to the canvas's root widget, which
 * lays the content out over the dock window. Where the pointer is decides whether the canvas takes
 * input or lets it through. Screen rectangles count upwards from the bottom, content rectangles
 * downwards from the top, so several methods flip y between the two.
 */
#include "dock/window/DockCanvasController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "dock/layout/GeometryText.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/screens/DockScreens.h"
#include "dock/views/IconMetrics.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "platform/Pointer.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

// Truncated toward zero, as plain decimal integers.
long long truncated(double value) {
    // Casting NaN or an infinity to an integer is undefined behaviour, so these become 0.
    // Otherwise 599.9 gives 599 and -0.7 gives 0.
    if (!std::isfinite(value)) return 0;
    return static_cast<long long>(value);
}

// Rejects NaN and infinite sides as well as zero and negative ones, so a bar that has not been
// laid out yet never counts as measured.
bool usableSize(Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

std::string canvasTitle(const DockState& state) {
    return platform::windowTitle(state.customName()) + " — Dock";
}

// Rides on a canvas window's top-level widget, so that views inside can find their canvas; the
// widget, and with it the mark, goes with the canvas.
class CanvasWindowMark final : public QObject {
  public:
    CanvasWindowMark(DockCanvasWindow& canvas, QObject* parent) : QObject(parent), canvas(canvas) {}
    DockCanvasWindow& canvas;
};

}  // namespace

// The three setters emit only on a real change. Each emission makes the root lay itself out again,
// so repeating a sync with the same values costs no layout here.
void DockCanvasGeometry::setSize(Size size) {
    if (size == size_) return;
    size_ = size;
    emit changed();
}

void DockCanvasGeometry::setPadding(CanvasPadding padding) {
    if (padding == padding_) return;
    padding_ = padding;
    emit changed();
}

void DockCanvasGeometry::setAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    emit changed();
}

// The root keeps a reference to the geometry and hands on the address of the magnification, so
// both have to outlive its use of them. The content is moved into the box, which makes the box its
// Qt parent and therefore its owner. Without content the box stays empty.
DockCanvasRoot::DockCanvasRoot(DockCanvasGeometry& geometry, DockMagnification& magnification,
                               QWidget* content, QWidget* parent)
    : MagnificationStage(parent), geometry_(geometry), box_(new QWidget(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    box_->setAttribute(Qt::WA_TranslucentBackground);
    if (content) {
        content->setParent(box_);
        setContent(content);
    }
    setModel(&magnification);
    connect(&geometry_, &DockCanvasGeometry::changed, this, &DockCanvasRoot::relayout);
    relayout();
}

// The widget is rounded up to whole units, so a canvas of 852 by 118.4 gets a widget of 852 by 119
// and no fraction is cut off. It lays out even when the size is the same as before.
void DockCanvasRoot::setCanvasSize(Size size) {
    canvasSize_ = size;
    resize(int(std::ceil(size.width)), int(std::ceil(size.height)));
    relayout();
}

void DockCanvasRoot::relayout() {
    // The box of the dock window's size sits over the dock window, inside the margins.
    const CanvasPadding padding = geometry_.padding();
    const Size size = geometry_.size();
    // The position is rounded to the nearest unit, but the size is rounded up: a dock 600.2 wide
    // gets a box of 601, so the box is never narrower than the dock window it stands for.
    box_->setGeometry(int(std::lround(padding.leading)), int(std::lround(padding.top)),
                      int(std::ceil(size.width)), int(std::ceil(size.height)));
    if (QWidget* c = content(); c && c != this) {
        // The content fills the box along what it cannot shrink from, placed by the alignment.
        QSize hint = c->sizeHint().boundedTo(box_->size());
        // A widget without a useful hint reports an invalid or empty size, and would vanish if
        // that were applied. It gets the whole box instead.
        if (!hint.isValid() || hint.isEmpty()) hint = box_->size();
        const QSize boxSize = box_->size();
        const Qt::Alignment a = geometry_.alignment();
        // Centred on both axes first; the flags below then override one axis each. With a box of
        // 600 by 60 and a hint of 200 by 40, top with horizontal centre gives (200, 0), and top
        // with right gives (400, 0).
        int x = (boxSize.width() - hint.width()) / 2, y = (boxSize.height() - hint.height()) / 2;
        if (a & Qt::AlignLeft) x = 0;
        if (a & Qt::AlignRight) x = boxSize.width() - hint.width();
        if (a & Qt::AlignTop) y = 0;
        if (a & Qt::AlignBottom) y = boxSize.height() - hint.height();
        if (a == Qt::AlignCenter) {
            // A centred content takes the whole box: the dock's own view lays out its bar.
            x = y = 0;
            hint = boxSize;
        }
        c->setGeometry(x, y, hint.width(), hint.height());
    }
    scheduleSync();
}

// The size the dock should take at rest. A notch uses the calculated content size as it is, and a
// dock without items falls back to 200 by 100 so that it keeps an area. Otherwise the length is at
// least one icon plus its padding: with 48 unit icons a horizontal dock is 60 thick and at least
// 60 long, or at least 58 long when collapsed.
Size dockWindowFootprint(const DockState& state, const DockItemsModel& items,
                         const std::optional<platform::ScreenInfo>& screen) {
    const Size content = DockLayoutCalculator::contentSize(items, state, state.orientation(), screen);
    if (state.layoutMode() == DockLayoutMode::notch) return content;
    if (items.elements().empty()) return {200, 100};
    const double s = state.iconSize();
    const double rest = state.isCollapsed() ? 10 : 12;
    // Here the thickness depends on the collapse mode, not on whether the dock is collapsed now:
    // 48 unit icons give a width of 60 with no collapse mode and 58 with one. The width therefore
    // does not jump when a vertical dock collapses or expands.
    if (state.orientation() == DockOrientation::vertical)
        return {state.collapseMode() == CollapseMode::none ? s + 12 : s + 10,
                std::max(content.height, s + rest)};
    return {std::max(content.width, s + rest), s + 12};
}

DockWindowFootprint::DockWindowFootprint(DockState& state, DockItemsModel& items,
                                         std::weak_ptr<CustomWindow> window, QWidget* parent)
    : QWidget(parent), state_(state), items_(items), window_(std::move(window)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&state_, &DockState::propertyWritten, this, &DockWindowFootprint::refresh);
    connect(&items_, &DockItemsModel::elementsChanged, this, &DockWindowFootprint::refresh);
    if (parent) parent->installEventFilter(this);
    refresh();
}

bool DockWindowFootprint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) refresh();
    return QWidget::eventFilter(watched, event);
}

// Centres the footprint in the parent: a width of 580 in a box of 600 starts at 10. A footprint
// larger than its parent stays centred with a negative offset, so 620 in 600 starts at -10. The
// size is stored even without a parent; only the placement is skipped. When the dock window is
// gone the size is computed without a screen.
void DockWindowFootprint::refresh() {
    const auto window = window_.lock();
    footprint_ = dockWindowFootprint(state_, items_, window ? window->screen() : std::nullopt);
    if (!parentWidget()) return;
    const QSize box = parentWidget()->size();
    const int w = int(std::ceil(footprint_.width)), h = int(std::ceil(footprint_.height));
    setGeometry((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

DockCanvasWindow::DockCanvasWindow(std::unique_ptr<platform::DockWindow> window,
                                   std::weak_ptr<CustomWindow> dockWindow)
    : window_(std::move(window)), dockWindow_(std::move(dockWindow)) {
    // The mark is owned by the widget it is created on, so nothing here deletes it.
    if (QWidget* widget = window_->widget()) new CanvasWindowMark(*this, widget);
}

// Looks at direct children only, so it has to be given the canvas's top-level widget and not a
// view inside it. Returns null for a null widget or one without a mark. The mark has no Q_OBJECT
// macro, which is why dynamic_cast is used rather than qobject_cast.
DockCanvasWindow* DockCanvasWindow::holding(const QWidget* window) {
    if (!window) return nullptr;
    for (QObject* child : window->children())
        if (const auto* mark = dynamic_cast<CanvasWindowMark*>(child)) return &mark->canvas;
    return nullptr;
}

// Ignoring the mouse and having an input shape are kept apart: switching ignoring off brings back
// the latest shape, including one that was set in the meantime.
void DockCanvasWindow::setIgnoresMouseEvents(bool ignores) {
    if (ignores == ignoresMouseEvents_) return;
    ignoresMouseEvents_ = ignores;
    applyInputRegion();
}

void DockCanvasWindow::setInputShape(std::optional<std::vector<Rect>> shape) {
    if (shape == inputShape_) return;
    inputShape_ = std::move(shape);
    // While the mouse is ignored the new shape is only remembered; applying it now would make no
    // difference, because the empty region wins until ignoring ends.
    if (!ignoresMouseEvents_) applyInputRegion();
}

void DockCanvasWindow::applyInputRegion() {
    // An empty input shape lets every click through to the windows beneath.
    window_->setInputRegion(ignoresMouseEvents_ ? std::optional<std::vector<Rect>>(std::vector<Rect>{})
                                                : inputShape_);
}

bool DockCanvasWindow::isGlassPinActive() {
    // Read once and kept for the life of the process, so changing the default while the program
    // runs has no effect. An absent value counts as true.
    static const bool pinned =
        platform::UserDefaults::standard().boolValue("WharfsideGlassPinActive").value_or(true);
    return pinned;
}

// The pin can only turn the active look on. With the pin off, the dock window gone or liquid glass
// inactive, the inherited value passes through unchanged.
bool DockCanvasWindow::hasActiveAppearance(bool inherited) const {
    const auto dock = dockWindow();
    if (isGlassPinActive() && dock && dock->dockState().isLiquidGlassActive()) return true;
    return inherited;
}

DockCanvasController::DockCanvasController(const std::shared_ptr<CustomWindow>& dockWindow,
                                           DockItemsModel& itemsModel, const platform::Pointer& pointer)
    : window_(dockWindow), itemsModel_(itemsModel), pointer_(pointer), pointerEvents_(pointer.events()) {}

// Construction takes two steps because build calls shared_from_this, which works only once a
// shared_ptr owns the controller. The constructor alone leaves it without a canvas.
std::shared_ptr<DockCanvasController> DockCanvasController::create(
    const std::shared_ptr<CustomWindow>& dockWindow, DockItemsModel& itemsModel,
    platform::DockWindowFactory& windows, const platform::Pointer& pointer, ContentFactory content) {
    std::shared_ptr<DockCanvasController> controller(
        new DockCanvasController(dockWindow, itemsModel, pointer));
    controller->build(windows, std::move(content));
    return controller;
}

void DockCanvasController::build(platform::DockWindowFactory& windows, ContentFactory makeContent) {
    // The dock window has to be alive here: unlike the later methods, build uses it without a
    // check.
    const auto window = window_.lock();
    DockState& state = window->dockState();
    canvas_ = std::make_unique<DockCanvasWindow>(windows.create(canvasTitle(state)), window_);
    // The magnification sees the controller through a weak pointer, and reads the dock window by
    // way of snapshot. The controller owns the magnification, so a strong pointer back would keep
    // both alive for ever.
    magnification_ = std::make_shared<DockMagnification>(
        state, std::weak_ptr<const DockMagnification::Window>(shared_from_this()), pointer_);

    platform::DockWindow& canvas = canvas_->window();
    canvas.setLevel(window->platformWindow().level());
    canvas.setOnAllWorkspaces(window->platformWindow().isOnAllWorkspaces());
    // Above the dock window however the window manager stacks them: one that raises the window a
    // press lands on would otherwise cover the content with the dock window's empty one.
    canvas.setOwner(&window->platformWindow());
    canvas.widget()->setAttribute(Qt::WA_TranslucentBackground);
    // Lets the pointer through until the first sync has looked at where it is, so a canvas still
    // being set up cannot catch a click.
    canvas_->setIgnoresMouseEvents(true);
    geometry_.setSize(window->frame().size);

    QWidget* content = makeContent ? makeContent(itemsModel_, state, *window) : nullptr;
    root_ = new DockCanvasRoot(geometry_, *magnification_, content, canvas.widget());
    root_->setCanvasSize(window->frame().size);
    canvas.setFrame(window->frame());
    // The footprint is a child of the dock window's widget, not of the canvas, so it does not go
    // away with the canvas; the destructor deletes it.
    footprint_ = new DockWindowFootprint(state, itemsModel_, window_, window->platformWindow().widget());
    footprint_->show();

    // Bar sizes that arrive after the controller is gone are dropped with it (the root is the
    // canvas window's child).
    root_->onBarSize = [this](QSizeF size) { restingBarSizeDidChange({size.width(), size.height()}); };
    // A new outline changes what both windows take input on. The two regions are updated together
    // so that they keep describing the same drawing.
    root_->onOutline = [this] {
        applyWindowInputShape();
        applyCanvasInputShape();
    };
    // Recorded before the first sync, so that the first pass does not mistake the starting state
    // for a collapse that has just happened and wait for its animation.
    lastCollapsed_ = state.isCollapsed();
    syncCanvasFrame();
    syncVisibility();

    // Frame and screen changes move the canvas at once, so that it does not trail behind the dock
    // window. State and item changes below may come in bursts and go through the queued pass
    // instead.
    connect(window.get(), &CustomWindow::frameChanged, this, [this] { syncCanvasFrame(); });
    if (QWindow* handle = window->platformWindow().widget()->windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { syncCanvasFrame(); });
    connect(&state, &DockState::propertyWritten, this, [this] { scheduleSync(); });
    connect(&itemsModel_, &DockItemsModel::elementsChanged, this, [this] { scheduleSync(); });

    // Pointer moves and releases over our own windows update at once, between polls; the canvas's
    // repaints reshape the windows while no compositing manager runs.
    canvas.widget()->installEventFilter(this);
    // A widget has no window handle until its native window exists, hence the check.
    if (QWindow* handle = canvas.widget()->windowHandle()) handle->installEventFilter(this);
    window->platformWindow().widget()->installEventFilter(this);

    const auto crossed = [this](platform::PointerEvents::Crossing crossing, const platform::PointerSample&) {
        pointerCrossed(crossing);
    };
    dockWatch_ = pointerEvents_.watch(*window->platformWindow().widget(), crossed);
    canvasWatch_ = pointerEvents_.watch(*canvas.widget(), crossed);
    // While a program drags something its pointer crosses no window of ours: the dock looks at the
    // pointer until the button is up, so that the canvas takes it, and the drop, over the dock.
    dragWatch_ = pointerEvents_.watchDrags([this] {
        probing_ = true;
        updatePolling();
    });
    canvas.setCompositingObserver([this](bool composited) { setShaped(!composited); });
    // The observer reports changes from now on, so the present state has to be applied once by
    // hand.
    setShaped(!canvas.isComposited());
}

// Takes the controller out of everything that could still call it: the delayed resize, the poll,
// the compositing observer and the event filter on the dock window. The canvas is hidden before
// its owner is cleared, so it is not on screen as a window without an owner.
DockCanvasController::~DockCanvasController() {
    pendingCollapseReconcile_.cancel();
    poll_.reset();
    if (canvas_) canvas_->window().setCompositingObserver({});
    if (const auto window = window_.lock()) window->platformWindow().widget()->removeEventFilter(this);
    if (canvas_) {
        canvas_->window().hide();
        canvas_->window().setOwner(nullptr);
    }
    // The dock window may live on after the controller, and its widget is the footprint's parent,
    // so the footprint would otherwise stay behind in it.
    delete footprint_.data();
}

// Turns a screen point into one counted from the dock window's top-left corner. For a frame with
// its left edge at 100 and its top edge at 80, the point (150, 50) becomes (50, 30). Without an
// active magnification the answer is false wherever the point lies.
bool DockCanvasController::magnifiedContentContains(Point point) const {
    const auto window = magnification_->window();
    if (!window || !magnification_->isActive()) return false;
    const Rect& f = window->frame;
    return magnification_->containsPointer({point.x - f.minX(), f.maxY() - point.y}, f.size);
}

std::optional<DockMagnification::WindowSnapshot> DockCanvasController::snapshot() const {
    const auto window = window_.lock();
    if (!window) return std::nullopt;
    DockMagnification::WindowSnapshot s;
    s.frame = window->frame();
    s.isVisible = window->isVisible();
    s.isOverlapSuppressed = window->isOverlapSuppressed();
    s.overlapOpacity = window->overlapOpacity;
    s.backingScaleFactor = window->platformWindow().widget()->devicePixelRatioF();
    return s;
}

// Falls back to the screen that best matches the frame when the window names none. The result can
// still be empty, and callers have to allow for that.
std::optional<platform::ScreenInfo> DockCanvasController::dockScreen(const CustomWindow& window) const {
    if (auto screen = window.screen()) return screen;
    return window.context().screens().bestMatching(window.frame());
}

// How far magnified content may reach past the dock window, along the bar (main) and across it
// (cross). Example: 48 unit icons, spacing 8, radius 120, amplitude 0.5 and a bar 600 long give a
// reach of max(56, 120) = 120 and a span of min(240, 600) = 240. That makes main 240 * 0.5 + 32 =
// 152 and cross 48 * 0.5 * 1.1 + 32 = 58.4.
DockCanvasController::Overflow DockCanvasController::magnificationOverflow() const {
    const auto window = window_.lock();
    if (!window) return {};
    const DockState& state = window->dockState();
    const bool horizontal = state.orientation() == DockOrientation::horizontal;
    const Rect frame = window->frame();
    const double along = horizontal ? frame.width() : frame.height();
    double longest = 0;
    bool any = false;
    for (const auto& node : magnification_->nodes()) {
        // Containers span several items, so counting one as an item would inflate the reach.
        if (node.role == DockMagnificationRole::container) continue;
        longest = std::max(longest, horizontal ? node.frame.width : node.frame.height);
        any = true;
    }
    if (!any) longest = state.iconSize();
    const auto& settings = state.magnification();
    const double radius = effectiveMagnificationRadius(settings);
    const double amplitude = effectiveMagnificationAmplitude(settings);
    const double reach = std::max(longest + state.iconSpacing(), radius);
    const double span = std::min(2 * reach, along);
    return {span * amplitude + 32, state.iconSize() * amplitude * 1.1 + 32};
}

// Chooses the point that stays put while the icons grow. A dock in fixed mode with a pinned edge
// is anchored by that edge, a vertical one otherwise at its centre. A vertical dock grows toward
// its end when there is too little room above: headroom of 100 against a main overflow of 152 does
// so, headroom of 200 does not.
DockMagnificationGrowth DockCanvasController::growthFor(const DockState& state, double headroom,
                                                        const Overflow& overflow,
                                                        const std::optional<Rect>& visibleFrame,
                                                        const Rect& dockFrame) {
    const bool vertical = state.orientation() == DockOrientation::vertical;
    DockMagnificationGrowth growth;
    if (state.mode() == DockMode::fixed && state.pinnedEdge()) {
        growth.anchor = growthAnchor(*state.pinnedEdge());
        growth.mainTowardEnd = vertical && headroom < overflow.main;
    } else if (vertical) {
        growth.anchor = UnitPoint::center();
        growth.mainTowardEnd = headroom < overflow.main;
    } else {
        // A dock in the upper half of its screen, or without room above, grows downwards.
        const bool upperHalf = visibleFrame && dockFrame.midY() > visibleFrame->midY();
        growth.anchor = upperHalf || headroom < overflow.cross ? UnitPoint::top() : UnitPoint::bottom();
        growth.mainTowardEnd = false;
    }
    return growth;
}

// Room is needed on the sides the content grows toward, which lie opposite the anchor. A centre
// anchor of 0.5 passes both comparisons and gets the cross margin on both sides. Along a
// horizontal bar both ends get the main margin; a vertical bar that grows toward its end keeps
// only the lower one.
CanvasPadding DockCanvasController::marginsFor(const DockMagnificationGrowth& growth,
                                               DockOrientation orientation, const Overflow& o) {
    const UnitPoint a = growth.anchor;
    if (orientation == DockOrientation::horizontal)
        return {a.y >= 0.5 ? o.cross : 0, o.main, a.y <= 0.5 ? o.cross : 0, o.main};
    return {growth.mainTowardEnd ? 0 : o.main, a.x >= 0.5 ? o.cross : 0, o.main, a.x <= 0.5 ? o.cross : 0};
}

// Outside notch mode the answer is plain centre, which the root takes as a request to give the
// content the whole box. A notch without a pinned edge is treated as lying at the top.
Qt::Alignment DockCanvasController::canvasAlignment(const DockState& state) {
    if (state.layoutMode() != DockLayoutMode::notch) return Qt::AlignCenter;
    switch (notchContentAlignment(state.pinnedEdge().value_or(DockEdge::top), state.edgeAlignment())) {
        case NotchContentAlignment::topLeading:
            return Qt::AlignTop | Qt::AlignLeft;
        case NotchContentAlignment::top:
            return Qt::AlignTop | Qt::AlignHCenter;
        case NotchContentAlignment::topTrailing:
            return Qt::AlignTop | Qt::AlignRight;
        case NotchContentAlignment::leading:
            return Qt::AlignVCenter | Qt::AlignLeft;
        case NotchContentAlignment::trailing:
            return Qt::AlignVCenter | Qt::AlignRight;
        case NotchContentAlignment::bottomLeading:
            return Qt::AlignBottom | Qt::AlignLeft;
        case NotchContentAlignment::bottom:
            return Qt::AlignBottom | Qt::AlignHCenter;
        case NotchContentAlignment::bottomTrailing:
            return Qt::AlignBottom | Qt::AlignRight;
    }
    return Qt::AlignCenter;
}

// Brings the canvas into line with the dock window. Margins are worked out first, then cut to the
// desktop, and only then used for size, position and input regions, which all have to agree on the
// same values. It can be called at any time: with the window or the canvas gone it does nothing.
void DockCanvasController::syncCanvasFrame() {
    const auto window = window_.lock();
    if (!window || !canvas_) return;
    DockState& state = window->dockState();
    const Rect frame = window->frame();
    CanvasPadding margins;
    if (state.magnification().enabled && state.layoutMode() != DockLayoutMode::notch) {
        const Overflow overflow = magnificationOverflow();
        const auto screen = dockScreen(*window);
        // Without a known screen the room above counts as unlimited, so lack of headroom never
        // turns the growth downwards.
        const double headroom =
            screen ? screen->visibleFrame.maxY() - frame.maxY() : std::numeric_limits<double>::max();
        const std::optional<Rect> visible = screen ? std::optional(screen->visibleFrame) : std::nullopt;
        const DockMagnificationGrowth growth = growthFor(state, headroom, overflow, visible, frame);
        // Reset only when the growth really differs. This method runs after every batch of state
        // writes, and a reset each time would drop a magnification in progress.
        if (growth != magnification_->growth) {
            magnification_->growth = growth;
            magnification_->reset();
        }
        margins = marginsFor(growth, state.orientation(), overflow);
    } else if (state.layoutMode() != DockLayoutMode::notch) {
        // Unmagnified icons still bounce and grow past the bar.
        const double reach = IconMetrics::artworkReach(state.iconSize());
        margins = {reach, reach, reach, reach};
    }
    // Margins past the desktop would never be seen; without them the canvas is never much larger
    // than the screens, whatever the settings.
    if (const auto desktop = window->context().screens().unionOfFrames()) {
        // The space can be negative when the dock hangs over the desktop's edge. It is raised to 0
        // first, because std::clamp is undefined when its upper bound lies below the lower one. A
        // margin of 152 with 100 units of space becomes 100.
        const auto room = [](double margin, double space) {
            return std::clamp(margin, 0.0, std::max(space, 0.0));
        };
        margins.leading = room(margins.leading, frame.minX() - desktop->minX());
        margins.trailing = room(margins.trailing, desktop->maxX() - frame.maxX());
        margins.bottom = room(margins.bottom, frame.minY() - desktop->minY());
        margins.top = room(margins.top, desktop->maxY() - frame.maxY());
    }
    const Size canvasSize{frame.width() + margins.leading + margins.trailing,
                          frame.height() + margins.top + margins.bottom};
    if (root_) root_->setCanvasSize(canvasSize);
    geometry_.setSize(frame.size);
    geometry_.setPadding(margins);
    geometry_.setAlignment(canvasAlignment(state));

    platform::DockWindow& canvas = canvas_->window();
    // The origin is the bottom-left corner, so only the leading and bottom margins shift it. A
    // dock at (100, 20) with margins of 100 and 0 puts the canvas at (0, 20).
    const Rect target{frame.minX() - margins.leading, frame.minY() - margins.bottom, canvasSize.width,
                      canvasSize.height};
    if (canvas.frame() != target) {
        canvas.setFrame(target);
        scheduleShapeUpdate();
        // The frame is read back because a window manager may place the window elsewhere. A
        // difference of more than half a unit is logged once per controller, so a lasting mismatch
        // does not fill the log.
        const Rect actual = canvas.frame();
        if (!loggedFrameMismatch_ && (std::abs(actual.minX() - target.minX()) > 0.5 ||
                                      std::abs(actual.minY() - target.minY()) > 0.5)) {
            loggedFrameMismatch_ = true;
            log_.notice("canvas.frameMismatch dock=" + state.id().toString() + " target=" + rectText(target) +
                        " actual=" + rectText(actual));
        }
    }
    if (root_ && root_->box()) {
        // The bar lies on the dock window's pixels, wherever the two windows' places round to.
        const double ratio = canvas.widget()->devicePixelRatioF();
        const QRect dock = dockPixelsInCanvas(*window, ratio);
        const QPoint inBox =
            root_->content() ? root_->content()->mapTo(root_->box(), QPoint(0, 0)) : QPoint();
        // The dock's origin is already in device pixels, while the content's place in the box is
        // in widget units and has to be scaled. With a ratio of 2, a dock origin of (200, 118) and
        // content at (10, 0) give (220, 118).
        root_->setContentPixelOrigin(QPointF(dock.topLeft()) + QPointF(inBox) * ratio);
    }
    canvas.setLevel(window->platformWindow().level());
    canvas.setOnAllWorkspaces(window->platformWindow().isOnAllWorkspaces());
    // The two opacities multiply: a requested 0.5 during an overlap fade at 0.8 shows the canvas
    // at 0.4.
    canvas.setOpacity(window->requestedDockAlpha() * window->overlapOpacity);
    canvas.widget()->setWindowTitle(QString::fromStdString(canvasTitle(state)));
    // Both input updates come last because they read the margins and the frame set above.
    applyWindowInputShape();
    updateMousePassThrough();
}

// Folds many requests into one call on the next turn of the event loop: ten property writes in a
// row lead to one sync. The method that runs has to clear the pending flag itself, or no later
// request would be posted.
void DockCanvasController::runOnceQueued(bool& pending, void (DockCanvasController::*run)()) {
    if (pending) return;
    pending = true;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        this,
        [this, alive, run] {
            if (alive.lock()) (this->*run)();
        },
        Qt::QueuedConnection);
}

void DockCanvasController::scheduleSync() {
    runOnceQueued(pendingSync_, &DockCanvasController::performScheduledSync);
}

void DockCanvasController::performScheduledSync() {
    // Cleared before the work, so that a state write made during the sync posts another pass
    // instead of being lost.
    pendingSync_ = false;
    ++performedSyncs_;
    // The canvas is placed before the pointer is tracked, so that tracking works with the current
    // growth and frame. If the resting size is corrected in between, the frame change triggers its
    // own sync.
    syncCanvasFrame();
    reconcileRestingSize();
    magnification_->trackPointer();
    // A drag or an animation may have begun or ended.
    updatePolling();
}

// Decides whether the canvas or the windows beneath get the pointer. A suppressed or fading dock
// lets everything through: an alpha of 1 at an overlap opacity of 0.98 is already below the limit
// of 0.99.
void DockCanvasController::updateMousePassThrough() {
    const auto window = window_.lock();
    if (!window || !canvas_) return;
    if (window->isOverlapSuppressed() || window->requestedDockAlpha() * window->overlapOpacity < 0.99) {
        canvas_->setIgnoresMouseEvents(true);
        return;
    }
    const bool inside = contentTakesPointer(pointer_.location());
    // The shape is stored before ignoring may be switched off below, so that the canvas starts to
    // take input with the current shape and not an older one.
    applyCanvasInputShape();
    // While a button is held the state chosen before the press holds, except that the canvas takes
    // the pointer when it comes over the dock: X drag sources look for the window to drop on by its
    // input shape, so files dragged in from another window could otherwise never be dropped here.
    // The pointer stays grabbed by the window where the press began, so nothing else changes hands.
    if (pointer_.pressedButtons() != 0 && !(inside && canvas_->ignoresMouseEvents())) return;
    canvas_->setIgnoresMouseEvents(!inside);
}

void DockCanvasController::pollPointer() {
    const auto window = window_.lock();
    if (!window || !window->isVisible()) return;
    const Point location = pointer_.location();
    const std::uint32_t buttons = pointer_.pressedButtons();
    // Buttons are compared as well as the position, because a release without movement can also
    // change which window should take the pointer.
    if (lastPointer_ && *lastPointer_ == location && lastButtons_ == buttons) return;
    lastPointer_ = location;
    lastButtons_ = buttons;
    ++changedPolls_;
    magnification_->trackPointer();
    updateMousePassThrough();
}

// The canvas is placed before it is shown, so it does not appear at an old position first, and
// raised even if it was visible already. Hiding resets the magnification so that the dock comes
// back at rest.
void DockCanvasController::syncVisibility() {
    const auto window = window_.lock();
    if (!window || !canvas_) return;
    platform::DockWindow& canvas = canvas_->window();
    if (window->isVisible()) {
        syncCanvasFrame();
        scheduleSync();
        if (!canvas.isVisible()) canvas.show();
        canvas.raise();
        probing_ = true;
    } else {
        magnification_->reset();
        canvas.hide();
        probing_ = false;
    }
    // A hidden dock polls nothing.
    updatePolling();
}

// Holds only until the next syncCanvasFrame, which sets the opacity from the dock window's
// requested alpha and overlap opacity. A lasting change has to be made there as well.
void DockCanvasController::setCanvasAlpha(double alpha) {
    if (canvas_) canvas_->window().setOpacity(alpha);
}

// The next sync copies the dock window's level over this one, so the role lasts only if the dock
// window is given the same level.
void DockCanvasController::setCanvasRole(platform::DockWindowRole role) {
    if (!canvas_) return;
    canvas_->window().setLevel(platform::windowLevel(role));
    canvas_->window().raise();
}

void DockCanvasController::setCanvasOnAllWorkspaces(bool onAll) {
    if (canvas_) canvas_->window().setOnAllWorkspaces(onAll);
}

// Acts only at the ends of a fade: 0.4 to 0 is a fade out, 0.6 to 1 a restore, and 0.8 to 0.5 is
// neither. With an overlap controller present, a restore counts only once the window is no longer
// suppressed.
void DockCanvasController::overlapOpacityDidChange(double from, double to) {
    const auto window = window_.lock();
    if (!window) return;
    const bool fadeOut = from > 0 && to == 0;
    const bool restore = from < 1 && to == 1;
    // Without a compositing manager the shape is the fade: gone at 0, back as soon as it rises.
    if (to == 0 || from == 0) scheduleShapeUpdate();
    const bool hasController = window->overlapController() != nullptr;
    const bool acts =
        hasController ? (fadeOut || (restore && !window->isOverlapSuppressed())) : (fadeOut || restore);
    if (!acts) return;
    if (fadeOut) {
        // Back to rest at once, without the spring.
        if (root_) root_->setReduceMotion(true);
        magnification_->reset();
        if (root_) root_->setReduceMotion(false);
    } else {
        magnification_->trackPointer();
    }
    updateMousePassThrough();
}

// Sizes are rounded up before they are compared, so 301.2 followed by 301.9 is the same 302 and
// schedules nothing. This keeps small changes in layout from causing a chain of syncs.
void DockCanvasController::restingBarSizeDidChange(Size size) {
    if (!usableSize(size)) return;
    const Size rounded{std::ceil(size.width), std::ceil(size.height)};
    if (measuredBarSize_ == rounded) return;
    measuredBarSize_ = rounded;
    scheduleSync();
}

// Resizes the dock window when it no longer fits its resting content. Nothing happens while the
// window is hidden, in notch mode, or while a drag, reorder, position update or collapse animation
// is under way; a later sync tries again.
void DockCanvasController::reconcileRestingSize() {
    const auto window = window_.lock();
    if (!window) return;
    DockState& state = window->dockState();
    const bool collapsed = state.isCollapsed();
    const bool collapseChanged = lastCollapsed_ && *lastCollapsed_ != collapsed;
    // Updated before the early return, so a collapse seen during an animation counts as handled,
    // and the pass after it resizes without a further delay.
    lastCollapsed_ = collapsed;
    if (!window->isVisible() || state.layoutMode() == DockLayoutMode::notch || state.isDraggingWindow() ||
        state.isReordering() || state.isUpdatingPosition() || state.isAnimatingCollapse())
        return;
    const auto target = window->context().lifecycle().expectedWindowSize(*window);
    if (!target) return;
    const Rect frame = window->frame();
    // Half a unit of difference is taken as equal. Reaching the target also forgets the last
    // request, so the same size can be asked for again if the window drifts away later.
    if (std::abs(target->width - frame.width()) <= 0.5 && std::abs(target->height - frame.height()) <= 0.5) {
        lastReconciledSize_.reset();
        return;
    }
    // Waits for the collapse animation, or 0.05 when expanding, before resizing. By the time the
    // delayed call runs the new state is recorded, so it passes this branch and goes on to the
    // resize. It holds the controller weakly and does nothing if that is gone.
    if (collapseChanged) {
        pendingCollapseReconcile_.cancel();
        const double delay = collapsed ? DockLifecycleService::collapseAnimationDuration(state) : 0.05;
        std::weak_ptr<DockCanvasController> self = weak_from_this();
        pendingCollapseReconcile_ = window->context().scheduler().schedule(delay, [self] {
            if (auto controller = self.lock()) {
                controller->reconcileRestingSize();
            }
        });
        return;
    }
    // The same target is requested once only. If the window does not take the size, each further
    // sync would otherwise ask again without end.
    if (lastReconciledSize_ == target) return;
    lastReconciledSize_ = target;
    log_.notice("canvas.restingResize dock=" + state.id().toString() + " from=" +
                std::to_string(truncated(frame.width())) + "x" + std::to_string(truncated(frame.height())) +
                " to=" + std::to_string(truncated(target->width)) + "x" +
                std::to_string(truncated(target->height)) + " collapsed=" + (collapsed ? "true" : "false"));
    if (collapsed && state.collapseMode() != CollapseMode::none)
        window->context().lifecycle().resizeCollapsedWindow(*window);
    else
        window->context().lifecycle().applyLayout(*window, false);
}

// Joins the surface with the frame of each item. Containers are left out, and a missing dock
// window gives an empty rectangle.
ContentRect DockCanvasController::magnifiedContentBounds() const {
    const auto window = window_.lock();
    if (!window) return {};
    ContentRect bounds = magnification_->surfaceFrame(window->frame().size);
    for (const auto& node : magnification_->nodes())
        if (node.role != DockMagnificationRole::container)
            bounds = bounds.united(magnification_->nodeFrame(node));
    return bounds;
}

void DockCanvasController::setContentShape(std::optional<std::vector<Rect>> shape) {
    if (shape == contentShape_) return;
    contentShape_ = std::move(shape);
    applyWindowInputShape();
    updateMousePassThrough();
}

// Sets where the dock window itself takes input. An explicit content shape wins over the drawn
// outline; with neither, no shape is set. An explicit but empty shape is passed on as an empty
// region, which is not the same as none.
void DockCanvasController::applyWindowInputShape() {
    const auto window = window_.lock();
    if (!window) return;
    std::optional<std::vector<Rect>> local;
    if (contentShape_) {
        // The dock window's region counts from its bottom-left corner, so it moves with its height.
        const double height = window->frame().height();
        local.emplace();
        // The y axis is flipped: in a window 60 high, a rectangle from 5 to 25 below the top
        // starts at 60 - 25 = 35 above the bottom.
        for (const Rect& r : *contentShape_)
            local->push_back(Rect(r.minX(), height - r.maxY(), r.width(), r.height()));
    } else if (root_ && !root_->outline().isEmpty() && canvas_) {
        // What the dock draws, where it lies over the dock window: the window's ends and the room
        // around the plate let the pointer through, with a compositing manager as without.
        const double ratio = canvas_->window().widget()->devicePixelRatioF();
        const QRect dock = dockPixelsInCanvas(*window, ratio);
        local = windowPoints(dockPart(root_->outline(), dock, ratio), ratio, window->frame().height());
    }
    window->setInputShape(std::move(local));
}

// The canvas's counterpart of applyWindowInputShape, with the same order of preference. The region
// is only stored while the canvas ignores the mouse.
void DockCanvasController::applyCanvasInputShape() {
    const auto window = window_.lock();
    if (!window || !canvas_) return;
    if (contentShape_) {
        // Placed over the window as the canvas lies over it now: its margins below and to the left.
        const CanvasPadding margins = geometry_.padding();
        const Rect frame = window->frame();
        std::vector<Rect> region;
        // Flipped as for the dock window, then shifted by the margins: with a leading margin of
        // 100 and a bottom margin of 0, a rectangle at x 10 lands at 110 in the canvas.
        for (const Rect& r : *contentShape_)
            region.push_back(Rect(r.minX() + margins.leading, frame.height() - r.maxY() + margins.bottom,
                                  r.width(), r.height()));
        canvas_->setInputShape(std::move(region));
    } else if (root_ && !root_->outline().isEmpty()) {
        QWidget* canvas = canvas_->window().widget();
        canvas_->setInputShape(windowPoints(root_->outline(), canvas->devicePixelRatioF(), canvas->height()));
    } else {
        canvas_->setInputShape(std::nullopt);
    }
}

// The same bounds as magnifiedContentBounds with y not flipped, but a missing dock window gives
// nothing here instead of an empty rectangle.
std::optional<Rect> DockCanvasController::visibleContentBounds() const {
    if (window_.expired()) return std::nullopt;
    const ContentRect bounds = magnifiedContentBounds();
    return Rect(bounds.minX(), bounds.minY(), bounds.width, bounds.height);
}

// Compares the canvas's real place with the one its margins call for, within half a unit. A canvas
// of 852 by 118.4 at (0, 20) reads "x 0, y 20 (852 x 118), aligned"; lying 3 units too far right
// it would end in "offset dx 3, dy 0". Offsets are rounded, the other numbers truncated.
std::string DockCanvasController::alignmentDescription() const {
    const auto window = window_.lock();
    if (!window || !canvas_) return "n/a";
    const Rect frame = window->frame();
    const CanvasPadding p = geometry_.padding();
    const Rect canvas = canvas_->window().frame();
    const double dx = canvas.minX() - (frame.minX() - p.leading);
    const double dy = canvas.minY() - (frame.minY() - p.bottom);
    std::string status = "aligned";
    if (std::abs(dx) > 0.5 || std::abs(dy) > 0.5)
        status = "offset dx " + std::to_string(static_cast<long long>(std::round(dx))) + ", dy " +
                 std::to_string(static_cast<long long>(std::round(dy)));
    return "x " + std::to_string(truncated(canvas.minX())) + ", y " +
           std::to_string(truncated(canvas.minY())) + " (" + std::to_string(truncated(canvas.width())) +
           " x " + std::to_string(truncated(canvas.height())) + "), " + status;
}

}  // namespace wharfside
