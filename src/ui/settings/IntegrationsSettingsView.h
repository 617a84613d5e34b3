#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "platform/Date.h"
#include "ui/settings/IntegrationsServices.h"
#include "ui/settings/SettingsPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

class AppSettings;
class InfoCard;
class SettingsStatusPill;
class SymbolView;

namespace platform {
class Scheduler;
}  // namespace platform

// The settings window's Integrations page: the Parley integrations pane, the Stripe key that the
// Stripe widgets share and the AI assistants pane. The page keeps the key only in the keychain and
// never shows or logs a character of it: the field is a password field, emptied after every save
// and delete and not offered while a key is stored. The stored state comes from the settings'
// `hasStripeAPIKey` and `stripeAPIKeyLastUpdated`, which the page sets through
// markStripeAPIKeyStored and markStripeAPIKeyRemoved. Everything runs on the main thread.
class IntegrationsSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    // A key must begin with one of these, tested in this order: live and test secret keys, then
    // live and test restricted keys.
    static constexpr std::array<const char*, 4> kStripeKeyPrefixes = {"sk_live_", "sk_test_", "rk_live_",
                                                                      "rk_test_"};
    static const QString kPrefixMessage;
    static constexpr const char* kDashboardPath = "/apikeys/create";
    static constexpr const char* kDashboardQuery =
        "name=Wharfside&permissions[0]=rak_charge_read&permissions[1]=rak_subscription_read&permissions[2]="
        "rak_checkout_session_read";
    static constexpr double kSuccessNoticeSeconds = 3.0;

    IntegrationsSettingsView(AppSettings& settings, platform::Scheduler& scheduler,
                             IntegrationsServices services, QWidget* parent = nullptr);

    // Empties the field and hides both cards; done each time the page is shown.
    void resetKeyForm();
    void saveAPIKey();
    void deleteAPIKey();
    void openStripeDashboard();

    static bool hasAcceptedPrefix(const std::string& key);
    // The dashboard page that creates a read-only restricted key; none when the host gives no URL.
    static std::optional<std::string> stripeDashboardURL(const std::string& host);
    // "Last updated " and the date relative to now, or "Last updated recently" without a date.
    static QString lastUpdatedText(const std::optional<Date>& lastUpdated, Date now);

    // The page's controls, for the tests and the accessibility tree.
    SettingsStatusPill* statusPill() const { return pill_; }
    QLabel* statusTitle() const { return statusTitle_; }
    QLabel* statusSubtitle() const { return statusSubtitle_; }
    InfoCard* successCard() const { return successCard_; }
    InfoCard* errorCard() const { return errorCard_; }
    QLabel* lastUpdatedLabel() const { return lastUpdated_; }
    QLineEdit* keyField() const { return keyField_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* dashboardButton() const { return dashboardButton_; }
    QWidget* storedKeyLayout() const { return stored_; }
    QWidget* keyEntryLayout() const { return entry_; }
    QWidget* parleyPane() const { return parleyPane_; }
    QWidget* assistantPane() const { return assistantPane_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildStripeBlock(QWidget* parent);
    QWidget* pane(const IntegrationsServices::PaneMaker& make, const QString& placeholder, QWidget* parent);
    void refresh();
    void showError(const QString& message);
    // What the keyring answered to a save or a delete: the description of its failure, or nothing.
    void keySaved(const std::optional<QString>& failure);
    void keyDeleted(const std::optional<QString>& failure);
    void setSuccessShown(bool shown);
    Date now() const;

    AppSettings& settings_;
    platform::Scheduler& scheduler_;
    IntegrationsServices s_;
    SettingsStatusPill* pill_ = nullptr;
    SymbolView* statusSymbol_ = nullptr;
    QLabel* statusTitle_ = nullptr;
    QLabel* statusSubtitle_ = nullptr;
    InfoCard* successCard_ = nullptr;
    InfoCard* errorCard_ = nullptr;
    QWidget* stored_ = nullptr;
    QLabel* lastUpdated_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QWidget* entry_ = nullptr;
    QPushButton* dashboardButton_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QWidget* parleyPane_ = nullptr;
    QWidget* assistantPane_ = nullptr;
};

}  // namespace wharfside
