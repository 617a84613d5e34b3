#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "ui/settings/SettingsPage.h"

class QComboBox;

namespace wharfside {

class AppSettings;
class InfoCard;
class SettingsSwitch;

// The General page: launch at login, the application mode, hiding the system Dock and the
// management window at launch, each written to the settings the moment it changes.
class GeneralSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    explicit GeneralSettingsView(AppSettings& settings, QWidget* parent = nullptr);

    // The values the app mode menu offers, in menu order, with their titles.
    static const std::vector<std::pair<QString, QString>>& appModes();

    SettingsSwitch* launchSwitch() const { return launch_; }
    QComboBox* appModePicker() const { return appMode_; }
    SettingsSwitch* hideDockSwitch() const { return hideDock_; }
    SettingsSwitch* managementSwitch() const { return management_; }
    // Shown on systems before version 13 only; null otherwise.
    InfoCard* versionCard() const { return versionCard_; }
    InfoCard* launchFailureCard() const { return launchFailure_; }
    InfoCard* suppressionCard() const { return suppression_; }

  private:
    void refresh();

    AppSettings& settings_;
    SettingsSwitch* launch_;
    InfoCard* versionCard_ = nullptr;
    InfoCard* launchFailure_;
    QComboBox* appMode_;
    SettingsSwitch* hideDock_;
    InfoCard* suppression_;
    SettingsSwitch* management_;
};

}  // namespace wharfside
