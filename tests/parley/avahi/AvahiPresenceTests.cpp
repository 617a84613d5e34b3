// Presence through a real Avahi daemon, run only inside the private network namespace of
// run-in-namespace.sh (PARLEY_AVAHI_NAMESPACE=1), where mDNS reaches nothing but lo: one process finds
// another's record and proves the process behind it, avahi-browse lists the record on lo at
// 127.0.0.1, and the running program is listed with its desktop ID until it quits, a consumer listing
// it as a provider with its contract meanwhile.
#include <gtest/gtest.h>

#include <regex>

#include "../../desktop/XSession.h"
#include "../apps/AppsTestSupport.h"
#include "TestPaths.h"
#include "parley/discovery/ProviderDiscovery.h"
#include "platform/linux/AvahiServiceDirectory.h"

namespace wharfside::testing {
namespace {

bool inNamespace() {
    const char* value = std::getenv("PARLEY_AVAHI_NAMESPACE");
    return value && std::string(value) == "1";
}

// The resolved records avahi-browse lists for a type, one line each.
std::vector<std::string> browse(const std::string& type) {
    QProcess browser;
    browser.start("avahi-browse", {"-rtp", QString::fromStdString(type)});
    std::vector<std::string> lines;
    if (!browser.waitForFinished(20000)) return lines;
    std::istringstream output(browser.readAllStandardOutput().toStdString());
    std::string line;
    while (std::getline(output, line))
        if (line.starts_with("=;")) lines.push_back(line);
    return lines;
}

// The line of the record whose text holds all of `items`; empty when none does.
std::string recordWith(const std::string& type, const std::vector<std::string>& items) {
    for (const auto& line : browse(type))
        if (std::all_of(items.begin(), items.end(), [&](const std::string& item) {
                return line.find("\"" + item + "\"") != std::string::npos;
            }))
            return line;
    return {};
}

TEST(AvahiPresence, OneProcessFindsAnothersPresenceOnLoopback) {
    if (!inNamespace()) GTEST_SKIP() << "only inside run-in-namespace.sh";
    AppsFixture f;
    platform::AvahiServiceDirectory avahi({});
    parley::ParleyApplications applications({f.bundles, f.signatures, avahi, f.launcher, f.inbox});
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, "com.example.Peer", program, signedBy(f.teamA));
    f.extraPeerEnvironment = {{"PARLEY_PEER_DIRECTORY", "avahi"}};
    auto& peer = f.startPeer(program, "com.example.Peer");
    const std::string pid = std::to_string(peer.processId());

    ASSERT_TRUE(
        spinUntil([&] { return applications.runningApplications("com.example.Peer").size() == 1; }, 20000));
    const auto running = applications.runningApplications("com.example.Peer").front();
    EXPECT_EQ(std::to_string(running.pid), pid);
    EXPECT_EQ(running.bundleURL, entry);
    EXPECT_EQ(applications.resolve(entry, {"com.example.Peer", "TEAMA1"}).processIdentifier,
              peer.processId());
    EXPECT_TRUE(f.directory.records(std::string(parley::kConsumerServiceType)).empty())
        << "nothing in the folder";

    // As another implementation reads it: on lo, IPv4, at 127.0.0.1, port 0, with the three texts.
    const auto line = recordWith(std::string(parley::kConsumerServiceType),
                                 {"id=com.example.Peer", "pid=" + pid, "inbox=" + running.inbox.string()});
    ASSERT_FALSE(line.empty());
    EXPECT_TRUE(line.starts_with("=;lo;IPv4;")) << line;
    EXPECT_NE(line.find(";127.0.0.1;0;"), std::string::npos) << line;
    EXPECT_TRUE(recordWith(std::string(parley::kProviderServiceType), {"id=com.example.Peer"}).empty())
        << "no record for a role it does not declare";

