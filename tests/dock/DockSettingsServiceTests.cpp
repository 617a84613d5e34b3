// The settings service: its thread rule, every setter with the step it needs, and the settings that
// change a dock's orientation, collapse, layout and visibility.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <limits>
#include <thread>

#include "DockSettingsServiceFixture.h"
#include "DockWorld.h"
#include "bridge/MCPHostError.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::settingsservice::items;
using testing::settingsservice::kInfinity;
using testing::settingsservice::kNotANumber;
using testing::settingsservice::SettingsService;

// ---- The thread rule and the lookup ----

TEST_F(SettingsService, MainThreadChangesWaitForALaterTurnExceptInsideAnAutomationBatch) {
    // A lone icon starts at 45, the size that scale 1.0 stands for, so scale 2.0 must give 45 x 2
    // = 90.
    auto& dock = world.addDock(items(1));
    world.context.settings().setIconSize(2.0, dock.state->id());
    // The setter has returned but the model still holds the old size. The change sits in a queue
    // until settle() runs the pending turns, so code that reads the state straight after a setter
    // gets the old value.
    EXPECT_EQ(dock.state->iconSize(), 45);
    settle();
    EXPECT_EQ(dock.state->iconSize(), 90);

    // The batch stays open to the end of the test. While its depth is above zero, a setter called
    // on the main thread does its work before it returns, which is why no settle() comes before
    // the last check.
    DockSettingsService::AutomationBatch batch(world.context.settings());
    EXPECT_EQ(world.context.settings().automationMutationDepth(), 1);
    world.context.settings().setIconSize(1.0, dock.state->id());
    EXPECT_EQ(dock.state->iconSize(), 45);
}

// A worker's changes are queued and later run on the main thread in the order they were sent. Each
// callback records its index and checks its thread, so a change that ran early, out of turn or on
// the worker would show.
TEST_F(SettingsService, ChangesFromAWorkerThreadArriveOnTheMainThreadInOrder) {
    auto& dock = world.addDock();
    const Uuid id = dock.state->id();
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        DockSettingsService::AutomationBatch batch(
            world.context.settings());  // a batch elsewhere does not make a worker synchronous
        // All twenty callbacks capture the same vector and flag by reference. No lock is needed
        // because they run on the main thread, and both objects outlive the settle() that runs
        // them.
        for (int i = 0; i < 20; ++i)
            world.context.settings().updateDock(id, [&, i](CustomWindow&) {
                order.push_back(i);
                allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        // A plain setter sent after the twenty updates has to arrive by the same route, so its
        // value is checked at the end as well.
        world.context.settings().setBorderWidth(3, id);
    });
    worker.join();
    // With the worker joined, everything has been sent, yet nothing has run. An entry here would
    // mean that the batch opened on the worker had made its calls synchronous.
    EXPECT_TRUE(order.empty());
    settle();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(dock.state->borderWidth(), 3);
}

// A dock that can't be changed is handled in two ways. Outside a batch the caller has already gone
// on, so the change is dropped. Inside a batch the caller is still waiting and gets an error.
TEST_F(SettingsService, UnknownOrDraggedDocksChangeNothingAndFailInsideABatch) {
    auto& dock = world.addDock();
    const Uuid unknown = Uuid::generate();
    LogCapture log;
    world.context.settings().setPositionLocked(true, unknown);
    settle();
    // The id in the line is what tells a maintainer which lookup failed. A dropped change must
    // also announce nothing, since no dock differs from before.
    EXPECT_TRUE(log.contains("DockSettingsService: Could not find dock with ID " + unknown.toString(),
                             "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 0u);

    dock.state->setIsDraggingWindow(true);
    world.context.settings().setPositionLocked(true, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isPositionLocked());
    // The count is still one, the line from the unknown id. A change dropped because the dock is
    // being dragged leaves no line of its own.
    EXPECT_EQ(log.messages("DockSettingsService").size(), 1u);

    DockSettingsService::AutomationBatch batch(world.context.settings());
    // errorOf() gives the message of the error that the call raised, or an empty string when it
    // went through. Both causes share one message, so a caller can't tell a missing dock from a
    // dragged one.
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, unknown); }),
              "Dock is missing or being dragged");
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, dock.state->id()); }),
              "Dock is missing or being dragged");
    // Ending the drag is enough for the same call to succeed. The refusal leaves nothing behind on
    // the dock, and the dropped changes aren't replayed.
    dock.state->setIsDraggingWindow(false);
    EXPECT_EQ(errorOf([&] { world.context.settings().setPositionLocked(true, dock.state->id()); }), "");
    EXPECT_TRUE(dock.state->isPositionLocked());
}

