// The provider's side of the connect handshake, with a fake sender and consumers that write their
// own connect messages and pair by hand over loopback TLS: what is dropped, the replay window and the
// limits, the transcript as received, the record handler's checks, stop and release.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ConnectionTestSupport.h"
#include "parley/apps/IntegrationConnectionHost.h"
#include "parley/core/ParleyError.h"
#include "parley/messaging/PairingClient.h"
#include "parley/pairing/ConnectionTranscript.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {
namespace {

using parley::AppIdentity;
using parley::IntegrationConnectionHost;
using parley::PairingRecord;
using parley::ParleyError;
using parley::PairingKeyExchange::PrivateKey;

// Drives IntegrationConnectionHost with consumers that build their connect messages by hand. A
// test passes a message to handle, finds the host's ready or error URL in the outbox and pairs on
// the port it names; the host then asks the approval callback for a record and hands it over.
// Sessions work on threads of their own, so their effects are awaited, while what handle settles
// before it returns is checked at once. Two times are moved separately: the clock ages the
// remembered requests, and the timers end the sessions.
constexpr const char* kHostProvider = "com.example.Provider";
constexpr const char* kHostConsumer = "com.example.Consumer";
const std::set<std::string> kAsked = {"wharfside.docks.read", "wharfside.docks.control"};

// A consumer that writes its own integration-connect and pairs on the ready's port with the
// credential it derives itself.
struct RawConsumer {
    PrivateKey key = PrivateKey::generate();
    Uuid request = Uuid::generate();
    parley::VerifiedApplication sender = verifiedApplication(kHostConsumer, "TEAMB2");
    // Members are initialised in order of declaration, and this one reads key and request, so it
    // must come after them. Tests alter the text here to break a rule; the request member stays as
    // it is, and replies are looked up by that.
    std::map<std::string, std::string> items = {{"consumer", kHostConsumer},
                                                {"key", base64Encode(key.publicKey())},
                                                {"origin", ""},
                                                {"replacing", ""},
                                                {"request", request.toString()},
                                                {"scopes", parley::encodeScopes(kAsked)}};

    std::string url() const {
        return parley::messageURL("parley-spike-provider", "integration-connect", items);
    }
    parley::AuthenticatedAppMessage message() const { return {url(), sender}; }

    // Derives the credential from the ready's key and session and this consumer's own items. The
    // host derives its own from what it received, so if the two transcripts differ in one field
    // the pairing fails; a record that comes back proves they agree.
    PairingRecord pair(const std::string& readyURL, std::shared_ptr<parley::TimerSource> timers,
                       const platform::Clock& clock) const {
        const auto ready = itemsOf(readyURL);
        const Bytes providerKey = *base64Decode(ready.at("key"));
        const parley::ConnectionTranscript transcript{
            .providerKey = providerKey,
            .consumerKey = key.publicKey(),
            .session = *Uuid::parse(ready.at("session")),
            .request = request,
            .providerBundleID = kHostProvider,
            .consumerBundleID = items.at("consumer"),
            .scopes = items.at("scopes"),
            .replacing = *parley::optionalUUID(items.at("replacing")),
            .origin = *parley::optionalUUID(items.at("origin"))};
        const parley::PairingInvitation invitation(
            transcript.credential(key, providerKey), *parley::readPort(ready.at("port")), kHostProvider,
            Date::fromUnixSeconds(*parley::readSeconds(ready.at("expires"))));
        return parley::PairingClient::pair(invitation, {}, std::move(timers), clock);
    }
};

class ConnectionHost : public ::testing::Test {
  protected:
    std::unique_ptr<IntegrationConnectionHost> makeHost(const std::string& providerBundleID) {
        return std::make_unique<IntegrationConnectionHost>(
            providerBundleID,
            [this](const IntegrationConnectionHost::Request& request, std::stop_token) {
                {
                    // The callback runs on another thread while the test's own is blocked in pair,
                    // hence the lock. It is let go before decide, which may throw.
                    std::lock_guard guard(lock);
                    asked.push_back(request);
                }
                PairingRecord record{.credential = parley::PairingCredential::random(),
                                     .providerBundleID = kHostProvider,
                                     .label = std::nullopt,
                                     .replacesID = request.replacesID,
                                     .scopes = request.scopes,
                                     .consumerIdentity = request.consumer.identity};
                if (decide) decide(record);
                return record;
            },
            IntegrationConnectionHost::Options{
                .send =
                    [this](const std::string& url, const parley::VerifiedApplication& target) {
                        // Fails just the ready, so that the integration-error after it can get
                        // through. It throws before add, so the failed ready never shows up in the
                        // outbox.
                        if (failReady && hostOf(url) == "integration-ready") parley::fail(*failReady);
                        sent.add(url, target);
                    },
                .timers = timers,
                .clock = clock});
    }

