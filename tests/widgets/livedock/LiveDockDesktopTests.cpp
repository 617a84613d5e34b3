#include <gtest/gtest.h>

#include <QProcess>
#include <QThreadPool>
#include <atomic>

#include "../../desktop/XSession.h"
#include "../../platform/ServiceTestSupport.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/linux/LinuxPlatform.h"
#include "widgets/livedock/LiveDockDesktop.h"

namespace wharfside {
namespace {

using testing::XSession;

// The data source on this desktop's own services: a private X server with a real terminal, and
// the dock's change signal sent on a private session bus as another program sends it.
TEST(LiveDockOnTheDesktop, ListsAStartedApplicationAndRefreshesOnTheDocksSignal) {
    auto& session = XSession::shared();
    if (!session.isRunning() && !session.start()) {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    if (QStandardPaths::findExecutable("xterm").isEmpty()) GTEST_SKIP() << "xterm is not installed";
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    platform::DBusDistributedNotifications notifications(bus.connect("livedock"));
    platform::Platform desktop = platform::makeLinuxPlatform();
    if (!desktop.applications->installedApplication("debian-xterm.desktop"))
        GTEST_SKIP() << "xterm has no installed entry here";

    QThreadPool worker;
    worker.setMaxThreadCount(1);
    std::atomic<int> fetches = 0;
    auto collaborators = liveDockDesktopCollaborators(desktop, &notifications, {}, [] { return false; });
    collaborators.runInBackground = [&](std::function<void()> work) {
        ++fetches;
        worker.start(std::move(work));
    };
    LiveDockDataSource source(std::move(collaborators));
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);

    QProcess terminal;
    terminal.start("xterm", {"-geometry", "40x5"});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    const auto pid = static_cast<std::int32_t>(terminal.processId());
    const auto shown = [&] {
        for (const auto& item : source.items())
            if (item.processIdentifier == pid) return &item;
        return static_cast<const LiveDockItem*>(nullptr);
    };
    ASSERT_TRUE(testing::spinUntil([&] { return shown() != nullptr; }, 20000))
        << "the terminal was not listed";
    EXPECT_EQ(shown()->name, "XTerm");
    EXPECT_EQ(shown()->bundleID, "debian-xterm");
    EXPECT_TRUE(shown()->path.ends_with("/debian-xterm.desktop"));
    EXPECT_TRUE(shown()->isRunning);
    ASSERT_TRUE(testing::spinUntil([&] { return !source.isLoading(); }, 5000));

    const int before = fetches;
    QProcess sender;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    sender.setProcessEnvironment(environment);
    sender.start("dbus-send", {"--session", "--type=signal", "/x", "com.apple.dock.prefchanged"});
    ASSERT_TRUE(sender.waitForFinished(5000));
    ASSERT_EQ(sender.exitCode(), 0);
    ASSERT_TRUE(testing::spinUntil([&] { return fetches > before && !source.isLoading(); }, 5000));
    EXPECT_EQ(fetches, before + 1);

    terminal.terminate();
    terminal.waitForFinished(5000);
    EXPECT_TRUE(testing::spinUntil([&] { return shown() == nullptr; }, 10000));
    source.widgetDisappeared(std::nullopt);
}

}  // namespace
}  // namespace wharfside