// ---- The setter table ----

struct SetterCase {
    // Printed with a failing check, since all rows share the same few assertions and the line
    // number alone would not tell which setter broke.
    const char* what;
    std::function<void(DockSettingsService&, const Uuid&)> call;
    // Looks at the stored state after the change has settled. Where the input is out of range, it
    // names the corrected value and not the one passed in.
    std::function<bool(const DockState&)> holds;
};

// Each row runs one setter on a new dock and then asks for three things: the value is held, one
// configuration notification went out, and one save was scheduled. A new setter that should be
// stored and announced needs a row here.
TEST_F(SettingsService, EverySetterStoresItsValueThenAnnouncesAndArmsOneSave) {
    // Every row has to move the dock away from its default or correct its input. Out-of-range
    // numbers are still changes: opacity 1.7 becomes 1, a border of 0.1 becomes 0.5 and one of 25
    // becomes 10. Not-a-number opacity falls back to 1 and a not-a-number hover collapse delay to
    // 0, and both are announced and saved like the rest.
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
             // Each component is limited separately: 1.5 drops to 1, -1 rises to 0, 0.5 stays, and
             // the alpha of 2 drops to 1. One bad component doesn't disturb its neighbours.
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
             // The preset is stored as a distance, 14 for spacious, and must also read back as the
             // same preset. If the number changes in one place alone, the second half of this
             // check fails.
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
             // Each of the six letters takes two bytes in UTF-8. A cut after five bytes would keep
             // two letters and half of the third, while the expected result is five whole letters
             // in ten bytes.
             service.setCollapseIconText("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", id);
         },
         [](auto& s) { return s.collapseIconText() == "\u00e9\u00e9\u00e9\u00e9\u00e9"; }},
        {"five characters as a reader counts them: a flag, an accent, a skin tone",
         [](auto& service, auto& id) {
             // Ten code points make six visible characters: a flag, an accented e, a flag, a thumb
             // with its skin tone, a and b. The cut must drop just the b. Counting code points
             // would stop after the fifth, halfway through the second flag.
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
        // A new dock per row keeps one setter's value from leaking into the next row. It is added
        // before forget(), so whatever adding it or the previous row recorded isn't counted
        // against the setter.
        auto& dock = world.addDock(items(2));
        forget();
        c.call(world.context.settings(), dock.state->id());
        settle();
        EXPECT_TRUE(c.holds(*dock.state)) << c.what;
        EXPECT_EQ(configurationPosts(), 1u) << c.what;
        // Comparing the whole list, and not just its last entry, makes a second save fail the row
        // as well as a missing one.
        EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true}) << c.what;
    }
}

TEST_F(SettingsService, EverySetterFollowsItsChangeWithTheStepItNeeds) {
    // What the dock window's root view is asked to do after each change: laid out again (the window
    // takes its new size and the content is measured again), rebuilt, or redrawn.
    struct Case {
        const char* what;
        std::function<void(DockSettingsService&, const Uuid&)> call;
        // Read from the window's frame: true means it must differ from the starting rectangle
        // after the change, false that it must be exactly the same.
        bool relaidOut;
        // The three counts are exact. An extra pass fails the row just as a missing one does, so a
        // setter can't hide a forgotten step behind a costlier one.
        int rebuilds;
        int invalidations;
        int displays;
    };
    // The rows fall into groups. Changes to size or spacing lay out, blur changes rebuild, border
    // and colour changes redraw, and lock, name, opacity and snow ask nothing of the root view.
    // Turning the dock costs a rebuild and two invalidations, whether it comes from the
    // orientation or from a collapse mode that runs the other way. A collapse mode along the dock
    // costs one invalidation.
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
        // The starting frame is deliberately not one that a layout of three icons gives. With a
        // frame that already fitted, a layout would leave it unchanged and the rows that expect
        // one would fail.
        auto& dock = world.addDock(items(3), {}, Rect(300, 200, 100, 40));
        auto host = std::make_shared<testing::RecordingContentHost>();
        // The recording host is attached after the dock is built and before the setter runs, so
        // its counters start at zero and hold this one change.
        dock.window->setContentHost(host);
        c.call(world.context.settings(), dock.state->id());
        settle();
        EXPECT_EQ(dock.window->frame() != Rect(300, 200, 100, 40), c.relaidOut) << c.what;
        EXPECT_EQ(host->rebuilds, c.rebuilds) << c.what;
        EXPECT_EQ(host->invalidations, c.invalidations) << c.what;
        EXPECT_EQ(host->displays, c.displays) << c.what;
    }
}

