/*
 * Draws clock and calendar icon faces that show the present time, and keeps them current with one
 * timer. An application's identifier picks the kind, a snapshot turns a date into hand angles and
 * texts, and the drawing functions paint that snapshot without reading a clock. A view registers
 * with the scheduler when it joins a window, then calls for a refresh whenever something may
 * change whether it is seen. The refresh asks the registered views whether they are visible, gives
 * the due ones a new snapshot and sets the timer for the earliest next change; the timer's tick
 * runs the same pass again. While no face is visible, no timer is pending.
 */
#include "dock/views/DynamicAppIcon.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/PowerEvents.h"
#include "platform/TimeEvents.h"

namespace wharfside {

namespace {

// Earlier than any clock reading, so a view with this as its next update is due at the next
// refresh that finds it visible.
constexpr Date kDistantPast{-std::numeric_limits<double>::max()};

QColor secondHandRed() {
    return QColor::fromRgbF(0.91f, 0.24f, 0.20f, 1);
}

QColor whiteLevel(double level, double alpha = 1) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// Rounds down to the millisecond, also before 1970, where a plain cast would round toward zero and
// land later than the date. An invalid zone falls back to the system's local time.
QDateTime inZone(Date date, const QTimeZone& zone) {
    const auto ms = static_cast<qint64>(std::floor(date.unixSeconds() * 1000));
    return zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone) : QDateTime::fromMSecsSinceEpoch(ms);
}

Date toDate(const QDateTime& time) {
    return Date::fromUnixSeconds(double(time.toMSecsSinceEpoch()) / 1000.0);
}

// A text centred along the top of its rectangle, its size shrunk by half points from `size` while
// it is wider than the rectangle, never below 6; longer texts are clipped.
void drawFittedText(QPainter& painter, const QString& text, const QRectF& rect, QFont::Weight weight,
                    double size, const QColor& color) {
    // Measured and drawn at a large pixel size scaled down, so half points stay exact.
    constexpr double kReference = 100;
    QFont font = painter.font();
    font.setPixelSize(int(kReference));
    font.setWeight(weight);
    // The width at the reference size scales linearly with the font size. A text 600 wide at 100
    // needs 60 at size 10; in a rectangle 46 wide the size steps down to 7.5, where it needs 45.
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    while (width * size / kReference > rect.width() && size > 6) size = std::max(size - 0.5, 6.0);
    const double k = size / kReference;
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it would let the text paint outside
    // that clip.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    painter.scale(k, k);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, rect.width() / k, rect.height() / k), Qt::AlignHCenter | Qt::AlignTop,
                     text);
    painter.restore();
}

// Draws in the 64-unit canvas, turning about its centre at (32, 32). The hand points up at 0
// degrees and turns clockwise. It is widest at the pivot, `a` to either side, and narrows to `b`
// at the tip and at the end of the tail.
void drawHand(QPainter& painter, double degrees, double a, double b, double length, double tail,
              const QColor& fill) {
    painter.save();
    painter.translate(32, 32);
    painter.rotate(degrees);
    QPainterPath hand;
    hand.moveTo(-a, 0);
    hand.lineTo(-b, -length);
    hand.lineTo(b, -length);
    hand.lineTo(a, 0);
    hand.lineTo(b, tail);
    hand.lineTo(-b, tail);
    hand.closeSubpath();
    painter.fillPath(hand, fill);
    painter.restore();
}

