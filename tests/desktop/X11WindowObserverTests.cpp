/*
 * Runs the window list, the mover, the observer and the list change signals against real windows
 * under a window manager. The fixture makes windows on a connection of its own and labels them
 * with a process id and a type, by which the services sort them. Changes are then made from
 * outside with xdotool and wmctrl, or directly on that connection, and the tests wait for the
 * matching state or notice. Observer notices are gathered by polling its descriptor and
 * dispatching, while list changes arrive as Qt signals counted during the spins. Absence can only
 * be shown by waiting a while and seeing nothing, which is why some steps take a fixed time.
 */
#include <poll.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <functional>

#include "DesktopTestSupport.h"
#include "platform/linux/X11WindowList.h"
#include "platform/linux/X11WindowListChanges.h"
#include "platform/linux/X11WindowMover.h"
#include "platform/linux/X11WindowObserver.h"
#include "platform/linux/X11WindowReader.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinFor;
using wharfside::testing::spinUntil;
using wharfside::testing::XServerTest;

// Windows of this test process on a connection of its own, declared with our process id and a
// type, and the services under test.
class X11WindowServicesTest : public XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        // The base class's skip does not end this function, so the connection is opened only when
        // the test really runs.
        if (IsSkipped()) return;
        x = XConnection::open();
        ASSERT_TRUE(x);
    }
    void TearDown() override {
        // Windows are destroyed by hand because the X server outlives a single test, and leftovers
        // would show up in the next test's lists.
        if (x)
            for (const auto window : created) xcb_destroy_window(x->raw(), window);
        if (x) x->flush();
    }
    // Makes and maps a window, and returns once the reader lists it under this process with a
    // frame, so callers can use it at once. The wait is an EXPECT because ASSERT cannot be used in
    // a function that returns a value; on a timeout the test is marked failed but goes on with the
    // handle.
    WindowHandle makeWindow(const char* type, int width = 300, int height = 200) {
        const xcb_window_t window = xcb_generate_id(x->raw());
        xcb_create_window(x->raw(), XCB_COPY_FROM_PARENT, window, x->root(), 200, 200, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Process id and type are set before the window is mapped, since the window manager looks
        // at the type when it takes the window over.
        x->setProperty32(window, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                         {static_cast<std::uint32_t>(::getpid())});
        x->setProperty32(window, x->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {x->atom(type)});
        xcb_map_window(x->raw(), window);
        x->flush();
        created.push_back(window);
        EXPECT_TRUE(spinUntil([&] {
            const auto mine = reader.windows(::getpid());
            return mine && std::find(mine->begin(), mine->end(), window) != mine->end() &&
                   reader.topLeftFrame(window).has_value();
        }));
        return window;
    }
    // Takes a fresh list and points into it. The list is held in a static that the next call
    // overwrites, so a returned pointer is good only until listed() is called again. Null means
    // either that the window is not listed or that the list could not be read.
    const ListedWindow* listed(WindowHandle window) {
        static std::optional<std::vector<ListedWindow>> last;
        last = list.onScreenWindows();
        if (!last) return nullptr;
        for (const auto& entry : *last)
            if (entry.window == window) return &entry;
        return nullptr;
    }

    std::unique_ptr<XConnection> x;
    std::vector<xcb_window_t> created;
    X11WindowReader reader;
    X11WindowList list;
    X11WindowMover mover;
};

TEST_F(X11WindowServicesTest, TheListShowsWindowsOnScreenWithTheirLevelAndFrame) {
    const auto normal = makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    const auto utility = makeWindow("_NET_WM_WINDOW_TYPE_UTILITY");
    const auto dock = makeWindow("_NET_WM_WINDOW_TYPE_DOCK");
    // This pointer is used up before the next call of listed() below, which would leave it
    // dangling.
    const ListedWindow* entry = listed(normal);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->pid, ::getpid());
    EXPECT_EQ(entry->layer, 0);
    EXPECT_EQ(entry->type, WindowType::normal);
    // No opacity property has been set yet, and that reads as no value rather than as 1.
    EXPECT_EQ(entry->alpha, std::nullopt);
    EXPECT_EQ(entry->topLeftFrame, reader.topLeftFrame(normal));
    ASSERT_TRUE(listed(utility));
    EXPECT_NE(listed(utility)->layer, 0);
    ASSERT_TRUE(listed(dock));
    EXPECT_EQ(listed(dock)->layer, 20);

    // Opacity is a 32-bit share of 0xffffffff, so 0x80000000 stands for one half.
    x->setProperty32(normal, x->atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, {0x80000000u});
    x->flush();
    ASSERT_TRUE(spinUntil([&] { return listed(normal) && listed(normal)->alpha; }));
    EXPECT_NEAR(*listed(normal)->alpha, 0.5, 0.001);

    runTool("wmctrl", {"-i", "-r", QString::number(normal), "-b", "add,above"});
    // The same window had layer 0 above; keeping it above the others moves it to 3 without a
    // change of type.
    ASSERT_TRUE(spinUntil([&] { return listed(normal) && listed(normal)->layer == 3; }));

    // Minimised, it is no longer on screen.
    runTool("xdotool", {"windowminimize", QString::number(normal)});
    EXPECT_TRUE(spinUntil([&] { return !listed(normal); }));
}