    // What went to the consumer of `request`; nothing when nothing did.
    std::optional<Outbox::Sent> replyTo(const Uuid& request) const {
        // Gives the first message for the request. When one is answered twice, busy and later
        // ready, the second has to be read by its place in the outbox.
        for (const auto& message : sent.all())
            if (itemsOf(message.url).at("request") == request.toString()) return message;
        return std::nullopt;
    }
    // Waits for the reply to the consumer and gives it.
    std::string awaitReply(const RawConsumer& consumer) const {
        std::optional<Outbox::Sent> reply;
        EXPECT_TRUE(eventually([&] { return (reply = replyTo(consumer.request)).has_value(); }));
        return reply ? reply->url : std::string();
    }
    // Ends every session by letting its pairing host's end pass (the clock stays, so the requests are
    // still remembered).
    void endSessions() {
        // Each session's end is a timer its pairing host arms on a thread of its own.
        EXPECT_TRUE(eventually([&] { return timers->armed() >= host->activeSessions(); }));
        // A session that armed its timer after this would miss the advance and keep its place,
        // hence the wait before it.
        timers->advance(120);
        EXPECT_TRUE(eventually([&] { return host->activeSessions() == 0; }));
    }

    std::mutex lock;
    platform::sim::ManualClock clock{platform::Clock::system().now()};
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    Outbox sent;
    std::vector<IntegrationConnectionHost::Request> asked;
    std::function<void(PairingRecord&)> decide;
    std::optional<ParleyError> failReady;
    // Must stay the last member: its initialiser uses the timers and the clock, and being
    // destroyed first, it is gone before the outbox and the lock its callbacks use.
    std::unique_ptr<IntegrationConnectionHost> host = makeHost(kHostProvider);
};

TEST_F(ConnectionHost, AnswersReadyAndHandsOverTheApprovedRecordToThatConsumer) {
    const RawConsumer consumer;
    host->handle(consumer.message());
    EXPECT_EQ(host->recentRequests(), 1u);
    const auto ready = awaitReply(consumer);
    ASSERT_EQ(hostOf(ready), "integration-ready");
    EXPECT_EQ(replyTo(consumer.request)->target.identity, consumer.sender.identity);
    // Items in ascending order of name, the key as 44 characters, the end 120 s ahead.
    EXPECT_TRUE(ready.starts_with("parley-spike-consumer://integration-ready?expires="));
    const auto items = itemsOf(ready);
    // 32 key bytes make eleven groups of up to three, and 11 times 4 is 44 characters.
    EXPECT_EQ(items.at("key").size(), 44u);
    EXPECT_NE(items.at("expires").find('.'), std::string::npos);
    EXPECT_DOUBLE_EQ(*parley::readSeconds(items.at("expires")), clock.now().addingSeconds(120).unixSeconds());
    EXPECT_EQ(Uuid::parse(items.at("session"))->toString(), items.at("session"));
    EXPECT_EQ(host->activeSessions(), 1u);

    // Empty "replacing" and "origin" are none, and the transcript's last two fields carry nothing:
    // the consumer derives the same credential with them empty.
    const auto record = consumer.pair(ready, timers, clock);
    EXPECT_EQ(record.scopes, kAsked);
    EXPECT_EQ(record.consumerIdentity, consumer.sender.identity);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].consumer.identity, consumer.sender.identity);
    EXPECT_EQ(asked[0].scopes, kAsked);
    EXPECT_EQ(asked[0].replacesID, std::nullopt);
    EXPECT_EQ(asked[0].originRequestID, std::nullopt);
    EXPECT_TRUE(eventually([&] { return host->activeSessions() == 0; }));

    // A replacement and an offer are handed to the callback and bound into the transcript.
    RawConsumer answering;
    const Uuid replaced = Uuid::generate(), offer = Uuid::generate();
    answering.items["replacing"] = replaced.toString();
    answering.items["origin"] = offer.toString();
    host->handle(answering.message());
    // pair succeeds only if the host put the same two UUIDs into its transcript. The replacement
    // also comes back in the record, because the callback copies it there.
    EXPECT_EQ(answering.pair(awaitReply(answering), timers, clock).replacesID, replaced);
    EXPECT_EQ(asked.at(1).replacesID, replaced);
    EXPECT_EQ(asked.at(1).originRequestID, offer);
}

