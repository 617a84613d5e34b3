#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dock/layout/DockPositionCalculator.h"
#include "model/DockOptions.h"
#include "platform/Log.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
class MCPHostError;
struct DockContext;

// A collapse direction that runs across the orientation is turned to run along it; none when it runs
// along it already.
std::optional<CollapseMode> fittingCollapseMode(CollapseMode mode, DockOrientation orientation);

// The edge of the screen that the dock is closest to (frames in global coordinates).
DockEdge nearestEdge(const Rect& dock, const Rect& screen);

// Moves a dock to an edge (or sets it floating) on a screen: stores the mode and edge, turns the dock
// to the edge's orientation, calculates the frame and applies it on a later turn. The settings
// service runs these under its thread rule; they run on the main thread.
class DockPositionUpdater {
  public:
    struct Steps {
        // What follows an applied frame: announce the changed configuration and arm the save.
        std::function<void()> announceAndSave;
        // Rebuilds the window's root view once the dock turned to the other orientation.
        std::function<void(CustomWindow&)> refreshContentView;
    };

    // Works on the docks of the context's application delegate.
    DockPositionUpdater(DockContext& context, Steps steps);

    // False when an update that turns the dock is still in flight; the completion runs only for a
    // started update, once its frame was applied or could not be (no screen), with whether it was.
    // Fixed without an edge means the edge the dock was pinned to, else the one nearest to it. A dock
    // pinned to an edge where other docks are fixed takes an alignment whose place is free, else the
    // place beside them when the layout keeps it there; with neither it stays floating where it is
    // (stored so), the user is told, and the completion gets false.
    bool perform(CustomWindow& window, DockMode mode, std::optional<DockEdge> edge,
                 std::optional<platform::ScreenInfo> screen = std::nullopt,
                 std::function<void(bool applied)> completion = {});
    // Finds the dock itself, leaves a dragged one alone and normalises a notch dock afterwards.
    void update(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                std::optional<platform::ScreenInfo> screen = std::nullopt);
    // Runs on the main thread and calls back there once the frame is applied (no error) or with the
    // error: a missing or dragged dock, an update in flight, no screen to place it on.
    void updateForAutomation(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                             std::optional<platform::ScreenInfo> targetScreen,
                             std::function<void(std::optional<MCPHostError>)> completion);
    // Moves the dock to the display with this id at the same place relative to it (the middle without
    // one) and binds it there; false when no connected display has the id.
    bool moveToScreen(CustomWindow& window, const std::string& screenID);
    // Applies a calculated position on a later turn; none (no screen) only ends the update.
    void applyCalculated(const std::optional<DockPositionResult>& result, CustomWindow& window,
                         std::function<void(bool applied)> completion);

  private:
    // The dock's size once turned to the edge's orientation.
    Size sizeOnEdge(CustomWindow& window, DockEdge edge,
                    const std::optional<platform::ScreenInfo>& screen) const;
    // Pinning to the edge was refused: the dock floats where it is, and the user is told why.
    void keepFloating(CustomWindow& window, DockEdge edge, std::function<void(bool)> completion);

    DockContext& context_;
    // Why the last pin was refused, for the assistant; none after any other update.
    std::optional<std::string> refusal_;
    Steps steps_;
    // The lines keep the settings service's category: they were always its lines.
    platform::Log log_;
};

}  // namespace wharfside
