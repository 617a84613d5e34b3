// The consumer's side of discoverable pairing with a fake delivery and pairing client, then both
// sides together in one process with the real pairing host and client.
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "DiscoveryTestSupport.h"
#include "parley/discovery/PairingDiscovery.h"

namespace wharfside::testing {
namespace {

using parley::PairingDiscovery;
using parley::PairingKeyExchange::PrivateKey;
namespace Pairing = parley::DiscoverablePairing;

// Plays the provider to a real PairingDiscovery: the fixture reads each request from the outbox,
// builds the reply with its own key and session and passes it to handle. discover and pair block
// until their reply or their deadline, so tests run them through std::async and answer or advance
// the timers from the test thread. A reply is matched by its request, which is why the sent
// message is read before the answer is made. The checks on a reply's items are also tested
// directly through readOffer and readReady. The last test joins a real host and a real consumer
// instead.
constexpr double kNow = 1714557600.0;
const fs::path kProviderEntry = "/apps/com.example.provider.desktop";

// Builds what a provider sends; fieldsOf reads the opposite direction, with the provider's scheme.
std::string consumerURL(std::string_view host, const std::map<std::string, std::string>& items) {
    return parley::messageURL(parley::kConsumerScheme, host, items);
}

// The fields of a message the consumer sent, by host.
std::map<std::string, std::string> fieldsOf(const std::string& url, std::string_view host,
                                            const std::set<std::string>& names) {
    // A message of another kind gives an empty map, so a field read with [] is an empty string and
    // one read with at() throws.
    return parley::parseURLMessage(url, parley::kProviderScheme, host, names)
        .value_or(std::map<std::string, std::string>{});
}

class PairingDiscoveryTest : public ::testing::Test {
  protected:
    // An offer for the request, as the host writes it, with one item changed when asked.
    std::map<std::string, std::string> offer(const std::string& request) const {
        // Ends 120 s after the fixture's fixed time, well within the 300 s a consumer accepts. The
        // request is written in whatever case the test passes.
        return {{"expires", Pairing::expiresText(kNow + 120)},
                {"key", base64Encode(providerKey.publicKey())},
                {"provider", kProviderID},
                {"request", request},
                {"session", session.toString()}};
    }

    // The request of the `index`th message sent, once it is sent.
    std::string sentRequest(std::size_t index, std::string_view host, const std::set<std::string>& names) {
        // The index counts all messages sent so far, from zero and whatever their host: after a
        // discovery at 0, the connect is at 1.
        EXPECT_TRUE(eventually([&] { return outbox.size() > index; }));
        const auto all = outbox.all();
        // EXPECT_TRUE does not end the function, so a message that never came must not be indexed.
        if (all.size() <= index) return {};
        return fieldsOf(all[index].url, host, names)["request"];
    }

    std::future<PairingDiscovery::Candidate> discovering() {
        // std::launch::async is needed, as a deferred task would send nothing until get. The
        // future's destructor waits for the task, so each discovery has to be answered or timed
        // out before the test ends.
        return std::async(std::launch::async,
                          [this] { return discovery.discover(kProviderEntry, kProviderID, kConsumerID); });
    }

    // A candidate got through a discovery.
    PairingDiscovery::Candidate discovered() {
        // Counted before the discovery starts: its message can be out before the next line runs.
        const auto index = outbox.size();
        auto waiting = discovering();
        const auto request = sentRequest(index, Pairing::kDiscoverHost, Pairing::kDiscoverNames);
        // The reply goes in from this thread and ends the wait on the other one.
        discovery.handle(consumerURL(Pairing::kAvailableHost, offer(request)));
        return waiting.get();
    }

    // Waits are armed on their own threads; time moves once the `count`th is.
    void advanceOnce(std::size_t count, double seconds) {
        // The count must match exactly, so this also shows that earlier waits are no longer armed.
        ASSERT_TRUE(eventually([&] { return timers->armed() == count; }));
        timers->advance(seconds);
    }