// Two kinds of call must end without effect. The first seven concern collapsing, which has no
// meaning while the collapse mode is none. The last two pass glass values that the dock already
// has.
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
    // Stricter than counting configuration notifications: no notification of any kind may go out,
    // so a guard that returns after announcing would be caught.
    EXPECT_TRUE(recorder.posted.empty());
    EXPECT_TRUE(world.delegate.scheduledSaves.empty());
}

// An empty text or symbol would leave a collapsed dock with nothing to show, so the old value
// stays and a line is logged. This differs from renameDock(), where an empty name is accepted and
// stored.
TEST_F(SettingsService, EmptyCollapseTextOrSymbolIsRefusedWithItsLine) {
    auto& dock = world.addDock(items(1));
    platform::LogCapture log;
    world.context.settings().setCollapseIconText("", dock.state->id());
    world.context.settings().setCollapseIconSymbol("", dock.state->id());
    settle();
    // The dock has its default collapse mode here, so the collapse guard isn't what stops the
    // call. The bullet and the star are the defaults that survive the refusal.
    EXPECT_EQ(dock.state->collapseIconText(), "\u2022");
    EXPECT_EQ(dock.state->collapseIconSymbol(), "star.fill");
    EXPECT_TRUE(log.contains("Icon text cannot be empty", "DockSettingsService"));
    EXPECT_TRUE(log.contains("Symbol name cannot be empty", "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 0u);
}

// Refused input is kept apart from corrected input. A negative delay becomes 0 and is saved, but
// an infinite one is turned away with the model untouched.
TEST_F(SettingsService, NumbersThatAreNoneNeverReachTheModel) {
    auto& dock = world.addDock(items(1));
    const Uuid id = dock.state->id();
    // The largest double is finite, yet scaling it by 45 overflows to infinity, so the result has
    // to be checked as well as the argument. Icon sizes of 0 and below are refused and not raised
    // to a minimum, unlike a thin border.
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
             // One component that isn't a number refuses the whole colour.
             world.context.settings().setColor({kNotANumber, 0, 0, 1}, id);
         }},
        {"border colour infinite",
         [&] {
             // Infinity is refused too, although limiting it to the range would give a valid 1.
             // The finite alpha of 2 in the setter table is limited in that way.
             world.context.settings().setBorderColor({0, 0, 0, kInfinity}, id);
         }},
    };
    // Taken after the dock is built, so its setup isn't counted. One counter covers whichever
    // property a row aims at, and it would also reveal a write of a corrected value.
    const std::uint64_t writes = dock.state->publishedWriteCount();
    for (const auto& [what, call] : refused) {
        call();
        settle();
        EXPECT_EQ(dock.state->publishedWriteCount(), writes) << what;
    }
    EXPECT_EQ(configurationPosts(), 0u);
    // Inside an automation batch each is a typed error for the caller.
    DockSettingsService::AutomationBatch batch(world.context.settings());
    // The same calls run again, now synchronously, so each error reaches errorOf() directly and no
    // settle() is needed. The write count must still be the one taken before the first round.
    for (const auto& [what, call] : refused) EXPECT_NE(errorOf(call), "") << what;
    EXPECT_EQ(dock.state->publishedWriteCount(), writes);
    // The change made through the autohide entry itself is refused too, and as a whole.
    EXPECT_NE(errorOf([&] { world.context.settings().applyAutohide(true, kNotANumber, *dock.window); }), "");
    EXPECT_TRUE(std::isfinite(dock.state->autohideDelay()));
    // The flag passed in was a valid true, and still autohide is off. The delay has to be checked
    // before either value is written, or a refused call would leave autohide enabled with the old
    // delay.
    EXPECT_FALSE(dock.state->autohideEnabled());
    EXPECT_EQ(dock.state->publishedWriteCount(), writes);
}

