// Proved senders and peers: what a signature proves of an installation and of a running process,
// which presence records count, messages received with their sender, and finding, starting and
// writing to a peer.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>

#include "AppsTestSupport.h"
#include "parley/core/ParleyError.h"

namespace wharfside::testing {
namespace {

using parley::ParleyError;

constexpr const char* kPeer = "com.example.Peer";
// The messages a peer wrote down, in order.
std::vector<std::string> messagesOf(const AppsFixture& f, const std::string& id) {
    std::vector<std::string> messages;
    std::istringstream lines(f.log(id));
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with("message ")) messages.push_back(line.substr(8));
    return messages;
}

TEST(AppSignatures, ProveAnInstallationOfTheSigningTeamOnly) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    EXPECT_NO_THROW(f.applications->verifyApplication(entry, kPeer, "TEAMA1"));

    const auto changed = f.peerProgram("changed");
    const auto changedEntry = f.writeEntry(f.user, "com.example.Changed", changed, signedBy(f.teamA));
    std::ofstream(changed, std::ios::app) << "patched";
    const auto forged = f.writeEntry(f.elsewhere, "com.example.Forged", program, signedBy(f.teamB, "TEAMA1"));
    const auto unsigned_ = f.writeEntry(f.elsewhere, "com.example.Unsigned", program);
    fs::copy_file(entry, f.elsewhere / "com.example.Renamed.desktop");
    fs::copy_file(entry, f.path() / "peer.entry");
    const struct {
        const char* what;
        fs::path location;
        std::string id, team;
    } refused[] = {
        {"another team", entry, kPeer, "TEAMB2"},
        {"another identifier", entry, "com.example.Other", "TEAMA1"},
        {"an executable changed after signing", changedEntry, "com.example.Changed", "TEAMA1"},
        {"another team's key under this team's name", forged, "com.example.Forged", "TEAMA1"},
        {"no signature", unsigned_, "com.example.Unsigned", "TEAMA1"},
        {"a signed entry under another name", f.elsewhere / "com.example.Renamed.desktop",
         "com.example.Renamed", "TEAMA1"},
        {"no desktop entry", f.path() / "peer.entry", kPeer, "TEAMA1"},
        {"a team that breaks the rule", entry, kPeer, "TEAM-A1"},
        {"an identifier that breaks the rule", entry, "com.example_Peer", "TEAMA1"},
        {"nothing there", f.system / "com.example.Gone.desktop", "com.example.Gone", "TEAMA1"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(parleyFailureOf([&] { f.applications->verifyApplication(c.location, c.id, c.team); }),
                  ParleyError::permissionDenied)
            << c.what;

    // Keys that others can replace prove nothing: a trust folder or key writable by its group.
    fs::permissions(f.trust / "TEAMA1.pem", fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(parleyFailureOf([&] { f.applications->verifyApplication(entry, kPeer, "TEAMA1"); }),
              ParleyError::permissionDenied);
    fs::permissions(f.trust / "TEAMA1.pem", fs::perms::group_write, fs::perm_options::remove);
    fs::permissions(f.trust, fs::perms::group_all, fs::perm_options::add);
    EXPECT_EQ(parleyFailureOf([&] { f.applications->verifyApplication(entry, kPeer, "TEAMA1"); }),
              ParleyError::permissionDenied);
    fs::permissions(f.trust, fs::perms::group_all, fs::perm_options::remove);
    // Keys the user owns are no trusted keys where the trusted owner is another.
    const platform::DesktopEntrySignatures rootOwned({f.trust, ::geteuid() + 1});
    EXPECT_EQ(rootOwned.verify(*f.bundles.open(entry)), std::nullopt);
    EXPECT_EQ(f.signatures.verify(*f.bundles.open(entry)), (platform::SigningIdentity{kPeer, "TEAMA1"}));
}

TEST(AppPresence, CountsARecordOnlyWhenItsInboxAnswersFromItsProcess) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    auto& peer = f.servePeer(program, kPeer);
    auto running = f.applications->runningApplications(kPeer);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].pid, peer.processId());
    EXPECT_EQ(running[0].bundleURL, entry);
    EXPECT_EQ(running[0].inbox, f.inbox / (std::to_string(peer.processId()) + ".sock"));

