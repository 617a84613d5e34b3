/*
 * Chooses between launching and opening for a path, and quits an application in two steps, the
 * gentler first.
 */
#include "dock/items/ItemOpening.h"

#include "dock/items/ApplicationResolution.h"
#include "platform/Log.h"

namespace wharfside::ItemOpening {

namespace {

const platform::Log openingLog{"IconView"};

}  // namespace

void openPath(platform::Applications& applications, const std::string& path) {
    if (ApplicationResolution::isApplicationFile(path))
        applications.launchFile(path);
    else
        applications.open({path});
}

bool quitPolitely(platform::Applications& applications, const platform::RunningApplication& application) {
    if (applications.requestQuit(application.pid)) return true;
    openingLog.info(application.name + " has no windows to close; asking it to end");
    // Reached only when the request to quit was refused, so an application that accepted it is not
    // also terminated here.
    return applications.terminate(application.pid, false);
}

}  // namespace wharfside::ItemOpening
