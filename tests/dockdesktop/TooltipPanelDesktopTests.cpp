// The tooltip window on a real X server: it takes neither the focus nor the pointer.
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "../desktop/DesktopTestSupport.h"
#include "dock/views/TooltipPanel.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {
namespace {

using testing::activeWindow;
using testing::pointerReaches;
using testing::runTool;
using testing::spinFor;
using testing::spinUntil;

// Counts mouse presses, so the test can tell that a click sent by the X server arrived here and
// how many arrived.
class PressCounter final : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class TooltipPanelOnX : public testing::XServerTest {};

TEST_F(TooltipPanelOnX, AShownTooltipLeavesTheFocusAloneAndLetsClicksThrough) {
    PressCounter below;
    below.setWindowTitle("Below the tooltip");
    below.setGeometry(300, 300, 400, 200);
    below.show();
    ASSERT_TRUE(spinUntil([&] { return below.windowHandle() && below.windowHandle()->isExposed(); }, 3000));
    const QString id = QString::number(below.winId());
    runTool("xdotool", {"windowactivate", "--sync", id});
    ASSERT_TRUE(spinUntil([&] { return activeWindow() == std::to_string(below.winId()) + "\n"; }, 3000))
        << activeWindow();
    // Remembered after activation has settled; the checks after showing the tooltip and after the
    // click both compare against it.
    const std::string focused = activeWindow();

    TooltipPanel panel({"Documents", std::nullopt, {1, 1, 1, 1}});
    // Its bottom-left corner, global and y up, over the middle of the window below.
    const QRect top = QRect(QPoint(450, 380), panel.QWidget::size());
    panel.show(platform::ScreenGeometry::current().toGlobal(top).origin);
    ASSERT_TRUE(spinUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }, 3000));
    // Qt counts y downwards, show() takes a y-up point: getting the same corner back proves the
    // two conversions cancel out.
    EXPECT_EQ(panel.pos(), top.topLeft());
    const std::string info = runTool("xwininfo", {"-id", QString::number(panel.winId())});
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;
    // A focus change would arrive from the window manager some time later, so the test waits
    // before it checks that none came.
    spinFor(300);
    EXPECT_EQ(activeWindow(), focused) << "showing the tooltip moved the focus";
    EXPECT_FALSE(panel.isActiveWindow());

    const QPoint middle = top.center();
    runTool("xdotool", {"mousemove", QString::number(middle.x()), QString::number(middle.y())});
    ASSERT_TRUE(pointerReaches(static_cast<std::uint32_t>(below.winId())))
        << "the pointer over the tooltip belongs to the window below";
    runTool("xdotool", {"click", "1"});
    // The click passes through the server and the event queue, hence the wait; the count must
    // reach one.
    EXPECT_TRUE(spinUntil([&] { return below.presses == 1; }, 3000));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(activeWindow(), focused);

    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace wharfside