void drawClockFace(QPainter& painter, const DynamicAppIconSnapshot& s) {
    QPainterPath plate;
    plate.addRoundedRect(QRectF(5, 5, 54, 54), 12, 12);
    painter.fillPath(plate, whiteLevel(0.08));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(7, 7, 50, 50));
    for (int i = 0; i < 60; ++i) {
        const double theta = i * M_PI / 30;
        const bool hour = i % 5 == 0;
        const double r = hour ? 18.0 : 20.7;
        QPen pen(hour ? whiteLevel(0.12) : whiteLevel(0.5), hour ? 1.25 : 0.5);
        painter.setPen(pen);
        // The angle runs clockwise from twelve, hence sine for x and minus cosine for y: i = 15
        // gives a quarter turn and a mark at three o'clock. Marks end at radius 22.5 and differ in
        // where they start.
        painter.drawLine(QPointF(32 + r * std::sin(theta), 32 - r * std::cos(theta)),
                         QPointF(32 + 22.5 * std::sin(theta), 32 - 22.5 * std::cos(theta)));
    }
    // The loop leaves its last mark's pen set, which would outline the centre cap drawn below. The
    // hands are filled paths and use no pen.
    painter.setPen(Qt::NoPen);
    drawHand(painter, s.hourDegrees, 1.6, 0.6, 14, 4, Qt::black);
    drawHand(painter, s.minuteDegrees, 1.2, 0.45, 20, 5, Qt::black);
    drawHand(painter, s.secondDegrees, 0.35, 0.175, 22, 6, secondHandRed());
    painter.setBrush(secondHandRed());
    painter.drawEllipse(QRectF(30.5, 30.5, 3, 3));
}

void drawCalendarFace(QPainter& painter, const DynamicAppIconSnapshot& s) {
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(5, 5, 54, 54), 11, 11);
    painter.fillPath(sheet, Qt::white);
    painter.strokePath(sheet, QPen(whiteLevel(0, 0.15), 0.6));
    drawFittedText(painter, s.calendarHeading, QRectF(9, 9, 46, 15), QFont::DemiBold, 10,
                   QColor::fromRgbF(0.85f, 0.12f, 0.12f, 1));
    drawFittedText(painter, s.calendarDay, QRectF(8, 22, 48, 34), QFont::Light, 30, whiteLevel(0.08));
}

}  // namespace

namespace DynamicAppIconKinds {

std::string toRaw(DynamicAppIconKind kind) {
    return kind == DynamicAppIconKind::clock ? "clock" : "calendar";
}

// The inverse of toRaw. The match is exact, case included, and an unknown text gives none rather
// than a default kind.
std::optional<DynamicAppIconKind> fromRaw(std::string_view raw) {
    if (raw == "clock") return DynamicAppIconKind::clock;
    if (raw == "calendar") return DynamicAppIconKind::calendar;
    return std::nullopt;
}

// A custom icon wins over the live face, and an application without an identifier never gets one.
std::optional<DynamicAppIconKind> forApplication(const std::optional<std::string>& bundleIdentifier,
                                                 bool hasCustomIcon) {
    if (hasCustomIcon || !bundleIdentifier) return std::nullopt;
    if (*bundleIdentifier == kClockIdentifier) return DynamicAppIconKind::clock;
    if (*bundleIdentifier == kCalendarIdentifier) return DynamicAppIconKind::calendar;
    return std::nullopt;
}

}  // namespace DynamicAppIconKinds

DynamicAppIconSnapshot DynamicAppIconSnapshot::at(Date date, const QTimeZone& zone, const QLocale& locale) {
    const QDateTime local = inZone(date, zone);
    const QTime time = local.time();
    const double hour = time.isValid() ? time.hour() : 0, minute = time.isValid() ? time.minute() : 0,
                 second = time.isValid() ? time.second() : 0;
    DynamicAppIconSnapshot s;
    // The hour hand moves on with the minutes and seconds: 15:30:00 gives (3 + 0.5) * 30 = 105
    // degrees, with the minute hand at 180. Fractions of a second are dropped, so the second hand
    // jumps by 6 degrees. An invalid time puts all hands at twelve.
    s.hourDegrees = (std::fmod(hour, 12.0) + minute / 60 + second / 3600) * 30;
    s.minuteDegrees = (minute + second / 60) * 6;
    s.secondDegrees = second * 6;
    s.calendarHeading = locale.toUpper(locale.toString(local.date(), QStringLiteral("MMM")));
    s.calendarDay = locale.toString(local.date(), QStringLiteral("d"));
    return s;
}

