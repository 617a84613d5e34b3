#pragma once

#include "dock/context/WidgetMenuServices.h"

namespace wharfside {

// The trash can's view in the docks.
void registerTrashWidgetViews();

// The trash cans' entries in their context menus.
TrashWidgetMenus& trashWidgetMenus();

}  // namespace wharfside
