#include "X11DockWindow.h"

#include <xcb/shape.h>

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/OwnReservedSpaces.h"
#include "platform/ScreenGeometry.h"
#include "platform/linux/X11CompositingWatch.h"
#include "platform/linux/X11FrameWatch.h"
#include "platform/linux/X11StackingWatch.h"
#include "platform/linux/X11Struts.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kRemoveState = 0;
constexpr std::uint32_t kAddState = 1;
// Source indication of EWMH client messages: a pager or other direct user action.
constexpr std::uint32_t kSourcePager = 2;

// Qt keeps a screen's top-left corner in device pixels and scales the rest of it.
QRect toDevicePixels(const QRect& logical) {
    const QScreen* screen = QGuiApplication::screenAt(logical.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return logical;
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    auto scale = [&](int value, int base) {
        return base + static_cast<int>(std::lround((value - base) * ratio));
    };
    const int left = scale(logical.left(), origin.x());
    const int top = scale(logical.top(), origin.y());
    const int right = scale(logical.x() + logical.width(), origin.x());
    const int bottom = scale(logical.y() + logical.height(), origin.y());
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

// The top-level widget; the input shape is in window pixels from the top, so it follows resizes.
class X11DockWindow::Host final : public QWidget {
  public:
    explicit Host(X11DockWindow& owner) : owner_(owner) {}

    // Window managers that copy the input shape onto their frame read it when they take the window
    // on and follow its changes after that; a change in between goes unseen. So the shape is set
    // once more when the window first shows after mapping.
    void setShapeAgainWhenExposed() {
        if (!filtering_ && windowHandle()) {
            windowHandle()->installEventFilter(this);
            filtering_ = true;
        }
        shapePending_ = true;
    }

  protected:
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {
        // A window manager that takes the window on (one started after the program, or one that
        // replaces another) puts it in a frame of its own and maps it there again: the shapes go
        // there too.
        if (type == "xcb_generic_event_t" &&
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) == XCB_MAP_NOTIFY &&
            (owner_.inputRegion_ || owner_.visibleRegion_)) {
            if (owner_.inputRegion_) owner_.applyInputRegion();
            if (owner_.visibleRegion_) owner_.applyVisibleRegion();
        }
        return QWidget::nativeEvent(type, message, result);
    }
    // Only the window system's own events tell where it has the window: the toolkit sends the rest
    // as the program changes the window (and at the first show).
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (event->spontaneous()) owner_.frameChangedByWindowSystem();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (owner_.inputRegion_) owner_.applyInputRegion();
        if (owner_.visibleRegion_) owner_.applyVisibleRegion();
        if (event->spontaneous()) owner_.frameChangedByWindowSystem();
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != windowHandle()) {
            // Window managers raise the window a press lands on: this one goes back above its owner.
            if (event->type() == QEvent::MouseButtonPress && isVisible()) raise();
            return QWidget::eventFilter(object, event);
        }
        if (event->type() == QEvent::Expose && shapePending_ && windowHandle()->isExposed()) {
            shapePending_ = false;
            if (owner_.inputRegion_) owner_.applyInputRegion();
            if (owner_.visibleRegion_) owner_.applyVisibleRegion();
        }
        return QWidget::eventFilter(object, event);
    }

  private:
    X11DockWindow& owner_;
    bool filtering_ = false;
    bool shapePending_ = false;
};