TEST_F(X11WindowServicesTest, TheMoverPlacesTheFrameWithItsDecorations) {
    const auto window = makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    // The size asked for is that of the whole frame, title bar included, and the reader has to
    // report the same 420 by 260.
    ASSERT_TRUE(mover.setFrameSize(window, Size{420, 260}));
    ASSERT_TRUE(spinUntil([&] {
        return reader.topLeftFrame(window) && reader.topLeftFrame(window)->size == Size{420, 260};
    })) << reader.topLeftFrame(window).value_or(Rect()).width()
        << " x " << reader.topLeftFrame(window).value_or(Rect()).height();
    ASSERT_TRUE(mover.setFrameTopLeft(window, Point{150, 330}));
    // Compares position and size together, so a move that altered the size set before would fail.
    // A frame that cannot be read compares unequal and the wait goes on.
    EXPECT_TRUE(spinUntil([&] { return reader.topLeftFrame(window) == Rect(150, 330, 420, 260); }))
        << reader.topLeftFrame(window).value_or(Rect()).minX() << ", "
        << reader.topLeftFrame(window).value_or(Rect()).minY();
}

// Waits for the observer's next notifications, up to the time given.
std::vector<std::pair<std::string, ObservedElement>> notifications(X11WindowObserver& observer,
                                                                   int milliseconds = 3000) {
    std::vector<std::pair<std::string, ObservedElement>> seen;
    QElapsedTimer timer;
    timer.start();
    // Polls in slices of 50 ms and dispatches after each one, whether or not the poll reported
    // data. If nothing comes in the given time the result is empty, which the tests use to show
    // silence.
    while (timer.elapsed() < milliseconds) {
        pollfd entry{observer.fileDescriptor(), POLLIN, 0};
        ::poll(&entry, 1, 50);
        observer.dispatch([&](const std::string& name, const ObservedElement& element) {
            seen.emplace_back(name, element);
        });
        // Returns soon after the first notice, with one more round of at most 100 ms. A change
        // whose notices are spread wider is therefore split over several calls, and callers that
        // need a late notice call again and collect.
        if (!seen.empty()) {
            // Whatever belongs to the same change follows at once.
            ::poll(&entry, 1, 100);
            observer.dispatch([&](const std::string& name, const ObservedElement& element) {
                seen.emplace_back(name, element);
            });
            return seen;
        }
    }
    return seen;
}

bool includes(const std::vector<std::pair<std::string, ObservedElement>>& seen, const std::string& name,
              WindowHandle window) {
    // Notices about a whole process carry window 0, so callers pass 0 to look for those.
    return std::any_of(seen.begin(), seen.end(), [&](const auto& entry) {
        return entry.first == name && entry.second.window == window;
    });
}