// The largest centred square: bounds of 100 by 60 at the origin give a side of 60 starting at x =
// 20. An empty or inverted rectangle gives none, and then nothing is drawn.
std::optional<QRectF> dynamicAppIconCanvas(const QRectF& bounds) {
    const double side = std::min(bounds.width(), bounds.height());
    if (!std::isfinite(side) || side <= 0) return std::nullopt;
    return QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
}

void drawDynamicAppIcon(QPainter& painter, const QRectF& bounds, DynamicAppIconKind kind,
                        const DynamicAppIconSnapshot& snapshot) {
    const auto canvas = dynamicAppIconCanvas(bounds);
    if (!canvas) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(canvas->topLeft());
    // The factor is 1/64, so the faces can use fixed coordinates from 0 to 64 at any icon size; a
    // canvas 128 wide is scaled by 2.
    painter.scale(canvas->width() * 0.015625, canvas->height() * 0.015625);
    if (kind == DynamicAppIconKind::calendar)
        drawCalendarFace(painter, snapshot);
    else
        drawClockFace(painter, snapshot);
    painter.restore();
}

// ---- The view ----

DynamicAppIconView::DynamicAppIconView(DynamicAppIconScheduler& scheduler, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), nextUpdate_(kDistantPast) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Gives the view something to paint before its first refresh. The scheduler's own clock, zone
    // and locale take over once the view is found visible.
    snapshot_ =
        DynamicAppIconSnapshot::at(platform::Clock::system().now(), QTimeZone::systemTimeZone(), QLocale());
    // The Show event calls joinWindow again; that is harmless, since filters are replaced only
    // when the window changes and the scheduler does not list a view twice.
    if (parent && parent->isVisible()) joinWindow();
}

DynamicAppIconView::~DynamicAppIconView() {
    // Qt itself drops the event filters and connections of a destroyed object, so only the
    // registration is undone here.
    if (registered_) {
        registered_ = false;
        scheduler_.unregisterView(this);
    }
}

void DynamicAppIconView::setKind(DynamicAppIconKind kind) {
    if (kind == kind_) return;
    // A calendar's next update may be as far off as midnight. Without invalidate, a view switched
    // to the clock would stand still until then.
    kind_ = kind;
    invalidate();
}

// Hides QWidget's function of the same name: a call through this type stops or resumes the face's
// updates and leaves the widget's painting enabled.
void DynamicAppIconView::setUpdatesEnabled(bool enabled) {
    if (enabled == updatesEnabled_) return;
    updatesEnabled_ = enabled;
    scheduler_.refresh(false);
}

void DynamicAppIconView::setDockState(DockState* state) {
    disconnect(dockConnection_);
    dockState_ = state;
    // Folding, hiding and revealing the dock are written to its state.
    if (state)
        dockConnection_ = connect(state, &DockState::changed, this, [this] {
            if (registered_) scheduler_.refresh(false);
        });
}

// With a host drawing, paintEvent paints nothing and markForRedisplay leaves needsDisplay as the
// notice that the face has changed.
void DynamicAppIconView::setDrawnByHost(bool drawnByHost) {
    drawnByHost_ = drawnByHost;
    setDrawsNothingItself(this, drawnByHost);
    update();
}

void DynamicAppIconView::invalidate() {
    // Must come before the refresh, which would otherwise keep the old snapshot of a view that is
    // already active and not yet due.
    nextUpdate_ = kDistantPast;
    markForRedisplay();
    if (registered_) scheduler_.refresh(false);
}

void DynamicAppIconView::markForRedisplay() {
    if (!drawnByHost_) update();
    emit needsDisplay();
}

// The canvas holding the view decides first, even when its dock is gone and the answer is null;
// the state set by setDockState counts only outside a canvas.
const DockState* DynamicAppIconView::owningDock() const {
    if (const auto* canvas = DockCanvasWindow::holding(window())) {
        const auto dock = canvas->dockWindow();
        return dock ? &dock->dockState() : nullptr;
    }
    return dockState_.data();
}

