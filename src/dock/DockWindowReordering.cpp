/*
 * Connects the icon reorder controller to a dock window without keeping that window alive. Each
 * adapter call locks the weak pointer afresh, so once the window is gone, queries give empty
 * answers and commands do nothing. makeReorderController builds the adapter first, then the
 * controller that uses it, and returns both together.
 */
#include "DockWindowReordering.h"

#include "dock/CustomWindow.h"
#include "dock/DockAppDelegate.h"
#include "dock/DockCanvasController.h"
#include "dock/DockItemsModel.h"
#include "dock/DockLayoutCalculator.h"

namespace wharfside {

Rect DockWindowReordering::frame() const {
    const auto window = window_.lock();
    return window ? window->frame() : Rect{};
}

void DockWindowReordering::setFrameOrigin(Point origin) {
    if (const auto window = window_.lock()) window->setFrameOrigin(origin);
}

void DockWindowReordering::setMovable(bool movable) {
    if (const auto window = window_.lock()) window->setMovable(movable);
}

void DockWindowReordering::snapAfterDrag(double threshold) {
    if (const auto window = window_.lock()) window->snapAfterDrag(threshold);
}

DockMagnification* DockWindowReordering::magnification() const {
    const auto window = window_.lock();
    if (!window) return nullptr;
    // Only a DockCanvasController offers magnification; with no canvas controller or one of
    // another type the cast gives null, and so does this method.
    auto* canvas = dynamic_cast<DockCanvasController*>(window->canvasController());
    return canvas ? &canvas->magnification() : nullptr;
}

bool DockWindowReordering::hasContentView() const {
    return !window_.expired();
}

void DockWindowReordering::updateScreenAssignmentAfterDrag(bool snap) {
    const auto window = window_.lock();
    if (!window) return;
    if (auto* delegate = currentAppDelegate()) delegate->updateScreenAssignmentAfterDrag(*window, snap);
}

DockReordering makeReorderController(const std::shared_ptr<CustomWindow>& window, DockItemsModel& items,
                                     IconReorderState& drag, bool shouldShowDragHandle,
                                     std::function<bool()> shouldShowDragHandleFirst,
                                     std::function<bool()> shouldShowButtonFirst) {
    DockReordering result;
    result.window = std::make_shared<DockWindowReordering>(window);
    // The window must not be null here. The frames callback keeps references to this state and to
    // the items, so both have to outlive the controller that calls it.
    DockState& state = window->dockState();
    auto frames = [&items, &state](bool handle, bool handleFirst, bool buttonFirst) {
        return DockLayoutCalculator::approximateElementFrames(items, state, handle, handleFirst, buttonFirst);
    };
    result.controller = std::make_unique<IconReorderController>(
        result.window, state, items, drag, frames, shouldShowDragHandle, std::move(shouldShowDragHandleFirst),
        std::move(shouldShowButtonFirst));
    return result;
}

}  // namespace wharfside
