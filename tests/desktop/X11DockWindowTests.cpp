#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <regex>
#include <thread>

#include "DesktopTestSupport.h"
#include "LateWindowManager.h"
#include "platform/OwnReservedSpaces.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11StackingWatch.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::contains;
using wharfside::testing::pointerReaches;
using wharfside::testing::runTool;
using wharfside::testing::spinFor;
using wharfside::testing::spinUntil;
using wharfside::testing::TempFolder;
using wharfside::testing::XServerTest;
using wharfside::testing::XSession;

struct ServerWindowState {
    int x = -1, y = -1, width = -1, height = -1;
    bool viewable = false;
};

// The window as the X server has it, read with xwininfo.
ServerWindowState serverState(std::uint32_t window) {
    const std::string info = runTool("xwininfo", {"-id", QString::number(window)});
    ServerWindowState state;
    auto number = [&](const char* label) {
        std::smatch match;
        const std::regex pattern(std::string(label) + R"(\s+(-?\d+))");
        return std::regex_search(info, match, pattern) ? std::stoi(match[1]) : -1;
    };
    state.x = number("Absolute upper-left X:");
    state.y = number("Absolute upper-left Y:");
    state.width = number("Width:");
    state.height = number("Height:");
    state.viewable = contains(info, "Map State: IsViewable");
    return state;
}

std::string property(std::uint32_t window, const char* name) {
    return runTool("xprop", {"-id", QString::number(window), name});
}

std::uint32_t windowOf(QWidget& widget) {
    return static_cast<std::uint32_t>(widget.winId());
}

void switchToDesktop(int desktop) {
    runTool("wmctrl", {"-s", QString::number(desktop)});
    ASSERT_TRUE(spinUntil([&] {
        return contains(runTool("xprop", {"-root", "_NET_CURRENT_DESKTOP"}), "= " + std::to_string(desktop));
    }));
}

class X11DockWindowTest : public XServerTest {
  protected:
    X11DockWindow dock{"Test Dock"};
};

