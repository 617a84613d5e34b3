// The consumer's side of the connect handshake with a fake launcher, sender and pairing: the connect
// message, the one reply it takes and from whom, the reading of integration-ready, the record it
// accepts, and offers in both directions.
#include <gtest/gtest.h>

#include <future>

#include "ConnectionTestSupport.h"
#include "parley/apps/IntegrationConnection.h"
#include "parley/core/ParleyError.h"
#include "platform/AsciiCase.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {
namespace {

using parley::AppIdentity;
using parley::IntegrationConnection;
using parley::IntegrationConnectionRequest;
using parley::PairingInvitation;
using parley::PairingRecord;
using parley::ParleyError;

// The bundle identifiers are also spelled out in the desktop entry below and in the URL prefixes
// that the tests compare, so a change here has to be made there too.
constexpr const char* kProviderID = "com.example.Provider";
constexpr const char* kConsumerID = "com.example.Consumer";
const AppIdentity kProviderIdentity{kProviderID, "TEAMA1"};
const std::filesystem::path kProviderDesktopEntry = "/usr/share/applications/com.example.Provider.desktop";

// What a finished connect gave.
struct Outcome {
    // At most one of the three is set: record when connect returns, error when it throws an
    // MCPHostError, cancelled when it throws a CancellationError. Any other exception comes out of
    // the future's get().
    std::optional<PairingRecord> record;
    std::optional<ParleyError> error;
    bool cancelled = false;
};

// connect blocks until its reply, so it runs on a second thread while the test's thread plays the
// provider: wait for the connect message, read its request, hand a reply to receive(), then take
// the outcome. Each TEST_F gets a fresh fixture, so counts of messages, launches and invitations
// start at zero.
class ConsumerConnect : public ::testing::Test {
  protected:
    // connection already exists when this body runs. That is fine for the key, which is first read
    // when a test builds a reply.
    ConsumerConnect() {
        // The provider's own key, so the reply's key makes an agreement.
        providerKey = base64Encode(parley::PairingKeyExchange::PrivateKey::generate().publicKey());
    }

    // Called from the initializer of connection. The callbacks hold `this` and read the failures,
    // asked and changeRecord at each call, so a test can change them between connects without
    // building a new connection.
    IntegrationConnection::Collaborators collaborators() {
        return {.launch =
                    [this](const std::filesystem::path& application, const AppIdentity& identity,
                           std::stop_token) {
                        std::lock_guard guard(lock);
                        // Recorded before the failure is thrown, so launched counts attempts,
                        // failed ones included.
                        launched.emplace_back(application, identity);
                        if (launchFailure) parley::fail(*launchFailure);
                        return provider;
                    },
                .send =
                    [this](const std::string& url, const parley::VerifiedApplication& target) {
                        // The reverse order of launch: a failed send throws before it is recorded,
                        // so sent holds just the messages that went out and a test can count on
                        // their indexes.
                        if (sendFailure) parley::fail(*sendFailure);
                        sent.add(url, target);
                    },
                .pair =
                    [this](const PairingInvitation& invitation, std::stop_token) {
                        std::lock_guard guard(lock);
                        invitations.push_back(invitation);
                        return issued(invitation);
                    },
                .timers = timers,
                .clock = clock};
    }

    // The record the fake provider issues: what was asked for, unless a test changes it.
    PairingRecord issued(const PairingInvitation& invitation) {
        // Scopes and replacement come from asked, not from the invitation. asked therefore has to
        // stay as it is from connectAsync() until the future is ready, since the connect's thread
        // reads it too.
        PairingRecord record{.credential = parley::PairingCredential::random(),
                             .providerBundleID = invitation.providerBundleID,
                             .label = "Consumer",
                             .replacesID = asked.replacing,
                             .scopes = asked.scopes,
                             .consumerIdentity = AppIdentity{kConsumerID, "TEAMB2"}};
        // Runs last, so a test can overrule any field set above.
        if (changeRecord) changeRecord(record);
        return record;
    }

