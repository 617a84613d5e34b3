#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <limits>
#include <thread>

#include "DockWindowFakes.h"
#include "DockWorld.h"
#include "bridge/MCPHostError.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::appItem;
using testing::DockWorld;
using testing::FakeOverlapController;
using testing::NotificationRecorder;
using testing::screenWithVisibleFrame;
using testing::TestDock;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::vector<DockElement> items(int count) {
    std::vector<DockElement> result;
    for (int i = 0; i < count; ++i) result.emplace_back(appItem("app" + std::to_string(i)));
    return result;
}

class SettingsService : public ::testing::Test {
  protected:
    DockWorld world;
    NotificationRecorder recorder{{DockNotifications::dockConfigurationChanged,
                                   DockNotifications::dockAutohideStateChanged,
                                   DockNotifications::dockCollapsedStateChanged}};

    // Runs what the main queue holds.
    void settle() { world.scheduler.advance(0); }
    std::size_t configurationPosts() const {
        return recorder.count(DockNotifications::dockConfigurationChanged);
    }
    void forget() {
        recorder.posted.clear();
        world.delegate.scheduledSaves.clear();
    }
    std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            return error.message();
        }
        return {};
    }
};

// ---- The thread rule and the lookup ----

TEST_F(SettingsService, MainThreadChangesWaitForALaterTurnExceptInsideAnAutomationBatch) {
    auto& dock = world.addDock(items(1));
    world.context.settings().setIconSize(2.0, dock.state->id());
    EXPECT_EQ(dock.state->iconSize(), 45);
    settle();
    EXPECT_EQ(dock.state->iconSize(), 90);

    DockSettingsService::AutomationBatch batch(world.context.settings());
    EXPECT_EQ(world.context.settings().automationMutationDepth(), 1);
    world.context.settings().setIconSize(1.0, dock.state->id());
    EXPECT_EQ(dock.state->iconSize(), 45);
}

TEST_F(SettingsService, ChangesFromAWorkerThreadArriveOnTheMainThreadInOrder) {
    auto& dock = world.addDock();
    const Uuid id = dock.state->id();
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        DockSettingsService::AutomationBatch batch(
            world.context.settings());  // a batch elsewhere does not make a worker synchronous
        for (int i = 0; i < 20; ++i)
            world.context.settings().updateDock(id, [&, i](CustomWindow&) {
                order.push_back(i);
                allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        world.context.settings().setBorderWidth(3, id);
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    settle();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(dock.state->borderWidth(), 3);
}

TEST_F(SettingsService, UnknownOrDraggedDocksChangeNothingAndFailInsideABatch) {
    auto& dock = world.addDock();
    const Uuid unknown = Uuid::generate();
    LogCapture log;
    world.context.settings().setPositionLocked(true, unknown);
    settle();
    EXPECT_TRUE(log.contains("DockSettingsService: Could not find dock with ID " + unknown.toString(),
                             "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 0u);

    dock.state->setIsDraggingWindow(true);
    world.context.settings().setPositionLocked(true, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isPositionLocked());
    EXPECT_EQ(log.messages("DockSettingsService").size(), 1u);

    DockSettingsService::AutomationBatch batch(world.context.settings());
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, unknown); }),
              "Dock is missing or being dragged");
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, dock.state->id()); }),
              "Dock is missing or being dragged");
    dock.state->setIsDraggingWindow(false);
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, dock.state->id()); }), "");
    EXPECT_TRUE(dock.state->isPositionLocked());
}

// ---- The setter table ----

struct SetterCase {
    const char* what;
    std::function<void(DockSettingsService&, const Uuid&)> call;
    std::function<bool(const DockState&)> holds;
};

