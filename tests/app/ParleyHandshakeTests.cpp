// The provider service's handshake on this desktop: the endpoint answers, the companion's offer and
// the connect host with fakes of the launcher and the sender, then the whole path through the inbox,
// this test program serving as the program and a signed companion probe asking it for access, also
// while others flood the program's listeners and its inbox.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <future>

#include "../integrations/ProviderServiceWorld.h"
#include "../parley/apps/AppsTestSupport.h"
#include "../parley/apps/ConnectionTestSupport.h"
#include "../support/ConnectionFlood.h"
#include "TestPaths.h"
#include "app/ParleyHandshake.h"
#include "app/ParleyServiceSetup.h"
#include "parley/apps/ParleyInbox.h"
#include "parley/core/HandlerCapacity.h"
#include "platform/AsciiCase.h"
#include "platform/MainQueue.h"
#include "platform/MessageInbox.h"
#include "platform/sim/SimPlatform.h"

namespace wharfside::testing {
namespace {

using parley::AppIdentity;
using parley::ParleyError;

constexpr const char* kProgram = "com.corvane.wharfSide";
constexpr const char* kViewer = "com.example.Viewer";

// A launcher that proves whatever it is asked for, unless told to fail, and a sender into an outbox
// that can be held while a test looks at what waits for it.
struct FakeDesktop {
    ParleyHandshake::Collaborators collaborators(Service::BlockingWork& work) {
        return {[this](const fs::path& application, const AppIdentity& identity, std::stop_token) {
                    launched.emplace_back(application, identity);
                    if (launchFailure) parley::fail(*launchFailure);
                    return verifiedApplication(identity.bundleID, identity.teamID);
                },
                [this](const std::string& url, const parley::VerifiedApplication& target) {
                    ++attempts;
                    if (failingSends > 0) {
                        --failingSends;
                        parley::fail(sendFailure);
                    }
                    std::unique_lock guard(lock);
                    inside = true;
                    changed.notify_all();
                    changed.wait(guard, [this] { return !holding; });
                    inside = false;
                    guard.unlock();
                    sent.add(url, target);
                },
                work};
    }
    void hold() {
        const std::lock_guard guard(lock);
        holding = true;
    }
    void release() {
        const std::lock_guard guard(lock);
        holding = false;
        changed.notify_all();
    }
    bool waitUntilInside() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return inside; });
    }

    std::vector<std::pair<fs::path, AppIdentity>> launched;
    std::optional<ParleyError> launchFailure;
    // The next sends that fail, and with what.
    int failingSends = 0;
    ParleyError sendFailure = ParleyError::unavailable;
    std::atomic<int> attempts = 0;
    Outbox sent;
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool inside = false;
};

std::string connectMessage(const std::string& pairing, const std::string& request,
                           const std::string& callback) {
    return "parley-spike-provider://connect?request=" + request + "&pairing=" + pairing +
           "&callback=" + callback;
}

std::string lowerCase(std::string text) {
    return asciiLowercased(text);
}