// Decides whether the face may cost timer wake-ups, so one failed condition is enough to say no.
// The scheduler asks this anew at each refresh, and nothing is cached here.
bool DynamicAppIconView::isActivelyVisible() const {
    if (!updatesEnabled_ || !isVisible()) return false;
    const QWidget* top = window();
    if (!top || !top->isVisible() || !top->windowHandle()) return false;
    std::shared_ptr<CustomWindow> dock;
    if (const auto* canvas = DockCanvasWindow::holding(top)) dock = canvas->dockWindow();
    // A dock's face is seen while its dock is: shown, neither hidden nor faded out.
    if (dock ? !dock->isEffectivelyVisible() : !(top->windowOpacity() > 0)) return false;
    if (!top->windowHandle()->isExposed()) return false;
    const DockState* state = dock ? &dock->dockState() : owningDock();
    if (state) {
        if (state->isEffectivelyHidden()) return false;
        // A collapsed dock still shows its faces while the pointer holds it expanded.
        if (state->isCollapsed() && !state->isHoverExpanded) return false;
    }
    // Empty when parents clip the view away entirely or other widgets cover it, though the view
    // itself counts as visible.
    return !visibleRegion().isEmpty();
}

void DynamicAppIconView::paintFace(QPainter& painter, const QRectF& bounds) const {
    drawDynamicAppIcon(painter, bounds, kind_, snapshot_);
}

void DynamicAppIconView::paintEvent(QPaintEvent*) {
    if (drawnByHost_) return;
    QPainter painter(this);
    paintFace(painter, QRectF(rect()));
}

// May be called repeatedly: on construction, showing, reparenting and once a platform window
// appears. Each call brings the watched objects up to date and ends in a refresh through
// registerView.
void DynamicAppIconView::joinWindow() {
    // Watch the window for being shown, hidden, covered and uncovered: the widget hears showing and
    // hiding, its platform window the exposure.
    QWidget* top = window();
    // A view that is itself the window gets no filters, as its own events already reach event().
    QWindow* handle = top && top != this ? top->windowHandle() : nullptr;
    if (top != watchedWindow_ || handle != watchedHandle_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        if (watchedHandle_) watchedHandle_->removeEventFilter(this);
        watchedWindow_ = top;
        watchedHandle_ = handle;
        if (top && top != this) top->installEventFilter(this);
        if (handle) handle->installEventFilter(this);
    }
    // Showing, hiding and fading the dock window change whether the face is seen.
    const auto* canvas = DockCanvasWindow::holding(top);
    const auto dock = canvas ? canvas->dockWindow() : nullptr;
    // Reconnecting only for another dock keeps one connection, so a change of drawing state does
    // not refresh several times over.
    if (dock.get() != watchedDock_.data()) {
        disconnect(dockWindowConnection_);
        watchedDock_ = dock.get();
        if (dock)
            dockWindowConnection_ = connect(dock.get(), &CustomWindow::drawingStateChanged, this, [this] {
                if (registered_) scheduler_.refresh(false);
            });
    }
    // Set before registering, because registerView refreshes at once and may emit needsDisplay
    // from within this call.
    registered_ = true;
    scheduler_.registerView(this);
}

// Clearing the watched pointers makes the next joinWindow install its filters afresh, even on the
// same window.
void DynamicAppIconView::leaveWindow() {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    watchedHandle_ = nullptr;
    disconnect(dockWindowConnection_);
    watchedDock_ = nullptr;
    if (!registered_) return;
    registered_ = false;
    scheduler_.unregisterView(this);
}

bool DynamicAppIconView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
            joinWindow();
            break;
        case QEvent::Hide:
            // A hidden view stays registered. This refresh marks it inactive, so it takes a new
            // snapshot when it is next seen, whatever its due date.
            if (registered_) scheduler_.refresh(false);
            break;
        case QEvent::ParentChange:
            // A view moved while hidden is left alone here; its Show event joins the new window.
            if (!parentWidget())
                leaveWindow();
            else if (isVisible())
                joinWindow();
            break;
        default:
            break;
    }
    return handled;
}

