// The application delegate with the desktop's own windows and services on Xvfb: a duplicated dock
// opens in the middle of the screen, and a removed dock leaves the screen.
#include <cmath>
#include <tuple>

#include "../desktop/XSession.h"
#include "DesktopDelegate.h"
#include "WindowsOnX.h"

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
        world_ = std::make_unique<DesktopDelegate>(store_, store_.alerts);
        delegate_ = world_->delegate.get();
    }
    void TearDown() override { world_.reset(); }

    // The settings and the private store of the simulated harness; its delegate stays unmade.
    AppHarness store_;
    std::unique_ptr<DesktopDelegate> world_;
    AppDelegate* delegate_ = nullptr;
};

TEST_F(DelegateOnX, ADuplicateOpensInTheMiddleOfTheScreenAndARemovedDockLeavesIt) {
    auto& delegate = *delegate_;
    delegate.makeNewDock(false);
    OwnWindow source;
    ASSERT_TRUE(windowShown("Dock 1", source));

    delegate.duplicateDock(delegate.docks()[0]->dockState().id());
    ASSERT_TRUE(waitForWindows("Dock 1 Copy", 1));
    // Once the layout settled, the copy is centred on the 1920 x 1080 screen; the source stays put.
    OwnWindow copyWindow;
    ASSERT_TRUE(windowShown("Dock 1 Copy", copyWindow));
    Geometry copy;
    EXPECT_TRUE(spinUntil([&] {
        copy = copyWindow.now();
        return std::abs(copy.x + copy.width / 2 - 960) <= 1 && std::abs(copy.y + copy.height / 2 - 540) <= 1;
    })) << copy.x
        << "," << copy.y << " " << copy.width << "x" << copy.height;
    const Geometry after = source.now();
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