TEST(ParleyHandshake, AnEndpointIsWrittenOnlyIntoTheProvedSenderThatNamedItselfAsTheCallback) {
    ManualWork work;
    FakeDesktop desktop;
    ParleyHandshake handshake(desktop.collaborators(work));
    const auto answer = handshake.endpoints();
    const Uuid pairing = Uuid::generate();
    const std::string pairingText = pairing.toString();
    const std::string request = Uuid::generate().toString();
    const auto viewer = verifiedApplication(kViewer, "TEAMB2", 4242);

    struct Case {
        const char* what;
        std::string url;
        Uuid pairing;
        std::uint16_t port;
        std::set<std::string> allowed;
    };
    const std::vector<Case> unanswered = {
        {"another application as the callback",
         connectMessage(pairingText, request, "com.example.Other"),
         pairing,
         4242,
         {kViewer}},
        {"a callback allowed that is not the sender",
         connectMessage(pairingText, request, "com.example.Other"),
         pairing,
         4242,
         {"com.example.Other"}},
        {"another pairing's request",
         connectMessage(pairingText, request, kViewer),
         Uuid::generate(),
         4242,
         {kViewer}},
        {"the pairing in lower case",
         connectMessage(lowerCase(pairingText), request, kViewer),
         pairing,
         4242,
         {kViewer}},
        {"a pairing not served yet", connectMessage(pairingText, request, kViewer), pairing, 0, {kViewer}},
        {"an extra item",
         connectMessage(pairingText, request, kViewer) + "&port=1",
         pairing,
         4242,
         {kViewer}},
    };
    for (const auto& c : unanswered) {
        answer(c.url, c.pairing, c.port, c.allowed, viewer);
        work.finishAll();
        EXPECT_EQ(desktop.sent.count(), 0u) << c.what;
    }

    // The sender's own request is answered into its inbox, off the main thread, with its request
    // as it wrote it.
    answer(connectMessage(pairingText, lowerCase(request), kViewer), pairing, 4242, {kViewer}, viewer);
    EXPECT_EQ(desktop.sent.count(), 0u);
    ASSERT_EQ(work.pending(), 1u);
    work.finishAll();
    ASSERT_EQ(desktop.sent.count(), 1u);
    EXPECT_EQ(desktop.sent.at(0).url,
              "parley-spike-consumer://endpoint?port=4242&request=" + lowerCase(request));
    EXPECT_EQ(desktop.sent.at(0).target.identity, viewer.identity);
    EXPECT_EQ(desktop.sent.at(0).target.processIdentifier, 4242);
}

TEST(ParleyHandshake, AReplyWaitsBrieflyForItsConsumerToBeListedAndOnlyForThat) {
    ManualWork work;
    FakeDesktop desktop;
    auto collaborators = desktop.collaborators(work);
    collaborators.listingWait = std::chrono::milliseconds(300);
    ParleyHandshake handshake(collaborators);
    const auto answer = handshake.endpoints();
    const Uuid pairing = Uuid::generate();
    const auto ask = [&] {
        answer(connectMessage(pairing.toString(), Uuid::generate().toString(), kViewer), pairing, 4242,
               {kViewer}, verifiedApplication(kViewer, "TEAMB2"));
        work.finishAll();
    };

    // Not listed yet for the first tries: delivered once it is.
    desktop.failingSends = 3;
    ask();
    EXPECT_EQ(desktop.attempts, 4);
    EXPECT_EQ(desktop.sent.count(), 1u);

    // Never listed: given up once the wait is over.
    desktop.attempts = 0;
    desktop.failingSends = 1000;
    const auto began = std::chrono::steady_clock::now();
    ask();
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
    EXPECT_GT(desktop.attempts, 1);
    EXPECT_EQ(desktop.sent.count(), 1u);

    // Any other failure ends it at once.
    desktop.attempts = 0;
    desktop.failingSends = 1;
    desktop.sendFailure = ParleyError::permissionDenied;
    ask();
    EXPECT_EQ(desktop.attempts, 1);
    EXPECT_EQ(desktop.sent.count(), 1u);
}

