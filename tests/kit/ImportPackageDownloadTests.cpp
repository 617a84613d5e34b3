// Downloading a shared dock's package: https from a trusted server only, within the size limit,
// into a file of the user's own; nothing is left behind when it fails.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "KitServer.h"
#include "services/ImportPackageDownload.h"
#include "services/kit/KitTasks.h"

namespace wharfside {
namespace {

using Outcome = ImportPackageDownloading::Outcome;

// Runs one download to its end. The answer comes through a callback, so the main loop is kept
// running until it has arrived. After 30 seconds without one the test is marked as failed and "no
// answer" is returned, which callers handle like any other failure text.
Outcome fetchWith(ImportPackageDownloading& downloader, const QUrl& address) {
    std::optional<Outcome> outcome;
    downloader.download(address, [&](Outcome result) { outcome = std::move(result); });
    EXPECT_TRUE(testing::spinUntil([&] { return outcome.has_value(); }, 30000))
        << address.toString().toStdString();
    return outcome.value_or(std::string("no answer"));
}

// Turns the three kinds of outcome into one text, so that a table of cases can hold plain strings.
// A fetched file is shown by its content, so it must still exist when this is called.
std::string describe(const Outcome& outcome) {
    if (const auto* file = std::get_if<std::filesystem::path>(&outcome))
        return "file " + testing::readText(*file);
    if (const auto* redirect = std::get_if<ImportPackageDownloading::Redirected>(&outcome))
        return "ask about " + redirect->address.toString().toStdString();
    return std::get<std::string>(outcome);
}

TEST(ImportPackageDownload, FetchesOverTrustedHttpsIntoAPrivateFileWithinItsLimits) {
    kit::kittest::KitServer server;
    if (!server.isRunning()) GTEST_SKIP() << "openssl or python3 is missing";
    const std::string body(3000, 'z');
    server.route("GET /p.wharfsideshare", {200, body});
    // 5000 bytes against the limit of 4096 set below, while the 3000 of the other package fit.
    server.route("GET /big.wharfsideshare", {200, std::string(5000, 'b')});
    testing::TempFolder folder;
    // The test does not create this folder. The downloader has to, and the folder's permissions
    // are checked further down.
    const auto downloads = folder.path() / "imports";
    // The server's certificate is made for the test and signed by no known authority, so it has to
    // be handed over as trusted.
    NetworkImportPackageDownloader downloader(downloads, {4096, 20}, server.certificates());
    const auto fetch = [](NetworkImportPackageDownloader& using_, const QUrl& address) {
        return fetchWith(using_, address);
    };

    const auto fetched = fetch(downloader, server.url("/p.wharfsideshare"));
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(fetched)) << std::get<std::string>(fetched);
    const auto file = std::get<std::filesystem::path>(fetched);
    EXPECT_EQ(file.parent_path(), downloads);
    EXPECT_TRUE(file.filename().string().starts_with("wharfside-import-"));
    EXPECT_EQ(file.extension(), ".wharfsideshare");
    EXPECT_EQ(testing::readText(file), body);
    // The mask drops what file_status may carry beyond the permission bits. What remains must be
    // exactly read and write for the owner: a shared package may be private, and other users of
    // the machine must not read it.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(downloads).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Too large, missing, untrusted or not https: a failure, and no file is left behind.
    const auto before = std::distance(std::filesystem::directory_iterator(downloads), {});
    for (const auto& [address, trusted] :
         std::vector<std::pair<QUrl, bool>>{{server.url("/big.wharfsideshare"), true},
                                            {server.url("/missing.wharfsideshare"), true},
                                            {server.url("/p.wharfsideshare"), false},
                                            {QUrl("http://127.0.0.1:9/p.wharfsideshare"), true}}) {
        // Made without the server's certificate. The address that worked above now has to fail,
        // and trust is the only difference.
        NetworkImportPackageDownloader untrusting(downloads, {4096, 20});
        const auto outcome = fetch(trusted ? downloader : untrusting, address);
        // A failure is the text alternative; a file or a question about a redirect would not do.
        ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << address.toString().toStdString();
        EXPECT_FALSE(std::get<std::string>(outcome).empty());
    }
    // Still the one file of the successful fetch, which has not been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads), {}), before);
}

TEST(ImportPackageDownload, EndsAtItsDeadlineFollowsOnlyItsOwnHostAndStopsWithTheProgram) {
    kit::kittest::KitServer server;
    if (!server.isRunning()) GTEST_SKIP() << "openssl or python3 is missing";
    const std::string port = std::to_string(server.url().port());
    // The redirect targets below all lead to this package, so what differs between the cases is
    // the address they use and not what is found there.
    server.route("GET /p.wharfsideshare", {200, "package"});
    server.route("GET /moved", {302, "", {{"Location", "/p.wharfsideshare"}}});
    server.route("GET /elsewhere",
                 {302, "", {{"Location", "https://localhost:" + port + "/p.wharfsideshare"}}});
    // Here the host is the same, and the lost encryption alone has to stop the download.
    server.route("GET /plain", {302, "", {{"Location", "http://127.0.0.1:" + port + "/p.wharfsideshare"}}});
    // 100 bytes at one a second would take well over a minute and a half, so only a limit on the
    // whole transfer can end it in time.
    server.route("GET /slow", {200, std::string(100, 's'), {}, "drip", std::nullopt, 1});
    testing::TempFolder folder;
    const auto downloads = folder.path() / "imports";
    // The third limit is the deadline for the whole answer, in seconds. The expected time-out text
    // below names it, so the two have to change together.
    NetworkImportPackageDownloader downloader(downloads, {4096, 20, 2}, server.certificates());
    const struct {
        const char* path;
        std::string outcome;
    } cases[] = {
        {"/moved", "file package"},
        {"/elsewhere", "ask about https://localhost:" + port + "/p.wharfsideshare"},
        {"/plain", "The shared package's address leads to a download that is not https."},
        // One byte a second: never silent, stopped at the deadline of 2 seconds.
        {"/slow",
         "The download of the shared package timed out: the whole answer did not come within 2 seconds."},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const auto outcome = fetchWith(downloader, server.url(c.path));
        EXPECT_EQ(describe(outcome), c.outcome) << c.path;
        // Leaves room for a slow machine, yet stays far below the time the dripping answer would
        // need to complete.
        EXPECT_LT(clock.elapsed(), 15000) << c.path;
        // Removed only after describe has read it. The folder is then expected to be empty in the
        // successful case too, and a file left by one case cannot be blamed on the next.
        if (const auto* file = std::get_if<std::filesystem::path>(&outcome)) std::filesystem::remove(*file);
        EXPECT_TRUE(testing::entryNames(downloads).empty()) << c.path;
    }

    // Quitting ends a download under way at once, and it leaves no file.
    std::optional<Outcome> outcome;
    downloader.download(server.url("/slow"), [&](Outcome result) { outcome = std::move(result); });
    // A file in the folder shows that the download has begun to write. Stopping earlier would not
    // test that a partial file is cleaned up.
    ASSERT_TRUE(testing::spinUntil([&] { return !testing::entryNames(downloads).empty(); }, 20000));
    kit::stopKitWork(std::chrono::milliseconds(5000));
    // The result is delivered through the main loop, so it has to run again after the stop before
    // the callback can be seen.
    ASSERT_TRUE(testing::spinUntil([&] { return outcome.has_value(); }, 5000));
    // The wording tells a cancelled download from one ended by the 2-second deadline, which would
    // also leave no file.
    EXPECT_EQ(describe(*outcome), "The download of the shared package was cancelled.");
    EXPECT_TRUE(testing::entryNames(downloads).empty());
    // The stop applies to kit work in the whole program and not to this downloader alone, so it is
    // lifted for the tests that run afterwards.
    kit::resumeKitWork();
}

}  // namespace
}  // namespace wharfside