    // Records that name the peer's inbox with another process, an inbox outside the folder, or one
    // nobody answers at any more.
    fs::create_directories(f.path() / "outside");
    fs::permissions(f.path() / "outside", fs::perms::owner_all);
    platform::MessageInbox outside(f.path() / "outside" / "1.sock", {});
    platform::MessageInbox ours(f.inbox / "ours.sock", {});
    platform::FolderServiceDirectory forger(f.inbox);
    const auto record = [&](std::string pid, fs::path inbox) {
        return platform::ServiceRecord{std::string(parley::kConsumerServiceType),
                                       "forged " + pid,
                                       {{"id", kPeer}, {"pid", std::move(pid)}, {"inbox", inbox.string()}}};
    };
    forger.publish({record(std::to_string(::getpid()), running[0].inbox),
                    record(std::to_string(::getpid()), outside.path()),
                    record(std::to_string(::getpid()), f.inbox / "missing.sock"),
                    record(std::to_string(::getpid()), f.inbox / "sub" / ".." / "ours.sock"),
                    record("0" + std::to_string(peer.processId()) + "x", running[0].inbox)});
    running = f.applications->runningApplications(kPeer);
    ASSERT_EQ(running.size(), 1u) << "only the peer's own record counts";
    EXPECT_EQ(running[0].pid, peer.processId());
    // A record of this process at an inbox of the folder answers from here, but this process runs no
    // registered copy of the peer: a claim proves nothing. Once it runs one, it counts.
    forger.publish({record(std::to_string(::getpid()), ours.path())});
    EXPECT_EQ(f.applications->runningApplications(kPeer).size(), 1u);
    f.writeEntry(f.elsewhere, kPeer, testProgram());
    EXPECT_EQ(f.applications->runningApplications(kPeer).size(), 2u);
    forger.withdraw();
    EXPECT_EQ(f.applications->runningApplications("com.example_Peer").size(), 0u);

    // Gone: its inbox no longer answers, whatever its record says.
    peer.terminate();
    ASSERT_TRUE(peer.waitForFinished(5000));
    EXPECT_TRUE(f.applications->runningApplications(kPeer).empty());
}

TEST(AppMessages, ReceiveProvesTheSenderThatStillRuns) {
    AppsFixture f;
    Received received(f);
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const std::string url = "parley-spike-provider://integration-connect?consumer=com.example.Peer";

    auto& sender = f.startPeer(program, kPeer,
                               {"write", QString::fromStdString(url),
                                QString::fromStdString(received.inbox.path().string()), "stay"});
    const auto& delivery = received.next(1);
    const auto message = f.applications->receive(url, &delivery);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->url, url);
    EXPECT_EQ(message->sender.identity, (parley::AppIdentity{kPeer, "TEAMA1"}));
    EXPECT_EQ(message->sender.applicationURL, entry);
    EXPECT_EQ(message->sender.processIdentifier, sender.processId());

    // No delivery (a URL the desktop opened), another URL than the one delivered, or one too long.
    EXPECT_FALSE(f.applications->receive(url, nullptr));
    EXPECT_FALSE(f.applications->receive(url + "x", &delivery));
    const std::string tooLong = url + "&x=" + std::string(8193 - url.size() - 3, 'x');
    const platform::InboxDelivery long_{tooLong, delivery.sender, delivery.senderImage};
    EXPECT_FALSE(f.applications->receive(tooLong, &long_));
    const std::string longest = tooLong.substr(0, 8192);
    const platform::InboxDelivery atLimit{longest, delivery.sender, delivery.senderImage};
    EXPECT_TRUE(f.applications->receive(longest, &atLimit));

    // A sender gone before the check.
    sender.terminate();
    ASSERT_TRUE(sender.waitForFinished(5000));
    EXPECT_FALSE(f.applications->receive(url, &delivery));

    // A sender that runs no signed entry, and one whose program changed after signing.
    const auto other = f.peerProgram("other");
    f.writeEntry(f.system, "com.example.Other", other);
    auto& unsignedSender = f.startPeer(other, "com.example.Other",
                                       {"write", QString::fromStdString(url),
                                        QString::fromStdString(received.inbox.path().string()), "stay"});
    EXPECT_FALSE(f.applications->receive(url, &received.next(2)));
    const auto patched = f.peerProgram("patched");
    f.writeEntry(f.system, "com.example.Patched", patched, signedBy(f.teamA));
    std::ofstream(patched, std::ios::app) << "patched";
    f.startPeer(patched, "com.example.Patched",
                {"write", QString::fromStdString(url), QString::fromStdString(received.inbox.path().string()),
                 "stay"});
    EXPECT_FALSE(f.applications->receive(url, &received.next(3)));
    EXPECT_TRUE(unsignedSender.state() == QProcess::Running);
}

