#pragma once

#include <memory>

#include "../desktop/DesktopTestSupport.h"
#include "../dock/FakeAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11Pointer.h"

namespace wharfside::testing {

// Dock code on the test X server: the server's screens behind the dock code's screen resolver,
// and the dock environment as it was once the test ends.
class DockOnXTest : public XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped()) return;
        screens_ = std::make_unique<platform::QtScreens>();
        resolver_ = std::make_unique<DisplayScreenResolving>(*screens_, platform::Clock::system());
        saved_ = dockEnvironment();
        dockEnvironment() = DockEnvironment{};
        dockEnvironment().screens = resolver_.get();
        context_.environment.screens = resolver_.get();
    }
    void TearDown() override {
        if (resolver_) dockEnvironment() = saved_;
        spinFor(20);
    }

    DockContext context_;
    FakeAppDelegate delegate_{context_};
    platform::X11DockWindowFactory factory_;
    platform::X11Pointer pointer_;
    std::unique_ptr<platform::QtScreens> screens_;
    std::unique_ptr<DisplayScreenResolving> resolver_;
    DockEnvironment saved_;
};

// One dock window with its items and canvas, closed when the test ends.
class CanvasDockOnXTest : public DockOnXTest {
  protected:
    void TearDown() override {
        canvas_.reset();
        if (window_) window_->close();
        window_.reset();
        DockOnXTest::TearDown();
    }

    std::shared_ptr<DockState> state_;
    std::shared_ptr<CustomWindow> window_;
    std::shared_ptr<DockItemsModel> items_;
    std::shared_ptr<DockCanvasController> canvas_;
};

}  // namespace wharfside::testing