TEST(ParleyHandshake, TheOfferGoesToTheProvedCompanionAndNothingGoesOutOnceTheHandshakeIsGone) {
    ManualWork work;
    FakeDesktop desktop;
    auto handshake = std::make_unique<ParleyHandshake>(desktop.collaborators(work));
    const auto offers = handshake->offers();
    const auto answer = handshake->endpoints();
    const Service::CompanionOffer offer{
        "/usr/share/applications/com.brindle.Tidewalk.desktop", companionIdentity(), kProgram,
        {"wharfside.docks.read", "wharfside.docks.observe"},    Uuid::generate(),    Uuid::generate()};

    offers(offer, {});
    ASSERT_EQ(desktop.launched.size(), 1u);
    EXPECT_EQ(desktop.launched[0].first, offer.application);
    EXPECT_EQ(desktop.launched[0].second, companionIdentity());
    ASSERT_EQ(desktop.sent.count(), 1u);
    EXPECT_EQ(desktop.sent.at(0).target.identity, companionIdentity());
    // The companion reads it as the offer made: its id, its scopes and the grant it replaces.
    const auto read = parley::IntegrationConnectionRequest::fromOffer(
        {desktop.sent.at(0).url, verifiedApplication(kProgram, "TEAMA1")});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, offer.requestID);
    EXPECT_EQ(read->scopes, offer.scopes);
    EXPECT_EQ(read->replacesID, offer.replacing);

    // A companion that cannot be proved, or an attempt given up meanwhile, is sent nothing.
    desktop.launchFailure = ParleyError::permissionDenied;
    EXPECT_EQ(failureOf([&] { offers(offer, {}); }), ParleyError::permissionDenied);
    desktop.launchFailure.reset();
    std::stop_source givenUp;
    givenUp.request_stop();
    EXPECT_THROW(offers(offer, givenUp.get_token()), parley::CancellationError);
    EXPECT_EQ(desktop.sent.count(), 1u);

    // Going, it waits for a delivery under way; afterwards nothing more is delivered.
    desktop.hold();
    auto delivering = std::async(std::launch::async, [&] { offers(offer, {}); });
    ASSERT_TRUE(desktop.waitUntilInside());
    auto going = std::async(std::launch::async, [&] { handshake.reset(); });
    EXPECT_EQ(going.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    desktop.release();
    going.get();
    delivering.get();
    EXPECT_EQ(desktop.sent.count(), 2u);
    const auto launches = desktop.launched.size();
    EXPECT_EQ(failureOf([&] { offers(offer, {}); }), ParleyError::unavailable);
    EXPECT_EQ(desktop.launched.size(), launches);
    const Uuid pairing = Uuid::generate();
    answer(connectMessage(pairing.toString(), Uuid::generate().toString(), kViewer), pairing, 4242, {kViewer},
           verifiedApplication(kViewer, "TEAMB2"));
    work.finishAll();
    EXPECT_EQ(desktop.sent.count(), 2u);
}