    // The arguments of the next connect. The defaults make a request that succeeds, and a test
    // changes just the part it is about.
    struct Asked {
        std::set<std::string> scopes = {"wharfside.docks.read", "wharfside.docks.control"};
        std::optional<Uuid> replacing;
        std::optional<Uuid> origin;
        std::string consumer = kConsumerID;
    };

    std::future<Outcome> connectAsync(std::stop_token cancellation = {}) {
        // The async policy matters: a deferred task would not start before get(), and a test that
        // first waits for the connect message would wait in vain.
        return std::async(std::launch::async, [this, cancellation] {
            Outcome outcome;
            try {
                outcome.record =
                    connection.connect(kProviderDesktopEntry, kProviderIdentity, asked.consumer, asked.scopes,
                                       asked.replacing, asked.origin, cancellation);
            } catch (const MCPHostError& error) {
                outcome.error = parley::parleyErrorOf(error);
            } catch (const parley::CancellationError&) {
                // Kept apart from error, so a test can tell a stopped wait from a failed one.
                outcome.cancelled = true;
            }
            return outcome;
        });
    }

    // The items of an integration-ready for the request, with the test's changes.
    std::map<std::string, std::string> readyItems(const std::string& request) const {
        // 60 seconds lies well inside the accepted span of 120. It is counted from the manual
        // clock, which no test here moves, so a slow run cannot make the reply expire. The session
        // is new at each call, so two calls for one request give different URLs.
        return {{"expires", parley::secondsText(clock.now().addingSeconds(60).unixSeconds())},
                {"key", providerKey},
                {"port", "4242"},
                {"request", request},
                {"session", Uuid::generate().toString()}};
    }
    static std::string readyURL(const std::map<std::string, std::string>& items) {
        return parley::messageURL("parley-spike-consumer", "integration-ready", items);
    }

    // Connects, answers the connect message with the reply that `reply` writes for its request, and
    // gives the outcome.
    Outcome answered(const std::function<std::string(const std::string& request)>& reply) {
        // Taken before the connect starts, because sent keeps the messages of earlier connects.
        // With one message already there, before is 1, the wait is for a count of 2 and the new
        // message is at index 1. Read later, the count might already include it.
        const auto before = sent.count();
        auto outcome = connectAsync();
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A connect
        // that fails before it sends has no message to wait for; such cases use connectAsync()
        // directly.
        EXPECT_TRUE(sent.waitFor(before + 1));
        const auto request = itemsOf(sent.at(before).url).at("request");
        // The message is recorded inside the send callback, so this reply may arrive before that
        // callback has returned. The tests thus rely on the request being pending before its
        // message is sent.
        connection.receive({reply(request), provider});
        return outcome.get();
    }

