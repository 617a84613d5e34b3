#pragma once

#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace platform {
class Clock;
class PowerEvents;
class TimeEvents;
}  // namespace platform

class DockState;

// The live faces two applications show in a dock instead of their icon.
enum class DynamicAppIconKind { clock, calendar };

namespace DynamicAppIconKinds {
// "clock", "calendar".
std::string toRaw(DynamicAppIconKind kind);
std::optional<DynamicAppIconKind> fromRaw(std::string_view raw);
// The face of an application by its identifier (the desktop entry id, exact, case included): the
// clock for "org.gnome.clocks", the calendar for "org.gnome.Calendar"; none for any other
// application, without an identifier, or when the item shows a custom icon.
std::optional<DynamicAppIconKind> forApplication(const std::optional<std::string>& bundleIdentifier,
                                                 bool hasCustomIcon);
inline constexpr const char* kClockIdentifier = "org.gnome.clocks";
inline constexpr const char* kCalendarIdentifier = "org.gnome.Calendar";
}  // namespace DynamicAppIconKinds

// What a face shows at one moment: the hands' angles, clockwise from 12 o'clock in degrees, and the
// calendar sheet's month abbreviation and day.
struct DynamicAppIconSnapshot {
    double hourDegrees = 0;
    double minuteDegrees = 0;
    double secondDegrees = 0;
    QString calendarHeading;
    QString calendarDay;

    // The values for the instant in the time zone, with the locale's month and day texts.
    static DynamicAppIconSnapshot at(Date date, const QTimeZone& zone, const QLocale& locale);
    friend bool operator==(const DynamicAppIconSnapshot&, const DynamicAppIconSnapshot&) = default;
};

// Draws a face on a 64 x 64 canvas scaled into the largest square centred in `bounds` (y down);
// nothing when the square has no area.
void drawDynamicAppIcon(QPainter& painter, const QRectF& bounds, DynamicAppIconKind kind,
                        const DynamicAppIconSnapshot& snapshot);
// The square the canvas is drawn into; none when it has no area.
std::optional<QRectF> dynamicAppIconCanvas(const QRectF& bounds);

class DynamicAppIconScheduler;

// The view of one live face. It takes part in the scheduler's passes while it is in a window and
// is kept current only while it is actively visible. Clicks pass through it. Its host may draw the
// face elsewhere (a magnified dock icon): it then hears `needsDisplay` and draws with `paintFace`.
class DynamicAppIconView : public QWidget {
    Q_OBJECT

  public:
    explicit DynamicAppIconView(DynamicAppIconScheduler& scheduler, QWidget* parent = nullptr);
    ~DynamicAppIconView() override;

    DynamicAppIconKind kind() const { return kind_; }
    // A different kind invalidates the face.
    void setKind(DynamicAppIconKind kind);
    bool updatesEnabled() const { return updatesEnabled_; }
    // A change runs a refresh pass.
    void setUpdatesEnabled(bool enabled);
    // The dock the view belongs to, when no dock window is found from its window (a view hosted
    // outside a dock canvas).
    void setDockState(DockState* state);
    // The host draws the face; the view then paints nothing itself.
    void setDrawnByHost(bool drawnByHost);

    const DynamicAppIconSnapshot& snapshot() const { return snapshot_; }
    Date nextUpdate() const { return nextUpdate_; }
    bool wasActive() const { return wasActive_; }
    bool isRegistered() const { return registered_; }

    // Due at once; asks for a pass when registered.
    void invalidate();
    // Whether the face should be kept current now: enabled, shown in a visible, exposed window that
    // is not transparent, of a dock that is marked visible, neither hidden nor collapsed (unless
    // expanded by hovering), and with part of the view not clipped away.
    bool isActivelyVisible() const;
    void paintFace(QPainter& painter, const QRectF& bounds) const;

  signals:
    // New values to draw.
    void needsDisplay();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class DynamicAppIconScheduler;
    void joinWindow();
    void leaveWindow();
    void markForRedisplay();
    const DockState* owningDock() const;

    DynamicAppIconScheduler& scheduler_;
    DynamicAppIconKind kind_ = DynamicAppIconKind::clock;
    bool updatesEnabled_ = true;
    DynamicAppIconSnapshot snapshot_;
    Date nextUpdate_;
    bool wasActive_ = false;
    bool registered_ = false;
    bool drawnByHost_ = false;
    QPointer<DockState> dockState_;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWindow> watchedHandle_;
    QMetaObject::Connection dockConnection_;
    QMetaObject::Connection dockWindowConnection_;
    QPointer<QObject> watchedDock_;
};

// Keeps every visible face current with one timer: at the next whole second while a clock face is
// visible, at the next midnight for calendar faces alone, and none while no face is visible or the
// machine sleeps. Clock, time-zone, day and locale changes redraw every face at once. One snapshot
// serves every face of a pass. Main thread.
class DynamicAppIconScheduler : public QObject {
    Q_OBJECT

  public:
    // Seconds a tick may come before its due time and still count as on time.
    static constexpr double kEarlyTickTolerance = 0.01;
    // The time zone and locale of a pass; the system's by default.
    struct Calendar {
        std::function<QTimeZone()> zone;
        std::function<QLocale()> locale;
    };
    DynamicAppIconScheduler(platform::Scheduler& scheduler, platform::Clock& clock, Calendar calendar = {},
                            QObject* parent = nullptr);
    ~DynamicAppIconScheduler() override;
    // On the main loop with the system clock; the program attaches its event sources at start-up.
    static DynamicAppIconScheduler& shared();

    // The sleep and wake, and the time changes, that the observers follow; either may be none.
    void setEventSources(platform::PowerEvents* power, platform::TimeEvents* time);

    void registerView(DynamicAppIconView* view);
    void unregisterView(DynamicAppIconView* view);
    // One pass over the views: updates the due and newly visible ones (every visible one when
    // forced), then sets the one timer to the earliest next update of the visible ones.
    void refresh(bool force, Date now);
    void refresh(bool force);
    // The timer's action.
    void tick();

    bool isSleeping() const { return sleeping_; }
    std::size_t viewCount() const;
    // How many observers are installed: as many as there are notifications followed, while a view
    // is registered.
    std::size_t observerCount() const { return observerTokens_.size(); }
    // When the pending timer fires; none without one.
    std::optional<Date> timerFireDate() const;
    // How many timers were made since creation.
    int timersMade() const { return timersMade_; }

  private:
    void installObservers();
    void removeObservers();
    void pruneViews();

    platform::Scheduler& scheduler_;
    platform::Clock& clock_;
    Calendar calendar_;
    std::vector<QPointer<DynamicAppIconView>> views_;
    QPointer<platform::PowerEvents> power_;
    QPointer<platform::TimeEvents> time_;
    std::vector<QMetaObject::Connection> observerTokens_;
    platform::Scheduler::Task timer_;
    std::optional<Date> timerFireDate_;
    bool sleeping_ = false;
    int timersMade_ = 0;
};

}  // namespace wharfside