    // Gone with its process: the daemon drops what a departed client published.
    peer.terminate();
    ASSERT_TRUE(peer.waitForFinished(5000));
    EXPECT_TRUE(spinUntil(
        [&] { return recordWith(std::string(parley::kConsumerServiceType), {"pid=" + pid}).empty(); },
        20000));
    EXPECT_TRUE(applications.runningApplications("com.example.Peer").empty());
}

TEST(AvahiPresence, ADaemonThatStartsAgainIsGivenTheRecordsAndBrowsedAgain) {
    if (!inNamespace()) GTEST_SKIP() << "only inside run-in-namespace.sh";
    platform::AvahiServiceDirectory publisher({});
    platform::AvahiServiceDirectory finder({});
    const std::string type(parley::kProviderServiceType);
    finder.browse(type);
    const platform::ServiceRecord record{type, "restart test", {{"id", "com.example.Restart"}, {"pid", "1"}}};
    publisher.publish({record});
    const auto found = [&] {
        const auto records = finder.records(type);
        return std::find(records.begin(), records.end(), record) != records.end();
    };
    ASSERT_TRUE(spinUntil(found, 20000));

    // Stopped: nothing is found. Started again: the record is there again, for both directories.
    run("avahi-daemon", {"-k"});
    EXPECT_TRUE(spinUntil([&] { return finder.records(type).empty(); }, 20000));
    run("avahi-daemon",
        {"--no-drop-root", "--no-chroot", "--no-rlimits", "-D", "-f", std::getenv("PARLEY_AVAHI_CONFIG")});
    EXPECT_TRUE(spinUntil(found, 20000));
    EXPECT_FALSE(recordWith(type, {"id=com.example.Restart"}).empty());
    publisher.withdraw();
    EXPECT_TRUE(spinUntil([&] { return !found(); }, 20000));
}

TEST(AvahiPresence, TheProgramIsListedWithItsDesktopIdWhileItRuns) {
    if (!inNamespace()) GTEST_SKIP() << "only inside run-in-namespace.sh";
    auto& session = XSession::shared();
    if (!session.isRunning() && !session.start()) {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    // Short, so that the program's inbox is in the runtime folder given to it, whatever TMPDIR is.
    QTemporaryDir home{"/tmp/wharfside-avahi-XXXXXX"};
    const fs::path root = home.path().toStdString();
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_STATE_HOME", home.path() + "/state");
    environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(WHARFSIDE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const std::string pid = std::to_string(program.processId());
    const std::vector<std::string> items{"id=com.corvane.wharfSide", "pid=" + pid,
                                         "inbox=" + (root / "runtime" / "parley" / (pid + ".sock")).string()};

    std::string line;
    EXPECT_TRUE(spinUntil(
        [&] { return !(line = recordWith(std::string(parley::kProviderServiceType), items)).empty(); },
        30000));
    EXPECT_TRUE(line.starts_with("=;lo;IPv4;")) << line;
    EXPECT_NE(line.find(";127.0.0.1;0;"), std::string::npos) << line;
    EXPECT_TRUE(recordWith(std::string(parley::kConsumerServiceType), {"id=com.corvane.wharfSide"}).empty());

    // A consumer of this user finds it running and lists it as a provider, with the contract it serves.
    platform::AvahiServiceDirectory avahi({});
    const fs::path entry = root / "data" / "applications" / "com.corvane.wharfSide.desktop";
    platform::DesktopEntryBundles bundles({{entry.parent_path()}, {}});
    platform::DesktopEntrySignatures signatures({root / "trust", ::geteuid()});
    platform::SimApplications launcher;
    parley::ParleyApplications consumer({bundles, signatures, avahi, launcher, root / "runtime" / "parley"});
    EXPECT_TRUE(
        spinUntil([&] { return consumer.runningApplicationURL("com.corvane.wharfSide") == entry; }, 20000));
    const auto listed = parley::ProviderDiscovery::candidates(consumer);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].url, entry);
    EXPECT_EQ(listed[0].bundleID, "com.corvane.wharfSide");
    EXPECT_EQ(listed[0].name, "Wharfside");
    EXPECT_EQ(listed[0].metadataStatus, parley::ProviderDiscovery::MetadataStatus::available);
    ASSERT_TRUE(listed[0].manifest);
    EXPECT_EQ(listed[0].manifest->contractID, "com.brindle.wharfside.docks");
    EXPECT_EQ(listed[0].manifest->contractVersion, "1.0.0");
    EXPECT_EQ(listed[0].manifest->actions,
              (std::vector<std::string>{"wharfside.docks.read", "wharfside.docks.visibility",
                                        "wharfside.docks.observe"}));

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(spinUntil(
        [&] {
            return recordWith(std::string(parley::kProviderServiceType), {"id=com.corvane.wharfSide"})
                .empty();
        },
        20000))
        << "still listed after it quit";
    const std::string output = program.readAll().toStdString();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    session.stop();
}

}  // namespace
}  // namespace wharfside::testing
