/*
 * Works out how many more docks, or elements in one dock, fit under the layout's bounds, from the
 * delegate's current lists.
 */
#include "dock/context/DockAppDelegate.h"

#include "dock/items/DockItemsModel.h"
#include "model/DockLayoutBounds.h"

namespace wharfside {

namespace {

std::size_t roomUnder(std::size_t bound, std::size_t used) {
    // The sizes are unsigned: 12 used of 10 gives 0, where plain subtraction would wrap round.
    return used >= bound ? 0 : bound - used;
}

}  // namespace

std::size_t DockAppDelegate::roomForDocks() const {
    return roomUnder(kMaximumDocks, docks().size());
}

std::size_t DockAppDelegate::roomForElements(const Uuid& dock) const {
    const DockItemsModel* model = itemsModel(dock);
    return roomUnder(kMaximumElementsPerDock,
                     (model ? model->elements().size() : 0) + unreadWidgets(dock).size());
}

}  // namespace wharfside
