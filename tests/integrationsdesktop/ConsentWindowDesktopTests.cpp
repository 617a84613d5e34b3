/*
 * Puts the access question on a real X server and checks it from outside the program, reading
 * window properties with xprop, changing workspace with wmctrl and sending keys and clicks with
 * xdotool. The fixture joins the X server with the provider service's world and hands the service
 * a real window controller. ask() raises a question, and the test then compares what X reports
 * with what the service and the returned answer say. X and the window manager work on their own
 * time, so effects are polled for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "../desktop/DesktopTestSupport.h"
#include "../integrations/ProviderServiceWorld.h"
#include "integrations/ParleyConsentView.h"
#include "integrations/ParleyConsentWindowController.h"
#include "platform/linux/X11WindowActions.h"

namespace wharfside::testing {
namespace {

const parley::AppIdentity kViewer{"com.example.viewer", "TEAM123456"};

std::string property(QWidget& window, const char* name) {
    return runTool("xprop", {"-id", QString::number(window.winId()), name});
}

// wmctrl only asks the window manager to switch, so this waits until the root window reports the
// new desktop. A failed ASSERT leaves this helper, not the calling test.
void switchToDesktop(int desktop) {
    runTool("wmctrl", {"-s", QString::number(desktop)});
    ASSERT_TRUE(spinUntil([&] {
        return contains(runTool("xprop", {"-root", "_NET_CURRENT_DESKTOP"}), "= " + std::to_string(desktop));
    }));
}

bool onDesktop(QWidget& window, int desktop) {
    return contains(property(window, "_NET_WM_DESKTOP"), "= " + std::to_string(desktop));
}

class ConsentWindowOnX : public XServerTest, public ProviderServiceWorld {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the service is built.
        if (IsSkipped()) return;
        consentWindow = &window;
        make();
        started();
    }
    void TearDown() override {
        service.reset();
        // Deletions queued with deleteLater are carried out now, since no event loop follows to do
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<ApprovalResult> ask() {
        auto result = approve(request(kViewer, {"wharfside.docks.read", "wharfside.docks.observe"}));
        work.finishAll();
        EXPECT_TRUE(service->approvalPending());
        return result;
    }
    // The window manager sets both properties, so this holds only after it has taken the panel
    // over.
    bool managed(QWidget& panel) {
        return contains(property(panel, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE") &&
               onDesktop(panel, current());
    }
    static int current() {
        const std::string text = runTool("xprop", {"-root", "_NET_CURRENT_DESKTOP"});
        const auto at = text.find("= ");
        // "_NET_CURRENT_DESKTOP(CARDINAL) = 1" gives 1. Without a value the result is -1, which
        // matches no desktop.
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + 2));
    }

    // Declared before the controller that points to it, so it is destroyed after it.
    platform::X11WindowActions windows;
    ParleyConsentWindowController window{&windows};
};

TEST_F(ConsentWindowOnX, ThePanelStaysAboveOnTheUsersWorkspaceAndOnlyAClickAllows) {
    // The program's other windows are elsewhere; the question comes where the user is.
    QWidget settings;
    settings.setWindowTitle("Settings");
    settings.setGeometry(100, 100, 400, 300);
    settings.show();
    ASSERT_TRUE(spinUntil([&] { return contains(property(settings, "_NET_WM_DESKTOP"), "= 0"); }));
    switchToDesktop(1);

    const auto answer = ask();
    QWidget* panel = window.window();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(spinUntil([&] { return managed(*panel); }, 5000)) << property(*panel, "_NET_WM_STATE");
    EXPECT_TRUE(contains(property(*panel, "_NET_WM_NAME"), "\"Allow Access to Wharfside\""));
    EXPECT_TRUE(contains(property(*panel, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_TRUE(onDesktop(*panel, 1));
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == panel; }));
    // xdotool's keys go to the window with the X focus. If that were another window, the check
    // that keys grant nothing would pass without testing anything.
    ASSERT_TRUE(keyboardReaches(static_cast<std::uint32_t>(panel->winId())));

    // Keys typed while it has the keyboard grant nothing.
    for (const char* key : {"Return", "KP_Enter", "space"}) runTool("xdotool", {"key", key});
    // The absence of an effect cannot be polled for, so this waits a fixed time.
    spinFor(300);
    EXPECT_FALSE(answer->done());
    EXPECT_TRUE(service->approvalPending());
    EXPECT_TRUE(panel->isVisible());

    QPushButton* allow = window.content()->allowButton();
    const QPoint target = allow->mapToGlobal(allow->rect().center());
    runTool("xdotool", {"mousemove", "--sync", QString::number(target.x()), QString::number(target.y())});
    ASSERT_TRUE(pointerReaches(static_cast<std::uint32_t>(panel->winId())));
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return !service->approvalPending(); }));
    work.finishAll();
    ASSERT_TRUE(answer->done());
    EXPECT_FALSE(answer->outcome->error);
    EXPECT_EQ(service->status(), "Access saved. You can remove access here at any time.");
    EXPECT_FALSE(window.window());

    // A question shown again after the user moved on follows to the workspace they are on; Escape
    // refuses it.
    const auto next = ask();
    // The first panel is gone after its answer, so the pointer must be fetched again.
    panel = window.window();
    ASSERT_TRUE(spinUntil([&] { return managed(*panel); }, 5000));
    switchToDesktop(2);
    window.show(*service);
    ASSERT_TRUE(spinUntil([&] { return onDesktop(*panel, 2); })) << property(*panel, "_NET_WM_DESKTOP");
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == panel; }));
    ASSERT_TRUE(keyboardReaches(static_cast<std::uint32_t>(panel->winId())));
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(spinUntil([&] { return next->done(); }));
    EXPECT_EQ(next->failure(), parley::ParleyError::permissionDenied);
    EXPECT_FALSE(window.window());
}

}  // namespace
}  // namespace wharfside::testing
