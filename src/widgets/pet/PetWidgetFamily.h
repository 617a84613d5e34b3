#pragma once

#include <vector>

#include "dock/context/WidgetMenuServices.h"

namespace wharfside {

class PixiePawDataSource;
class WidgetRegistry;

void registerPetWidget(WidgetRegistry& registry);
// The pet's view and its settings page.
void registerPetWidgetViews();
// The pet's entries in the dock's widget menu.
PetWidgetMenus& petWidgetMenus();
// Feed and play with the pet's name; in stats mode its needs and the mood word in its colour.
std::vector<WidgetMenuItem> petMenuItems(PixiePawDataSource& dataSource);

}  // namespace wharfside
