// A program that quits on SIGTERM under short bounds and never ends by itself: what ends it is the
// bound. Given what to do and a folder holding "never" (a named pipe nobody writes to, whose opening
// is a file call that never returns, as one on a disk that stopped answering) and "layout" (the file
// a save replaces). Prints "ready" once the signal may come.
//   held            the main thread is held in a file call before it saves
//   held-saving     the main thread is held inside a save, as by the save's own disk
//   slow-save       on the signal the main thread saves, longer than the bound, then is held
//   busy-then-save  on the signal the main thread works on, longer than the bound, saves, is held
//   busy-forever    on the signal the main thread works on and never saves
//   holding         as held, listening on a socket (an inbox, "inbox.socket") and a port and holding a
//                   lock file ("profile.lock") and a locked descriptor ("locked"), with a process that
//                   shares its descriptors and stays after it, as threads held in the kernel keep a
//                   process's descriptors; prints "holder <pid>" and each thing registered to be
//                   released at a forced end as "entry <descriptor> <file>"

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLockFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/MessageInbox.h"
#include "platform/QuitDeadline.h"
#include "platform/ReleasedAtForcedEnd.h"
#include "platform/TerminationSignals.h"

namespace {

using namespace std::chrono_literals;
using wharfside::platform::QuitDeadline;
using wharfside::platform::ReleasedAtForcedEnd;

[[noreturn]] void holdInAFileCall(const std::filesystem::path& pipe) {
    for (;;) {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
}

// Keeps the processor busy for `duration`, or for good.
void work(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    volatile unsigned sum = 0;
    while (duration.count() == 0 || std::chrono::steady_clock::now() < end)
        for (unsigned i = 0; i < 100000; ++i) sum = sum + i;
}

void save(const std::filesystem::path& folder, std::chrono::milliseconds making) {
    {
        const QuitDeadline::Saving saving;
        // The text of a large layout takes a while to make.
        std::this_thread::sleep_for(making);
        wharfside::platform::writeFileAtomically(folder / "layout", std::string(4 << 20, 'n'));
    }
    QuitDeadline::saved();
}

int holdDescriptors(void*) {
    for (;;) ::pause();
}

// A process that shares this one's table of descriptors, and so keeps each of them open until it is
// released or the process ends.
pid_t startHolder() {
    static char stack[64 * 1024] alignas(64);
    return ::clone(holdDescriptors, stack + sizeof stack, CLONE_FILES | SIGCHLD, nullptr);
}

int listenOnLoopback() {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(descriptor, 4) != 0)
        std::exit(3);
    return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
    QuitDeadline::EndOfMain endOfMain;
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    const std::string_view mode = argv[1];
    const std::filesystem::path folder = argv[2];
    const auto never = folder / "never";
    const wharfside::platform::TerminationSignals termination;
    const auto ready = [] {
        std::puts("ready");
        std::fflush(stdout);
    };
    if (mode == "held") {
        QuitDeadline::setBounds({.withDiskWorkLeft = 200ms, .longest = 500ms, .longestBusy = 60s});
        ready();
        holdInAFileCall(never);
    }
    if (mode == "holding") {
        QuitDeadline::setBounds({.withDiskWorkLeft = 200ms, .longest = 500ms, .longestBusy = 60s});
        const wharfside::platform::MessageInbox inbox(folder / "inbox.socket", [](auto) {});
        const ReleasedAtForcedEnd port = ReleasedAtForcedEnd::listener("a port", listenOnLoopback());
        const int locked = ::open((folder / "locked").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (locked < 0 || ::flock(locked, LOCK_EX | LOCK_NB) != 0) return 3;
        const ReleasedAtForcedEnd lock = ReleasedAtForcedEnd::lockDescriptor("a lock", locked);
        QLockFile profile(QString::fromStdString((folder / "profile.lock").string()));
        if (!profile.tryLock(0)) return 3;
        const ReleasedAtForcedEnd profileLock =
            ReleasedAtForcedEnd::lockFile("a lock file", folder / "profile.lock");
        std::printf("holder %d\n", static_cast<int>(startHolder()));
        for (const auto& entry : ReleasedAtForcedEnd::entries())
            std::printf("entry %d %s\n", entry.descriptor, entry.file.c_str());
        ready();
        holdInAFileCall(never);
    }
    if (mode == "held-saving") {
        QuitDeadline::setBounds({.withDiskWorkLeft = 200ms, .longest = 300ms, .longestBusy = 1500ms});
        const QuitDeadline::Saving saving;
        ready();
        holdInAFileCall(never);
    }
    if (mode == "slow-save" || mode == "busy-then-save" || mode == "busy-forever") {
        QuitDeadline::setBounds({.withDiskWorkLeft = 200ms,
                                 .longest = 500ms,
                                 .longestBusy = mode == "busy-forever" ? 2000ms : 60000ms});
        ready();
        // The signal ends the loop.
        application.exec();
        if (mode == "busy-forever") work(0ms);
        if (mode == "busy-then-save") work(1500ms);
        save(folder, mode == "slow-save" ? 1500ms : 0ms);
        holdInAFileCall(never);
    }
    return endOfMain.status(2);
}
