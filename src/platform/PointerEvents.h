#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Geometry.h"
#include "platform/Scheduler.h"

class QWidget;

namespace wharfside::platform {

// Where the pointer is and which buttons are held (the bits of Pointer::pressedButtons), read together.
struct PointerSample {
    Point location;  // global, y up
    std::uint32_t buttons = 0;
    friend bool operator==(const PointerSample&, const PointerSample&) = default;
};

// The pointer over our own windows as the window system reports it, and one poll shared by every
// caller for the times that events do not tell enough (a drag, an animation, the pointer inside a
// dock). Nothing runs while no one polls; while someone does, one timer ticks 60 times a second and
// each tick asks the window system once. Main thread.
class PointerEvents {
  public:
    enum class Crossing { entered, left, moved };
    using WatchHandler = std::function<void(Crossing, const PointerSample&)>;
    using PollHandler = std::function<void(const PointerSample&)>;
    // The button pressed (one of the bits of Pointer::pressedButtons) and the pointer at the press.
    using PressHandler = std::function<void(std::uint32_t button, const PointerSample&)>;

    // A watch or a poll: it ends when this is reset or destroyed.
    class Subscription {
      public:
        Subscription() = default;
        explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
        Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();
        explicit operator bool() const { return static_cast<bool>(end_); }

      private:
        std::function<void()> end_;
    };

    static constexpr double kPollInterval = 1.0 / 60;

    explicit PointerEvents(Scheduler& scheduler);
    virtual ~PointerEvents();
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    // Reports the pointer entering, leaving and moving over this top-level window (not over windows
    // inside it). While another program holds the pointer (its drag), nothing is reported.
    virtual Subscription watch(QWidget& window, WatchHandler handler) = 0;
    // Reports each drag that a program (this one or another) begins anywhere: while it lasts that
    // program holds the pointer, and our windows see no crossings until it is dropped.
    virtual Subscription watchDrags(std::function<void()> started) = 0;
    // False where the window system reports no crossings: then callers poll while it matters.
    virtual bool reportsCrossings() const { return true; }
    // Reports every press of the left, right or middle button anywhere on the desktop, over any
    // program's windows, however short: from the input devices themselves, not from the pointer's
    // state. An empty subscription where the window system does not report them.
    virtual Subscription watchPresses(PressHandler) { return {}; }
    // Reports the pointer coming into an area of the desktop (global, y up), moving in it and going
    // out of it, over any program's windows, without following the pointer anywhere else: a pointer
    // away from the area costs nothing, moving or resting. While the pointer is in the area the
    // programs beneath take its clicks and drops as before. An empty subscription where the window
    // system cannot tell.
    virtual Subscription watchArea(const Rect&, WatchHandler) { return {}; }

    // Calls the handler on every tick of the shared poll while the subscription lives.
    Subscription poll(PollHandler handler);
    // Calls the handler when the pointer moved anywhere on the desktop, over any program's windows,
    // at most once a poll interval; nothing runs while it rests. With `lookFirst` the handler is also
    // called once soon after, with the pointer where it is then: a movement made before the window
    // system took the watch is reported by nothing else. An empty subscription where the window
    // system does not report such movements.
    Subscription watchMotion(PollHandler handler, bool lookFirst = false);
    // Whether a tick is due: someone polls.
    bool isPolling() const { return tick_.isPending(); }
    // The sample being handed out by a tick or an event, for the time its handlers run; pointers
    // answer from it instead of asking the window system again.
    const std::optional<PointerSample>& currentSample() const { return current_; }

  protected:
    // Asks the window system once.
    virtual PointerSample read() = 0;
    // Starts or stops the window system's reports of every movement; false where it has none.
    virtual bool reportMotion(bool) { return false; }
    // The window system reported a movement: the motion watchers hear of it on a later turn.
    void motionOccurred();
    // Calls a handler with the sample held as the current one.
    void dispatch(const WatchHandler& handler, Crossing crossing, const PointerSample& sample);

  public:
    // Runs `run` with the sample held as the current one: also for a toolkit event that carried
    // where the pointer is and its buttons, so that what it runs asks the window system nothing.
    void withSample(const PointerSample& sample, const std::function<void()>& run);

  private:
    void arm();
    void tick();
    void motionTick();

    Scheduler& scheduler_;
    std::map<std::uint64_t, std::shared_ptr<PollHandler>> pollers_;
    std::uint64_t nextPoller_ = 0;
    Scheduler::Task tick_;
    double due_ = 0;
    std::map<std::uint64_t, std::shared_ptr<PollHandler>> motionWatchers_;
    Scheduler::Task motionTick_;
    double lastMotionTick_ = -1;
    std::optional<PointerSample> current_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside::platform