TEST_F(X11DockWindowTest, ShowsAsAStickyDockAtTheFrameAskedForInGlobalCoordinates) {
    // A plain window beside it shows that switching desktops hides what is not on every desktop.
    QWidget ordinary;
    ordinary.setGeometry(900, 400, 200, 100);
    ordinary.show();
    dock.setFrame(Rect(100, 20, 600, 80));
    dock.show();
    const std::uint32_t id = dock.windowId();
    ASSERT_TRUE(
        spinUntil([&] { return serverState(id).viewable && serverState(windowOf(ordinary)).viewable; }));

    const ServerWindowState placed = serverState(id);
    EXPECT_EQ(placed.x, 100);
    EXPECT_EQ(placed.y, 1080 - 20 - 80);
    EXPECT_EQ(placed.width, 600);
    EXPECT_EQ(placed.height, 80);
    EXPECT_EQ(dock.frame(), Rect(100, 20, 600, 80));

    EXPECT_TRUE(contains(property(id, "_NET_WM_WINDOW_TYPE"), "= _NET_WM_WINDOW_TYPE_DOCK\n"));
    const std::string state = property(id, "_NET_WM_STATE");
    for (const char* expected :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        EXPECT_TRUE(contains(state, expected)) << state;
    // Sticky in the window manager's sense: on every desktop. Openbox says so through the desktop
    // number alone; managers that know the sticky state keep it in the list as well.
    EXPECT_TRUE(contains(property(id, "_NET_WM_DESKTOP"), "= 4294967295")) << property(id, "_NET_WM_DESKTOP");
    const bool stickyKnown = contains(runTool("xprop", {"-root", "_NET_SUPPORTED"}), "_NET_WM_STATE_STICKY");
    EXPECT_EQ(contains(state, "_NET_WM_STATE_STICKY"), stickyKnown) << state;

    switchToDesktop(2);
    EXPECT_TRUE(spinUntil([&] { return !serverState(windowOf(ordinary)).viewable; }));
    EXPECT_TRUE(serverState(id).viewable) << "the dock must stay on every desktop";
    switchToDesktop(0);

    dock.setFrame(Rect(0, 500, 300, 60));
    ASSERT_TRUE(spinUntil([&] { return serverState(id).y == 1080 - 500 - 60; }));
    EXPECT_EQ(serverState(id).x, 0);
    EXPECT_EQ(serverState(id).width, 300);
}

TEST_F(X11DockWindowTest, LevelAndWorkspaceChangesReachTheWindowManagerShownOrHidden) {
    dock.setFrame(Rect(0, 0, 400, 60));
    dock.show();
    const std::uint32_t id = dock.windowId();
    ASSERT_TRUE(spinUntil([&] { return serverState(id).viewable; }));

    dock.setLevel(WindowLevel::belowNormal);
    ASSERT_TRUE(spinUntil([&] { return contains(property(id, "_NET_WM_STATE"), "_NET_WM_STATE_BELOW"); }));
    EXPECT_FALSE(contains(property(id, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    dock.setLevel(WindowLevel::normal);
    ASSERT_TRUE(spinUntil([&] { return !contains(property(id, "_NET_WM_STATE"), "_NET_WM_STATE_BELOW"); }));
    EXPECT_FALSE(contains(property(id, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));

    dock.setOnAllWorkspaces(false);
    ASSERT_TRUE(spinUntil([&] { return contains(property(id, "_NET_WM_DESKTOP"), "= 0"); }));
    switchToDesktop(1);
    EXPECT_TRUE(spinUntil([&] { return !serverState(id).viewable; }));
    switchToDesktop(0);

    // The window manager forgets a withdrawn window's state; showing it again must bring it back.
    dock.hide();
    ASSERT_TRUE(spinUntil([&] { return !serverState(id).viewable; }));
    dock.setLevel(WindowLevel::aboveNormal);
    dock.setOnAllWorkspaces(true);
    dock.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(id).viewable; }));
    EXPECT_TRUE(contains(property(id, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(contains(property(id, "_NET_WM_DESKTOP"), "= 4294967295"));
}

TEST_F(X11DockWindowTest, ReservedSpaceShrinksTheVisibleFrameOfTheScreen) {
    TempFolder noDrm;
    QtScreens screens(noDrm.path());
    std::vector<ScreenChanges> reports;
    QObject::connect(&screens, &Screens::screensChanged,
                     [&](const ScreenChanges& changes) { reports.push_back(changes); });
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, 1920, 1080));

    dock.setFrame(Rect(200, 0, 1000, 80));
    dock.setReservedSpace(ReservedSpace{ScreenEdge::bottom, Rect(200, 0, 1000, 80)});
    dock.show();
    const std::uint32_t id = dock.windowId();
    EXPECT_TRUE(contains(property(id, "_NET_WM_STRUT_PARTIAL"), "= 0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 200, 1199"))
        << property(id, "_NET_WM_STRUT_PARTIAL");
    ASSERT_TRUE(spinUntil([&] { return screens.screens()[0].visibleFrame == Rect(0, 80, 1920, 1000); }));
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.back().changed.size(), 1u);
    EXPECT_EQ(reports.back().changed[0].visibleFrame, Rect(0, 80, 1920, 1000));
    EXPECT_EQ(reports.back().changed[0].frame, Rect(0, 0, 1920, 1080));

    dock.setReservedSpace(std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return screens.screens()[0].visibleFrame == Rect(0, 0, 1920, 1080); }));
    EXPECT_TRUE(contains(property(id, "_NET_WM_STRUT_PARTIAL"), "not found"));
}

TEST_F(X11DockWindowTest, OwnStripsStayInTheVisibleFramesOfOurScreens) {
    TempFolder noDrm;
    auto own = std::make_shared<OwnReservedSpaces>();
    QtScreens screens(noDrm.path(), nullptr, own);
    QtScreens plain(noDrm.path());
    X11DockWindow ours("Ours", {}, own);
    ours.setFrame(Rect(200, 0, 1000, 80));
    ours.setReservedSpace(ReservedSpace{ScreenEdge::bottom, Rect(0, 0, 1920, 80)});
    ours.show();
    ASSERT_TRUE(spinUntil([&] { return plain.screens()[0].visibleFrame == Rect(0, 80, 1920, 1000); }));
    EXPECT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, 1920, 1080));

    // Another window's strip still counts.
    dock.setFrame(Rect(0, 1040, 1920, 40));
    dock.setReservedSpace(ReservedSpace{ScreenEdge::top, Rect(0, 1040, 1920, 40)});
    dock.show();
    ASSERT_TRUE(spinUntil([&] { return plain.screens()[0].visibleFrame == Rect(0, 80, 1920, 960); }));
    EXPECT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, 1920, 1040));

    ours.setReservedSpace(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return plain.screens()[0].visibleFrame == Rect(0, 0, 1920, 1040); }));
    EXPECT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, 1920, 1040));
    dock.setReservedSpace(std::nullopt);
}

