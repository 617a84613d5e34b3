// The Integrations page against gnome-keyring on the session bus of dbus-run-session, which the
// "settings.keyring" test starts this program under; the stored key is read back from outside with
// secret-tool.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "../platform/ServiceTestSupport.h"
#include "../support/KeychainQueries.h"
#include "../support/Spin.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimLoginItems.h"
#include "ui/settings/IntegrationsSettingsView.h"
#include "widgets/core/KeychainService.h"

namespace wharfside {
namespace {

using testing::GnomeKeyring;

TEST(IntegrationsOnKeyring, TheKeyIsStoredByteForByteAndDeletedAgain) {
    if (!std::getenv("WHARFSIDE_KEYRING_TESTS"))
        GTEST_SKIP() << "runs in settings.keyring, under dbus-run-session";
    GnomeKeyring daemon;
    ASSERT_TRUE(GnomeKeyring::isRunning()) << "gnome-keyring did not start";
    const char* account = AppSettings::kStripeKeychainAccount;
    GnomeKeyring::secretTool({"clear", "account", account});

    testing::TempFolder temp;
    platform::UserDefaults defaults(temp / "defaults.json");
    platform::NotificationCenter center;
    platform::sim::RecordingSystemDock dock(temp / "dock.json");
    NativeDockManager nativeDock(defaults, dock, dock);
    platform::SimLoginItems loginItems;
    platform::SecretServiceKeychain secrets;
    KeychainService keychain(secrets);
    AppSettings settings({defaults, center, testing::answeredAtOnce([&](const std::string& name) {
                              return keychain.exists(name);
                          }),
                          nativeDock, loginItems});
    platform::sim::ManualScheduler scheduler;
    IntegrationsServices services = IntegrationsServices::standard();
    services.keychain = &keychain;
    IntegrationsSettingsView page(settings, scheduler, services);
    page.show();

    page.keyField()->setText("sk_test_abc  ");
    // The keyring is called off the main thread: the page takes the answer on a later turn.
    page.saveButton()->click();
    EXPECT_TRUE(testing::spinUntil([&] { return settings.hasStripeAPIKey(); }, 10000));
    EXPECT_EQ(GnomeKeyring::secretTool({"lookup", "account", account}), "sk_test_abc  ");
    page.deleteButton()->click();
    EXPECT_TRUE(testing::spinUntil([&] { return !settings.hasStripeAPIKey(); }, 10000));
    EXPECT_EQ(GnomeKeyring::secretTool({"lookup", "account", account}), "");
}

}  // namespace
}  // namespace wharfside
