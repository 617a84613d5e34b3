#include "ProcMountEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace wharfside::platform {

ProcMountEvents::ProcMountEvents(const QString& mountTable, QObject* parent) : MountEvents(parent) {
    fd_ = ::open(mountTable.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    // The table reports a change as POLLPRI (with POLLERR), which Qt watches as an exception.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { emit mountsChanged(); });
}

ProcMountEvents::~ProcMountEvents() {
    if (notifier_) notifier_->setEnabled(false);
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace wharfside::platform
