// Watches this process's mount table while it mounts a tmpfs on the folder it is given and unmounts
// it again. Run it in a private mount namespace ("unshare -m --propagation private"), where no other
// process sees these mounts. Prints the number of reports before, after the mount and after the
// unmount ("reports 0 1 2"); exits 0 when nothing was reported while idle and each change was.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

#include "platform/linux/ProcMountEvents.h"

namespace {

// Runs the loop until `count` reports came or the time is up.
void waitFor(const int& reports, int count, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (reports < count && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    wharfside::platform::ProcMountEvents events;
    if (!events.isWatching()) return 2;
    int reports = 0;
    QObject::connect(&events, &wharfside::platform::MountEvents::mountsChanged, [&reports] { ++reports; });

    waitFor(reports, 1, 300);
    const int idle = reports;
    if (QProcess::execute("mount", {"-t", "tmpfs", "wharfside-probe", folder}) != 0) return 3;
    waitFor(reports, idle + 1, 5000);
    const int mounted = reports;
    if (QProcess::execute("umount", {folder}) != 0) return 3;
    waitFor(reports, mounted + 1, 5000);
    std::printf("reports %d %d %d\n", idle, mounted, reports);
    return idle == 0 && mounted >= 1 && reports > mounted ? 0 : 1;
}