// Which top-level widget each mouse press reached.
class PressRecorder : public QObject {
  public:
    std::vector<QWidget*> pressed;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
                pressed.push_back(widget);
        return false;
    }
};

TEST_F(X11DockWindowTest, ClicksOutsideTheInputRegionReachTheWindowBeneath) {
    QWidget beneath;
    beneath.setGeometry(200, 200, 400, 200);
    beneath.show();
    // The same place in global coordinates: y = 1080 - 200 - 200.
    dock.setFrame(Rect(200, 680, 400, 200));
    dock.setInputRegion(std::vector<Rect>{Rect(0, 0, 200, 200)});
    dock.show();
    ASSERT_TRUE(spinUntil(
        [&] { return serverState(dock.windowId()).viewable && serverState(windowOf(beneath)).viewable; }));
    spinFor(100);
    PressRecorder recorder;
    qApp->installEventFilter(&recorder);

    // The click waits (a while at most) for the window it should reach: the window manager takes
    // a changed region onto the dock's frame when it gets to it.
    auto clickAt = [&](int x, int y, QWidget* expected) -> QWidget* {
        recorder.pressed.clear();
        runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
        pointerReaches(windowOf(*expected), 2000);
        runTool("xdotool", {"click", "1"});
        spinUntil([&] { return !recorder.pressed.empty(); }, 2000);
        return recorder.pressed.empty() ? nullptr : recorder.pressed.front();
    };
    EXPECT_EQ(clickAt(250, 300, dock.widget()), dock.widget()) << "inside the region";
    EXPECT_EQ(clickAt(550, 300, &beneath), &beneath) << "outside the region";

    dock.setInputRegion(std::vector<Rect>{});
    EXPECT_EQ(clickAt(250, 300, &beneath), &beneath) << "an empty region passes every click through";

    dock.setInputRegion(std::nullopt);
    EXPECT_EQ(clickAt(550, 300, dock.widget()), dock.widget()) << "no region takes every click";
    qApp->removeEventFilter(&recorder);
}

TEST_F(X11DockWindowTest, NeverTakesTheFocusNotEvenWhenPressed) {
    QProcess terminal;
    terminal.start("xterm", {"-T", "FocusedTerm", "-geometry", "60x20+600+100", "-e", "sleep", "60"});
    ASSERT_TRUE(terminal.waitForStarted());
    ASSERT_TRUE(spinUntil([&] { return wharfside::testing::windowTitled("FocusedTerm") != 0; }, 10000));
    const QString id = QString::number(wharfside::testing::windowTitled("FocusedTerm"));
    runTool("xdotool", {"windowactivate", "--sync", id});
    ASSERT_TRUE(spinUntil([&] { return wharfside::testing::activeWindow() == id.toStdString() + "\n"; }));

    dock.setFrame(Rect(100, 20, 400, 80));
    dock.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(dock.windowId()).viewable; }));
    // No input hint, and no offer of the focus to take: the "No Input" model of ICCCM.
    const std::string hints = property(dock.windowId(), "WM_HINTS");
    EXPECT_TRUE(contains(hints, "Client accepts input or input focus: False")) << hints;
    const std::string protocols = property(dock.windowId(), "WM_PROTOCOLS");
    EXPECT_TRUE(contains(protocols, "WM_DELETE_WINDOW")) << protocols;
    EXPECT_FALSE(contains(protocols, "WM_TAKE_FOCUS")) << protocols;

    PressRecorder recorder;
    qApp->installEventFilter(&recorder);
    runTool("xdotool", {"mousemove", "300", QString::number(1080 - 20 - 40)});
    ASSERT_TRUE(pointerReaches(windowOf(*dock.widget())));
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return !recorder.pressed.empty(); })) << "the press reaches the dock";
    ASSERT_TRUE(wharfside::testing::windowManagerCaughtUp(id.toUInt()));
    EXPECT_EQ(wharfside::testing::activeWindow(), id.toStdString() + "\n");
    EXPECT_FALSE(dock.widget()->isActiveWindow());
    qApp->removeEventFilter(&recorder);
    terminal.kill();
    terminal.waitForFinished();
}