// A process that writes to this application, announces an inbox of its own and then runs the signed
// peer in its place: neither what it wrote nor an answer for the signed peer's process counts, as the
// program that wrote and the process that would read are not the signed one.
TEST(AppMessages, AProcessThatRunsTheSignedProgramOnlyAfterItWroteNeitherIsBelievedNorAnswered) {
    AppsFixture f;
    Received received(f);
    f.writeEntry(f.user, kTests, testProgram(), signedBy(f.teamB));
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const auto impostor = f.peerProgram("impostor");
    const std::string url = "parley-spike-provider://connect?pairing=x";
    auto& process = f.startPeer(
        impostor, kPeer,
        {"handoff", QString::fromStdString(url), QString::fromStdString(received.inbox.path().string()),
         QString::fromStdString(program.string()), "write", "a:b",
         QString::fromStdString((f.path() / "nowhere.sock").string()), "stay"});
    const auto& delivery = received.next(1);
    ASSERT_TRUE(delivery.sender);
    EXPECT_EQ(delivery.sender->pid(), process.processId());
    EXPECT_EQ(delivery.sender->executable(), platform::fileIdentity(program))
        << "it runs the signed peer now";
    EXPECT_EQ(delivery.senderImage, std::nullopt);
    EXPECT_FALSE(f.applications->receive(url, &delivery));

    // The signed peer runs in the process that announced the inbox, and proves to be the peer; but
    // the inbox's connection is its child's.
    ASSERT_TRUE(spinUntil([&] { return f.applications->runningApplications(kPeer).size() == 1; }, kPeerWait));
    const auto target = f.applications->resolve(entry, {kPeer, "TEAMA1"});
    EXPECT_EQ(target.processIdentifier, process.processId());
    const std::string answer = "parley-spike-consumer://integration-ready?request=R1";
    EXPECT_EQ(parleyFailureOf([&] { f.applications->send(answer, target); }), ParleyError::permissionDenied);
    spinFor(300);
    EXPECT_EQ(f.log(kPeer).find("handed "), std::string::npos) << f.log(kPeer);
}

TEST(AppPresence, ARunningCopyIsTheSignedEntryBehindAnUnsignedOneOfItsProgram) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto signedEntry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    // The user's folder comes first, and its copy of the entry carries no signature.
    f.writeEntry(f.user, kPeer, program);
    f.servePeer(program, kPeer);
    const auto running = f.applications->runningApplications(kPeer);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundleURL, signedEntry);
    EXPECT_EQ(f.applications->runningApplicationURL(kPeer), signedEntry);
    EXPECT_EQ(f.applications->resolve(signedEntry, {kPeer, "TEAMA1"}).applicationURL, signedEntry);
    EXPECT_TRUE(f.launcher.fileLaunches().empty());
}

