/*
 * Checks which window a FrameCaptureView measures itself against. Inside a dock's canvas it must
 * report in the dock window's coordinates while that window lives and in the canvas's afterwards;
 * in an ordinary window it uses that window's own. Every report is appended to a list, so the
 * tests check both the last frame and how many reports came. Expected frames are worked out
 * separately from Qt's global positions, with y counted from the bottom.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <vector>

#include "../dockdesktop/DockOnXTest.h"
#include "controls/FrameCaptureView.h"

namespace wharfside {
namespace {

using testing::spinFor;
using testing::spinUntil;

// A frame in the coordinates of `window` from the bottom-left, worked out from where the X server put
// both windows (through Qt), not from the dock's frames.
Rect expectedIn(const QWidget& view, const QWidget& window) {
    // Qt counts y downwards from the top, so it is flipped: a view 180 high, 30 below the top of a
    // window 240 high, gets y = 240 - 30 - 180 = 30.
    const QPoint offset = view.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    return Rect(offset.x(), window.height() - offset.y() - view.height(), view.width(), view.height());
}

class FrameCaptureInDock : public testing::CanvasDockOnXTest {
  protected:
    // A magnifying dock 200 × 60 at (800, 100) whose content holds a reporter of 40 × 30, 12 from the
    // content's left and 9 from its top.
    void makeDock() {
        DockStateServices services;
        services.screens = resolver_.get();
        state_ = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock",
                                             services);
        state_->setIconSize(48);
        state_->setCollapseMode(CollapseMode::none);
        state_->setMagnification({true, 1.5, 96, true});
        const Rect frame(800, 100, 200, 60);
        window_ = CustomWindow::create(frame, state_, factory_, context_);
        items_ = std::make_shared<DockItemsModel>(std::vector<DockElement>{}, window_);
        window_->setBaseFrame(frame);
        window_->show();
        canvas_ = DockCanvasController::create(
            window_, *items_, factory_, pointer_, [this](DockItemsModel&, DockState&, CustomWindow&) {
                auto* content = new QWidget;
                content->setFixedSize(200, 60);
                // The content widget owns the reporter. capture_ stays null until the canvas calls
                // this factory, so tests wait for the canvas to show before relying on it.
                capture_ = new FrameCaptureView([this](const Rect& r) { reports_.push_back(r); }, content);
                capture_->setGeometry(12, 9, 40, 30);
                return content;
            });
        window_->setCanvasController(canvas_);
        canvas_->syncVisibility();
    }

    QWidget& canvasWidget() { return *canvas_->canvas().window().widget(); }
    // Goes through window_, so it may be called only until the test resets that pointer.
    QWidget& dockWidget() { return *window_->platformWindow().widget(); }

    FrameCaptureView* capture_ = nullptr;
    std::vector<Rect> reports_;
};

TEST_F(FrameCaptureInDock, ReportsInTheDockWindowWhileItLivesThenInTheCanvas) {
    makeDock();
    ASSERT_TRUE(spinUntil([&] { return canvasWidget().isVisible() && capture_->isVisible(); }, 3000));
    spinFor(200);
    ASSERT_FALSE(reports_.empty());
    // Both frames are worked out now, while the dock window still exists to be measured.
    const Rect inDock = expectedIn(*capture_, dockWidget());
    const Rect inCanvas = expectedIn(*capture_, canvasWidget());
    ASSERT_NE(inDock, inCanvas) << "the canvas has room for magnification around the dock window";
    EXPECT_EQ(reports_.back(), inDock);

    // One more report for a new identifier, though nothing moved.
    const std::size_t before = reports_.size();
    capture_->setForceRecaptureID(Uuid::generate());
    spinFor(100);
    // Exactly one more: a new identifier must neither be ignored for an unchanged frame nor cause
    // repeated reports.
    ASSERT_EQ(reports_.size(), before + 1);
    EXPECT_EQ(reports_.back(), inDock);

    // The dock window goes; its canvas stays until its controller goes.
    window_->close();
    window_.reset();
    // The canvas must have let go of the dock window before the next report is asked for, since
    // that is the state in which the canvas's own coordinates apply.
    ASSERT_EQ(canvas_->canvas().dockWindow(), nullptr);
    capture_->setForceRecaptureID(Uuid::generate());
    spinFor(100);
    // Counted from the same start as before, so closing the dock window must not have added a
    // report of its own.
    ASSERT_EQ(reports_.size(), before + 2);
    EXPECT_EQ(reports_.back(), inCanvas);
}

TEST_F(FrameCaptureInDock, AnOrdinaryWindowReportsInItsOwnCoordinates) {
    QWidget window;
    window.resize(320, 240);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 30, 20, 30);
    std::vector<Rect> reports;
    auto* capture = new FrameCaptureView([&reports](const Rect& r) { reports.push_back(r); });
    layout->addWidget(capture);
    window.show();
    // A height of 180 (240 less margins of 30 above and below) shows that the layout has placed
    // the view; earlier reports may carry a frame from before that.
    ASSERT_TRUE(spinUntil([&] { return window.isVisible() && capture->height() == 180; }, 3000));
    spinFor(50);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), Rect(20, 30, 280, 180));
    EXPECT_EQ(reports.back(), expectedIn(*capture, window));
}

}  // namespace
}  // namespace wharfside