// The window manager moves and resizes the window itself (as it does keeping a window on its screen):
// each change is told, the window's own are not, and the shape counts from the frame it ends with.
TEST_F(X11DockWindowTest, ChangesTheWindowManagerMakesAreToldAndTheShapeFollowsThem) {
    dock.setFrame(Rect(860, 0, 200, 100));
    dock.show();
    const std::uint32_t id = dock.windowId();
    ASSERT_TRUE(spinUntil([&] { return serverState(id).viewable; }));
    std::vector<Rect> told;
    dock.setFrameObserver([&] { told.push_back(dock.frame()); });
    dock.setFrame(Rect(900, 0, 120, 57));
    dock.setVisibleRegion(std::vector<Rect>{Rect(9, 0, 102, 57)});
    ASSERT_TRUE(spinUntil([&] { return serverState(id).width == 120; }));
    spinFor(300);
    EXPECT_TRUE(told.empty()) << "its own change";

    runTool("xdotool", {"windowsize", QString::number(id), "120", "80"});
    ASSERT_TRUE(spinUntil([&] { return !told.empty() && told.back().height() == 80; }));
    runTool("xdotool", {"windowmove", QString::number(id), "700", "1000"});
    ASSERT_TRUE(spinUntil([&] { return told.back().minX() == 700; }));
    EXPECT_EQ(dock.frame(), Rect(700, 0, 120, 80));
    // The region counts from the bottom-left corner, which the resize moved down.
    const std::string shape = runTool("xwininfo", {"-id", QString::number(id), "-shape"});
    EXPECT_TRUE(contains(shape, "Window shape extents:  102x57+9+23")) << shape;
}

// Which of two windows the window manager stacks higher, from its list bottom to top.
bool stackedAbove(std::uint32_t upper, std::uint32_t lower) {
    const std::string list = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const auto at = [&](std::uint32_t window) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", window);
        const std::regex pattern(std::string(hex) + "(,|$|\\s)");
        std::smatch match;
        return std::regex_search(list, match, pattern) ? match.position(0) : std::string::npos;
    };
    return at(upper) != std::string::npos && at(lower) != std::string::npos && at(upper) > at(lower);
}

// A window over another that lets the pointer through to it, as a dock's canvas over its dock window:
// the window manager raises the window a press lands on, and the owned one goes back above it.
TEST_F(X11DockWindowTest, AnOwnedWindowComesBackAboveItsOwnerAfterAPressOnTheOwner) {
    X11DockWindow owned{"Owned"};
    dock.setFrame(Rect(300, 300, 200, 60));
    owned.setFrame(Rect(280, 280, 240, 100));
    owned.setInputRegion(std::vector<Rect>{});
    owned.setOwner(&dock);
    dock.show();
    owned.show();
    // Something of ours the window manager is asked to change once the press is answered.
    QWidget bystander;
    bystander.setGeometry(1500, 100, 100, 100);
    bystander.show();
    ASSERT_TRUE(spinUntil([&] {
        return serverState(owned.windowId()).viewable && serverState(windowOf(bystander)).viewable &&
               stackedAbove(owned.windowId(), dock.windowId());
    }));
    // The window manager takes the owned window's empty input region onto its frame in its own time.
    runTool("xdotool", {"mousemove", "400", QString::number(1080 - 330)});
    ASSERT_TRUE(pointerReaches(dock.windowId()));
    PressRecorder recorder;
    qApp->installEventFilter(&recorder);
    for (const char* button : {"1", "3"}) {
        SCOPED_TRACE(std::string("button ") + button);
        recorder.pressed.clear();
        // The press comes with the pointer, as a touch screen's tap does.
        runTool("xdotool", {"mousemove", "1000", "100"});
        runTool("xdotool", {"mousemove", "400", QString::number(1080 - 330), "click", button});
        ASSERT_TRUE(spinUntil([&] { return !recorder.pressed.empty(); }));
        EXPECT_EQ(recorder.pressed.front(), dock.widget());
        ASSERT_TRUE(wharfside::testing::windowManagerCaughtUp(windowOf(bystander)));
        EXPECT_TRUE(stackedAbove(owned.windowId(), dock.windowId()))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    }
    qApp->removeEventFilter(&recorder);
}

