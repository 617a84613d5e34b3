#include "SystemTimeEvents.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace wharfside::platform {

SystemTimeEvents::SystemTimeEvents(QStringList zoneFiles, QObject* parent)
    : TimeEvents(parent), zoneFiles_(std::move(zoneFiles)) {
    armClockWatch();
    zoneWatch_ = new QFileSystemWatcher(this);
    for (const QString& file : zoneFiles_)
        if (QFileInfo::exists(file)) zoneWatch_->addPath(file);
    connect(zoneWatch_, &QFileSystemWatcher::fileChanged, this, &SystemTimeEvents::zoneFileChanged);
    midnight_ = new QTimer(this);
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::CoarseTimer);
    connect(midnight_, &QTimer::timeout, this, [this] {
        const QDate before = day_;
        armMidnight();
        if (day_ != before) emit dayChanged();
    });
    armMidnight();
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

SystemTimeEvents::~SystemTimeEvents() {
    if (clockFd_ >= 0) ::close(clockFd_);
}

void SystemTimeEvents::armClockWatch() {
    if (clockFd_ < 0) {
        clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (clockFd_ < 0) return;
        clockNotifier_ = new QSocketNotifier(clockFd_, QSocketNotifier::Read, this);
        connect(clockNotifier_, &QSocketNotifier::activated, this, &SystemTimeEvents::clockWatchFired);
    }
    // An absolute timer far in the future that the kernel cancels whenever the clock is set.
    itimerspec deadline{};
    deadline.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr);
}

void SystemTimeEvents::clockWatchFired() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(clockFd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        armClockWatch();
        armMidnight();
        emit clockChanged();
    }
}

void SystemTimeEvents::armMidnight() {
    const QDateTime now = QDateTime::currentDateTime();
    day_ = now.date();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    const qint64 ms = now.msecsTo(next);
    // Never later than an hour: a time-zone change the files did not show is caught up with.
    midnight_->start(int(std::clamp<qint64>(ms, 1000, 3600 * 1000)));
}

void SystemTimeEvents::zoneFileChanged(const QString& path) {
    // The file is often replaced rather than written: watch the new one.
    if (QFileInfo::exists(path) && !zoneWatch_->files().contains(path)) zoneWatch_->addPath(path);
    armMidnight();
    emit timeZoneChanged();
}

bool SystemTimeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        emit localeChanged();
    return TimeEvents::eventFilter(watched, event);
}

}  // namespace wharfside::platform