    // Guards launched and invitations while the callbacks write them. The tests read both without
    // it, once a message or an outcome shows that the callback is done.
    std::mutex lock;
    // Separate from timers: advancing the timers towards the reply timeout leaves this clock, and
    // so the age of an invitation, unchanged.
    platform::sim::ManualClock clock{platform::Clock::system().now()};
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Serves both as the result of launch and as the sender of replies, so the two match in
    // process, identity and place unless a test passes another sender.
    parley::VerifiedApplication provider = verifiedApplication(kProviderID, "TEAMA1");
    std::string providerKey;
    Outbox sent;
    std::vector<std::pair<std::filesystem::path, AppIdentity>> launched;
    std::vector<PairingInvitation> invitations;
    // Each stays in force for every later connect until the test resets it.
    std::optional<ParleyError> launchFailure, sendFailure;
    std::function<void(PairingRecord&)> changeRecord;
    Asked asked;
    // Has to stay the last member. Its initializer calls collaborators(), which reads timers and
    // clock, and members are destroyed in reverse order, so the callbacks' data outlives the
    // connection.
    IntegrationConnection connection{collaborators()};
};

// The first connect is held open by withholding its reply, which gives the second one something to
// collide with. Once the reply has come, the same object must be able to connect again.
TEST_F(ConsumerConnect, AsksOnceAtATimeAndTakesTheRecordTheProviderIssued) {
    auto first = connectAsync();
    ASSERT_TRUE(sent.waitFor(1));
    const auto message = sent.at(0);
    // The message must go to the process that launch returned, not merely to an application of the
    // same identifier.
    EXPECT_EQ(message.target.processIdentifier, provider.processIdentifier);
    EXPECT_EQ(launched.at(0).first, kProviderDesktopEntry);
    EXPECT_EQ(launched.at(0).second, kProviderIdentity);
    // Items in ascending order of name; no replacement and no offer leave two of them empty.
    EXPECT_TRUE(
        message.url.starts_with("parley-spike-provider://integration-connect?consumer=com.example.Consumer"
                                "&key="));
    const auto items = itemsOf(message.url);
    EXPECT_EQ(items.at("origin"), "");
    EXPECT_EQ(items.at("replacing"), "");
    EXPECT_EQ(items.at("scopes"), parley::encodeScopes(asked.scopes));
    EXPECT_EQ(base64Decode(items.at("key"))->size(), 32u);
    const auto request = items.at("request");
    // Parsing and writing back must give the same text, so the request travels in the form that
    // toString() writes.
    EXPECT_EQ(Uuid::parse(request)->toString(), request);
    // An item without a value is still written, with its name and equals sign, and keeps its place
    // in the order.
    EXPECT_NE(message.url.find("&origin=&replacing=&request="), std::string::npos);

    // A second connect on the object is busy at once and leaves the first alone.
    const auto second = connectAsync().get();
    EXPECT_EQ(second.error, ParleyError::busy);
    EXPECT_EQ(sent.count(), 1u);
    EXPECT_TRUE(connection.connecting());

    auto reply = readyItems(request);
    // A leading plus is read as part of the number, so "+80" gives port 80 below.
    reply["port"] = "+80";
    connection.receive({readyURL(reply), provider});
    const auto outcome = first.get();
    ASSERT_TRUE(outcome.record) << (outcome.error ? toRaw(*outcome.error) : "no error");
    EXPECT_EQ(outcome.record->scopes, asked.scopes);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0].port, 80);
    EXPECT_EQ(invitations[0].providerBundleID, kProviderID);
    // The request's UUID doubles as the identifier of the invitation's credential.
    EXPECT_EQ(invitations[0].credential.id(), *Uuid::parse(request));
    // Compared with the text that was sent rather than with the clock, so any rounding in
    // secondsText() does not matter.
    EXPECT_EQ(invitations[0].expiresAt.unixSeconds(), *parley::readSeconds(reply.at("expires")));
    EXPECT_FALSE(connection.connecting());
    EXPECT_EQ(connection.pendingCount(), 0u);

    // A replacement and an offer travel in their items.
    asked.replacing = Uuid::generate();
    asked.origin = Uuid::generate();
    // The fake provider copies asked.replacing into its record, so this record passes the check on
    // replacements.
    const auto answeredOffer = answered([&](const std::string& id) { return readyURL(readyItems(id)); });
    EXPECT_TRUE(answeredOffer.record);
    const auto offerItems = itemsOf(sent.at(1).url);
    EXPECT_EQ(offerItems.at("replacing"), asked.replacing->toString());
    EXPECT_EQ(offerItems.at("origin"), asked.origin->toString());
}

