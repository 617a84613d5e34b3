#pragma once

#include <memory>

#include "../desktop/DesktopTestSupport.h"
#include "../dock/FakeAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/ContentView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11Pointer.h"

namespace wharfside::testing {

// Dock code on the test X server: the server's screens behind the screen resolver of the test's dock
// context.
class DockOnXTest : public XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped()) return;
        screens_ = std::make_unique<platform::QtScreens>();
        resolver_ = std::make_unique<DisplayScreenResolving>(*screens_, platform::Clock::system());
        context_.environment.screens = resolver_.get();
    }
    void TearDown() override { spinFor(20); }

    DockContext context_;
    FakeAppDelegate delegate_{context_};
    platform::X11DockWindowFactory factory_;
    platform::X11Pointer pointer_;
    std::unique_ptr<platform::QtScreens> screens_;
    std::unique_ptr<DisplayScreenResolving> resolver_;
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

    // Shows the dock of state_ with these elements at this frame, on a canvas with the dock's content
    // view; the content view, or none when the canvas shows another.
    ContentView* showDock(const Rect& frame, std::vector<DockElement> elements) {
        window_ = CustomWindow::create(frame, state_, factory_, context_);
        items_ = std::make_shared<DockItemsModel>(std::move(elements), window_);
        window_->setBaseFrame(frame);
        window_->show();
        canvas_ =
            DockCanvasController::create(window_, *items_, factory_, pointer_, ContentView::canvasContent());
        window_->setCanvasController(canvas_);
        canvas_->syncVisibility();
        return qobject_cast<ContentView*>(canvas_->root()->content());
    }

    std::shared_ptr<DockState> state_;
    std::shared_ptr<CustomWindow> window_;
    std::shared_ptr<DockItemsModel> items_;
    std::shared_ptr<DockCanvasController> canvas_;
};

}  // namespace wharfside::testing