TEST_F(SettingsService, EverySetterStoresItsValueThenAnnouncesAndArmsOneSave) {
    const std::vector<SetterCase> cases = {
        {"drag icon", [](auto& service, auto& id) { service.setShowDragIcon(true, id); },
         [](auto& s) { return s.showDragIcon(); }},
        {"position lock", [](auto& service, auto& id) { service.setPositionLocked(true, id); },
         [](auto& s) { return s.isPositionLocked(); }},
        {"blur", [](auto& service, auto& id) { service.setBlurEnabled(false, id); },
         [](auto& s) { return !s.blurEnabled(); }},
        {"blur material", [](auto& service, auto& id) { service.setBlurMaterial(9, id); },
         [](auto& s) { return s.blurMaterial() == 9; }},
        {"liquid glass", [](auto& service, auto& id) { service.setLiquidGlassEnabled(true, id); },
         [](auto& s) { return s.liquidGlassEnabled(); }},
        {"glass style",
         [](auto& service, auto& id) { service.setLiquidGlassStyle(DockLiquidGlassStyle::frosted, id); },
         [](auto& s) { return s.liquidGlassStyle() == DockLiquidGlassStyle::frosted; }},
        {"border", [](auto& service, auto& id) { service.setBorderEnabled(false, id); },
         [](auto& s) { return !s.borderEnabled(); }},
        {"snow", [](auto& service, auto& id) { service.setSnowEffectEnabled(true, id); },
         [](auto& s) { return s.snowEffectEnabled(); }},
        {"fireworks", [](auto& service, auto& id) { service.setFireworksEffectEnabled(true, id); },
         [](auto& s) { return s.fireworksEffectEnabled(); }},
        {"aurora", [](auto& service, auto& id) { service.setAuroraEffectEnabled(true, id); },
         [](auto& s) { return s.auroraEffectEnabled(); }},
        {"an empty name is stored", [](auto& service, auto& id) { service.renameDock(id, ""); },
         [](auto& s) { return s.customName().empty(); }},
        {"colour",
         [](auto& service, auto& id) {
             service.setColor({0.2, 0.4, 0.6, 1}, id);
         },
         [](auto& s) {
             return s.color() == Color{0.2, 0.4, 0.6, 1};
         }},
        {"colour components are kept in 0...1",
         [](auto& service, auto& id) {
             service.setBackgroundColor({1.5, -1, 0.5, 2}, id);
         },
         [](auto& s) {
             return s.backgroundColor() == Color{1, 0, 0.5, 1};
         }},
        {"border colour",
         [](auto& service, auto& id) {
             service.setBorderColor({0, 0, 0, 0.5}, id);
         },
         [](auto& s) {
             return s.borderColor() == Color{0, 0, 0, 0.5};
         }},
        {"icon size 1.0", [](auto& service, auto& id) { service.setIconSize(1.0, id); },
         [](auto& s) { return s.iconSize() == 45; }},
        {"icon size 2.0", [](auto& service, auto& id) { service.setIconSize(2.0, id); },
         [](auto& s) { return s.iconSize() == 90; }},
        {"opacity above 1", [](auto& service, auto& id) { service.setBackgroundOpacity(1.7, id); },
         [](auto& s) { return s.backgroundOpacity() == 1; }},
        {"opacity below 0", [](auto& service, auto& id) { service.setBackgroundOpacity(-0.2, id); },
         [](auto& s) { return s.backgroundOpacity() == 0; }},
        {"opacity that is no number",
         [](auto& service, auto& id) { service.setBackgroundOpacity(kNotANumber, id); },
         [](auto& s) { return s.backgroundOpacity() == 1; }},
        {"thin border", [](auto& service, auto& id) { service.setBorderWidth(0.1, id); },
         [](auto& s) { return s.borderWidth() == 0.5; }},
        {"thick border", [](auto& service, auto& id) { service.setBorderWidth(25, id); },
         [](auto& s) { return s.borderWidth() == 10; }},
        {"autohide delay", [](auto& service, auto& id) { service.setAutohideDelay(2.5, id); },
         [](auto& s) { return s.autohideDelay() == 2.5; }},
        {"negative autohide delay", [](auto& service, auto& id) { service.setAutohideDelay(-3, id); },
         [](auto& s) { return s.autohideDelay() == 0; }},
        {"reveal delay", [](auto& service, auto& id) { service.setAutohideRevealDelay(0.4, id); },
         [](auto& s) { return s.autohideRevealDelay() == 0.4; }},
        {"hot-key hide delay", [](auto& service, auto& id) { service.setHotkeyAutoHideDelay(3, id); },
         [](auto& s) { return s.hotkeyAutoHideDelay() == 3; }},
        {"negative hover delay", [](auto& service, auto& id) { service.setHoverExpandDelay(-1, id); },
         [](auto& s) { return s.hoverExpandDelay() == 0; }},
        {"hover delay that is no number",
         [](auto& service, auto& id) { service.setHoverCollapseDelay(kNotANumber, id); },
         [](auto& s) { return s.hoverCollapseDelay() == 0; }},
        {"spacious spacing",
         [](auto& service, auto& id) { service.setItemSpacingPreset(DockItemSpacingPreset::spacious, id); },
         [](auto& s) {
             return s.iconSpacing() == 14 && s.itemSpacingPreset() == DockItemSpacingPreset::spacious;
         }},
        {"drag handle side",
         [](auto& service, auto& id) { service.setDragHandleSide(DockDragHandleSide::inward, id); },
         [](auto& s) { return s.dragHandleSide() == DockDragHandleSide::inward; }},
        {"collapse icon text is cut to five characters",
         [](auto& service, auto& id) { service.setCollapseIconText("ABCDEFG", id); },
         [](auto& s) { return s.collapseIconText() == "ABCDE"; }},
        {"five characters counted whole",
         [](auto& service, auto& id) {
             service.setCollapseIconText("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", id);
         },
         [](auto& s) { return s.collapseIconText() == "\u00e9\u00e9\u00e9\u00e9\u00e9"; }},
        {"five characters as a reader counts them: a flag, an accent, a skin tone",
         [](auto& service, auto& id) {
             service.setCollapseIconText(
                 "\U0001F1E9\U0001F1EAe\u0301\U0001F1EB\U0001F1F7\U0001F44D\U0001F3FDab", id);
         },
         [](auto& s) {
             return s.collapseIconText() ==
                    "\U0001F1E9\U0001F1EAe\u0301\U0001F1EB\U0001F1F7\U0001F44D\U0001F3FDa";
         }},
        {"collapse icon symbol", [](auto& service, auto& id) { service.setCollapseIconSymbol("bolt", id); },
         [](auto& s) { return s.collapseIconSymbol() == "bolt"; }},
        {"collapse icon type",
         [](auto& service, auto& id) { service.setCollapseIconType(CollapseIconType::text, id); },
         [](auto& s) { return s.collapseIconType() == CollapseIconType::text; }},
        {"collapse icon text size",
         [](auto& service, auto& id) { service.setCollapseIconTextSize(CollapseIconTextSize::big, id); },
         [](auto& s) { return s.collapseIconTextSize() == CollapseIconTextSize::big; }},
        {"collapse icon colour",
         [](auto& service, auto& id) {
             service.setCollapseIconColor({1, 0, 0, 1}, id);
         },
         [](auto& s) {
             return s.collapseIconColor() == Color{1, 0, 0, 1};
         }},
        {"toggle collapsed", [](auto& service, auto& id) { service.toggleCollapsed(id); },
         [](auto& s) { return s.isCollapsed(); }},
        {"hover to expand", [](auto& service, auto& id) { service.setHoverToExpand(true, id); },
         [](auto& s) { return s.hoverToExpand(); }},
    };
    for (const auto& c : cases) {
        auto& dock = world.addDock(items(2));
        forget();
        c.call(world.context.settings(), dock.state->id());
        settle();
        EXPECT_TRUE(c.holds(*dock.state)) << c.what;
        EXPECT_EQ(configurationPosts(), 1u) << c.what;
        EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true}) << c.what;
    }
}

