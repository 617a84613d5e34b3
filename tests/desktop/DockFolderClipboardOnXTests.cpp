/*
 * Runs the folder clipboard against the real X selection, with xclip as the other program that
 * reads or replaces it. A cut offers the file list together with a marker type, and readURLs gives
 * back the token and change count that completePaste later needs to tell whether the clipboard
 * still holds that cut. The tests cover a finished move, a foreign copy made in the middle of a
 * paste, and the change count on its own.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "DesktopTestSupport.h"
#include "platform/linux/QtClipboard.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/DockFolderFileOperations.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using wharfside::testing::XServerTest;
using DockFolderClipboardOnX = XServerTest;

// This process owns the selection, so xclip's request is answered from our event loop. runServing
// keeps that loop going; a plain blocking wait would leave xclip without an answer.
std::string clipboardTargets() {
    return wharfside::testing::runServing("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"})
        .toStdString();
}

template <class Condition>
bool waitUntil(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a change brought by the last round of events still counts
    // when the ten seconds are over.
    return condition();
}

TEST_F(DockFolderClipboardOnX, ACutOffersBothTypesAndACompleteMoveLeavesNoMarker) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "from");
    fs::create_directories(root / "to");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is moved.
    std::ofstream(root / "from/a.txt") << "a";
    std::ofstream(root / "from/b.txt") << "b";
    platform::QtClipboard system;
    DockFolderClipboard clipboard(system);
    clipboard.write({root / "from/a.txt", root / "from/b.txt"}, true);
    const std::string targets = clipboardTargets();
    EXPECT_TRUE(wharfside::testing::contains(targets, "text/uri-list")) << targets;
    EXPECT_TRUE(wharfside::testing::contains(targets, DockFolderClipboard::kCutPasteboardType)) << targets;
    EXPECT_EQ(
        wharfside::testing::runServing("xclip", {"-selection", "clipboard", "-o", "-t", "text/uri-list"})
            .toStdString(),
        DockFolderClipboard::uriList({root / "from/a.txt", root / "from/b.txt"}));

    const auto before = clipboard.readURLs();
    ASSERT_TRUE(before.cutToken);
    const auto moved = transferFileItems(before.urls, root / "to", true);
    // One replacement for each of the two files means that the move was complete, the case in
    // which both the marker and the file list must go.
    ASSERT_EQ(moved.replacements.size(), 2u);
    clipboard.completePaste(before.urls, before.changeCount, before.cutToken, moved.replacements);
    const std::string after = clipboardTargets();
    EXPECT_FALSE(wharfside::testing::contains(after, DockFolderClipboard::kCutPasteboardType)) << after;
    EXPECT_FALSE(wharfside::testing::contains(after, "text/uri-list")) << after;
    EXPECT_TRUE(fs::exists(root / "to/a.txt"));
}

TEST_F(DockFolderClipboardOnX, TextAnotherProgramCopiesDuringAPasteStays) {
    platform::QtClipboard system;
    DockFolderClipboard clipboard(system);
    clipboard.write({"/home/u/a.txt", "/home/u/b.txt"}, true);
    const auto before = clipboard.readURLs();
    ASSERT_TRUE(before.cutToken);

    QProcess xclip;
    // With -quiet xclip stays in the foreground instead of forking, so this QProcess is the
    // selection's owner and can be killed at the end.
    xclip.start("xclip", {"-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("theirs");
    // xclip reads its input to the end before it offers the text, so the channel has to be closed
    // first.
    xclip.closeWriteChannel();
    // Qt may not have counted the change yet: the marker, asked of the server, tells it anyway.
    ASSERT_TRUE(waitUntil([&] { return system.text() == "theirs"; }));

    // The token and count describe our cut, which xclip has replaced by now, so finishing the
    // paste must not clear or overwrite the newer text.
    clipboard.completePaste(before.urls, before.changeCount, before.cutToken, {});
    EXPECT_EQ(system.text(), "theirs");
    xclip.kill();
    xclip.waitForFinished();
}

TEST_F(DockFolderClipboardOnX, TheChangeCountFollowsEveryWriter) {
    platform::QtClipboard system;
    const auto start = system.changeCount();
    ASSERT_TRUE(system.write({{platform::Clipboard::kTextType, bytesFromString("ours")}}));
    const auto ours = system.changeCount();
    EXPECT_GT(ours, start);
    EXPECT_EQ(system.changeCount(), ours);  // reading changes nothing
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("theirs");
    xclip.closeWriteChannel();
    // The other program's copy reaches us as an event, so the count is polled while the loop runs
    // rather than read once.
    EXPECT_TRUE(waitUntil([&] { return system.changeCount() > ours; }));
    xclip.kill();
    xclip.waitForFinished();
}

}  // namespace
}  // namespace wharfside
