/*
 * Exchanges dock settings with other programs through the X clipboard, in both directions. The
 * first test copies a dock's settings and has xclip and Python's plistlib read them back; the
 * second lets xclip own the selection with a broken payload and expects a refusal that leaves the
 * icon size alone.
 */
#include <QProcess>

#include "../desktop/DesktopTestSupport.h"
#include "../dock/DockWorld.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "platform/Log.h"
#include "platform/linux/QtClipboard.h"

namespace wharfside {
namespace {

using testing::XServerTest;

using testing::runServing;

using SettingsClipboardOnX = XServerTest;

TEST_F(SettingsClipboardOnX, TheCopiedSettingsReadWithPlistlib) {
    testing::DockWorld world;
    auto& dock = world.addDock({}, [](DockState& s) {
        s.setIconSize(90);
        s.setAutohideEnabled(true);
        s.setDragHandleSide(DockDragHandleSide::leading);
    });
    platform::QtClipboard systemClipboard;
    DockSettingsClipboard clipboard(systemClipboard, world.context.settings());
    ASSERT_TRUE(clipboard.copy(dock.state->id()));
    // An X selection is served by its owner, here this process, which must handle events while
    // xclip asks for the data.
    const QByteArray payload =
        runServing("xclip", {"-selection", "clipboard", "-t", "com.wharfSide.settings", "-o"});
    ASSERT_TRUE(payload.startsWith("bplist00"));
    const QByteArray read =
        runServing("python3",
                   {"-c",
                    "import plistlib, sys\nd = plistlib.loads(sys.stdin.buffer.read())\n"
                    "print(d['iconSizeRatio'], d['autohideEnabled'], d['dragHandleSide'], d['version'], "
                    "sorted(d['magnification']), len(d))"},
                   payload);
    // The printed forms pin the types too: 2.0 is a real, True a boolean, 1 an integer.
    EXPECT_EQ(read.toStdString(),
              "2.0 True leading 1 ['enabled', 'falloffRadius', 'maxScale', 'userConfigured'] 13\n");
}

TEST_F(SettingsClipboardOnX, AMalformedPayloadFromAnotherProgramIsRefused) {
    testing::DockWorld world;
    auto& dock = world.addDock();
    const double iconSize = dock.state->iconSize();
    platform::QtClipboard systemClipboard;
    DockSettingsClipboard clipboard(systemClipboard, world.context.settings());

    QProcess xclip;
    // With -quiet xclip stays in the foreground, so this process handle keeps the selection's
    // owner until the kill below.
    xclip.start("xclip", {"-selection", "clipboard", "-t", "com.wharfSide.settings", "-i", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    // Begins with the same eight bytes as a valid payload, so the prefix alone cannot decide.
    xclip.write("bplist00 but not really");
    xclip.closeWriteChannel();
    // Without this wait the refusals below could pass merely because the clipboard was still
    // empty.
    ASSERT_TRUE(
        testing::spinUntil([&] { return systemClipboard.data("com.wharfSide.settings").has_value(); }, 5000));

    EXPECT_FALSE(clipboard.canPaste());
    platform::LogCapture log;
    EXPECT_FALSE(clipboard.paste(dock.state->id()));
    EXPECT_TRUE(log.contains("Paste failed: no valid settings on clipboard", "DockSettingsService"));
    world.scheduler.advance(0);
    EXPECT_EQ(dock.state->iconSize(), iconSize);
    xclip.kill();
    xclip.waitForFinished();
}

}  // namespace
}  // namespace wharfside
