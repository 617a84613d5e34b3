#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/SoftwareUpdater.h"
#include "ui/settings/AppVersionText.h"
#include "ui/settings/SettingsPage.h"

class QPushButton;

namespace wharfside {

class CheckForUpdatesViewModel;
class InfoCard;

// What the page's card says of the checks there are: that they run by themselves only where they do.
struct UpdateChecksNote {
    QString title;
    QString message;
};
UpdateChecksNote updateChecksNote(platform::SoftwareUpdater::Checks checks);

// What the Updates page shows and starts: the running version and the application's updater.
struct UpdatesServices {
    // The updater of the moment, asked each time the page is built; none (or no function) shows
    // the check button disabled.
    std::function<platform::SoftwareUpdater*()> updater = {};
    std::optional<VersionEntries> version = {};
};

// "Check for Updates" for one updater, at the leading edge of its row: enabled while the updater
// says a check may start, following every change of that answer, and starting one check per press.
class CheckForUpdatesButton : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMinimumWidth = 140;

    explicit CheckForUpdatesButton(platform::SoftwareUpdater& updater, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    const CheckForUpdatesViewModel& viewModel() const { return *viewModel_; }

  private:
    QPointer<platform::SoftwareUpdater> updater_;
    CheckForUpdatesViewModel* viewModel_;
    QPushButton* button_;
};

// The Updates page: the running version, the check button and a note on when checks happen. It
// keeps no state: the updater and the version are read when it is built.
class UpdatesSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    explicit UpdatesSettingsView(const UpdatesServices& services, QWidget* parent = nullptr);

    QString versionText() const;
    // The button that checks, or the disabled one shown without an updater.
    QPushButton* checkButton() const { return checkButton_; }
    // Null without an updater.
    CheckForUpdatesButton* checkForUpdatesButton() const { return checkForUpdates_; }
    const InfoCard& checksCard() const { return *checksCard_; }

  private:
    QLabel* version_ = nullptr;
    InfoCard* checksCard_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    CheckForUpdatesButton* checkForUpdates_ = nullptr;
};

}  // namespace wharfside
