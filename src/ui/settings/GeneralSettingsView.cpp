/*
 * Lays out a settings page whose controls write to the shared AppSettings and are drawn again from
 * it. The constructor builds the rows, connects each control to its setter, then ties the
 * settings' change signal to refresh() and calls it once for the first display. A user's choice
 * goes into the settings, and refresh() carries the stored values back into the controls. It holds
 * back the controls' signals meanwhile, so showing a value is not taken for a choice.
 */
#include "GeneralSettingsView.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/SettingsRow.h"
#include "model/AppSettings.h"
#include "platform/PlatformInfo.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {

// The second string of a pair is what gets stored and what refresh() searches for, so a title can
// change freely but a value must stay as settings already hold it. A stored "dockAppOnly" is found
// at index 1 and shows "No Status Icon".
const std::vector<std::pair<QString, QString>>& GeneralSettingsView::appModes() {
    static const std::vector<std::pair<QString, QString>> modes = {{"Status Icon Only", "menuBarOnly"},
                                                                   {"No Status Icon", "dockAppOnly"},
                                                                   {"Status Icon + Taskbar", "withDockIcon"}};
    return modes;
}

GeneralSettingsView::GeneralSettingsView(AppSettings& settings, QWidget* parent)
    : SettingsPage("General", "Configure startup behavior and app visibility.", std::nullopt, parent),
      settings_(settings) {
    auto* section =
        addSection("Startup", "Choose how Wharfside starts up and how it appears on the desktop.");
    auto* content = section->content()->parentWidget();

    launch_ = new SettingsSwitch();
    section->addContent(new SettingsRow("Launch at startup", std::nullopt,
                                        "Automatically start Wharfside when you log in to this computer",
                                        launch_, content));
    // Decided once while the page is built; refresh() leaves this card alone.
    if (platform::PlatformInfo::majorVersion() < 13) {
        versionCard_ = new InfoCard("info.circle.fill", "Newer System Required",
                                    "Launch at login needs a newer version of the system.",
                                    InfoCard::Style::warning, content);
        section->addContent(versionCard_);
    }
    // A login item that cannot be written shows here instead of only in the log.
    launchFailure_ = new InfoCard("exclamationmark.triangle.fill", "Launch at Startup Failed", QString(),
                                  InfoCard::Style::warning, content);
    // Added with an empty message; refresh() fills it in and decides whether the card shows.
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
    // Wharfside hides no dock of the desktop's (there is no standard way to ask one to hide); what
    // the setting decides here is whether notch docks may take the bottom edge, where such a dock
    // or a panel usually sits.
    section->addContent(new SettingsRow(AppSettings::kBottomEdgeTitle, std::nullopt,
                                        AppSettings::kBottomEdgeSubtitle, hideDock_, content));
    suppression_ = new InfoCard("dock.rectangle", "Bottom Edge Open to Notch Docks",
                                "Notch docks may now sit on the bottom edge. A dock or panel of the desktop "
                                "that is there stays: move or hide it in its own settings.",
                                InfoCard::Style::info, content);
    section->addContent(suppression_);
    section->addContent(divider(content));

    management_ = new SettingsSwitch();
    section->addContent(new SettingsRow("Show management window on launch", std::nullopt,
                                        "Automatically show the management window when Wharfside starts",
                                        management_, content));

    connect(launch_, &SettingsSwitch::toggled, this, [this](bool on) { settings_.setLaunchAtLogin(on); });
    // QComboBox sends activated for a choice by the user, not for setCurrentIndex(), and sends it
    // even when the current item is picked again.
    connect(appMode_, &QComboBox::activated, this,
            [this](int index) { settings_.setAppMode(appMode_->itemData(index).toString().toStdString()); });
    connect(hideDock_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setDisableNativeMacOSDock(on); });
    connect(management_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setShowManagementWindowOnLaunch(on); });
    connect(&settings_, &AppSettings::didChange, this, [this] { refresh(); });
    // The controls hold only their defaults up to here, so the stored values have to be read in
    // once without waiting for a change.
    refresh();
}

void GeneralSettingsView::refresh() {
    // Without the blockers a setChecked() below could send toggled, run the setter and come back
    // here through didChange. They last until the function returns, so new controls filled here
    // need one too.
    const QSignalBlocker launchBlocker(launch_), modeBlocker(appMode_), dockBlocker(hideDock_),
        managementBlocker(management_);
    // The switch shows whether the entry is there, which a failed write leaves as it was.
    launch_->setChecked(settings_.isLaunchAtLoginRegistered());
    // launchAtLogin() is what was asked for, and it picks the verb: when true with the failure
    // "disk full", the card reads "could not add its autostart entry: disk full". Both texts go in
    // through one arg() call, so a "%1" inside the failure is not taken for a placeholder. Without
    // a failure the old message stays in the hidden card.
    const auto& failure = settings_.launchAtLoginFailure();
    if (failure)
        launchFailure_->setMessage(
            QString("Wharfside could not %1 its autostart entry: %2")
                .arg(settings_.launchAtLogin() ? "add" : "remove", QString::fromStdString(*failure)));
    launchFailure_->setVisible(failure.has_value());
    // A stored mode that is none of the three marks no item.
    appMode_->setCurrentIndex(appMode_->findData(QString::fromStdString(settings_.appMode())));
    hideDock_->setChecked(settings_.disableNativeMacOSDock());
    // Follows the stored value rather than the click, so the card is also right when the setting
    // changes elsewhere.
    suppression_->setVisible(settings_.disableNativeMacOSDock());
    management_->setChecked(settings_.showManagementWindowOnLaunch());
}

}  // namespace wharfside
