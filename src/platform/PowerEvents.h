#pragma once

#include <QObject>

namespace wharfside::platform {

// The system going to sleep, waking and powering off. Observers of willSleep and willPowerOff run
// before the system goes on, so they can save what they must.
class PowerEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~PowerEvents() override;

  signals:
    void willSleep();
    void didWake();
    void willPowerOff();
};

}  // namespace wharfside::platform
