#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/spaces/SpaceAwarenessDataSource.h"

namespace wharfside {

namespace platform {
class WindowReader;
}

// An on-screen window of the stacking list: its process, the context of its frame and its place
// counted over the whole list, 0 at the front.
struct VisibleWindowMetadata {
    std::int64_t windowNumber = 0;
    std::int32_t ownerPID = 0;
    std::string contextKey;
    int zIndex = 0;
};

// A window that may stand for its application in one context.
struct SpaceWindowCandidate {
    std::int64_t windowNumber = 0;
    bool isMinimized = false;
    bool isFocusedOrMain = false;
    std::optional<int> zIndex;

    // Not minimized, then focused, then nearer the front, then the lower number wins; the stored one
    // stays when nothing tells them apart.
    bool isPreferred(const SpaceWindowCandidate& stored) const;
};

// The contexts a window of an application's full list belongs to. Desktop ids count from 1.
std::vector<std::string> spaceAwarenessResolvedContextKeys(
    bool isMinimized, const std::optional<std::string>& visibleContext,
    const std::optional<std::string>& frameContext, const std::set<int>& windowSpaceIDs,
    const std::map<std::string, int>& currentSpaceIDByContext, bool screensHaveSeparateSpaces);

// The snapshot on the window manager's lists: the stacking list for what is on screen, and, with
// trust, every application's managed windows for minimized ones and the focused window. A desktop's id
// is its number plus one; a window on every desktop is on all of them. Any thread.
class SpaceAwarenessWindowSnapshot final : public SpaceAwarenessSnapshotting {
  public:
    // The console lines go to `trace` (standard output when none).
    explicit SpaceAwarenessWindowSnapshot(const platform::WindowReader& reader,
                                          std::function<void(const std::string&)> trace = {});

    SpaceFetchResults fastSnapshot(const SpaceAwarenessSnapshotRequest& request) override;
    SpaceFetchResults legacySnapshot(const SpaceAwarenessSnapshotRequest& request) override;

    // Window number -> its entry; the query's duration in milliseconds.
    std::map<std::int64_t, VisibleWindowMetadata> visibleWindowMetadata(
        const SpaceAwarenessSnapshotRequest& request, double& durationMs) const;
    std::map<std::string, int> currentSpaceIDByContext(const SpaceAwarenessSnapshotRequest& request) const;

  private:
    void write(const std::string& line) const;

    const platform::WindowReader& reader_;
    std::function<void(const std::string&)> trace_;
};

}  // namespace wharfside