bool DynamicAppIconView::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the window does, so the join is queued until the window has
    // handled it. Qt drops the queued call if the view is destroyed first.
    if (registered_ && watched == watchedWindow_ && event->type() == QEvent::Show && !watchedHandle_) {
        // The platform window exists once the window is shown.
        QMetaObject::invokeMethod(
            this, [this] { joinWindow(); }, Qt::QueuedConnection);
    }
    if (registered_ && (watched == watchedWindow_ || watched == watchedHandle_)) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Expose:
            case QEvent::WindowStateChange:
                scheduler_.refresh(false);
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The scheduler ----

DynamicAppIconScheduler::DynamicAppIconScheduler(platform::Scheduler& scheduler, platform::Clock& clock,
                                                 Calendar calendar, QObject* parent)
    : QObject(parent), scheduler_(scheduler), clock_(clock), calendar_(std::move(calendar)) {
    // Functions rather than values, asked again for new snapshots, so a changed zone or locale is
    // picked up. Filling them here lets refresh call them unchecked.
    if (!calendar_.zone) calendar_.zone = [] { return QTimeZone::systemTimeZone(); };
    if (!calendar_.locale) calendar_.locale = [] { return QLocale(); };
}

DynamicAppIconScheduler::~DynamicAppIconScheduler() {
    // The pending task captures this object and must not fire after it.
    timer_.cancel();
}

DynamicAppIconScheduler& DynamicAppIconScheduler::shared() {
    // Never deleted, so views destroyed late at exit can still unregister.
    static auto* instance =
        new DynamicAppIconScheduler(platform::Scheduler::main(), platform::Clock::system());
    return *instance;
}

void DynamicAppIconScheduler::setEventSources(platform::PowerEvents* power, platform::TimeEvents* time) {
    // Read before removeObservers, which empties the tokens, the record of whether observers are
    // installed.
    const bool installed = !observerTokens_.empty();
    removeObservers();
    power_ = power;
    time_ = time;
    if (installed) installObservers();
}

// Views are not owned: the list holds guarded pointers, which turn null when a view is destroyed
// elsewhere.
void DynamicAppIconScheduler::pruneViews() {
    views_.erase(std::remove_if(views_.begin(), views_.end(), [](const auto& view) { return view.isNull(); }),
                 views_.end());
}

std::size_t DynamicAppIconScheduler::viewCount() const {
    return std::size_t(
        std::count_if(views_.begin(), views_.end(), [](const auto& v) { return !v.isNull(); }));
}

void DynamicAppIconScheduler::registerView(DynamicAppIconView* view) {
    pruneViews();
    // Observers exist only while there are views; the first one brings them and the last one to
    // unregister takes them away.
    if (views_.empty() && observerTokens_.empty()) installObservers();
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.emplace_back(view);
    refresh(false);
}

void DynamicAppIconScheduler::unregisterView(DynamicAppIconView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    pruneViews();
    // A view on its way out is no longer asked whether it is visible.
    refresh(false);
    // Without observers a wake would go unheard. A sleeping flag left set would keep views
    // registered later from ever updating.
    if (views_.empty()) {
        removeObservers();
        sleeping_ = false;
    }
}

void DynamicAppIconScheduler::installObservers() {
    if (time_) {
        // These force new snapshots because due dates were computed under the old settings. After
        // the clock is set back an hour, a clock face's next second would lie an hour ahead.
        for (auto signal : {&platform::TimeEvents::clockChanged, &platform::TimeEvents::timeZoneChanged,
                            &platform::TimeEvents::dayChanged, &platform::TimeEvents::localeChanged})
            observerTokens_.push_back(connect(time_, signal, this, [this] { refresh(true); }));
    }
    if (power_) {
        observerTokens_.push_back(connect(power_, &platform::PowerEvents::willSleep, this, [this] {
            // Set before the refresh, which then finds no view active and cancels the timer for
            // the length of the sleep.
            sleeping_ = true;
            refresh(false);
        }));
        observerTokens_.push_back(connect(power_, &platform::PowerEvents::didWake, this, [this] {
            sleeping_ = false;
            refresh(true);
        }));
    }
}

