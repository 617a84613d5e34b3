#include <QApplication>

#include "model/AppSettings.h"
#include "model/DockPersistenceManager.h"
#include "model/WidgetRegistry.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/linux/LinuxPlatform.h"
#include "widgets/core/BuiltInWidgets.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Wharfside");
    QApplication::setOrganizationName("Wharfside");
    // Docks live on even when no window of ours is open.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::Log::startFileLogging(platform::Paths::stateFolder());
    const platform::Log log("com.wharfSide", "Startup");

    // The desktop's services, chosen once for the whole run.
    const platform::Platform desktop = platform::makeLinuxPlatform();
    log.notice("Desktop has " + std::to_string(desktop.screens->screens().size()) + " screens");

    // Widget types must be known before any dock configuration is read.
    registerBuiltInWidgets(WidgetRegistry::shared());

    // The docks are built from this configuration once their windows exist; until then the load
    // shows that the stored configuration reads, and where it came from, in the log.
    try {
        const auto configuration = DockPersistenceManager::shared().loadDockData();
        log.notice("Loaded the dock configuration with " + std::to_string(configuration.docks.size()) +
                   " docks");
    } catch (const PersistenceError& error) {
        log.error(std::string("Dock configuration not loaded: ") + error.what());
    }

    // Settings come after the load: their first read writes "appSettingsVersion", one of the markers
    // by which the load tells an existing installation from a first run.
    AppSettings::shared().reapplyNativeDockPreference();

    log.notice("Wharfside started");
    const int status = QApplication::exec();
    log.notice("Wharfside stopped");
    return status;
}