TEST(AppMessages, ResolveFindsTheOneRunningCopyOrStartsIt) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const parley::AppIdentity identity{kPeer, "TEAMA1"};

    // None runs: it is started, without a target, and counts once its presence appears.
    const auto started = f.applications->resolve(entry, identity);
    ASSERT_EQ(f.launcher.fileLaunches().size(), 1u);
    EXPECT_EQ(f.launcher.fileLaunches()[0].id, entry.string());
    EXPECT_TRUE(f.launcher.fileLaunches()[0].targets.empty());
    ASSERT_EQ(f.launched.size(), 1u);
    EXPECT_EQ(started.processIdentifier, f.launched[0]);
    EXPECT_EQ(started.identity, identity);
    EXPECT_EQ(started.applicationURL, entry);

    // It runs: found, not started again, also through a link to its folder.
    fs::create_directory_symlink(f.system, f.path() / "linked");
    const auto found = f.applications->resolve(f.path() / "linked" / entry.filename(), identity);
    EXPECT_EQ(found.processIdentifier, f.launched[0]);
    EXPECT_EQ(f.launcher.fileLaunches().size(), 1u);
    EXPECT_EQ(parleyFailureOf([&] {
                  f.applications->resolve(entry, {kPeer, "TEAMB2"});
              }),
              ParleyError::permissionDenied);

    // Two run: ambiguous, before anything starts.
    f.servePeer(program, kPeer);
    EXPECT_EQ(parleyFailureOf([&] { f.applications->resolve(entry, identity); }),
              ParleyError::ambiguousProvider);
    EXPECT_EQ(f.launcher.fileLaunches().size(), 1u);
    EXPECT_EQ(f.applications->runningApplicationURL(kPeer), std::nullopt)
        << "an ambiguous peer is never guessed";
}

TEST(AppMessages, ResolveRefusesACopyRunningFromElsewhere) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const auto copy = f.peerProgram("copy");
    const auto copyEntry = f.writeEntry(f.elsewhere, kPeer, copy, signedBy(f.teamA));
    f.servePeer(copy, kPeer);
    EXPECT_EQ(f.applications->runningApplicationURL(kPeer), copyEntry);
    EXPECT_EQ(parleyFailureOf([&] {
                  f.applications->resolve(entry, {kPeer, "TEAMA1"});
              }),
              ParleyError::ambiguousProvider);
    EXPECT_TRUE(f.launcher.fileLaunches().empty());
    EXPECT_EQ(f.applications->resolve(copyEntry, {kPeer, "TEAMA1"}).applicationURL, copyEntry);
}

TEST(AppMessages, ResolveReportsAStartThatFailsEndsOrNeverAppears) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const parley::AppIdentity identity{kPeer, "TEAMA1"};

    // A start that fails is unavailable at once, one that ends before it appears soon after.
    QElapsedTimer clock;
    clock.start();
    f.failLaunches = true;
    EXPECT_EQ(parleyFailureOf([&] { f.applications->resolve(entry, identity); }), ParleyError::unavailable);
    f.failLaunches = false;
    f.launchInstead = {"/bin/sleep", "0.2"};
    EXPECT_EQ(parleyFailureOf([&] { f.applications->resolve(entry, identity); }), ParleyError::unavailable);
    EXPECT_LT(clock.elapsed(), 5000);

    // One that never appears: timedOut once 15 s have passed, from another thread while the main
    // loop starts it.
    ManualTimerSource timers;
    parley::ParleyApplications applications(
        {f.bundles, f.signatures, f.directory, f.launcher, f.inbox, timers});
    f.launchInstead = {"/bin/sleep", "60"};
    auto outcome = std::async(
        std::launch::async, [&] { return parleyFailureOf([&] { applications.resolve(entry, identity); }); });
    const auto waiting = [&] {
        return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    };
    ASSERT_TRUE(spinUntil([&] { return timers.armed() >= 2; }, kPeerWait)) << "the limit and the first look";
    timers.advance(14.9);
    EXPECT_FALSE(spinUntil([&] { return !waiting(); }, 300)) << "still waiting before 15 s";
    timers.advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return !waiting(); }, kPeerWait));
    EXPECT_EQ(outcome.get(), ParleyError::timedOut);
    ASSERT_EQ(f.launched.size(), 2u);
    EXPECT_TRUE(platform::ProcessHandle::open(f.launched[1])->isAlive())
        << "a started program is left running";

    // Stopped by its caller: the cancellation, before anything starts.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(f.applications->resolve(entry, identity, stop.get_token()), parley::CancellationError);
    EXPECT_EQ(f.launched.size(), 2u);
}

