#pragma once

#include <functional>
#include <memory>

#include "dock/IconReorderController.h"

namespace wharfside {

class CustomWindow;

// The dock window as the reorder controller uses it: its frame and snapping, its canvas's
// magnification, and the application delegate's screen record after a move.
class DockWindowReordering final : public IconReorderController::Window {
  public:
    explicit DockWindowReordering(std::weak_ptr<CustomWindow> window) : window_(std::move(window)) {}

    Rect frame() const override;
    void setFrameOrigin(Point origin) override;
    void setMovable(bool movable) override;
    void snapAfterDrag(double threshold) override;
    DockMagnification* magnification() const override;
    bool hasContentView() const override;
    void updateScreenAssignmentAfterDrag(bool snap) override;

  private:
    std::weak_ptr<CustomWindow> window_;
};

// The dock's reorder controller as its content view makes it: the window's own element estimate
// supplies the frames. The adapter is kept alive by the controller's owner through `window`.
struct DockReordering {
    std::shared_ptr<DockWindowReordering> window;
    std::unique_ptr<IconReorderController> controller;
};
DockReordering makeReorderController(const std::shared_ptr<CustomWindow>& window, DockItemsModel& items,
                                     IconReorderState& drag, bool shouldShowDragHandle,
                                     std::function<bool()> shouldShowDragHandleFirst,
                                     std::function<bool()> shouldShowButtonFirst);

}  // namespace wharfside
