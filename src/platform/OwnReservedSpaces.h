#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/DockWindow.h"

namespace wharfside::platform {

// The strips this program's own windows ask the window manager to keep free. The work area the
// window manager then publishes leaves them out like any panel's, but a dock placed in that smaller
// area would move away from its own strip and reserve anew: screens read their visible frames
// without these strips (`visibleFrameWithoutOwnStrips`). Any thread.
class OwnReservedSpaces {
  public:
    // None forgets the owner's strip.
    void set(const void* owner, std::optional<ReservedSpace> space);
    std::vector<ReservedSpace> all() const;

  private:
    mutable std::mutex mutex_;
    std::map<const void*, ReservedSpace> spaces_;
};

// The visible frame as it would be without our own strips: where an edge of `visible` lies on the
// far side of one of them (within a point), it goes back to that strip's near side, never beyond the
// screen's frame. Edges that other panels set stay. Global, y up.
Rect visibleFrameWithoutOwnStrips(const Rect& visible, const Rect& screenFrame,
                                  const std::vector<ReservedSpace>& ownStrips);

}  // namespace wharfside::platform
