#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Scheduler.h"
#include "services/kit/StorageModels.h"
#include "widgets/shelf/ShelfCloudSyncing.h"

namespace wharfside {

class ShelfCloudSyncLog;
class ShelfDataSource;
namespace kit {
class StorageManager;
}  // namespace kit

// Who is signed in, as the synchronisation reads the account coordinator at each step.
struct ShelfCloudAccountState {
    bool isAuthenticated = false;
    // "production" or "test".
    std::string server = "production";
    std::optional<std::string> userID;
    std::optional<std::string> accountID;
    bool hasStoragePlan = false;
};

// The cloud shelf's traffic with the account's file storage: uploads of files added to the cloud
// shelf, downloads of files that exist only remotely, a pass every minute while sync is on, remote
// deletions, and every step in the sync log. It reports each entry's progress to the scope's data
// source and writes no shelf file itself. An upload or a pass keeps the account and the storage it
// began with: a result that comes back after the account changed credits nobody. Main thread; the
// network and the hashing run on the account kit's workers.
class ShelfCloudSyncService final : public ShelfCloudSyncing {
  public:
    static constexpr double kSyncInterval = 60;
    static constexpr const char* kFeature = "shelf-cloud";
    static constexpr int kPageSize = 100;
    static constexpr const char* kDownloadFolderName = "WharfsideShelfCloudDownloads";

    struct Collaborators {
        // The account kit's storage when empty.
        std::function<std::shared_ptr<kit::StorageManager>()> storage;
        // The account coordinator's state when empty.
        std::function<ShelfCloudAccountState()> account;
        // The shared store's data source of the scope when empty.
        std::function<ShelfDataSource&(ShelfScope)> dataSource;
        // The main loop when none.
        platform::Scheduler* scheduler = nullptr;
        // The program's sync log when none.
        const ShelfCloudSyncLog* log = nullptr;
        // Where the private download folder is made; the program's private runtime folder when empty.
        std::function<std::optional<std::filesystem::path>()> downloadBase;
    };

    struct Fingerprint {
        std::int64_t size = 0;
        std::string checksum;
    };

    ShelfCloudSyncService();
    explicit ShelfCloudSyncService(Collaborators collaborators);
    ~ShelfCloudSyncService() override;

    void configure(ShelfScope scope, bool enabled) override;
    void syncNow(ShelfScope scope) override;
    void enqueueUpload(const ShelfItem& item, ShelfScope scope) override;
    void deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool deleted)> done) override;
    bool isEnabled(ShelfScope scope) const override { return enabledScopes_.count(scope) > 0; }
    bool hasPeriodicSync(ShelfScope scope) const;

    // The name behind a UUID prefix and "_", as one plain name (its last "/"-separated part); the
    // whole name, so reduced, otherwise.
    static std::string displayName(const std::string& remoteName);
    // The size and the lower-case SHA-256 of the file, read a mebibyte at a time. Throws.
    static Fingerprint fileFingerprint(const std::filesystem::path& file);
    // The first listed file of that display name (canonically equivalent), size and checksum (of
    // either case); none when no file has all three.
    static std::optional<kit::StorageFile> findRemoteMatch(const std::vector<kit::StorageFile>& listed,
                                                           const std::string& name, std::int64_t size,
                                                           const std::string& checksum);

  private:
    struct Pass;
    struct Upload;
    using Listed = std::function<void(std::vector<kit::StorageFile>, std::exception_ptr)>;

    ShelfCloudAccountState account() const;
    bool signedIn() const { return account().isAuthenticated; }
    ShelfDataSource& dataSource(ShelfScope scope) const;
    std::shared_ptr<kit::StorageManager> storage() const;
    void log(std::string_view event, const std::string& details) const;

    void startPeriodicSync(ShelfScope scope);
    void stopPeriodicSync(ShelfScope scope);
    void schedulePeriodicPass(ShelfScope scope);
    void listAllRemoteFiles(std::shared_ptr<kit::StorageManager> storage, Listed done);
    void listPage(std::shared_ptr<kit::StorageManager> storage, std::optional<std::string> cursor,
                  std::shared_ptr<std::vector<kit::StorageFile>> files, Listed done);

    void passListed(const std::shared_ptr<Pass>& pass);
    void downloadNext(const std::shared_ptr<Pass>& pass);
    bool passIsCurrent(const Pass& pass) const;
    std::optional<std::filesystem::path> downloadFolder() const;

    void upload(const std::shared_ptr<Upload>& job);
    void uploadFailed(const std::shared_ptr<Upload>& job, std::exception_ptr error);
    void reconcile(const std::shared_ptr<Upload>& job, const Fingerprint& fingerprint);
    void credit(const Upload& job, const std::string& cloudFileID);
    void fail(const Upload& job, std::exception_ptr error);
    bool uploadIsCurrent(const Upload& job) const;

    // The future's outcome, on the main loop; dropped once the service has gone.
    template <class T>
    void whenReady(std::future<T> future, std::function<void(std::future<T>&)> done);
    template <class T>
    void inBackground(std::function<T()> work, std::function<void(std::future<T>&)> done);

    Collaborators c_;
    platform::Scheduler& scheduler_;
    std::set<ShelfScope> enabledScopes_;
    std::map<ShelfScope, platform::Scheduler::Task> syncTasks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
