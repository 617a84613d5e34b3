// The provider's side of discoverable pairing with a fake delivery: what a session takes, which
// messages it answers and counts, the agreed credential handed to a real pairing host, and how the
// hand-off and the session's end wind up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "DiscoveryTestSupport.h"
#include "parley/messaging/PairingClient.h"

namespace wharfside::testing {
namespace {

using parley::DiscoverablePairingHost;
using parley::PairingHost;
using parley::PairingInvitation;
using parley::PairingKeyExchange::PrivateKey;
namespace Pairing = parley::DiscoverablePairing;

// Drives a real DiscoverablePairingHost with URL messages and reads its replies from an Outbox,
// while delivery, the list of running applications, the clock and the timers are fakes. A test
// opens a session, sends a discovery to learn the session's identifier and key, then sends a
// connect. Discoveries are answered before handle returns, but the hand-off after a connect runs
// on another thread, so its results are awaited with eventually. The fixture's startHost hook
// starts the real pairing host, keeps its invitation and can park the hand-off at a gate. Clock
// and timers move separately: the clock decides whether a session has lapsed, a timer winds it up.
std::string providerURL(std::string_view host, const std::map<std::string, std::string>& items) {
    return parley::messageURL(parley::kProviderScheme, host, items);
}

// Takes the request as text, not as a Uuid, so that a test can send it in lower case or malformed.
std::string discoverURL(const std::string& request, const std::string& callback = kConsumerID) {
    return providerURL(Pairing::kDiscoverHost, {{"callback", callback}, {"request", request}});
}

// Encodes whatever bytes it gets, so keys of 31 or 33 bytes can be sent as well; a key with broken
// Base64 has to be built with providerURL directly.
std::string connectURL(const std::string& request, const std::string& session, const Bytes& key,
                       const std::string& callback = kConsumerID) {
    return providerURL(
        Pairing::kConnectHost,
        {{"callback", callback}, {"key", base64Encode(key)}, {"request", request}, {"session", session}});
}

class DiscoverablePairingHostTest : public ::testing::Test {
  protected:
    // The gate opens first, so that a hand-off still parked in startHost, after a failed assertion
    // for instance, can run on while the host is cancelled and destroyed.
    ~DiscoverablePairingHostTest() override {
        gate.open();
        host.cancel();
    }

    // Starts a session whose handler notes the request and approves it with `answer`. The default
    // of 300 s is the longest lifetime a start accepts, and without a set of callbacks both
    // running applications are answered. Whatever start throws passes through to the caller.
    Date open(double lifetime = 300, std::optional<std::set<std::string>> callbacks = std::nullopt) {
        return host.start(kProviderID, std::move(callbacks), lifetime,
                          [this](const DiscoverablePairingHost::Request& request, std::stop_token) {
                              // The handler is called from the pairing host's side while the test
                              // thread may be reading the list through approved().
                              std::lock_guard guard(lock);
                              approvals.push_back(request);
                              return answer;
                          });
    }

    // As the inbox hands it on from the application "callback" names (the consumer's, else).
    void deliver(const std::string& url) {
        // A URL without "callback=" keeps the consumer as its sender, so such a message is ignored
        // for the item it lacks and not for want of a proof.
        std::string sender = kConsumerID;
        if (const auto at = url.find("callback="); at != std::string::npos) {
            const auto from = at + std::string("callback=").size();
            // When "callback" is the last item, find gives npos, and npos - from is still longer
            // than what remains, so substr takes everything to the end. The text is taken raw,
            // without percent-decoding.
            sender = url.substr(from, url.find('&', from) - from);
        }
        // The proof names the very URL that is handed over; tests that need the two to differ call
        // handle themselves.
        host.handle(url, provedMessage(url, sender));
    }

    // The offer a discovery gets: its fields, read as the consumer reads them.
    std::map<std::string, std::string> discover(const std::string& request = Uuid::generate().toString()) {
        // Counting from the present number lets a test discover again after earlier offers.
        const auto before = outbox.count(Pairing::kAvailableHost);
        deliver(discoverURL(request));
        EXPECT_EQ(outbox.count(Pairing::kAvailableHost), before + 1);
        // An offer that does not parse becomes an empty map, so the caller's at() throws where a
        // missing field is read.
        return outbox.last(Pairing::kAvailableHost, Pairing::kAvailableNames)
            .value_or(std::map<std::string, std::string>{});
    }

