#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "dock/context/DockEnvironment.h"
#include "dock/layout/NotchLayout.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
class DockAnimation;

// How a notch dock gets to another placement.
struct NotchPositionTransitionPlan {
    enum class Kind { none, instant, animated };
    Kind kind = Kind::none;
    bool foldFirst = false;
    bool unfoldAfter = false;
    friend bool operator==(const NotchPositionTransitionPlan&, const NotchPositionTransitionPlan&) = default;

    // Nothing when it is there; at once when it is not seen, motion is reduced or the dock idles
    // hidden; else folded (unless folded already), faded out, moved, faded in and unfolded again when
    // it idles shown.
    static NotchPositionTransitionPlan choose(bool atTarget, bool effectivelyVisible, bool reduceMotion,
                                              NotchIdleMode idleMode, bool isCollapsed);
    static std::string_view kindName(Kind kind);
};

// Moves notch docks between placements so that the surface never jumps: one transition per dock,
// which follows a new target chosen meanwhile, and a 2 s watchdog on every step so that a step that
// never ends cannot leave a dock invisible. Main thread only.
class NotchPositionTransitionCoordinator final : public NotchPositionTransitioning {
  public:
    static constexpr double kFoldWait = 0.45;
    static constexpr double kFadeSeconds = 0.12;
    static constexpr double kWatchdogSeconds = 2.0;

    struct Collaborators {
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        // The settings service's move to an edge and alignment; calls its completion exactly once, on
        // the main thread, whether the move was made or given up.
        std::function<void(CustomWindow& window, NotchPlacement target, bool keepCollapsed,
                           std::function<void()> completion)>
            applyPosition;
        std::function<bool()> reduceMotion = {};
    };

    explicit NotchPositionTransitionCoordinator(Collaborators collaborators);
    ~NotchPositionTransitionCoordinator() override;

    void begin(CustomWindow& window, NotchPlacement target) override;
    bool isTransitioning(const Uuid& dock) const { return sessions_.contains(dock); }

  private:
    struct Session;
    using SessionPtr = std::shared_ptr<Session>;

    // Whether the session is still its dock's current one and its window is there; finishes it if not.
    bool proceeds(const SessionPtr& session);
    void plan(const SessionPtr& session);
    void fold(CustomWindow& window);
    void applyInstantly(const SessionPtr& session);
    // Asks for the move to the session's target; then `arrived`, or `retarget` when the target
    // changed meanwhile.
    void applyTarget(const SessionPtr& session, bool keepCollapsed,
                     void (NotchPositionTransitionCoordinator::*arrived)(const SessionPtr&),
                     void (NotchPositionTransitionCoordinator::*retarget)(const SessionPtr&));
    void fadeOut(const SessionPtr& session);
    void moveHidden(const SessionPtr& session);
    void fadeIn(const SessionPtr& session);
    void fade(const SessionPtr& session, double target, std::function<void(const SessionPtr&)> then);
    void armWatchdog(const SessionPtr& session);
    void finish(const SessionPtr& session);
    void complete(const SessionPtr& session);
    // Runs `work` later on the main thread while this coordinator and the session live.
    void later(double seconds, const SessionPtr& session, std::function<void(const SessionPtr&)> work);

    Collaborators c_;
    std::map<Uuid, SessionPtr> sessions_;
    platform::Log log_{"com.wharfSide", "notch"};
    std::shared_ptr<NotchPositionTransitionCoordinator*> self_;
};

}  // namespace wharfside
