#pragma once

#include <QObject>
#include <thread>

namespace wharfside::platform {

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, a kill, Ctrl+C) into an exit of the event loops
// (also of an open alert's), so the application's quit steps run as for any other quit. The signal is
// taken on a thread of its own, which begins the quit's bound at once: a main thread held somewhere
// (a file call on a disk that stopped answering) cannot keep the bound from starting. One per process;
// needs a QCoreApplication. The default handling comes back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    // Before the quit is asked for; on the main thread.
    void received(int signal);

  private:
    void takeSignals();
    std::thread taker_;
};

}  // namespace wharfside::platform
