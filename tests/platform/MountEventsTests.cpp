#include <gtest/gtest.h>

#include <QProcess>

#include "TestPaths.h"
#include "TestSupport.h"
#include "platform/linux/ProcMountEvents.h"

namespace wharfside::platform {
namespace {

// The real table, in a mount namespace of the probe's own (root only): a mount and an unmount are
// each reported, and an idle table reports nothing.
TEST(ProcMountEvents, ReportsEachChangeOfTheMountTableAndNothingElse) {
    if (QProcess::execute("unshare", {"-m", "--propagation", "private", "true"}) != 0)
        GTEST_SKIP() << "no private mount namespace can be made here";
    testing::TempFolder folder;
    QProcess probe;
    probe.start("unshare", {"-m", "--propagation", "private", MOUNT_EVENTS_PROBE,
                            QString::fromStdString(folder.path().string())});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.startsWith("reports 0 1 ")) << output.toStdString();
}

TEST(ProcMountEvents, ATableThatCannotBeOpenedIsWatchedByNothing) {
    ProcMountEvents events("/nonexistent/mounts");
    EXPECT_FALSE(events.isWatching());
    EXPECT_TRUE(ProcMountEvents().isWatching());
}

}  // namespace
}  // namespace wharfside::platform
