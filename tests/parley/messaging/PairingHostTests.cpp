/*
 * Runs the one-time offer of a PairingHost against real loopback connections and checks who is
 * served, what the consumer is told and when the offer ends. Most deadlines run on manual timers,
 * which move only when a test advances them, while waits for a socket to close take real time. The
 * number of armed timers shows how far the host has got, so tests wait for it before they advance.
 * Handlers and completions run on other threads, so their counts are mostly awaited, not read at
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

#include "MessagingTestSupport.h"
#include "parley/messaging/PairingClient.h"
#include "parley/messaging/PairingHost.h"
#include "platform/PoolPlaces.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::parley {
namespace {

using testing::eventually;
using testing::Gate;
using testing::ManualTimerSource;
using testing::outcomeOf;
using testing::RawConsumer;
using testing::SilentConnection;
using Kind = ParleyMessage::Kind;

constexpr const char* kProvider = "com.example.provider";

class PairingHostTest : public ::testing::Test {
  protected:
    // The gate, the answer and the counters are declared after the host and so are destroyed
    // before it. The handler uses them, so the host is stopped here while they still exist, with
    // the gate opened first to let a held handler go.
    ~PairingHostTest() override {
        gate.open();
        host.stop();
    }

    // Opens the offer; the handler waits at the gate when asked to, then gives `answer`.
    PairingInvitation open(double lifetime = 300) {
        return host.start(
            credential, kProvider, lifetime,
            [this](std::stop_token stop) {
                // Counted on entry, before the gate, so a handler that is held or cancelled counts
                // as well.
                ++handled;
                if (holdHandler) gate.pass(stop);
                if (handlerFailure) std::rethrow_exception(handlerFailure);
                return answer;
            },
            [this] { ++completions; });
    }

    // The consumer's connection is being served once the host waits for its first message.
    void waitUntilServed() {
        // One timer is the offer's end, the other the wait for the first message. This holds only
        // while no other connection has a timer armed.
        ASSERT_TRUE(eventually([&] { return timers->armed() == 2; }));
    }

    // Starts at the present and then stands still, so an expiry time can be compared exactly.
    platform::sim::ManualClock clock{platform::Clock::system().now()};
    // Shared with the other hosts and the clients of a test, so one advance moves the deadlines of
    // them all.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    PairingHost host{timers, clock};
    PairingCredential credential = PairingCredential::random();
    // Its credential differs from the invitation's, as the consumer demands of a record it
    // accepts.
    PairingRecord answer = testing::pairingRecord(PairingCredential::random(), {"wharfside.docks.read"});
    std::exception_ptr handlerFailure;
    bool holdHandler = false;
    Gate gate;
    std::atomic<int> handled = 0;
    std::atomic<int> completions = 0;
};

TEST_F(PairingHostTest, LifetimeMustBeAboveZeroAndAtMost300Seconds) {
    // NaN compares false with both limits, so a check that only looks for values outside the range
    // would let it through.
    for (const double lifetime : {300.001, 0.0, -1.0, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(outcomeOf([&] { open(lifetime); }), "invalidInvitation") << lifetime;
    }
    // A refused lifetime leaves the host as it was.
    const auto invitation = open(300);
    EXPECT_EQ(invitation.version, 1);
    EXPECT_NE(invitation.port, 0);
    EXPECT_EQ(invitation.credential, credential);
    EXPECT_EQ(invitation.providerBundleID, kProvider);
    // The expiry comes from the clock given to the host, not from the timers.
    EXPECT_EQ(invitation.expiresAt, clock.now().addingSeconds(300));
}

TEST_F(PairingHostTest, AHostStartsOnceEvenAfterStop) {
    open();
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy");
    host.stop();
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy");
    // Read without waiting: the completion has been called by the time stop() returns, and the
    // refused starts add none.
    EXPECT_EQ(completions, 1);
}

TEST_F(PairingHostTest, TheConsumerGetsTheHandlersRecordAndTheHostFinishesOnce) {
    const auto invitation = open();
    EXPECT_EQ(PairingClient::pair(invitation, {}, timers, clock), answer);
    EXPECT_EQ(handled, 1);
    // The consumer may have its record a moment before the host calls the completion.
    ASSERT_TRUE(eventually([&] { return completions == 1; }));
    // The offer is over: nobody else gets in, and stopping again or the expiry calls nothing more.
    EXPECT_EQ(outcomeOf([&] { PairingClient::pair(invitation, {}, timers, clock); }), "disconnected");
    host.stop();
    // Reaches the time at which the offer would have expired, to show that no timer is left to
    // finish it twice.
    timers->advance(300);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(handled, 1);
}

TEST_F(PairingHostTest, AnInvitationCodeFromARandomCredentialPairs) {
    // Built without timers or clock, so it runs on its defaults, and the invitation is read and
    // used against the system's time.
    PairingHost coded;
    const auto invitation = coded.start(kProvider, 300, [this](std::stop_token) { return answer; });
    // This start is given no credential and makes one of its own.
    EXPECT_NE(invitation.credential.id(), credential.id());
    // The space before the code and the line break after it, as pasted text may have, must not
    // spoil it.
    const PairingInvitation carried(" " + invitation.encodedText() + "\n", platform::Clock::system().now());
    EXPECT_EQ(PairingClient::pair(carried), answer);
}

TEST_F(PairingHostTest, ASilentConsumerWithTheCredentialIsClosedAfterTenSecondsAndTheOfferEnds) {
    const auto invitation = open();
    // Completes its handshake, so it counts as the consumer, but never sends the request.
    RawConsumer silent(invitation.port, credential);
    waitUntilServed();
    // Meanwhile a second consumer that proves the credential is closed once it has: one is served.
    RawConsumer second(invitation.port, credential);
    EXPECT_TRUE(second.closedByProvider());
    // Turning the second consumer away does not end the offer for the first.
    EXPECT_EQ(completions, 0);

    // Just short of the 10 seconds; the next 0.1 reaches them.
    timers->advance(9.9);
    EXPECT_EQ(completions, 0);
    timers->advance(0.1);
    EXPECT_TRUE(silent.closedByProvider());
    ASSERT_TRUE(eventually([&] { return completions == 1; }));
    // The handler waits for a valid request, so silence never ran it.
    EXPECT_EQ(handled, 0);
    // The offer had 290 seconds left, but a consumer that proved the credential and said nothing
    // has used it up.
    EXPECT_EQ(outcomeOf([&] { RawConsumer late(invitation.port, credential); }), "disconnected");
}

TEST_F(PairingHostTest, ConnectionsThatProveNoCredentialNeitherEndNorBlockTheOffer) {
    const auto invitation = open();
    // Any local program can reach the port: one that stays silent, one with another credential.
    SilentConnection silent(invitation.port);
    // The handshake fails on the wrong credential, so the stranger is never taken for the consumer
    // and the offer goes on.
    EXPECT_EQ(outcomeOf([&] { RawConsumer stranger(invitation.port, PairingCredential::random()); }),
              "disconnected");
    // Pairs while the silent connection is still open, so that one does not hold up the next.
    EXPECT_EQ(PairingClient::pair(invitation, {}, timers, clock), answer);
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(eventually([&] { return completions == 1; }));
    // Still silent, it never reached the host; once it speaks it finds the door closed.
    silent.beginHandshake();
    EXPECT_TRUE(silent.closedByProvider()) << "the offer's end leaves it nothing to speak to";
}

TEST_F(PairingHostTest, ASilentConnectionIsDroppedAtTheHandshakeDeadlineAndTheOfferStaysOpen) {
    const auto invitation = open();
    SilentConnection silent(invitation.port);
    // The offer's end and the silent handshake's deadline.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 2; }));
    timers->advance(PairingHost::kHandshakeSeconds - 0.1);
    // Waits 0.2 real seconds for a close that must not come; the check after the deadline allows
    // up to 10 for one that must.
    EXPECT_FALSE(silent.closedByProvider(0.2));
    timers->advance(0.1);
    EXPECT_TRUE(silent.closedByProvider());
    // Only the connection is dropped. The offer keeps its own timer and still serves the consumer
    // below.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(PairingClient::pair(invitation, {}, timers, clock), answer);
    EXPECT_TRUE(eventually([&] { return completions == 1; }));
}

TEST_F(PairingHostTest, SilenceMakesRoomAndTheConsumerTakesThePlaceOfASilentConnection) {
    const auto invitation = open();
    // Silent connections come to the host only after a second's silence, these all at once.
    std::vector<std::unique_ptr<SilentConnection>> crowd;
    // Fills every place. The wait that follows expects one timer for each connection besides the
    // offer's end.
    for (std::size_t i = 0; i < PairingHost::kMaximumHandshakes; ++i)
        crowd.push_back(std::make_unique<SilentConnection>(invitation.port));
    ASSERT_TRUE(eventually([&] { return timers->armed() == 1 + crowd.size(); }));
    // Can be called again and again: a closed socket keeps reading as ended, so the count includes
    // those closed earlier. An open one costs 0.02 seconds.
    const auto closed = [&] {
        return std::count_if(crowd.begin(), crowd.end(),
                             [](const auto& connection) { return connection->closedByProvider(0.02); });
    };
    // A silent newcomer waits for a place while those there are in their first moment, then takes
    // the place of one of them (the system handed them over in an order of its own).
    SilentConnection early(invitation.port);
    ASSERT_TRUE(eventually([&] { return closed() == 1; }));
    // The newcomer holds the place that was given up and is not itself turned away.
    EXPECT_FALSE(early.closedByProvider(0.05));
    // The consumer, which speaks at once, takes the place of another.
    RawConsumer consumer(invitation.port, credential);
    // Needs no wait: the consumer's constructor returns after its handshake, and by then the
    // second place had been given up.
    EXPECT_EQ(closed(), 2);
    EXPECT_FALSE(early.closedByProvider(0.05));
}

// Each case fills all the places with peers stalled at one stage, then sends a newcomer. A
// consumer must pair in spite of them; a newcomer that stalls as well must get a place at the cost
// of exactly one other.
TEST_F(PairingHostTest, APlaceIsHeldOnlyWhileItsPeerGetsOnAndANewcomerTakesOneFromAnyStaller) {
    enum class Staller { partOfARecord, aByteAtATime, wholeHello, lookAlikeHello };
    enum class Newcomer { consumer, partOfARecord };
    const struct {
        const char* what;
        Staller stallers;
        Newcomer newcomer;
    } cases[] = {
        {"the consumer, among peers stopped in their first record", Staller::partOfARecord,
         Newcomer::consumer},
        {"the consumer, among peers that send a byte now and then", Staller::aByteAtATime,
         Newcomer::consumer},
        {"the consumer, among peers stopped after their hello", Staller::wholeHello, Newcomer::consumer},
        {"the consumer, among records that only look like a hello", Staller::lookAlikeHello,
         Newcomer::consumer},
        {"a peer as far as those there", Staller::partOfARecord, Newcomer::partOfARecord},
        {"a peer less far than those there, once their moment is over", Staller::wholeHello,
         Newcomer::partOfARecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The places of the case before are gone.
        ASSERT_TRUE(eventually([&] { return timers->armed() == 0; }));
        // Each case needs its own host, since a host starts once. The timers are shared, so the
        // wait above keeps timers left by one case out of the next one's counts.
        PairingHost door{timers, clock};
        std::atomic<int> served = 0;
        const auto invitation = door.start(credential, kProvider, 300, [&](std::stop_token) {
            ++served;
            return answer;
        });
        // The offer's end.
        ASSERT_TRUE(eventually([&] { return timers->armed() == 1; }));
        // The offer's own timer, the base to which each staller's deadline is added.
        const std::size_t armed = 1;
        std::vector<std::unique_ptr<SilentConnection>> stalled;
        // Taken before the first staller connects, so the time measured from here is never less
        // than the age of any of them.
        const auto stallersSince = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < PairingHost::kMaximumHandshakes; ++i) {
            stalled.push_back(std::make_unique<SilentConnection>(invitation.port));
            if (c.stallers == Staller::wholeHello)
                stalled.back()->sendHello();
            else if (c.stallers == Staller::lookAlikeHello)
                stalled.back()->sendBytes({0x16, 0x03, 0x01, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00});
            else
                stalled.back()->beginHandshake();
            // A look-alike hello fails its handshake at once and leaves no place held.
            if (c.stallers != Staller::lookAlikeHello) {
                // Waiting after each connection fixes the order in which the host takes them. That
                // makes the front of the list the one that came first, as the check below needs.
                ASSERT_TRUE(eventually([&] { return timers->armed() == armed + stalled.size(); }));
            }
        }
        // Sent once all the places are held, so each peer has moved on a little and still has no
        // whole record.
        if (c.stallers == Staller::aByteAtATime)
            for (auto& peer : stalled) peer->sendByte(0x03);
        // Those that should be closed are given time to be (a loaded machine has the door late);
        // those that should stay open, a moment.
        const auto closed = [&](double seconds) {
            return std::count_if(stalled.begin(), stalled.end(),
                                 [seconds](const auto& peer) { return peer->closedByProvider(seconds); });
        };
        if (c.newcomer == Newcomer::consumer) {
            // With every place taken, this succeeds only if a staller gives way.
            EXPECT_EQ(PairingClient::pair(invitation, {}, timers, clock), answer);
            EXPECT_EQ(served, 1);
            // Look-alikes that failed earlier count too, so the number is the same for every kind
            // of staller.
            EXPECT_EQ(closed(10), PairingHost::kMaximumHandshakes)
                << "a served offer ends everything under way";
        } else {
            // It waits for a place, never refused, and the one that came first gives way to it. Only
            // that one: the pool's own count says so, since on a loaded machine the others may meet
            // their connection's own deadline meanwhile.
            const auto gaveWay = [] {
                return platform::poolCounts(platform::PoolKind::pairingHandshakes).gaveWay;
            };
            // The count belongs to the whole process and includes earlier cases, so only the
            // difference means anything.
            const auto before = gaveWay();
            SilentConnection newcomer(invitation.port);
            newcomer.beginHandshake();
            // Waits for real time to pass: the place is given up once the first staller's moment
            // is over.
            EXPECT_TRUE(stalled.front()->closedByProvider());
            EXPECT_FALSE(newcomer.closedByProvider(0.05));
            EXPECT_EQ(gaveWay() - before, 1u);
            // Before any connection's own deadline, the one that gave way is the only one closed.
            const bool beforeDeadlines = std::chrono::steady_clock::now() - stallersSince <
                                         std::chrono::duration<double>(PairingHost::kConnectionSeconds - 1);
            if (beforeDeadlines)
                EXPECT_EQ(closed(0.02), 1);
            else
                EXPECT_GE(closed(0.02), 1);
        }
        // Ends the offer and the stallers that remain, so that the timers can fall back to none
        // for the next case.
        door.stop();
    }
}

TEST_F(PairingHostTest, AnyOtherFirstMessageEndsTheOfferUnanswered) {
    struct Case {
        const char* name;
        Kind kind;
        const char* action;
        JSONValue payload;
    };
    // The one accepted opening is a request for parley.pair with a null payload. Each case departs
    // from it in one respect, and even an empty object counts as a payload.
    const Case cases[] = {
        {"payload", Kind::request, "parley.pair", JSONValue::object({})},
        {"response", Kind::response, "parley.pair", JSONValue::null()},
        {"event", Kind::event, "parley.pair", JSONValue::null()},
        {"other action", Kind::request, "parley.negotiate", JSONValue::null()},
    };
    for (const auto& c : cases) {
        PairingHost fresh(timers, clock);
        std::atomic<int> finished = 0;
        const auto invitation = fresh.start(
            credential, kProvider, 300,
            [&](std::stop_token) {
                ++handled;
                return answer;
            },
            [&] { ++finished; });
        RawConsumer consumer(invitation.port, credential);
        consumer.send(c.action, c.payload, c.kind);
        EXPECT_TRUE(consumer.closedByProvider()) << c.name;
        // The offer is used up although nobody was paired, so a consumer gets no second try at its
        // first message.
        EXPECT_TRUE(eventually([&] { return finished == 1; })) << c.name;
    }
    // The count runs over all the cases: none of them reached the handler.
    EXPECT_EQ(handled, 0);
}

TEST_F(PairingHostTest, HandlerFailuresAreRefusedWithTheirCaseOrPermissionDenied) {
    struct Case {
        std::exception_ptr failure;
        const char* refusal;
    };
    // A Parley error reaches the consumer as its own case. Any other exception becomes
    // permissionDenied, so a text such as "the store is full" stays with the provider.
    const Case cases[] = {
        {std::make_exception_ptr(makeError(ParleyError::permissionDenied)), "permissionDenied"},
        {std::make_exception_ptr(makeError(ParleyError::busy)), "busy"},
        {std::make_exception_ptr(std::runtime_error("the store is full")), "permissionDenied"},
        {std::make_exception_ptr(DecodeError::dataCorrupted({}, "broken")), "permissionDenied"},
    };
    for (const auto& c : cases) {
        PairingHost fresh(timers, clock);
        const auto invitation =
            fresh.start(credential, kProvider, 300,
                        [&](std::stop_token) -> PairingRecord { std::rethrow_exception(c.failure); });
        EXPECT_EQ(outcomeOf([&] { PairingClient::pair(invitation, {}, timers, clock); }), c.refusal);
    }
}

TEST_F(PairingHostTest, AConsumerLeavingOrSpeakingAgainCancelsTheHandlerAndNothingIsSent) {
    // Set before the offer opens, since the handler reads it on another thread.
    holdHandler = true;
    {
        const auto invitation = open();
        RawConsumer consumer(invitation.port, credential);
        consumer.send("parley.pair");
        // The request must have reached the handler first; otherwise the second message would have
        // nothing to cancel.
        ASSERT_TRUE(eventually([&] { return gate.entered() == 1; }));
        consumer.send("parley.pair");
        EXPECT_TRUE(eventually([&] { return gate.cancelled() == 1; }));
        // Closed without an answer.
        EXPECT_TRUE(consumer.closedByProvider());
        EXPECT_TRUE(eventually([&] { return completions == 1; }));
    }
    // The first host is used up, so the second half needs its own. The gate is shared and its
    // counts go on, hence 2 below.
    PairingHost second(timers, clock);
    const auto invitation = second.start(credential, kProvider, 300, [&](std::stop_token stop) {
        gate.pass(stop);
        return answer;
    });
    {
        RawConsumer consumer(invitation.port, credential);
        consumer.send("parley.pair");
        // The consumer is destroyed right after this, which closes its connection while the
        // handler is still held.
        ASSERT_TRUE(eventually([&] { return gate.entered() == 2; }));
    }
    EXPECT_TRUE(eventually([&] { return gate.cancelled() == 2; }));
}

TEST_F(PairingHostTest, TheOfferEndingCancelsAnExchangeUnderWay) {
    holdHandler = true;
    const auto invitation = open(30);
    // pair() blocks until it is answered, so it runs on another thread while this one moves the
    // time.
    auto pairing =
        std::async(std::launch::async, [&] { return PairingClient::pair(invitation, {}, timers, clock); });
    ASSERT_TRUE(eventually([&] { return gate.entered() == 1; }));
    // Exactly the offer's lifetime: its end cancels the held handler and closes the consumer's
    // connection without an answer.
    timers->advance(30);
    EXPECT_TRUE(eventually([&] { return gate.cancelled() == 1; }));
    EXPECT_EQ(outcomeOf([&] { pairing.get(); }), "disconnected");
    // The host finishes on its own thread, after the consumer saw its connection end.
    EXPECT_TRUE(eventually([&] { return completions == 1; }));
}

TEST_F(PairingHostTest, AnOfferOverBeforeTheListenerIsReadyIsExpired) {
    // A lifetime below the clock's resolution: the offer is over by the time the listener is ready.
    EXPECT_EQ(outcomeOf([&] {
                  // Above zero, so it passes the check that refuses 0 as invalidInvitation, and
                  // the start fails only later, on the expiry.
                  host.start(credential, kProvider, 1e-9, [this](std::stop_token) { return answer; });
              }),
              "invitationExpired");
    EXPECT_EQ(outcomeOf([&] {
                  // This failure has used the host up, unlike a refused lifetime, which leaves it
                  // ready to start.
                  host.start(credential, kProvider, 300, [this](std::stop_token) { return answer; });
              }),
              "busy");
}

TEST(PairingClient, AnExpiredInvitationOpensNoConnection) {
    ParleyListener listener;
    const auto credential = PairingCredential::random();
    // A real listener, so that a connection made in spite of the expiry would show in its waiting
    // count.
    const auto listening = listener.start(credential);
    const auto now = platform::Clock::system().now();
    platform::sim::ManualClock clock(now);
    // Expires at the very moment the clock shows: an invitation is already over at its expiry
    // time, not only after it.
    const PairingInvitation invitation(credential, listening.port, kProvider, now);
    EXPECT_EQ(outcomeOf([&] { PairingClient::pair(invitation, {}, systemTimers(), clock); }),
              "invitationExpired");
    EXPECT_EQ(listening.incoming->waiting(), 0u);
    listener.stop();
}

TEST_F(PairingHostTest, AnAnswerInconsistentWithTheInvitationFails) {
    struct Case {
        const char* name;
        std::function<void(PairingRecord&)> bend;
        const char* outcome;
    };
    // Each case spoils one thing in a valid record. The invitation's id is refused even with a
    // different secret, and a secret of 31 bytes, one fewer than in the case before it, is told
    // apart as invalidInvitation.
    const Case cases[] = {
        {"another provider", [](PairingRecord& r) { r.providerBundleID = "com.example.other"; },
         "invalidMessage"},
        {"the invitation's credential id",
         [this](PairingRecord& r) { r.credential = PairingCredential(credential.id(), Bytes(32, 7)); },
         "invalidMessage"},
        {"a short secret",
         [](PairingRecord& r) {
             r.credential = PairingCredential::unchecked(Uuid::generate(), Bytes(31, 7));
         },
         "invalidInvitation"},
        {"no scopes", [](PairingRecord& r) { r.scopes.clear(); }, "invalidMessage"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one change does not carry over into the next. Declared
        // before the host, it outlives the handler that refers to it.
        PairingRecord bent = answer;
        c.bend(bent);
        PairingHost fresh(timers, clock);
        const auto invitation =
            fresh.start(credential, kProvider, 300, [&](std::stop_token) { return bent; });
        // The host sends the record as the handler gave it; it is the consumer's side that checks
        // it against the invitation and fails.
        EXPECT_EQ(outcomeOf([&] { PairingClient::pair(invitation, {}, timers, clock); }), c.outcome)
            << c.name;
    }
}

}  // namespace
}  // namespace wharfside::parley
