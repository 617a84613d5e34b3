/*
 * Simulates the pointer and the events around it. `SimPointer` holds a position and a button mask;
 * `SimPointerEvents` reads them whenever a test triggers a press, crossing, area report or
 * movement. Moving the pointer reports nothing by itself, so a test first sets the state and then
 * calls the trigger. Watches are kept in maps by id, and the Subscription returned for a watch
 * carries the callback that erases it.
 */
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/Pointer.h"
#include "platform/PointerEvents.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside::platform {

// Crossings that tests make happen, and the shared poll on a manual scheduler of its own; counts the
// questions a real window system would be asked.
class SimPointerEvents final : public PointerEvents {
  public:
    // The base class gets a reference to `scheduler_` before that member is constructed, so its
    // constructor may keep the reference but must not use the scheduler yet.
    explicit SimPointerEvents(const Pointer& pointer) : PointerEvents(scheduler_), pointer_(pointer) {}

    Subscription watch(QWidget& window, WatchHandler handler) override {
        const std::uint64_t id = next_++;
        watches_.emplace(id, Watch{&window, std::make_shared<WatchHandler>(std::move(handler))});
        // The callback may run after this object is gone. It holds a weak token, and once `alive_`
        // has been destroyed the lock fails and the map is not touched.
        return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) watches_.erase(id);
        });
    }

    Subscription watchDrags(std::function<void()> started) override {
        const std::uint64_t id = next_++;
        drags_.emplace(id, std::make_shared<std::function<void()>>(std::move(started)));
        return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) drags_.erase(id);
        });
    }
    // A program begins a drag.
    void beginDrag() {
        // Handlers may add or cancel watches while they run, so delivery goes over a copy of weak
        // pointers and not over the map. A watch cancelled by an earlier handler no longer locks
        // and is skipped; one added meanwhile waits for the next drag. The locked pointer keeps a
        // handler alive even if it cancels itself.
        std::vector<std::weak_ptr<std::function<void()>>> handlers;
        for (const auto& [id, handler] : drags_) handlers.push_back(handler);
        for (const auto& weak : handlers)
            if (const auto handler = weak.lock()) (*handler)();
    }

    Subscription watchPresses(PressHandler handler) override {
        // Stands for a system that can't report presses: the handler is dropped and an empty
        // Subscription returned.
        if (!reportsPresses_) return {};
        const std::uint64_t id = next_++;
        presses_.emplace(id, std::make_shared<PressHandler>(std::move(handler)));
        return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) presses_.erase(id);
        });
    }
    // A button goes down anywhere, with the pointer where it is now.
    void press(std::uint32_t button) {
        // The new button is added to those already held: with mask 1 set, `press(2)` delivers a
        // sample with mask 3. The pointer's own mask stays 1 until `setPressedButtons` changes it.
        const PointerSample sample{pointer_.location(), pointer_.pressedButtons() | button};
        std::vector<std::weak_ptr<PressHandler>> handlers;
        for (const auto& [id, handler] : presses_) handlers.push_back(handler);
        withSample(sample, [&] {
            for (const auto& weak : handlers)
                if (const auto handler = weak.lock()) (*handler)(button, sample);
        });
    }
    std::size_t pressWatchCount() const { return presses_.size(); }
    // Affects later calls of `watchPresses`; watches already registered still hear `press`.
    void setReportsPresses(bool reports) { reportsPresses_ = reports; }

    Subscription watchArea(const Rect& area, WatchHandler handler) override {
        if (!reportsAreas_) return {};
        const std::uint64_t id = next_++;
        // A watch starts as outside, even if the pointer is already within the area. The first
        // `reportAreas` then gives `entered`, not `moved`.
        areas_.emplace(id, AreaWatch{area, false, std::make_shared<WatchHandler>(std::move(handler))});
        return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) areas_.erase(id);
        });
    }
    // The watched areas now, in the order they were watched.
    std::vector<Rect> watchedAreas() const {
        std::vector<Rect> areas;
        for (const auto& [id, watch] : areas_) areas.push_back(watch.area);
        return areas;
    }
    // Tells the area watches where the pointer is now, as their windows would: entering, moving in
    // and leaving.
    void reportAreas() {
        const PointerSample sample{pointer_.location(), pointer_.pressedButtons()};
        // Ids travel with the handlers because a handler may cancel another area's watch; each one
        // is looked up again before its entry is used.
        std::vector<std::pair<std::uint64_t, std::weak_ptr<WatchHandler>>> handlers;
        for (const auto& [id, watch] : areas_) handlers.emplace_back(id, watch.handler);
        for (const auto& [id, weak] : handlers) {
            const auto found = areas_.find(id);
            const auto handler = weak.lock();
            if (found == areas_.end() || !handler) continue;
            const Rect& r = found->second.area;
            const Point& p = sample.location;
            // The lower edges belong to the area and the upper ones don't: with minX 0 and maxX
            // 100, x = 99 is inside and x = 100 outside. Two areas sharing an edge therefore don't
            // both contain it.
            const bool inside = p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
            // Outside before and outside now: nothing to tell.
            if (!inside && !found->second.inside) continue;
            const Crossing crossing = inside == found->second.inside ? Crossing::moved
                                      : inside                       ? Crossing::entered
                                                                     : Crossing::left;
            // Stored before the handler runs, since the handler may cancel its own watch and so
            // invalidate `found`.
            found->second.inside = inside;
            dispatch(*handler, crossing, sample);
        }
    }
    void setReportsAreas(bool reports) { reportsAreas_ = reports; }

    // Reports a crossing of the window with the pointer where it is now.
    void cross(const QWidget& window, Crossing crossing) {
        // The crossing is passed on as the test gives it. Unlike area watches, window watches keep
        // no inside state, so two `entered` in a row are possible.
        const PointerSample sample{pointer_.location(), pointer_.pressedButtons()};
        std::vector<std::weak_ptr<WatchHandler>> handlers;
        for (const auto& [id, watch] : watches_)
            if (watch.window == &window) handlers.push_back(watch.handler);
        for (const auto& weak : handlers)
            if (const auto handler = weak.lock()) dispatch(*handler, crossing, sample);
    }
    std::size_t watchCount(const QWidget& window) const {
        std::size_t count = 0;
        for (const auto& [id, watch] : watches_) count += watch.window == &window ? 1 : 0;
        return count;
    }
    sim::ManualScheduler& scheduler() { return scheduler_; }
    int reads() const { return reads_; }

    // Whether movements anywhere on the desktop are reported (on unless a test turns it off).
    void setReportsMotion(bool reports) { reportsMotion_ = reports; }
    // Someone watches the movements.
    bool isReportingMotion() const { return reportingMotion_; }
    // The window system reports that the pointer moved.
    void reportMovement() {
        if (reportingMotion_) motionOccurred();
    }

  protected:
    // Counts the reads made through the base class. Samples built for presses, crossings and area
    // reports come straight from the pointer and leave the count alone.
    PointerSample read() override {
        ++reads_;
        return {pointer_.location(), pointer_.pressedButtons()};
    }
    bool reportMotion(bool on) override {
        // Reporting starts when it is both wanted and supported. The result tells whether it is
        // supported, not whether it is on: `reportMotion(false)` still returns true while
        // `reportsMotion_` is true.
        reportingMotion_ = on && reportsMotion_;
        return reportsMotion_;
    }

  private:
    struct Watch {
        const QWidget* window;
        std::shared_ptr<WatchHandler> handler;
    };
    // `inside` is the state after the last report; comparing it with the present position tells
    // entering, moving and leaving apart.
    struct AreaWatch {
        Rect area;
        bool inside = false;
        std::shared_ptr<WatchHandler> handler;
    };
    std::map<std::uint64_t, std::shared_ptr<PressHandler>> presses_;
    std::map<std::uint64_t, AreaWatch> areas_;
    bool reportsPresses_ = true;
    bool reportsAreas_ = true;
    sim::ManualScheduler scheduler_;
    const Pointer& pointer_;
    std::map<std::uint64_t, Watch> watches_;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> drags_;
    // Shared by the window, drag, press and area watches. Ids grow with each registration, so the
    // maps iterate in the order of registration.
    std::uint64_t next_ = 0;
    int reads_ = 0;
    bool reportsMotion_ = true;
    bool reportingMotion_ = false;
    // Declared last and so destroyed first: the token has expired before the maps release their
    // handlers, and a Subscription held by such a handler can't erase from a map being destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SimPointer final : public Pointer {
  public:
    Point location() const override { return location_; }
    std::uint32_t pressedButtons() const override { return buttons_; }
    PointerEvents& events() const override { return events_; }

    void moveTo(Point location) { location_ = location; }
    void setPressedButtons(std::uint32_t buttons) { buttons_ = buttons; }
    SimPointerEvents& simEvents() { return events_; }

  private:
    Point location_;
    std::uint32_t buttons_ = 0;
    // Mutable because the const `events()` hands out a non-const reference. It keeps a reference
    // to this pointer, so both share one lifetime.
    mutable SimPointerEvents events_{*this};
};

}  // namespace wharfside::platform
