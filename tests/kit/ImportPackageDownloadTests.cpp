// Downloading a shared dock's package: https from a trusted server only, within the size limit,
// into a file of the user's own; nothing is left behind when it fails.
#include <gtest/gtest.h>

#include "KitServer.h"
#include "services/ImportPackageDownload.h"

namespace wharfside {
namespace {

TEST(ImportPackageDownload, FetchesOverTrustedHttpsIntoAPrivateFileWithinItsLimits) {
    kit::kittest::KitServer server;
    if (!server.isRunning()) GTEST_SKIP() << "openssl or python3 is missing";
    const std::string body(3000, 'z');
    server.route("GET /p.wharfsideshare", {200, body});
    server.route("GET /big.wharfsideshare", {200, std::string(5000, 'b')});
    testing::TempFolder folder;
    const auto downloads = folder.path() / "imports";
    NetworkImportPackageDownloader downloader(downloads, {4096, 20}, server.certificates());
    const auto fetch = [&](NetworkImportPackageDownloader& using_, const QUrl& address) {
        std::optional<ImportPackageDownloading::Outcome> outcome;
        using_.download(address, [&](ImportPackageDownloading::Outcome result) { outcome = std::move(result); });
        EXPECT_TRUE(testing::spinUntil([&] { return outcome.has_value(); }, 30000)) << address.toString().toStdString();
        return outcome.value_or(std::string("no answer"));
    };

    const auto fetched = fetch(downloader, server.url("/p.wharfsideshare"));
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(fetched)) << std::get<std::string>(fetched);
    const auto file = std::get<std::filesystem::path>(fetched);
    EXPECT_EQ(file.parent_path(), downloads);
    EXPECT_TRUE(file.filename().string().starts_with("wharfside-import-"));
    EXPECT_EQ(file.extension(), ".wharfsideshare");
    EXPECT_EQ(testing::readText(file), body);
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
        NetworkImportPackageDownloader untrusting(downloads, {4096, 20});
        const auto outcome = fetch(trusted ? downloader : untrusting, address);
        ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << address.toString().toStdString();
        EXPECT_FALSE(std::get<std::string>(outcome).empty());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads), {}), before);
}

}  // namespace
}  // namespace wharfside
