/*
 * Tests how a tool call waits for the user's consent. The first call is refused with a
 * confirmation id, the request is shown once the scheduler runs, the user's decision is stored,
 * and repeating the identical call on the same connection then runs or is refused. Manual time and
 * scheduling let the tests stop between these steps. The last test puts a coordinator behind a
 * real bridge to see its refusal arrive at a client.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "ToolPeers.h"
#include "bridge/MCPConsentCoordinator.h"
#include "bridge/MCPHostError.h"
#include "bridge/ShimIPCClient.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside::bridge {
namespace {

// Stands in for the user: shown requests and their decision callbacks are collected, and a test
// decides by calling one. Nothing is shown until the test advances the scheduler, so decisions has
// no new entry before that.
class ConsentCoordinator : public ::testing::Test {
  protected:
    ConsentCoordinator()
        : coordinator(
              300,
              [this](const MCPConsentRequest& request, MCPConsentCoordinator::Decide decide) {
                  // The two lists grow together, so decisions[i] answers presented[i].
                  presented.push_back(request);
                  decisions.push_back(std::move(decide));
              },
              clock, scheduler) {
        coordinator.setDismiss([this](const Uuid& id) { dismissed.push_back(id); });
    }

    // The error of a call; none when it may run.
    std::optional<MCPHostError> authorize(const std::string& tool, const char* arguments,
                                          const MCPRequestContext& from) {
        // Returning means the call may run; a refusal comes as an exception. Other exception types
        // pass through and fail the test.
        try {
            coordinator.authorize(tool, JSONValue::parse(arguments), from);
        } catch (const MCPHostError& error) {
            return error;
        }
        return std::nullopt;
    }
    static std::string idOf(const MCPHostError& error) {
        // For pending refusals alone: other errors may carry no details, and the dereference is
        // unchecked.
        return *(*error.details())["confirmationId"]->stringValue();
    }

    // Starts at 1000, so with a lifetime of 300 a confirmation made at once expires at 1300.
    platform::sim::ManualClock clock{Date{1000}};
    platform::sim::ManualScheduler scheduler;
    std::vector<MCPConsentRequest> presented;
    std::vector<MCPConsentCoordinator::Decide> decisions;
    std::vector<Uuid> dismissed;
    // Declared after the clock, the scheduler and the lists it uses, so it is built after them and
    // destroyed before them.
    MCPConsentCoordinator coordinator;
    // Two connections with different ids, as two assistants would have.
    MCPRequestContext one{Uuid::generate()};
    MCPRequestContext other{Uuid::generate()};
};

// A confirmation belongs to the combination of tool, arguments and connection. Repeating the call
// finds the same one and does not show it again.
TEST_F(ConsentCoordinator, TheFirstCallIsRefusedThenPresentedAndARepeatKeepsItsConfirmation) {
    const auto first = authorize("wharfside_delete_dock", R"({"dock_id":"A","n":[1,2]})", one);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code(), "pending_user_confirmation");
    EXPECT_EQ(first->message(), "Review this change in Wharfside");
    EXPECT_TRUE(presented.empty());  // only after the refusal has been answered
    // Advancing by zero moves no time but runs what is due now, which is the presentation.
    scheduler.advance(0);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].id.toString(), idOf(*first));
    EXPECT_EQ(presented[0].expiresAt, Date{1300});
    EXPECT_EQ(
        *first->details(),
        JSONValue::parse(
            R"({"confirmationId":")" + idOf(*first) +
            R"(","tool":"wharfside_delete_dock","status":"pending_user_confirmation",)"
            R"("expiresAt":")" +
            Date{1300}.iso8601() +
            R"(","retryGuidance":"Poll confirmation status; once approved, retry this exact call on the same connection"})"));

    // The same members in another order are the same call.
    const auto repeat = authorize("wharfside_delete_dock", R"({"n":[1,2],"dock_id":"A"})", one);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(idOf(*repeat), idOf(*first));
    scheduler.advance(0);
    EXPECT_EQ(presented.size(), 1u);
    // Another value, tool or connection is another call.
    EXPECT_NE(idOf(*authorize("wharfside_delete_dock", R"({"dock_id":"B","n":[1,2]})", one)), idOf(*first));
    EXPECT_NE(idOf(*authorize("wharfside_remove_item", R"({"dock_id":"A","n":[1,2]})", one)), idOf(*first));
    EXPECT_NE(idOf(*authorize("wharfside_delete_dock", R"({"dock_id":"A","n":[1,2]})", other)), idOf(*first));
}

// Follows one call through both outcomes. An approval goes from approved to consumed when the call
// runs, so the next identical call needs a new confirmation, while a denial is not used up.
TEST_F(ConsentCoordinator, AllowOnceRunsOneIdenticalCallAndDenyHoldsUntilReset) {
    const auto pending = authorize("wharfside_delete_dock", R"({"dock_id":"A"})", one);
    scheduler.advance(0);
    // Deciding does not run the call. It marks the confirmation, and the client has to repeat the
    // call to use it.
    decisions[0](MCPConsentDecision::allowOnce);
    EXPECT_EQ(*coordinator.status(Uuid::parse(idOf(*pending)).value(), one)["status"],
              JSONValue::string("approved"));
    EXPECT_FALSE(authorize("wharfside_delete_dock", R"({"dock_id":"A"})", one));
    EXPECT_EQ(*coordinator.status(Uuid::parse(idOf(*pending)).value(), one)["status"],
              JSONValue::string("consumed"));
    const auto again = authorize("wharfside_delete_dock", R"({"dock_id":"A"})", one);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code(), "pending_user_confirmation");
    EXPECT_NE(idOf(*again), idOf(*pending));

    scheduler.advance(0);
    decisions[1](MCPConsentDecision::deny);
    decisions[1](MCPConsentDecision::allowOnce);  // only the first answer counts
    for (int i = 0; i < 2; ++i) {
        const auto denied = authorize("wharfside_delete_dock", R"({"dock_id":"A"})", one);
        ASSERT_TRUE(denied);
        EXPECT_EQ(denied->code(), "consent_denied");
        EXPECT_EQ(denied->message(), "Confirmation is denied");
    }
    scheduler.advance(0);
    // The two denied repeats asked the user nothing: the count is still the original request and
    // the one after the approval was used.
    EXPECT_EQ(presented.size(), 2u);
    // Forgets the denial, so the same call may ask again.
    coordinator.reset();
    EXPECT_EQ(authorize("wharfside_delete_dock", R"({"dock_id":"A"})", one)->code(),
              "pending_user_confirmation");
}

TEST_F(ConsentCoordinator, ADecisionAfterTheExpiryExpiresTheConfirmation) {
    const auto pending = authorize("wharfside_delete_dock", "{}", one);
    scheduler.advance(0);
    // Moves from 1000 to exactly 1300, the expiry time itself, which already counts as expired.
    clock.advance(300);
    decisions[0](MCPConsentDecision::allowForSession);
    const Uuid id = Uuid::parse(idOf(*pending)).value();
    EXPECT_EQ(*coordinator.status(id, one)["status"], JSONValue::string("expired"));
    // An expired confirmation still answers for its call, so a repeat is refused rather than shown
    // anew.
    const auto refused = authorize("wharfside_delete_dock", "{}", one);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), "Confirmation is expired");
    // The session was not approved either.
    EXPECT_EQ(authorize("wharfside_remove_item", "{}", one)->code(), "pending_user_confirmation");
}

// Approving for the session covers later calls of the same connection with any tool, closes its
// other open prompts and leaves the same call from another connection waiting.
TEST_F(ConsentCoordinator, ASessionApprovalSettlesTheConnectionsOtherRequestsOnly) {
    authorize("a", "{}", one);
    const auto second = authorize("b", "{}", one);
    const auto foreign = authorize("a", "{}", other);
    scheduler.advance(0);
    decisions[0](MCPConsentDecision::allowForSession);
    // One id and not two: the prompt that was answered is not dismissed, just the one for b, which
    // the approval made needless.
    EXPECT_EQ(dismissed, std::vector<Uuid>{Uuid::parse(idOf(*second)).value()});
    EXPECT_FALSE(authorize("c", "{}", one));
    EXPECT_EQ(*coordinator.status(Uuid::parse(idOf(*foreign)).value(), other)["status"],
              JSONValue::string("pending_user_confirmation"));
}

// The limit over all connections is 100. Spreading the calls over four connections, 25 each, keeps
// the limit per connection from refusing one first.
TEST_F(ConsentCoordinator, AHundredOpenConfirmationsRefuseTheNextAndFinishedOnesMakeRoom) {
    // Four assistants, each with as many as one may have open.
    const MCPRequestContext assistants[] = {one, other, {Uuid::generate()}, {Uuid::generate()}};
    for (int i = 0; i < 100; ++i)
        authorize("t", ("{\"n\":" + std::to_string(i) + "}").c_str(), assistants[i % 4]);
    // A fifth connection with nothing open of its own, so this refusal can come from the overall
    // limit alone.
    const auto full = authorize("t", R"({"n":100})", MCPRequestContext{Uuid::generate()});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code(), "capacity_exceeded");
    EXPECT_EQ(full->message(), "Finish an existing native confirmation before requesting another");
    EXPECT_FALSE(full->details());

    scheduler.advance(0);
    // A denied confirmation needs no more input, so its record can give way. The count stays at
    // 100 afterwards, which shows that the new record replaced a finished one.
    decisions[7](MCPConsentDecision::deny);
    EXPECT_EQ(authorize("t", R"({"n":100})", MCPRequestContext{Uuid::generate()})->code(),
              "pending_user_confirmation");
    EXPECT_EQ(coordinator.recordCount(), 100u);
}

// One connection may have 25 confirmations open. The test then ends connections and checks that
// their records, approvals and prompts go with them.
TEST_F(ConsentCoordinator, OneConnectionCannotTakeEveryPlaceAndItsEndFreesItsPlaces) {
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(authorize("t", ("{\"n\":" + std::to_string(i) + "}").c_str(), one)->code(),
                  "pending_user_confirmation");
    EXPECT_EQ(authorize("t", R"({"n":25})", one)->code(), "capacity_exceeded");
    // Another assistant is served meanwhile.
    const auto elsewhere = authorize("t", "{}", other);
    EXPECT_EQ(elsewhere->code(), "pending_user_confirmation");
    // A used or denied confirmation frees its place.
    scheduler.advance(0);
    decisions[0](MCPConsentDecision::deny);
    EXPECT_EQ(authorize("t", R"({"n":25})", one)->code(), "pending_user_confirmation");

    // The connection ends: its records and its session approval go, its waiting prompts close.
    scheduler.advance(0);
    // The last callback belongs to n = 25, shown by the advance just before. Approving it for the
    // session also settles the 24 still waiting.
    decisions[decisions.size() - 1](MCPConsentDecision::allowForSession);
    ASSERT_FALSE(authorize("any", "{}", one)) << "approved for the session";
    // Drops the ids that the session approval has just dismissed, so the following checks see what
    // forgetting a connection adds.
    dismissed.clear();
    // The session approval settled every waiting confirmation of `one`: none is left to close.
    coordinator.forgetConnection(one.connectionID.value());
    EXPECT_TRUE(dismissed.empty());
    EXPECT_EQ(authorize("t", R"({"n":1})", one)->code(), "pending_user_confirmation") << "asks again";
    // One record is the other connection's, the second the one just made. The earlier ones of the
    // ended connection are gone.
    EXPECT_EQ(coordinator.recordCount(), 2u);
    coordinator.forgetConnection(one.connectionID.value());
    // This confirmation was not shown yet, as the scheduler has not advanced since, and its
    // dismissal is reported all the same.
    EXPECT_EQ(dismissed.size(), 1u);
    coordinator.forgetConnection(other.connectionID.value());
    EXPECT_EQ(dismissed.size(), 2u);
    EXPECT_EQ(dismissed.back().toString(), idOf(*elsewhere));
    EXPECT_EQ(coordinator.recordCount(), 0u);
    // A late answer to a forgotten confirmation changes nothing.
    decisions[1](MCPConsentDecision::allowForSession);
    EXPECT_EQ(authorize("t", R"({"n":1})", one)->code(), "pending_user_confirmation");
}

// Reading a status needs the connection that made the confirmation. A context without a connection
// is refused in the same words as a foreign one, so the answer does not tell whether the id
// exists.
TEST_F(ConsentCoordinator, StatusIsOnlyForTheCallersOwnConfirmationAndSkippingNeedsAConnection) {
    const auto pending = authorize("t", "{}", one);
    const Uuid id = Uuid::parse(idOf(*pending)).value();
    for (const auto& context : {other, MCPRequestContext{}}) {
        try {
            coordinator.status(id, context);
            ADD_FAILURE() << "another connection read the confirmation";
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "not_found");
            EXPECT_EQ(error.message(), "Confirmation does not belong to this connection");
        }
    }
    // Skipping lets a new call run without a prompt. The anonymous call below is refused even so,
    // because there is no connection the approval could belong to.
    coordinator.setSkipsApproval([] { return true; });
    EXPECT_FALSE(authorize("t", R"({"x":1})", one));
    const auto anonymous = authorize("t", "{}", MCPRequestContext{});
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->code(), "consent_denied");
    EXPECT_EQ(anonymous->message(), "Native approval requires an authenticated connection");
}

// A host whose only tool asks the coordinator first.
class GuardedHost : public WharfsideMCPHost {
  public:
    std::vector<MCPToolDescriptor> tools() override {
        return {{"wharfside_delete_dock", "d", JSONValue::object({}), false, true, false}};
    }
    void callTool(const std::string& name, const JSONValue& arguments, const MCPRequestContext& context,
                  std::function<void(MCPToolCallResult)> done) override {
        try {
            coordinator.authorize(name, arguments, context);
            done({JSONValue::object({}), nullptr});
        } catch (...) {
            done({std::nullopt, std::current_exception()});
        }
    }
    // Has no presenter, so nothing is ever shown or decided and confirmations stay open.
    MCPConsentCoordinator coordinator{300, {}};
};

// capacity_exceeded is not a code the bridge passes to clients. It arrives as internal_error, with
// the message kept and the original code under hostCode.
TEST(ConsentOverTheBridge, AFullCoordinatorReachesTheClientAsItsHostCode) {
    QTemporaryDir root;
    auto host = std::make_shared<GuardedHost>();
    const auto folder = std::filesystem::path(root.path().toStdString()) / "bridge";
    WharfsideMCPBridge bridge(MCPAppIdentity::v4, host, folder);
    // Has to come before the client connects, as starting creates the socket and the token file
    // the configuration points to.
    bridge.start();
    ShimIPCClient::Configuration configuration;
    configuration.socketPath = socketPathIn(folder).string();
    configuration.tokenFilePath = (folder / "mcp.token").string();
    configuration.shimVersion = "1.0.0";
    ShimIPCClient client(configuration);
    for (int i = 0; i < 100; ++i) {
        // Four other assistants fill every place between them.
        static const MCPRequestContext elsewhere[] = {
            {Uuid::generate()}, {Uuid::generate()}, {Uuid::generate()}, {Uuid::generate()}};
        try {
            // The number serves as the arguments and makes each call a different one, so 100 calls
            // leave 100 open confirmations. Each is refused as pending, which is expected and
            // ignored.
            host->coordinator.authorize("x", JSONValue::number(i), elsewhere[i % 4]);
        } catch (const MCPHostError&) {
        }
    }
    // Goes through the change router, because the tool is not read-only. It comes in on the
    // client's own connection and is the 101st confirmation asked for.
    auto call = client.callTool("wharfside_change_tool",
                                JSONValue::parse(R"({"name":"wharfside_delete_dock","arguments":{}})"));
    try {
        testing::await(call);
        ADD_FAILURE() << "the call ran";
    } catch (const ShimIPCError& error) {
        EXPECT_EQ(error.code, MCPErrorCode::internalError);
        EXPECT_EQ(error.message, "Finish an existing native confirmation before requesting another");
        EXPECT_EQ(error.details, JSONValue::parse(R"({"hostCode":"capacity_exceeded"})"));
    }
    bridge.stop();
}

}  // namespace
}  // namespace wharfside::bridge
