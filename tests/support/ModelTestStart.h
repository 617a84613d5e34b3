#pragma once

#include <memory>

#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "model/WidgetRegistry.h"
#include "platform/linux/AutostartLoginItems.h"
#include "platform/linux/SystemDockPreferencesFile.h"
#include "widgets/WidgetFamilies.h"

namespace wharfside::testing {

// The start of a program whose tests read dock configurations or reach the application-wide
// settings, made as the application makes them: the widget types are known before any
// configuration is read, and the shared settings get this desktop's login items and system dock,
// both in the private home folder.
inline void prepareModel() {
    registerWidgetTypes(WidgetRegistry::shared());
    AppSettings::setSharedLoginItems(
        std::make_shared<platform::AutostartLoginItems>(platform::AutostartLoginItems::forThisProgram()));
    auto systemDock = std::make_shared<platform::SystemDockPreferencesFile>();
    NativeDockManager::setSharedSystemDock(systemDock, systemDock);
}

}  // namespace wharfside::testing
