#pragma once

#include <QObject>
#include <optional>
#include <string>

namespace wharfside::platform {

// Changes of what "now" reads as: the system clock was set, the time zone or the user's locale
// changed, or a new calendar day began.
class TimeEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~TimeEvents() override;

    // The system's time zone as the desktop names it ("Europe/Berlin"); none leaves it to the time
    // library to find. Read again after `timeZoneChanged`.
    virtual std::optional<std::string> systemZone() const { return std::nullopt; }

  signals:
    void clockChanged();
    void timeZoneChanged();
    void dayChanged();
    void localeChanged();
};

}  // namespace wharfside::platform
