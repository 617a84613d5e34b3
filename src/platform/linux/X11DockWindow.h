#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/DockWindow.h"
#include "platform/WindowPlace.h"

namespace wharfside::platform {

class OwnReservedSpaces;
class XConnection;
class X11CompositingWatch;
class X11FrameWatch;
class X11StackingWatch;
struct WindowFraming;

// A dock window on X11 with the desktop's window manager hints (EWMH): the dock window type,
// above or below the other windows, on all desktops, out of taskbars and pagers, an input shape
// for the click-through parts and struts for reserved space. Off X (Qt's offscreen platform) it is
// a plain frameless window and the X hints are left out.
class X11DockWindow final : public DockWindow {
  public:
    // Without a compositing watch the window counts as composited. Its reserved strip is entered in
    // `ownSpaces` when given. With a stacking watch, a window given an owner is kept right above it.
    // The window manager's frame around it gets its shapes too, learnt by the frame watch given or
    // by one of its own.
    explicit X11DockWindow(const std::string& title, std::shared_ptr<X11CompositingWatch> compositing = {},
                           std::shared_ptr<OwnReservedSpaces> ownSpaces = {},
                           std::shared_ptr<X11StackingWatch> stacking = {},
                           std::shared_ptr<X11FrameWatch> frames = {});
    ~X11DockWindow() override;

    QWidget* widget() override;
    void setTitle(const std::string& title) override;
    void setFrame(const Rect& frame) override;
    Rect frame() const override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void raise() override;
    void lower() override;
    void setLevel(WindowLevel level) override;
    WindowLevel level() const override { return level_; }
    void setOnAllWorkspaces(bool onAll) override;
    bool isOnAllWorkspaces() const override { return onAllWorkspaces_; }
    void setOpacity(double opacity) override;
    double opacity() const override;
    void setInputRegion(std::optional<std::vector<Rect>> region) override;
    std::optional<std::vector<Rect>> inputRegion() const override { return inputRegion_; }
    bool isComposited() const override;
    void setCompositingObserver(std::function<void(bool)> observer) override;
    void setVisibleRegion(std::optional<std::vector<Rect>> region) override;
    std::optional<std::vector<Rect>> visibleRegion() const override { return visibleRegion_; }
    std::optional<Point> pixelOrigin() const override;
    void setOwner(DockWindow* owner) override;
    void setFrameObserver(std::function<void()> observer) override;
    void setReservedSpace(std::optional<ReservedSpace> space) override;
    std::optional<ReservedSpace> reservedSpace() const override { return reservedSpace_; }

    // The X window; 0 off X.
    std::uint32_t windowId() const;

  private:
    class Host;
    void frameChangedByWindowSystem();
    void writeStateBeforeMapping();
    void changeState(bool add, const char* first, const char* second = nullptr);
    void applyInputRegion();
    void applyVisibleRegion();
    void applyShape(std::uint8_t kind, const std::optional<std::vector<Rect>>& region);
    void framed(std::optional<WindowFraming> framing);
    void applyReservedSpace();
    void writeOwner();
    void keepExactSize();
    // Asks the window manager for the toolkit's geometry of the window, in device pixels.
    void askForGeometry();

    XConnection* x_;
    std::unique_ptr<Host> host_;
    WindowLevel level_ = WindowLevel::aboveNormal;
    bool onAllWorkspaces_ = true;
    std::optional<std::vector<Rect>> inputRegion_;
    std::shared_ptr<X11CompositingWatch> compositing_;
    std::shared_ptr<void> compositingObservation_;
    std::optional<std::vector<Rect>> visibleRegion_;
    std::optional<ReservedSpace> reservedSpace_;
    std::shared_ptr<OwnReservedSpaces> ownSpaces_;
    QPointer<QWidget> owner_;
    std::shared_ptr<X11StackingWatch> stacking_;
    std::shared_ptr<void> keptAbove_;
    std::shared_ptr<X11FrameWatch> frames_;
    std::shared_ptr<void> frameWatch_;
    // The window manager's frame, as the frame watch last learnt it.
    std::uint32_t frame_ = 0;
    std::int16_t frameX_ = 0, frameY_ = 0;
    std::function<void()> frameObserver_;
    bool settingFrame_ = false;
    WindowPlace place_;
    QRect lastReported_;
    // Where the window goes among the others when it next shows: as the window manager maps it, or
    // asked for while it was hidden.
    enum class Stacking { asMapped, front, back };
    Stacking pendingStacking_ = Stacking::asMapped;
};

// Its windows share one watch of the compositing manager, of the stacking and of the window
// manager's frames, and enter their reserved strips in `ownSpaces` when given.
class X11DockWindowFactory final : public DockWindowFactory {
  public:
    explicit X11DockWindowFactory(std::shared_ptr<OwnReservedSpaces> ownSpaces = {})
        : ownSpaces_(std::move(ownSpaces)) {}
    std::unique_ptr<DockWindow> create(const std::string& title) override;

  private:
    std::shared_ptr<X11CompositingWatch> compositing_;
    std::shared_ptr<X11StackingWatch> stacking_;
    std::shared_ptr<X11FrameWatch> frames_;
    std::shared_ptr<OwnReservedSpaces> ownSpaces_;
};

}  // namespace wharfside::platform
