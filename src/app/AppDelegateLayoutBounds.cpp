// The layout's bounds on the delegate's side: the room its docks leave, and a stored layout past
// the bounds, which opened up to them, held (and saved back in its place) until the user's removals
// make the whole of it fit or the user keeps the docks as they are open.
#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "app/ConfigurationLoadAlerts.h"
#include "dock/items/DockItemsModel.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace {

std::size_t roomUnder(std::size_t bound, std::size_t used) {
    return used >= bound ? 0 : bound - used;
}

}  // namespace

std::size_t AppDelegate::roomForDocks() const {
    return roomUnder(kMaximumDocks, docks_.size() + heldBack_.docks.size());
}

std::size_t AppDelegate::roomForElements(const Uuid& dock) const {
    const auto model = dockData_.find(dock);
    const std::size_t used = (model == dockData_.end() ? 0 : model->second->elements().size()) +
                             records_.keptElements(dock).size() + heldBack_.elementCount(dock);
    return roomUnder(kMaximumElementsPerDock, used);
}

bool AppDelegate::holdBackWhatIsPastTheBounds(DockDataV5& data) {
    giveRepeatedIdsFreshValues(data);
    const auto problem = layoutBoundProblem(data);
    if (!problem) return false;
    appDelegateLog().error("The stored dock layout is too large: " + *problem);
    heldBack_ = layoutOverflow(data);
    data = withinLayoutBounds(std::move(data));
    return true;
}

void AppDelegate::presentHeldBackLayoutAlert() {
    if (heldBack_.empty()) return;
    const DockDataV5 opened = makeDockConfigurations();
    const auto problem = layoutBoundProblem(withOverflow(opened, heldBack_));
    // Removals may have brought it within the bounds before the check that opens it ran.
    if (!problem) return;
    loadAlerts_->presentLayoutTooLargeAlert(*problem, overflowSentence(heldBack_, opened),
                                            [weak = std::weak_ptr(self_)] {
                                                if (auto self = weak.lock()) (*self)->keepOpenedLayout();
                                            });
}

void AppDelegate::scheduleHeldBackLayoutCheck() {
    // A flush from another thread is the main thread's next save, which looks again.
    if (!platform::MainQueue::isMainThread() || heldBack_.empty()) return;
    c_.scheduler.after(0, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) (*self)->reopenHeldBackLayoutIfItFits();
    });
}

void AppDelegate::reopenHeldBackLayoutIfItFits() {
    if (heldBack_.empty() || isAnyDockDragging()) return;
    DockDataV5 whole = withOverflow(makeDockConfigurations(), heldBack_);
    if (layoutBoundProblem(whole)) return;
    appDelegateLog().notice("The whole dock layout fits again: opening what was left out and saving to " +
                            c_.persistence.fileURL().filename().string());
    rebuildDocks(std::move(whole));
}

void AppDelegate::keepOpenedLayout() {
    if (heldBack_.empty()) return;
    // The file still holds what was left out: a copy of it stays beside the one now written.
    try {
        c_.persistence.writePreRestoreCopy();
    } catch (const std::exception& error) {
        appDelegateLog().error(std::string("Could not keep a copy of the dock layout before saving it: ") +
                               error.what());
        return;
    }
    heldBack_ = {};
    saves_->keepCopyOfReplacedPrimary = false;
    loadAlerts_->withdrawLayoutTooLargeAlert();
    appDelegateLog().notice("Keeping the docks as they are open; saving them to " +
                            c_.persistence.fileURL().filename().string());
    flushPendingSave();
}

}  // namespace wharfside
