/*
 * Runs the clipboard against a separate xclip process in both directions: one test writes two
 * types and has xclip read them back, the other lets xclip hold the selection and reads it through
 * QtClipboard.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "DesktopTestSupport.h"
#include "platform/linux/QtClipboard.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::XServerTest;

using QtClipboardTest = XServerTest;

// What xclip reads from the clipboard we serve.
std::string xclipOutput(const QStringList& arguments) {
    return wharfside::testing::runServing("xclip", arguments).toStdString();
}

TEST_F(QtClipboardTest, OffersEachTypeUnderItsOwnNameToOtherPrograms) {
    QtClipboard clipboard;
    // The zero byte in the middle and the final 0xff, which is never valid in UTF-8, would expose
    // a path that cuts the data at a terminator or converts it as text.
    const Bytes payload{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0, 1, 2, 0xff};
    ASSERT_TRUE(clipboard.write(
        {{"com.wharfSide.settings", payload}, {Clipboard::kTextType, bytesFromString("hello")}}));
    EXPECT_EQ(xclipOutput({"-selection", "clipboard", "-t", "com.wharfSide.settings", "-o"}),
              stringFromBytes(payload));
    EXPECT_EQ(xclipOutput({"-selection", "clipboard", "-o"}), "hello");
    const std::string targets = xclipOutput({"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(wharfside::testing::contains(targets, "com.wharfSide.settings")) << targets;
    EXPECT_EQ(clipboard.data("com.wharfSide.settings"), payload);
}

TEST_F(QtClipboardTest, ReadsWhatAnotherProgramCopied) {
    QtClipboard clipboard;
    // xclip keeps serving the selection in the background until another program takes it.
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "com.wharfSide.settings", "-i", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("not a property list");
    // xclip reads its input to the end before it offers the selection, so with the channel left
    // open the loop below would run out its five seconds.
    xclip.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    std::optional<Bytes> read;
    // xclip takes the selection some time after it starts, so an empty answer here means try
    // again, not failure.
    while (waited.elapsed() < 5000 && !(read = clipboard.data("com.wharfSide.settings")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(read);
    EXPECT_EQ(stringFromBytes(*read), "not a property list");
    EXPECT_EQ(clipboard.data("image/png"), std::nullopt);
    xclip.kill();
    xclip.waitForFinished();
}

}  // namespace
}  // namespace wharfside::platform
