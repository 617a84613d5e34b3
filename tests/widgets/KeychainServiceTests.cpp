/*
 * Checks the keychain service twice: over an in-memory store whose contents, failure status and
 * lock the tests set directly, and over a real gnome-keyring, with secret-tool as the second party
 * that writes and lists items. Direct calls give their result at once; those given to perform come
 * back through the main loop, so the test has to keep the loop turning until the answer arrives. A
 * test that locks or stops the keyring also brings it back, since the fixture's tests use the same
 * accounts.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>

#include "../platform/ServiceTestSupport.h"
#include "../support/KeychainQueries.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimKeychain.h"
#include "platform/sim/SimLoginItems.h"
#include "widgets/core/KeychainService.h"

namespace wharfside {
namespace {

using platform::SimKeychain;
using testing::GnomeKeyring;

// Runs `call` and gives the keychain error it threw; fails the test when it threw none.
template <class Call>
std::optional<KeychainError> errorOf(Call call) {
    // Exceptions of other types pass through and fail the test on their own. After the recorded
    // failure the empty result makes a caller's value() throw, so the test does not go on with an
    // error that is not there.
    try {
        call();
    } catch (const KeychainError& error) {
        return error;
    }
    ADD_FAILURE() << "no keychain error";
    return std::nullopt;
}

TEST(KeychainService, MissingItemsAreNoErrorsAndASecondSaveReplacesTheFirst) {
    SimKeychain keychain;
    const KeychainService service(keychain);
    EXPECT_NO_THROW(service.delete_("missing"));
    EXPECT_EQ(service.loadString("missing"), std::nullopt);
    EXPECT_FALSE(service.exists("missing"));

    service.save("first", "key");
    service.save("second", "key");
    // Comparing the whole map shows that the second save left no further entry behind.
    EXPECT_EQ(keychain.items, (std::map<std::string, std::string>{{"key", "second"}}));
    EXPECT_TRUE(service.exists("key"));
    EXPECT_EQ(service.loadString("key"), "second");

    service.save("", "empty");
    EXPECT_EQ(service.loadString("empty"), "") << "an empty item is a value";
    service.delete_("key");
    EXPECT_FALSE(service.exists("key"));
}

TEST(KeychainService, TextThatIsNotUtf8IsInvalidData) {
    SimKeychain keychain;
    const KeychainService service(keychain);
    // Written straight into the store, because save refuses such text.
    keychain.items["stored"] = "\xff\xfe key";
    EXPECT_EQ(errorOf([&] { service.loadString("stored"); }).value().code(),
              KeychainError::Code::invalidData);
    EXPECT_TRUE(service.exists("stored")) << "it is there all the same";
    // The last byte opens a two-byte UTF-8 character whose second byte is absent; the text saved
    // below has it and is accepted.
    EXPECT_EQ(errorOf([&] { service.save("caf\xc3", "new"); }).value().code(),
              KeychainError::Code::invalidData);
    EXPECT_EQ(keychain.items.count("new"), 0u) << "nothing stored";
    service.save("caf\xc3\xa9 \xe2\x82\xac", "new");
    EXPECT_EQ(service.loadString("new"), "caf\xc3\xa9 \xe2\x82\xac");
}

TEST(KeychainService, AFailingOrLockedKeyringIsReportedWithItsStatus) {
    SimKeychain keychain;
    const KeychainService service(keychain);
    keychain.items["key"] = "secret";
    // An arbitrary status: it has to arrive unchanged in each thrown error, while exists turns the
    // failure into a plain false.
    keychain.failure = 7;
    EXPECT_FALSE(service.exists("key"));
    for (const auto& call : std::vector<std::function<void()>>{[&] { service.loadString("key"); },
                                                               [&] { service.save("other", "key"); },
                                                               [&] { service.delete_("key"); }}) {
        const auto error = errorOf(call);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), KeychainError::Code::unhandledError);
        EXPECT_EQ(error->status(), 7);
        EXPECT_STREQ(error->what(), "unhandledError") << "no secret in the message";
    }
    // Neither the failed save nor the failed delete touched the item.
    EXPECT_EQ(keychain.items["key"], "secret");

    keychain.failure.reset();
    keychain.locked = true;
    EXPECT_FALSE(service.exists("key")) << "a locked keyring holds nothing that can be read now";
    EXPECT_EQ(errorOf([&] { service.loadString("key"); }).value().status(), SimKeychain::kLockedStatus);
}

TEST(KeychainService, TheSharedServiceNeedsTheProgramsKeyring) {
    // The test program gives none: the shared service refuses rather than keep secrets elsewhere.
    EXPECT_THROW(KeychainService::shared(), std::logic_error);
}

// Against gnome-keyring on the session bus of dbus-run-session, which the "widgets.keyring" test
// starts this program under (see CMakeLists.txt); checked from outside with secret-tool.
class KeychainOnKeyring : public testing::GnomeKeyringSuite {
  protected:
    void SetUp() override {
        GnomeKeyringSuite::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so without
        // this check secret-tool would run with no usable keyring.
        if (IsSkipped() || HasFatalFailure()) return;
        // The tests start without items under these accounts; one left over would spoil the checks
        // for a missing key.
        for (const char* account : {kAccount, kEmpty, kBad, AppSettings::kStripeKeychainAccount})
            GnomeKeyring::secretTool({"clear", "account", account});
    }

    static std::string items(const char* account) {
        // With --all the search lists every match, so a duplicate item shows up in the counts.
        return GnomeKeyring::secretTool({"search", "--all", "account", account});
    }

    static constexpr const char* kAccount = "com.wharfside.test.key";
    static constexpr const char* kEmpty = "com.wharfside.test.empty";
    static constexpr const char* kBad = "com.wharfside.test.bad";

    // Must stay above service: members are initialised in the order of declaration, and service is
    // built from this one.
    platform::SecretServiceKeychain secrets;
    KeychainService service{secrets};
};

TEST_F(KeychainOnKeyring, KeepsOneItemPerAccountWithTheResultsOfTheStore) {
    EXPECT_NO_THROW(service.delete_(kAccount));
    EXPECT_EQ(service.loadString(kAccount), std::nullopt);
    EXPECT_FALSE(service.exists(kAccount));

    service.save("first", kAccount);
    service.save("second", kAccount);
    const std::string listed = items(kAccount);
    EXPECT_EQ(GnomeKeyring::count(listed, "attribute.account = com.wharfside.test.key"), 1) << listed;
    EXPECT_EQ(GnomeKeyring::count(listed, "secret = second"), 1) << listed;
    EXPECT_EQ(GnomeKeyring::count(listed, "label = com.wharfside.test.key"), 1) << listed;
    EXPECT_TRUE(service.exists(kAccount));
    EXPECT_EQ(service.loadString(kAccount), "second");

    service.save("", kEmpty);
    EXPECT_EQ(service.loadString(kEmpty), "");

    service.delete_(kAccount);
    EXPECT_EQ(GnomeKeyring::count(items(kAccount), "attribute.account"), 0);
    EXPECT_EQ(service.loadString(kAccount), std::nullopt);
}

TEST_F(KeychainOnKeyring, AnItemThatIsNotTextIsInvalidData) {
    // The three bytes go in through secret-tool, with their length given, because the service's
    // own save accepts UTF-8 only.
    GnomeKeyring::secretTool({"store", "--label=x", "xdg:schema", "com.wharfside.Keychain", "account", kBad},
                             QByteArray("\xff\xfe\x80", 3));
    ASSERT_EQ(GnomeKeyring::count(items(kBad), "attribute.account"), 1);
    EXPECT_EQ(errorOf([&] { service.loadString(kBad); }).value().code(), KeychainError::Code::invalidData);
}

TEST_F(KeychainOnKeyring, SettingsKnowAStoredStripeKeyFromTheStart) {
    testing::TempFolder temp;
    platform::UserDefaults defaults(temp / "defaults.json");
    platform::NotificationCenter center;
    platform::sim::RecordingSystemDock dock(temp / "dock.json");
    NativeDockManager nativeDock(defaults, dock, dock);
    platform::SimLoginItems loginItems;
    // Each call builds new settings over the same collaborators, so the second answer comes from a
    // fresh start and not from a change noticed later.
    const auto make = [&] {
        return std::make_unique<AppSettings>(AppSettings::Collaborators{
            defaults, center,
            testing::answeredAtOnce([this](const std::string& account) { return service.exists(account); }),
            nativeDock, loginItems});
    };
    EXPECT_FALSE(make()->hasStripeAPIKey());
    GnomeKeyring::secretTool({"store", "--label=Stripe", "xdg:schema", "com.wharfside.Keychain", "account",
                              AppSettings::kStripeKeychainAccount},
                             "sk_test_123");
    EXPECT_TRUE(make()->hasStripeAPIKey());
}

// What a call made through `perform` gave, once the main loop has brought it back.
template <class Result>
std::optional<Result> performed(const KeychainService& service,
                                std::function<Result(const KeychainService&)> call,
                                int milliseconds = 15000) {
    std::optional<Result> result;
    // perform returns before the answer exists. The callback fills result while the loop below
    // turns; if the time runs out first, the caller gets an empty optional.
    service.perform<Result>(std::move(call), [&](Result value) { result = std::move(value); });
    testing::spinUntil([&] { return result.has_value(); }, milliseconds);
    return result;
}

TEST_F(KeychainOnKeyring, ALockedKeyringIsLookedAtNeverOpenedUntilAnUnlockIsAsked) {
    testing::PromptWatch prompts;
    ASSERT_TRUE(prompts.isRegistered());
    service.save("secret", kAccount);
    ASSERT_TRUE(GnomeKeyring::lock());
    ASSERT_TRUE(GnomeKeyring::isLocked());

    // Two optionals lie inside each other: the outer is empty when no answer came in time, the
    // inner holds the answer itself. Both are checked before the value is read.
    const auto presence =
        performed<std::optional<platform::KeychainPresence>>(service, [](const KeychainService& keychain) {
            return std::optional<platform::KeychainPresence>(keychain.presence(kAccount));
        });
    ASSERT_TRUE(presence && *presence);
    EXPECT_EQ(**presence, platform::KeychainPresence::locked) << "there, behind the lock";
    // Here an empty inner optional means that loadString threw nothing, which the comparison with
    // locked below would report.
    const auto cause = performed<std::optional<KeychainError::Cause>>(
        service, [](const KeychainService& keychain) -> std::optional<KeychainError::Cause> {
            try {
                keychain.loadString(kAccount);
            } catch (const KeychainError& error) {
                return error.cause();
            }
            return std::nullopt;
        });
    ASSERT_TRUE(cause);
    EXPECT_EQ(*cause, KeychainError::Cause::locked);
    EXPECT_FALSE(service.exists(kAccount));
    EXPECT_EQ(prompts.promptsBegun(), 0) << "reads never ask the user";
    EXPECT_TRUE(GnomeKeyring::isLocked());

    // Asked for, the unlock puts one question to the user (refused here).
    const auto opened =
        performed<bool>(service, [](const KeychainService& keychain) { return keychain.unlock(kAccount); });
    ASSERT_TRUE(opened);
    EXPECT_FALSE(*opened);
    // The count was 0 after the reads, so this one prompt belongs to unlock.
    EXPECT_EQ(prompts.promptsBegun(), 1);

    // The refused prompt left the keyring locked; the restart opens it again, and the item is
    // still there.
    runningKeyring().restartUnlocked();
    EXPECT_EQ(service.loadString(kAccount), "secret");
}

TEST_F(KeychainOnKeyring, AKeyringThatDoesNotAnswerHoldsNoCallerForLong) {
    service.save("secret", kAccount);
    const auto daemon = static_cast<pid_t>(runningKeyring().processId());
    // A stopped process keeps its connection to the bus but answers nothing, so calls to it run
    // into the time limit instead of failing at once.
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    std::optional<platform::KeychainPresence> answer;
    // Called directly and not through performed, which would turn the loop before the return could
    // be timed.
    service.perform<platform::KeychainPresence>(
        [](const KeychainService& keychain) { return keychain.presence(kAccount); },
        [&](platform::KeychainPresence present) { answer = present; });
    EXPECT_LT(clock.elapsed(), 100) << "the caller goes on at once";
    // The main loop turns meanwhile: a timer of 50 ms fires all along.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    testing::spinUntil([&] { return answer.has_value(); }, 15000);
    // The time is taken and the daemon continued ahead of the assertions: a failing ASSERT leaves
    // the function, and the keyring would stay stopped for whatever runs next.
    const auto waited = clock.elapsed();
    ::kill(daemon, SIGCONT);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, platform::KeychainPresence::unavailable)
        << "no answer is no proof that the item is gone";
    EXPECT_LE(waited, platform::SecretService::kAnswerLimitMilliseconds + 2000);
    // Half of the ticks due are enough: for a wait of 5000 ms, 100 are due and 50 are asked for.
    EXPECT_GE(ticks, waited / 50 / 2);
    EXPECT_EQ(service.loadString(kAccount), "secret") << "read once it answers";
}

}  // namespace
}  // namespace wharfside