// The window manager's stacking list, bottom to top.
std::vector<std::uint32_t> stackingList() {
    auto x = XConnection::open();
    if (!x) return {};
    return x->property32(x->root(), x->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

bool rightAbove(std::uint32_t upper, std::uint32_t lower) {
    const auto list = stackingList();
    const auto at = std::find(list.begin(), list.end(), lower);
    return at != list.end() && at + 1 != list.end() && at[1] == upper;
}

// Another program asks the window manager to raise the window, as a pager does.
void raiseAsAPager(std::uint32_t window) {
    auto x = XConnection::open();
    x->sendToWindowManager(window, x->atom("_NET_RESTACK_WINDOW"), {2, 0, XCB_STACK_MODE_ABOVE, 0, 0});
    x->flush();
}

// A dock's canvas over its dock window: whatever raises either, or moves the dock window to another
// layer, the canvas goes back right above it, over an ordinary window or under it as the dock window
// lies.
TEST_F(X11DockWindowTest, AWindowKeptAboveItsOwnerGoesBackRightAboveItWhateverRestacksEither) {
    auto stacking = std::make_shared<X11StackingWatch>();
    ASSERT_TRUE(stacking->restacks()) << "openbox restacks on request";
    X11DockWindow owner{"Owner", {}, {}, stacking};
    X11DockWindow owned{"Owned", {}, {}, stacking};
    owner.setFrame(Rect(300, 300, 200, 60));
    owned.setFrame(Rect(280, 280, 240, 100));
    owned.setOwner(&owner);
    QWidget bystander;
    bystander.setWindowTitle("Bystander");
    bystander.setGeometry(350, 650, 300, 200);
    bystander.show();
    owner.show();
    owned.show();
    const std::uint32_t ownerId = owner.windowId(), ownedId = owned.windowId(), otherId = windowOf(bystander);
    ASSERT_TRUE(spinUntil([&] { return serverState(otherId).viewable && rightAbove(ownedId, ownerId); }));

    struct Case {
        const char* what;
        WindowLevel level;
        std::function<void()> restack;
        // Whether the pair then lies over the bystander; none: either (the raise of a window that rests
        // at the back may be taken back).
        std::optional<bool> overOthers;
    };
    const std::string ownerText = std::to_string(ownerId), ownedText = std::to_string(ownedId);
    const auto tool = [](const char* name, std::vector<std::string> arguments) {
        QStringList list;
        for (const auto& a : arguments) list << QString::fromStdString(a);
        return [name, list] { runTool(name, list); };
    };
    // Asked of a window of its own, far from the others, the window manager tells when it has handled
    // what came before.
    QWidget probe;
    probe.setGeometry(1800, 20, 20, 20);
    probe.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(windowOf(probe)).viewable; }));
    // Holds, and still holds once the window manager has answered what was asked of it by then (the
    // watch's own restacks among it): a state passed through on the way does not count.
    const auto settles = [&](const std::function<bool()>& holds) {
        for (int look = 0; look < 3; ++look)
            if (spinUntil(holds) && wharfside::testing::windowManagerCaughtUp(windowOf(probe)) && holds())
                return true;
        return false;
    };
    const Case cases[] = {
        {"the owner raised by a tool", WindowLevel::aboveNormal, tool("xdotool", {"windowraise", ownerText}),
         true},
        {"the owner raised by a pager", WindowLevel::aboveNormal, [&] { raiseAsAPager(ownerId); }, true},
        {"the owner moved to another layer", WindowLevel::belowNormal,
         tool("wmctrl", {"-i", "-r", ownerText, "-b", "add,above"}), true},
        {"the owned raised over others while the owner rests at the back", WindowLevel::belowNormal,
         tool("xdotool", {"windowraise", ownedText}), false},
        {"the owner raised while it rests at the back", WindowLevel::belowNormal,
         tool("xdotool", {"windowraise", ownerText}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runTool("wmctrl", {"-i", "-r", QString::fromStdString(ownerText), "-b", "remove,above"});
        owner.setLevel(c.level);
        owned.setLevel(c.level);
        if (c.level == WindowLevel::belowNormal) {
            owner.lower();
            owned.raise();
        } else {
            owner.raise();
            owned.raise();
        }
        ASSERT_TRUE(settles([&] {
            return rightAbove(ownedId, ownerId) &&
                   stackedAbove(ownerId, otherId) == (c.level != WindowLevel::belowNormal);
        })) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        c.restack();
        EXPECT_TRUE(settles([&] { return rightAbove(ownedId, ownerId); }))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        if (c.overOthers) {
            EXPECT_EQ(stackedAbove(ownedId, otherId), *c.overOthers)
                << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        }
    }
    runTool("wmctrl", {"-i", "-r", QString::fromStdString(ownerText), "-b", "remove,above"});
}

// Stacked while hidden (a desktop widget dock sent to the back before its first showing), a window
// shows where it was put: the window manager's answer to restacking a window it does not manage yet
// would bring back the size the window had when it was made.
TEST_F(X11DockWindowTest, AWindowStackedWhileHiddenShowsAtTheFrameItWasGiven) {
    QWidget bystander;
    bystander.setGeometry(1500, 100, 100, 100);
    bystander.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(windowOf(bystander)).viewable; }));
    const Rect frame(500, 300, 264, 57);
    dock.setFrame(frame);
    dock.lower();
    // Whatever the window manager answers reaches the toolkit before the window shows.
    ASSERT_TRUE(wharfside::testing::windowManagerCaughtUp(windowOf(bystander)));
    XConnection::qt()->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(dock.frame(), frame) << "hidden";
    dock.show();
    const std::uint32_t id = dock.windowId();
    ASSERT_TRUE(spinUntil([&] { return serverState(id).viewable; }));
    ASSERT_TRUE(wharfside::testing::windowManagerCaughtUp(id));
    spinFor(200);
    const ServerWindowState placed = serverState(id);
    EXPECT_EQ(placed.x, 500);
    EXPECT_EQ(placed.y, 1080 - 300 - 57);
    EXPECT_EQ(placed.width, 264);
    EXPECT_EQ(placed.height, 57);
    EXPECT_EQ(dock.frame(), frame);
}