    // Never advanced in these tests; deadlines run on `timers`, while offers are judged by this
    // clock.
    platform::sim::ManualClock clock{Date::fromUnixSeconds(kNow)};
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    Outbox outbox;
    // The provider's half of the key agreement. Tests use its private part to derive what a real
    // host would.
    PrivateKey providerKey = PrivateKey::generate();
    Uuid session = Uuid::generate();
    std::mutex lock;
    std::vector<parley::PairingInvitation> invitations;
    parley::PairingRecord answer =
        pairingRecord(parley::PairingCredential::random(), {"wharfside.docks.read"});
    // The last member, so it is destroyed before those its collaborators use. The pair hook keeps
    // the invitation and answers at once, without a network.
    PairingDiscovery discovery{PairingDiscovery::Collaborators{
        .send = [this](const std::string& url, const fs::path& application) { outbox.add(url, application); },
        .timers = timers,
        .clock = clock,
        .pair =
            [this](const parley::PairingInvitation& invitation, std::stop_token) {
                // pair runs on the std::async thread, not on the test's.
                std::lock_guard guard(lock);
                invitations.push_back(invitation);
                return answer;
            }}};
};

TEST_F(PairingDiscoveryTest, ADiscoverySendsNothingForBadIdentifiersOrLocations) {
    EXPECT_EQ(outcomeOf([&] { discovery.discover(kProviderEntry, "com.example_provider", kConsumerID); }),
              "invalidInvitation");
    EXPECT_EQ(outcomeOf([&] { discovery.discover(kProviderEntry, kProviderID, ""); }), "invalidInvitation");
    // A relative location is refused with another outcome than a bad identifier.
    EXPECT_EQ(outcomeOf([&] { discovery.discover("apps/provider.desktop", kProviderID, kConsumerID); }),
              "busy");
    std::stop_source stopped;
    // Stopped before the call begins, so the discovery must throw before it sends anything.
    stopped.request_stop();
    EXPECT_THROW(discovery.discover(kProviderEntry, kProviderID, kConsumerID, stopped.get_token()),
                 parley::CancellationError);
    EXPECT_EQ(outbox.size(), 0u);
}

// The offer's fields become the candidate's, apart from the location, which is the one the caller
// passed in and is not taken from the message.
TEST_F(PairingDiscoveryTest, AnOfferBecomesTheCandidateOfTheProvidersSession) {
    auto waiting = discovering();
    const auto request = sentRequest(0, Pairing::kDiscoverHost, Pairing::kDiscoverNames);
    const auto sent = outbox.all().front();
    EXPECT_EQ(sent.applicationURL, kProviderEntry);
    EXPECT_EQ(fieldsOf(sent.url, Pairing::kDiscoverHost, Pairing::kDiscoverNames)["callback"], kConsumerID);
    ASSERT_TRUE(Uuid::parse(request));
    // Parsing and writing it again changes nothing, so the request is sent in upper case.
    EXPECT_EQ(request, Uuid::parse(request)->toString());

    // Ending exactly 300 s ahead: the longest offer a host makes.
    auto fields = offer(lowerCaseCopy(request));
    fields["expires"] = Pairing::expiresText(kNow + 300);
    // The request comes back in lower case and still finds its wait, so the two are compared as
    // UUIDs and not as text.
    discovery.handle(consumerURL(Pairing::kAvailableHost, fields));
    const auto candidate = waiting.get();
    EXPECT_EQ(candidate.id, session);
    EXPECT_EQ(candidate.applicationURL, kProviderEntry);
    EXPECT_EQ(candidate.providerBundleID, kProviderID);
    EXPECT_EQ(candidate.expiresAt, Date::fromUnixSeconds(kNow + 300));
    EXPECT_EQ(candidate.publicKey, providerKey.publicKey());
}

TEST_F(PairingDiscoveryTest, AnOffersItemsAreCheckedInTurn) {
    const std::string request = Uuid::generate().toString();
    // A key whose Base64 holds "+" and "/".
    const Bytes key(32, 0xFB);
    // Three bytes of 0xFB are the bits 111110 111111 101111 111011, that is 62, 63, 47 and 59, or
    // "+/v7" in Base64.
    const std::string standard = base64Encode(key);
    ASSERT_NE(standard.find_first_of("+/"), std::string::npos);
    std::string urlSafe = standard;
    std::replace(urlSafe.begin(), urlSafe.end(), '+', '-');
    std::replace(urlSafe.begin(), urlSafe.end(), '/', '_');
    struct Case {
        const char* name;
        const char* item;
        std::string value;
        const char* outcome;
    };
    // The end must lie after now and at most 300 s ahead. A readable time outside that gives
    // "invitationExpired", while text that cannot be read gives "invalidInvitation". The exponent
    // form 1.7145577e9 is 1714557700, 100 s ahead, so it passes.
    const Case cases[] = {
        {"300 s ahead", "expires", Pairing::expiresText(kNow + 300), ""},
        {"a key with + and /", "key", standard, ""},
        {"in exponent notation", "expires", "1.7145577e9", ""},
        {"later than 300 s ahead", "expires", Pairing::expiresText(kNow + 300.001), "invitationExpired"},
        {"now", "expires", Pairing::expiresText(kNow), "invitationExpired"},
        {"past", "expires", Pairing::expiresText(kNow - 1), "invitationExpired"},
        {"a leading space", "expires", " 1714557700", "invalidInvitation"},
        {"infinity", "expires", "inf", "invalidInvitation"},
        {"not a number", "expires", "nan", "invalidInvitation"},
        {"URL-safe Base64", "key", urlSafe, "invalidInvitation"},
        {"unpadded", "key", standard.substr(0, standard.size() - 1), "invalidInvitation"},
        {"31 bytes", "key", base64Encode(Bytes(31, 1)), "invalidInvitation"},
        {"33 bytes", "key", base64Encode(Bytes(33, 1)), "invalidInvitation"},
        {"the provider in other letters", "provider", "com.example.Provider", "invalidInvitation"},
        {"no UUID", "session", "session", "invalidInvitation"},
    };
    for (const auto& c : cases) {
        // A fresh offer for each row, so that the named item is the only one that differs from a
        // good offer.
        auto fields = offer(request);
        fields[c.item] = c.value;
        const auto url = consumerURL(Pairing::kAvailableHost, fields);
        EXPECT_EQ(
            outcomeOf([&] { PairingDiscovery::readOffer(url, kProviderEntry, kProviderID, clock.now()); }),
            c.outcome)
            << c.name;
    }
    // The item is valid in another message, but an offer must have exactly its five.
    auto sixItems = offer(request);
    sixItems["port"] = "80";
    EXPECT_EQ(outcomeOf([&] {
                  PairingDiscovery::readOffer(consumerURL(Pairing::kAvailableHost, sixItems), kProviderEntry,
                                              kProviderID, clock.now());
              }),
              "invalidInvitation");
}

// A wrong reply neither completes the wait nor fails it. If it did, a stray message could end a
// discovery before the real offer arrived.
TEST_F(PairingDiscoveryTest, AReplyThatIsNotTheOfferAwaitedLeavesTheWaitToItsDeadline) {
    auto waiting = discovering();
    const auto request = sentRequest(0, Pairing::kDiscoverHost, Pairing::kDiscoverNames);
    auto sixItems = offer(request);
    sixItems["port"] = "80";
    auto noEnd = offer(request);
    noEnd.erase("expires");
    // The first two carry the awaited request but the wrong items, the third has another request,
    // the fourth is a different kind of message, and the last two differ in scheme or in the case
    // of the host.
    const std::string ignored[] = {
        consumerURL(Pairing::kAvailableHost, sixItems),
        consumerURL(Pairing::kAvailableHost, noEnd),
        consumerURL(Pairing::kAvailableHost, offer(Uuid::generate().toString())),
        consumerURL(Pairing::kReadyHost,
                    {{"port", "80"}, {"request", request}, {"session", session.toString()}}),
        parley::messageURL(parley::kProviderScheme, Pairing::kAvailableHost, offer(request)),
        consumerURL("Pairing-Available", offer(request)),
    };
    for (const auto& url : ignored) discovery.handle(url);
    // The deadline counts from the moment the wait is armed, so time may not move earlier.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 1; }));
    timers->advance(9.9);
    // A short real wait, since a discovery that ended too early would do so on its own thread. 9.9
    // s and the 0.1 s below add up to the deadline of 10 s.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    timers->advance(0.1);
    EXPECT_EQ(outcomeOf([&] { waiting.get(); }), "timedOut");
    // Too late: nothing awaits it any more.
    discovery.handle(consumerURL(Pairing::kAvailableHost, offer(request)));
}

TEST_F(PairingDiscoveryTest, AtMostFourRepliesAreAwaited) {
    std::vector<std::future<PairingDiscovery::Candidate>> waits;
    for (int i = 0; i < 4; ++i) waits.push_back(discovering());
    // Both conditions are needed: the messages show that all four hold their places, the timers
    // that the advance below will reach all four.
    ASSERT_TRUE(eventually([&] { return outbox.size() == 4 && timers->armed() == 4; }));
    EXPECT_EQ(outcomeOf([&] { discovery.discover(kProviderEntry, kProviderID, kConsumerID); }), "busy");
    // The fifth call is refused before it sends.
    EXPECT_EQ(outbox.size(), 4u);
    timers->advance(10);
    for (auto& wait : waits) EXPECT_EQ(outcomeOf([&] { wait.get(); }), "timedOut");
    // Each wait removed its entry: a new one is sent.
    auto again = discovering();
    EXPECT_TRUE(eventually([&] { return outbox.size() == 5; }));
    // Exactly one armed wait: those of the first four are gone.
    advanceOnce(1, 10);
    EXPECT_EQ(outcomeOf([&] { again.get(); }), "timedOut");
}

// Covers the order of a pairing: derive and show the code, send the key, await the port, then pair
// with an invitation built from the agreed credential.
TEST_F(PairingDiscoveryTest, APairingShowsTheCodeSendsItsKeyAndPairsOnTheNamedPort) {
    const auto candidate = discovered();
    std::vector<std::string> shown;
    auto pairing = std::async(std::launch::async, [&] {
        return discovery.pair(candidate, kConsumerID,
                              [&](const std::string& code) { shown.push_back(code); });
    });
    // The discovery was message 0, so the connect is message 1.
    ASSERT_TRUE(eventually([&] { return outbox.size() == 2; }));
    const auto key = fieldsOf(outbox.all()[1].url, Pairing::kConnectHost, Pairing::kConnectNames);
    EXPECT_EQ(outbox.all()[1].applicationURL, kProviderEntry);
    EXPECT_EQ(key.at("callback"), kConsumerID);
    EXPECT_EQ(key.at("session"), session.toString());
    // The connect's request doubles as the identifier of the credential, so the provider's
    // derivation below needs it too.
    const auto credentialID = Uuid::parse(key.at("request"));
    ASSERT_TRUE(credentialID);
    EXPECT_EQ(key.at("request"), credentialID->toString());
    // The code is added before the send, and the outbox's mutex then makes it visible to this
    // thread, so no other lock is needed.
    ASSERT_EQ(shown.size(), 1u) << "shown before the key is sent";

    // The port with a plus sign and the request in lower case are both accepted; the session stays
    // as it was offered.
    discovery.handle(consumerURL(
        Pairing::kReadyHost,
        {{"port", "+8080"}, {"request", lowerCaseCopy(key.at("request"))}, {"session", session.toString()}}));
    EXPECT_EQ(pairing.get(), answer);

    // The provider derives the same credential and code from the consumer's key.
    const auto consumerKey = *base64Decode(key.at("key"));
    // The key pairs swap roles, but the transcript keeps its order with the provider's key first.
    // Swapping the two there would give another credential and code.
    const auto agreed = parley::PairingKeyExchange::derive(
        providerKey, consumerKey,
        Pairing::transcriptFields(providerKey.publicKey(), consumerKey, session, *credentialID, kProviderID,
                                  kConsumerID),
        *credentialID);
    EXPECT_EQ(shown[0], agreed.verificationCode);
    EXPECT_TRUE(std::regex_match(shown[0], std::regex("[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}")));
    // Read without the lock, because pairing.get() has returned and the hook is done.
    ASSERT_EQ(invitations.size(), 1u);
    // The port is the one from the ready message, while the end is still the offer's: pairing does
    // not extend the session.
    EXPECT_EQ(invitations[0],
              parley::PairingInvitation(agreed.credential, 8080, kProviderID, candidate.expiresAt));
}

TEST_F(PairingDiscoveryTest, AReadyMessageIsChecked) {
    const auto candidate = discovered();
    // The request is random because readReady does not compare it; matching a reply to its wait is
    // done before, in handle.
    const auto ready = [&](const std::string& port, const std::string& sessionText) {
        return consumerURL(
            Pairing::kReadyHost,
            {{"port", port}, {"request", Uuid::generate().toString()}, {"session", sessionText}});
    };
    const std::string upper = session.toString();
    // The session must equal the candidate's in its upper-case text, so the same UUID in lower
    // case is refused. Ports follow the rules of readPort.
    const std::pair<std::string, const char*> cases[] = {
        {ready("80", upper), ""},
        {ready("+80", upper), ""},
        {ready("80", lowerCaseCopy(upper)), "invalidInvitation"},
        {ready("80", Uuid::generate().toString()), "invalidInvitation"},
        {ready("0", upper), "invalidInvitation"},
        {ready("65536", upper), "invalidInvitation"},
        {ready("80a", upper), "invalidInvitation"},
        {ready("80", upper) + "&extra=1", "invalidInvitation"},
    };
    for (const auto& [url, outcome] : cases)
        EXPECT_EQ(outcomeOf([&] { PairingDiscovery::readReady(url, candidate); }), outcome) << url;
}

TEST_F(PairingDiscoveryTest, OnePairingRunsAtATimeAndAnOfferNeverEndsItsWait) {
    const auto candidate = discovered();
    // No function to show the code is given, which pair accepts.
    auto first =
        std::async(std::launch::async, [&] { return discovery.pair(candidate, kConsumerID, nullptr); });
    const auto request = sentRequest(1, Pairing::kConnectHost, Pairing::kConnectNames);
    // Refused at once, and the first pairing keeps waiting.
    EXPECT_EQ(outcomeOf([&] { discovery.pair(candidate, kConsumerID, nullptr); }), "busy");
    // An offer for the request that awaits "pairing-ready".
    discovery.handle(consumerURL(Pairing::kAvailableHost, offer(request)));
    // The wait of the earlier discovery is over, so the pairing's is the only one armed. The offer
    // just handled has the right request but is not the kind of message awaited.
    advanceOnce(1, 9.9);
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    timers->advance(0.1);
    EXPECT_EQ(outcomeOf([&] { first.get(); }), "timedOut");

    // Over, by failure: the next one runs; refused ones do not hold it.
    EXPECT_EQ(outcomeOf([&] { discovery.pair(candidate, "com.example_consumer", nullptr); }),
              "invalidInvitation");
    auto ended = candidate;
    // An end equal to now already counts as expired, as it does for an offer.
    ended.expiresAt = clock.now();
    EXPECT_EQ(outcomeOf([&] { discovery.pair(ended, kConsumerID, nullptr); }), "invitationExpired");
    auto broken = candidate;
    broken.publicKey = Bytes(31, 1);
    // A key of 31 bytes fails in the key agreement, with another kind of exception. That path has
    // to give up the pairing's place as well, or the next one would be "busy".
    EXPECT_THROW(discovery.pair(broken, kConsumerID, nullptr), parley::CryptoError);
    auto second =
        std::async(std::launch::async, [&] { return discovery.pair(candidate, kConsumerID, nullptr); });
    // Index 2 follows directly on the first connect, so none of the refused pairings sent a
    // message.
    const auto next = sentRequest(2, Pairing::kConnectHost, Pairing::kConnectNames);
    discovery.handle(consumerURL(Pairing::kReadyHost,
                                 {{"port", "80"}, {"request", next}, {"session", session.toString()}}));
    EXPECT_EQ(second.get(), answer);
}

// Both sides in one process: the host's messages go to the consumer's `handle`, the consumer's to the
// host's as from the proved consumer; the real pairing host and client pair over loopback TLS.
TEST(DiscoverablePairing, BothSidesAgreeOnTheCodeAndTheConsumerGetsItsRecord) {
    // The two sides refer to each other, so the provider captures this pointer while it is still
    // empty. It is set before the first message can flow, and the provider, declared later, is
    // destroyed first.
    std::unique_ptr<PairingDiscovery> consumer;
    // Timers, clock and startHost are not given, so the host runs with its defaults.
    parley::DiscoverablePairingHost provider(parley::DiscoverablePairingHost::Collaborators{
        .send = [&](const std::string& url, const fs::path&) { consumer->handle(url); },
        .callback = [](const std::string& id) -> std::optional<fs::path> {
            if (id == kConsumerID) return fs::path("/apps/consumer.desktop");
            return std::nullopt;
        }});
    consumer = std::make_unique<PairingDiscovery>(
        PairingDiscovery::Collaborators{.send = [&](const std::string& url, const fs::path&) {
            provider.handle(url, provedMessage(url, kConsumerID));
        }});
    const auto answer = pairingRecord(parley::PairingCredential::random(), {"wharfside.docks.read"});
    std::vector<std::string> approvedCodes;
    // The session has to be open before the discovery, which would otherwise get no offer.
    provider.start(kProviderID, std::set<std::string>{kConsumerID}, 60,
                   [&](const parley::DiscoverablePairingHost::Request& request, std::stop_token) {
                       EXPECT_EQ(request.consumerBundleID, kConsumerID);
                       approvedCodes.push_back(request.verificationCode);
                       return answer;
                   });
    std::string shown;
    // Needs no second thread: the offer comes back inside the consumer's own send, before discover
    // starts to wait. The wait must therefore be registered before the message goes out.
    const auto candidate = consumer->discover("/apps/provider.desktop", kProviderID, kConsumerID);
    // Returns after the provider's handler has answered, so approvedCodes can be read below.
    EXPECT_EQ(consumer->pair(candidate, kConsumerID, [&](const std::string& code) { shown = code; }), answer);
    ASSERT_EQ(approvedCodes.size(), 1u);
    EXPECT_EQ(approvedCodes[0], shown);
    // Three groups of four hexadecimal digits and two hyphens: 12 + 2 = 14.
    EXPECT_EQ(shown.size(), 14u);
    // Ends the session while the record and the list of codes, which its handler refers to, still
    // exist.
    provider.cancel();
}

}  // namespace
}  // namespace wharfside::testing
