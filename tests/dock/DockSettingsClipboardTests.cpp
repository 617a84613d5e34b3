/*
 * Exercises copying one dock's settings to the clipboard and pasting them into another. Payloads
 * come either from copy() or from a Python process that builds binary property lists, so the
 * decoder also meets data that its own encoder did not write. paste() changes part of the target
 * at once and leaves the setters to the manual scheduler, so a test has to settle before it reads
 * the rest of the target's state. Failures are read from the false result and from captured log
 * lines.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <limits>

#include "DockWorld.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "platform/Log.h"
#include "platform/sim/SimClipboard.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;
using testing::ManualScheduler;

// Takes the source text of a Python dict, so a case can write True or float('nan') directly. The
// script writes to sys.stdout.buffer because the binary format is bytes, which Python's text
// stream does not accept. It waits up to 10 seconds; if python3 cannot be started, the result is
// empty.
Bytes plistlib(const std::string& dictionary) {
    QProcess process;
    process.start(
        "python3",
        {"-c", QString::fromStdString("import plistlib, sys\nsys.stdout.buffer.write(plistlib.dumps(" +
                                      dictionary + ", fmt=plistlib.FMT_BINARY))")});
    process.waitForFinished(10000);
    const QByteArray out = process.readAllStandardOutput();
    return Bytes(out.begin(), out.end());
}

// Holds the entries without braces so that a test can append further keys before closing the
// dictionary. The ratio is a factor on a size of 45, so 2.0 pastes as 90.
const std::string kRequired =
    "'iconSizeRatio': 2.0, 'showDragIcon': True, 'autohideEnabled': True, 'autohideDelay': 2.5, "
    "'hideOnFullscreen': False, 'hoverToExpand': False";

// The target starts with values that differ from the defaults, so a test can tell a setting that
// was reset from one that was left alone. clipboard is built from systemClipboard and world, so
// both must stay declared above it: members are constructed in declaration order.
struct PasteFixture {
    PasteFixture() : clipboard(systemClipboard, world.context.settings()) {
        source = &world.addDock();
        target = &world.addDock({}, [](DockState& s) {
            s.setDragHandleSide(DockDragHandleSide::inward);
            s.setHideOnWindowHover(true);
            s.setActAsDesktopWidget(true);
            s.setAutohideRevealDelay(0.7);
            s.setMagnification({true, 2.5, 150, true});
        });
    }
    // Advancing by zero runs the work already due without letting simulated time pass.
    void settle() { world.scheduler.advance(0); }
    DockState& targetState() { return *target->state; }

    DockWorld world;
    platform::SimClipboard systemClipboard;
    DockSettingsClipboard clipboard;
    testing::TestDock* source;
    testing::TestDock* target;
};

TEST(DockSettingsClipboard, CopyReplacesTheClipboardAndPasteAppliesTheSettings) {
    PasteFixture f;
    f.source->state->setIconSize(45);
    f.source->state->setHoverToExpand(true);
    f.systemClipboard.contents = {{platform::Clipboard::kTextType, bytesFromString("earlier text")}};
    LogCapture log;
    ASSERT_TRUE(f.clipboard.copy(f.source->state->id()));
    EXPECT_TRUE(
        log.contains("Settings copied from dock " + f.source->state->id().toString(), "DockSettingsService"));
    ASSERT_EQ(f.systemClipboard.contents.size(), 1u);  // the text is gone
    EXPECT_EQ(f.systemClipboard.contents[0].type, "com.wharfSide.settings");
    // The source's size travels as a ratio: 45 / 45 = 1.0.
    EXPECT_EQ(decodePropertyList(f.systemClipboard.contents[0].data).iconSizeRatio, 1.0);
    EXPECT_TRUE(f.clipboard.canPaste());

    // A size unlike the source's makes the deferred write visible: still 60 straight after
    // paste(), 45 once the queue has run.
    f.targetState().setIconSize(60);
    ASSERT_TRUE(f.clipboard.paste(f.target->state->id()));
    EXPECT_TRUE(
        log.contains("Settings pasted to dock " + f.target->state->id().toString(), "DockSettingsService"));
    EXPECT_EQ(f.targetState().magnification(), f.source->state->magnification());  // at once
    EXPECT_EQ(f.targetState().iconSize(), 60);                                     // the setters follow later
    f.settle();
    EXPECT_EQ(f.targetState().iconSize(), 45);
    EXPECT_TRUE(f.targetState().hoverToExpand());
    // The fixture gave the target inward and true here. The source was left at its defaults, and a
    // paste carries those over too.
    EXPECT_EQ(f.targetState().dragHandleSide(), DockDragHandleSide::automatic);
    EXPECT_FALSE(f.targetState().hideOnWindowHover());
}

// Absent keys are treated in one of two ways. Handle side, hiding on hover, desktop widget and all
// screens fall back to their defaults, while reveal delay and magnification keep what the target
// had.
TEST(DockSettingsClipboard, OnlyTheRequiredKeysPasteWithTheDefaultsForTheRest) {
    PasteFixture f;
    f.systemClipboard.contents = {{"com.wharfSide.settings", plistlib("{" + kRequired + ", 'version': 2}")}};
    ASSERT_TRUE(f.clipboard.paste(f.target->state->id()));
    f.settle();
    EXPECT_EQ(f.targetState().iconSize(), 90);
    EXPECT_TRUE(f.targetState().showDragIcon());
    EXPECT_EQ(f.targetState().dragHandleSide(), DockDragHandleSide::automatic);
    EXPECT_FALSE(f.targetState().hideOnWindowHover());
    EXPECT_FALSE(f.targetState().actAsDesktopWidget());
    EXPECT_FALSE(f.targetState().showOnAllScreens());
    EXPECT_TRUE(f.targetState().autohideEnabled());
    EXPECT_EQ(f.targetState().autohideDelay(), 2.5);
    // Kept as they were.
    EXPECT_EQ(f.targetState().autohideRevealDelay(), 0.7);
    EXPECT_EQ(f.targetState().magnification(), (DockMagnificationSettings{true, 2.5, 150, true}));
}

// A number that is not finite rejects the whole payload, even when the other keys are valid;
// finite values that are merely too large or too small are clamped instead, as the next test
// shows.
TEST(DockSettingsClipboard, InvalidPayloadsAreRefusedAndChangeNothing) {
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"missing hoverToExpand",
         plistlib("{'iconSizeRatio': 1.0, 'showDragIcon': True, 'autohideEnabled': True, "
                  "'autohideDelay': 2.5, 'hideOnFullscreen': False, 'version': 1}")},
        {"not a number",
         plistlib("{'iconSizeRatio': float('nan'), 'showDragIcon': True, 'autohideEnabled': True, "
                  "'autohideDelay': 2.5, 'hideOnFullscreen': False, 'hoverToExpand': False, 'version': 1}")},
        {"an infinite delay",
         plistlib("{'iconSizeRatio': 1.0, 'showDragIcon': True, 'autohideEnabled': True, 'autohideDelay': "
                  "float('inf'), 'hideOnFullscreen': False, 'hoverToExpand': False, 'version': 1}")},
        {"a magnification scale that is no number",
         plistlib("{" + kRequired +
                  ", 'version': 1, 'magnification': {'enabled': True, 'maxScale': float('nan')}}")},
        {"an infinite falloff radius",
         plistlib("{" + kRequired +
                  ", 'version': 1, 'magnification': {'enabled': True, 'falloffRadius': float('-inf')}}")},
        {"plain text", bytesFromString("iconSizeRatio=2")},
    };
    for (const auto& [name, payload] : cases) {
        // A new world for each payload keeps one case from influencing the next.
        PasteFixture f;
        f.systemClipboard.contents = {{"com.wharfSide.settings", payload}};
        const double before = f.targetState().iconSize();
        EXPECT_FALSE(f.clipboard.canPaste()) << name;
        LogCapture log;
        EXPECT_FALSE(f.clipboard.paste(f.target->state->id())) << name;
        EXPECT_TRUE(log.contains("Paste failed: no valid settings on clipboard", "DockSettingsService"))
            << name;
        // Setters run late, so the state has to be compared after settling: a write queued by the
        // refused paste would show only then.
        f.settle();
        EXPECT_EQ(f.targetState().iconSize(), before) << name;
        EXPECT_EQ(f.targetState().magnification(), (DockMagnificationSettings{true, 2.5, 150, true})) << name;
    }
}

// Each number here is finite but beyond a limit. The ratio would give 1000 times 45 = 45000 and
// stops at the maximum size, the reveal delay rises from -4 to 0, the magnification scale drops
// from 50 to 4 and the radius rises from 0 to 1.
TEST(DockSettingsClipboard, OutOfRangeValuesAreBroughtIntoRange) {
    PasteFixture f;
    f.systemClipboard.contents = {
        {"com.wharfSide.settings",
         plistlib("{'iconSizeRatio': 1000.0, 'showDragIcon': False, 'autohideEnabled': True, "
                  "'autohideDelay': 1e12, 'autohideRevealDelay': -4.0, 'hideOnFullscreen': "
                  "False, 'hoverToExpand': False, 'version': 1, 'magnification': {'enabled': "
                  "True, 'maxScale': 50.0, 'falloffRadius': 0.0, 'userConfigured': True}}")}};
    ASSERT_TRUE(f.clipboard.paste(f.target->state->id()));
    f.settle();
    EXPECT_EQ(f.targetState().iconSize(), DockSettingsClipboard::kMaximumIconSize);
    EXPECT_EQ(f.targetState().autohideDelay(), DockSettingsClipboard::kMaximumDelay);
    EXPECT_EQ(f.targetState().autohideRevealDelay(), 0);
    EXPECT_EQ(f.targetState().magnification(), (DockMagnificationSettings{true, 4, 1, true}));
}

TEST(DockSettingsClipboard, UnknownDocksAndRefusedWritesReportFailure) {
    PasteFixture f;
    f.systemClipboard.contents = {{platform::Clipboard::kTextType, bytesFromString("keep me")}};
    LogCapture log;
    EXPECT_FALSE(f.clipboard.copy(Uuid::generate()));
    EXPECT_TRUE(log.contains("Copy failed: dock not found", "DockSettingsService"));
    EXPECT_FALSE(f.clipboard.paste(Uuid::generate()));
    EXPECT_TRUE(log.contains("Paste failed: dock not found", "DockSettingsService"));
    EXPECT_EQ(f.systemClipboard.contents.size(), 1u);

    // A refused write has to surface as a failed copy and must not lose what the clipboard held
    // before.
    f.systemClipboard.refusesWrites = true;
    EXPECT_FALSE(f.clipboard.copy(f.source->state->id()));
    EXPECT_EQ(stringFromBytes(f.systemClipboard.contents[0].data), "keep me");
}

TEST(DockSettingsClipboard, SettingsThatCannotBeWrittenLeaveTheClipboardAsItWas) {
    PasteFixture f;
    // encode is a replaceable hook, which lets the test force an encoding error that ordinary
    // settings would not produce. copy() has to encode before it touches the clipboard, or the
    // earlier text would be lost.
    f.clipboard.encode = [](const CopyableDockSettings&) -> Bytes {
        throw PropertyListError("cannot write");
    };
    f.systemClipboard.contents = {{platform::Clipboard::kTextType, bytesFromString("keep me")}};
    LogCapture log;
    EXPECT_FALSE(f.clipboard.copy(f.source->state->id()));
    EXPECT_TRUE(log.contains("Copy failed: encoding error", "DockSettingsService"));
    ASSERT_EQ(f.systemClipboard.contents.size(), 1u);
    EXPECT_EQ(stringFromBytes(f.systemClipboard.contents[0].data), "keep me");

    // The troubleshooting copy still carries its text, without the settings.
    ASSERT_TRUE(f.clipboard.copyTroubleshootingSummary(f.source->state->id(),
                                                       [](CustomWindow&) { return std::string("summary"); }));
    EXPECT_EQ(f.systemClipboard.text(), "summary");
    EXPECT_FALSE(f.clipboard.canPaste());
}

TEST(DockSettingsClipboard, TheTroubleshootingCopyCarriesTextAndSettings) {
    PasteFixture f;
    ASSERT_TRUE(f.clipboard.copyTroubleshootingSummary(f.source->state->id(),
                                                       [](CustomWindow&) { return std::string("summary"); }));
    EXPECT_EQ(f.systemClipboard.text(), "summary");
    // The settings lie on the clipboard beside the text, so one troubleshooting copy serves both a
    // text reader and paste().
    EXPECT_TRUE(f.clipboard.canPaste());
    EXPECT_TRUE(f.clipboard.paste(f.target->state->id()));
    LogCapture log;
    EXPECT_FALSE(f.clipboard.copyTroubleshootingSummary(Uuid::generate(),
                                                        [](CustomWindow&) { return std::string(); }));
    EXPECT_TRUE(log.contains("Troubleshooting copy failed: dock not found", "DockSettingsService"));
}

}  // namespace
}  // namespace wharfside