// Sent to the back while hidden and shown there (a desktop widget dock at start), an owner keeps what
// is kept above it at the back too: a press on that one, which raises it back above the owner, leaves
// both under an ordinary window over them.
TEST_F(X11DockWindowTest, AWindowKeptAboveAnOwnerSentBackWhileHiddenStaysAtTheBackWithIt) {
    auto stacking = std::make_shared<X11StackingWatch>();
    X11DockWindow owner{"Owner", {}, {}, stacking};
    X11DockWindow owned{"Owned", {}, {}, stacking};
    owner.setFrame(Rect(300, 300, 200, 60));
    owned.setFrame(Rect(280, 280, 240, 100));
    owned.setOwner(&owner);
    owner.setLevel(WindowLevel::belowNormal);
    owned.setLevel(WindowLevel::belowNormal);
    owner.lower();
    QWidget bystander;
    bystander.setWindowTitle("Bystander");
    bystander.setGeometry(250, 700, 300, 200);
    bystander.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(windowOf(bystander)).viewable; }));
    owner.show();
    owned.show();
    const std::uint32_t ownerId = owner.windowId(), ownedId = owned.windowId(), otherId = windowOf(bystander);
    const auto atTheBack = [&] { return rightAbove(ownedId, ownerId) && stackedAbove(otherId, ownedId); };
    ASSERT_TRUE(spinUntil(atTheBack)) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    owned.raise();
    spinFor(300);
    EXPECT_TRUE(spinUntil(atTheBack)) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
}

// Window managers that put a window in a frame of its whole rectangle, also one that starts after the
// windows were shown: a press goes to the window whose input shape holds it, through an owned window's
// pass-through part to its owner (a dock's canvas over its dock window), and through both to what
// lies beneath.
struct ManagerCase {
    const char* manager;
    bool startedAfter;
};

void PrintTo(const ManagerCase& c, std::ostream* out) {
    *out << c.manager << (c.startedAfter ? " started after" : "");
}

// The session's own window manager runs again after each test.
class X11DockWindowOtherManagers : public XServerTest {
  protected:
    void TearDown() override {
        if (XSession::shared().isRunning() && XSession::shared().windowManager() != "openbox") {
            EXPECT_TRUE(XSession::shared().useWindowManager("openbox"));
        }
    }
};

class X11DockWindowUnderWindowManagers : public X11DockWindowOtherManagers,
                                         public ::testing::WithParamInterface<ManagerCase> {};