    // Gives the newest "pairing-ready" since the fixture was made. The outbox is not emptied
    // between sessions, so after a first pairing this keeps its value and cannot show that a
    // second one failed.
    std::optional<std::map<std::string, std::string>> ready() const {
        return outbox.last(Pairing::kReadyHost, Pairing::kReadyNames);
    }

    // Returns a copy made under the lock, which can be examined while the handler goes on adding.
    std::vector<DiscoverablePairingHost::Request> approved() {
        std::lock_guard guard(lock);
        return approvals;
    }

    // Begins at the real time and then stands still until a test advances it, so the ends of
    // sessions can be compared exactly.
    platform::sim::ManualClock clock{platform::Clock::system().now()};
    // Not tied to `clock`: advancing the clock alone makes a session lapse without firing its
    // wind-up, and advancing the timers alone does the reverse.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    Outbox outbox;
    // What the callback lookup finds. "com.example.absent" is left out on purpose and stands for a
    // consumer that is not running.
    std::map<std::string, fs::path> running{{kConsumerID, "/apps/com.example.consumer.desktop"},
                                            {"com.example.other", "/apps/com.example.other.desktop"}};
    // Holds the hand-off after its pairing host started, when asked to.
    bool holdHandOff = false;
    Gate gate;
    std::optional<PairingInvitation> handedOff;
    std::mutex lock;
    std::vector<DiscoverablePairingHost::Request> approvals;
    // The record the handler grants. A client that paired must get an equal one back, which shows
    // that the answer travelled the whole way.
    parley::PairingRecord answer =
        pairingRecord(parley::PairingCredential::random(), {"wharfside.docks.read"});
    // Has to stay the last member: its collaborators capture `this` and use the members above, and
    // members are destroyed in reverse order, so the host goes before anything it calls on.
    DiscoverablePairingHost host{DiscoverablePairingHost::Collaborators{
        .send = [this](const std::string& url, const fs::path& application) { outbox.add(url, application); },
        .callback = [this](const std::string& id) -> std::optional<fs::path> {
            const auto found = running.find(id);
            if (found == running.end()) return std::nullopt;
            return found->second;
        },
        .timers = timers,
        .clock = clock,
        .startHost =
            [this](PairingHost& pairingHost, const parley::PairingCredential& credential,
                   const std::string& provider, double lifetime, PairingHost::Handler handler,
                   std::stop_token cancellation) {
                // The real start comes before the gate, so a parked hand-off already has a running
                // pairing host that a cancel must stop.
                auto invitation = pairingHost.start(credential, provider, lifetime, std::move(handler),
                                                    nullptr, cancellation);
                {
                    // Stored before the gate is entered: a test that has seen gate.entered() reach
                    // 1 may dereference handedOff.
                    std::lock_guard guard(lock);
                    handedOff = invitation;
                }
                // Waits outside the lock; a test that takes the lock while the hand-off is parked
                // would otherwise block.
                if (holdHandOff) gate.pass({});
                return invitation;
            }}};
};

// A lifetime must be above 0 and at most 300 s, a given set of callbacks must hold 1 to 64 valid
// identifiers, and the provider must be a valid identifier too.
TEST_F(DiscoverablePairingHostTest, ASessionTakesOnlyArgumentsWithinTheirBounds) {
    std::set<std::string> many;
    for (int i = 0; i < 65; ++i) many.insert("com.example.app" + std::to_string(i));
    // The set is in text order, so the first 64 of "app0" to "app64" leave out "com.example.app9",
    // not "app64".
    std::set<std::string> sixtyFour(many.begin(), std::next(many.begin(), 64));
    // The defaults fit a refused row, which then names just its lifetime and callbacks; accepted
    // rows spell out all five members.
    struct Case {
        const char* name;
        double lifetime;
        std::optional<std::set<std::string>> callbacks;
        std::string provider = kProviderID;
        bool accepted = false;
    };
    // The NaN row matters because comparisons such as NaN <= 0 and NaN > 300 are both false, so a
    // check that merely rejects values out of range would let it through.
    const Case cases[] = {
        {"no time", 0, std::nullopt},
        {"negative", -1, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
        {"above 300 s", 300.001, std::nullopt},
        {"300 s", 300, std::nullopt, kProviderID, true},
        {"no callbacks", 60, std::set<std::string>{}},
        {"65 callbacks", 60, many},
        {"64 callbacks", 60, sixtyFour, kProviderID, true},
        {"an underscore", 60, std::set<std::string>{"com.example_app"}},
        {"a space", 60, std::set<std::string>{"com.example app"}},
        {"an invalid provider", 60, std::nullopt, "com.example_provider"},
        {"no provider", 60, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto outcome = outcomeOf([&] {
            const auto ends = host.start(c.provider, c.callbacks, c.lifetime,
                                         [this](const auto&, std::stop_token) { return answer; });
            // Reached only when start did not throw, so refused rows skip these two checks. The
            // clock stands still, which makes the exact comparison possible.
            EXPECT_EQ(ends, clock.now().addingSeconds(c.lifetime)) << c.name;
            EXPECT_TRUE(host.isActive()) << c.name;
        });
        EXPECT_EQ(outcome, c.accepted ? "" : "invalidInvitation") << c.name;
        // A refused start leaves the host idle.
        EXPECT_EQ(host.isActive(), c.accepted) << c.name;
        // Without this the row after an accepted one would get "busy" instead of its own outcome.
        // After a refused start it finds nothing to end.
        host.cancel();
    }
}

// Walks through the states that refuse a start: open, lapsed, handing off and holding a pairing
// host. A cancel is what makes the host idle again here, since the timers are never advanced.
TEST_F(DiscoverablePairingHostTest, ANewSessionWaitsForCancelWhateverTheLastOneLedTo) {
    open(60);
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy") << "open";
    // One second past the 60 s by the clock. The timers did not move, so the session is over but
    // not yet wound up.
    clock.advance(61);
    EXPECT_FALSE(host.isActive());
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy") << "lapsed";
    host.cancel();

    open(60);
    holdHandOff = true;
    const auto offer = discover();
    const auto key = PrivateKey::generate().publicKey();
    deliver(connectURL(Uuid::generate().toString(), offer.at("session"), key));
    // Entered means that the pairing host has started but "pairing-ready" has not been sent.
    ASSERT_TRUE(eventually([&] { return gate.entered() == 1; }));
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy") << "handing off";
    gate.release();
    // Once ready is out the hand-off is finished, and from here the host is busy because it holds
    // the running pairing host.
    ASSERT_TRUE(eventually([&] { return ready().has_value(); }));
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy") << "held";
    host.cancel();
    // A second cancel on an idle host must be harmless.
    host.cancel();
    EXPECT_EQ(outcomeOf([&] { open(); }), "");
}

TEST_F(DiscoverablePairingHostTest, ADiscoveryIsAnsweredWithTheSessionsOffer) {
    const Date ends = open(120);
    // In lower case, to show that the offer repeats the text as it came. The "pairing-ready" of a
    // connect writes its request in upper case instead.
    const std::string request = lowerCaseCopy(Uuid::generate().toString());
    const auto offer = discover(request);
    const auto sent = outbox.all();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].applicationURL, running.at(kConsumerID));
    // This also fixes "expires" as the first item, so the comparisons below need to order just the
    // other four.
    EXPECT_TRUE(sent[0].url.starts_with("parley-spike-consumer://pairing-available?expires=")) << sent[0].url;
    // The items in ascending order of name.
    const std::string& url = sent[0].url;
    EXPECT_LT(url.find("&key="), url.find("&provider="));
    EXPECT_LT(url.find("&provider="), url.find("&request="));
    EXPECT_LT(url.find("&request="), url.find("&session="));

    EXPECT_EQ(offer.at("request"), request) << "echoed as received";
    EXPECT_EQ(offer.at("provider"), kProviderID);
    EXPECT_EQ(offer.at("expires"), Pairing::expiresText(ends.unixSeconds()));
    // Compared without a tolerance: the text must give back exactly the same double.
    EXPECT_EQ(Pairing::readExpires(offer.at("expires")), ends.unixSeconds());
    // 32 bytes make eleven groups of three, the last one padded, and 11 * 4 = 44 characters.
    EXPECT_EQ(offer.at("key").size(), 44u);
    EXPECT_EQ(base64Decode(offer.at("key")).value_or(Bytes{}).size(), 32u);
    const auto session = Uuid::parse(offer.at("session"));
    ASSERT_TRUE(session);
    EXPECT_EQ(offer.at("session"), session->toString()) << "upper case";

    // Another consumer, any number of times: the same session and key.
    deliver(discoverURL(Uuid::generate().toString(), "com.example.other"));
    // The newest offer is the answer to the second consumer, because discoveries are answered
    // before deliver returns.
    const auto other = outbox.last(Pairing::kAvailableHost, Pairing::kAvailableNames);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->at("session"), offer.at("session"));
    EXPECT_EQ(other->at("key"), offer.at("key"));
    EXPECT_EQ(outbox.all().back().applicationURL, running.at("com.example.other"));
}

// A session answers 32 discoveries. The 16 messages ignored first, 13 from the table and three
// with a wrong or missing proof, would leave room for just 16 answers if they counted.
TEST_F(DiscoverablePairingHostTest, IgnoredDiscoveriesDoNotCountAndTheThirtyThirdGetsNoReply) {
    // The absent consumer is among the session's callbacks, so its row can fail only because it
    // does not run; "com.example.other" runs but is not in the set.
    open(300, std::set<std::string>{kConsumerID, "com.example.absent"});
    const std::string request = Uuid::generate().toString();
    const std::string good = discoverURL(request);
    // Written by hand in the order messageURL uses, so that the variants built from it differ from
    // the good URL in their scheme, host, port or path alone.
    const std::string suffix = "?callback=" + std::string(kConsumerID) + "&request=" + request;
    // The scheme and host must match letter for letter, although URLs in general ignore case
    // there. A repeated item, an extra one, a missing one and one without a value are all refused.
    const std::string ignored[] = {
        good + "&extra=1",
        "parley-spike-provider://pairing-discover?request=" + request,
        good + "&request=" + request,
        "parley-spike-provider://pairing-discover?callback&request=" + request,
        discoverURL(std::string(513, 'a')),
        "parley-spike-provider://pairing-discover/" + suffix,
        "parley-spike-provider://pairing-discover:80" + suffix,
        "Parley-spike-provider://pairing-discover" + suffix,
        "parley-spike-provider://Pairing-Discover" + suffix,
        discoverURL("not-a-uuid"),
        discoverURL(request, "com.example_consumer"),
        // Not among the session's consumers, and one that does not run.
        discoverURL(request, "com.example.other"),
        discoverURL(request, "com.example.absent"),
    };
    for (const auto& url : ignored) {
        deliver(url);
        // No wait is needed before checking, since an answer would already be in the outbox.
        EXPECT_EQ(outbox.size(), 0u) << url;
    }
    // Only the proved sender that "callback" names is answered.
    host.handle(good, std::nullopt);
    host.handle(good, provedMessage(good, "com.example.other"));
    // Here the proved sender is right but the proof belongs to another URL, so a proof must cover
    // the message it comes with.
    host.handle(good, provedMessage(discoverURL(Uuid::generate().toString()), kConsumerID));
    EXPECT_EQ(outbox.size(), 0u);

    // The same request 32 times: repeats are answered like new ones, and each uses up one of the
    // 32.
    for (int i = 0; i < 32; ++i) deliver(good);
    EXPECT_EQ(outbox.count(Pairing::kAvailableHost), 32u);
    deliver(good);
    EXPECT_EQ(outbox.count(Pairing::kAvailableHost), 32u) << "the 33rd";

    host.cancel();
    open();
    deliver(good);
    // 32 from the first session plus one from the second, as the outbox keeps both.
    EXPECT_EQ(outbox.count(Pairing::kAvailableHost), 33u) << "a new session counts afresh";
}

// Follows a pairing to its end: the test plays the consumer, derives the credential itself and
// pairs with the real client on the port that was announced.
TEST_F(DiscoverablePairingHostTest, AConnectHandsTheAgreedCredentialToAPairingHost) {
    const Date ends = open(200);
    const auto offer = discover(lowerCaseCopy(Uuid::generate().toString()));
    const auto consumerKey = PrivateKey::generate();
    const Uuid request = Uuid::generate();
    const auto session = *Uuid::parse(offer.at("session"));
    // The connect carries a request of its own, unrelated to the discovery's. It becomes the
    // identifier of the credential, so both sides must feed the same UUID to the derivation.
    deliver(connectURL(lowerCaseCopy(request.toString()), offer.at("session"), consumerKey.publicKey()));

    ASSERT_TRUE(eventually([&] { return ready().has_value(); }));
    const auto fields = *ready();
    EXPECT_EQ(fields.at("request"), request.toString()) << "in upper case, whatever the connect used";
    EXPECT_EQ(fields.at("session"), offer.at("session"));
    EXPECT_EQ(outbox.all().back().applicationURL, running.at(kConsumerID));
    const auto port = Pairing::readPort(fields.at("port"));
    ASSERT_TRUE(port);
    // Inactive means that no more messages are answered. The pairing host goes on running, as the
    // client below shows.
    EXPECT_FALSE(host.isActive()) << "a session pairs one consumer";

    // The transcript as the consumer builds it, with the upper-case request: the same credential (the
    // pairing host's TLS identity derives from it) and the same code.
    const auto hostKey = *base64Decode(offer.at("key"));
    const auto fieldsOfTranscript = Pairing::transcriptFields(hostKey, consumerKey.publicKey(), session,
                                                              request, kProviderID, kConsumerID);
    // Both identifiers have 20 characters, so the size is 28 + 28 + 64 + 72 + 20 + 20 = 232 bytes.
    // A field added, dropped or encoded differently would change it.
    EXPECT_EQ(parley::PairingKeyExchange::transcript(fieldsOfTranscript).size(),
              7 * 4 + 28 + 64 + 72 + std::string(kProviderID).size() + std::string(kConsumerID).size());
    // Uses the consumer's private key and the host's public key, the mirror image of what the host
    // does, and must still arrive at the same secret.
    const auto agreed = parley::PairingKeyExchange::derive(consumerKey, hostKey, fieldsOfTranscript, request);
    // The client gets through only if the pairing host holds the same credential, so this one call
    // checks the port, the key agreement and the transcript together.
    EXPECT_EQ(parley::PairingClient::pair(PairingInvitation(agreed.credential, *port, kProviderID, ends), {},
                                          timers, clock),
              answer);
    const auto asked = approved();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].consumerBundleID, kConsumerID);
    // The code shown to the provider's user must equal the one the consumer computes, since people
    // compare the two.
    EXPECT_EQ(asked[0].verificationCode, agreed.verificationCode);
    EXPECT_TRUE(
        std::regex_match(asked[0].verificationCode, std::regex("[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}")));

    // The session is gone: nothing more is answered.
    const auto before = outbox.size();
    deliver(discoverURL(Uuid::generate().toString()));
    deliver(connectURL(Uuid::generate().toString(), offer.at("session"), consumerKey.publicKey()));
    EXPECT_EQ(outbox.size(), before);
}

