// Installed peers: which copy is meant, and whether it speaks connection version 1, declares its
// role's scheme and is signed by its team.
#include <gtest/gtest.h>

#include "AppsTestSupport.h"
#include "parley/apps/IntegrationDiscovery.h"

namespace wharfside::testing {
namespace {

using namespace parley::IntegrationDiscovery;

constexpr const char* kDiscoveredPeer = "com.example.Peer";

Installation lookUp(const AppsFixture& f, Role role = Role::consumer) {
    return installation(*f.applications, kDiscoveredPeer, "TEAMA1", role);
}

TEST(IntegrationDiscovery, ChoosesTheRunningCopyElseTheOneInTheSearchFolders) {
    const auto copies = [](AppsFixture& f, std::initializer_list<fs::path> folders) {
        const auto program = f.peerProgram("peer");
        std::vector<fs::path> entries;
        for (const auto& folder : folders)
            entries.push_back(f.writeEntry(folder, kDiscoveredPeer, program, signedBy(f.teamA)));
        return entries;
    };
    {  // None.
        AppsFixture f;
        EXPECT_EQ(lookUp(f), (Installation{Availability::notInstalled, std::nullopt}));
    }
    {  // One in the system's folder.
        AppsFixture f;
        const auto entries = copies(f, {f.system});
        EXPECT_EQ(lookUp(f), (Installation{Availability::available, entries[0]}));
    }
    {  // One in each search folder.
        AppsFixture f;
        copies(f, {f.system, f.user});
        EXPECT_EQ(lookUp(f), (Installation{Availability::ambiguousInstallation, std::nullopt}));
    }
    {  // One in a search folder and one elsewhere: the one in the search folder.
        AppsFixture f;
        const auto entries = copies(f, {f.elsewhere, f.user});
        EXPECT_EQ(lookUp(f), (Installation{Availability::available, entries[1]}));
    }
    {  // Only elsewhere: one is chosen, two are ambiguous.
        AppsFixture f;
        const auto entries = copies(f, {f.elsewhere});
        EXPECT_EQ(lookUp(f), (Installation{Availability::available, entries[0]}));
        copies(f, {f.another});
        EXPECT_EQ(lookUp(f), (Installation{Availability::ambiguousInstallation, std::nullopt}));
    }
    {  // An entry and a link to it are one copy.
        AppsFixture f;
        const auto entries = copies(f, {f.system});
        fs::create_symlink(entries[0], f.user / (std::string(kDiscoveredPeer) + ".desktop"));
        EXPECT_EQ(lookUp(f), (Installation{Availability::available, entries[0]}));
    }
    {  // A registered name whose entry is gone, or whose identifier differs in letter case: ignored.
        AppsFixture f;
        const auto entries = copies(f, {f.system});
        fs::create_symlink(f.path() / "gone.desktop", f.user / (std::string(kDiscoveredPeer) + ".desktop"));
        fs::copy_file(entries[0], f.elsewhere / "com.example.peer.desktop");
        EXPECT_EQ(lookUp(f), (Installation{Availability::available, entries[0]}));
    }
}

TEST(IntegrationDiscovery, TheRunningCopyDecides) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    const auto installed = f.writeEntry(f.system, kDiscoveredPeer, program, signedBy(f.teamA));
    const auto started = f.peerProgram("started");
    const auto startedEntry = f.writeEntry(f.elsewhere, kDiscoveredPeer, started, signedBy(f.teamA));
    // Started from outside the search folders while a copy lies in one: the running one.
    auto& peer = f.servePeer(started, kDiscoveredPeer);
    EXPECT_EQ(lookUp(f), (Installation{Availability::available, startedEntry}));
    // Two running copies, even of one entry.
    auto& second = f.servePeer(started, kDiscoveredPeer);
    EXPECT_EQ(lookUp(f), (Installation{Availability::ambiguousInstallation, std::nullopt}));
    second.terminate();
    peer.terminate();
    ASSERT_TRUE(second.waitForFinished(5000) && peer.waitForFinished(5000));
    // One that announces the identifier but runs no registered copy of it is no copy at all: the
    // installed ones decide, however many such claims there are.
    const auto stray = f.peerProgram("stray");
    const auto& squatter = f.startPeer(stray, kDiscoveredPeer);
    f.startPeer(stray, kDiscoveredPeer);
    ASSERT_TRUE(spinUntil([&] {
        return f.directory.records(std::string(parley::kConsumerServiceType)).size() == 2;
    })) << "the claims are announced";
    EXPECT_EQ(lookUp(f), (Installation{Availability::available, installed}))
        << "the copy in the system's folder, not " << squatter.processId();
    EXPECT_TRUE(f.applications->runningApplications(kDiscoveredPeer).empty());
}

TEST(IntegrationDiscovery, NeedsVersionOneTheRolesSchemeAndTheTeamsSignature) {
    const std::string provider(parley::kProviderScheme), consumer(parley::kConsumerScheme);
    const struct {
        const char* what;
        std::optional<std::string> version;
        std::vector<std::string> schemes;
        bool signedByB;
        Availability availability;
    } cases[] = {
        {"a current consumer", "1", {"https", consumer}, false, Availability::available},
        {"version 2", "2", {consumer}, false, Availability::updateRequired},
        {"version \"one\"", "one", {consumer}, false, Availability::updateRequired},
        {"version 1.0", "1.0", {consumer}, false, Availability::updateRequired},
        {"no version", std::nullopt, {consumer}, false, Availability::updateRequired},
        {"only the other role's scheme", "1", {provider}, false, Availability::updateRequired},
        {"no scheme", "1", {}, false, Availability::updateRequired},
        {"signed by another team", "1", {consumer}, true, Availability::unverified},
    };
    for (const auto& c : cases) {
        AppsFixture f;
        const auto entry =
            f.writeEntry(f.system, kDiscoveredPeer, f.peerProgram("peer"),
                         {c.version, c.schemes, c.signedByB ? &f.teamB : &f.teamA, std::nullopt});
        EXPECT_EQ(lookUp(f), (Installation{c.availability, entry})) << c.what;
    }
    AppsFixture f;
    const auto entry = f.writeEntry(f.system, kDiscoveredPeer, f.peerProgram("peer"),
                                    {"1", {provider, consumer}, &f.teamA, std::nullopt});
    EXPECT_EQ(lookUp(f, Role::provider), (Installation{Availability::available, entry}));
    // An entry that is no application: the copy is meant but cannot be read as a bundle.
    std::ofstream(entry, std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(lookUp(f).availability, Availability::notInstalled) << "a hidden entry is no registered copy";
    EXPECT_EQ(fromRaw<Availability>("ambiguousInstallation"), Availability::ambiguousInstallation);
    EXPECT_EQ(fromRaw<Availability>("Available"), std::nullopt);
}

}  // namespace
}  // namespace wharfside::testing