TEST_F(SettingsService, EverySetterFollowsItsChangeWithTheStepItNeeds) {
    // What the dock window's root view is asked to do after each change: laid out again (the window
    // takes its new size and the content is measured again), rebuilt, or redrawn.
    struct Case {
        const char* what;
        std::function<void(DockSettingsService&, const Uuid&)> call;
        bool relaidOut;
        int rebuilds;
        int invalidations;
        int displays;
    };
    const std::vector<Case> cases = {
        {"drag icon", [](auto& service, auto& id) { service.setShowDragIcon(true, id); }, true, 0, 1, 0},
        {"icon size", [](auto& service, auto& id) { service.setIconSize(2.0, id); }, true, 0, 1, 0},
        {"spacing",
         [](auto& service, auto& id) { service.setItemSpacingPreset(DockItemSpacingPreset::spacious, id); },
         true, 0, 1, 0},
        {"blur", [](auto& service, auto& id) { service.setBlurEnabled(false, id); }, false, 1, 0, 0},
        {"blur material", [](auto& service, auto& id) { service.setBlurMaterial(9, id); }, false, 1, 0, 0},
        {"border", [](auto& service, auto& id) { service.setBorderEnabled(false, id); }, false, 0, 0, 1},
        {"border width", [](auto& service, auto& id) { service.setBorderWidth(4, id); }, false, 0, 0, 1},
        {"background colour",
         [](auto& service, auto& id) {
             service.setBackgroundColor({0, 0, 1, 1}, id);
         },
         false, 0, 0, 1},
        {"border colour",
         [](auto& service, auto& id) {
             service.setBorderColor({0, 1, 0, 1}, id);
         },
         false, 0, 0, 1},
        {"turning the dock",
         [](auto& service, auto& id) { service.setOrientation(DockOrientation::vertical, id); }, true, 1, 2,
         0},
        {"a collapse mode that turns the dock",
         [](auto& service, auto& id) { service.setCollapseMode(CollapseMode::topToBottom, id); }, true, 1, 2,
         0},
        {"a collapse mode along the dock",
         [](auto& service, auto& id) { service.setCollapseMode(CollapseMode::rightToLeft, id); }, true, 0, 1,
         0},
        {"position lock", [](auto& service, auto& id) { service.setPositionLocked(true, id); }, false, 0, 0,
         0},
        {"name", [](auto& service, auto& id) { service.renameDock(id, "Work"); }, false, 0, 0, 0},
        {"opacity", [](auto& service, auto& id) { service.setBackgroundOpacity(0.5, id); }, false, 0, 0, 0},
        {"snow", [](auto& service, auto& id) { service.setSnowEffectEnabled(true, id); }, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto& dock = world.addDock(items(3), {}, Rect(300, 200, 100, 40));
        auto host = std::make_shared<testing::RecordingContentHost>();
        dock.window->setContentHost(host);
        c.call(world.context.settings(), dock.state->id());
        settle();
        EXPECT_EQ(dock.window->frame() != Rect(300, 200, 100, 40), c.relaidOut) << c.what;
        EXPECT_EQ(host->rebuilds, c.rebuilds) << c.what;
        EXPECT_EQ(host->invalidations, c.invalidations) << c.what;
        EXPECT_EQ(host->displays, c.displays) << c.what;
    }
}

TEST_F(SettingsService, GuardedSettersDoNothingWithoutACollapseModeOrAChange) {
    auto& dock = world.addDock(items(2), [](DockState& s) { s.setCollapseMode(CollapseMode::none); });
    const Uuid id = dock.state->id();
    world.context.settings().setHoverToExpand(true, id);
    world.context.settings().setCollapseIconColor({1, 0, 0, 1}, id);
    world.context.settings().setCollapseIconType(CollapseIconType::text, id);
    world.context.settings().setCollapseIconTextSize(CollapseIconTextSize::big, id);
    world.context.settings().setCollapseIconSymbol("bolt", id);
    world.context.settings().setCollapseIconText("X", id);
    world.context.settings().toggleCollapsed(id);
    world.context.settings().setLiquidGlassEnabled(false, id);
    world.context.settings().setLiquidGlassStyle(DockLiquidGlassStyle::clear, id);
    settle();
    EXPECT_FALSE(dock.state->hoverToExpand());
    EXPECT_FALSE(dock.state->isCollapsed());
    EXPECT_EQ(dock.state->collapseIconSymbol(), "star.fill");
    EXPECT_TRUE(recorder.posted.empty());
    EXPECT_TRUE(world.delegate.scheduledSaves.empty());
}

TEST_F(SettingsService, EmptyCollapseTextOrSymbolIsRefusedWithItsLine) {
    auto& dock = world.addDock(items(1));
    platform::LogCapture log;
    world.context.settings().setCollapseIconText("", dock.state->id());
    world.context.settings().setCollapseIconSymbol("", dock.state->id());
    settle();
    EXPECT_EQ(dock.state->collapseIconText(), "\u2022");
    EXPECT_EQ(dock.state->collapseIconSymbol(), "star.fill");
    EXPECT_TRUE(log.contains("Icon text cannot be empty", "DockSettingsService"));
    EXPECT_TRUE(log.contains("Symbol name cannot be empty", "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 0u);
}

TEST_F(SettingsService, NumbersThatAreNoneNeverReachTheModel) {
    auto& dock = world.addDock(items(1));
    const Uuid id = dock.state->id();
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"icon size NaN", [&] { world.context.settings().setIconSize(kNotANumber, id); }},
        {"icon size infinite", [&] { world.context.settings().setIconSize(kInfinity, id); }},
        {"icon size that overflows",
         [&] { world.context.settings().setIconSize(std::numeric_limits<double>::max(), id); }},
        {"icon size 0", [&] { world.context.settings().setIconSize(0, id); }},
        {"icon size negative", [&] { world.context.settings().setIconSize(-1, id); }},
        {"border width NaN", [&] { world.context.settings().setBorderWidth(kNotANumber, id); }},
        {"autohide delay NaN", [&] { world.context.settings().setAutohideDelay(kNotANumber, id); }},
        {"autohide delay infinite", [&] { world.context.settings().setAutohide(true, kInfinity, id); }},
        {"reveal delay infinite", [&] { world.context.settings().setAutohideRevealDelay(kInfinity, id); }},
        {"hot-key delay NaN", [&] { world.context.settings().setHotkeyAutoHideDelay(kNotANumber, id); }},
        {"hover delay infinite", [&] { world.context.settings().setHoverExpandDelay(kInfinity, id); }},
        {"colour with NaN",
         [&] {
             world.context.settings().setColor({kNotANumber, 0, 0, 1}, id);
         }},
        {"border colour infinite",
         [&] {
             world.context.settings().setBorderColor({0, 0, 0, kInfinity}, id);
         }},
    };
    const std::uint64_t writes = dock.state->publishedWriteCount();
    for (const auto& [what, call] : refused) {
        call();
        settle();
        EXPECT_EQ(dock.state->publishedWriteCount(), writes) << what;
    }
    EXPECT_EQ(configurationPosts(), 0u);
    // Inside an automation batch each is a typed error for the caller.
    DockSettingsService::AutomationBatch batch(world.context.settings());
    for (const auto& [what, call] : refused) EXPECT_NE(errorOf(call), "") << what;
    EXPECT_EQ(dock.state->publishedWriteCount(), writes);
    // The change made through the autohide entry itself is refused too, and as a whole.
    EXPECT_NE(errorOf([&] { world.context.settings().applyAutohide(true, kNotANumber, *dock.window); }), "");
    EXPECT_TRUE(std::isfinite(dock.state->autohideDelay()));
    EXPECT_FALSE(dock.state->autohideEnabled());
    EXPECT_EQ(dock.state->publishedWriteCount(), writes);
}

// ---- Orientation, collapse mode and layout ----

TEST_F(SettingsService, OrientationAdjustsACollapseModeThatRunsAcrossIt) {
    auto& dock = world.addDock(items(2), [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); });
    platform::LogCapture log;
    world.context.settings().setOrientation(DockOrientation::vertical, dock.state->id());
    settle();
    EXPECT_EQ(dock.state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_TRUE(
        log.contains("Auto-adjusting collapse mode from Right to Left to Top to Bottom "
                     "for orientation vertical",
                     "DockSettingsService"));
    // Laid out again: two icons stand 45 x 2 + 2 + 47 + 16 high.
    EXPECT_EQ(dock.window->frame().size, (Size{57, 155}));
    EXPECT_EQ(configurationPosts(), 1u);

    // Without an items model the orientation changes but nothing is laid out, announced or saved.
    auto& bare = world.addDock({}, {}, Rect(0, 0, 200, 100), false);
    forget();
    world.delegate.primaryWindows.push_back(bare.window);
    world.context.settings().setOrientation(DockOrientation::vertical, bare.state->id());
    settle();
    EXPECT_EQ(bare.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(bare.state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_EQ(configurationPosts(), 0u);
}

TEST_F(SettingsService, CollapseModeTurnsTheDockAlongItOrExpandsIt) {
    auto& dock = world.addDock(items(2));
    platform::LogCapture log;
    world.context.settings().setCollapseMode(CollapseMode::bottomToTop, dock.state->id());
    settle();
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_TRUE(log.contains("Auto-updating orientation to vertical for collapse mode Bottom to Top",
                             "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);

    dock.state->setIsCollapsed(true);
    dock.state->setHoverToExpand(true);
    world.context.settings().setCollapseMode(CollapseMode::none, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isCollapsed());
    EXPECT_FALSE(dock.state->hoverToExpand());
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
}

TEST_F(SettingsService, EnteringTheNotchLayoutFoldsTheDockIntoAPill) {
    auto& dock = world.addDock(items(2), [](DockState& s) {
        s.setAutohideEnabled(true);
        s.setShowDragIcon(true);
    });
    platform::LogCapture log;
    world.context.settings().setLayoutMode(DockLayoutMode::notch, dock.state->id());
    settle();
    const auto& state = *dock.state;
    EXPECT_EQ(state.layoutMode(), DockLayoutMode::notch);
    EXPECT_TRUE(state.isCollapsed());
    EXPECT_EQ(notchIdleMode(state), NotchIdleMode::pill);
    EXPECT_EQ(state.hoverExpandDelay(), 0.05);
    EXPECT_EQ(state.hoverCollapseDelay(), 0.5);
    EXPECT_FALSE(state.autohideEnabled());
    EXPECT_EQ(state.mode(), DockMode::fixed);
    EXPECT_EQ(state.pinnedEdge(), DockEdge::top);
    EXPECT_FALSE(state.showDragIcon());
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{DockNotifications::dockAutohideStateChanged,
                                                          DockNotifications::dockCollapsedStateChanged,
                                                          DockNotifications::dockConfigurationChanged}));
    EXPECT_TRUE(log.contains(
        "layout.switch dock=" + state.id().toString() + " layout=notch edge=top idle=pill", "notch"));
    EXPECT_EQ(dock.window->role(), platform::DockWindowRole::notchOverlay);

    // The notch rules come back after any change: a notch dock at the top stays horizontal.
    world.context.settings().setOrientation(DockOrientation::vertical, dock.state->id());
    settle();
    EXPECT_EQ(state.orientation(), DockOrientation::horizontal);

    forget();
    world.context.settings().setLayoutMode(DockLayoutMode::notch, dock.state->id());
    settle();
    EXPECT_TRUE(recorder.posted.empty());

    world.context.settings().setLayoutMode(DockLayoutMode::dock, dock.state->id());
    settle();
    EXPECT_FALSE(state.isCollapsed());
    EXPECT_EQ(state.mode(), DockMode::fixed);
}

TEST_F(SettingsService, NotchIdleModeAppliesOnlyToNotchDocks) {
    auto& plain = world.addDock(items(1));
    world.context.settings().setNotchIdleMode(NotchIdleMode::hidden, plain.state->id());
    settle();
    EXPECT_FALSE(plain.state->autohideEnabled());
    EXPECT_EQ(configurationPosts(), 0u);

    auto& notch = world.addDock(items(1), [](DockState& s) { s.setLayoutMode(DockLayoutMode::notch); });
    platform::LogCapture log;
    world.context.settings().setNotchIdleMode(NotchIdleMode::hidden, notch.state->id());
    settle();
    EXPECT_TRUE(notch.state->autohideEnabled());
    EXPECT_EQ(notch.state->autohideTimer(), nullptr);
    EXPECT_TRUE(log.contains("layout.idle dock=" + notch.state->id().toString() + " idle=hidden", "notch"));
    // Half a second later the autohide timer starts.
    world.scheduler.advance(0.5);
    EXPECT_NE(notch.state->autohideTimer(), nullptr);

    world.context.settings().setNotchIdleMode(NotchIdleMode::pill, notch.state->id());
    settle();
    EXPECT_TRUE(notch.state->isCollapsed());
    EXPECT_FALSE(notch.state->autohideEnabled());
    EXPECT_EQ(notch.state->collapseMode(), CollapseMode::leftToRight);
}

// ---- Visibility-related setters ----

class FullscreenScreens final : public FullscreenDetecting {
  public:
    bool isFullscreen(const platform::ScreenInfo&) const override { return fullscreen; }
    std::optional<DetectionMethod> detectionMethod(const platform::ScreenInfo&) const override {
        return DetectionMethod::axFullscreen;
    }
    bool detectBySpaceType(const platform::ScreenInfo&) const override { return fullscreen; }
    bool fullscreen = true;
};

TEST_F(SettingsService, DesktopWidgetModeHidesForFullScreenOnlyOnALaterTurn) {
    FullscreenScreens detection;
    world.context.environment.fullscreen = &detection;
    auto& dock = world.addDock(items(1));
    std::vector<std::string> order;
    auto& center = platform::NotificationCenter::shared();
    platform::ObserverRegistration a(center,
                                     center.addObserver(DockNotifications::dockConfigurationChanged,
                                                        [&](auto&) { order.push_back("configuration"); }));
    platform::ObserverRegistration b(center,
                                     center.addObserver(DockNotifications::dockFullscreenHideStateChanged,
                                                        [&](auto&) { order.push_back("fullscreen"); }));
    DockSettingsService::AutomationBatch batch(world.context.settings());
    world.context.settings().setActAsDesktopWidget(true, dock.state->id());
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
    EXPECT_EQ(dock.window->role(), platform::DockWindowRole::desktopWidget);
    settle();
    EXPECT_TRUE(dock.state->isHiddenForFullscreen());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "configuration");
    EXPECT_EQ(order.back(), "fullscreen");

    // Off again: the full-screen hide goes when the dock does not hide for full screen itself.
    dock.state->setHideOnFullscreen(false);
    world.context.settings().setActAsDesktopWidget(false, dock.state->id());
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());

    auto& other = world.addDock(items(1), [](DockState& s) { s.setHideOnFullscreen(false); });
    world.context.settings().setActAsDesktopWidget(true, other.state->id());
    settle();
    EXPECT_FALSE(other.state->isHiddenForFullscreen());
}

TEST_F(SettingsService, AutohideOffRevealsAndHideOnFullscreenOffShows) {
    auto& dock = world.addDock(items(1), [](DockState& s) {
        s.setAutohideEnabled(true);
        s.setIsAutoHidden(true);
        s.setIsHiddenForFullscreen(true);
    });
    dock.state->scheduleAutohide();
    world.context.settings().setAutohide(false, 2.0, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->autohideEnabled());
    EXPECT_EQ(dock.state->autohideDelay(), 2.0);
    EXPECT_FALSE(dock.state->isAutoHidden());
    EXPECT_EQ(dock.state->autohideTimer(), nullptr);
    world.context.settings().setHideOnFullscreen(false, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
}

TEST_F(SettingsService, HoverToExpandOffStopsItsTimersAndTellsTheWindow) {
    auto& dock = world.addDock(items(1), [](DockState& s) {
        s.setHoverToExpand(true);
        s.setIsCollapsed(true);
    });
    dock.state->isHoverExpanded = true;
    dock.state->isMouseOverCollapsed = true;
    world.context.settings().setHoverToExpand(false, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isHoverExpanded);
    EXPECT_FALSE(dock.state->isMouseOverCollapsed);
    ASSERT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 1u);
    EXPECT_EQ(recorder.posted[0].object, dock.state.get());
}

// ---- Showing, hiding, moving ----

class VisibilityService : public SettingsService {
  protected:
    bool install() {
        world.context.environment.makeOverlapController = [this](CustomWindow&) {
            auto controller = std::make_unique<FakeOverlapController>();
            overlap = controller.get();
            return controller;
        };
        return true;
    }
    bool installed = install();
    FakeOverlapController* overlap = nullptr;
    TestDock& dock = world.addDock(items(1), [](DockState& s) { s.setHideOnWindowHover(true); });
};

TEST_F(VisibilityService, HidingSetsBothFlagsAndHidesTheWindow) {
    dock.window->show();
    LogCapture log;
    world.context.settings().setVisibility(false, dock.state->id());
    settle();
    world.scheduler.advance(0.3);
    EXPECT_FALSE(dock.window->isDockVisible);
    EXPECT_FALSE(dock.window->autohideBehaviorController().isDockVisible());
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_TRUE(log.contains("isDockVisible changed: true -> false", "AutohideBehavior"));
    EXPECT_EQ(overlap->reveals, 0);
    EXPECT_EQ(configurationPosts(), 1u);
}

TEST_F(VisibilityService, ShowingRevealsThroughTheOverlapWatchAndClearsTheFullScreenHide) {
    dock.state->setIsHiddenForFullscreen(true);
    world.context.settings().setVisibility(true, dock.state->id());
    settle();
    world.scheduler.advance(0.3);
    EXPECT_EQ(overlap->reveals, 1);
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
    EXPECT_TRUE(dock.window->isVisible());
    // The same value again still runs the observer and still saves.
    LogCapture log;
    world.context.settings().setVisibility(true, dock.state->id());
    settle();
    EXPECT_TRUE(log.contains("isDockVisible changed: true -> true", "AutohideBehavior"));
    EXPECT_EQ(configurationPosts(), 2u);
}

TEST_F(VisibilityService, ToggleFlipsTheRequestAndSaysSo) {
    dock.window->isDockVisible = false;
    LogCapture log;
    world.context.settings().toggleVisibility(dock.state->id());
    settle();
    EXPECT_TRUE(dock.window->isDockVisible);
    EXPECT_EQ(overlap->reveals, 1);
    EXPECT_TRUE(log.contains("toggleVisibility: Before toggle - isDockVisible=false", "DockSettings"));
    EXPECT_TRUE(log.contains("toggleVisibility: After toggle - isDockVisible=true", "DockSettings"));
    world.context.settings().toggleVisibility(dock.state->id());
    settle();
    EXPECT_FALSE(dock.window->isDockVisible);
}

class TwoScreens : public SettingsService {
  protected:
    TwoScreens() {
        world.screens.setScreens(
            {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
             screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
    }
    platform::ScreenInfo side() { return world.screens.screens()[1]; }
    std::string sideId() { return world.resolver.enhancedStableID(side()); }
};

TEST_F(TwoScreens, MovingAFloatingDockKeepsItsRelativePlace) {
    auto& dock = world.addDock(items(1), {}, Rect(360, 450, 120, 57));
    dock.state->positionOnScreen = Point{360, 450};
    platform::LogCapture log;
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    EXPECT_EQ(dock.state->positionPercentage, (Point{0.25, 0.5}));
    EXPECT_EQ(dock.window->frame().origin, (Point{1440 + 480, 540}));
    EXPECT_EQ(dock.state->positionOnScreen, (Point{480, 540}));
    EXPECT_EQ(dock.state->screenId, "2");
    EXPECT_EQ(dock.state->preferredScreenID, sideId());
    EXPECT_TRUE(log.contains("Calculated position percentage: (0.25, 0.5)", "DockSettingsService"));
    EXPECT_TRUE(
        log.contains("Dock positioned at: (1920.0, 540.0) using percentage-based "
                     "position",
                     "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);
}

TEST_F(TwoScreens, AFixedDockGoesToTheCentreAndUnknownScreensMoveNothing) {
    auto& dock = world.addDock(
        items(1), [](DockState& s) { s.setMode(DockMode::fixed); }, Rect(100, 100, 120, 57));
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    // Centre of the side screen, kept inside its visible frame.
    EXPECT_EQ(dock.window->frame().origin, (Point{2400, 540}));

    platform::LogCapture log;
    forget();
    world.context.settings().updateScreen(dock.state->id(), "no-such-screen");
    settle();
    EXPECT_EQ(dock.window->frame().origin, (Point{2400, 540}));
    EXPECT_TRUE(log.contains("ERROR: Failed to find screen with ID: no-such-screen", "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);

    forget();
    world.context.settings().updateScreen(dock.state->id(), std::nullopt);
    settle();
    EXPECT_EQ(configurationPosts(), 1u);

    DockSettingsService::AutomationBatch batch(world.context.settings());
    EXPECT_EQ(errorOf([&] { world.context.settings().updateScreen(dock.state->id(), "no-such-screen"); }),
              "No connected display has the ID no-such-screen");
}

TEST_F(TwoScreens, AssignmentsThatDoNotNameTheTargetKeepThePreferredScreen) {
    auto& dock = world.addDock(items(1), {}, Rect(100, 100, 120, 57));
    dock.state->preferredScreenID = "keep";
    dock.state->upsertScreenAssignment("edid-v1:elsewhere", std::string("Elsewhere"), std::nullopt,
                                       std::nullopt, std::nullopt);
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    EXPECT_EQ(dock.state->preferredScreenID, "keep");
    EXPECT_EQ(dock.state->screenId, "2");
}

// ---- Position updates ----

class PositionUpdates : public SettingsService {
  protected:
    TestDock& dock = world.addDock(
        items(3),
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(619, 25, 202, 57));
    Uuid id = dock.state->id();
};

TEST_F(PositionUpdates, SameOrientationMovesWithoutTheInFlightGuard) {
    platform::LogCapture log;
    bool updatingSeen = false;
    QObject::connect(dock.state.get(), &DockState::propertyWritten, [&](DockState::Property p) {
        if (p == DockState::Property::isUpdatingPosition && dock.state->isUpdatingPosition())
            updatingSeen = true;
    });
    world.context.settings().updatePosition(id, DockMode::fixed, DockEdge::top);
    EXPECT_EQ(dock.window->frame().origin, (Point{619, 25}));
    settle();
    EXPECT_EQ(dock.window->frame(), Rect(619, 843, 202, 57));
    EXPECT_FALSE(updatingSeen);
    EXPECT_FALSE(log.contains("Orientation change: horizontal -> horizontal", "DockSettingsService"));
    EXPECT_TRUE(log.contains("updatePosition called: dockId=" + id.toString() + ", mode=fixed, edge=top",
                             "DockSettingsService"));
    EXPECT_TRUE(log.contains("Applying calculated position: (619.0, 843.0)", "DockSettingsService"));
    EXPECT_EQ(dock.state->positionOnScreen, (Point{619, 843}));
    EXPECT_EQ(dock.state->lastKnownDimensions, (Size{202, 57}));
    EXPECT_EQ(dock.state->collapseMode(), CollapseMode::leftToRight);
    EXPECT_EQ(configurationPosts(), 1u);
    EXPECT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 0u);
}

TEST_F(PositionUpdates, TurningToAnotherOrientationIsGuardedUntilItsFrameIsApplied) {
    dock.state->buttonScreenPosition = Point{700, 50};
    platform::LogCapture log;
    EXPECT_TRUE(
        world.context.settings().requestPositionUpdate(*dock.window, DockMode::fixed, DockEdge::left));
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(dock.state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_FALSE(dock.state->buttonScreenPosition);
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    EXPECT_TRUE(log.contains("Orientation change: horizontal -> vertical", "DockSettingsService"));
    EXPECT_TRUE(
        log.contains("Auto-adjusting collapse mode from Left to Right to Top to Bottom "
                     "for orientation vertical",
                     "DockSettingsService"));
    bool secondCompleted = false;
    EXPECT_FALSE(world.context.settings().performPositionUpdate(
        *dock.window, DockMode::fixed, DockEdge::right, std::nullopt, [&](bool) { secondCompleted = true; }));
    EXPECT_TRUE(log.contains("Position update already in progress, skipping", "DockSettingsService"));
    settle();
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    EXPECT_FALSE(secondCompleted);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::left);
    // The estimated vertical size: 135 + 4 + 47 + 10 high, 55 wide, centred on the left edge.
    EXPECT_EQ(dock.window->frame(), Rect(0, 25 + (875 - 196) / 2.0, 55, 196));
}

// Fixed without an edge never leaves a fixed dock without one: the edge a floating dock kept from
// its last pinning is its edge again, and it turns to it.
TEST_F(PositionUpdates, FloatingKeepsTheEdgeAndFixedWithoutAnEdgeTakesItAgain) {
    world.context.settings().updatePosition(id, DockMode::floating, DockEdge::right);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::floating);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::horizontal);
    world.context.settings().updatePosition(id, DockMode::fixed, std::nullopt);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::fixed);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(dock.window->frame().maxX(), 1440);
}

TEST_F(PositionUpdates, SpaceFromEdgesPlacesTheDockWhereItsNextRelayoutKeepsIt) {
    world.context.settings().setSpaceFromEdges(true, id);
    settle();
    settle();
    EXPECT_EQ(dock.window->frame().origin.y, 30);
    world.context.lifecycle().applyLayout(*dock.window, false);
    EXPECT_EQ(dock.window->frame().origin.y, 30);
}

TEST_F(PositionUpdates, NotchDockIsLevelledAndLaidOutAgainAfterItsMove) {
    dock.state->setLayoutMode(DockLayoutMode::notch);
    world.context.settings().updatePosition(id, DockMode::fixed, DockEdge::top);
    settle();
    EXPECT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 1u);
    EXPECT_EQ(dock.window->role(), platform::DockWindowRole::notchOverlay);
    EXPECT_EQ(dock.state->lastKnownDimensions, dock.window->frame().size);
}

TEST_F(PositionUpdates, AutomationEntryReportsEveryOutcome) {
    std::vector<std::string> results;
    const auto record = [&](std::optional<MCPHostError> error) {
        results.push_back(error ? error->message() : "applied");
    };
    dock.state->setIsDraggingWindow(true);
    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::top, std::nullopt,
                                                         record);
    EXPECT_EQ(results, std::vector<std::string>{"Dock is missing or being dragged"});
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::bottom);
    dock.state->setIsDraggingWindow(false);

    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::left, std::nullopt,
                                                         record);
    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::right, std::nullopt,
                                                         record);
    EXPECT_EQ(results.back(), "Dock positioning is already in progress");
    EXPECT_EQ(results.size(), 2u);
    settle();
    EXPECT_EQ(results.back(), "applied");
    EXPECT_EQ(dock.window->frame().origin.x, 0);
}