TEST(ParleyHandshake, TheHostTakesItsMessagesOffTheMainThreadAndAsksTheServiceForTheProvedIdentity) {
    ManualWork work;
    FakeDesktop desktop;
    ParleyHandshake handshake(desktop.collaborators(work));
    const auto host =
        handshake.hosts()(kProgram, [](Service::ConnectRequest, std::stop_token,
                                       std::function<void(Service::Outcome<parley::PairingRecord>)> done) {
            done({std::nullopt, std::make_exception_ptr(parley::makeError(ParleyError::permissionDenied))});
        });
    const auto viewer = verifiedApplication(kViewer, "TEAMB2");
    const auto key = parley::PairingKeyExchange::PrivateKey::generate();
    std::map<std::string, std::string> items = {{"consumer", kViewer},
                                                {"key", base64Encode(key.publicKey())},
                                                {"origin", ""},
                                                {"replacing", ""},
                                                {"request", Uuid::generate().toString()},
                                                {"scopes", parley::encodeScopes({"wharfside.docks.read"})}};
    const auto connect = [&] {
        return parley::messageURL("parley-spike-provider", "integration-connect", items);
    };

    host->handle({connect(), viewer});
    EXPECT_EQ(work.pending(), 1u);
    EXPECT_EQ(desktop.sent.count(), 0u);
    work.finishAll();
    // Its session answers into the sender's inbox from a thread of its own.
    ASSERT_TRUE(desktop.sent.waitFor(1));
    EXPECT_EQ(hostOf(desktop.sent.at(0).url), "integration-ready");
    EXPECT_EQ(itemsOf(desktop.sent.at(0).url).at("request"), items.at("request"));
    EXPECT_EQ(desktop.sent.at(0).target.identity, viewer.identity);
    // Once stopped, what was still on its way is dropped.
    items["request"] = Uuid::generate().toString();
    host->handle({connect(), viewer});
    host->stop();
    work.finishAll();
    EXPECT_EQ(desktop.sent.count(), 1u);

    // The approval the host asks from its thread is the service's, on the main thread, for the
    // identity the sender's signature proved.
    std::vector<Service::ConnectRequest> asked;
    const auto record = consumerRecord(1, companionIdentity(), "Tidewalk");
    const auto approval =
        ParleyHandshake::hostApproval([&](Service::ConnectRequest request, std::stop_token,
                                          std::function<void(Service::Outcome<parley::PairingRecord>)> done) {
            EXPECT_TRUE(platform::MainQueue::isMainThread());
            asked.push_back(std::move(request));
            done({record, nullptr});
        });
    const parley::IntegrationConnectionHost::Request request{
        verifiedApplication("com.brindle.Tidewalk", "TX4Q7LM2HZ"),
        {"wharfside.docks.read"},
        Uuid::generate(),
        Uuid::generate()};
    auto given = std::async(std::launch::async, [&] { return approval(request, {}); });
    ASSERT_TRUE(spinUntil(
        [&] { return given.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kPeerWait));
    EXPECT_EQ(given.get(), record);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].consumer, companionIdentity());
    EXPECT_EQ(asked[0].scopes, request.scopes);
    EXPECT_EQ(asked[0].replacesID, request.replacesID);
    EXPECT_EQ(asked[0].originRequestID, request.originRequestID);
}

// This test program as the program: signed as "com.corvane.wharfSide" of the team "TEAMA1", its
// inbox open for the provider scheme and handing what comes to the service, which serves two docks
// on loopback as the program sets it up, with a store in memory and the handshake over the fixture's
// applications. The companion is a copy of parley_companion_probe, a Parley application of its own.
class ParleyHandshakeOverTheInbox : public ::testing::Test {
  protected:
    ParleyHandshakeOverTheInbox() {
        auto program = signedBy(f.teamA);
        program.schemes = {std::string(parley::kProviderScheme)};
        f.writeEntry(f.user, kProgram, fs::read_symlink("/proc/self/exe"), program);
        fs::copy_file(PARLEY_COMPANION_PROBE, probe, fs::copy_options::overwrite_existing);
        fs::permissions(probe, fs::perms::owner_all);
        first = world.addDock({}, [](DockState& s) { s.setCustomName("First"); }).window.get();
        world.addDock({}, [](DockState& s) { s.setCustomName("Second"); });

        // The program's own wiring, with the pairings in memory instead of the keyring.
        auto c = ParleyServiceSetup::collaborators(desktop.platform, world.context, f.applications.get(),
                                                   &handshake);
        c.store = std::make_shared<parley::IntegrationStore>(persistence);
        c.consent = &consent;
        service = std::make_unique<Service>(std::move(c));
        inbox = std::make_unique<parley::ParleyInbox>(
            *f.applications, kProgram, std::vector<std::string>{std::string(parley::kProviderScheme)},
            [this](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
                service->handleIncomingURL(url, message);
            },
            [this](const platform::ProcessHandle& sender) { service->noteRefusedSender(sender); });
    }
    ~ParleyHandshakeOverTheInbox() override {
        inbox.reset();
        service.reset();
        spinUntil([] { return parley::HandlerCapacity::shared().retained() == 0; }, kPeerWait);
    }

