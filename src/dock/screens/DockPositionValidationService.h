#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/context/DockContext.h"
#include "model/ScreenResolving.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;

// Checks at fixed moments that every dock sits on the screen it belongs to and where its settings
// put it, and puts it back when not: passes after launch (0.3, 0.8, 1.6 and 2.4 s) and geometry passes
// after display changes or a manual reposition, each followed by delayed repeats. One per dock
// context; main thread only (a geometry pass may be requested from any thread).
class DockPositionValidationService {
  public:
    // Checks the docks of the context's application delegate.
    explicit DockPositionValidationService(DockContext& context) : context_(context) {}

    // Which docks a geometry pass re-applies even when their screen's geometry did not change.
    struct Scope {
        bool allForced = false;
        std::set<Uuid> forced;
        static Scope none() { return {}; }
        static Scope all() { return {true, {}}; }
    };

    void schedulePostLaunchValidation();
    bool hasScheduled() const { return hasScheduled_; }
    void requestGeometryPass(const std::string& reason, bool force);
    void runValidationPass(const std::string& reason);
    void repositionDock(CustomWindow& window, const platform::ScreenInfo& screen,
                        const ScreenResolutionResult& resolution, const std::string& reason);
    std::set<Uuid> geometryPass(const std::string& reason, const Scope& scope);
    bool reapplyPosition(CustomWindow& window, const std::string& reason, bool force);
    void reapplyFixedPosition(CustomWindow& window, const platform::ScreenInfo& screen);
    void reapplyFloatingPosition(CustomWindow& window, const platform::ScreenInfo& screen);
    std::size_t pendingGeometryPassCount() const;

    // "id|x|y|width|height|vx|vy|vwidth|vheight|scale", the id being the runtime id (or the enhanced
    // stable id without one), the numbers truncated, the scale with two decimals.
    std::string screenGeometrySignature(const platform::ScreenInfo& screen) const;

    static constexpr double kPostLaunchDelays[] = {0.3, 0.8, 1.6, 2.4};
    static constexpr double kFollowUpDelays[] = {0.35, 1.0, 2.0};

  private:
    void performGeometryPass(const std::string& reason, bool force);
    std::optional<platform::ScreenInfo> currentScreen(const CustomWindow& window) const;

    DockContext& context_;
    bool hasScheduled_ = false;
    std::vector<platform::Scheduler::Task> pendingGeometryPasses_;
};

}  // namespace wharfside