void DynamicAppIconScheduler::removeObservers() {
    for (const auto& token : observerTokens_) disconnect(token);
    observerTokens_.clear();
}

void DynamicAppIconScheduler::refresh(bool force) {
    refresh(force, clock_.now());
}

// One pass over the views: update those that are due, note which are active, then arm the timer
// for the earliest due date. An inactive view neither takes a snapshot nor counts toward the
// timer.
void DynamicAppIconScheduler::refresh(bool force, Date now) {
    std::optional<Date> earliest;
    // Made at most once per pass and only when needed, so faces updated together show the same
    // second.
    std::optional<DynamicAppIconSnapshot> shared;
    // Works on a copy, since markForRedisplay emits a signal whose receivers may register or
    // unregister views. A view destroyed on the way shows up as null.
    for (const auto& view : std::vector(views_)) {
        if (!view) continue;
        const bool active = !sleeping_ && view->isActivelyVisible();
        if (active) {
            // A view seen again after being inactive is updated even when not due, as its snapshot
            // may be long out of date.
            if (force || !view->wasActive_ || view->nextUpdate_ <= now) {
                if (!shared) shared = DynamicAppIconSnapshot::at(now, calendar_.zone(), calendar_.locale());
                view->snapshot_ = *shared;
                if (view->kind_ == DynamicAppIconKind::calendar) {
                    const QDateTime local = inZone(now, calendar_.zone());
                    // The next day's midnight is taken from the calendar date, not as 24 hours on,
                    // because days with a clock change last longer or shorter. If that midnight is
                    // invalid or not ahead, the view tries again in a minute.
                    const QDateTime midnight(local.date().addDays(1), QTime(0, 0), local.timeZone());
                    view->nextUpdate_ = midnight.isValid() && toDate(midnight) > now ? toDate(midnight)
                                                                                     : now.addingSeconds(60);
                } else {
                    // Strictly later than now: 100.25 gives 101, and exactly 101 gives 102, so a
                    // tick on the second cannot schedule itself again without delay.
                    view->nextUpdate_ = Date{std::floor(now.secondsSinceReferenceDate) + 1};
                }
                view->markForRedisplay();
            }
            earliest = earliest ? std::min(*earliest, view->nextUpdate_) : view->nextUpdate_;
        }
        view->wasActive_ = active;
    }
    // Most refreshes leave the earliest date as it was; the pending timer then stays, instead of
    // being cancelled and made anew.
    if (earliest && timerFireDate_ == earliest && timer_.isPending()) return;
    timer_.cancel();
    timer_ = {};
    timerFireDate_.reset();
    if (!earliest) return;
    timerFireDate_ = earliest;
    ++timersMade_;
    // A due date already passed fires at once rather than with a negative delay.
    const double delay = std::max(0.0, earliest->secondsSinceReferenceDate - now.secondsSinceReferenceDate);
    timer_ = scheduler_.schedule(delay, [this] { tick(); });
}

void DynamicAppIconScheduler::tick() {
    // Kept before the reset, since the comparison below needs the date this timer was set for.
    const std::optional<Date> due = timerFireDate_;
    timer_ = {};
    timerFireDate_.reset();
    // A timer counts whole milliseconds on another clock than the wall's and may come a moment
    // before the second it waits for: that second is shown now, not after a second wake-up.
    Date now = clock_.now();
    // With a due date of 101 and a clock at 100.998, a tolerance above 0.002 makes this pass count
    // as 101: the face shows that second and is next due at 102.
    if (due && now < *due &&
        due->secondsSinceReferenceDate - now.secondsSinceReferenceDate < kEarlyTickTolerance)
        now = *due;
    refresh(false, now);
}

std::optional<Date> DynamicAppIconScheduler::timerFireDate() const {
    // The stored date counts only while its timer is pending.
    return timer_.isPending() ? timerFireDate_ : std::nullopt;
}

}  // namespace wharfside