TEST_F(ConnectionHost, DropsWhatBreaksTheRulesWithoutAWord) {
    const auto scopesOf = [](const std::string& json) { return base64Encode(bytesFromString(json)); };
    std::string thirtyThree = "[";
    // Makes s0 to s32, all different, so the list breaks the limit on their number and not the
    // rule against repeats.
    for (int i = 0; i < 33; ++i) thirtyThree += (i ? ",\"s" : "\"s") + std::to_string(i) + "\"";
    thirtyThree += "]";
    // Keys of 31, 32 and 33 bytes all encode to 44 characters, with two, one and no padding signs,
    // so the length of the text cannot tell them apart. Cutting the 32-byte key to 43 characters
    // takes off its one padding sign. The scopes that are no Base64 have seven characters, which
    // is not a multiple of four.
    const struct {
        const char* what;
        std::map<std::string, std::string> changes;
        std::vector<std::string> removed = {};
    } cases[] = {
        {"a consumer in other letter case", {{"consumer", "com.example.consumer"}}},
        {"another consumer than the sender", {{"consumer", "com.example.Other"}}},
        {"a key of 31 bytes", {{"key", base64Encode(Bytes(31, 1))}}},
        {"a key of 33 bytes", {{"key", base64Encode(Bytes(33, 1))}}},
        {"a key without its padding", {{"key", base64Encode(Bytes(32, 1)).substr(0, 43)}}},
        {"a repeated scope", {{"scopes", scopesOf(R"(["a","a"])")}}},
        {"33 scopes", {{"scopes", scopesOf(thirtyThree)}}},
        {"a scope of 129 bytes", {{"scopes", scopesOf("[\"" + std::string(129, 's') + "\"]")}}},
        {"no scopes", {{"scopes", scopesOf("[]")}}},
        {"scopes that are no Base64", {{"scopes", "WyJhIl0"}}},
        {"a request that is no UUID", {{"request", "R"}}},
        {"a replacement that is no UUID", {{"replacing", "x"}}},
        {"an origin that is no UUID", {{"origin", "x"}}},
        {"no origin", {}, {"origin"}},
        {"no replacing", {}, {"replacing"}},
        {"an extra item", {{"extra", ""}}},
    };
    for (const auto& c : cases) {
        RawConsumer consumer;
        for (const auto& [name, value] : c.changes) consumer.items[name] = value;
        // Removing an item is not the same as leaving it empty: an empty origin or replacing is
        // accepted as none, while a missing one drops the message.
        for (const auto& name : c.removed) consumer.items.erase(name);
        host->handle(consumer.message());
        // An accepted request is counted before handle returns, so zero needs no waiting: the
        // message was dropped and used up none of the 32 places.
        EXPECT_EQ(host->recentRequests(), 0u) << c.what;
    }
    const RawConsumer consumer;
    // The items are in order here. These three messages go wrong in the scheme, in the host and in
    // a fragment, which is refused even when empty.
    host->handle({parley::messageURL("parley-spike-consumer", "integration-connect", consumer.items),
                  consumer.sender});
    host->handle({parley::messageURL("parley-spike-provider", "connect", consumer.items), consumer.sender});
    host->handle({consumer.url() + "#", consumer.sender});
    EXPECT_EQ(host->recentRequests(), 0u);
    EXPECT_EQ(host->activeSessions(), 0u);
    EXPECT_EQ(sent.count(), 0u);

    // A host of a provider identifier that breaks the rules drops everything.
    for (const std::string& provider :
         {std::string(256, 'p'), std::string("com.example_Provider"), std::string()}) {
        auto broken = makeHost(provider);
        broken->handle(consumer.message());
        EXPECT_EQ(broken->recentRequests(), 0u) << provider;
    }
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(ConnectionHost, ARequestIsServedOnceWithinItsWindow) {
    const RawConsumer consumer;
    host->handle(consumer.message());
    awaitReply(consumer);
    host->handle(consumer.message());
    EXPECT_EQ(sent.count(), 1u);
    EXPECT_EQ(host->activeSessions(), 1u);

    // Once 120 s have passed and the session is gone, the same request is served again.
    endSessions();
    // The sessions are gone, so what still drops the request is the memory of it. That holds at
    // 119.9 s and ends with the next 0.1 s, at 120.
    clock.advance(119.9);
    host->handle(consumer.message());
    EXPECT_EQ(sent.count(), 1u);
    clock.advance(0.1);
    host->handle(consumer.message());
    EXPECT_TRUE(sent.waitFor(2));
    EXPECT_EQ(hostOf(sent.at(1).url), "integration-ready");
    EXPECT_EQ(host->recentRequests(), 1u);
}

TEST_F(ConnectionHost, ServesFourAtOnceAndThirtyTwoRequestsIn120Seconds) {
    std::vector<RawConsumer> consumers(5);
    for (const auto& consumer : consumers) host->handle(consumer.message());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hostOf(awaitReply(consumers[i])), "integration-ready");
    // Places are taken in the order of the handle calls, so the fifth is refused however late the
    // readies come. Unlike a message that breaks the rules, it gets an answer.
    const auto busy = itemsOf(awaitReply(consumers[4]));
    EXPECT_EQ(busy.at("error"), "busy");
    EXPECT_EQ(hostOf(replyTo(consumers[4].request)->url), "integration-error");
    EXPECT_EQ(host->recentRequests(), 4u);

    // Refused, it was not remembered: once a session has ended, the same request is served.
    host->handle(consumers[4].message());
    // Four readies and two busy errors. The count is read without waiting, so the second error
    // must be sent before handle returns.
    EXPECT_EQ(sent.count(), 6u);
    consumers[0].pair(replyTo(consumers[0].request)->url, timers, clock);
    EXPECT_TRUE(eventually([&] { return host->activeSessions() == 3; }));
    host->handle(consumers[4].message());
    ASSERT_TRUE(sent.waitFor(7));
    // Read by its place, the seventh message, because replyTo would still give this request's
    // first busy error.
    EXPECT_EQ(hostOf(sent.at(6).url), "integration-ready");
    EXPECT_EQ(host->recentRequests(), 5u);

    // 32 requests in 120 s, and the 33rd is busy with no session under way.
    endSessions();
    // Five are remembered, so the rounds add 4 six times, for 29, and then 3, for 32. Each round
    // ends its sessions to free the four places, while the clock stands still and nothing is
    // forgotten.
    for (std::size_t round = 0; host->recentRequests() < 32; ++round) {
        std::vector<RawConsumer> more(std::min<std::size_t>(4, 32 - host->recentRequests()));
        for (const auto& consumer : more) host->handle(consumer.message());
        for (const auto& consumer : more) EXPECT_EQ(hostOf(awaitReply(consumer)), "integration-ready");
        endSessions();
    }
    const RawConsumer late;
    host->handle(late.message());
    EXPECT_EQ(itemsOf(awaitReply(late)).at("error"), "busy");
    clock.advance(120);
    host->handle(late.message());
    EXPECT_TRUE(
        eventually([&] { return sent.all().back().url.find("integration-ready") != std::string::npos; }));
    // The clock had not moved since the first request, so the 120 s let all 32 lapse together, and
    // just the late one is left.
    EXPECT_EQ(host->recentRequests(), 1u);
}