TEST_F(PositionUpdates, WithoutAnyScreenTheDockDoesNotStayMarkedAsMoving) {
    world.screens.setScreens({});
    std::vector<std::string> results;
    world.context.settings().updatePositionForAutomation(
        id, DockMode::fixed, DockEdge::left, std::nullopt,
        [&](std::optional<MCPHostError> error) { results.push_back(error ? error->message() : "applied"); });
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    settle();
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0], "applied");
    EXPECT_EQ(dock.window->frame(), Rect(619, 25, 202, 57));
    // The next update is not skipped.
    EXPECT_TRUE(
        world.context.settings().requestPositionUpdate(*dock.window, DockMode::fixed, DockEdge::bottom));
}

// ---- Settings that move a fixed dock ----

TEST_F(PositionUpdates, PaddingIsSanitisedAndMovesTheDock) {
    world.context.settings().setFixedEdgePadding({-3, 4, 20, kNotANumber}, id);
    settle();
    settle();
    EXPECT_EQ(dock.state->fixedEdgePadding(), (DockEdgePadding{0, 4, 20, 0}));
    EXPECT_EQ(dock.window->frame().origin.y, 45);
}

TEST_F(PositionUpdates, AlignmentOfAFloatingDockMovesNothing) {
    dock.state->setMode(DockMode::floating);
    world.context.settings().setEdgeAlignment(DockEdgeAlignment::leading, id);
    settle();
    settle();
    EXPECT_EQ(dock.state->edgeAlignment(), DockEdgeAlignment::leading);
    EXPECT_EQ(dock.window->frame().origin, (Point{619, 25}));
    EXPECT_EQ(configurationPosts(), 1u);
}

