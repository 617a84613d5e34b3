#pragma once

#include <cstdint>
#include <memory>

#include "platform/DockWindow.h"

namespace wharfside::platform {

class XConnection;

// A dock window on X11 with the desktop's window manager hints (EWMH): the dock window type,
// above or below the other windows, on all desktops, out of taskbars and pagers, an input shape
// for the click-through parts and struts for reserved space. Off X (Qt's offscreen platform) it is
// a plain frameless window and the X hints are left out.
class X11DockWindow final : public DockWindow {
  public:
    explicit X11DockWindow(const std::string& title);
    ~X11DockWindow() override;

    QWidget* widget() override;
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
    void setReservedSpace(std::optional<ReservedSpace> space) override;
    std::optional<ReservedSpace> reservedSpace() const override { return reservedSpace_; }

    // The X window; 0 off X.
    std::uint32_t windowId() const;

  private:
    class Host;
    void writeStateBeforeMapping();
    void changeState(bool add, const char* first, const char* second = nullptr);
    void applyInputRegion();
    void applyReservedSpace();

    XConnection* x_;
    std::unique_ptr<Host> host_;
    WindowLevel level_ = WindowLevel::aboveNormal;
    bool onAllWorkspaces_ = true;
    std::optional<std::vector<Rect>> inputRegion_;
    std::optional<ReservedSpace> reservedSpace_;
};

class X11DockWindowFactory final : public DockWindowFactory {
  public:
    std::unique_ptr<DockWindow> create(const std::string& title) override;
};

}  // namespace wharfside::platform
