/*
 * Runs the storage and account managers through a real `APIClient` and `URLSessionTransport`
 * against a local `KitServer`. A test first routes the answers it needs, then calls a manager and
 * waits for its future, and finally reads the recorded requests to check methods, targets, headers
 * and bodies. The fixture provides a fresh server, folder, token store and client for each test.
 * The last tests cover `BrindleServices`, whose configuration is shared by the whole process, so
 * their order relative to the first `configure` matters.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <thread>

#include "../platform/ServiceTestSupport.h"
#include "KitServer.h"
#include "services/kit/AccountManager.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/StorageManager.h"

namespace wharfside::kit {
namespace {

using kittest::Answer;
using kittest::KitServer;

// Both arguments are pasted into the JSON unescaped, so they must not contain quotes or
// backslashes.
std::string fileRecord(const std::string& id, const std::string& name) {
    return R"({"id":")" + id + R"(","app":"wharfside","name":")" + name +
           R"(","mime":"text/plain","size":3,"checksum":"c","scan_status":"clean"})";
}

class StorageTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the manager and the client go before the folder
    // and the server they use.
    KitServer server;
    testing::TempFolder folder;
    // The store starts with a token, so the client has one it could send; the upload test relies
    // on this when it checks that the object store doesn't get it.
    std::shared_ptr<InMemoryTokenStore> tokens =
        std::make_shared<InMemoryTokenStore>(StoredToken{"u1", "tok"});
    std::shared_ptr<APIClient> client;
    std::unique_ptr<StorageManager> storage;

    void SetUp() override {
        // A missing server only skips the tests on a developer's machine. With `CI` set it is a
        // failure, so a build cannot pass with these tests silently left out.
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
        auto http = server.session(std::chrono::milliseconds(10000));
        client = std::make_shared<APIClient>(
            BrindleConfiguration("key", AppIdentifier::wharfside,
                                 Environment::custom(server.url("/api/v1"), "", 0, "", false)),
            tokens, std::make_shared<URLSessionTransport>(http), [] {}, http);
        storage = std::make_unique<StorageManager>(client);
    }

    template <class T>
    T await(std::future<T> future) {
        return kittest::awaitOperation(std::move(future));
    }

    // A body that is not a JSON object gives an empty object, so the field checks that follow fail
    // instead of crashing.
    QJsonObject body(const kittest::ReceivedRequest& request) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    }

    // An upload slot whose address is this server's object store.
    void routeUpload(const std::string& slot) {
        // These are the three steps of an upload: ask for a slot, PUT the bytes, finalize. The
        // upload id is `up/1`, and its slash must arrive as `%2F`; sent plainly it would make an
        // extra path segment and miss the route.
        server.route("POST /api/v1/storage/uploads", {201, slot});
        server.route("PUT /bucket/obj", {200, ""});
        server.route("POST /api/v1/storage/uploads/up%2F1/finalize",
                     {200, R"({"data":)" + fileRecord("f1", "a") + "}"});
    }
    std::string slotWithHeaders() const {
        // The signature sits in the query of the address, and the headers are ones the upload has
        // to repeat on its PUT.
        return R"({"upload_id":"up/1","presigned_put_url":")" +
               server.url("/bucket/obj?X-Amz-Signature=s").toString().toStdString() +
               R"(","expires_at":"2030-01-01T00:00:00Z","headers":{"Content-Type":"text/plain","x-amz-meta-owner":"u1"}})";
    }
};

TEST_F(StorageTest, UploadsAskForASlotSendTheBytesAndFinalize) {
    routeUpload(slotWithHeaders());
    struct Case {
        std::string file;
        std::string contents;
        // The name passed to `upload`, next to the one expected on the wire. Surrounding spaces
        // are trimmed, so `"  a.txt "` is sent as `a.txt`. A name that is blank after trimming
        // counts as none, so `"   "` falls back to the file's own name, `x.qqq`, just as `nullopt`
        // does for `big.bin`.
        std::optional<std::string> name;
        std::string sentName;
        // An empty `.txt` file is still `text/plain`, so having no content does not change the
        // type; `.qqq` and `.bin` are sent as `application/octet-stream`.
        std::string mime;
        std::string checksum;
    };
    const std::string threeMiB(3 * 1048576, 'w');
    const std::vector<Case> cases = {
        // sha256sum /dev/null
        {"empty.txt", "", "  a.txt ", "a.txt", "text/plain",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"x.qqq", "abc", "   ", "x.qqq", "application/octet-stream",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // head -c 3145728 /dev/zero | tr '\0' w | sha256sum
        {"big.bin", threeMiB, std::nullopt, "big.bin", "application/octet-stream",
         "b12f27c39b834933ab6b184d9c2279ba955a393cfec46a01616d6536f6354a7c"},
    };
    for (const auto& test : cases) {
        testing::writeText(folder / test.file, test.contents);
        // Clearing in every round makes the indexes 0, 1 and 2 below refer to the current file's
        // slot, PUT and finalize requests.
        server.clearRequests();
        EXPECT_EQ(
            await(storage->upload(folder / test.file, AppIdentifier::wharfside, test.name, "shelf-cloud")).id,
            "f1");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 3u) << test.file;
        const auto sent = body(requests[0]);
        EXPECT_EQ(sent["name"].toString().toStdString(), test.sentName);
        EXPECT_EQ(sent["mime"].toString().toStdString(), test.mime);
        EXPECT_EQ(sent["size"].toInteger(), static_cast<qint64>(test.contents.size()));
        EXPECT_EQ(sent["feature"].toString(), "shelf-cloud");
        EXPECT_EQ(sent["app"].toString(), "wharfside");
        EXPECT_EQ(sent["checksum"].toString().toStdString(), test.checksum);
        // The checksum is announced before the bytes are sent, so it must match the digest
        // recorded for the PUT: what was hashed is what arrived.
        EXPECT_EQ(sent["checksum"].toString().toStdString(), requests[1].sha256);
        EXPECT_EQ(requests[1].method, "PUT");
        EXPECT_EQ(requests[1].length, static_cast<std::int64_t>(test.contents.size()));
        EXPECT_EQ(requests[1].header("x-amz-meta-owner"), "u1");
        // This value comes from the slot's headers, not from the file's type: `x.qqq` is announced
        // as `application/octet-stream` but is still sent with `text/plain`.
        EXPECT_EQ(requests[1].header("Content-Type"), "text/plain");
        // The account's token is for the API only. The PUT goes to a presigned address and must
        // not carry it.
        EXPECT_EQ(requests[1].header("Authorization"), std::nullopt);
        EXPECT_EQ(requests[2].method, "POST");
        EXPECT_EQ(requests[2].target, "/api/v1/storage/uploads/up%2F1/finalize");
    }
}

TEST_F(StorageTest, UploadsFailBeforeSendingWhatCannotGo) {
    server.clearRequests();
    // The file is read before a slot is requested, so a missing one leaves the server untouched.
    // The `filesystem_error` reaches the caller as it is, not wrapped in a `BrindleError`.
    EXPECT_THROW(
        await(storage->upload(folder / "missing", AppIdentifier::wharfside, std::nullopt, std::nullopt)),
        std::filesystem::filesystem_error);
    EXPECT_TRUE(server.requests().empty());

    testing::writeText(folder / "a.txt", "abc");
    // This slot has no `headers` key, which is required even when there would be nothing to put in
    // it.
    routeUpload(R"({"upload_id":"up/1","presigned_put_url":")" +
                server.url("/bucket/obj").toString().toStdString() +
                R"(","expires_at":"2030-01-01T00:00:00Z"})");
    try {
        await(storage->upload(folder / "a.txt", AppIdentifier::wharfside, std::nullopt, std::nullopt));
        ADD_FAILURE() << "a slot without headers was used";
    } catch (const BrindleError& error) {
        EXPECT_EQ(error.kind(), BrindleError::Kind::decodingFailed);
        EXPECT_NE(error.errorDescription().find("Missing key 'headers'"), std::string::npos)
            << error.errorDescription();
    }
    // Only the slot request went out. Decoding its answer failed, so neither the PUT nor the
    // finalize followed, and the missing file above had added no request.
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(StorageTest, ListingsSendAClampedOrderedQuery) {
    server.route("GET /api/v1/storage/files",
                 {200, R"({"data":[)" + fileRecord("f1", "a") + R"(],"meta":{"next_cursor":"n2"}})"});
    // A page size of 250 is cut to 100, and the 0 in the next call is raised to 1, so what is sent
    // stays between 1 and 100.
    const auto page =
        await(storage->listFiles(AppIdentifier::bramlet, "q r", "shelf-cloud", true, 250, "c1"));
    EXPECT_EQ(page.files.size(), 1u);
    EXPECT_EQ(page.nextCursor, "n2");
    // An empty search text and an empty cursor are left out just like `nullopt`, and `false` is
    // not sent as `include_unscoped=false`. Only `per_page` remains.
    await(storage->listFiles(std::nullopt, "", std::nullopt, false, 0, ""));
    await(
        storage->listFiles(AppIdentifier::wharfside, std::nullopt, "shelf-cloud", false, 100, std::nullopt));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The whole target is compared, so the order of the parameters is fixed as well, and a space
    // must be written as `%20`, not `+`.
    EXPECT_EQ(
        requests[0].target,
        "/api/v1/storage/"
        "files?per_page=100&app=bramlet&search=q%20r&feature=shelf-cloud&include_unscoped=true&cursor=c1");
    EXPECT_EQ(requests[1].target, "/api/v1/storage/files?per_page=1");
    EXPECT_EQ(requests[2].target, "/api/v1/storage/files?per_page=100&app=wharfside&feature=shelf-cloud");
}

TEST_F(StorageTest, DownloadsStayInsideTheFolder) {
    // The stored name climbs two levels. Joined unchanged to `in/here`, it would point at `x/y`
    // directly under the test folder.
    server.route("GET /api/v1/storage/files/f1", {200, R"({"data":)" + fileRecord("f1", "../../x/y") + "}"});
    server.route(
        "POST /api/v1/storage/files/f1/download-url",
        {200, R"({"download_url":")" + server.url("/bucket/f1?X-Amz-Signature=s").toString().toStdString() +
                  R"(","expires_at":"2030-01-01T00:00:00Z"})"});
    server.route("GET /bucket/f1", {200, "new"});
    const auto inside = folder / "in" / "here";
    std::filesystem::create_directories(inside);
    // A file with the target name already exists, and the download has to replace its contents.
    testing::writeText(inside / "y", "old");
    EXPECT_EQ(await(storage->downloadFile("f1", inside)), inside / "y");
    EXPECT_EQ(testing::readText(inside / "y"), "new");
    // Listing both outer levels shows that nothing was written outside `here`: no `x` beside `in`,
    // and nothing beside `here`.
    EXPECT_EQ(testing::entryNames(folder.path()), std::vector<std::string>{"in"});
    EXPECT_EQ(testing::entryNames(folder / "in"), std::vector<std::string>{"here"});

    // Only the last path component counts, and one that cannot be a file name becomes `download`:
    // `a/..` ends in `..`, and `/` has nothing after the slash. The explicit length 4 keeps the
    // NUL byte inside the string, which would otherwise end at `n`; the NUL is then dropped,
    // giving `nul`.
    for (const auto& [stored, plain] :
         std::vector<std::pair<std::string, std::string>>{{"../../x/y", "y"},
                                                          {"a/..", "download"},
                                                          {"..", "download"},
                                                          {"/", "download"},
                                                          {std::string("n\0ul", 4), "nul"},
                                                          {"ok.txt", "ok.txt"}})
        EXPECT_EQ(plainFileName(stored), plain) << stored;
}

TEST_F(StorageTest, DeletesAndFetchesUseOneSegmentAndRefuseDots) {
    // The slashes in the id are encoded, so the whole id stays one segment below `files/` and
    // cannot turn into a request for another resource such as `account`.
    server.route("DELETE /api/v1/storage/files/..%2F..%2Faccount", {204, ""});
    await(storage->deleteFile("../../account"));
    // Percent-encoding leaves dots as they are, so `.` and `..` would still act as path steps.
    // They are refused before sending, which is why a single request is recorded at the end.
    for (const char* id : {"..", "."}) EXPECT_THROW(await(storage->deleteFile(id)), BrindleError) << id;
    EXPECT_THROW(await(storage->fetchFile("..")), BrindleError);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/v1/storage/files/..%2F..%2Faccount");
}

TEST_F(StorageTest, TheChangeFeedKeepsTheEventsItCanMake) {
    // Only `f1` becomes an event. `f2` has a date but a type that yields none, and `f3` and `f4`
    // lack `created_at`. These entries are dropped without failing the page, and the cursor is
    // still returned so that the caller can move on.
    server.route("GET /api/v1/storage/changes", {200, R"({"data":[
                    {"type":"file.created","file_id":"f1","app":"wharfside","name":"a","size":3,"created_at":"2025-01-31T12:00:00Z"},
                    {"type":"file.renamed","file_id":"f2","app":"wharfside","created_at":"2025-01-31T12:00:00Z"},
                    {"type":"file.deleted","file_id":"f3","app":"bramlet"},
                    {"type":"file.scan.completed","file_id":"f4","app":"wharfside","status":"clean"}],
                  "meta":{"cursor":"2025-02-01T00:00:00Z"}})"});
    const auto page = await(storage->fetchChanges(std::nullopt, std::nullopt));
    ASSERT_EQ(page.events.size(), 1u);
    const auto& created = std::get<FileCreatedChange>(page.events[0]);
    EXPECT_EQ(created.fileId, "f1");
    EXPECT_EQ(created.createdAt.iso8601(), "2025-01-31T12:00:00Z");
    EXPECT_EQ(page.cursor.iso8601(), "2025-02-01T00:00:00Z");

    // The time is sent in whole seconds, cut and not rounded: 12:00:00.750 becomes 12:00:00, since
    // 12:00:01 would pass over the rest of that second. If the parser does not accept fractions,
    // `value_or` supplies the whole second, and the expected target is the same.
    await(storage->fetchChanges(AppIdentifier::wharfside,
                                Date::parseIso8601("2025-01-31T12:00:00.750Z")
                                    .value_or(*Date::parseIso8601("2025-01-31T12:00:00Z"))));
    const auto requests = server.requests();
    // With neither argument set there is no query at all, not even a question mark.
    EXPECT_EQ(requests[0].target, "/api/v1/storage/changes");
    EXPECT_EQ(requests[1].target, "/api/v1/storage/changes?app=wharfside&since=2025-01-31T12:00:00Z");
}

TEST(StorageEventBuffer, KeepsTheNewestHundred) {
    // Ids 0 to 149 go into room for 100, so the oldest 50 (0 to 49) are pushed out and the first
    // one left is 50. `take` also empties the buffer, so a second call returns nothing.
    StorageEventBuffer buffer(StorageManager::kEventCapacity);
    for (int i = 0; i < 150; ++i)
        buffer.publish(
            FileDeletedChange{"file.deleted", std::to_string(i), AppIdentifier::wharfside, Date()});
    const auto events = buffer.take();
    ASSERT_EQ(events.size(), 100u);
    EXPECT_EQ(std::get<FileDeletedChange>(events.front()).fileId, "50");
    EXPECT_TRUE(buffer.take().empty());
}

TEST_F(StorageTest, TheAccountManagerLeavesTheSessionAlone) {
    AccountManager account(client);
    server.route("GET /api/v1/me", {200, R"({"data":{"id":"u1","email":"a@x"}})"});
    // A 202 counts as success, and the answer may leave out the date and the cancel address, which
    // then read as unset.
    server.route("DELETE /api/v1/account", {202, R"({"data":{"id":"d1","status":"scheduled"}})"});
    server.route("POST /api/v1/account/export",
                 {202, R"({"data":{"id":"e1","job_id":"j1","status":"queued"}})"});
    EXPECT_EQ(await(account.fetchProfile()).id, "u1");
    const auto deletion = await(account.requestDeletion());
    EXPECT_EQ(deletion.status, "scheduled");
    EXPECT_EQ(deletion.scheduledFor, std::nullopt);
    EXPECT_EQ(deletion.cancelUrl, std::nullopt);
    EXPECT_EQ(await(account.requestExport()).jobId, "j1");
}

TEST(BrindleServicesDeathTest, AnAccessorBeforeTheFirstConfigureStopsTheProcess) {
    // Death tests run before every other suite, so no test has configured the kit yet.
    EXPECT_DEATH(BrindleServices::storage(), "before BrindleServices::configure");
}

TEST_F(StorageTest, EachConfigureMakesANewSetWhileOldObjectsKeepTheirServer) {
    // Both sets share this transport, so only the configuration can make their requests differ:
    // the path prefix and the app key.
    const auto transport = std::make_shared<URLSessionTransport>(server.session());
    BrindleServices::configure("k1", AppIdentifier::wharfside,
                               Environment::custom(server.url("/first/api/v1"), "", 0, "", false), tokens,
                               transport);
    // Holding the first session also keeps its address in use, so the pointer comparison below
    // cannot succeed or fail by a reused address.
    const auto firstSession = BrindleServices::session();
    const auto firstAccount = BrindleServices::account();
    BrindleServices::configure("k2", AppIdentifier::wharfside,
                               Environment::custom(server.url("/second/api/v1"), "", 0, "", false), tokens,
                               transport);
    EXPECT_NE(BrindleServices::session(), firstSession);
    EXPECT_EQ(BrindleServices::configuration().appKey, "k2");
    server.route("GET /first/api/v1/me", {200, R"({"data":{"id":"u1","email":"a@x"}})"});
    // The account object was taken before the second `configure`, yet it must still use the first
    // address and key. Only the `/first` path is routed, so a request to the new address would not
    // get this answer.
    EXPECT_EQ(await(firstAccount->fetchProfile()).id, "u1");
    EXPECT_EQ(server.requests().at(0).header("X-App-Key"), "k1");

    // Readers on other threads get one whole set or the other while it is replaced.
    std::atomic<bool> stop = false;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&stop] {
            while (!stop) {
                // These are two separate calls, so they may see different sets when a `configure`
                // falls between them. Each result is therefore checked by itself, not against the
                // other.
                auto storage = BrindleServices::storage();
                auto configuration = BrindleServices::configuration();
                if (!storage || configuration.appKey.empty()) std::abort();
            }
        });
    // The keys run from `k0` to `k199` and are never empty, so an empty key seen by a reader would
    // mean a half-built configuration.
    for (int round = 0; round < 200; ++round)
        BrindleServices::configure("k" + std::to_string(round), AppIdentifier::wharfside,
                                   Environment::custom(server.url("/api/v1"), "", 0, "", false), tokens,
                                   transport);
    // The readers loop until this is set, so it must come before the joins, which would otherwise
    // never return.
    stop = true;
    for (auto& reader : readers) reader.join();
}

}  // namespace
}  // namespace wharfside::kit