TEST_P(X11DockWindowUnderWindowManagers, PressesReachTheWindowThatHoldsTheInputShape) {
    const ManagerCase c = GetParam();
    ASSERT_TRUE(XSession::shared().useWindowManager(c.startedAfter ? "" : c.manager));
    QWidget beneath;
    beneath.setGeometry(200, 200, 600, 200);
    beneath.show();
    X11DockWindow owner{"Owner"}, owned{"Owned"};
    // Both from y 200 to 400 on the screen; the owner takes its left half, the owned a strip in it.
    owner.setFrame(Rect(200, 680, 400, 200));
    owner.setInputRegion(std::vector<Rect>{Rect(0, 0, 200, 200)});
    owned.setFrame(Rect(200, 680, 600, 200));
    owned.setInputRegion(std::vector<Rect>{Rect(100, 0, 50, 200)});
    owned.setOwner(&owner);
    owner.show();
    owned.show();
    ASSERT_TRUE(spinUntil([&] {
        return serverState(owner.windowId()).viewable && serverState(owned.windowId()).viewable &&
               serverState(windowOf(beneath)).viewable;
    }));
    if (c.startedAfter) {
        ASSERT_TRUE(XSession::shared().useWindowManager(c.manager));
    }
    PressRecorder recorder;
    qApp->installEventFilter(&recorder);
    const auto pressAt = [&](int x, QWidget* expected) -> QWidget* {
        recorder.pressed.clear();
        runTool("xdotool", {"mousemove", QString::number(x), "300"});
        pointerReaches(windowOf(*expected), 2000);
        runTool("xdotool", {"click", "1"});
        spinUntil([&] { return !recorder.pressed.empty(); }, 2000);
        return recorder.pressed.empty() ? nullptr : recorder.pressed.front();
    };
    EXPECT_EQ(pressAt(250, owner.widget()), owner.widget()) << "the owner's part";
    EXPECT_EQ(pressAt(325, owned.widget()), owned.widget()) << "the owned window's part";
    EXPECT_EQ(pressAt(500, &beneath), &beneath) << "the owner's pass-through part";
    EXPECT_EQ(pressAt(700, &beneath), &beneath) << "the owned window's pass-through part";
    owned.setInputRegion(std::vector<Rect>{});
    EXPECT_EQ(pressAt(325, owner.widget()), owner.widget()) << "the owned window passing every press";
    owner.setInputRegion(std::nullopt);
    EXPECT_EQ(pressAt(500, owner.widget()), owner.widget()) << "the owner taking every press";
    qApp->removeEventFilter(&recorder);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11DockWindowUnderWindowManagers,
                         ::testing::Values(ManagerCase{"icewm", false}, ManagerCase{"fluxbox", false},
                                           ManagerCase{"openbox", true}, ManagerCase{"icewm", true}),
                         [](const auto& info) {
                             return std::string(info.param.manager) +
                                    (info.param.startedAfter ? "StartedAfter" : "");
                         });

// The frame a window manager nests the window in (IceWM: two levels) gets every shape the window
// gets, and none of that waits for the X server: with the server held still, shapes are set at once.
TEST_F(X11DockWindowOtherManagers, ShapesReachTheWindowManagersFrameWithoutWaitingForTheServer) {
    ASSERT_TRUE(XSession::shared().useWindowManager("icewm"));
    X11DockWindow nested{"Nested"};
    nested.setFrame(Rect(300, 300, 200, 60));
    nested.setVisibleRegion(std::vector<Rect>{Rect(10, 0, 180, 60)});
    nested.show();
    const std::uint32_t id = nested.windowId();
    ASSERT_TRUE(spinUntil([&] { return serverState(id).viewable; }));
    const auto frameShape = [&] {
        const std::uint32_t frame = wharfside::testing::topLevelOf(id);
        if (frame == 0 || frame == id) return std::string();
        return runTool("xwininfo", {"-id", QString::number(frame), "-shape"});
    };
    ASSERT_TRUE(spinUntil([&] { return contains(frameShape(), "Window shape extents:  180x60+10+0"); }))
        << frameShape();

    // As the program does: room for what is written while the server reads nothing (the window's
    // pictures among it), so that only a question to the server could hold the shapes up.
    XConnection::qt()->holdUnreadRequests(1 << 20);
    spinFor(200);
    const pid_t server = XSession::shared().serverProcess();
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // Should a shape wait after all, the server goes on after a while and the time shows it.
    std::atomic<bool> shaped = false;
    std::thread resume([server, &shaped] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!shaped && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(server, SIGCONT);
    });
    QElapsedTimer shaping;
    shaping.start();
    for (int step = 1; step <= 40; ++step) {
        nested.setVisibleRegion(std::vector<Rect>{Rect(step, 0, 200 - 2 * step, 60)});
        nested.setInputRegion(std::vector<Rect>{Rect(step, 0, 100, 60)});
    }
    const qint64 elapsed = shaping.elapsed();
    shaped = true;
    resume.join();
    EXPECT_LT(elapsed, 1000) << "setting shapes waited for the server";
    EXPECT_TRUE(spinUntil([&] { return contains(frameShape(), "Window shape extents:  120x60+40+0"); }))
        << frameShape();
}