// Ten connects that must not count come before the refused agreements. That is more than the eight
// attempts, so counting them would leave none for the final connect.
TEST_F(DiscoverablePairingHostTest, OnlyConnectsThatReachTheKeyAgreementUseUpTheEightAttempts) {
    const Bytes lowOrderKey(32, 0);  // the agreement refuses it
    const auto tryPairing = [&](int refusedAgreements) {
        open();
        const auto offer = discover();
        const auto session = offer.at("session");
        const auto key = PrivateKey::generate().publicKey();
        const std::string request = Uuid::generate().toString();
        // Unlike the request, the session must be in upper case exactly as offered. The last entry
        // is a good key without its padding, 43 characters instead of 44.
        const std::string uncounted[] = {
            connectURL(request, lowerCaseCopy(session), key),
            connectURL(request, session, Bytes(31, 7)),
            connectURL(request, session, Bytes(33, 7)),
            connectURL(request, Uuid::generate().toString(), key),
            connectURL("not-a-uuid", session, key),
            connectURL(request, session, key, "com.example.absent"),
            connectURL(request, session, key, "com.example_consumer"),
            providerURL(Pairing::kConnectHost, {{"callback", kConsumerID},
                                                {"key", base64Encode(key).substr(0, 43)},
                                                {"request", request},
                                                {"session", session}}),
        };
        for (const auto& url : uncounted) deliver(url);
        // The connect of a sender other than "callback", or of none.
        const auto good = connectURL(request, session, key);
        host.handle(good, provedMessage(good, "com.example.other"));
        host.handle(good, std::nullopt);
        for (int i = 0; i < refusedAgreements; ++i) deliver(connectURL(request, session, lowOrderKey));
        // Neither the ignored connects nor the refused keys end the session, even when all eight
        // attempts are gone.
        EXPECT_TRUE(host.isActive()) << "a refused key leaves the session open";
        deliver(connectURL(request, session, key));
    };

    tryPairing(7);
    EXPECT_TRUE(eventually([&] { return ready().has_value(); })) << "seven attempts used, the eighth pairs";
    // Stops the pairing host of the first round; otherwise the next open would throw "busy".
    host.cancel();

    const auto sent = outbox.size();
    tryPairing(8);
    EXPECT_TRUE(host.isActive()) << "the ninth is ignored";
    // The one extra message allowed is the second round's offer, so anything beyond it would be a
    // "pairing-ready". ready() is of no use here because it still returns the first round's
    // message.
    EXPECT_FALSE(eventually([&] { return outbox.size() > sent + 1; }, 0.5));
    // No client ever connected to the first round's pairing host, so neither round may have asked
    // for approval.
    EXPECT_TRUE(approved().empty());
}

