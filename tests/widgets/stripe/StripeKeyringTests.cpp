/*
 * Drives StripeDataSource against a running gnome-keyring and checks which requests reach the test
 * server and what the widget shows. The tests store a key with secret-tool, then give the shared
 * AppSettings a query that asks this keyring, and build the data source by hand so that it reads
 * from the same place. Locking, unlocking and refreshing the settings in between shows how both
 * follow the keyring's state. AppSettings and the keyring outlive a test, so each ends by dropping
 * the source, clearing the item and removing the query.
 */
#include <gtest/gtest.h>

#include "../../platform/ServiceTestSupport.h"
#include "../../support/KeychainQueries.h"
#include "StripeTestSupport.h"
#include "platform/linux/SecretServiceKeychain.h"

namespace wharfside {
namespace {

using testing::GnomeKeyring;

// Against gnome-keyring on the session bus of dbus-run-session, which the "widgets_stripe.keyring"
// test starts this program under (see CMakeLists.txt); checked from outside with secret-tool.
class StripeOnKeyring : public testing::GnomeKeyringSuite {};

TEST_F(StripeOnKeyring, AKeyOfTheOlderAccountMovesAndIsFetchedWith) {
    testing::StripeFixture f;
    platform::SecretServiceKeychain secrets;
    const KeychainService keychain(secrets);
    // Replaces the query the fixture's constructor installed, which asks the keyring held in
    // memory.
    AppSettings::shared().setKeychainQuery(
        testing::answeredAtOnce([&](const std::string& a) { return keychain.exists(a); }));
    const Uuid widget = Uuid::generate();
    // The older account name contains the widget's id, so the data source below must be made with
    // this same id to find the item.
    const std::string legacy = "stripe_api_key_" + widget.toString();
    // An item left under the shared account would make the key count as present and fail the check
    // before the fetch.
    GnomeKeyring::secretTool({"clear", "account", AppSettings::kStripeKeychainAccount});
    GnomeKeyring::secretTool({"store", "--label=Stripe", "xdg:schema", "com.wharfside.Keychain", "account",
                              QString::fromStdString(legacy)},
                             testing::StripeFixture::kKey);
    // The item was stored after the query was set, so the settings are asked again. They still
    // report no key: an item under the older account does not count for them.
    AppSettings::shared().refreshStripeAPIKeyState();
    ASSERT_FALSE(AppSettings::shared().hasStripeAPIKey());
    StripeConfiguration c;
    c.hasAPIKey = true;
    // The services are written out because f.services() would hand over the fixture's in-memory
    // keychain.
    auto source = std::make_unique<StripeDataSource>(
        widget, c,
        StripeDataSourceServices{f.scheduler, f.clock, f.session, [&] { return f.baseURL; }, keychain,
                                 AppSettings::shared(), platform::NotificationCenter::shared(),
                                 f.folder.path()});
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(testing::StripeFixture::settle(*source));
    const auto requests = f.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Bearer ") + testing::StripeFixture::kKey);
    // No attribute line in the search output means that the old item was removed, not just copied.
    EXPECT_EQ(GnomeKeyring::count(
                  GnomeKeyring::secretTool({"search", "--all", "account", QString::fromStdString(legacy)}),
                  "attribute.account"),
              0);
    const std::string moved =
        GnomeKeyring::secretTool({"search", "--all", "account", AppSettings::kStripeKeychainAccount});
    EXPECT_EQ(GnomeKeyring::count(moved, std::string("secret = ") + testing::StripeFixture::kKey), 1)
        << moved;
    EXPECT_TRUE(AppSettings::shared().hasStripeAPIKey());
    source.reset();
    GnomeKeyring::secretTool({"clear", "account", AppSettings::kStripeKeychainAccount});
    // The query refers to the local keychain, which is destroyed before the fixture whose
    // destructor would also drop the query.
    AppSettings::shared().setKeychainQuery({});
}

// The program's question to the keyring, as its start plugs it in: asked off the main thread.
AppSettings::KeychainQuery askedOffTheMainThread(const KeychainService& keychain) {
    // The keychain is captured by reference and must outlive the query. The account is copied into
    // the inner function, as that may run after this call has returned. The answer arrives later,
    // so callers have to spin until the settings have it.
    return [&keychain](const std::string& account, AppSettings::KeychainAnswer answer) {
        keychain.perform<platform::KeychainPresence>(
            [account](const KeychainService& service) { return service.presence(account); },
            std::move(answer));
    };
}

TEST_F(StripeOnKeyring, ALockedKeyringIsShownAndItsUnlockBringsOneRequest) {
    // Watching starts before the keyring is locked, so that a prompt raised by any later step is
    // counted.
    testing::PromptWatch prompts;
    ASSERT_TRUE(prompts.isRegistered());
    testing::StripeFixture f;
    platform::SecretServiceKeychain secrets;
    const KeychainService keychain(secrets);
    GnomeKeyring::secretTool({"store", "--label=Stripe", "xdg:schema", "com.wharfside.Keychain", "account",
                              AppSettings::kStripeKeychainAccount},
                             testing::StripeFixture::kKey);
    ASSERT_TRUE(GnomeKeyring::lock());
    AppSettings::shared().setKeychainQuery(askedOffTheMainThread(keychain));
    StripeConfiguration c;
    c.hasAPIKey = true;
    auto source = std::make_unique<StripeDataSource>(
        Uuid::generate(), c,
        StripeDataSourceServices{f.scheduler, f.clock, f.session, [&] { return f.baseURL; }, keychain,
                                 AppSettings::shared(), platform::NotificationCenter::shared(),
                                 f.folder.path()});
    // Forced and unforced fetches are mixed because neither kind may send a request or raise a
    // prompt while the key cannot be read.
    for (const bool force : {false, false, true, false}) source->fetchCheckoutSessions(force);
    EXPECT_TRUE(testing::spinUntil(
        [&] { return source->currentText() == "Keyring locked - open its settings to unlock"; }, 10000));
    EXPECT_EQ(source->currentIcon(), "creditcard.fill");
    EXPECT_TRUE(f.requests().empty());
    EXPECT_EQ(prompts.promptsBegun(), 0) << "a widget never asks the user";
    EXPECT_TRUE(GnomeKeyring::isLocked());

    // Opened: the settings learn it, every source fetches once, however often it was asked to.
    runningKeyring().restartUnlocked();
    AppSettings::shared().refreshStripeAPIKeyState();
    for (const bool force : {false, true, false}) source->fetchCheckoutSessions(force);
    // A locked key counts as present too, as the next test shows, so this condition may hold
    // before the new answer is in. The fixed wait after it leaves time for that answer, and for a
    // surplus request to turn up in the count.
    EXPECT_TRUE(testing::spinUntil([&] { return AppSettings::shared().hasStripeAPIKey(); }, 10000));
    testing::spinFor(300);
    EXPECT_TRUE(testing::StripeFixture::settle(*source));
    EXPECT_EQ(f.requests().size(), 1u);
    EXPECT_EQ(source->errorMessage(), std::nullopt) << source->currentText();
    source.reset();
    GnomeKeyring::secretTool({"clear", "account", AppSettings::kStripeKeychainAccount});
    AppSettings::shared().setKeychainQuery({});
}

// The login keyring locked while the program runs, after the key was read: its settings learn it is
// locked, not gone, and the widget says so instead of "Connect Stripe".
TEST_F(StripeOnKeyring, AKeyringLockedAfterAnUnlockIsKnownLockedNotMissing) {
    testing::StripeFixture f;
    platform::SecretServiceKeychain secrets;
    const KeychainService keychain(secrets);
    runningKeyring().restartUnlocked();
    GnomeKeyring::secretTool({"store", "--label=Stripe", "xdg:schema", "com.wharfside.Keychain", "account",
                              AppSettings::kStripeKeychainAccount},
                             testing::StripeFixture::kKey);
    AppSettings::shared().setKeychainQuery(askedOffTheMainThread(keychain));
    // Waiting for readable first makes sure that the lock below is a change from a known key, not
    // the first answer the settings get.
    ASSERT_TRUE(testing::spinUntil(
        [] { return AppSettings::shared().stripeAPIKeyPresence() == platform::KeychainPresence::readable; },
        10000))
        << int(AppSettings::shared().stripeAPIKeyPresence());

    ASSERT_TRUE(GnomeKeyring::lock());
    // The old presence stays visible until the new answer comes from off the main thread, so the
    // callback marks when it can be checked.
    bool answered = false;
    AppSettings::shared().refreshStripeAPIKeyState([&] { answered = true; });
    ASSERT_TRUE(testing::spinUntil([&] { return answered; }, 10000));
    EXPECT_EQ(AppSettings::shared().stripeAPIKeyPresence(), platform::KeychainPresence::locked);
    EXPECT_TRUE(AppSettings::shared().hasStripeAPIKey()) << "locked is not absent";
    auto source = std::make_unique<StripeDataSource>(
        Uuid::generate(), StripeConfiguration{},
        StripeDataSourceServices{f.scheduler, f.clock, f.session, [&] { return f.baseURL; }, keychain,
                                 AppSettings::shared(), platform::NotificationCenter::shared(),
                                 f.folder.path()});
    source->fetchCheckoutSessions(true);
    EXPECT_TRUE(testing::spinUntil(
        [&] { return source->currentText() == "Keyring locked - open its settings to unlock"; }, 10000))
        << source->currentText();
    EXPECT_TRUE(f.requests().empty());
    source.reset();
    // Opened again first, so that the clean-up does not run against a locked keyring.
    runningKeyring().restartUnlocked();
    GnomeKeyring::secretTool({"clear", "account", AppSettings::kStripeKeychainAccount});
    AppSettings::shared().setKeychainQuery({});
}

}  // namespace
}  // namespace wharfside
