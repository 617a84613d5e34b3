/*
 * Checks what `SessionState` publishes and in which order. A `Recorder` subscribes to status, user
 * and account and turns each publication into a line of text, so a test can compare the whole
 * sequence after a state change. Subscriptions are tied to a `QObject` context and end when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "services/kit/SessionState.h"

namespace wharfside::kit {
namespace {

// Records every published value of the three properties, in order.
struct Recorder {
    QObject context;
    std::vector<std::string> events;

    // Subscribing calls the handler at once with the current value, so `events` already holds
    // three lines when the constructor returns. The handlers capture `this`, so the recorder has
    // to stay where it was built.
    explicit Recorder(SessionState& state) {
        state.subscribeStatus(&context, [this](const AuthStatus& status) {
            events.push_back("status " + std::to_string(static_cast<int>(status.value)) + status.email);
        });
        state.subscribeUser(&context, [this](const std::optional<User>& user) {
            events.push_back("user " + (user ? user->id : std::string("none")));
        });
        state.subscribeAccount(&context, [this](const std::optional<AccountProfile>& account) {
            events.push_back("account " + (account ? account->id : std::string("none")));
        });
    }
};

TEST(SessionState, SubscribersGetTheCurrentValueThenEveryChangeInOrder) {
    SessionState state;
    Recorder recorder(state);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"status 0", "user none", "account none"}));

    const User user{"u1", "a@example.org", std::nullopt, std::nullopt};
    recorder.events.clear();
    // The user and account come before the status, so a listener that reacts to status 2 finds the
    // user already in place. The account is published even though it was unset before.
    state.markAuthenticated(user, std::nullopt);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"user u1", "account none", "status 2"}));
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_EQ(state.account(), std::nullopt);

    recorder.events.clear();
    state.markPendingVerification("a@example.org");
    // The status counts as changed because its email differs, and the unset user and account are
    // published again with it.
    state.markPendingVerification("b@example.org");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"status 1a@example.org", "user none", "account none",
                                        "status 1b@example.org", "user none", "account none"}));
    EXPECT_FALSE(state.isAuthenticated());
    EXPECT_NE(AuthStatus::pendingVerification("a"), AuthStatus::pendingVerification("b"));

    recorder.events.clear();
    AccountProfile profile;
    profile.id = "p1";
    profile.email = "p@example.org";
    // A profile alone is enough to authenticate, even from pending verification: the user is built
    // from its id and email.
    state.apply(profile);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"account p1", "user p1", "status 2"}));
    EXPECT_EQ(state.user(), (User{"p1", "p@example.org", std::nullopt, std::nullopt}));

    recorder.events.clear();
    state.markSignedOut();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"status 0", "user none", "account none"}));
}

TEST(SessionState, ASubscriptionEndsWithItsContext) {
    SessionState state;
    int calls = 0;
    {
        QObject context;
        state.subscribeStatus(&context, [&](const AuthStatus&) { ++calls; });
    }
    // The context is gone by now, so the one counted call is the immediate one made on
    // subscribing.
    state.markSignedOut();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace wharfside::kit