X11DockWindow::X11DockWindow(const std::string& title, std::shared_ptr<X11CompositingWatch> compositing,
                             std::shared_ptr<OwnReservedSpaces> ownSpaces,
                             std::shared_ptr<X11StackingWatch> stacking,
                             std::shared_ptr<X11FrameWatch> frames)
    : x_(XConnection::qt()),
      host_(std::make_unique<Host>(*this)),
      compositing_(std::move(compositing)),
      ownSpaces_(std::move(ownSpaces)),
      stacking_(std::move(stacking)),
      frames_(std::move(frames)) {
    setTitle(title);
    // A dock acts on other applications' windows and never takes the keyboard: no input hint (Qt
    // writes it from this flag and, with it, asks for no activation when the window is pressed).
    host_->setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                          Qt::WindowDoesNotAcceptFocus);
    host_->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    host_->setAttribute(Qt::WA_TranslucentBackground);
    host_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Never active, yet its views' tooltips are asked for: the dock draws them itself.
    host_->setAttribute(Qt::WA_AlwaysShowToolTips);
    host_->winId();
    if (x_) {
        // Only the dock type: a second type Qt adds for frameless windows would come first for some
        // window managers.
        x_->setProperty32(windowId(), x_->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                          {x_->atom("_NET_WM_WINDOW_TYPE_DOCK")});
        // Without WM_TAKE_FOCUS as well: a window manager offers the focus to a window that lists
        // it even when its input hint is off, and a press would make the dock the active window.
        const xcb_atom_t protocols = x_->atom("WM_PROTOCOLS");
        auto kept = x_->property32(windowId(), protocols, XCB_ATOM_ATOM);
        std::erase(kept, x_->atom("WM_TAKE_FOCUS"));
        x_->setProperty32(windowId(), protocols, XCB_ATOM_ATOM, kept);
        x_->flush();
        // Frames are learnt whoever made the window; the windows of one factory share a watch.
        if (!frames_) frames_ = std::make_shared<X11FrameWatch>();
        frameWatch_ =
            frames_->watch(windowId(), [this](std::optional<WindowFraming> framing) { framed(framing); });
    }
    // Struts count from the edges of the whole desktop, which move when screens come and go.
    auto watchScreen = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::virtualGeometryChanged, host_.get(), [this] {
            if (reservedSpace_) applyReservedSpace();
        });
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, host_.get(), watchScreen);
}

X11DockWindow::~X11DockWindow() {
    if (ownSpaces_) ownSpaces_->set(this, std::nullopt);
}

QWidget* X11DockWindow::widget() {
    return host_.get();
}

void X11DockWindow::setTitle(const std::string& title) {
    host_->setWindowTitle(QString::fromStdString(windowTitle(title)));
}

std::uint32_t X11DockWindow::windowId() const {
    return x_ ? static_cast<std::uint32_t>(host_->winId()) : 0;
}

void X11DockWindow::setFrame(const Rect& frame) {
    const bool nested = std::exchange(settingFrame_, true);
    const QRect target = ScreenGeometry::current().toQRect(frame);
    // The toolkit took a late answer for the window's frame (its position, or all of it): asked for a
    // frame now, it would ask the window manager for what differs from that answer, or for nothing.
    const bool lagging = place_.lagsBehind();
    // In the whole points the toolkit asks for, as the window gets them.
    place_.give(ScreenGeometry::current().toGlobal(target));
    host_->setGeometry(target);
    if (lagging)
        askForGeometry();
    else if (host_->isVisible())
        keepExactSize();
    settingFrame_ = nested;
}

