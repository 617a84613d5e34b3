#pragma once

#include <vector>

#include "bridge/JSONValue.h"
#include "dock/context/WidgetMenuServices.h"

namespace wharfside {

class PixiePawDataSource;
class WidgetRegistry;
struct WidgetRuntimeCall;

void registerPetWidget(WidgetRegistry& registry);
// The pet's view and its settings page.
void registerPetWidgetViews();
// The assistant's "pet", "feed" and "play" on the shared pet; throws MCPHostError before a pet
// widget was shown and for other actions.
bridge::JSONValue petRuntimeAction(const WidgetRuntimeCall& call);
// The pet's entries in the dock's widget menu.
PetWidgetMenus& petWidgetMenus();
// Feed and play with the pet's name; in stats mode its needs and the mood word in its colour.
std::vector<WidgetMenuItem> petMenuItems(PixiePawDataSource& dataSource);

}  // namespace wharfside
