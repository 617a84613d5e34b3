/*
 * Runs the shelf's cloud sync service against a local HTTP server and checks what it sends, stores
 * and logs. Two plain tests cover the static name and match functions; the rest share a fixture
 * that joins the service to a shelf data source, each reaching the other, with a manual clock and
 * test folders. A test builds the source, switches sync on and sets the server's answers, then
 * moves the clock or calls the service directly. Results arrive later, so the tests spin until a
 * log line, a status or a callback shows up before they read the outcome.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "../../kit/KitServer.h"
#include "../../support/Spin.h"
#include "ShelfTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "services/AuthDebugLog.h"
#include "services/kit/APIClient.h"
#include "services/kit/StorageManager.h"
#include "services/kit/TokenStore.h"
#include "widgets/shelf/ShelfCloudSyncService.h"
#include "widgets/shelf/ShelfDataSource.h"

namespace wharfside::testing {
namespace {

using kit::kittest::Answer;
using kit::kittest::KitServer;
constexpr int kSyncWait = 30000;
// sha256 of "contents", the stored files' text.
constexpr const char* kContentsSHA = "d1b2a59fbea7e20077af9f91b27e95e865061b270be03ff539ab3b73587882e8";
// Hex groups of 8-4-4-4-12 digits in mixed case, then an underscore: the prefix that displayName
// strips, which leaves "Report.pdf".
constexpr const char* kReportName = "01234567-89ab-CDEF-0123-456789abcdef_Report.pdf";

// The arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
// The default size of 8 is the length of "contents" and so goes with kContentsSHA; a match needs
// both to agree.
std::string remoteRecord(const std::string& id, const std::string& name, const std::string& checksum,
                         int size = 8) {
    return R"({"id":")" + id + R"(","app":"wharfside","feature":"shelf-cloud","name":")" + name +
           R"(","mime":"text/plain","size":)" + std::to_string(size) + R"(,"checksum":")" + checksum +
           R"(","scan_status":"clean"})";
}

// The comma goes in front of each record but the first, so an empty vector still gives valid JSON:
// {"data":[],"meta":{}}.
std::string listing(const std::vector<std::string>& records) {
    std::string body = R"({"data":[)";
    for (std::size_t i = 0; i < records.size(); ++i) body += (i ? "," : "") + records[i];
    return body + R"(],"meta":{}})";
}

// The prefix is dropped only if its form is exact and something follows it: seven digits in the
// first group, a "g" among the hex digits or an empty rest leave the name whole. From what remains
// the last path component is kept, and "download" stands in where that gives no usable name, as
// for ".." or "a/b/../".
TEST(ShelfCloudNames, RemoteNamesReadAsOnePlainNameBehindTheirPrefix) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kReportName, "Report.pdf"},
        {"01234567-89ab-CDEF-0123-456789abcdef_", "01234567-89ab-CDEF-0123-456789abcdef_"},
        {"Report.pdf", "Report.pdf"},
        {"0123456-89ab-CDEF-0123-456789abcdef_Report.pdf", "0123456-89ab-CDEF-0123-456789abcdef_Report.pdf"},
        {"01234567-89ab-CDEF-0123-456789abcdeg_a.txt", "01234567-89ab-CDEF-0123-456789abcdeg_a.txt"},
        // What becomes a path later never leaves its folder.
        {"01234567-89ab-CDEF-0123-456789abcdef_../../.config/autostart/x.desktop", "x.desktop"},
        {"01234567-89ab-CDEF-0123-456789abcdef_..", "download"},
        {"a/b/../", "download"},
    };
    for (const auto& [remote, shown] : cases)
        EXPECT_EQ(ShelfCloudSyncService::displayName(remote), shown) << remote;
}

// Several listed files can fit, and the first in listing order wins: "upper" and "later" both
// match a.txt, and "upper" is expected. Checksums are compared without regard to case, while names
// are not.
TEST(ShelfCloudNames, ARemoteMatchNeedsTheNameTheSizeAndTheChecksum) {
    const auto file = [](std::string id, std::string name, std::int64_t size, std::string checksum) {
        kit::StorageFile f;
        f.id = std::move(id);
        f.name = std::move(name);
        f.size = size;
        f.checksum = std::move(checksum);
        return f;
    };
    // The lookup below asks for the same name with a single code point for the accented letter
    // (bytes c3 a9), so it succeeds only if both spellings are treated as equal.
    const std::string nfd = "Cafe\xcc\x81.txt";  // "e" and a combining acute accent
    // The first two entries differ from the wanted a.txt in just one field each. They stand ahead
    // of the true match, so a lookup that ignored the checksum or the size would return one of
    // them.
    const std::vector<kit::StorageFile> listed = {
        file("other-content", "a.txt", 8, "ffff"),
        file("other-size", "a.txt", 9, "abcd"),
        file("upper", "a.txt", 8, "ABCD"),
        file("later", "a.txt", 8, "abcd"),
        file("prefixed", std::string(kReportName), 8, "abcd"),
        file("decomposed", nfd, 8, "abcd"),
    };
    // One lookup and the id it should find; an empty found means that no listed file may match.
    struct Case {
        std::string name;
        std::int64_t size;
        std::string checksum;
        std::optional<std::string> found;
    };
    // "A.txt" finds nothing because the case of a name counts, while "Report.pdf" with "ABCD"
    // finds the entry stored with a prefix and "abcd".
    const std::vector<Case> cases = {
        {"a.txt", 8, "abcd", "upper"},         {"A.txt", 8, "abcd", std::nullopt},
        {"a.txt", 8, "eeee", std::nullopt},  // equal name and size alone is another file
        {"Report.pdf", 8, "ABCD", "prefixed"}, {"Caf\xc3\xa9.txt", 8, "abcd", "decomposed"},
    };
    for (const auto& c : cases) {
        const auto match = ShelfCloudSyncService::findRemoteMatch(listed, c.name, c.size, c.checksum);
        EXPECT_EQ(match ? std::optional(match->id) : std::nullopt, c.found) << c.name << " " << c.checksum;
    }
}

// Builds the service anew for each test but leaves the data source to makeSource, because tests
// differ in what the shelf holds at the start. Tests steer the service through the public state
// members, which its callbacks read at the time of each call.
class ShelfCloudSync : public ::testing::Test {
  protected:
    void SetUp() override {
        // On CI a missing server is a failure, so that these tests cannot drop out unnoticed;
        // elsewhere they are skipped. Both macros return from SetUp, so the service and the source
        // stay null and the test body does not run.
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
        auto http = server.session(std::chrono::milliseconds(15000));
        // The base address ends in /api/v1, which is why the API routes in the tests carry that
        // path. The bucket routes lie outside it, since they are reached through the full
        // addresses handed out in the answers.
        auto client = std::make_shared<kit::APIClient>(
            kit::BrindleConfiguration("key", kit::AppIdentifier::wharfside,
                                      kit::Environment::custom(server.url("/api/v1"), "", 0, "", false)),
            std::make_shared<kit::InMemoryTokenStore>(kit::StoredToken{"u1", "tok"}),
            std::make_shared<kit::URLSessionTransport>(http), [] {}, http);
        storage = std::make_shared<kit::StorageManager>(client);
        ShelfCloudSyncService::Collaborators collaborators;
        // These callbacks capture the fixture, not values, so a change to state after this point
        // is seen at the next call. The data source callback dereferences source, which is still
        // null here: makeSource has to run before the service does anything that asks for the
        // shelf.
        collaborators.storage = [this] { return storage; };
        collaborators.account = [this] { return state; };
        collaborators.dataSource = [this](ShelfScope) -> ShelfDataSource& { return *source; };
        collaborators.scheduler = &scheduler;
        collaborators.log = &folders.log;
        collaborators.downloadBase = [this] { return std::optional(folders.root / "runtime"); };
        sync = std::make_unique<ShelfCloudSyncService>(std::move(collaborators));
    }
    void TearDown() override {
        // Transfers may still be running when a test ends, and they must finish before the members
        // they use are destroyed. The check is needed because googletest also calls TearDown after
        // a skipped or failed SetUp, when there is no source.
        if (source) source->waitForTransfers();
    }

    // The cloud shelf, holding what the list says, for user "u1" on production.
    ShelfDataSource& makeSource(const std::vector<ShelfItem>& stored = {}) {
        // Written before the source is built, so that the source finds these items when it loads.
        // With an empty list no metadata is written at all.
        if (!stored.empty()) folders.storage(ShelfKind::cloud).writeMetadata(stored);
        source = std::make_unique<ShelfDataSource>(
            ShelfScope{ShelfKind::cloud},
            ShelfDataSource::Collaborators{folders.files, &scheduler, nullptr, sync.get(),
                                           [this] { return account; }, &notifications});
        // The same user and server as in the state and account members, so all three agree until a
        // test changes one of them.
        source->updateCloudConnection("u1", "production", true);
        return *source;
    }
    // Sync on for the cloud scope, without the pass a configure starts.
    void enableWithoutPass() {
        // A configure while signed out records the scope as enabled but starts neither a pass nor
        // the periodic loop. Signing in afterwards lets uploads through, and the server's request
        // list then holds no listing requests that a test did not cause.
        state.isAuthenticated = false;
        sync->configure(kCloud, true);
        state.isAuthenticated = true;
    }
    // Counts lines from the whole test so far, so it returns at once if the event was logged
    // earlier. For an event that repeats, wait for an exact count instead.
    bool waitForLine(const std::string& event) {
        return spinUntil([&] { return folders.count(event) > 0; }, kSyncWait);
    }
    // The path is compared as a prefix, so a query string does not matter, but longer paths count
    // too: "/api/v1/storage/uploads" also takes in "/api/v1/storage/uploads/up1/finalize". Each
    // comparison adds 0 or 1.
    std::size_t requestsTo(const std::string& method, const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            n += request.method == method && request.target.rfind(path, 0) == 0;
        return n;
    }
    // Sets up the three steps of an upload: the request for an address, the PUT of the bytes to
    // that address on this same server, and the finalize that returns the stored record. A caller
    // can replace the last answer; if its body is empty, the record "r-new" is filled in.
    void routeUploads(const std::string& storedName, Answer finalize = {}) {
        server.route("POST /api/v1/storage/uploads",
                     {201, R"({"upload_id":"up1","presigned_put_url":")" +
                               server.url("/bucket/up1").toString().toStdString() +
                               R"(","expires_at":"2030-01-01T00:00:00Z","headers":{}})"});
        server.route("PUT /bucket/up1", {200, ""});
        if (finalize.body.empty())
            finalize.body = R"({"data":)" + remoteRecord("r-new", storedName, kContentsSHA) + "}";
        server.route("POST /api/v1/storage/uploads/up1/finalize", finalize);
    }
    // With works set to false only the request for a download address fails; the record and the
    // bytes stay available. A download then stops before the bucket is asked. Calling this again
    // for the same id replaces the earlier answers, which is how a test repairs a failed download.
    void routeDownload(const std::string& id, const std::string& name, bool works = true) {
        server.route("GET /api/v1/storage/files/" + id,
                     {200, R"({"data":)" + remoteRecord(id, name, kContentsSHA) + "}"});
        server.route("POST /api/v1/storage/files/" + id + "/download-url",
                     works ? Answer{200, R"({"download_url":")" +
                                             server.url("/bucket/" + id).toString().toStdString() +
                                             R"(","expires_at":"2030-01-01T00:00:00Z"})"}
                           : Answer{500, R"({"error":{"code":"server_error","message":"down"}})"});
        // The text names the id, so a test can tell from the file on disk which download it came
        // from.
        server.route("GET /bucket/" + id, {200, "contents of " + id});
    }
    // In shelf order, so comparing with a list also checks the order in which files were added.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& item : source->items()) names.push_back(item.originalName);
        return names;
    }

    static constexpr ShelfScope kCloud{ShelfKind::cloud};
    // Members are destroyed in reverse order, and the order here relies on that: source goes
    // before the sync it points to, and sync before the scheduler and the log it was given
    // pointers to.
    KitServer server;
    ShelfFolders folders;
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    std::shared_ptr<kit::StorageManager> storage;
    // What the service is told about the account. The data source reads account below instead, so
    // a test can sign the service out without changing the shelf's view.
    ShelfCloudAccountState state{true, "production", "u1", std::nullopt, true};
    ShelfAccount account{true, "u1", "production"};
    std::unique_ptr<ShelfCloudSyncService> sync;
    std::unique_ptr<ShelfDataSource> source;
};

TEST_F(ShelfCloudSync, ADroppedFileIsUploadedUnderItsNameAndMarkedSynced) {
    auto& shelf = makeSource();
    enableWithoutPass();
    routeUploads("notes.txt");
    ASSERT_EQ(dropNow(shelf, {folders.write("notes.txt")}, ShelfAction::copy), 1);
    // The order matters: the copy has to finish and its queued events have to be handled before
    // the clock moves. The upload is put off by kDeferredUploadDelay on the manual clock, so
    // advancing too early would find nothing due.
    shelf.waitForTransfers();
    QCoreApplication::processEvents();
    scheduler.advance(ShelfDataSource::kDeferredUploadDelay);
    ASSERT_TRUE(spinUntil([&] { return shelf.items()[0].cloudSyncStatus == ShelfCloudSyncStatus::synced; },
                          kSyncWait));
    EXPECT_EQ(shelf.items()[0].cloudFileID, "r-new");
    EXPECT_EQ(shelf.items()[0].cloudOwnerUserID, "u1");
    const auto requests = server.requests();
    // Exactly the request for an address, the PUT and the finalize, with no listing in between.
    // The assertion also guards the indexing below.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].body.find(R"("name":"notes.txt")"), std::string::npos) << requests[0].body;
    EXPECT_NE(requests[0].body.find(R"("feature":"shelf-cloud")"), std::string::npos);
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[2].target, "/api/v1/storage/uploads/up1/finalize");
    const std::string id = "itemID=" + shelf.items()[0].id.toString() + " ";
    EXPECT_TRUE(folders.logged("upload.start scope=shelf-cloud " + id +
                               ShelfCloudSyncLog::nameDescriptor("notes.txt") + " size=8"));
    EXPECT_TRUE(folders.logged("upload.success scope=shelf-cloud " + id + "cloudFilePresent=true " +
                               ShelfCloudSyncLog::nameDescriptor("notes.txt") + " size=8"));
}

TEST_F(ShelfCloudSync, ARetryAdoptsItsTwinAndAFailedUploadLooksForItsFile) {
    // One item, what the storage lists, and the outcome. The uploadsAsked count tells the two ways
    // to synced apart: 0 when the twin is found before uploading, 1 when it is found after the
    // upload failed.
    struct Case {
        ShelfCloudSyncStatus before;
        std::vector<std::string> listed;
        std::string line;
        ShelfCloudSyncStatus after;
        std::optional<std::string> cloudFileID;
        std::size_t uploadsAsked;
    };
    const std::string upper = QString(kContentsSHA).toUpper().toStdString();
    const std::vector<Case> cases = {
        // A retry whose file reached the storage (its checksum in upper case): no second upload.
        {ShelfCloudSyncStatus::failed,
         {remoteRecord("twin", "a.txt", upper)},
         "upload.preflight_reconciled",
         ShelfCloudSyncStatus::synced,
         "twin",
         0},
        // The upload fails, but the file is there all the same.
        {ShelfCloudSyncStatus::localOnly,
         {remoteRecord("late", "a.txt", kContentsSHA)},
         "upload.reconciled",
         ShelfCloudSyncStatus::synced,
         "late",
         1},
        // Nothing like it remotely; a file of equal name and size is someone else's.
        {ShelfCloudSyncStatus::localOnly,
         {remoteRecord("lookalike", "a.txt", std::string(64, 'e'))},
         "upload.reconcile_miss",
         ShelfCloudSyncStatus::failed,
         std::nullopt,
         1},
    };
    // Every request for an upload address fails, so an item can become synced here only by being
    // matched with a listed file.
    server.route("POST /api/v1/storage/uploads",
                 {500, R"({"error":{"code":"server_error","message":"down"}})"});
    for (const auto& c : cases) {
        ShelfItem item = storedItem(folders, "a.txt", ShelfKind::cloud);
        // Puts the text at the place where the storage looks for this item, so its size is 8 and
        // its checksum equals kContentsSHA, as in the records of the first two cases.
        folders.write(*folders.storage(ShelfKind::cloud).fileURL(item), "contents");
        item.cloudSyncStatus = c.before;
        auto& shelf = makeSource({item});
        enableWithoutPass();
        server.route("GET /api/v1/storage/files", {200, listing(c.listed)});
        // Drops the requests of earlier cases, so that uploadsAsked is counted from zero. The log
        // is not cleared, which is why each case waits for an event of its own.
        server.clearRequests();
        sync->enqueueUpload(*shelf.item(item.id), kCloud);
        ASSERT_TRUE(waitForLine(c.line)) << c.line;
        ASSERT_TRUE(spinUntil([&] { return shelf.item(item.id)->cloudSyncStatus == c.after; }, kSyncWait))
            << c.line;
        EXPECT_EQ(shelf.item(item.id)->cloudFileID, c.cloudFileID) << c.line;
        EXPECT_EQ(requestsTo("POST", "/api/v1/storage/uploads"), c.uploadsAsked) << c.line;
        if (c.after == ShelfCloudSyncStatus::failed) {
            // Failed with the upload's own error, not the re-check's.
            const auto entries = folders.entries();
            // The item's id is part of the prefix, so a status line of another item cannot be
            // picked up.
            const auto failed = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
                return e.rfind("datasource.cloud_status itemID=" + item.id.toString() + " status=failed",
                               0) == 0;
            });
            ASSERT_NE(failed, entries.end());
            EXPECT_NE(failed->find("brindleError="), std::string::npos) << *failed;
            EXPECT_TRUE(
                folders.logged("upload.reconcile_miss scope=shelf-cloud itemID=" + item.id.toString() + " " +
                               ShelfCloudSyncLog::nameDescriptor("a.txt") + " size=8"));
        }
        // The source is finished and destroyed before its folders are deleted, so that it does not
        // work on files that are gone. The next case then starts from an empty shelf.
        source->waitForTransfers();
        source.reset();
        std::filesystem::remove_all(folders.support / "shelves");
    }
}

TEST_F(ShelfCloudSync, AnUploadIsCreditedOnlyToTheAccountItBeganWith) {
    ShelfItem item = storedItem(folders, "a.txt", ShelfKind::cloud);
    auto& shelf = makeSource({item});
    enableWithoutPass();
    routeUploads("a.txt");
    sync->enqueueUpload(*shelf.item(item.id), kCloud);
    // Another user signs in while the upload is under way.
    shelf.updateCloudConnection("u2", "production", true);
    // This wait comes first because the change of user may already set the item to disconnected.
    // Only after the success line does the status show what was done with the upload's result.
    ASSERT_TRUE(waitForLine("upload.success"));
    ASSERT_TRUE(
        spinUntil([&] { return shelf.item(item.id)->cloudSyncStatus == ShelfCloudSyncStatus::disconnected; },
                  kSyncWait));
    // The upload did complete on the server, yet the item takes neither the file id nor an owner,
    // since the shelf now belongs to "u2".
    EXPECT_EQ(requestsTo("POST", "/api/v1/storage/uploads/up1/finalize"), 1u);
    EXPECT_EQ(shelf.item(item.id)->cloudFileID, std::nullopt);
    EXPECT_EQ(shelf.item(item.id)->cloudOwnerUserID, std::nullopt);
}

TEST_F(ShelfCloudSync, APassDownloadsWhatIsMissingUntilADownloadFails) {
    auto& shelf = makeSource();
    server.route("GET /api/v1/storage/files", {200, listing({})});
    // Configuring while signed in starts a pass at once, without the clock. Against an empty
    // listing it finds nothing to fetch, which gives a plain baseline.
    sync->configure(kCloud, true);
    ASSERT_TRUE(waitForLine("sync.remote_listed"));
    EXPECT_TRUE(folders.logged("sync.remote_listed scope=shelf-cloud remoteFiles=0 missingLocal=0"));
    EXPECT_TRUE(sync->hasPeriodicSync(kCloud));
    EXPECT_TRUE(shelf.items().empty());

    server.route("GET /api/v1/storage/files", {200, listing({remoteRecord("f1", kReportName, kContentsSHA),
                                                             remoteRecord("f2", "b.txt", kContentsSHA),
                                                             remoteRecord("f3", "c.txt", kContentsSHA)})});
    routeDownload("f1", kReportName);
    // The middle file fails, which shows both sides: f1 before it is kept, and f3 after it is not
    // asked for.
    routeDownload("f2", "b.txt", false);
    routeDownload("f3", "c.txt");
    // The next pass comes a minute later.
    scheduler.advance(ShelfCloudSyncService::kSyncInterval);
    ASSERT_TRUE(waitForLine("sync.error"));
    EXPECT_EQ(names(), std::vector<std::string>{"Report.pdf"});
    EXPECT_EQ(folders.storage(ShelfKind::cloud).fileURL(shelf.items()[0]).has_value(), true);
    EXPECT_EQ(ShelfFolders::read(*folders.storage(ShelfKind::cloud).fileURL(shelf.items()[0])),
              "contents of f1");
    // A failure ends the pass instead of moving on to the next file, although f3 could have been
    // downloaded.
    EXPECT_EQ(requestsTo("GET", "/bucket/f3"), 0u);
    EXPECT_TRUE(folders.logged("sync.remote_listed scope=shelf-cloud remoteFiles=3 missingLocal=3"));
    EXPECT_TRUE(folders.logged("sync.download.start cloudFilePresent=true " +
                               ShelfCloudSyncLog::nameDescriptor("Report.pdf") + " size=8"));

    routeDownload("f2", "b.txt");
    // Runs a pass without waiting for the interval. Of the three listed files only b.txt and c.txt
    // are still missing, because f1 is recognised as already on the shelf and is not fetched
    // twice.
    sync->syncNow(kCloud);
    ASSERT_TRUE(spinUntil([&] { return shelf.items().size() == 3; }, kSyncWait));
    EXPECT_EQ(names(), (std::vector<std::string>{"Report.pdf", "b.txt", "c.txt"}));
    EXPECT_TRUE(folders.logged("sync.remote_listed scope=shelf-cloud remoteFiles=3 missingLocal=2"));
    // The downloads went into a folder of this user's only, and none stayed there.
    const auto downloads = folders.root / "runtime" / ShelfCloudSyncService::kDownloadFolderName;
    struct stat info {};
    ASSERT_EQ(::stat(downloads.c_str(), &info), 0);
    // The mask keeps the permission bits; st_mode also carries the file type, which would spoil
    // the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(downloads));
}

TEST_F(ShelfCloudSync, ADownloadTheShelfCannotTakeLeavesNoCopyBehind) {
    auto& shelf = makeSource();
    // The scope's files folder is a plain file: nothing can be moved in.
    const auto files = folders.storage(ShelfKind::cloud).filesDirectory();
    // Done after the source was built, so the shelf starts up normally and only the later import
    // fails.
    std::filesystem::remove_all(files);
    folders.write(files, "not a folder");
    server.route("GET /api/v1/storage/files", {200, listing({remoteRecord("f1", "a.txt", kContentsSHA)})});
    routeDownload("f1", "a.txt");
    sync->configure(kCloud, true);
    ASSERT_TRUE(waitForLine("sync.download.success"));
    // The download itself succeeds and the import then fails, so the downloaded copy has to be
    // removed on this path as well. The count is read without another wait: the import has been
    // tried by the time the success line is seen.
    EXPECT_EQ(folders.count("local.import_cloud.error"), 1u);
    EXPECT_TRUE(shelf.items().empty());
    EXPECT_TRUE(
        std::filesystem::is_empty(folders.root / "runtime" / ShelfCloudSyncService::kDownloadFolderName));
}

TEST_F(ShelfCloudSync, ConfiguringFollowsTheScopeAndWhoIsSignedIn) {
    makeSource();
    server.route("GET /api/v1/storage/files", {200, listing({})});
    // A scope other than the cloud shelf is ignored completely: it is not enabled, and not even a
    // config line is logged.
    sync->configure(ShelfScope{ShelfKind::personal}, true);
    EXPECT_FALSE(sync->isEnabled(ShelfScope{ShelfKind::personal}));
    EXPECT_EQ(folders.count("config"), 0u);

    state.isAuthenticated = false;
    // Without a user id the log falls back on the account id, so the line below carries the digest
    // of "acct".
    state.userID.reset();
    state.accountID = "acct";
    sync->configure(kCloud, true);
    EXPECT_TRUE(sync->isEnabled(kCloud));
    EXPECT_FALSE(sync->hasPeriodicSync(kCloud));
    EXPECT_TRUE(folders.logged(
        "config scope=shelf-cloud enabled=true hasStoragePlan=true auth=false server=production "
        "user=" +
        logDigest(std::string("acct"))));
    EXPECT_EQ(folders.count("sync.start"), 0u);

    // Signed in: one loop, but each configure passes at once.
    state.isAuthenticated = true;
    sync->configure(kCloud, true);
    sync->configure(kCloud, true);
    // Two configures give two passes, and one interval then adds a single pass, for 3 in all. A
    // second loop left running would add another.
    ASSERT_TRUE(spinUntil([&] { return folders.count("sync.remote_listed") == 2; }, kSyncWait));
    scheduler.advance(ShelfCloudSyncService::kSyncInterval);
    ASSERT_TRUE(spinUntil([&] { return folders.count("sync.remote_listed") == 3; }, kSyncWait));

    sync->configure(kCloud, false);
    EXPECT_FALSE(sync->hasPeriodicSync(kCloud));
    scheduler.advance(ShelfCloudSyncService::kSyncInterval);
    // Once sync is off, neither the clock nor a direct call starts a pass, so the count of starts
    // stays at 3.
    sync->syncNow(kCloud);
    EXPECT_EQ(folders.count("sync.start"), 3u);
}

// The three reasons are met one after the other on the same item, each by changing just what the
// previous attempt was stopped by.
TEST_F(ShelfCloudSync, AnUploadIsSkippedWhileSyncIsOffNobodyIsSignedInOrTheFileIsBackedAlready) {
    const ShelfItem item = storedItem(folders, "a.txt", ShelfKind::cloud);
    auto& shelf = makeSource({item});
    const std::string fields = "itemID=" + item.id.toString() + " ";
    const std::string name = ShelfCloudSyncLog::nameDescriptor("a.txt");
    sync->enqueueUpload(*shelf.item(item.id), kCloud);
    EXPECT_TRUE(
        folders.logged("upload.skipped scope=shelf-cloud reason=cloud_sync_disabled " + fields + name));

    enableWithoutPass();
    state.isAuthenticated = false;
    state.server = "test";
    sync->enqueueUpload(*shelf.item(item.id), kCloud);
    EXPECT_TRUE(folders.logged("upload.skipped scope=shelf-cloud reason=not_authenticated " + fields + name +
                               " server=test"));
    // Being signed out does more than skip the upload: it also marks the item as disconnected.
    EXPECT_EQ(shelf.item(item.id)->cloudSyncStatus, ShelfCloudSyncStatus::disconnected);

    state.isAuthenticated = true;
    // Only this copy gets a file id, while the shelf's own item has none. The upload is still
    // skipped, so the decision follows the item passed in.
    ShelfItem backed = *shelf.item(item.id);
    backed.cloudFileID = "r9";
    sync->enqueueUpload(backed, kCloud);
    EXPECT_TRUE(folders.logged("upload.skipped scope=shelf-cloud reason=already_cloud_backed " + fields +
                               "cloudFilePresent=true " + name));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ShelfCloudSync, ARemoteDeleteNeedsSomeoneSignedIn) {
    makeSource();
    server.route("DELETE /api/v1/storage/files/r1", {204, ""});
    // Empty means not answered yet, which keeps a missing callback apart from an answer of false.
    // It has to be reset before each call, or the wait would end at once on the old answer.
    std::optional<bool> answer;
    state.isAuthenticated = false;
    sync->deleteRemoteFile("r1", [&](bool deleted) { answer = deleted; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, kSyncWait));
    // The callback still runs when nobody is signed in, with false, and without a request or a
    // start line.
    EXPECT_FALSE(*answer);
    EXPECT_EQ(folders.count("delete.start"), 0u);
    EXPECT_TRUE(server.requests().empty());

    state.isAuthenticated = true;
    answer.reset();
    sync->deleteRemoteFile("r1", [&](bool deleted) { answer = deleted; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, kSyncWait));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(folders.logged("delete.success scope=shelf-cloud cloudFileID=r1"));

    answer.reset();
    // No route was set for r2, so this delete fails at the server: the callback gets false and an
    // error is logged.
    sync->deleteRemoteFile("r2", [&](bool deleted) { answer = deleted; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, kSyncWait));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(folders.count("delete.error"), 1u);
}

}  // namespace
}  // namespace wharfside::testing