    // Runs the probe as "com.brindle.Tidewalk", signed by `team`, in `mode` to its end; its lines.
    std::vector<std::string> runCompanion(const Team& team, const std::function<void()>& meanwhile = {},
                                          const QString& mode = "hide") {
        auto& companion = startCompanion(team, mode);
        if (meanwhile) meanwhile();
        EXPECT_TRUE(spinUntil([&] { return companion.state() == QProcess::NotRunning; }, 60000));
        std::vector<std::string> lines;
        std::istringstream output(companion.readAllStandardOutput().toStdString());
        for (std::string line; std::getline(output, line);) lines.push_back(line);
        return lines;
    }

    QProcess& startCompanion(const Team& team, const QString& mode = "hide") {
        f.writeEntry(f.system, "com.brindle.Tidewalk", probe, signedBy(team));
        return f.startPeer(probe, "com.brindle.Tidewalk", {"TEAMA1", mode});
    }

    AppsFixture f;
    platform::SimPlatform desktop = platform::makeSimPlatform();
    const fs::path probe = f.bin / "tidewalk";
    DockWorld world;
    CustomWindow* first = nullptr;
    std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
    FakeConsent consent;
    ParleyHandshake handshake{*f.applications, Service::BlockingWork::background()};
    std::unique_ptr<Service> service;
    std::unique_ptr<parley::ParleyInbox> inbox;
};

// The lines that begin with the word.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.starts_with(word + " "); });
    return found;
}

TEST_F(ParleyHandshakeOverTheInbox, TheCompanionProvedByItsSignatureConnectsUnaskedAndHidesADock) {
    service->start();
    ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }, kPeerWait));
    EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::notInstalled);

    // Named "com.brindle.Tidewalk" but signed by another team: asked about like any application,
    // and refused.
    const auto refused = runCompanion(f.teamB, [&] {
        ASSERT_TRUE(spinUntil([&] { return service->consentRequest().has_value(); }, 30000));
        EXPECT_EQ(service->consentRequest()->bundleID, "com.brindle.Tidewalk");
        EXPECT_EQ(service->consentRequest()->teamID, "TEAMB2");
        EXPECT_EQ(service->consentRequest()->label, "com.brindle.Tidewalk");
        service->resolveApproval(false);
    });
    EXPECT_EQ(refused, std::vector<std::string>{"failed permissionDenied"});
    EXPECT_TRUE(service->integrations().empty());
    EXPECT_EQ(service->status(), "");

    // Signed by the companion's team: saved without a question, as "Tidewalk".
    const Team companionTeam = f.makeTeam("TX4Q7LM2HZ");
    const int asked = consent.shown;
    const auto lines = runCompanion(companionTeam);
    EXPECT_EQ(consent.shown, asked);
    ASSERT_EQ(service->integrations().size(), 1u) << ::testing::PrintToString(lines);
    const auto& row = service->integrations()[0];
    EXPECT_EQ(row.label, "Tidewalk");
    EXPECT_TRUE(row.isTidewalk);
    EXPECT_EQ(service->status(), "Tidewalk access is saved. You can remove access here at any time.");
    ASSERT_EQ(persistence->stored.size(), 1u);
    EXPECT_EQ(persistence->stored[0].consumerIdentity, companionIdentity());
    service->refreshTidewalkAvailability();
    EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::available);

    // It learnt the port of its new pairing, read both docks, hid the first and was told once.
    EXPECT_EQ(linesWith(lines, "paired"),
              std::vector<std::string>{"paired " + row.id.toString() + " label=Tidewalk scopes=3"});
    EXPECT_EQ(linesWith(lines, "port"),
              std::vector<std::string>{"port " + std::to_string(service->endpoints().at(row.id))});
    EXPECT_EQ(linesWith(lines, "snapshot"), std::vector<std::string>{"snapshot revision=0 docks=2"});
    const auto docks = linesWith(lines, "dock");
    ASSERT_EQ(docks.size(), 2u);
    EXPECT_NE(docks[0].find(" name=First visible=1"), std::string::npos) << docks[0];
    EXPECT_NE(docks[1].find(" name=Second visible=1"), std::string::npos) << docks[1];
    EXPECT_EQ(linesWith(lines, "hidden"), std::vector<std::string>{"hidden revision=1 status=applied"});
    EXPECT_EQ(linesWith(lines, "event"),
              std::vector<std::string>{"event wharfside.docks.changed revision=2 docks=2 first-visible=0"});
    EXPECT_EQ(linesWith(lines, "events"), std::vector<std::string>{"events 1"});
    EXPECT_FALSE(first->isDockVisible);
}

