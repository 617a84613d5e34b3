/*
 * Checks the plain calculations behind the space awareness row, without showing a view. An item
 * and a configuration go into options(), which yields the request a click will make; followUp()
 * turns the result of that click into a retain flag and a refresh delay. The other tests cover how
 * marks scale with the icon, how hiding an application edits the configuration and how wide the
 * row is.
 */
#include <gtest/gtest.h>

#include "dock/views/IconMetrics.h"
#include "widgets/spaces/SpaceAwarenessViews.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {
namespace {

using Kind = DockItemActivationResult::Kind;
using Action = SpaceAwarenessLeftClickAction;

TEST(SpaceAwarenessItemLook, ScalesItsMarksWithTheIconSizeDownToTheirLimits) {
    // The radius is 0.22 and the font 0.23 of the icon size: 48 gives 10.56 and 11.04, 80 gives
    // 17.6 and 18.4. At 24 they would be 5.28 and 5.52, so the lower limits 8 and 11 apply. The
    // badge scale is the size over 48, held between 0.7 and 1.3: 24 would give 0.5 and 80 about
    // 1.67.
    struct Case {
        double iconSize, badgeScale, tintRadius, markerFont;
    } cases[] = {{48, 1.0, 10.56, 11.04}, {24, 0.7, 8, 11}, {80, 1.3, 17.6, 18.4}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(IconMetrics::badgeScale(c.iconSize), c.badgeScale) << c.iconSize;
        EXPECT_DOUBLE_EQ(LiveDockItemView::minimizedTintRadius(c.iconSize), c.tintRadius) << c.iconSize;
        EXPECT_DOUBLE_EQ(LiveDockItemView::minimizedMarkerFontSize(c.iconSize), c.markerFont) << c.iconSize;
    }
}

TEST(SpaceAwarenessItemLook, AsksForItsOwnWindowWithoutLeavingTheDesktopAndDimsOnlyWithTheOverlayOn) {
    SpaceAwarenessItem item;
    item.stableID = "org.example.Mail";
    item.name = "Mail";
    item.path = "/apps/mail.desktop";
    item.processIdentifier = 42;
    item.preferredWindowNumber = 0x1400007;
    item.isMinimized = true;
    item.notificationCount = 3;
    // Left at its defaults on purpose: the first group of checks relies on the move to front
    // action and on the overlay being on.
    SpaceAwarenessConfiguration configuration;
    auto options = SpaceAwarenessItemView::options(item, configuration, true, DockEdge::bottom);
    EXPECT_EQ(options.activation.source, DockItemActivationSource::spaceAwareness);
    EXPECT_EQ(options.activation.behavior, DockItemActivationBehavior::moveWindowToFront);
    EXPECT_EQ(options.activation.preferredWindowNumber, 0x1400007);
    EXPECT_EQ(options.activation.spacePolicy, DockItemSpacePolicy::preserveCurrentSpace);
    EXPECT_TRUE(options.minimizedLook);
    EXPECT_EQ(options.hideTitle, "Hide from This Widget");

    configuration.leftClickAction = Action::toggleWindowState;
    // The item is still minimized, so the lost minimizedLook comes from this setting alone.
    configuration.showMinimizedAppOverlay = false;
    item.preferredWindowNumber.reset();
    options = SpaceAwarenessItemView::options(item, configuration, true, DockEdge::bottom);
    EXPECT_EQ(options.activation.behavior, DockItemActivationBehavior::toggleMinimize);
    EXPECT_EQ(options.activation.preferredWindowNumber, std::nullopt);
    EXPECT_FALSE(options.minimizedLook);

    // Neither the type nor the running state was set on the item; the conversion supplies both.
    const LiveDockItem live = SpaceAwarenessItemView::liveItem(item);
    EXPECT_EQ(live.type, LiveDockItemType::application);
    EXPECT_TRUE(live.isRunning);
    EXPECT_EQ(live.notificationCount, 3);
    EXPECT_EQ(live.path, item.path);
}

TEST(SpaceAwarenessItemClick, RetainsAnUnnamedToggleAndRefreshesAtOnceOnlyAfterAFailure) {
    struct Case {
        Action action;
        DockItemActivationResult result;
        bool retain;
        double after;
    } cases[] = {
        {Action::toggleWindowState, {Kind::toggledWindow, std::nullopt}, true, 0.2},
        {Action::toggleWindowState, {Kind::toggledWindow, 7}, false, 0.2},
        {Action::moveWindowToFront, {Kind::toggledWindow, std::nullopt}, false, 0.2},
        {Action::toggleWindowState, {Kind::focusedWindow, 7}, false, 0.2},
        {Action::toggleWindowState, {Kind::launchedOrReopened, std::nullopt}, false, 0.2},
        {Action::toggleWindowState, {Kind::failed, std::nullopt}, false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Retaining needs three things together: the toggle action, a toggledWindow result and no
        // window number. The second case differs from the first only in its number 7, the third
        // only in its action. The delay depends on the result alone, 0 for failed and 0.2 for the
        // others listed.
        const auto next = SpaceAwarenessItemView::followUp(cases[i].result, cases[i].action);
        EXPECT_EQ(next.retainAsMinimized, cases[i].retain) << i;
        EXPECT_DOUBLE_EQ(next.refreshAfter, cases[i].after) << i;
    }
}

TEST(SpaceAwarenessRow, HidesAnApplicationOnceAndMeasuresOneIconUntilItHasItems) {
    SpaceAwarenessConfiguration configuration;
    configuration = spaceAwarenessHiding(configuration, "org.example.Mail", "Mail");
    // The second call must find the id already there and add nothing, since the configuration page
    // shows a row for each stored entry.
    configuration = spaceAwarenessHiding(configuration, "org.example.Mail", "Mail");
    ASSERT_EQ(configuration.hiddenItems.size(), 1u);
    EXPECT_EQ(configuration.hiddenItems.front(), (SpaceAwarenessHiddenItem{"org.example.Mail", "Mail"}));
    EXPECT_DOUBLE_EQ(spaceAwarenessWidth(0, 48, 4), 48);
    EXPECT_DOUBLE_EQ(spaceAwarenessWidth(1, 48, 4), 48);
    // Three icons and the two gaps between them: 3 * 48 + 2 * 4 = 152. An empty row measures like
    // a row of one, so it does not collapse to nothing.
    EXPECT_DOUBLE_EQ(spaceAwarenessWidth(3, 48, 4), 152);

    // Before any view stored a list, the widget is one icon long.
    SpaceAwarenessWidget widget{configuration.id, configuration};
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), 48);
}

}  // namespace
}  // namespace wharfside
