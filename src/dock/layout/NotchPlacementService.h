#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/layout/NotchLayout.h"
#include "model/DockOptions.h"
#include "platform/Log.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockPositionUpdater;
class NotchPositionTransitioning;

// Whether notch docks may sit on the bottom edge: only while the desktop's own dock is switched off.
bool notchDocksMayUseBottomEdge();
// Imposes the notch rules on a notch dock (an allowed edge, the orientation along it, no options a
// notch dock cannot use); other docks are left alone.
void normalizeNotchDock(CustomWindow& window);
// An edge as the notch log lines name it: "none" for no edge.
std::string notchEdgeName(std::optional<DockEdge> edge);

// Where notch docks sit: the list of their placements, moves to another edge and alignment, and the
// renormalisation of every notch dock when the edges they may use change. Main thread only.
class NotchPlacementService {
  public:
    // Moves a dock to an edge under the settings service's thread rule.
    using PositionUpdate = std::function<void(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge)>;

    // Works on the docks of the context's application delegate.
    NotchPlacementService(DockContext& context, DockPositionUpdater& positions,
                          PositionUpdate positionUnderRule);
    ~NotchPlacementService();

    std::vector<NotchPlacementEntry> entries() const;
    // Hands a move to an allowed edge to the installed transition (or moves at once without one);
    // asks for a dock that does not use the notch layout, or for an edge it may not use, do nothing.
    void place(CustomWindow& window, DockEdge edge, DockEdgeAlignment alignment);
    // Normalises every notch dock and moves those whose edge changed.
    void renormalizeAll();
    // Retries after 0.1 s while another position update is in flight, up to attempt 5; calls the
    // completion exactly once.
    void applyEdgePosition(DockEdge edge, DockEdgeAlignment alignment, CustomWindow& window, bool recollapse,
                           int attempt, std::function<void()> completion);

  private:
    DockContext& context_;
    DockPositionUpdater& positions_;
    PositionUpdate positionUnderRule_;
    std::unique_ptr<NotchPositionTransitioning> instant_;
    platform::Log log_;
};

}  // namespace wharfside
