// What the kit's requests may cost: a deadline besides the time-out, a size limit, downloads that
// never write through a link, and a stop (the program quitting) that ends every wait at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include "KitServer.h"
#include "services/kit/APIClient.h"
#include "services/kit/KitTasks.h"

namespace wharfside::kit {
namespace {

using kittest::Answer;
using kittest::KitServer;

// Each test has its own local server and an empty token store. The server's recorded requests tell
// a test when a request has arrived, or that none was sent.
class TransferLimits : public ::testing::Test {
  protected:
    KitServer server;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();

    void SetUp() override {
        if (!server.isRunning()) {
            // With CI set, to whatever value, a missing server is a failure; on other machines the
            // tests are skipped. That keeps a CI run from passing without having tested anything.
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
    }
    // The stop acts on the whole process, not on one client. Taking it back here covers tests that
    // an assertion ends early.
    void TearDown() override { resumeKitWork(); }

    // The configuration's base is the server's /api/v1, so a request for "/me" arrives as
    // "/api/v1/me". The limits are fixed when the client is made; a test that needs others makes a
    // new client.
    std::unique_ptr<APIClient> client(APIClientLimits limits = {}) {
        auto http = server.session();
        return std::make_unique<APIClient>(
            BrindleConfiguration("key", AppIdentifier::wharfside,
                                 Environment::custom(server.url("/api/v1"), "", 0, "", false)),
            tokens, std::make_shared<URLSessionTransport>(http), APIClient::UnauthenticatedHandler{}, http,
            limits);
    }
    // Until the server has seen a request for `target`, without running the main loop.
    bool waitForRequest(const std::string& target) const {
        // Looks at the server's record every 20 ms for up to 20 seconds and returns false after
        // that. It sleeps without processing events, because the stop test relies on the main
        // thread not turning meanwhile.
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(20000)) {
            for (const auto& request : server.requests())
                if (request.target == target) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

std::string failureText(const std::function<void()>& call) {
    // Turns the outcome into text, so that one comparison covers both the error's type and its
    // message. A BrindleError gives its bare description, another exception gets "other: " in
    // front, and a call that returns gives "no failure".
    try {
        call();
    } catch (const BrindleError& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no failure";
}

TEST_F(TransferLimits, ARequestEndsAtItsDeadlineAfterSilenceOrAtItsSizeLimit) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    // Each row is set up so that a single limit can end it. The drip's gaps of 0.3 s stay under
    // the 2 s time-out, which leaves the deadline of 1.5 s. The silence hits its 0.5 s time-out
    // long before the 20 s deadline. The last two rows send 64 MiB against a limit of 1 MiB, with
    // the length announced first or found out while receiving.
    const struct {
        const char* name;
        Answer answer;
        APIClientLimits limits;
        std::string failure;
    } cases[] = {
        // 40 bytes, one every 0.3 s: never silent for long, but 12 s in all.
        {"a drip",
         {200, std::string(40, 'x'), {}, "drip", std::nullopt, 0.3},
         {.requestTimeoutSeconds = 2, .requestDeadlineSeconds = 1.5},
         "The request to Brindle Services timed out: the whole answer did not come within 1.5 seconds."},
        {"silence",
         {200, "", {}, "silent", std::nullopt, 30},
         {.requestTimeoutSeconds = 0.5, .requestDeadlineSeconds = 20},
         "The request to Brindle Services timed out: nothing came for 0.5 seconds."},
        {"too long, said at once",
         {200, "", {}, "stream", std::nullopt, 0, 64 * kMiB},
         {.maximumAnswerBytes = kMiB},
         "The request to Brindle Services was stopped: the answer is larger than 1 MB."},
        {"too long, told as it comes",
         {200, "", {}, "stream", std::nullopt, 0, 64 * kMiB, true},
         {.maximumAnswerBytes = kMiB},
         "The request to Brindle Services was stopped: the answer is larger than 1 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same route; setting it again replaces the previous case's answer.
        server.route("GET /api/v1/me", c.answer);
        auto api = client(c.limits);
        // The bound of 9 s lies below both the 12 s of the full drip and the 30 s of silence.
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureText([&] { api->sendForData({HTTPMethod::get, "/me"}); }), c.failure);
        // Well before the answer would have ended by itself.
        EXPECT_LT(clock.elapsed(), 9000);
    }
}

TEST_F(TransferLimits, ADownloadNeverWritesThroughALinkAndLeavesNothingWhenItFails) {
    testing::TempFolder folder;
    const auto downloads = folder / "dl";
    std::filesystem::create_directories(downloads);
    const auto outside = folder / "outside.txt";
    testing::writeText(outside, "keep me");
    const auto plantLink = [&] {
        // create_symlink fails when the name exists, so the old entry goes first. Removing a link
        // leaves the file it points to alone.
        std::filesystem::remove(downloads / "evil.txt");
        std::filesystem::create_symlink(outside, downloads / "evil.txt");
    };
    // The limit of 1 MiB lies below the 8 MiB streamed further down, so that download is cut off
    // midway.
    auto api = client({.maximumDownloadBytes = 1024 * 1024});

    plantLink();
    // The answer has a body, which must not end up in a file because the status is an error.
    server.route("GET /bucket/evil", {404, "<Error/>"});
    EXPECT_EQ(failureText([&] { api->download(server.url("/bucket/evil"), downloads, "evil.txt"); }),
              "The server returned an unexpected HTTP 404 response.");
    server.route("GET /bucket/evil", {200, "", {}, "stream", std::nullopt, 0, 8 * 1024 * 1024});
    EXPECT_EQ(failureText([&] { api->download(server.url("/bucket/evil"), downloads, "evil.txt"); }),
              "other: The download from the storage server was stopped: the answer is larger than 1 MB.");
    EXPECT_TRUE(std::filesystem::is_symlink(downloads / "evil.txt")) << "a failed download changes nothing";
    // The link is the folder's only entry, so neither failure has left a partly written file
    // behind.
    EXPECT_EQ(testing::entryNames(downloads), std::vector<std::string>{"evil.txt"});

    // On success the link itself is replaced by a regular file under the same name. Writing
    // through the link would have changed outside.txt, whose text is checked first.
    server.route("GET /bucket/evil", {200, "downloaded"});
    EXPECT_EQ(api->download(server.url("/bucket/evil"), downloads, "evil.txt"), downloads / "evil.txt");
    EXPECT_EQ(testing::readText(outside), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(downloads / "evil.txt"));
    EXPECT_EQ(testing::readText(downloads / "evil.txt"), "downloaded");
    // The mask keeps only the read, write and execute bits. The result must be 0600: the owner may
    // read and write, nobody else has access.
    EXPECT_EQ(std::filesystem::status(downloads / "evil.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(testing::entryNames(downloads), std::vector<std::string>{"evil.txt"});
}

TEST_F(TransferLimits, StoppingTheKitEndsEveryWaitAtOnceAndEveryLaterRequest) {
    // Left alone, these answers take 30 s and 100 s (100 bytes, one a second), so only the stop
    // can end them within the three seconds allowed below.
    server.route("GET /api/v1/me", {200, "{}", {}, "delay", std::nullopt, 30});
    server.route("GET /bucket/big", {200, std::string(100, 'b'), {}, "drip", std::nullopt, 1});
    testing::TempFolder folder;
    auto api = client();
    auto answer = runInBackground<std::string>([&] { return api->sendForData({HTTPMethod::get, "/me"}); });
    auto download = runInBackground<std::filesystem::path>(
        [&] { return api->download(server.url("/bucket/big"), folder.path(), "big.bin"); });
    // A wait for the main thread, which does not turn until the stop.
    bool ran = false;
    // The main thread is the one running this test, and it processes no events before the stop.
    // The queued call therefore cannot run, and the background task waits for it.
    auto hop = runInBackground<void>([&] { runOnMainThread([&] { ran = true; }); });
    // Both requests must be under way before the stop. Otherwise the test would show that new
    // requests are refused, not that running ones are ended.
    ASSERT_TRUE(waitForRequest("/api/v1/me"));
    ASSERT_TRUE(waitForRequest("/bucket/big"));

    QElapsedTimer clock;
    clock.start();
    stopKitWork(std::chrono::milliseconds(5000));
    EXPECT_LT(clock.elapsed(), 3000);
    // Waiting zero seconds shows that the task had already ended when stopKitWork returned.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(failureText([&] { answer.get(); }), "The request to Brindle Services was cancelled.");
    EXPECT_EQ(failureText([&] { download.get(); }),
              "other: The download from the storage server was cancelled.");
    EXPECT_EQ(failureText([&] { hop.get(); }), "other: The request was cancelled.");
    // Gives the queued call its chance to run. It must have been dropped, because its caller has
    // already been told that the request was cancelled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "work the stop overtook never runs";
    // The part of big.bin that had arrived must not remain under any name.
    EXPECT_TRUE(testing::entryNames(folder.path()).empty());
    EXPECT_EQ(failureText([&] {
                  api->sendForData({HTTPMethod::get, "/other"});
              }),
              "The request to Brindle Services was cancelled.");

    // The same client works again after this call; it does not have to be made anew.
    resumeKitWork();
    server.route("GET /api/v1/ok", {200, "{}"});
    EXPECT_EQ(api->sendForData({HTTPMethod::get, "/ok"}), "{}");
}

TEST_F(TransferLimits, ACancellationEndsItsOwnRequestOnlyAndEveryLaterOne) {
    server.route("GET /held", {200, "late", {}, "delay", std::nullopt, 30});
    server.route("GET /quick", {200, "quick"});
    auto http = server.session();
    // Makes a request that carries the given cancellation, or none when it is null. Both held
    // requests go through one session, so ending one must not disturb its neighbour.
    const auto request = [&](const std::string& path, std::shared_ptr<HTTPCancellation> cancellation) {
        HTTPRequest r;
        r.url = server.url(path);
        r.cancellation = std::move(cancellation);
        return r;
    };
    auto cancellation = std::make_shared<HTTPCancellation>();
    auto held = std::async(std::launch::async, [&] { return http->data(request("/held", cancellation)); });
    auto other = std::async(std::launch::async, [&] { return http->data(request("/held", nullptr)); });
    ASSERT_TRUE(waitForRequest("/held"));
    QElapsedTimer clock;
    clock.start();
    cancellation->cancel();
    // get() would block until the answer came, up to 30 s, if the cancellation had no effect; the
    // assertion ends the test's main path first.
    ASSERT_EQ(held.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(clock.elapsed(), 3000);
    try {
        held.get();
        ADD_FAILURE() << "the cancelled request answered";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::cancelled);
    }
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "a request without it goes on";
    // Once cancelled, a request with it never starts.
    server.clearRequests();
    // The record was cleared just before, so an empty list proves that nothing was sent. The
    // cancellation stays cancelled for good, while the new one below does not hinder its request.
    EXPECT_THROW(http->data(request("/quick", cancellation)), TransferError);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(http->data(request("/quick", std::make_shared<HTTPCancellation>())).body, "quick");
    // Ends the second held request, which would otherwise go on for its 30 s. wait() is used
    // because get() would rethrow the failure that request ended with.
    HTTPSession::cancelEverySession();
    other.wait();
}

}  // namespace
}  // namespace wharfside::kit
