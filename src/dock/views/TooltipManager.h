#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "dock/context/DockEnvironment.h"
#include "dock/views/TooltipPanel.h"
#include "platform/Scheduler.h"

class QWidget;

namespace wharfside {

// Where a tooltip of this size goes beside the icon (all global, y up): right of the icon on a
// vertical dock, left of it when the dock is in the right half of its screen; above the icon on a
// horizontal dock, below it when the dock is in the upper half; kept 10 points inside the screen's
// visible frame when the window has a screen.
Point tooltipOrigin(const Rect& iconFrame, Size tooltip, DockOrientation orientation, const Rect& windowFrame,
                    const std::optional<Rect>& visibleFrame);

// A window of a dock's own that opens beside it (a folder's browser, a stack's panel): the dock's
// tooltip never covers it while it shows.
inline constexpr const char* kDockPanelProperty = "wharfsideDockPanel";
void markDockPanel(QWidget& window);
// Whether a tooltip of this frame (global, y up) would lie over such a window.
bool coversDockPanel(const Rect& frame);

// The one presenter of the small dark label beside a dock icon, for all docks: waits for the
// request's delay, shows the label in its panel beside the icon and hides it on request or by itself
// after the request's time. A dock faded out by covering windows, collapsed or collapsing gets none.
// Main thread only.
class TooltipManager final : public TooltipHiding {
  public:
    using PanelFactory = std::function<std::unique_ptr<TooltipPanelling>(const TooltipView&)>;
    struct Collaborators {
        platform::Scheduler& scheduler;
        // Makes the panel for the first tooltip; a `TooltipPanel` when empty.
        PanelFactory makePanel;
    };

    explicit TooltipManager(Collaborators collaborators);
    ~TooltipManager() override;
    TooltipManager(const TooltipManager&) = delete;
    TooltipManager& operator=(const TooltipManager&) = delete;

    void cancelPendingShow() override;
    void hideTooltip() override;
    void hideTooltipFor(const CustomWindow& window) override;
    // The same for a top-level window of ours: a dock window, or a canvas standing for its dock window.
    void hideTooltipFor(const QWidget& window);
    void iconMoved() override;
    void showTooltip(const TooltipRequest& request, CustomWindow& window) override;
    void setPendingShow(CustomWindow* window, platform::Scheduler::Task show) override;

    bool isPending() const { return showTimer_.isPending(); }
    // The dock window of the latest request; kept after the tooltip hides.
    std::shared_ptr<CustomWindow> currentDockWindow() const { return currentDockWindow_.lock(); }
    TooltipPanelling* panel() const { return panel_.get(); }

  private:
    static bool isSuppressed(const CustomWindow& window);
    void present(const TooltipRequest& request, const std::shared_ptr<CustomWindow>& window);
    // Puts the shown tooltip over its icon as drawn now; false when it cannot show there.
    bool place();
    void orderOut();
    template <typename F>
    std::function<void()> weakly(F work);

    Collaborators c_;
    std::unique_ptr<TooltipPanelling> panel_;
    platform::Scheduler::Task showTimer_;
    std::weak_ptr<CustomWindow> currentDockWindow_;
    // The tooltip showing now and the dock it is for.
    struct Shown {
        TooltipRequest request;
        std::weak_ptr<CustomWindow> window;
    };
    std::optional<Shown> shown_;
    std::shared_ptr<TooltipManager*> self_;
};

}  // namespace wharfside