TEST_F(ConnectionHost, ASessionWhoseConsumerEndedGivesUpItsPlaceAtOnce) {
    // Four consumers, each a process of its own that waits until it is ended.
    std::vector<RawConsumer> consumers(5);
    std::vector<pid_t> processes;
    const auto end = [](pid_t process) {
        ::kill(process, SIGKILL);
        ::waitpid(process, nullptr, 0);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        // The child does nothing but pause until it is killed. It must not return into the test,
        // or it would run the rest a second time.
        const pid_t child = ::fork();
        if (child == 0)
            for (;;) ::pause();
        processes.push_back(child);
        consumers[i].sender.processIdentifier = child;
        // Opened while the child is alive, so the handle stands for that very process. The fifth
        // consumer keeps the test process, which lives on.
        consumers[i].sender.process = platform::ProcessHandle::open(child);
    }
    for (std::size_t i = 0; i < 4; ++i) host->handle(consumers[i].message());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hostOf(awaitReply(consumers[i])), "integration-ready");
    // The first has gone without pairing: a newcomer takes its place instead of finding the host busy
    // until the session's end.
    end(processes[0]);
    // The place can come free only through the end of the process: no timer has been advanced and
    // nothing has paired.
    host->handle(consumers[4].message());
    EXPECT_EQ(hostOf(awaitReply(consumers[4])), "integration-ready");
    EXPECT_EQ(host->activeSessions(), 4u);
    // Its pairing host is closed: nothing pairs there any more.
    EXPECT_THROW(consumers[0].pair(replyTo(consumers[0].request)->url, timers, clock), std::exception);
    // Starts at 1, as the first child is already reaped and its number may belong to another
    // process by now.
    for (std::size_t i = 1; i < 4; ++i) end(processes[i]);
}

