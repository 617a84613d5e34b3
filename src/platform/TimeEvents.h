#pragma once

#include <QObject>

namespace wharfside::platform {

// Changes of what "now" reads as: the system clock was set, the time zone or the user's locale
// changed, or a new calendar day began.
class TimeEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~TimeEvents() override;

  signals:
    void clockChanged();
    void timeZoneChanged();
    void dayChanged();
    void localeChanged();
};

}  // namespace wharfside::platform