// The pairing host is already running when the cancel comes, so the host has to stop it and must
// not announce its port.
TEST_F(DiscoverablePairingHostTest, ACancelDuringTheHandOffSendsNoReadyAndStopsThePairingHost) {
    open();
    holdHandOff = true;
    const auto offer = discover();
    const auto consumerKey = PrivateKey::generate();
    deliver(connectURL(Uuid::generate().toString(), offer.at("session"), consumerKey.publicKey()));
    ASSERT_TRUE(eventually([&] { return gate.entered() == 1; }));
    // Returns while the hand-off is still parked; if it waited for the hand-off, the release below
    // would never be reached.
    host.cancel();
    gate.release();
    EXPECT_FALSE(eventually([&] { return ready().has_value(); }, 0.5));
    // Copied under the lock. The hook stored it before it entered the gate, so it is set by now.
    const auto invitation = [&] {
        std::lock_guard guard(lock);
        return *handedOff;
    }();
    // The credential and port are the real ones, so the pairing can fail only because nobody
    // serves them any longer. Which error it is does not matter.
    EXPECT_NE(outcomeOf([&] { parley::PairingClient::pair(invitation, {}, timers, clock); }), "");
    EXPECT_TRUE(approved().empty());
    EXPECT_EQ(outcomeOf([&] { open(); }), "") << "idle again";
}