void X11DockWindow::keepExactSize() {
    if (!x_) return;
    // Qt asks the window manager for sizes in steps of its scale, rounded (two pixels at 1.5 and 1.75),
    // and the window manager shrinks a window to the step below: a canvas a pixel short of the dock
    // window it lies over. The size is asked for again after hints that take any size.
    const double ratio = host_->devicePixelRatioF();
    if (std::lround(ratio) <= 1 || std::abs(ratio - std::round(ratio)) < 1e-6) return;
    const QRect logical = host_->geometry();
    const QPoint origin = toDevicePixels(logical).topLeft();
    const auto width = static_cast<std::uint32_t>(std::lround(logical.width() * ratio));
    const auto height = static_cast<std::uint32_t>(std::lround(logical.height() * ratio));
    // Flags: the place and size the user chose, and a gravity (static: the window's own corner).
    constexpr std::uint32_t kPlaceSizeGravity = 1 | 2 | 512, kStaticGravity = 10;
    std::vector<std::uint32_t> hints(18, 0);
    hints[0] = kPlaceSizeGravity;
    hints[1] = static_cast<std::uint32_t>(origin.x()), hints[2] = static_cast<std::uint32_t>(origin.y());
    hints[3] = width, hints[4] = height;
    hints[17] = kStaticGravity;
    x_->setProperty32(windowId(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hints);
    askForGeometry();
}

void X11DockWindow::askForGeometry() {
    if (!x_) return;
    const QRect logical = host_->geometry();
    const double ratio = host_->devicePixelRatioF();
    const QPoint origin = toDevicePixels(logical).topLeft();
    const std::uint32_t values[] = {static_cast<std::uint32_t>(origin.x()),
                                    static_cast<std::uint32_t>(origin.y()),
                                    static_cast<std::uint32_t>(std::lround(logical.width() * ratio)),
                                    static_cast<std::uint32_t>(std::lround(logical.height() * ratio))};
    xcb_configure_window(
        x_->raw(), windowId(),
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    x_->flush();
}

Rect X11DockWindow::frame() const {
    if (const auto place = place_.place()) return *place;
    return ScreenGeometry::current().toGlobal(host_->geometry());
}

void X11DockWindow::setFrameObserver(std::function<void()> observer) {
    frameObserver_ = std::move(observer);
}

void X11DockWindow::frameChangedByWindowSystem() {
    if (settingFrame_) return;
    // The toolkit moves the widget, then resizes it; its window has the frame the window system
    // reported already, whole, and tells it once.
    const QWindow* handle = host_->windowHandle();
    const QRect reported = handle ? handle->geometry() : host_->geometry();
    if (reported == lastReported_) return;
    lastReported_ = reported;
    // A late answer leaves the place as it is; what follows the window's pixels looks again anyway.
    place_.reported(ScreenGeometry::current().toGlobal(reported));
    if (frameObserver_) frameObserver_();
}

void X11DockWindow::show() {
    if (host_->isVisible()) return;
    writeStateBeforeMapping();
    if (x_) host_->setShapeAgainWhenExposed();
    host_->show();
    keepExactSize();
    // Qt writes no owner for a plain window and removes one at each show, before it maps the window;
    // the window manager reads it when it takes the window on, after that.
    writeOwner();
    if (stacking_ && keptAbove_) stacking_->scheduleCheck();
    // A window manager maps a window at the front of its layer.
    if (stacking_ && x_) stacking_->stacked(windowId(), false);
    switch (std::exchange(pendingStacking_, Stacking::asMapped)) {
        case Stacking::asMapped:
            break;
        case Stacking::front:
            raise();
            break;
        case Stacking::back:
            // As asked while hidden: what is kept above it follows it to the back.
            lower();
            break;
    }
}

void X11DockWindow::hide() {
    host_->hide();
}

bool X11DockWindow::isVisible() const {
    return host_->isVisible();
}

// A window not shown is only told where it goes once it shows: the window manager answers a restack
// of a window it does not manage yet with the size the window had when it was made, which Qt would
// take for the window's own once that answer arrives, after the window was placed.
void X11DockWindow::raise() {
    if (!host_->isVisible()) {
        pendingStacking_ = Stacking::front;
        return;
    }
    if (stacking_ && x_) stacking_->stacked(windowId(), false);
    // A window kept above its owner goes right above it, not over what lies above the owner.
    if (keptAbove_ && owner_ && stacking_->restacks()) {
        const auto owner = static_cast<xcb_window_t>(owner_->winId());
        placeRightAbove(*x_, windowId(), owner, stacking_->restsAtBack(owner));
        return;
    }
    host_->raise();
}

void X11DockWindow::lower() {
    if (!host_->isVisible()) {
        pendingStacking_ = Stacking::back;
        return;
    }
    if (stacking_ && x_) stacking_->stacked(windowId(), true);
    host_->lower();
}

void X11DockWindow::writeStateBeforeMapping() {
    if (!x_) return;
    // The window manager drops these when a window is withdrawn, so every mapping sets them again.
    std::vector<std::uint32_t> states{x_->atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                      x_->atom("_NET_WM_STATE_SKIP_PAGER")};
    if (level_ == WindowLevel::aboveNormal) states.push_back(x_->atom("_NET_WM_STATE_ABOVE"));
    if (level_ == WindowLevel::belowNormal) states.push_back(x_->atom("_NET_WM_STATE_BELOW"));
    if (onAllWorkspaces_) states.push_back(x_->atom("_NET_WM_STATE_STICKY"));
    x_->setProperty32(windowId(), x_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states);
    if (onAllWorkspaces_)
        x_->setProperty32(windowId(), x_->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, {kAllDesktops});
    else
        x_->deleteProperty(windowId(), x_->atom("_NET_WM_DESKTOP"));
    x_->flush();
}

void X11DockWindow::changeState(bool add, const char* first, const char* second) {
    x_->sendToWindowManager(
        windowId(), x_->atom("_NET_WM_STATE"),
        {add ? kAddState : kRemoveState, x_->atom(first), second ? x_->atom(second) : 0, kSourcePager, 0});
}

void X11DockWindow::setLevel(WindowLevel level) {
    const bool changed = level != level_;
    level_ = level;
    if (!x_ || !host_->isVisible()) return;
    // A window kept above its owner is in its owner's layer, also one another program chose for the
    // owner: asked again for the layer it was given last, it would leave the owner's for a moment.
    if (owner_ && stacking_ && !changed) return;
    changeState(false, "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW");
    if (level == WindowLevel::aboveNormal) changeState(true, "_NET_WM_STATE_ABOVE");
    if (level == WindowLevel::belowNormal) changeState(true, "_NET_WM_STATE_BELOW");
    x_->flush();
}

void X11DockWindow::setOnAllWorkspaces(bool onAll) {
    onAllWorkspaces_ = onAll;
    if (!x_ || !host_->isVisible()) return;
    std::uint32_t desktop = kAllDesktops;
    if (!onAll) {
        const auto current = x_->property32(x_->root(), x_->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
        desktop = current.empty() ? 0 : current.front();
    }
    x_->sendToWindowManager(windowId(), x_->atom("_NET_WM_DESKTOP"), {desktop, kSourcePager, 0, 0, 0});
    changeState(onAll, "_NET_WM_STATE_STICKY");
    x_->flush();
}

void X11DockWindow::setOpacity(double opacity) {
    host_->setWindowOpacity(opacity);
}

double X11DockWindow::opacity() const {
    return host_->windowOpacity();
}

void X11DockWindow::setInputRegion(std::optional<std::vector<Rect>> region) {
    if (region == inputRegion_) return;
    inputRegion_ = std::move(region);
    applyInputRegion();
}

void X11DockWindow::applyInputRegion() {
    applyShape(XCB_SHAPE_SK_INPUT, inputRegion_);
}

bool X11DockWindow::isComposited() const {
    return !compositing_ || compositing_->isCompositing();
}

void X11DockWindow::setCompositingObserver(std::function<void(bool)> observer) {
    compositingObservation_.reset();
    if (compositing_ && observer) compositingObservation_ = compositing_->observe(std::move(observer));
}

void X11DockWindow::setVisibleRegion(std::optional<std::vector<Rect>> region) {
    if (region == visibleRegion_) return;
    visibleRegion_ = std::move(region);
    applyVisibleRegion();
}

void X11DockWindow::applyVisibleRegion() {
    applyShape(XCB_SHAPE_SK_BOUNDING, visibleRegion_);
}

void X11DockWindow::framed(std::optional<WindowFraming> framing) {
    frame_ = framing ? framing->frame : 0;
    frameX_ = framing ? framing->x : 0;
    frameY_ = framing ? framing->y : 0;
    if (!frame_) return;
    if (inputRegion_) applyInputRegion();
    if (visibleRegion_) applyVisibleRegion();
}

void X11DockWindow::applyShape(std::uint8_t kind, const std::optional<std::vector<Rect>>& region) {
    if (!x_) return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(x_->raw(), &xcb_shape_id);
    if (!shape || !shape->present) return;
    // The pointer goes to the topmost window whose input shape holds it, and a window's input is
    // clipped by its parent's: a window manager that frames the window with a frame of the full
    // rectangle and does not copy the input shape onto it (as some do) takes every press over the
    // window's pass-through parts, and the window below never sees the pointer; likewise the frame's
    // whole rectangle is drawn where the window's shape leaves out. The frame gets the window's shape
    // as well, once the frame watch has learnt it.
    if (!region) {
        xcb_shape_mask(x_->raw(), XCB_SHAPE_SO_SET, kind, windowId(), 0, 0, XCB_PIXMAP_NONE);
        if (frame_) xcb_shape_mask(x_->raw(), XCB_SHAPE_SO_SET, kind, frame_, 0, 0, XCB_PIXMAP_NONE);
    } else {
        // Counted in device pixels from the window's top-left corner, without rounding to whole points
        // first: a region made of device pixels comes back as the same pixels at any scale.
        const double ratio = host_->devicePixelRatioF();
        const double height = host_->height();
        std::vector<xcb_rectangle_t> rectangles;
        rectangles.reserve(region->size());
        for (const Rect& rect : *region) {
            auto pixels = [&](double value) { return static_cast<int>(std::lround(value * ratio)); };
            const int left = pixels(rect.minX()), right = pixels(rect.maxX());
            const int top = pixels(height - rect.maxY()), bottom = pixels(height - rect.minY());
            if (right <= left || bottom <= top) continue;
            rectangles.push_back({static_cast<int16_t>(left), static_cast<int16_t>(top),
                                  static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top)});
        }
        xcb_shape_rectangles(x_->raw(), XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, windowId(), 0, 0,
                             rectangles.size(), rectangles.data());
        if (frame_)
            xcb_shape_rectangles(x_->raw(), XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, frame_,
                                 frameX_, frameY_, rectangles.size(), rectangles.data());
    }
    x_->flushSoon();
}

std::optional<Point> X11DockWindow::pixelOrigin() const {
    const QPoint origin = toDevicePixels(host_->geometry()).topLeft();
    return Point{double(origin.x()), double(origin.y())};
}

void X11DockWindow::setOwner(DockWindow* owner) {
    if (owner_ && owner_->windowHandle()) owner_->windowHandle()->removeEventFilter(host_.get());
    owner_ = owner ? owner->widget() : nullptr;
    if (owner_ && owner_->windowHandle()) owner_->windowHandle()->installEventFilter(host_.get());
    keptAbove_.reset();
    if (x_ && owner_ && stacking_)
        keptAbove_ = stacking_->keepAbove(windowId(), static_cast<xcb_window_t>(owner_->winId()));
    if (host_->isVisible()) writeOwner();
}

void X11DockWindow::writeOwner() {
    if (!x_) return;
    // Window managers keep a transient window above the one it is for, whatever raises that one
    // (another program, a pager, a change of its layer), and move it to that one's layer.
    if (owner_ && owner_->windowHandle())
        x_->setProperty32(windowId(), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                          {static_cast<std::uint32_t>(owner_->winId())});
    else
        x_->deleteProperty(windowId(), XCB_ATOM_WM_TRANSIENT_FOR);
    x_->flush();
}

void X11DockWindow::setReservedSpace(std::optional<ReservedSpace> space) {
    reservedSpace_ = std::move(space);
    // Entered before the window manager hears of it, so the visible frames never count it twice.
    if (ownSpaces_) ownSpaces_->set(this, reservedSpace_);
    applyReservedSpace();
}

void X11DockWindow::applyReservedSpace() {
    if (!x_) return;
    const xcb_atom_t partial = x_->atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t legacy = x_->atom("_NET_WM_STRUT");
    if (!reservedSpace_) {
        x_->deleteProperty(windowId(), partial);
        x_->deleteProperty(windowId(), legacy);
    } else {
        const QRect area = toDevicePixels(ScreenGeometry::current().toQRect(reservedSpace_->area));
        const auto [rootWidth, rootHeight] = x_->rootSize();
        const auto values = strutPartialValues(reservedSpace_->edge, area, rootWidth, rootHeight);
        x_->setProperty32(windowId(), partial, XCB_ATOM_CARDINAL, {values.begin(), values.end()});
        // Older window managers read only the four widths.
        x_->setProperty32(windowId(), legacy, XCB_ATOM_CARDINAL, {values.begin(), values.begin() + 4});
    }
    x_->flush();
}

std::unique_ptr<DockWindow> X11DockWindowFactory::create(const std::string& title) {
    if (XConnection::qt()) {
        if (!compositing_) compositing_ = std::make_shared<X11CompositingWatch>();
        if (!stacking_) stacking_ = std::make_shared<X11StackingWatch>();
        if (!frames_) frames_ = std::make_shared<X11FrameWatch>();
    }
    return std::make_unique<X11DockWindow>(title, compositing_, ownSpaces_, stacking_, frames_);
}

}  // namespace wharfside::platform
