#include <gtest/gtest.h>

#include "../../platform/ServiceTestSupport.h"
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
    AppSettings::shared().setKeychainQuery([&](const std::string& a) { return keychain.exists(a); });
    const Uuid widget = Uuid::generate();
    const std::string legacy = "stripe_api_key_" + widget.toString();
    GnomeKeyring::secretTool({"clear", "account", AppSettings::kStripeKeychainAccount});
    GnomeKeyring::secretTool({"store", "--label=Stripe", "xdg:schema", "com.wharfside.Keychain", "account",
                              QString::fromStdString(legacy)},
                             testing::StripeFixture::kKey);
    AppSettings::shared().refreshStripeAPIKeyState();
    ASSERT_FALSE(AppSettings::shared().hasStripeAPIKey());
    StripeConfiguration c;
    c.hasAPIKey = true;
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
    AppSettings::shared().setKeychainQuery({});
}

}  // namespace
}  // namespace wharfside