TEST_F(DiscoverablePairingHostTest, ASessionThatEndsDuringTheHandOffSendsNoReady) {
    open(30);
    holdHandOff = true;
    const auto offer = discover();
    deliver(connectURL(Uuid::generate().toString(), offer.at("session"), PrivateKey::generate().publicKey()));
    ASSERT_TRUE(eventually([&] { return gate.entered() == 1; }));
    // Exactly the lifetime: a session is over at its end, not just after it. The timers stay put,
    // so nothing is wound up and the host remains busy.
    clock.advance(30);
    gate.release();
    EXPECT_FALSE(eventually([&] { return ready().has_value(); }, 0.5));
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy") << "held until cancelled or the expiry";
}

TEST_F(DiscoverablePairingHostTest, TheEndOfTheLifetimeWindsUpTheSessionAndItsPairingHost) {
    open(60);
    // The wait is armed on a thread of its own. Advancing the timers before that would be lost on
    // it, and the session would outlive the 60 s.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 1; }));
    timers->advance(59.9);
    EXPECT_TRUE(host.isActive());
    timers->advance(0.1);
    // Retries until the wind-up is done. The attempt that succeeds opens the second session, which
    // the rest of the test uses.
    ASSERT_TRUE(eventually([&] { return outcomeOf([&] { open(60); }).empty(); })) << "idle at its end";

    // A session that paired: its pairing host is stopped at the session's end, mid-exchange or not.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 1; }));
    const auto offer = discover();
    const auto consumerKey = PrivateKey::generate();
    const Uuid request = Uuid::generate();
    deliver(connectURL(request.toString(), offer.at("session"), consumerKey.publicKey()));
    ASSERT_TRUE(eventually([&] { return ready().has_value(); }));
    timers->advance(60);
    // As above, success shows that the paired session was wound up. It also opens a third session,
    // which the destructor cancels.
    ASSERT_TRUE(eventually([&] { return outcomeOf([&] { open(); }).empty(); }));
    const auto port = *Pairing::readPort(ready()->at("port"));
    const auto hostKey = *base64Decode(offer.at("key"));
    const auto agreed = parley::PairingKeyExchange::derive(
        consumerKey, hostKey,
        Pairing::transcriptFields(hostKey, consumerKey.publicKey(), *Uuid::parse(offer.at("session")),
                                  request, kProviderID, kConsumerID),
        request);
    // The clock never moved in this test and the invitation gets a fresh end, so the failure comes
    // from the stopped pairing host and not from an expired invitation.
    EXPECT_NE(outcomeOf([&] {
                  parley::PairingClient::pair(
                      PairingInvitation(agreed.credential, port, kProviderID, clock.now().addingSeconds(60)),
                      {}, timers, clock);
              }),
              "");
    EXPECT_TRUE(approved().empty());
}

}  // namespace
}  // namespace wharfside::testing