// A reply that does not belong to the request is ignored rather than treated as a failure: the
// connect goes on waiting, and just the timeout ends it.
TEST_F(ConsumerConnect, OnlyTheVeryProcessAskedCanAnswerElseItTimesOutAt15Seconds) {
    auto outcome = connectAsync();
    ASSERT_TRUE(sent.waitFor(1));
    const auto request = itemsOf(sent.at(0).url).at("request");
    // A reply that would be accepted from provider, so in the rows that use it unchanged the
    // sender alone is the reason to ignore it.
    const auto good = readyURL(readyItems(request));
    auto withExtra = readyItems(request);
    withExtra["extra"] = "1";
    // The first four rows vary the sender and the rest vary the URL. The path row cuts at the
    // question mark, turning "integration-ready?expires=" into "integration-ready/?expires=".
    const struct {
        const char* what;
        std::string url;
        parley::VerifiedApplication sender;
    } ignored[] = {
        {"another process of the same application", good,
         verifiedApplication(kProviderID, "TEAMA1", ::getpid() + 1)},
        {"the same identifier of another team", good, verifiedApplication(kProviderID, "TEAMB2")},
        {"the same application elsewhere", good,
         verifiedApplication(kProviderID, "TEAMA1", ::getpid(), "/opt/apps")},
        {"another application", good, verifiedApplication("com.example.Other", "TEAMA1")},
        {"an extra item", readyURL(withExtra), provider},
        {"a path after the host", good.substr(0, good.find('?')) + "/" + good.substr(good.find('?')),
         provider},
        {"another request", readyURL(readyItems(Uuid::generate().toString())), provider},
        {"the provider scheme",
         parley::messageURL("parley-spike-provider", "integration-ready", readyItems(request)), provider},
        {"an offer", parley::messageURL("parley-spike-consumer", "integration-offer", readyItems(request)),
         provider},
    };
    // One pending request serves all rows, so a row that wrongly ended it would make the rows
    // after it fail as well.
    for (const auto& c : ignored) {
        connection.receive({c.url, c.sender});
        EXPECT_EQ(connection.pendingCount(), 1u) << c.what;
    }
    // The connect's thread arms the timer on its own schedule. Advancing before that would not
    // count towards the 15 seconds.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 1; }));
    timers->advance(14.9);
    // The 50 milliseconds are real time, giving a timeout that fired too early at 14.9 seconds the
    // chance to show.
    EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    timers->advance(0.1);
    EXPECT_EQ(outcome.get().error, ParleyError::timedOut);
    EXPECT_EQ(connection.pendingCount(), 0u);
    EXPECT_FALSE(connection.connecting());
    // The answer of the right process is too late now.
    connection.receive({good, provider});
    // Also shows that none of the ignored replies led to pairing.
    EXPECT_TRUE(invitations.empty());
}

TEST_F(ConsumerConnect, AnIntegrationErrorEndsTheConnectWithItsCase) {
    const auto errorURL = [](const std::string& name) {
        // Takes the name by copy, because the returned function is called after the outer one has
        // ended.
        return [name](const std::string& request) {
            return parley::messageURL(
                "parley-spike-consumer", "integration-error",
                std::map<std::string, std::string>{{"error", name}, {"request", request}});
        };
    };
    EXPECT_EQ(answered(errorURL("permissionDenied")).error, ParleyError::permissionDenied);
    // This busy is the provider's word, carried by the message. The connection itself is free, as
    // the connect before it has ended.
    EXPECT_EQ(answered(errorURL("busy")).error, ParleyError::busy);
    // A name that matches no case, the empty one included, still ends the connect, as unavailable.
    EXPECT_EQ(answered(errorURL("noSuchCase")).error, ParleyError::unavailable);
    EXPECT_EQ(answered(errorURL("")).error, ParleyError::unavailable);
    EXPECT_TRUE(invitations.empty());
    EXPECT_EQ(connection.pendingCount(), 0u);
}

