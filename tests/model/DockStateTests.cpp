/*
 * Pins down what DockState shows to its callers without waiting on its timers: starting values,
 * write announcements, derived geometry, the reaction to hiding on window hover, and the split
 * between settings and view state. States come from makeDockState, except in the shortcut name
 * test, which calls the constructor itself. Writes go through setters or public fields and are
 * read back through getters, signals or recording fakes handed in as services. The fakes are
 * locals declared before the state that points at them, so they outlive it. The changed signal
 * arrives through the main queue, so a test must drain that queue before counting it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "DockStateTestSupport.h"
#include "SettingsTestSupport.h"

namespace wharfside {
namespace {

using testing::makeDockState;
using testing::RecordingReservation;
using testing::RecordingWindow;
using P = DockState::Property;

// The id and orientation are constructor arguments, so the values read back for them come from
// makeDockState and are not defaults of DockState. Doubles are compared exactly with EXPECT_EQ,
// which works because the same literals are stored and returned without arithmetic.
TEST(DockStateTest, NewStateHasEveryDefault) {
    const auto state = makeDockState();
    EXPECT_EQ(state->id(), testing::fixedDockId());
    EXPECT_EQ(state->orientation(), DockOrientation::horizontal);
    EXPECT_EQ(state->color(), (Color{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(state->customName(), "Dock");
    EXPECT_EQ(state->iconSize(), 45.0);
    EXPECT_EQ(state->iconSpacing(), 2.0);
    EXPECT_EQ(state->magnification(), (DockMagnificationSettings{false, 1.5, 96.0, false}));
    EXPECT_EQ(state->itemSpacingPreset(), DockItemSpacingPreset::defaultSpacing);
    EXPECT_EQ(state->dragHandleSide(), DockDragHandleSide::automatic);
    EXPECT_EQ(state->backgroundColor(), (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0}));
    // This is 74 / 255 written as a decimal. EXPECT_DOUBLE_EQ accepts a difference of four units
    // in the last place, so the literal need not match the quotient bit for bit.
    EXPECT_DOUBLE_EQ(state->backgroundColor().red, 0.2901960784313726);
    EXPECT_EQ(state->backgroundOpacity(), 0.95);
    EXPECT_TRUE(state->blurEnabled());
    EXPECT_EQ(state->blurMaterial(), 5);
    EXPECT_FALSE(state->liquidGlassEnabled());
    EXPECT_EQ(state->liquidGlassStyle(), DockLiquidGlassStyle::clear);
    EXPECT_TRUE(state->borderEnabled());
    EXPECT_EQ(state->borderWidth(), 1.0);
    EXPECT_EQ(state->borderColor(), (Color{1, 1, 1, 0.15}));
    EXPECT_EQ(state->mode(), DockMode::floating);
    EXPECT_EQ(state->pinnedEdge(), std::nullopt);
    EXPECT_EQ(state->edgeAlignment(), DockEdgeAlignment::center);
    EXPECT_EQ(state->collapseMode(), CollapseMode::leftToRight);
    EXPECT_EQ(state->layoutMode(), DockLayoutMode::dock);
    EXPECT_EQ(state->collapseIconType(), CollapseIconType::arrow);
    EXPECT_EQ(state->collapseIconSymbol(), "star.fill");
    EXPECT_EQ(state->collapseIconText(), "\xE2\x80\xA2");
    EXPECT_EQ(state->collapseIconTextSize(), CollapseIconTextSize::normal);
    EXPECT_EQ(state->collapseIconColor(), Color::white());
    EXPECT_EQ(state->autohideDelay(), 1.0);
    EXPECT_EQ(state->autohideRevealDelay(), 0.16);
    EXPECT_TRUE(state->hideOnFullscreen());
    EXPECT_EQ(state->hoverExpandDelay(), 0.05);
    EXPECT_EQ(state->hoverCollapseDelay(), 0.2);
    EXPECT_EQ(state->hotkeyAutoHideDelay(), 0.0);
    EXPECT_EQ(state->nameExpansionDirection(), ExpansionDirection::none);
    EXPECT_EQ(state->fixedEdgePadding(), DockEdgePadding{});
    EXPECT_TRUE(state->screenAssignments().empty());
    EXPECT_EQ(DockState::defaultIconSize, 45.0);
    EXPECT_EQ(DockState::defaultSpacing, 2.0);
    // The braces form an initializer list, whose entries must share one type, so only plain bools
    // fit here; optionals and pointers are checked separately below. The last three entries are
    // public fields, the others getters.
    for (bool flag :
         {state->showDockName(), state->showDragIcon(), state->isCollapsed(), state->autohideEnabled(),
          state->hideOnWindowHover(), state->isAutoHidden(), state->isHiddenForFullscreen(),
          state->hoverToExpand(), state->isDraggingWindow(), state->showOnAllScreens(),
          state->spaceFromEdges(), state->respectDockSpace(), state->hotkeyEnabled(), state->isHoverExpanded,
          state->isMouseNearDock, state->_attachedToScreen})
        EXPECT_FALSE(flag);
    EXPECT_EQ(state->screenId, std::nullopt);
    EXPECT_EQ(state->positionOnScreen, std::nullopt);
    EXPECT_EQ(state->autohideTimer(), nullptr);
}

TEST(DockStateTest, HotkeyShortcutNameUsesTheUpperCaseId) {
    // The id is parsed from lower-case text, so the upper case expected below can only come from
    // the formatting. The parse result is dereferenced unchecked, which requires the literal to be
    // a valid UUID.
    const DockState state(*Uuid::parse("1b4e28ba-2fa1-11d2-883f-0016d3cca427"), DockOrientation::vertical, {},
                          "");
    EXPECT_EQ(state.hotkeyShortcutName(), "dock_1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
}

TEST(DockStateTest, SpacingPresetSetsPresetThenSpacing) {
    const std::vector<std::pair<DockItemSpacingPreset, double>> cases = {
        {DockItemSpacingPreset::defaultSpacing, 2.0},
        {DockItemSpacingPreset::more, 8.0},
        {DockItemSpacingPreset::spacious, 14.0}};
    for (const auto& [preset, spacing] : cases) {
        auto state = makeDockState();
        // No preset uses 99. Without this write the defaultSpacing case would pass even if the
        // spacing were never applied, because a new state already starts at 2.0.
        state->setIconSpacing(99);
        std::vector<P> written;
        // Connected after the write of 99, so the list holds only what applyItemSpacingPreset
        // announces.
        QObject::connect(state.get(), &DockState::propertyWritten, [&](P p) { written.push_back(p); });
        state->applyItemSpacingPreset(preset);
        EXPECT_EQ(state->itemSpacingPreset(), preset);
        EXPECT_EQ(state->iconSpacing(), spacing);
        // The order matters: a listener told about the new spacing can already read the matching
        // preset.
        EXPECT_EQ(written, (std::vector<P>{P::itemSpacingPreset, P::iconSpacing}));
    }
}

TEST(DockStateTest, WritesAnnounceEachAndViewsGetOneUpdatePerTurn) {
    // The changed signal is delivered by the event loop, which needs an application object.
    testing::ensureApplication();
    auto state = makeDockState();
    int updates = 0;
    std::vector<P> written;
    QObject::connect(state.get(), &DockState::changed, [&] { ++updates; });
    QObject::connect(state.get(), &DockState::propertyWritten, [&](P p) { written.push_back(p); });
    state->setIconSize(60);
    state->setIconSize(60);  // an equal value is announced too
    state->setBlurEnabled(false);
    state->setPinnedEdge(DockEdge::left);
    // All four writes are already listed although the queue has not run, so propertyWritten is
    // emitted during the setter itself. The icon size is announced under the name storedIconSize.
    EXPECT_EQ(written, (std::vector<P>{P::storedIconSize, P::storedIconSize, P::blurEnabled, P::pinnedEdge}));
    // Still zero here: the view update is only pending, and the four writes above share it.
    // Emitting changed directly from a setter would break this line.
    EXPECT_EQ(updates, 0);
    testing::drainMainQueue();
    EXPECT_EQ(updates, 1);
    state->setCustomName("Other");
    testing::drainMainQueue();
    EXPECT_EQ(updates, 2);
    // Four writes before the first drain plus the name make five. The repeated 60 counts, so this
    // number follows writes and not differences.
    EXPECT_EQ(state->publishedWriteCount(), 5u);
}

TEST(DockStateTest, PositionFraction) {
    struct Case {
        DockMode mode;
        std::optional<Point> position;
        Size screenSize;
        std::optional<Point> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each axis is position divided by screen size, held within 0 to 1: 960 / 1920 gives 0.5, 4000
    // / 1920 becomes 1, and -10 becomes 0. A NaN coordinate ends up as 1 while the other axis is
    // still computed, 540 / 1080 = 0.5, so the order of the comparisons in the clamp matters.
    // Fixed mode, a missing position, and a zero or negative screen side give no fraction at all.
    const std::vector<Case> cases = {
        {DockMode::floating, Point{960, 0}, {1920, 1080}, Point{0.5, 0}},
        {DockMode::fixed, Point{960, 0}, {1920, 1080}, std::nullopt},
        {DockMode::floating, std::nullopt, {1920, 1080}, std::nullopt},
        {DockMode::floating, Point{4000, 2000}, {1920, 1080}, Point{1, 1}},
        {DockMode::floating, Point{-10, -5}, {1920, 1080}, Point{0, 0}},
        {DockMode::floating, Point{nan, 540}, {1920, 1080}, Point{1, 0.5}},
        {DockMode::floating, Point{10, 10}, {0, 1080}, std::nullopt},
        {DockMode::floating, Point{10, 10}, {1920, -1}, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto state = makeDockState();
        state->setMode(c.mode);
        state->positionOnScreen = c.position;
        platform::ScreenInfo screen;
        // The frame's origin takes no part: the position is already relative to it.
        screen.frame = Rect{Point{500, 300}, c.screenSize};
        EXPECT_EQ(state->positionFraction(screen), c.expected) << "case " << i;
    }
}

TEST(DockStateTest, LiquidGlassNeedsTheSettingAndNoNotch) {
    struct Case {
        bool enabled;
        DockLayoutMode layout;
        bool expected;
    };
    // The notch layout overrides the setting: the second case has the glass turned on and still
    // reads as inactive.
    const std::vector<Case> cases = {{true, DockLayoutMode::dock, true},
                                     {true, DockLayoutMode::notch, false},
                                     {false, DockLayoutMode::dock, false}};
    for (const auto& c : cases) {
        auto state = makeDockState(DockStateServices{});
        state->setLiquidGlassEnabled(c.enabled);
        state->setLayoutMode(c.layout);
        EXPECT_EQ(state->isLiquidGlassActive(), c.expected) << c.enabled << " " << toRaw(c.layout);
    }
}

TEST(DockStateTest, ResolvedEdgeInsets) {
    struct Case {
        bool spaceFromEdges;
        std::optional<DockEdge> edge;
        DockEdgePadding padding;
        DockEdgePadding expected;
    };
    // Padding is listed as top, right, bottom, left. With spacing on and an edge given, that edge
    // gains 5 and negative sides rise to 0: for the left edge, {0, -3, 0, 2} becomes {0, 0, 0, 2 +
    // 5}. With spacing off, or with no edge, the padding comes back untouched, including the -3.
    const std::vector<Case> cases = {
        {true, DockEdge::left, {0, -3, 0, 2}, {0, 0, 0, 7}},
        {false, DockEdge::left, {0, -3, 0, 2}, {0, -3, 0, 2}},
        {true, std::nullopt, {0, -3, 0, 2}, {0, -3, 0, 2}},
        {true, DockEdge::top, {1, 1, 1, 1}, {6, 1, 1, 1}},
        {true, DockEdge::bottom, {}, {0, 0, 5, 0}},
        {true, DockEdge::right, {}, {0, 5, 0, 0}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto state = makeDockState();
        state->setSpaceFromEdges(cases[i].spaceFromEdges);
        state->setFixedEdgePadding(cases[i].padding);
        EXPECT_EQ(state->resolvedEdgeInsets(cases[i].edge), cases[i].expected) << "case " << i;
    }
}

TEST(DockStateTest, HideOnWindowHoverObserverActsOnlyOnChange) {
    RecordingReservation reservation;
    DockStateServices services;
    services.spaceReservation = &reservation;
    auto state = makeDockState(services);
    auto window = std::make_shared<RecordingWindow>();
    state->window = window;
    // Set first so that the observer has something to clear. This write makes no reservation call
    // of its own, as the exact list below shows.
    state->setRespectDockSpace(true);

    state->setHideOnWindowHover(true);
    state->setHideOnWindowHover(true);
    EXPECT_FALSE(state->respectDockSpace());
    EXPECT_EQ(window->configureCount, 1);
    // One cancel followed by one refresh, although the setter ran twice: the second, equal write
    // does not reach the observer. The number is built with std::to_string, so the text to match
    // is 0.200000 with six decimals.
    EXPECT_EQ(reservation.calls, (std::vector<std::string>{"cancel", "refresh " + std::to_string(0.2)}));

    // Turned back on by hand, because the observer cleared it. The next write shows that switching
    // hover hiding off leaves this flag alone, yet configures the window once more and adds two
    // reservation calls.
    state->setRespectDockSpace(true);
    state->setHideOnWindowHover(false);
    EXPECT_TRUE(state->respectDockSpace());
    EXPECT_EQ(window->configureCount, 2);
    EXPECT_EQ(reservation.calls.size(), 4u);
}

TEST(DockStateTest, HideOnWindowHoverWithoutWindowStillRefreshesReservation) {
    RecordingReservation reservation;
    DockStateServices services;
    services.spaceReservation = &reservation;
    auto state = makeDockState(services);
    {
        auto window = std::make_shared<RecordingWindow>();
        state->window = window;
    }  // the state never keeps its window alive
    // The window has expired by now, so there is nothing to configure, but the reservation work
    // must not depend on it.
    state->setHideOnWindowHover(true);
    EXPECT_EQ(reservation.calls.size(), 2u);
}

// What is stored and copied lives in the settings, what passes in the view state: a write of either
// group leaves the other as it was, also through the fields reached by name.
TEST(DockStateTest, SettingsAndPassingStateAreKeptApart) {
    // An untouched state serves as the reference for both loops. This works because makeDockState
    // gives equal settings and view state on every call.
    const auto fresh = makeDockState();
    const std::vector<std::pair<const char*, std::function<void(DockState&)>>> passing = {
        {"dragging", [](DockState& s) { s.setIsDraggingWindow(true); }},
        {"reordering", [](DockState& s) { s.setIsReordering(true); }},
        {"moving", [](DockState& s) { s.setIsUpdatingPosition(true); }},
        {"auto-hidden", [](DockState& s) { s.setIsAutoHidden(true); }},
        {"hidden for full screen", [](DockState& s) { s.setIsHiddenForFullscreen(true); }},
        {"animating", [](DockState& s) { s.setIsAnimatingCollapse(true); }},
        {"hovering the plus button", [](DockState& s) { s.setIsHoveringPlusButton(true); }},
        {"measured name",
         [](DockState& s) {
             s.setMeasuredNameSize({40, 12});
         }},
        {"content offset",
         [](DockState& s) {
             s.setContentOffset({3, 4});
         }},
        {"refresh token", [](DockState& s) { s.setLayoutRefreshToken(7); }},
        {"hover expanded", [](DockState& s) { s.isHoverExpanded = true; }},
        {"pointer near", [](DockState& s) { s.isMouseNearDock = true; }},
        {"measured dimensions",
         [](DockState& s) {
             s.lastKnownDimensions = Size{200, 60};
         }},
        {"button position",
         [](DockState& s) {
             s.buttonScreenPosition = Point{1, 2};
         }},
    };
    for (const auto& [what, write] : passing) {
        SCOPED_TRACE(what);
        const auto state = makeDockState();
        write(*state);
        EXPECT_EQ(state->settings(), fresh->settings());
        // Proves that the write landed in the view state. Without it, a write that did nothing
        // would pass the check above, so a new entry must use a value that differs from the
        // default.
        EXPECT_NE(state->viewState(), fresh->viewState());
    }
    // Collapsing is kept while the hover expansion above it is passing, so the two flags belong to
    // different groups even though the hover timers change them together. The overlap entry also
    // runs the observer tested earlier, and none of that work may show in the view state.
    const std::vector<std::pair<const char*, std::function<void(DockState&)>>> kept = {
        {"edge", [](DockState& s) { s.setPinnedEdge(DockEdge::left); }},
        {"collapsed", [](DockState& s) { s.setIsCollapsed(true); }},
        {"overlap hiding", [](DockState& s) { s.setHideOnWindowHover(true); }},
        {"screen", [](DockState& s) { s.screenId = "2"; }},
        {"preferred screen", [](DockState& s) { s.preferredScreenID = "main"; }},
        {"position",
         [](DockState& s) {
             s.positionOnScreen = Point{10, 20};
         }},
        {"position fraction",
         [](DockState& s) {
             s.positionPercentage = Point{0.5, 0.5};
         }},
        {"attached", [](DockState& s) { s._attachedToScreen = true; }},
    };
    for (const auto& [what, write] : kept) {
        SCOPED_TRACE(what);
        const auto state = makeDockState();
        write(*state);
        // The mirror of the first loop: the settings must differ and the view state must stay
        // equal.
        EXPECT_NE(state->settings(), fresh->settings());
        EXPECT_EQ(state->viewState(), fresh->viewState());
    }
}

}  // namespace
}  // namespace wharfside
