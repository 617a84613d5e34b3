#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace wharfside::platform {

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, a kill, Ctrl+C) into an exit of the event loops
// (also of an open alert's), so the application's quit steps run as for any other quit. One per process;
// needs a QCoreApplication. The default handling comes back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    // Before the quit is asked for.
    void received(int signal);

  private:
    void readSignal();
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace wharfside::platform