TEST_F(PositionUpdates, FullWidthOnACollapsedDockStillMovesIt) {
    dock.state->setIsCollapsed(true);
    dock.window->setBaseFrame(Rect(100, 25, 55, 57));
    world.context.settings().setFullWidthEnabled(true, id);
    settle();
    // Not laid out again (it would grow to the full width), but re-placed by the position update:
    // centred on the bottom edge.
    EXPECT_EQ(dock.window->frame().size, (Size{55, 57}));
    EXPECT_EQ(dock.window->frame().origin, (Point{(1440 - 55) / 2.0, 25}));
}

TEST_F(PositionUpdates, AttachingADockWithAPreferredScreenOnlySetsTheFlag) {
    dock.state->preferredScreenID = "known";
    world.context.settings().setAttachedToScreen(true, id);
    settle();
    EXPECT_TRUE(dock.state->_attachedToScreen);
    EXPECT_EQ(dock.state->preferredScreenID, "known");
    ASSERT_EQ(configurationPosts(), 1u);
    EXPECT_EQ(recorder.posted[0].object, dock.window.get());
    EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true});

    auto& other = world.addDock(items(1));
    world.context.settings().setAttachedToScreen(true, other.state->id());
    settle();
    EXPECT_EQ(other.state->preferredScreenID, world.resolver.enhancedStableID(world.screens.screens()[0]));
}

