#pragma once

#include <filesystem>
#include <mutex>

#include "platform/ServiceDirectory.h"

namespace wharfside::platform {

// The stand-in of the daemon: records are files in one folder (the inbox folder in tests), one per
// record, that every process pointed at the folder reads; no network and no daemon. A process that
// ends without withdrawing leaves its files, as a crashed publisher's records linger elsewhere.
class FolderServiceDirectory final : public ServiceDirectory {
  public:
    explicit FolderServiceDirectory(std::filesystem::path folder);
    ~FolderServiceDirectory() override;

    // Every type is found: the folder holds them all.
    void browse(const std::string&) override {}
    void publish(std::vector<ServiceRecord> records) override;
    void withdraw() override;
    std::vector<ServiceRecord> records(const std::string& type) const override;

    static constexpr const char* kExtension = ".service";

  private:
    std::filesystem::path folder_;
    std::mutex lock_;
    std::vector<std::filesystem::path> written_;
};

}  // namespace wharfside::platform