TEST_F(ParleyHandshakeOverTheInbox, ConnectOffersTheCompanionAccessAndItsAnswerIsSavedUnasked) {
    const Team companionTeam = f.makeTeam("TX4Q7LM2HZ");
    const auto lines = runCompanion(
        companionTeam,
        [&] {
            ASSERT_TRUE(spinUntil(
                [&] { return f.applications->runningApplications("com.brindle.Tidewalk").size() == 1; },
                kPeerWait));
            service->start();
            ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }, kPeerWait));
            EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::available);
            service->connect(false, true, std::nullopt);
            EXPECT_TRUE(service->connecting());
            EXPECT_EQ(service->status(), "Connecting to Tidewalk…");
            ASSERT_TRUE(spinUntil([&] { return !service->connecting(); }, 30000));
        },
        "answer");
    EXPECT_EQ(consent.shown, 0);
    ASSERT_EQ(service->integrations().size(), 1u) << ::testing::PrintToString(lines);
    const auto& row = service->integrations()[0];
    EXPECT_EQ(row.label, "Tidewalk");
    EXPECT_TRUE(row.isTidewalk);
    EXPECT_EQ(row.scopes, (std::vector<std::string>{"wharfside.docks.observe", "wharfside.docks.read"}));
    EXPECT_EQ(service->status(), "Tidewalk access is saved. You can remove access here at any time.");
    // It answered the one offer with the scopes chosen, learnt its port and read the docks.
    const auto offered = linesWith(lines, "offer");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].ends_with(" scopes=2")) << offered[0];
    EXPECT_EQ(linesWith(lines, "paired"),
              std::vector<std::string>{"paired " + row.id.toString() + " label=Tidewalk scopes=2"});
    EXPECT_EQ(linesWith(lines, "snapshot"), std::vector<std::string>{"snapshot revision=0 docks=2"});
}

TEST_F(ParleyHandshakeOverTheInbox, ACompanionStartedWithTheUsersLoaderVariablesIsToldWhyAndAPlainOnePairs) {
    service->start();
    ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }, kPeerWait));
    const Team companionTeam = f.makeTeam("TX4Q7LM2HZ");
    // A library folder of the user's own, as a profile may set it, from which the companion loads a
    // library it needs: its messages are not proved, and the service knows it was the companion and
    // which variable to remove.
    const fs::path own = f.bin / "lib";
    fs::create_directories(own);
    ::chmod(own.c_str(), 0757);
    // The formatting library this program maps too, as the companion loads it.
    std::ifstream maps("/proc/self/maps");
    fs::path library;
    for (std::string line; library.empty() && std::getline(maps, line);)
        if (const auto at = line.find('/');
            at != std::string::npos && line.find("/libfmt.so.", at) != std::string::npos)
            library = line.substr(at);
    ASSERT_FALSE(library.empty());
    fs::copy_file(library, own / library.filename());
    // Under the name the program asks the loader for.
    if (library.filename() != "libfmt.so.9") fs::copy_file(library, own / "libfmt.so.9");
    f.extraPeerEnvironment = {{"LD_LIBRARY_PATH", own.string()}};
    auto& refused = startCompanion(companionTeam);
    EXPECT_TRUE(spinUntil([&] { return service->companionRefusal().has_value(); }, 30000));
    refused.kill();
    refused.waitForFinished();
    EXPECT_EQ(service->companionRefusal(),
              (Service::CompanionRefusal{platform::ForeignCode::mappedCode, {"LD_LIBRARY_PATH"}}));
    EXPECT_TRUE(service->integrations().empty());

    // Started plainly, while another user holds a silent connection to every listener the program
    // opens, it pairs, and the refusal is over.
    f.extraPeerEnvironment.clear();
    QProcess holder;
    holder.start("python3", {SILENT_HOLDER_SCRIPT, QString::number(::getpid())});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the holder did not start";
    const auto lines = runCompanion(companionTeam);
    holder.kill();
    holder.waitForFinished();
    ASSERT_EQ(service->integrations().size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesWith(lines, "snapshot"), std::vector<std::string>{"snapshot revision=0 docks=2"});
    EXPECT_FALSE(service->companionRefusal());
    const std::string held = holder.readAllStandardOutput().toStdString();
    EXPECT_NE(held.find("holding "), std::string::npos) << held;
}

