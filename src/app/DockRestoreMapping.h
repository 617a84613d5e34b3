#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/AppServices.h"
#include "model/DockDataV3.h"
#include "model/DockDataV5.h"
#include "model/DockItem.h"
#include "model/DockState.h"
#include "model/ScreenResolving.h"

namespace wharfside {

// The edge settings the per-dock restore needs while it builds and places each dock.
struct PendingEdgeSettings {
    std::map<Uuid, DockEdgeAlignment> alignments;
    std::map<Uuid, DockEdgePadding> padding;
    std::map<Uuid, bool> spaceFromEdges;
};

// A stored colour: hex text (clear when it does not parse), a system colour's name (clear when
// unknown), and every named colour as clear.
Color restoredColor(const DockDataV3::DockAppearance::Color& color);
// An item of the third-generation record: file and url items come back as applications.
DockItem restoredDockItem(const DockDataV3::DockItem& item, ItemIcons* icons);
// Each side as stored when finite and not negative, else 0.
DockEdgePadding sanitizedPadding(const DockDataV5::DockPosition::EdgePadding& padding);

// The dock's model with every setting the third-generation record carries; the others keep their
// defaults until `applyNewerSettings`.
std::unique_ptr<DockState> makeRestoredState(const DockDataV3::DockConfiguration& configuration,
                                             const PendingEdgeSettings& pending, DockStateServices services);
// The window's size before the first layout: room for the items (and the collapse control).
Size restoredContentSize(const DockDataV3::DockConfiguration& configuration, const DockState& state);
// The saved position relative to the dock's screen: the stored fractions of the screen the hints
// resolve to, else the stored coordinates (traced).
Point restoredPosition(const DockDataV3::DockConfiguration& configuration, const ScreenResolving& screens);
Point restoredPosition(const DockDataV3::DockConfiguration& configuration,
                       const std::optional<platform::ScreenInfo>& screen);
// The screen the stored ids and name resolve to, by them alone: a restored window stands on no
// screen yet.
std::optional<platform::ScreenInfo> restoredScreen(const DockDataV3::DockConfiguration& configuration,
                                                   const ScreenResolving& screens);

// What applying the newer settings does to the dock's window and the services around it.
struct NewerSettingsHooks {
    platform::NotificationCenter& notifications;
    std::function<void()> updateWindowLevel;
    std::function<void(bool animated)> applyLayout;
    std::function<void(DockState&)> normalizeForNotch;
    std::function<void(const Uuid&, DockMode, std::optional<DockEdge>)> updatePosition;
};

// Writes the settings the third-generation record cannot hold into a restored dock, restores or
// migrates its screen assignments, and re-establishes the notch layout and full-width geometry.
void applyNewerSettings(DockState& state, const DockDataV5::DockConfiguration& configuration,
                        const NewerSettingsHooks& hooks);

}  // namespace wharfside
