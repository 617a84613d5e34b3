/*
 * Gathers the registration calls of the widget families in two lists, one for the types and one
 * for what shows and controls them. The types go into the registry the caller hands over, while
 * the second list takes no registry and works on program-wide state. A new family normally needs a
 * line in both.
 */
#include "widgets/WidgetFamilies.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/LauncherControls.h"
#include "widgets/clock/ClockFamily.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/folders/DockFolderWidget.h"
#include "widgets/folders/FinderWidget.h"
#include "widgets/ip/IPWidgetFamily.h"
#include "widgets/livedock/LiveDockFamily.h"
#include "widgets/livedock/LiveDockWidget.h"
#include "widgets/pet/PetWidgetFamily.h"
#include "widgets/shelf/ShelfWidget.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/stacks/StackSettings.h"
#include "widgets/stripe/StripeWidget.h"
#include "widgets/system/SystemFamily.h"
#include "widgets/tools/ToolsFamily.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetFamily.h"
#include "widgets/url/URLWidget.h"
#include "widgets/worldcup/WorldCupFamily.h"
#include "widgets/worldcup/WorldCupWidget.h"

namespace wharfside {

// Writes to the given registry, so a separate registry can be filled without touching another one.
void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registry.registerWidget<TrashWidget>();
    registerStripeWidget(registry);
    registerIPWidgetType(registry);
    registry.registerWidget<LiveDockWidget>();
    registerClockWidget(registry);
    registerSystemGaugeWidgets(registry);
    registerShelfWidgets(registry);
    registerWorldCupWidget(registry);
    registerDockFolderWidget(registry);
    registerPetWidget(registry);
    registerToolWidgets(registry);
    registerURLWidget(registry);
    registerFolderStackWidget(registry);
    registerFinderWidget(registry);
    // The last of the built-in types.
    registry.registerWidget<SpaceAwarenessWidget>();
}

// Has no argument to redirect it, unlike the list of types.
void registerWidgetViews() {
    registerBuiltInWidgetViews();
    registerIPWidgetViews();
    registerStripeWidgetViews();
    registerClockWidgetViews();
    registerSystemGaugeWidgetViews();
    registerLiveDockWidgetViews();
    registerSpaceAwarenessWidgetViews();
    registerTrashWidgetViews();
    registerWorldCupWidgetViews();
    registerDockFolderWidgetViews();
    registerStackConfigFamilies();
    registerPetWidgetViews();
    registerToolWidgetViews();
    registerURLWidgetViews();
    // Not a view: this adds the runtime actions of the launcher, clock and stack widgets. It
    // returns at once when they are already registered, a guarantee that belongs to this call and
    // not to the whole list.
    registerLauncherControls();
    registerFolderStackWidgetViews();
    registerFinderWidgetViews();
    registerShelfWidgetViews();
}

}  // namespace wharfside
