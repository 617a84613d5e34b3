#pragma once

#include <QObject>

namespace wharfside::platform {

// The update checker as the windows see it: whether a check asked for by the user may start now,
// announced on every change, and that check, whose outcome the checker shows in windows of its own.
class SoftwareUpdater : public QObject {
    Q_OBJECT

  public:
    // Which checks there are at all: none in a build without an update feed, checks on request
    // only while the user's switch for automatic checks is off, or both.
    enum class Checks { none, onRequest, automatic };

    using QObject::QObject;
    ~SoftwareUpdater() override;

    virtual Checks checks() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;

  signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

}  // namespace wharfside::platform