TEST_F(SettingsService, HideOnWindowHoverReachesTheCopiesOfTheDockOnly) {
    auto& dock = world.addDock(items(1));
    auto& other = world.addDock(items(1));
    auto& copy = world.addDock(items(1), {}, Rect(0, 0, 200, 100), false);
    copy.window->sourceDockId = dock.state->id();
    world.delegate.replicaWindows.push_back(copy.window);
    world.context.settings().setHideOnWindowHover(true, dock.state->id());
    settle();
    EXPECT_TRUE(dock.state->hideOnWindowHover());
    EXPECT_TRUE(copy.state->hideOnWindowHover());
    EXPECT_FALSE(other.state->hideOnWindowHover());
}

TEST_F(SettingsService, ShowOnAllScreensReconcilesTheReplicas) {
    auto& dock = world.addDock(items(1));
    world.context.settings().updateDock(dock.state->id(), [&](CustomWindow& w) {
        world.context.settings().applyShowOnAllScreens(true, w, dock.state->id());
    });
    settle();
    EXPECT_TRUE(dock.state->showOnAllScreens());
    EXPECT_EQ(world.delegate.replicaReconciles, std::vector<std::optional<Uuid>>{dock.state->id()});
    EXPECT_EQ(world.delegate.screenReconciles, std::vector<bool>{true});
}

