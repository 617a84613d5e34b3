#include "TerminationSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cerrno>

#include "platform/QuitDeadline.h"

namespace wharfside::platform {

namespace {

int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Written by the destructor: the taker ends.
constexpr char kStop = 0;

// Only what is safe in a signal handler: one write to the pipe.
void forward(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    taker_ = std::thread([this] { takeSignals(); });
    struct sigaction action = {};
    action.sa_handler = &forward;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (const int signal : kSignals) ::signal(signal, SIG_DFL);
    if (taker_.joinable()) {
        [[maybe_unused]] const auto written = ::write(signalPipe[1], &kStop, 1);
        taker_.join();
    }
    for (int& end : signalPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void TerminationSignals::takeSignals() {
    for (;;) {
        char byte = kStop;
        const auto got = ::read(signalPipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || byte == kStop) return;
        // The bound begins here, whatever the main thread is doing: a dialog's own loop ends first,
        // and what its end waits for (a folder listing on a disk that stopped answering) must not
        // keep the process before the loop does.
        QuitDeadline::begin();
        const int signal = static_cast<unsigned char>(byte);
        QMetaObject::invokeMethod(
            this,
            [this, signal] {
                emit received(signal);
                // Not quit(): that asks every window first, and an open alert would keep the process
                // alive.
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace wharfside::platform
