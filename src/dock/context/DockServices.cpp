#include "dock/context/DockServices.h"

#include <memory>

#include "dock/items/AppWindowToggleService.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/NetworkVolumeService.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconPicker.h"
#include "model/AppSettings.h"
#include "model/FolderOpeningRouter.h"
#include "model/NotificationSettings.h"
#include "platform/FileIcons.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

// The services made for `standard`, kept for the life of the process.
struct Owned {
    std::unique_ptr<AppWindowToggleService> windowToggle;
    std::unique_ptr<NetworkVolumeService> networkVolumes;
    std::unique_ptr<DockItemDropService> itemDrops;
};

}  // namespace

DockServices DockServices::standard(platform::Applications* applications) {
    static QtDockAlertPresenter alerts;
    static FolderOpeningRouter router;
    static IconPickerWindows iconPicker;
    static std::vector<Owned> owned;
    DockServices services;
    services.applications = applications;
    services.icons = &platform::FileIcons::shared();
    services.scheduler = &platform::Scheduler::main();
    services.paths = &platform::PathQuestions::shared();
    services.alerts = &alerts;
    services.folderRouter = &router;
    services.iconPicker = &iconPicker;
    services.appSettings = &AppSettings::shared();
    services.notificationSettings = &NotificationSettings::shared();
    services.dynamicIcons = &DynamicAppIconScheduler::shared();
    Owned made;
    made.networkVolumes = std::make_unique<NetworkVolumeService>(applications, *services.scheduler);
    made.itemDrops =
        std::make_unique<DockItemDropService>(applications, alerts, *services.scheduler, *services.paths);
    services.networkVolumes = made.networkVolumes.get();
    services.itemDrops = made.itemDrops.get();
    if (applications) {
        made.windowToggle = std::make_unique<AppWindowToggleService>(*applications);
        services.windowToggle = made.windowToggle.get();
    }
    owned.push_back(std::move(made));
    return services;
}

}  // namespace wharfside