// ---- Notch docks ----

class RecordingTransitions final : public NotchPositionTransitioning {
  public:
    void begin(CustomWindow& window, NotchPlacement target) override {
        begun.emplace_back(window.dockState().id(), target);
    }
    std::vector<std::pair<Uuid, NotchPlacement>> begun;
};

class NotchDocks : public SettingsService {
  protected:
    NotchDocks() {
        AppSettings::shared().setDisableNativeMacOSDock(false);
        world.context.settings().followNotchEdgeRule(AppSettings::shared());
    }
    ~NotchDocks() override {
        AppSettings::shared().setDisableNativeMacOSDock(false);
        // The system dock's settings are written in the background; nothing may be left running.
        NativeDockManager::shared().waitUntilIdle();
        settle();
    }

    TestDock& notchDock(std::optional<DockEdge> edge) {
        return world.addDock(items(2), [edge](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(edge);
        });
    }
};

TEST_F(NotchDocks, SwitchingTheSystemDockOnMovesBottomDocksToTheTop) {
    const auto switchSystemDockOff = [this](bool off) {
        AppSettings::shared().setDisableNativeMacOSDock(off);
        // The switch applies the system dock's settings in the background, then renormalises.
        NativeDockManager::shared().waitUntilIdle();
        for (int i = 0; i < 3; ++i) settle();
    };
    switchSystemDockOff(true);
    auto& bottom = notchDock(DockEdge::bottom);
    auto& none = notchDock(std::nullopt);
    auto& left = notchDock(DockEdge::left);
    world.context.settings().refreshNotchPlacement(bottom.state->id());
    settle();
    EXPECT_EQ(bottom.state->pinnedEdge(), DockEdge::bottom);

    platform::LogCapture log;
    switchSystemDockOff(false);
    EXPECT_EQ(bottom.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(none.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(left.state->pinnedEdge(), DockEdge::left);
    EXPECT_TRUE(log.contains("layout.renormalize dock=" + bottom.state->id().toString() + " edge=bottom->top",
                             "notch"));
    EXPECT_TRUE(
        log.contains("layout.renormalize dock=" + none.state->id().toString() + " edge=none->top", "notch"));
    EXPECT_FALSE(
        log.contains("layout.renormalize dock=" + left.state->id().toString() + " edge=left->left", "notch"));
    // The position update for the top edge has placed it there.
    EXPECT_EQ(bottom.window->frame().maxY(), 900);
    EXPECT_TRUE(log.contains(
        "updatePosition called: dockId=" + bottom.state->id().toString() + ", mode=fixed, edge=top",
        "DockSettingsService"));
    // Once more, nothing is left to move.
    platform::LogCapture again;
    world.context.settings().renormalizeNotchDocks();
    for (const auto& record : again.records()) EXPECT_NE(record.message.rfind("layout.renormalize", 0), 0u);
}

TEST_F(NotchDocks, PlacementRequestsGoToTheTransitionForAllowedEdgesOnly) {
    RecordingTransitions transitions;
    world.context.environment.notchTransitions = &transitions;
    auto& notch = notchDock(DockEdge::top);
    auto& plain = world.addDock(items(1));
    world.context.settings().setNotchPosition(DockEdge::bottom, DockEdgeAlignment::center, notch.state->id());
    world.context.settings().setNotchPosition(DockEdge::left, DockEdgeAlignment::leading, notch.state->id());
    world.context.settings().setNotchPosition(DockEdge::left, DockEdgeAlignment::leading, plain.state->id());
    settle();
    ASSERT_EQ(transitions.begun.size(), 1u);
    EXPECT_EQ(transitions.begun[0].first, notch.state->id());
    EXPECT_EQ(transitions.begun[0].second, (NotchPlacement{DockEdge::left, DockEdgeAlignment::leading}));

    const auto entries = world.context.settings().notchPlacementEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, notch.state->id());
}

TEST_F(NotchDocks, WithoutATransitionTheDockMovesAtOnce) {
    auto& notch = notchDock(DockEdge::top);
    platform::LogCapture log;
    world.context.settings().setNotchPosition(DockEdge::right, DockEdgeAlignment::trailing,
                                              notch.state->id());
    settle();
    settle();
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(notch.state->edgeAlignment(), DockEdgeAlignment::trailing);
    EXPECT_EQ(notch.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(notch.window->frame().maxX(), 1440);
    EXPECT_TRUE(log.contains(
        "layout.position dock=" + notch.state->id().toString() + " edge=right alignment=trailing", "notch"));
}

TEST_F(NotchDocks, EdgePositionRetriesWhileAnotherUpdateIsInFlightThenGivesUp) {
    auto& notch = notchDock(DockEdge::top);
    notch.state->setIsUpdatingPosition(true);
    int completions = 0;
    platform::LogCapture log;
    world.context.settings().applyEdgePosition(DockEdge::left, DockEdgeAlignment::center, *notch.window,
                                               false, 0, [&] { ++completions; });
    world.scheduler.advance(0.45);
    EXPECT_EQ(completions, 0);
    world.scheduler.advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log.contains(
        "layout.position.skipped dock=" + notch.state->id().toString() + " edge=left alignment=center",
        "notch"));
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::top);

    // Freed before the last try, it moves and completes once.
    notch.state->setIsUpdatingPosition(true);
    world.context.settings().applyEdgePosition(DockEdge::left, DockEdgeAlignment::center, *notch.window,
                                               false, 0, [&] { ++completions; });
    world.scheduler.advance(0.25);
    notch.state->setIsUpdatingPosition(false);
    world.scheduler.advance(1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::left);
}

TEST_F(NotchDocks, EdgePositionKeepsAFoldedDockFoldedWhenAsked) {
    auto& notch = notchDock(DockEdge::top);
    notch.state->setCollapseMode(CollapseMode::leftToRight);
    notch.state->setIsCollapsed(true);
    int completions = 0;
    world.context.settings().applyEdgePosition(DockEdge::right, DockEdgeAlignment::center, *notch.window,
                                               true, 0, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(notch.state->isCollapsed());
    EXPECT_EQ(notch.state->collapseMode(), CollapseMode::topToBottom);

    auto& plain = world.addDock(items(1));
    world.context.settings().applyEdgePosition(DockEdge::right, DockEdgeAlignment::center, *plain.window,
                                               true, 0, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(plain.state->mode(), DockMode::floating);
}

}  // namespace
}  // namespace wharfside
