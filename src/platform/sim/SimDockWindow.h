#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/DockWindow.h"
#include "platform/WindowPlace.h"

namespace wharfside::platform {

// A dock window that only remembers what it was told, for tests without a display. Its widget is
// made on first use (that needs a QApplication) and never shown.
class SimDockWindow final : public DockWindow {
  public:
    enum class Ordering { front, back };

    explicit SimDockWindow(std::string title, std::function<void(SimDockWindow*)> onDestroyed = {})
        : title_(std::move(title)), onDestroyed_(std::move(onDestroyed)) {}
    ~SimDockWindow() override;

    QWidget* widget() override;
    void setTitle(const std::string& title) override;
    void setFrame(const Rect& frame) override {
        place_.give(frame);
        frame_ = frame;
    }
    Rect frame() const override { return place_.place().value_or(frame_); }
    void setFrameObserver(std::function<void()> observer) override { frameObserver_ = std::move(observer); }
    // The window system moves or resizes the window, or answers a request late (a frame given
    // earlier, which is no place of the window's).
    void placeByWindowSystem(const Rect& frame) {
        frame_ = frame;
        place_.reported(frame);
        if (frameObserver_) frameObserver_();
    }
    // Where the window system has the window.
    Rect windowSystemFrame() const { return frame_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool isVisible() const override { return visible_; }
    void raise() override { lastOrdering_ = Ordering::front; }
    void lower() override { lastOrdering_ = Ordering::back; }
    void setLevel(WindowLevel level) override { level_ = level; }
    WindowLevel level() const override { return level_; }
    void setOnAllWorkspaces(bool onAll) override { onAllWorkspaces_ = onAll; }
    bool isOnAllWorkspaces() const override { return onAllWorkspaces_; }
    void setOpacity(double opacity) override { opacity_ = opacity; }
    double opacity() const override { return opacity_; }
    void setInputRegion(std::optional<std::vector<Rect>> region) override {
        inputRegion_ = std::move(region);
    }
    std::optional<std::vector<Rect>> inputRegion() const override { return inputRegion_; }
    bool isComposited() const override { return composited_; }
    void setCompositingObserver(std::function<void(bool)> observer) override {
        compositingObserver_ = std::move(observer);
    }
    void setVisibleRegion(std::optional<std::vector<Rect>> region) override {
        visibleRegion_ = std::move(region);
    }
    std::optional<std::vector<Rect>> visibleRegion() const override { return visibleRegion_; }
    void setOwner(DockWindow* owner) override { owner_ = owner; }
    DockWindow* owner() const { return owner_; }
    void setReservedSpace(std::optional<ReservedSpace> space) override { reservedSpace_ = std::move(space); }
    std::optional<ReservedSpace> reservedSpace() const override { return reservedSpace_; }

    const std::string& title() const { return title_; }
    std::optional<Ordering> lastOrdering() const { return lastOrdering_; }
    // A compositing manager starts or stops.
    void setComposited(bool composited) {
        composited_ = composited;
        if (compositingObserver_) compositingObserver_(composited);
    }

  private:
    std::string title_;
    std::function<void(SimDockWindow*)> onDestroyed_;
    std::unique_ptr<QWidget> widget_;
    Rect frame_;
    WindowPlace place_;
    bool visible_ = false;
    std::optional<Ordering> lastOrdering_;
    WindowLevel level_ = WindowLevel::aboveNormal;
    bool onAllWorkspaces_ = true;
    double opacity_ = 1;
    std::optional<std::vector<Rect>> inputRegion_;
    bool composited_ = true;
    std::function<void(bool)> compositingObserver_;
    std::optional<std::vector<Rect>> visibleRegion_;
    std::optional<ReservedSpace> reservedSpace_;
    DockWindow* owner_ = nullptr;
    std::function<void()> frameObserver_;
};

// Makes SimDockWindows and lets tests find the ones still alive, in the order they were made.
class SimDockWindowFactory final : public DockWindowFactory {
  public:
    std::unique_ptr<DockWindow> create(const std::string& title) override;
    std::vector<SimDockWindow*> windows() const;

  private:
    std::shared_ptr<std::vector<SimDockWindow*>> windows_ = std::make_shared<std::vector<SimDockWindow*>>();
};

}  // namespace wharfside::platform
