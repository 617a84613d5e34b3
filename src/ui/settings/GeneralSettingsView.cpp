#include "GeneralSettingsView.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/AppSettings.h"
#include "platform/PlatformInfo.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {

const std::vector<std::pair<QString, QString>>& GeneralSettingsView::appModes() {
    static const std::vector<std::pair<QString, QString>> modes = {{"Menu Bar Only", "menuBarOnly"},
                                                                   {"Dock App Only", "dockAppOnly"},
                                                                   {"Menu Bar + Dock Icon", "withDockIcon"}};
    return modes;
}

GeneralSettingsView::GeneralSettingsView(AppSettings& settings, QWidget* parent)
    : SettingsPage("General", "Configure startup behavior and app visibility.", std::nullopt, parent),
      settings_(settings) {
    auto* section = addSection("Startup", "Choose how Wharfside starts up and how it appears in macOS.");
    auto* content = section->content()->parentWidget();

    launch_ = new SettingsSwitch();
    section->addContent(new SettingsRow("Launch at startup", std::nullopt,
                                        "Automatically start Wharfside when you log in to your Mac", launch_,
                                        content));
    if (platform::PlatformInfo::majorVersion() < 13) {
        versionCard_ =
            new InfoCard("info.circle.fill", "macOS 13+ Required",
                         "Launch at login requires macOS 13 or later.", InfoCard::Style::warning, content);
        section->addContent(versionCard_);
    }
    // A login item that cannot be written shows here instead of only in the log.
    launchFailure_ = new InfoCard("exclamationmark.triangle.fill", "Launch at Startup Failed", QString(),
                                  InfoCard::Style::warning, content);
    section->addContent(launchFailure_);
    section->addContent(divider(content));

    appMode_ = new QComboBox();
    appMode_->setAccessibleName("App Mode");
    appMode_->setFixedWidth(200);
    for (const auto& [title, value] : appModes()) appMode_->addItem(title, value);
    section->addContent(new SettingsRow("App Mode", std::nullopt,
                                        "Choose how Wharfside appears in your system", appMode_, content));
    section->addContent(divider(content));

    hideDock_ = new SettingsSwitch();
    section->addContent(new SettingsRow("Hide native macOS Dock", std::nullopt,
                                        "Suppress Apple Dock while Wharfside is active", hideDock_, content));
    suppression_ =
        new InfoCard("dock.rectangle", "Native Dock Suppressed",
                     "Wharfside will restart the Dock process and apply a deep autohide setting. Turn "
                     "this off anytime to restore your previous Dock behavior.",
                     InfoCard::Style::info, content);
    section->addContent(suppression_);
    section->addContent(divider(content));

    management_ = new SettingsSwitch();
    section->addContent(new SettingsRow("Show management window on launch", std::nullopt,
                                        "Automatically show the management window when Wharfside starts",
                                        management_, content));

    connect(launch_, &SettingsSwitch::toggled, this, [this](bool on) { settings_.setLaunchAtLogin(on); });
    connect(appMode_, &QComboBox::activated, this,
            [this](int index) { settings_.setAppMode(appMode_->itemData(index).toString().toStdString()); });
    connect(hideDock_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setDisableNativeMacOSDock(on); });
    connect(management_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setShowManagementWindowOnLaunch(on); });
    connect(&settings_, &AppSettings::didChange, this, [this] { refresh(); });
    refresh();
}

void GeneralSettingsView::refresh() {
    const QSignalBlocker launchBlocker(launch_), modeBlocker(appMode_), dockBlocker(hideDock_),
        managementBlocker(management_);
    // The switch shows whether the entry is there, which a failed write leaves as it was.
    launch_->setChecked(settings_.isLaunchAtLoginRegistered());
    const auto& failure = settings_.launchAtLoginFailure();
    if (failure)
        launchFailure_->setMessage(
            QString("Wharfside could not %1 its autostart entry: %2")
                .arg(settings_.launchAtLogin() ? "add" : "remove", QString::fromStdString(*failure)));
    launchFailure_->setVisible(failure.has_value());
    // A stored mode that is none of the three marks no item.
    appMode_->setCurrentIndex(appMode_->findData(QString::fromStdString(settings_.appMode())));
    hideDock_->setChecked(settings_.disableNativeMacOSDock());
    suppression_->setVisible(settings_.disableNativeMacOSDock());
    management_->setChecked(settings_.showManagementWindowOnLaunch());
}

}  // namespace wharfside
