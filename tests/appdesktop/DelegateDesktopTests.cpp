// The application delegate with the desktop's own windows and services on Xvfb: a duplicated dock
// opens in the middle of the screen, and a removed dock leaves the screen.
#include <cmath>
#include <tuple>

#include "../app/AppDelegateTestSupport.h"
#include "../desktop/XSession.h"
#include "WindowsOnX.h"
#include "app/DesktopServices.h"
#include "platform/linux/LinuxPlatform.h"

namespace wharfside::testing {
namespace {

// (The desktop tests' own fixture cannot share a file with the delegate's test support.)
class DelegateOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XSession::shared().isRunning()) {
            if (XSession::isRequired()) GTEST_FAIL() << "Xvfb with openbox could not start, and CI is set";
            GTEST_SKIP() << "Xvfb with openbox could not start";
        }
        desktop_ = platform::makeLinuxPlatform();
        screens_ = std::make_unique<DisplayScreenResolving>(*desktop_.screens, platform::Clock::system());
        dock_.environment.screens = screens_.get();
        dock_.environment.pointer = desktop_.pointer.get();
        dock_.services = DockServices::standard(desktop_.applications.get());
        services_ = std::make_unique<DesktopServices>(desktop_, platform::Scheduler::main(), dock_);
        AppDelegate::Collaborators c{desktop_,
                                     store_.store.defaults,
                                     platform::NotificationCenter::shared(),
                                     platform::Scheduler::main(),
                                     platform::Clock::system(),
                                     store_.persistence,
                                     [this]() -> AppSettings& { return store_.settings(); },
                                     store_.alerts,
                                     WidgetRegistry::shared(),
                                     *screens_,
                                     dock_,
                                     services_->services()};
        c.isUITesting = [] { return false; };
        delegate_ = std::make_unique<AppDelegate>(std::move(c));
    }
    void TearDown() override { delegate_.reset(); }

    // The settings and the private store of the simulated harness; its delegate stays unmade.
    AppHarness store_;
    platform::Platform desktop_;
    std::unique_ptr<DisplayScreenResolving> screens_;
    DockContext dock_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(DelegateOnX, ADuplicateOpensInTheMiddleOfTheScreenAndARemovedDockLeavesIt) {
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    ASSERT_TRUE(waitForWindows("Dock 1", 1));
    const Geometry source = visibleWindows("Dock 1").front();

    delegate.duplicateDock(delegate.docks()[0]->dockState().id());
    ASSERT_TRUE(waitForWindows("Dock 1 Copy", 1));
    // Once the layout settled, the copy is centred on the 1920 x 1080 screen; the source stays put.
    Geometry copy;
    EXPECT_TRUE(spinUntil([&] {
        copy = visibleWindows("Dock 1 Copy").front();
        return std::abs(copy.x + copy.width / 2 - 960) <= 1 && std::abs(copy.y + copy.height / 2 - 540) <= 1;
    })) << copy.x
        << "," << copy.y << " " << copy.width << "x" << copy.height;
    const Geometry after = visibleWindows("Dock 1").front();
    EXPECT_EQ(std::tie(after.x, after.y), std::tie(source.x, source.y));
    EXPECT_TRUE(spinUntil([&] { return delegate.docks()[1]->effectiveAlpha() == 1.0; }));

    delegate.removeDock(*delegate.docks()[1]);
    EXPECT_TRUE(waitForWindows("Dock 1 Copy", 0));
    EXPECT_EQ(visibleWindows("Dock 1").size(), 1u);
    delegate.removeDock(*delegate.docks()[0]);
    EXPECT_TRUE(waitForWindows("Dock 1", 0));
}

}  // namespace
}  // namespace wharfside::testing