// Unlike the ignored replies, these come from the right process for the right request, so a bad
// value ends the connect with an error instead of leaving it to wait.
TEST_F(ConsumerConnect, AReadyMustBeWellFormedAndEndWithin120Seconds) {
    // Well-formed base64 of the given number of bytes, so 31 and 33 fail by length and not by
    // encoding.
    const auto keyOf = [](std::size_t size) { return base64Encode(Bytes(size, 9)); };
    const auto expiresIn = [this](double seconds) {
        return parley::secondsText(clock.now().addingSeconds(seconds).unixSeconds());
    };
    // No error means the reply is accepted. For expires, text that is no finite number is
    // invalidMessage, while a readable time outside the span is invitationExpired: 0.5 and 120
    // seconds ahead pass, but 0, -1 and 121 do not.
    const struct {
        const char* item;
        std::string value;
        std::optional<ParleyError> error;
    } cases[] = {
        {"port", "80", std::nullopt},
        {"port", "0080", std::nullopt},
        {"port", "65535", std::nullopt},
        {"port", "0", ParleyError::invalidMessage},
        {"port", "65536", ParleyError::invalidMessage},
        {"port", "80a", ParleyError::invalidMessage},
        {"port", "-80", ParleyError::invalidMessage},
        {"port", "", ParleyError::invalidMessage},
        {"key", keyOf(31), ParleyError::invalidMessage},
        {"key", keyOf(33), ParleyError::invalidMessage},
        {"key", "not base64", ParleyError::invalidMessage},
        {"session", "not a uuid", ParleyError::invalidMessage},
        {"session", Uuid::generate().toString() + "0", ParleyError::invalidMessage},
        {"expires", expiresIn(120), std::nullopt},
        {"expires", expiresIn(0.5), std::nullopt},
        {"expires", expiresIn(121), ParleyError::invitationExpired},
        {"expires", expiresIn(-1), ParleyError::invitationExpired},
        {"expires", expiresIn(0), ParleyError::invitationExpired},
        {"expires", "nan", ParleyError::invalidMessage},
        {"expires", "inf", ParleyError::invalidMessage},
        {"expires", " " + expiresIn(60), ParleyError::invalidMessage},
        {"expires", expiresIn(60) + "s", ParleyError::invalidMessage},
        {"expires", "", ParleyError::invalidMessage},
    };
    for (const auto& c : cases) {
        const auto outcome = answered([&](const std::string& request) {
            auto items = readyItems(request);
            items[c.item] = c.value;
            return readyURL(items);
        });
        EXPECT_EQ(outcome.error, c.error) << c.item << "=" << c.value;
        // Checks the other half: a record exactly when no error is expected.
        EXPECT_EQ(outcome.record.has_value(), !c.error) << c.item << "=" << c.value;
    }
    // A session lower case is a UUID all the same; an unreadable reply is invalidMessage.
    const auto lower = answered([&](const std::string& request) {
        auto items = readyItems(request);
        std::string session = items["session"];
        for (char& c : session) c = asciiLower(c);
        items["session"] = session;
        return readyURL(items);
    });
    EXPECT_TRUE(lower.record);
}

// The handshake itself succeeds in every row; it is the issued record that differs from the
// request. Scopes must be equal, so fewer are refused just as more are.
TEST_F(ConsumerConnect, TheRecordMustBeTheOneAskedFor) {
    // The last row fixes the order of the checks. Empty scopes also differ from those asked for,
    // which would be permissionDenied, so invalidMessage shows that the record's own check comes
    // first.
    const struct {
        const char* what;
        std::function<void(PairingRecord&)> change;
        ParleyError error;
    } cases[] = {
        {"fewer scopes", [](PairingRecord& r) { r.scopes = {"wharfside.docks.read"}; },
         ParleyError::permissionDenied},
        {"more scopes", [](PairingRecord& r) { r.scopes.insert("wharfside.docks.observe"); },
         ParleyError::permissionDenied},
        {"a replacement nobody asked for", [](PairingRecord& r) { r.replacesID = Uuid::generate(); },
         ParleyError::permissionDenied},
        {"another provider", [](PairingRecord& r) { r.providerBundleID = "com.example.Other"; },
         ParleyError::permissionDenied},
        {"no consumer", [](PairingRecord& r) { r.consumerIdentity.reset(); }, ParleyError::permissionDenied},
        {"another consumer", [](PairingRecord& r) { r.consumerIdentity->bundleID = "com.example.Else"; },
         ParleyError::permissionDenied},
        {"a record that fails its own check", [](PairingRecord& r) { r.scopes.clear(); },
         ParleyError::invalidMessage},
    };
    for (const auto& c : cases) {
        changeRecord = c.change;
        EXPECT_EQ(answered([&](const std::string& request) { return readyURL(readyItems(request)); }).error,
                  c.error)
            << c.what;
    }
    // The replacement asked for must come back.
    changeRecord = nullptr;
    asked.replacing = Uuid::generate();
    EXPECT_TRUE(answered([&](const std::string& request) { return readyURL(readyItems(request)); }).record);
}