TEST(AppMessages, SendWritesToExactlyTheProvedProcess) {
    AppsFixture f;
    // This test program is a signed application too, so that the peer proves who writes to it.
    f.writeEntry(f.user, kTests, testProgram(), signedBy(f.teamB));
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    auto& peer = f.servePeer(program, kPeer);
    const auto target = f.applications->resolve(entry, {kPeer, "TEAMA1"});
    EXPECT_EQ(target.processIdentifier, peer.processId());

    const std::string url = "parley-spike-consumer://integration-ready?request=R1";
    f.applications->send(url, target);
    ASSERT_TRUE(spinUntil([&] { return messagesOf(f, kPeer).size() == 1; }, kPeerWait));
    EXPECT_EQ(messagesOf(f, kPeer)[0], url + " from " + kTests);
    // URLs of a scheme it does not declare never reach it.
    f.applications->send("parley-spike-provider://connect?x=1", target);
    EXPECT_EQ(parleyFailureOf([&] { f.applications->send(std::string(8193, 'u'), target); }),
              ParleyError::unavailable);
    f.applications->send(url + "&n=2", target);
    ASSERT_TRUE(spinUntil([&] { return messagesOf(f, kPeer).size() == 2; }, kPeerWait));
    EXPECT_EQ(messagesOf(f, kPeer)[1], url + "&n=2 from " + kTests);

    // Another copy beside it: ambiguous.
    auto& second = f.servePeer(program, kPeer);
    EXPECT_EQ(parleyFailureOf([&] { f.applications->send(url, target); }), ParleyError::ambiguousProvider);
    // The target has quit, also now that another copy runs in its place.
    peer.terminate();
    ASSERT_TRUE(peer.waitForFinished(5000));
    EXPECT_EQ(parleyFailureOf([&] { f.applications->send(url, target); }), ParleyError::unavailable);
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(parleyFailureOf([&] { f.applications->send(url, target); }), ParleyError::unavailable);
}

TEST(AppMessages, OpenMessageWritesToTheCopyAtTheLocationStartingItFirst) {
    AppsFixture f;
    f.writeEntry(f.user, kTests, testProgram(), signedBy(f.teamB));
    const auto program = f.peerProgram("peer");
    const auto entry = f.writeEntry(f.system, kPeer, program, signedBy(f.teamA));
    const std::string url = "parley-spike-consumer://pairing-ready?request=R1&session=S1&port=80";

    // Not running: started, and written to once it appears; the call returns at once.
    f.applications->openMessage(url, entry);
    ASSERT_TRUE(spinUntil([&] { return messagesOf(f, kPeer).size() == 1; }, kPeerWait));
    EXPECT_EQ(messagesOf(f, kPeer)[0], url + " from " + kTests);
    EXPECT_EQ(f.launcher.fileLaunches().size(), 1u);
    EXPECT_EQ(f.applications->runningApplicationURL(kPeer), entry);
    // Running: written to, nothing started.
    f.applications->openMessage(url + "&n=2", entry);
    ASSERT_TRUE(spinUntil([&] { return messagesOf(f, kPeer).size() == 2; }, kPeerWait));
    EXPECT_EQ(f.launcher.fileLaunches().size(), 1u);
}

}  // namespace
}  // namespace wharfside::testing
