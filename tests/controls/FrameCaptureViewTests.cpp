/*
 * Places FrameCaptureViews inside a shown 300 by 200 window and records each frame they report.
 * Reports come from geometry changes and from entering a window, and also from a new recapture
 * identifier, whose report arrives only once events are processed. Tests therefore clear the list
 * or note its length before the step they examine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "controls/FrameCaptureView.h"

namespace wharfside {
namespace {

class FrameCapture : public ::testing::Test {
  protected:
    FrameCapture() {
        window.resize(300, 200);
        window.show();
        testing::spinUntil([this] { return window.isVisible(); });
    }
    FrameCaptureView::FrameChanged recorder() {
        return [this](const Rect& frame) { reports.push_back(frame); };
    }

    QWidget window;
    std::vector<Rect> reports;
};

TEST_F(FrameCapture, ReportsInWindowCoordinatesFromTheBottomLeft) {
    auto* panel = new QWidget(&window);
    panel->setGeometry(30, 40, 200, 100);
    auto* capture = new FrameCaptureView(recorder(), panel);
    capture->setGeometry(10, 20, 50, 40);
    // A child added to a window that is already visible stays hidden until it is shown.
    panel->show();
    ASSERT_FALSE(reports.empty());
    // 40 + 20 from the top of a 200 high window, 40 high: 100 from the bottom.
    EXPECT_EQ(reports.back(), Rect(40, 100, 50, 40));

    reports.clear();
    capture->resize(60, 40);
    // Widening leaves the origin alone: the lower edge is still 60 + 40 = 100 from the top, so 100
    // from the bottom.
    EXPECT_EQ(reports, std::vector<Rect>{Rect(40, 100, 60, 40)});
}

TEST_F(FrameCapture, ReportsOnEnteringAWindowAndNothingOutsideOne) {
    FrameCaptureView loose(recorder());
    loose.setGeometry(5, 5, 20, 20);
    loose.captureFrame();
    EXPECT_TRUE(reports.empty()) << "in no window";

    loose.setParent(&window);
    ASSERT_EQ(reports.size(), 1u);
    // The 20 high view sits 5 from the top, so its lower edge is 200 - 5 - 20 = 175 from the
    // bottom.
    EXPECT_EQ(reports[0], Rect(5, 175, 20, 20));

    reports.clear();
    loose.setParent(nullptr);
    EXPECT_TRUE(reports.empty()) << "leaving reports nothing";
}

TEST_F(FrameCapture, ANewRecaptureIdentifierGivesExactlyOneMoreReport) {
    auto* capture = new FrameCaptureView(recorder(), &window);
    capture->setGeometry(0, 0, 10, 10);
    capture->show();
    // Lets reports caused by the set-up arrive first, so that the count taken next is a steady
    // baseline.
    testing::spinFor(20);
    const std::size_t before = reports.size();

    capture->setForceRecaptureID(Uuid::generate());
    EXPECT_EQ(reports.size(), before) << "after the current event";
    testing::spinFor(20);
    EXPECT_EQ(reports.size(), before + 1);
    EXPECT_EQ(reports.back(), Rect(0, 190, 10, 10)) << "also when nothing moved";

    capture->setForceRecaptureID(capture->forceRecaptureID());
    testing::spinFor(20);
    EXPECT_EQ(reports.size(), before + 1) << "the same identifier is no update";

    // A replaced reporter gets the next report.
    std::vector<Rect> other;
    // Swapping the callback must move later reports to the new list and leave the old count as it
    // was.
    capture->setFrameChanged([&other](const Rect& frame) { other.push_back(frame); });
    capture->setForceRecaptureID(Uuid::generate());
    testing::spinFor(20);
    EXPECT_EQ(reports.size(), before + 1);
    EXPECT_EQ(other.size(), 1u);
}

TEST_F(FrameCapture, AReportDueAfterTheViewIsGoneIsDropped) {
    auto* capture = new FrameCaptureView(recorder(), &window);
    capture->setForceRecaptureID(Uuid::generate());
    reports.clear();
    // Deleted while the recapture is still pending; a report that outlived the view would land in
    // the list during the spin. Deleting a child also removes it from its parent, so the window
    // does not delete it again.
    delete capture;
    testing::spinFor(20);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace wharfside