TEST_F(ConsumerConnect, WhatFailsBeforeTheReplyEndsTheConnectAtOnce) {
    // The underscore makes this an unacceptable bundle identifier.
    asked.consumer = "com.example_Consumer";
    EXPECT_EQ(connectAsync().get().error, ParleyError::invalidMessage);
    asked.consumer = kConsumerID;
    asked.scopes = {};
    EXPECT_EQ(connectAsync().get().error, ParleyError::invalidMessage);
    // A single scope of 129 characters is too long.
    asked.scopes = {std::string(129, 's')};
    EXPECT_EQ(connectAsync().get().error, ParleyError::invalidMessage);
    // Covers the three refusals above: bad arguments are found before anything is launched. It has
    // to precede the launch failure below, which does add to launched.
    EXPECT_TRUE(launched.empty());
    asked.scopes = {"wharfside.docks.read"};

    launchFailure = ParleyError::ambiguousProvider;
    EXPECT_EQ(connectAsync().get().error, ParleyError::ambiguousProvider);
    launchFailure.reset();
    sendFailure = ParleyError::unavailable;
    EXPECT_EQ(connectAsync().get().error, ParleyError::unavailable);
    // The request must be forgotten even though its message was not sent.
    EXPECT_EQ(connection.pendingCount(), 0u);
    sendFailure.reset();
    EXPECT_FALSE(connection.connecting());

    // Stopping the caller ends the wait with the cancellation, and the request is forgotten.
    std::stop_source stop;
    auto outcome = connectAsync(stop.get_token());
    // The first recorded message in this test, since the failed send above left none. Waiting for
    // it makes the stop arrive after the request has gone out.
    ASSERT_TRUE(sent.waitFor(1));
    stop.request_stop();
    EXPECT_TRUE(outcome.get().cancelled);
    EXPECT_EQ(connection.pendingCount(), 0u);
    // So does a request removed while it waits.
    auto removed = connectAsync();
    ASSERT_TRUE(sent.waitFor(2));
    // The request item of the message is the key under which the connection keeps the pending
    // request.
    connection.removePending(*Uuid::parse(itemsOf(sent.at(1).url).at("request")));
    EXPECT_TRUE(removed.get().cancelled);
}