TEST_F(ConnectionHost, TheTranscriptTakesTheScopesTextAsItCame) {
    RawConsumer consumer;
    // Spaces, an escaped slash and an unsorted order: a host that parsed this and encoded it anew
    // for the transcript would get other text, thus another credential, and pair would fail. The
    // scopes in the record are the parsed ones, with the escaped slash read as a plain one.
    consumer.items["scopes"] = base64Encode(bytesFromString(R"([ "wharfside.docks.read" , "a\/b" ])"));
    host->handle(consumer.message());
    const auto record = consumer.pair(awaitReply(consumer), timers, clock);
    EXPECT_EQ(record.scopes, (std::set<std::string>{"a/b", "wharfside.docks.read"}));
}

TEST_F(ConnectionHost, TheRecordMustFitTheRequest) {
    // A row without an error expects the record to arrive: fewer scopes than asked are fine, one
    // more is not. The team row keeps the consumer's identifier and changes TEAMB2 to TEAMA1, so
    // both parts must match. The label of 129 bytes breaks a rule of the record itself, hence
    // invalidMessage and not permissionDenied.
    const struct {
        const char* what;
        std::function<void(PairingRecord&)> change;
        std::optional<ParleyError> error;
    } cases[] = {
        {"fewer scopes than asked", [](PairingRecord& r) { r.scopes = {"wharfside.docks.read"}; },
         std::nullopt},
        {"a scope not asked for", [](PairingRecord& r) { r.scopes.insert("wharfside.docks.observe"); },
         ParleyError::permissionDenied},
        {"no consumer", [](PairingRecord& r) { r.consumerIdentity.reset(); }, ParleyError::permissionDenied},
        {"the consumer's identifier of another team",
         [](PairingRecord& r) { r.consumerIdentity->teamID = "TEAMA1"; }, ParleyError::permissionDenied},
        {"a replacement the request did not name", [](PairingRecord& r) { r.replacesID = Uuid::generate(); },
         ParleyError::permissionDenied},
        {"another provider", [](PairingRecord& r) { r.providerBundleID = "com.example.Other"; },
         ParleyError::permissionDenied},
        {"a record that fails its own check", [](PairingRecord& r) { r.label = std::string(129, 'l'); },
         ParleyError::invalidMessage},
        {"the application's refusal", [](PairingRecord&) { parley::fail(ParleyError::busy); },
         ParleyError::busy},
    };
    for (const auto& c : cases) {
        // A session reads decide on its own thread, so it is changed only while none is under way;
        // the wait at the end of each round sees to that.
        decide = c.change;
        const RawConsumer consumer;
        host->handle(consumer.message());
        const auto ready = awaitReply(consumer);
        std::optional<PairingRecord> record;
        EXPECT_EQ(parleyFailureOf([&] { record = consumer.pair(ready, timers, clock); }), c.error) << c.what;
        if (!c.error) {
            EXPECT_EQ(record->scopes, std::set<std::string>{"wharfside.docks.read"});
        }
        EXPECT_TRUE(eventually([&] { return host->activeSessions() == 0; })) << c.what;
    }
}

