/*
 * Fills the account configuration once and ignores later calls. The form without parameters reads
 * two environment variables and passes them on, null when unset, so the other form alone decides
 * what counts as missing.
 */
#include "BrindleServicesCoordinator.h"

#include <cstdlib>

#include "platform/Log.h"

namespace wharfside {

BrindleServicesCoordinator& BrindleServicesCoordinator::shared() {
    static BrindleServicesCoordinator coordinator;
    return coordinator;
}

void BrindleServicesCoordinator::configureServices() {
    configureServices(std::getenv("BRINDLE_SERVICES_APP_KEY"), std::getenv("BRINDLE_SERVICES_ENVIRONMENT"));
}

void BrindleServicesCoordinator::configureServices(const char* appKey, const char* environment) {
    if (configuration_) return;
    Configuration configuration;
    // An empty variable counts as unset: appKey "" leaves the key absent, and environment ""
    // becomes "production".
    if (appKey && *appKey) configuration.appKey = appKey;
    configuration.environment = environment && *environment ? environment : "production";
    // The key is a secret: only whether there is one is logged.
    platform::Log("com.wharfSide", "Account")
        .info("Account services configured for " + configuration.environment +
              (configuration.appKey ? " with an application key" : " without an application key"));
    configuration_ = std::move(configuration);
}

}  // namespace wharfside
