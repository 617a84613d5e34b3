#pragma once

#include <future>
#include <memory>

#include "APIClient.h"
#include "AccountModels.h"
#include "StorageModels.h"

namespace wharfside::kit {

// The account's requests besides signing in. It reads the profile without touching the session.
class AccountManager {
  public:
    explicit AccountManager(std::shared_ptr<APIClientProtocol> apiClient) : api_(std::move(apiClient)) {}

    std::future<AccountProfile> fetchProfile();
    std::future<ScheduledExport> requestExport();
    std::future<ScheduledDeletion> requestDeletion();

  private:
    std::shared_ptr<APIClientProtocol> api_;
};

}  // namespace wharfside::kit
