/*
 * Checks how a dock state's copy for another screen relates to the state it was made from: what
 * makeScreenReplica carries over, what starts afresh, and what a later syncReplica refreshes or
 * leaves alone. The fixture builds one source on runtime id "1" over a scripted resolver, a
 * recording reservation and a notification center, and the tests make a replica for screen "2".
 * Settings are compared through the same accessors on both sides, while the screen identity comes
 * from asking the resolver about the target. A replica does not follow its source by itself, so
 * changes made in between show only after a sync.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "DockStateTestSupport.h"
#include "SettingsTestSupport.h"

namespace wharfside {
namespace {

using testing::FakeScreenResolver;
using testing::screenNamed;

// The services are given the addresses of resolver, reservation and center. These are declared
// before source, and members are destroyed in reverse order, so source goes first and its services
// still exist while it does.
class DockStateReplicas : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before a dock state is made: a QTimer can only start in a thread with an
        // event dispatcher, and the last test needs a running one.
        testing::ensureApplication();
        home = screenNamed("1", "DP-1");
        other = screenNamed("2", "DP-2");
        resolver.screens = {home, other};
        // Only screen "2" gets an EDID and an instance key. For "1" both lookups give nullopt, so
        // a replica that shows these values must have asked about its own screen.
        resolver.edidByRuntimeId["2"] = "edid-v1:OTHER";
        resolver.instanceKeyByRuntimeId["2"] = "key2";
        services.screens = &resolver;
        services.spaceReservation = &reservation;
        services.notifications = &center;
        source = testing::makeDockState(services);
        source->screenId = "1";
        // Has the form that enhancedStableID builds for DP-1, so the source looks as if it had
        // been recorded on home.
        source->preferredScreenID = "stable-DP-1";
        source->setScreenAssignments(
            {{"edid-v1:HOME", std::string("Home"), std::nullopt, std::nullopt, std::nullopt}});
    }

    // EXPECT rather than ASSERT, so one run reports each setting that differs. The dock id,
    // screenId, the preferred-screen fields and respectDockSpace are left out, because a replica
    // may differ there; the tests check them one by one.
    static void expectSameSettings(const DockState& r, const DockState& s) {
        EXPECT_EQ(r.orientation(), s.orientation());
        EXPECT_EQ(r.color(), s.color());
        EXPECT_EQ(r.customName(), s.customName());
        EXPECT_EQ(r.showDockName(), s.showDockName());
        EXPECT_EQ(r.showDragIcon(), s.showDragIcon());
        EXPECT_EQ(r.dragHandleSide(), s.dragHandleSide());
        EXPECT_EQ(r.iconSize(), s.iconSize());
        EXPECT_EQ(r.iconSpacing(), s.iconSpacing());
        EXPECT_EQ(r.magnification(), s.magnification());
        EXPECT_EQ(r.itemSpacingPreset(), s.itemSpacingPreset());
        EXPECT_EQ(r.layoutRefreshToken(), s.layoutRefreshToken());
        EXPECT_EQ(r.backgroundColor(), s.backgroundColor());
        EXPECT_EQ(r.backgroundOpacity(), s.backgroundOpacity());
        EXPECT_EQ(r.blurEnabled(), s.blurEnabled());
        EXPECT_EQ(r.blurMaterial(), s.blurMaterial());
        EXPECT_EQ(r.liquidGlassEnabled(), s.liquidGlassEnabled());
        EXPECT_EQ(r.liquidGlassStyle(), s.liquidGlassStyle());
        EXPECT_EQ(r.borderEnabled(), s.borderEnabled());
        EXPECT_EQ(r.borderWidth(), s.borderWidth());
        EXPECT_EQ(r.borderColor(), s.borderColor());
        EXPECT_EQ(r.snowEffectEnabled(), s.snowEffectEnabled());
        EXPECT_EQ(r.fireworksEffectEnabled(), s.fireworksEffectEnabled());
        EXPECT_EQ(r.auroraEffectEnabled(), s.auroraEffectEnabled());
        EXPECT_EQ(r.mode(), s.mode());
        EXPECT_EQ(r.pinnedEdge(), s.pinnedEdge());
        EXPECT_EQ(r.edgeAlignment(), s.edgeAlignment());
        EXPECT_EQ(r.isCollapsed(), s.isCollapsed());
        EXPECT_EQ(r.collapseMode(), s.collapseMode());
        EXPECT_EQ(r.layoutMode(), s.layoutMode());
        EXPECT_EQ(r.collapseIconType(), s.collapseIconType());
        EXPECT_EQ(r.collapseIconSymbol(), s.collapseIconSymbol());
        EXPECT_EQ(r.collapseIconText(), s.collapseIconText());
        EXPECT_EQ(r.collapseIconTextSize(), s.collapseIconTextSize());
        EXPECT_EQ(r.collapseIconColor(), s.collapseIconColor());
        EXPECT_EQ(r.autohideEnabled(), s.autohideEnabled());
        EXPECT_EQ(r.autohideDelay(), s.autohideDelay());
        EXPECT_EQ(r.autohideRevealDelay(), s.autohideRevealDelay());
        EXPECT_EQ(r.hideOnFullscreen(), s.hideOnFullscreen());
        EXPECT_EQ(r.actAsDesktopWidget(), s.actAsDesktopWidget());
        EXPECT_EQ(r.hoverToExpand(), s.hoverToExpand());
        EXPECT_EQ(r.hoverExpandDelay(), s.hoverExpandDelay());
        EXPECT_EQ(r.hoverCollapseDelay(), s.hoverCollapseDelay());
        EXPECT_EQ(r.screenAssignments(), s.screenAssignments());
        EXPECT_EQ(r._attachedToScreen, s._attachedToScreen);
        EXPECT_EQ(r.showOnAllScreens(), s.showOnAllScreens());
        EXPECT_EQ(r.positionOnScreen, s.positionOnScreen);
        EXPECT_EQ(r.positionPercentage, s.positionPercentage);
        EXPECT_EQ(r.spaceFromEdges(), s.spaceFromEdges());
        EXPECT_EQ(r.fixedEdgePadding(), s.fixedEdgePadding());
        EXPECT_EQ(r.fullWidthEnabled(), s.fullWidthEnabled());
        EXPECT_EQ(r.hideOnWindowHover(), s.hideOnWindowHover());
        EXPECT_EQ(r.isPositionLocked(), s.isPositionLocked());
        EXPECT_EQ(r.hotkeyEnabled(), s.hotkeyEnabled());
        EXPECT_EQ(r.hotkeyAutoHideDelay(), s.hotkeyAutoHideDelay());
        EXPECT_EQ(r.nameExpansionDirection(), s.nameExpansionDirection());
        EXPECT_EQ(r.measuredNameSize(), s.measuredNameSize());
        EXPECT_EQ(r.contentOffset(), s.contentOffset());
    }

    FakeScreenResolver resolver;
    testing::RecordingReservation reservation;
    platform::NotificationCenter center;
    DockStateServices services;
    platform::ScreenInfo home, other;
    std::unique_ptr<DockState> source;
};

TEST_F(DockStateReplicas, ReplicaCopiesEverySettingAndBindsToItsOwnScreen) {
    testing::changeEverySetting(*source);
    // Read after the changes, so that the later comparison counts only writes that making a
    // replica causes in the source.
    const auto sourceWrites = source->publishedWriteCount();
    const auto replica = source->makeScreenReplica(other);
    EXPECT_EQ(replica->id(), source->id());
    expectSameSettings(*replica, *source);
    EXPECT_TRUE(replica->respectDockSpace());
    EXPECT_EQ(replica->screenId, "2");
    EXPECT_EQ(replica->preferredScreenID, "stable-DP-2");
    EXPECT_EQ(replica->preferredScreenName, "DP-2 Display");
    EXPECT_EQ(replica->preferredScreenFingerprint, "edid-v1:OTHER");
    EXPECT_EQ(replica->preferredScreenInstanceKey, "key2");
    EXPECT_EQ(replica->screenAssignments()[0].fingerprint, "edid-v1:HOME");  // still the source's screen
    EXPECT_EQ(source->publishedWriteCount(), sourceWrites);
    EXPECT_EQ(source->screenId, "1");
    EXPECT_EQ(source->preferredScreenID, "stable-DP-1");
}

TEST_F(DockStateReplicas, ReplicaStartsWithItsOwnRunTimeState) {
    source->setIsAutoHidden(true);
    source->setIsHiddenForFullscreen(true);
    source->isHoverExpanded = true;
    source->setIsDraggingWindow(true);
    source->setIsReordering(true);
    source->isMouseNearDock = true;
    source->lastKnownDimensions = Size{300, 60};
    // Being collapsed is copied although the passing flags are not. Both values are tried, because
    // one alone could equal the replica's starting value and pass without being copied.
    for (const bool collapsed : {false, true}) {
        source->setIsCollapsed(collapsed);
        const auto replica = source->makeScreenReplica(other);
        EXPECT_FALSE(replica->isAutoHidden());
        EXPECT_FALSE(replica->isHiddenForFullscreen());
        EXPECT_FALSE(replica->isHoverExpanded);
        EXPECT_FALSE(replica->isDraggingWindow());
        EXPECT_FALSE(replica->isReordering());
        EXPECT_FALSE(replica->isMouseNearDock);
        EXPECT_EQ(replica->lastKnownDimensions, std::nullopt);
        EXPECT_EQ(replica->isCollapsed(), collapsed);
    }
}

TEST_F(DockStateReplicas, OverlapHidingTurnsSpaceReservationOffInTheReplica) {
    source->setRespectDockSpace(true);
    // Sits between two identical calls: whatever turning on overlap hiding does to space
    // reservation, the last call leaves both on in the source.
    source->setHideOnWindowHover(true);
    source->setRespectDockSpace(true);  // the source may hold both
    // The source's setup wrote to the same list, so it is emptied to leave only what the replica
    // causes. The delay is compared as text: std::to_string(0.2) gives "0.200000" on both sides.
    reservation.calls.clear();
    const auto replica = source->makeScreenReplica(other);
    EXPECT_TRUE(replica->hideOnWindowHover());
    EXPECT_FALSE(replica->respectDockSpace());
    EXPECT_TRUE(source->respectDockSpace());
    // The replica's observer ran once, when the setting turned on in it.
    EXPECT_EQ(reservation.calls, (std::vector<std::string>{"cancel", "refresh " + std::to_string(0.2)}));
}

TEST_F(DockStateReplicas, ReplicaFollowsTheSourceOnlyAtSync) {
    // Made before the changes below, so it keeps the earlier values, such as an icon size of 45
    // while the source goes to 80.
    const auto replica = source->makeScreenReplica(other);
    source->setIconSize(80);
    source->applyItemSpacingPreset(DockItemSpacingPreset::spacious);
    source->setBackgroundColor({1, 0, 0, 1});
    source->setLayoutRefreshToken(source->layoutRefreshToken() + 1);
    EXPECT_EQ(replica->iconSize(), 45);
    EXPECT_EQ(replica->itemSpacingPreset(), DockItemSpacingPreset::defaultSpacing);
    EXPECT_EQ(replica->backgroundColor(), (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1}));

    const auto before = replica->publishedWriteCount();
    replica->syncReplica(*source, other);
    // A lower bound, so more settings can be added without touching it. Far fewer than 55 settings
    // were changed above, so the sync also writes those that already agree.
    EXPECT_GE(replica->publishedWriteCount() - before, 55u);
    EXPECT_EQ(replica->iconSize(), 80);
    // The number that came with the spacious preset in the source. Preset and spacing are held
    // separately, so both must arrive.
    EXPECT_EQ(replica->iconSpacing(), 14);
    EXPECT_EQ(replica->itemSpacingPreset(), DockItemSpacingPreset::spacious);
    EXPECT_EQ(replica->backgroundColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(replica->layoutRefreshToken(), source->layoutRefreshToken());
}

TEST_F(DockStateReplicas, SyncKeepsTheReplicasOwnStateAndRebindsItsScreen) {
    auto replica = source->makeScreenReplica(other);
    replica->setAutohideEnabled(true);
    // Long enough that the timer is still pending at the checks. The delay is set in the replica
    // alone, so the source holds its own value when the sync comes.
    replica->setAutohideDelay(60);
    replica->scheduleAutohide();
    replica->setIsAutoHidden(true);
    replica->setIsHiddenForFullscreen(true);
    replica->isHoverExpanded = true;
    // Kept to compare identity: a sync that replaced or stopped the timer would lose a countdown
    // already under way.
    const QTimer* timer = replica->autohideTimer();

    auto unnumbered = other;
    // A screen without a runtime id must leave screenId without a value, neither an empty string
    // nor the earlier "2".
    unnumbered.runtimeId.clear();
    replica->syncReplica(*source, unnumbered);
    EXPECT_TRUE(replica->isAutoHidden());
    EXPECT_TRUE(replica->isHiddenForFullscreen());
    EXPECT_TRUE(replica->isHoverExpanded);
    EXPECT_EQ(replica->autohideTimer(), timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(replica->screenId, std::nullopt);  // gone, though it had a value before
    // The fake looks up EDIDs by runtime id, so the cleared id finds none. The sync must then drop
    // "edid-v1:OTHER" instead of keeping it.
    EXPECT_EQ(replica->preferredScreenFingerprint, std::nullopt);
    EXPECT_EQ(replica->id(), source->id());
}

}  // namespace
}  // namespace wharfside