TEST_F(X11WindowServicesTest, TheObserverReportsWhatHappensToTheWindowsOfAProcess) {
    const int pid = ::getpid();
    const auto window = makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    X11WindowObserver observer;
    ASSERT_GE(observer.fileDescriptor(), 0);
    // The observer for a process has to exist before notifications can be added for it; the last
    // registration below, for another process id, shows the failure otherwise.
    ASSERT_TRUE(observer.createObserver(pid));
    for (const char* name : WindowObserver::applicationNotifications)
        EXPECT_EQ(observer.addNotification(pid, 0, name), WindowObserver::Registration::success);
    for (const char* name : WindowObserver::windowNotifications)
        EXPECT_EQ(observer.addNotification(pid, window, name), WindowObserver::Registration::success);
    // This name was registered for the window in the loop above, so a second request is told apart
    // from both success and failure.
    EXPECT_EQ(observer.addNotification(pid, window, WindowObserver::windowMoved),
              WindowObserver::Registration::alreadyRegistered);
    EXPECT_EQ(observer.addNotification(pid, 0x7ffffff, WindowObserver::windowMoved),
              WindowObserver::Registration::failure);
    EXPECT_EQ(observer.addNotification(pid + 1, 0, WindowObserver::windowCreated),
              WindowObserver::Registration::failure)
        << "a process without an observer";

    runTool("xdotool", {"windowmove", QString::number(window), "40", "500"});
    auto seen = notifications(observer);
    EXPECT_TRUE(includes(seen, WindowObserver::windowMoved, window));
    // A pure move must not be reported as a resize as well.
    EXPECT_FALSE(includes(seen, WindowObserver::windowResized, window));

    runTool("xdotool", {"windowsize", QString::number(window), "333", "222"});
    EXPECT_TRUE(includes(notifications(observer), WindowObserver::windowResized, window));

    runTool("xdotool", {"windowminimize", QString::number(window)});
    EXPECT_TRUE(includes(notifications(observer), WindowObserver::windowMiniaturized, window));
    runTool("wmctrl", {"-i", "-a", QString::number(window)});
    seen = notifications(observer);
    // The second call runs only if the first batch lacks the notice, for the case that it comes
    // later than others of the same activation.
    EXPECT_TRUE(includes(seen, WindowObserver::windowDeminiaturized, window) ||
                includes(notifications(observer), WindowObserver::windowDeminiaturized, window));

    const auto second = makeWindow("_NET_WM_WINDOW_TYPE_DIALOG");
    // The observer's notices wait while makeWindow() spins, as nothing is dispatched until here.
    seen = notifications(observer);
    EXPECT_TRUE(includes(seen, WindowObserver::windowCreated, second));
    // Mapping a window causes several X events, but the creation may be told only once.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const auto& e) { return e.first == WindowObserver::windowCreated; }),
              1);

    // The window manager may or may not have given the new window the focus: give it, so that
    // activating the first window is a change. The focus notice may follow others of the raise.
    runTool("wmctrl", {"-i", "-a", QString::number(second)});
    // Takes in the notices of this activation and drops them, so that they are not mistaken for
    // those of the next one.
    notifications(observer, 500);
    runTool("wmctrl", {"-i", "-a", QString::number(window)});
    seen.clear();
    QElapsedTimer focusWait;
    focusWait.start();
    // Collects over several batches for up to about 3 seconds, because the focus notice may not be
    // in the first one.
    while (!includes(seen, WindowObserver::focusedWindowChanged, window) && focusWait.elapsed() < 3000)
        for (auto& entry : notifications(observer, 500)) seen.push_back(std::move(entry));
    EXPECT_TRUE(includes(seen, WindowObserver::focusedWindowChanged, window));
    EXPECT_FALSE(includes(seen, WindowObserver::mainWindowChanged, window)) << "one notice per focus change";

    xcb_destroy_window(x->raw(), window);
    x->flush();
    EXPECT_TRUE(includes(notifications(observer), WindowObserver::elementDestroyed, window));

    // Without its observer the process is no longer reported.
    observer.removeObserver(pid);
    // The second window still exists, so this move would be reported if the process were still
    // observed.
    runTool("xdotool", {"windowmove", QString::number(second), "60", "300"});
    EXPECT_TRUE(notifications(observer, 500).empty());
}

TEST_F(X11WindowServicesTest, TheObserverReportsTitlesAndAProcessWhoseWindowsAreAllHidden) {
    const int pid = ::getpid();
    const auto first = makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    const auto second = makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    X11WindowObserver observer;
    ASSERT_TRUE(observer.createObserver(pid));
    // Process-wide names are registered with window 0, and the loops after this add names on each
    // window too. The count further down checks that such double interest does not double the
    // notices.
    for (const char* name : WindowObserver::previewApplicationNotifications)
        EXPECT_EQ(observer.addNotification(pid, 0, name), WindowObserver::Registration::success) << name;
    for (const auto window : {first, second})
        for (const char* name : WindowObserver::previewWindowNotifications)
            EXPECT_EQ(observer.addNotification(pid, window, name), WindowObserver::Registration::success)
                << name;

    runTool("xdotool", {"set_window", "--name", "Renamed", QString::number(first)});
    EXPECT_TRUE(includes(notifications(observer), WindowObserver::titleChanged, first));

    // One window of two minimised: only that window; both: the process is hidden too.
    runTool("xdotool", {"windowminimize", QString::number(first)});
    auto seen = notifications(observer);
    EXPECT_TRUE(includes(seen, WindowObserver::windowMiniaturized, first));
    // The second window is still shown, so the process does not count as hidden yet.
    EXPECT_FALSE(includes(seen, WindowObserver::applicationHidden, 0));
    runTool("xdotool", {"windowminimize", QString::number(second)});
    // Cleared so that the count below sees only the second window's notice and not the one of the
    // first.
    seen.clear();
    // The notice of the hidden process may come in a later batch than that of the window, so
    // batches are added up until it appears.
    ASSERT_TRUE(spinUntil([&] {
        for (auto& entry : notifications(observer, 200)) seen.push_back(std::move(entry));
        return includes(seen, WindowObserver::applicationHidden, 0);
    }));
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const auto& e) { return e.first == WindowObserver::windowMiniaturized; }),
              1)
        << "a window's notice once, though asked for on the window and on its process";
    // Bringing back one of the two is enough for the process to count as shown; the first stays
    // minimised.
    runTool("wmctrl", {"-i", "-a", QString::number(second)});
    seen.clear();
    EXPECT_TRUE(spinUntil([&] {
        for (auto& entry : notifications(observer, 200)) seen.push_back(std::move(entry));
        return includes(seen, WindowObserver::applicationShown, 0);
    }));
    EXPECT_TRUE(includes(seen, WindowObserver::windowDeminiaturized, second));
}

