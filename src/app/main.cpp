#include <QApplication>

#include "model/WidgetRegistry.h"
#include "platform/Log.h"
#include "platform/Paths.h"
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

    // Widget types must be known before any dock configuration is read.
    registerBuiltInWidgets(WidgetRegistry::shared());

    log.notice("Wharfside started");
    const int status = QApplication::exec();
    log.notice("Wharfside stopped");
    return status;
}