// ---- Orientation, collapse mode and layout ----

TEST_F(SettingsService, OrientationAdjustsACollapseModeThatRunsAcrossIt) {
    // The dock starts horizontal and collapses from right to left. Made vertical, it can't keep a
    // sideways collapse, so the mode becomes the matching one along the new axis.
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
    // Orientation and collapse mode both changed, but observers hear of it once.
    EXPECT_EQ(configurationPosts(), 1u);

    // Without an items model the orientation changes but nothing is laid out, announced or saved.
    auto& bare = world.addDock({}, {}, Rect(0, 0, 200, 100), false);
    forget();
    // The window is added to the delegate's list by hand so that the service can find the dock by
    // its id. Without that the change would be dropped as for an unknown dock.
    world.delegate.primaryWindows.push_back(bare.window);
    world.context.settings().setOrientation(DockOrientation::vertical, bare.state->id());
    settle();
    EXPECT_EQ(bare.state->orientation(), DockOrientation::vertical);
    // The collapse mode follows the orientation even here, so the two stay in agreement in the
    // model whether or not a layout comes after.
    EXPECT_EQ(bare.state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_EQ(configurationPosts(), 0u);
}

// The reverse of the previous rule: here the collapse mode leads and the orientation follows.
// Whichever of the two is set last wins, and the other is adjusted to it.
TEST_F(SettingsService, CollapseModeTurnsTheDockAlongItOrExpandsIt) {
    auto& dock = world.addDock(items(2));
    platform::LogCapture log;
    world.context.settings().setCollapseMode(CollapseMode::bottomToTop, dock.state->id());
    settle();
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_TRUE(log.contains("Auto-updating orientation to vertical for collapse mode Bottom to Top",
                             "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);

    // Both flags are set straight on the state to give a collapsed dock that also opens on hover,
    // so that clearing them can be seen.
    dock.state->setIsCollapsed(true);
    dock.state->setHoverToExpand(true);
    world.context.settings().setCollapseMode(CollapseMode::none, dock.state->id());
    settle();
    // Removing the collapse mode has to expand the dock. toggleCollapsed() does nothing while the
    // mode is none, so a dock left collapsed couldn't be opened that way again.
    EXPECT_FALSE(dock.state->isCollapsed());
    EXPECT_FALSE(dock.state->hoverToExpand());
    // The mode none has no direction, so the dock keeps the vertical orientation from the step
    // before.
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
}

TEST_F(SettingsService, EnteringTheNotchLayoutFoldsTheDockIntoAPill) {
    // Autohide and the drag icon start switched on, so the later checks prove that entering the
    // notch layout turns them off.
    auto& dock = world.addDock(items(2), [](DockState& s) {
        s.setAutohideEnabled(true);
        s.setShowDragIcon(true);
    });
    platform::LogCapture log;
    world.context.settings().setLayoutMode(DockLayoutMode::notch, dock.state->id());
    settle();
    // A reference to the live state and not a copy, so the checks further down see the dock as it
    // is after each new change.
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
    // The list is compared in order. The autohide and collapse notifications come first and the
    // configuration notification last, each of them once, although many properties changed.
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
    // Asking for the layout the dock already has is no change, so nothing at all is posted.
    EXPECT_TRUE(recorder.posted.empty());

    world.context.settings().setLayoutMode(DockLayoutMode::dock, dock.state->id());
    settle();
    // Leaving the notch opens the pill again. The fixed mode stays as the notch layout left it.
    EXPECT_FALSE(state.isCollapsed());
    EXPECT_EQ(state.mode(), DockMode::fixed);
}

// The idle mode has no separate meaning for a plain dock, so setting it there is ignored. On a
// notch dock it works through existing flags: hidden turns autohide on, and pill collapses the
// dock with autohide off.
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
    // Autohide is on, but its timer hasn't started. settle() runs the queued change without moving
    // the world's scheduler past the delay, so the wait can be checked on both sides.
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
    // Both observers write to one list, so the list shows which notification came first. They are
    // declared after it and are therefore destroyed before it.
    platform::ObserverRegistration a(center,
                                     center.addObserver(DockNotifications::dockConfigurationChanged,
                                                        [&](auto&) { order.push_back("configuration"); }));
    platform::ObserverRegistration b(center,
                                     center.addObserver(DockNotifications::dockFullscreenHideStateChanged,
                                                        [&](auto&) { order.push_back("fullscreen"); }));
    DockSettingsService::AutomationBatch batch(world.context.settings());
    world.context.settings().setActAsDesktopWidget(true, dock.state->id());
    // Even inside a batch, where the setter itself runs at once and the window already has its new
    // role, the hide waits for a later turn. Observers therefore hear of the new configuration
    // before the dock disappears.
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
    EXPECT_EQ(dock.window->role(), platform::DockWindowRole::desktopWidget);
    settle();
    EXPECT_TRUE(dock.state->isHiddenForFullscreen());
    // This stops the test if the list is too short, since front() and back() on an empty vector
    // are undefined. The two checks fix the ends of the list and allow other entries between them.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "configuration");
    EXPECT_EQ(order.back(), "fullscreen");

    // Off again: the full-screen hide goes when the dock does not hide for full screen itself.
    dock.state->setHideOnFullscreen(false);
    world.context.settings().setActAsDesktopWidget(false, dock.state->id());
    // There is no settle() here: showing the dock again happens within the call, unlike hiding it.
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());

    // With hiding for full screen switched off from the start, widget mode alone doesn't hide the
    // dock, even though the detector reports full screen.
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
    // A timer is started first, so finding none afterwards proves that turning autohide off
    // cancelled it.
    dock.state->scheduleAutohide();
    world.context.settings().setAutohide(false, 2.0, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->autohideEnabled());
    // The delay is stored although autohide is being turned off, so it is there when autohide is
    // next enabled.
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
    // These two flags are set by hand to stand for a pointer resting on a collapsed dock that has
    // opened. If they survived the setter, the dock would still count as expanded by hover with
    // the feature off.
    dock.state->isHoverExpanded = true;
    dock.state->isMouseOverCollapsed = true;
    world.context.settings().setHoverToExpand(false, dock.state->id());
    settle();
    EXPECT_FALSE(dock.state->isHoverExpanded);
    EXPECT_FALSE(dock.state->isMouseOverCollapsed);
    // An assertion that ends the test on failure, because the next line reads the first entry of
    // the list. That entry must carry the dock's state as its object.
    ASSERT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 1u);
    EXPECT_EQ(recorder.posted[0].object, dock.state.get());
}

TEST_F(SettingsService, HideOnWindowHoverReachesTheCopiesOfTheDockOnly) {
    auto& dock = world.addDock(items(1));
    auto& other = world.addDock(items(1));
    // The copy has a state of its own, so the setting has to be written to it separately. It is
    // tied to the original by its source id and found through the delegate's list of replicas. The
    // other dock has no such tie and must stay as it was.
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
    // applyShowOnAllScreens() takes a window and not just an id, so it is called from within
    // updateDock(), which finds the window and runs the change on the main thread.
    world.context.settings().updateDock(dock.state->id(), [&](CustomWindow& w) {
        world.context.settings().applyShowOnAllScreens(true, w, dock.state->id());
    });
    settle();
    EXPECT_TRUE(dock.state->showOnAllScreens());
    // One pass over the replicas, limited to this dock's id, and one over the screens. Comparing
    // whole lists makes a repeated pass fail too.
    EXPECT_EQ(world.delegate.replicaReconciles, std::vector<std::optional<Uuid>>{dock.state->id()});
    EXPECT_EQ(world.delegate.screenReconciles, std::vector<bool>{true});
}

}  // namespace
}  // namespace wharfside