TEST_F(X11WindowServicesTest, ListChangesComeFromTheWindowManagerAndOnlyForWhatTheListsShow) {
    X11WindowListChanges changes;
    // Both signals are only counted, since one action may cause several of them. The tests ask
    // whether there were any, not how many.
    int listed = 0, moved = 0;
    QObject::connect(&changes, &WindowListChanges::listChanged, [&] { ++listed; });
    QObject::connect(&changes, &WindowListChanges::windowMoved, [&] { ++moved; });
    // Gives stragglers 300 ms to arrive, then demands that the count stays the same for another
    // 400 ms. Besides settling the state it catches a service that keeps signalling by itself.
    const auto quiet = [&] {
        // Settled: nothing more arrives while nothing changes.
        spinFor(300);
        const int before = listed + moved;
        spinFor(400);
        return listed + moved == before;
    };
    ASSERT_TRUE(quiet());

    // Another process's window: listed, then followed.
    const xcb_window_t window = xcb_generate_id(x->raw());
    xcb_create_window(x->raw(), XCB_COPY_FROM_PARENT, window, x->root(), 200, 200, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Any id other than our own will do to make the window count as foreign; no process with it
    // has to exist.
    x->setProperty32(window, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                     {static_cast<std::uint32_t>(::getpid() + 1)});
    xcb_map_window(x->raw(), window);
    x->flush();
    // Registered for TearDown as well, in case the test stops before it destroys the window
    // itself.
    created.push_back(window);
    ASSERT_TRUE(spinUntil([&] { return listed > 0 && changes.followedWindows() == 1; }));
    // One of this process's own: listed, never followed.
    makeWindow("_NET_WM_WINDOW_TYPE_NORMAL");
    // Also lets the signals of the new window run out, so that they are not counted in the first
    // step below.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(changes.followedWindows(), 1u);

    // One action and which of the two signals it must cause. A flag that is false is checked too:
    // that signal must then not come at all.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool listChanges;
        bool moves;
    };
    const auto id = QString::number(window);
    // The steps run in this order on the same window and build on each other: when the other
    // desktop is shown, the window is already on every desktop and minimised.
    const Step steps[] = {
        {"a new title",
         [&] {
             runTool("xdotool", {"set_window", "--name", "Another title", id});
         },
         false, false},
        {"a user time",
         [&] {
             // Clients write this property again and again as the user types or clicks, so it must
             // not cause a new list.
             x->setProperty32(window, x->atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, {12345});
             x->flush();
         },
         false, false},
        {"moved",
         [&] {
             runTool("xdotool", {"windowmove", id, "400", "300"});
         },
         false, true},
        {"on every desktop",
         [&] {
             runTool("wmctrl", {"-i", "-r", id, "-b", "add,sticky"});
         },
         true, false},
        {"minimised",
         [&] {
             runTool("xdotool", {"windowminimize", id});
         },
         true, false},
        {"another desktop shown",
         [&] {
             runTool("wmctrl", {"-s", "1"});
         },
         true, false},
    };
    for (const Step& step : steps) {
        // The previous step ended quiet, so whatever is counted from here on belongs to this step.
        listed = moved = 0;
        step.act();
        // Waits only for signals that are expected. Steps without any go straight to quiet(),
        // whose first 300 ms give an unwanted signal the time to show up in the checks after it.
        if (step.listChanges || step.moves) {
            EXPECT_TRUE(spinUntil([&] {
                return (!step.listChanges || listed > 0) && (!step.moves || moved > 0);
            })) << step.name;
        }
        EXPECT_TRUE(quiet()) << step.name;
        // Compared in both directions: a missing signal fails and so does a surplus one, such as a
        // list change for a mere move.
        EXPECT_EQ(listed > 0, step.listChanges) << step.name;
        EXPECT_EQ(moved > 0, step.moves) << step.name;
    }

    // Gone: unlisted, and no longer followed.
    listed = 0;
    xcb_destroy_window(x->raw(), window);
    x->flush();
    // Taken out of the fixture's list, so that TearDown does not destroy it a second time.
    created.erase(std::find(created.begin(), created.end(), window));
    // Needs both the signal and the count back at 0. This process's own window still exists but
    // was never part of that count.
    EXPECT_TRUE(spinUntil([&] { return listed > 0 && changes.followedWindows() == 0; }));
}

}  // namespace
}  // namespace wharfside::platform
