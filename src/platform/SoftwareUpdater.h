#pragma once

#include <QObject>

namespace wharfside::platform {

// The update checker as the windows see it: whether a check asked for by the user may start now,
// announced on every change, and that check, whose outcome the checker shows in windows of its own.
class SoftwareUpdater : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~SoftwareUpdater() override;

    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;

  signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

}  // namespace wharfside::platform
