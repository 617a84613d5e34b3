/*
 * Adds and removes a monitor with xrandr and checks that X11DisplayReconfigurations signals each
 * change, collecting the flags it reports.
 */
#include <QProcess>

#include "DesktopTestSupport.h"
#include "platform/linux/X11DisplayReconfigurations.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinUntil;
using wharfside::testing::XServerTest;

class X11DisplayReconfigurationsTest : public XServerTest {
  protected:
    // Also runs when an assertion stopped the test early, so the monitor does not stay on the X
    // server. After a full run it is already gone, and the result of xrandr is not looked at.
    void TearDown() override {
        QProcess process;
        process.start("xrandr", {"--delmonitor", "WHARF-2"});
        process.waitForFinished();
    }
};

TEST_F(X11DisplayReconfigurationsTest, MonitorsComingAndGoingAreReported) {
    X11DisplayReconfigurations reconfigurations;
    ASSERT_TRUE(reconfigurations.isListening());
    std::vector<std::uint32_t> flags;
    QObject::connect(&reconfigurations, &DisplayReconfigurations::displayReconfigured,
                     [&](std::uint32_t, std::uint32_t f) { flags.push_back(f); });

    // The geometry reads pixels/millimetres for width and height, then the offset: 800x600 pixels
    // starting at x 1920. With "none" the monitor belongs to no output.
    runTool("xrandr", {"--setmonitor", "WHARF-2", "800/200x600/150+1920+0", "none"});
    ASSERT_TRUE(spinUntil([&] { return !flags.empty(); }));
    EXPECT_TRUE(flags.front() & DisplayReconfigurations::screenChanged);

    // Emptied so that signals recorded for the added monitor cannot satisfy the wait for its
    // removal.
    flags.clear();
    runTool("xrandr", {"--delmonitor", "WHARF-2"});
    EXPECT_TRUE(spinUntil([&] { return !flags.empty(); }));
}

}  // namespace
}  // namespace wharfside::platform
