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
    explicit SimPointerEvents(const Pointer& pointer) : PointerEvents(scheduler_), pointer_(pointer) {}

    Subscription watch(QWidget& window, WatchHandler handler) override {
        const std::uint64_t id = next_++;
        watches_.emplace(id, Watch{&window, std::make_shared<WatchHandler>(std::move(handler))});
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
        std::vector<std::weak_ptr<std::function<void()>>> handlers;
        for (const auto& [id, handler] : drags_) handlers.push_back(handler);
        for (const auto& weak : handlers)
            if (const auto handler = weak.lock()) (*handler)();
    }

    // Reports a crossing of the window with the pointer where it is now.
    void cross(const QWidget& window, Crossing crossing) {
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
    PointerSample read() override {
        ++reads_;
        return {pointer_.location(), pointer_.pressedButtons()};
    }
    bool reportMotion(bool on) override {
        reportingMotion_ = on && reportsMotion_;
        return reportsMotion_;
    }

  private:
    struct Watch {
        const QWidget* window;
        std::shared_ptr<WatchHandler> handler;
    };
    sim::ManualScheduler scheduler_;
    const Pointer& pointer_;
    std::map<std::uint64_t, Watch> watches_;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> drags_;
    std::uint64_t next_ = 0;
    int reads_ = 0;
    bool reportsMotion_ = true;
    bool reportingMotion_ = false;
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
    mutable SimPointerEvents events_{*this};
};

}  // namespace wharfside::platform
