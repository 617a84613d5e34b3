#pragma once

#include <QString>

#include "platform/MountEvents.h"

class QSocketNotifier;

namespace wharfside::platform {

// The kernel's mount table of this process: poll() on "/proc/self/mounts" reports a priority event
// once after every change of it, so nothing is read or compared until something changes.
class ProcMountEvents final : public MountEvents {
    Q_OBJECT

  public:
    explicit ProcMountEvents(const QString& mountTable = "/proc/self/mounts", QObject* parent = nullptr);
    ~ProcMountEvents() override;

    // Whether the table could be opened; without it no change is ever reported.
    bool isWatching() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace wharfside::platform
