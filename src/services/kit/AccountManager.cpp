#include "AccountManager.h"

#include "KitTasks.h"
#include "ResponseEnvelopes.h"

namespace wharfside::kit {

std::future<AccountProfile> AccountManager::fetchProfile() {
    return runInBackground<AccountProfile>([api = api_] {
        return api->send<AccountProfileEnvelope>({HTTPMethod::get, "/me"}).data;
    });
}

std::future<ScheduledExport> AccountManager::requestExport() {
    return runInBackground<ScheduledExport>([api = api_] {
        return api->send<DataEnvelope<ScheduledExport>>({HTTPMethod::post, "/account/export"}).data;
    });
}

std::future<ScheduledDeletion> AccountManager::requestDeletion() {
    return runInBackground<ScheduledDeletion>([api = api_] {
        return api->send<DataEnvelope<ScheduledDeletion>>({HTTPMethod::delete_, "/account"}).data;
    });
}

}  // namespace wharfside::kit
