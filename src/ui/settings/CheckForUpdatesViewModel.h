#pragma once

#include <QObject>

namespace wharfside {

namespace platform {
class SoftwareUpdater;
}

// Whether a check for updates may be asked for now: false at first, then whatever the updater says,
// its current answer at once and every later change. The "Check for Updates…" command and the
// Updates page's button follow it.
class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT

  public:
    explicit CheckForUpdatesViewModel(platform::SoftwareUpdater& updater, QObject* parent = nullptr);
    bool canCheckForUpdates() const { return canCheckForUpdates_; }

  signals:
    void canCheckForUpdatesChanged(bool canCheck);

  private:
    void set(bool canCheck);
    bool canCheckForUpdates_ = false;
};

}  // namespace wharfside