// The lines of a session that went the whole way: paired, told its port, read the docks and hid one.
void expectWholeSession(const std::vector<std::string>& lines) {
    for (const char* word : {"paired", "port", "snapshot"})
        EXPECT_EQ(linesWith(lines, word).size(), 1u) << word << ::testing::PrintToString(lines);
    const auto hidden = linesWith(lines, "hidden");
    ASSERT_EQ(hidden.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(hidden[0].ends_with(" status=applied")) << hidden[0];
}

TEST_F(ParleyHandshakeOverTheInbox, AnotherUsersHundredFalseStartsAtEveryListenerKeepNoCompanionOut) {
    service->start();
    ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }, kPeerWait));
    const Team companionTeam = f.makeTeam("TX4Q7LM2HZ");
    // As soon as the program listens for the pairing and then for the paired companion, another user
    // connects a hundred times to the port and sends the first byte of a TLS hello, or a record whose
    // lengths agree with a hello that holds nothing.
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"a hello's first byte", "16"},
        {"a hello of nothing", "160301000401000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess holder;
        holder.start("python3", {SILENT_HOLDER_SCRIPT, QString::number(::getpid()), "100", c.bytes});
        ASSERT_TRUE(holder.waitForReadyRead(30000))
            << "the holder did not start: " << holder.readAllStandardError().toStdString();
        const auto lines = runCompanion(companionTeam);
        holder.kill();
        holder.waitForFinished();
        expectWholeSession(lines);
        // Both the pairing's door and the paired server were flooded.
        const std::string held = holder.readAllStandardOutput().toStdString();
        std::size_t listeners = 0;
        for (auto at = held.find("holding "); at != std::string::npos; at = held.find("holding ", at + 1))
            ++listeners;
        EXPECT_GE(listeners, 2u) << held;
    }
}

TEST_F(ParleyHandshakeOverTheInbox, SilentConnectionsReopenedAtTheInboxKeepNoCompanionOut) {
    service->start();
    ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }, kPeerWait));
    const Team companionTeam = f.makeTeam("TX4Q7LM2HZ");
    // Four times as many as the inbox has places, each connecting again as soon as it is closed.
    const ConnectionFlood silent(
        4 * platform::MessageInbox::kMaximumConnections, f.inbox / (std::to_string(::getpid()) + ".sock"),
        [](int connection, const std::atomic<bool>& stopping) {
            // Until the inbox closes it: both ways shut.
            pollfd state{connection, 0, 0};
            while (!stopping && (::poll(&state, 1, 50) == 0 || !(state.revents & POLLHUP))) {
            }
        });
    ASSERT_TRUE(spinUntil(
        [&] { return silent.connections() > 4 * platform::MessageInbox::kMaximumConnections; }, 10000));
    const auto lines = runCompanion(companionTeam);
    const int reopened = silent.connections();
    expectWholeSession(lines);
    // They kept coming back all along.
    EXPECT_GT(reopened, 8 * platform::MessageInbox::kMaximumConnections);
}

}  // namespace
}  // namespace wharfside::testing