// Under a window manager that answers late, the window's frame is the one last given, whatever
// answers to earlier ones come in between, and the window ends there: also when a frame is given again
// that the toolkit took from such an answer.
TEST_F(X11DockWindowOtherManagers, TheFrameIsTheOneLastGivenWhileTheWindowManagerAnswersLate) {
    ASSERT_TRUE(XSession::shared().useWindowManager(""));
    wharfside::testing::LateWindowManager manager(std::chrono::milliseconds(300));
    ASSERT_TRUE(manager.isManaging());
    X11DockWindow dock{"Late"};
    std::vector<Rect> told;
    dock.setFrameObserver([&] { told.push_back(dock.frame()); });
    const Rect made(0, 0, 200, 100), placed(150, 150, 200, 100), grown(150, 150, 200, 84),
        moved(400, 150, 200, 84);
    // Made, placed and shown at once; then resized as its content settles, before any answer came.
    dock.setFrame(made);
    dock.setFrame(placed);
    dock.show();
    dock.setFrame(grown);
    const auto serverHas = [&](const Rect& frame) {
        const auto state = serverState(dock.windowId());
        return state.viewable && state.x == frame.minX() && state.y == 1080 - frame.maxY() &&
               state.width == frame.width() && state.height == frame.height();
    };
    const auto settlesAt = [&](const Rect& frame) {
        bool kept = true;
        const bool there = spinUntil([&] {
            kept = kept && dock.frame() == frame;
            return serverHas(frame) &&
                   dock.widget()->geometry() == QRect(int(frame.minX()), int(1080 - frame.maxY()),
                                                      int(frame.width()), int(frame.height()));
        });
        spinFor(400);
        return there && kept && dock.frame() == frame && serverHas(frame);
    };
    EXPECT_TRUE(settlesAt(grown));
    for (const Rect& frame : told) EXPECT_EQ(frame, grown) << "a late answer was taken for the place";

    // Moved on and back: the toolkit takes the late answer to the first move for the window's frame.
    dock.setFrame(moved);
    spinFor(100);
    dock.setFrame(placed);
    ASSERT_TRUE(spinUntil([&] { return dock.widget()->geometry().x() == 400; })) << "no late answer seen";
    dock.setFrame(moved);
    EXPECT_TRUE(settlesAt(moved));
}

// The window manager comes, goes and is replaced after the watch was made: it restacks as soon as one
// that restacks runs, and an owned window goes back right above its owner after a raise of the owner.
TEST_F(X11DockWindowOtherManagers, AStackingWatchFollowsTheWindowManagerThatComesGoesAndIsReplaced) {
    ASSERT_TRUE(XSession::shared().useWindowManager(""));
    auto stacking = std::make_shared<X11StackingWatch>();
    X11DockWindow owner{"Owner", {}, {}, stacking};
    X11DockWindow owned{"Owned", {}, {}, stacking};
    owner.setFrame(Rect(300, 300, 200, 60));
    owned.setFrame(Rect(280, 280, 240, 100));
    owned.setOwner(&owner);
    owner.show();
    owned.show();
    ASSERT_TRUE(spinUntil([&] { return serverState(owned.windowId()).viewable; }));
    EXPECT_FALSE(stacking->restacks()) << "no window manager";
    for (const char* manager : {"openbox", "icewm", "", "openbox"}) {
        SCOPED_TRACE(std::string("window manager ") + manager);
        ASSERT_TRUE(XSession::shared().useWindowManager(manager));
        const bool restacks = *manager != 0;
        EXPECT_TRUE(spinUntil([&] { return stacking->restacks() == restacks; }, 3000));
        if (!restacks) continue;
        ASSERT_TRUE(spinUntil([&] { return rightAbove(owned.windowId(), owner.windowId()); }))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        runTool("xdotool", {"windowraise", QString::number(owner.windowId())});
        spinFor(200);
        EXPECT_TRUE(spinUntil([&] { return rightAbove(owned.windowId(), owner.windowId()); }))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    }
}

}  // namespace
}  // namespace wharfside::platform
