// The hover preview panel on a real X server: placed beside a bottom dock's icon, and neither showing
// it nor clicking into it moves the focus.
#include <QWidget>
#include <QWindow>

#include "DockOnXTest.h"
#include "dock/previews/DockHoverPreviewPanel.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {
namespace {

using testing::activeWindow;
using testing::runTool;
using testing::spinFor;
using testing::spinUntil;

// "Absolute upper-left X:" and "Y:" of xwininfo.
QPoint upperLeft(const std::string& info) {
    // A label that is not found reads as -1, so a failed or changed tool output shows up as a
    // mismatch in the comparison instead of a crash here. stoi skips the blanks between the colon
    // and the number.
    const auto read = [&info](const std::string& label) {
        const auto at = info.find(label);
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + label.size()));
    };
    return {read("Absolute upper-left X:"), read("Absolute upper-left Y:")};
}

class HoverPreviewPanelOnX : public testing::DockOnXTest {
  protected:
    // The window is closed before the base class spins the event loop, so what the closing sets
    // off is handled while the screens and the resolver still exist. window_ is null when the test
    // stopped before creating it.
    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        DockOnXTest::TearDown();
    }
    std::shared_ptr<DockState> state_;
    std::shared_ptr<CustomWindow> window_;
};

TEST_F(HoverPreviewPanelOnX, BesideABottomDocksIconWithoutTouchingTheFocus) {
    QWidget focused;
    focused.setWindowTitle("Focused window");
    focused.setGeometry(100, 100, 300, 200);
    focused.show();
    ASSERT_TRUE(
        spinUntil([&] { return focused.windowHandle() && focused.windowHandle()->isExposed(); }, 3000));
    runTool("xdotool", {"windowactivate", "--sync", QString::number(focused.winId())});
    // Only the start of the text has to be the id, so whatever follows the number does not matter.
    ASSERT_TRUE(spinUntil([&] { return activeWindow().find(std::to_string(focused.winId())) == 0; }, 3000))
        << activeWindow();
    const std::string active = activeWindow();

    // A dock along the bottom of the primary screen, an icon in it.
    DockStateServices services;
    services.screens = resolver_.get();
    state_ =
        std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock", services);
    const auto screen = screens_->mainScreen();
    ASSERT_TRUE(screen);
    // Rects here have y growing upward, so minY is the screen's bottom edge. The icon's centre
    // lies 120 + 24 = 144 points into the dock and the dock's own centre at 150, so centring on
    // the dock instead of the icon would be noticed.
    const Rect dockFrame(screen->frame.midX() - 150, screen->frame.minY(), 300, 64);
    window_ = CustomWindow::create(dockFrame, state_, factory_, context_);
    const Rect icon(dockFrame.minX() + 120, dockFrame.minY() + 8, 48, 48);

    // Both records are declared before the panel because its callbacks hold references to them.
    std::vector<bool> hovers;
    std::vector<DockHoverPreviewAction> actions;
    DockHoverPreviewContent content;
    content.appName = "Terminal";
    DockHoverPreviewWindow card;
    card.id = 42;
    card.title = "~/src";
    card.canClose = card.canMinimize = card.canMaximize = true;
    content.windows = {card};
    content.onWindowAction = [&actions](const DockHoverPreviewWindow&, DockHoverPreviewAction a) {
        actions.push_back(a);
    };
    content.onHoverChanged = [&hovers](bool inside) { hovers.push_back(inside); };
    DockHoverPreviewViewSettings settings;
    settings.previewWidth = 240;
    settings.previewHeight = 150;
    DockHoverPreviewPanel panel(std::make_unique<DockHoverPreviewContentView>(std::move(content), settings));

    const Point origin =
        DockHoverPreviewPanel::previewOrigin(*window_, DockOrientation::horizontal, icon, panel.size(), 12);
    // The origin is the panel's lower left corner: the icon ends 8 + 48 = 56 points above the
    // screen edge, so the panel starts at 68, clear of the 64 point dock.
    EXPECT_DOUBLE_EQ(origin.y, icon.maxY() + 12) << "12 points above the icon";
    EXPECT_DOUBLE_EQ(origin.x + panel.size().width / 2, icon.midX()) << "centred on the icon";
    panel.show(origin);
    ASSERT_TRUE(spinUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }, 3000));
    // The X server counts y downward from the top, so the panel's rectangle is converted before
    // its corner is compared.
    const QPoint expected = platform::ScreenGeometry::current().toQRect(Rect(origin, panel.size())).topLeft();
    const std::string info = runTool("xwininfo", {"-id", QString::number(panel.winId())});
    EXPECT_EQ(upperLeft(info), expected) << info;
    // A focus change that must not happen cannot be waited for, so a late one gets 300 ms to
    // arrive.
    spinFor(300);
    EXPECT_EQ(activeWindow(), active) << "showing the panel moved the focus";

    // A click on the card's picture reaches the content and leaves the focus where it was.
    const QPoint onCard = panel.content()->cards()[0]->mapToGlobal(QPoint(120, 75));
    runTool("xdotool", {"mousemove", QString::number(onCard.x()), QString::number(onCard.y())});
    ASSERT_TRUE(spinUntil([&] { return !hovers.empty() && hovers.back(); }, 3000)) << "the pointer is inside";
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return !actions.empty(); }, 3000));
    EXPECT_EQ(actions.front(), DockHoverPreviewAction::activate);
    spinFor(300);
    EXPECT_EQ(activeWindow(), active) << "clicking the panel moved the focus";
    EXPECT_FALSE(panel.isActiveWindow());

    panel.hide(0);
    EXPECT_FALSE(panel.isVisible());
    // The widget is hidden at once, but the server handles the unmapping in its own time, so its
    // answer is polled.
    EXPECT_TRUE(spinUntil(
        [&] {
            return runTool("xwininfo", {"-id", QString::number(panel.winId())}).find("IsUnMapped") !=
                   std::string::npos;
        },
        3000))
        << "a fade of 0 takes it away at once";
}

}  // namespace
}  // namespace wharfside