// Follows one offer both ways: open() launches the consumer and sends the URL, then fromOffer()
// reads that same URL as the consumer would, with the provider as sender. No reply is awaited, so
// no second thread or timer is needed.
TEST(IntegrationOffer, AnOfferIsWrittenAndReadAsAConnectionRequest) {
    const auto provider = verifiedApplication(kProviderID, "TEAMA1");
    const auto consumer = verifiedApplication(kConsumerID, "TEAMB2");
    Outbox sent;
    const auto launch = [&](const std::filesystem::path&, const AppIdentity& identity, std::stop_token) {
        EXPECT_EQ(identity, consumer.identity);
        return consumer;
    };
    const auto send = [&](const std::string& url, const parley::VerifiedApplication& target) {
        sent.add(url, target);
    };
    const Uuid offerID = Uuid::generate();
    const Uuid replaced = Uuid::generate();
    // The returned identifier is the one passed in, and it must reappear as the request item and
    // as the id that is read back.
    EXPECT_EQ(IntegrationConnection::open(launch, send, "/c.desktop", consumer.identity, kProviderID,
                                          {"b", "a"}, replaced, offerID),
              offerID);
    ASSERT_EQ(sent.count(), 1u);
    EXPECT_EQ(sent.at(0).target.identity, consumer.identity);
    const std::string url = sent.at(0).url;
    EXPECT_TRUE(
        url.starts_with("parley-spike-consumer://integration-offer?provider=com.example.Provider&replacing=" +
                        replaced.toString() + "&request=" + offerID.toString() + "&scopes="));
    // Scopes given as b, a must be encoded the same as a, b.
    EXPECT_EQ(itemsOf(url).at("scopes"), parley::encodeScopes({"a", "b"}));
    const auto request = IntegrationConnectionRequest::fromOffer({url, provider});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, offerID);
    EXPECT_EQ(request->provider.identity, provider.identity);
    EXPECT_EQ(request->scopes, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(request->replacesID, replaced);

    EXPECT_EQ(parleyFailureOf([&] {
                  IntegrationConnection::open(launch, send, "/c.desktop", consumer.identity,
                                              "com.example_Provider", {"a"}, std::nullopt, offerID);
              }),
              ParleyError::invalidMessage);
    EXPECT_EQ(parleyFailureOf([&] {
                  IntegrationConnection::open(launch, send, "/c.desktop", consumer.identity, kProviderID, {},
                                              std::nullopt, offerID);
              }),
              ParleyError::invalidMessage);
    // Still the one message from above, so neither refused offer was sent.
    EXPECT_EQ(sent.count(), 1u);

    // Builds a valid offer and lays the changes over it, so each row below differs from a readable
    // offer in one item. The request is new at each call.
    const auto offer = [](std::map<std::string, std::string> changes) {
        std::map<std::string, std::string> items = {{"provider", kProviderID},
                                                    {"replacing", ""},
                                                    {"request", Uuid::generate().toString()},
                                                    {"scopes", parley::encodeScopes({"a"})}};
        for (auto& [name, value] : changes) items[name] = value;
        return parley::messageURL("parley-spike-consumer", "integration-offer", items);
    };
    // The control for the rows below: unchanged, the offer is read, and an empty replacing item
    // means no replacement. The text "none" is an error instead.
    const auto unreplaced = IntegrationConnectionRequest::fromOffer({offer({}), provider});
    ASSERT_TRUE(unreplaced);
    EXPECT_EQ(unreplaced->replacesID, std::nullopt);
    // Encodes raw JSON text, which allows forms a set of scopes cannot hold, such as the same
    // scope twice.
    const auto scopesOf = [](const std::string& json) { return base64Encode(bytesFromString(json)); };
    const struct {
        const char* what;
        std::map<std::string, std::string> changes;
    } unread[] = {
        {"a replacement that is no UUID", {{"replacing", "none"}}},
        {"a request that is no UUID", {{"request", "R"}}},
        {"another provider than the sender", {{"provider", "com.example.Other"}}},
        {"the provider in other letter case", {{"provider", "com.example.provider"}}},
        {"a scope twice", {{"scopes", scopesOf(R"(["a","a"])")}}},
        {"no scope", {{"scopes", scopesOf("[]")}}},
        {"scopes that are no JSON array", {{"scopes", scopesOf(R"({"a":1})")}}},
    };
    for (const auto& c : unread)
        EXPECT_FALSE(IntegrationConnectionRequest::fromOffer({offer(c.changes), provider})) << c.what;
    // An unknown item spoils the offer even when its value is empty.
    EXPECT_FALSE(IntegrationConnectionRequest::fromOffer({offer({}) + "&extra=", provider}));
    // The same host and items under the provider's scheme, so the scheme alone is the reason for
    // refusal.
    EXPECT_FALSE(IntegrationConnectionRequest::fromOffer(
        {parley::messageURL("parley-spike-provider", "integration-offer", itemsOf(offer({}))), provider}));
}

}  // namespace
}  // namespace wharfside::testing