TEST_F(ConnectionHost, AReadyThatCannotBeDeliveredIsAnsweredWithTheError) {
    failReady = ParleyError::ambiguousProvider;
    const RawConsumer consumer;
    host->handle(consumer.message());
    const auto error = itemsOf(awaitReply(consumer));
    EXPECT_EQ(error.at("error"), "ambiguousProvider");
    // The place is given up although nothing paired and no timer passed. Waiting here also keeps
    // the reset below from running while a session still reads failReady.
    EXPECT_TRUE(eventually([&] { return host->activeSessions() == 0; }));
    // The request stays remembered for its window.
    failReady.reset();
    host->handle(consumer.message());
    // With failReady cleared, serving the request again would send a ready, so a count of one
    // shows it was dropped as a replay. A request refused as busy is different: it is not
    // remembered and may be tried again.
    EXPECT_EQ(sent.count(), 1u);
    EXPECT_EQ(host->recentRequests(), 1u);
}

TEST_F(ConnectionHost, StopEndsEverySessionAndDropsWhatComesAfter) {
    std::vector<RawConsumer> consumers(2);
    for (const auto& consumer : consumers) host->handle(consumer.message());
    std::vector<std::string> readies;
    for (const auto& consumer : consumers) readies.push_back(awaitReply(consumer));
    host->stop();
    EXPECT_TRUE(host->stopped());
    // Read without waiting: no session may be left when stop returns. The remembered requests are
    // kept all the same.
    EXPECT_EQ(host->activeSessions(), 0u);
    EXPECT_EQ(host->recentRequests(), 2u);
    // The pairing hosts are closed.
    for (std::size_t i = 0; i < consumers.size(); ++i)
        EXPECT_NE(parleyFailureOf([&] { consumers[i].pair(readies[i], timers, clock); }), std::nullopt);
    const RawConsumer late;
    host->handle(late.message());
    EXPECT_EQ(sent.count(), 2u);
    EXPECT_EQ(host->recentRequests(), 2u);
    host->stop();
}

TEST_F(ConnectionHost, ReleasedWithSessionsUnderWayItEndsThemQuietly) {
    std::vector<RawConsumer> consumers(3);
    for (const auto& consumer : consumers) host->handle(consumer.message());
    // Just one ready is awaited, so the other sessions may be at any point, even before their
    // send, when the host goes.
    awaitReply(consumers[0]);
    host.reset();
    const auto count = sent.count();
    // The fixture shares ownership of the timer source, so it outlives the host. A timer left
    // behind by a session would fire here, and anything it sent would change the count taken after
    // the reset.
    timers->advance(120);
    EXPECT_EQ(sent.count(), count);
}

}  // namespace
}  // namespace wharfside::testing
