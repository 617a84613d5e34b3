// This application's inbox and presence: one record per declared role, what arrives handed on with
// its proved sender, URLs of other schemes dropped, and the records withdrawn when it closes.
#include <gtest/gtest.h>

#include <future>

#include <unistd.h>

#include "AppsTestSupport.h"
#include "parley/apps/ParleyInbox.h"

namespace wharfside::testing {
namespace {

struct Arrival {
    std::string url;
    std::optional<parley::AppIdentity> sender;
};

TEST(ParleyInbox, AnnouncesEachDeclaredRoleAndHandsOnWhatArrives) {
    AppsFixture f;
    const auto program = f.peerProgram("peer");
    f.writeEntry(f.system, "com.example.Peer", program, signedBy(f.teamA));
    // This test program, as the application it announces, without a signature.
    f.writeEntry(f.user, "com.example.Both", testProgram());
    std::vector<Arrival> arrivals;
    std::vector<int> refused;
    const std::string provider(parley::kProviderScheme), consumer(parley::kConsumerScheme);
    {
        parley::ParleyInbox inbox(
            *f.applications, "com.example.Both", {"https", provider, consumer},
            [&](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
                arrivals.push_back({url, message ? std::optional(message->sender.identity) : std::nullopt});
            },
            [&](const platform::ProcessHandle& sender) { refused.push_back(sender.pid()); });
        EXPECT_EQ(inbox.path(), f.inbox / (std::to_string(::getpid()) + ".sock"));
        const std::map<std::string, std::string> text{{"id", "com.example.Both"},
                                                      {"pid", std::to_string(::getpid())},
                                                      {"inbox", inbox.path().string()}};
        const std::string name = "com.example.Both (" + std::to_string(::getpid()) + ")";
        EXPECT_EQ(
            f.directory.records(std::string(parley::kProviderServiceType)),
            (std::vector<platform::ServiceRecord>{{std::string(parley::kProviderServiceType), name, text}}));
        EXPECT_EQ(
            f.directory.records(std::string(parley::kConsumerServiceType)),
            (std::vector<platform::ServiceRecord>{{std::string(parley::kConsumerServiceType), name, text}}));
        const auto running = f.applications->runningApplications("com.example.Both");
        ASSERT_EQ(running.size(), 1u) << "one application, whatever roles it announces";
        EXPECT_EQ(running[0].pid, ::getpid());

        // A signed sender, one the desktop cannot prove (this test program has no signed entry), and
        // a URL of a scheme not declared.
        const QString path = QString::fromStdString(inbox.path().string());
        f.startPeer(program, "com.example.Peer",
                    {"write", "parley-spike-provider://connect?a=1", path, "stay"});
        ASSERT_TRUE(spinUntil([&] { return arrivals.size() == 1; }, kPeerWait));
        // Written from another thread: the inbox takes the connection on this one's loop first.
        const auto deliver = [&](const std::string& url) {
            auto sent =
                std::async(std::launch::async, [&] { return platform::deliverToInbox(inbox.path(), url); });
            spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                      kPeerWait);
            return sent.get();
        };
        ASSERT_TRUE(deliver("parley-spike-consumer://endpoint?b=2"));
        ASSERT_TRUE(deliver("wharfside://settings/parley"));
        ASSERT_TRUE(deliver("parley-spike-provider://connect?c=3"));
        ASSERT_TRUE(spinUntil([&] { return arrivals.size() == 3; }, kPeerWait));
        spinUntil([] { return false; }, 200);
        ASSERT_EQ(arrivals.size(), 3u);
        EXPECT_EQ(arrivals[0].url, "parley-spike-provider://connect?a=1");
        EXPECT_EQ(arrivals[0].sender, (parley::AppIdentity{"com.example.Peer", "TEAMA1"}));
        EXPECT_EQ(arrivals[1].url, "parley-spike-consumer://endpoint?b=2");
        EXPECT_EQ(arrivals[1].sender, std::nullopt);
        EXPECT_EQ(arrivals[2].url, "parley-spike-provider://connect?c=3");
        // Told of each sender that could not be proved, not of the dropped scheme.
        EXPECT_EQ(refused, (std::vector<int>{::getpid(), ::getpid()}));
    }
    EXPECT_TRUE(f.directory.records(std::string(parley::kProviderServiceType)).empty());
    EXPECT_FALSE(fs::exists(f.inbox / (std::to_string(::getpid()) + ".sock")));
    EXPECT_TRUE(f.applications->runningApplications("com.example.Both").empty());
}

TEST(ParleyInbox, PublishesOnlyWhatARecordCanHold) {
    const std::vector<std::string> schemes{std::string(parley::kProviderScheme)};
    EXPECT_TRUE(
        parley::ParleyInbox::presence("com.example.App", 7, "/run/user/1/parley/7.sock", {"https"}).empty());
    const auto longest = parley::ParleyInbox::presence(std::string(252, 'a'), 7, "/p/7.sock", schemes);
    ASSERT_EQ(longest.size(), 1u) << "\"id=\" and 252 bytes fill a text item";
    EXPECT_EQ(longest[0].name, std::string(59, 'a') + " (7)") << "an instance name has at most 63 bytes";
    EXPECT_TRUE(parley::ParleyInbox::presence(std::string(253, 'a'), 7, "/p/7.sock", schemes).empty());
}

}  // namespace
}  // namespace wharfside::testing
