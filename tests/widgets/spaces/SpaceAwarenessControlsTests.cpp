/*
 * Drives the runtime controls of a shown Space Awareness widget through
 * spaceAwarenessRuntimeAction and checks their JSON answers and what reaches the applications, the
 * window service and the configuration. The fixture wires a real data source to simulated
 * services, makes it the shared one and runs background and main-thread work inline. An action
 * looks its item up among those last stored for the widget with setVisibleItems, so a test calls
 * show() before it expects one to succeed. Refusals arrive as MCPHostError and are compared by
 * message.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../../dock/DockViewTestSupport.h"
#include "bridge/MCPHostError.h"
#include "dock/window/CustomWindow.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimDockWindow.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {
namespace {

using bridge::JSONValue;
using Kind = DockItemActivationResult::Kind;

// The window service as a test scripts it: its answer to a click, its cached windows, and what it
// was asked.
class ScriptedSpaceWindows final : public AppWindowToggleService {
  public:
    using AppWindowToggleService::AppWindowToggleService;

    // Records the request and the pid it was meant for, with 0 for no running application, and
    // gives the scripted answer without touching a window. Both lists grow together, so the same
    // index in each belongs to the same click.
    DockItemActivationResult handleDockItemActivation(const std::optional<platform::RunningApplication>& app,
                                                      const DockItemActivationRequest& request) override {
        requests.push_back(request);
        clicked.push_back(app ? app->pid : 0);
        return answer;
    }
    // Gives the same windows whichever application is asked about.
    std::vector<PreviewWindowDescriptor> cachedPreviewWindows(const platform::RunningApplication&) override {
        return windows;
    }
    // Accepts any window, so when focusing an unknown one is refused, the refusal comes from the
    // caller's own check.
    bool focusPreviewWindow(const PreviewWindowDescriptor& window,
                            const platform::RunningApplication& app) override {
        focused.emplace_back(window.windowID, app.pid);
        return true;
    }

    DockItemActivationResult answer{Kind::focusedWindow, 7};
    std::vector<PreviewWindowDescriptor> windows;
    std::vector<DockItemActivationRequest> requests;
    std::vector<int> clicked;
    std::vector<std::pair<std::uint32_t, int>> focused;
};

// Every snapshot finds what the test set.
class FixedSpaceSnapshot final : public SpaceAwarenessSnapshotting {
  public:
    SpaceFetchResults fastSnapshot(const SpaceAwarenessSnapshotRequest&) override { return results; }
    SpaceFetchResults legacySnapshot(const SpaceAwarenessSnapshotRequest&) override { return results; }
    SpaceFetchResults results;
};

// A shown Space Awareness widget in a dock, with two applications: Mail (running, process 41) and
// Notes (whose process is unknown to the widget).
class SpaceControls : public ::testing::Test {
  protected:
    // Builds the parts in the order they depend on each other: services and applications, the data
    // source over them, then dock and window. The snapshot's result comes last because its key is
    // worked out from the dock.
    SpaceControls() {
        f.services.windowToggle = &windows;
        for (const char* name : {"mail", "notes"})
            installed.push_back({std::string("org.") + name + ".desktop",
                                 name,
                                 "",
                                 "true",
                                 "",
                                 {},
                                 "/apps/org." + std::string(name) + ".desktop"});
        f.applications.setInstalled(installed);
        f.applications.startRunning(running(41, "org.mail"));
        f.applications.startRunning(running(52, "org.notes"));
        SpaceAwarenessDataSource::Collaborators c;
        c.scheduler = &f.scheduler;
        c.applications = &f.applications;
        c.snapshot = snapshot;
        // Minimized applications are kept only while windows can be read.
        accessibility.trusted = true;
        c.accessibility = &accessibility;
        // Both hand-overs run the work in place, so a refresh that has started is finished, with
        // its result taken in, before the call returns.
        c.runInBackground = [](std::function<void()> work) { work(); };
        c.runOnMain = [](std::function<void()> work) { work(); };
        // The fixed snapshot keeps no record, so refreshes are counted from the trace. Only manual
        // ones count, which leaves out the initial one that widgetDidAppear starts.
        c.trace = [this](const std::string& line) {
            if (line.starts_with("[spaceAwareness.refreshStart]") &&
                line.find("trigger=manual") != std::string::npos)
                ++manualRefreshes;
        };
        source = std::make_unique<SpaceAwarenessDataSource>(std::move(c));
        SpaceAwarenessDataSource::setShared(source.get());
        source->widgetDidAppear();
        dock = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
        window = CustomWindow::create(Rect(0, 0, 200, 100), dock, factory, f.context);
        delegate.primaryWindows = {window};
        // Mail runs: what a refresh finds keeps it among the minimized applications.
        snapshot->results[source->contextKey(*dock)].runningProcessIDs = {41};
    }
    // The shared pointer is cleared while the source still lives: setShared got a raw pointer, and
    // the members are destroyed only after this body has run.
    ~SpaceControls() override {
        window->close();
        delegate.primaryWindows.clear();
        SpaceAwarenessDataSource::setShared(nullptr);
    }

    // The desktop id carries the .desktop suffix, while the items' bundle identifier, such as
    // org.mail, does not.
    static platform::RunningApplication running(int pid, const std::string& id) {
        platform::RunningApplication app;
        app.pid = pid;
        app.desktopId = id + ".desktop";
        app.name = id;
        return app;
    }
    // The click test expects this window number back in its request, so the two must change
    // together.
    static SpaceAwarenessItem item(const std::string& name, std::optional<std::int32_t> pid) {
        SpaceAwarenessItem item;
        item.id = Uuid::generate();
        item.stableID = "org." + name;
        item.name = name;
        item.path = "/apps/org." + name + ".desktop";
        item.bundleID = item.stableID;
        item.processIdentifier = pid;
        item.preferredWindowNumber = 0x1400007;
        return item;
    }
    // Notes gets no pid although process 52 runs, which gives the tests a tile whose process the
    // widget does not know.
    void show() { source->setVisibleItems(widget.id, {item("mail", 41), item("notes", std::nullopt)}); }

    // Takes the parameters by value, so an object used for two calls, like the one in the focus
    // checks, stays intact.
    JSONValue perform(const std::string& action, JSONValue::Object parameters = {}) {
        return spaceAwarenessRuntimeAction(
            {action, std::move(parameters), dock->id(), AnyDockWidget(widget), window, &f.context});
    }
    // Turns a refusal into its message, after checking that its code is invalid_argument. Any
    // other exception passes through and fails the test. An action that succeeds gives "(no
    // failure)", which equals none of the expected messages.
    std::string failure(const std::string& action, JSONValue::Object parameters = {}) {
        try {
            perform(action, std::move(parameters));
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            return error.message();
        }
        return "(no failure)";
    }
    static JSONValue::Object of(const std::string& id) { return {{"live_id", JSONValue::string(id)}}; }

    // Declared first and so destroyed last, after the delegate, the window service and the data
    // source that were built over its parts.
    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    ScriptedSpaceWindows windows{f.applications};
    std::vector<platform::InstalledApplication> installed;
    platform::SimAccessibilityManager accessibility;
    std::shared_ptr<FixedSpaceSnapshot> snapshot = std::make_shared<FixedSpaceSnapshot>();
    std::unique_ptr<SpaceAwarenessDataSource> source;
    platform::SimDockWindowFactory factory;
    std::shared_ptr<DockState> dock;
    std::shared_ptr<CustomWindow> window;
    SpaceAwarenessWidget widget{Uuid::generate(), {}};
    int manualRefreshes = 0;
};

TEST_F(SpaceControls, ListsWhatTheWidgetShowsOnlyOnceItIsShown) {
    // The source is shared and counts a widget already, but nothing is stored for this widget's id
    // until show().
    EXPECT_EQ(failure("list_items"), "Show the widget before using runtime controls");
    show();
    const JSONValue listed = perform("list_items");
    ASSERT_TRUE(listed.arrayValue());
    ASSERT_EQ(listed.arrayValue()->size(), 2u);
    EXPECT_EQ(listed.arrayValue()->front().text(),
              R"({"live_id":"org.mail","name":"mail","path":"/apps/org.mail.desktop"})");
    // The widget is shown but has no such tile, which gives another message than a widget that is
    // not shown.
    EXPECT_EQ(failure("live_reveal", of("org.gimp")), "Space Awareness item no longer visible");
    perform("live_reveal", of("org.notes"));
    // Revealing needs only the item's path, so it works for Notes without a known process.
    EXPECT_EQ(f.applications.revealed(), (std::vector<std::filesystem::path>{"/apps/org.notes.desktop"}));
    SpaceAwarenessDataSource::setShared(nullptr);
    EXPECT_EQ(failure("list_items"), "Show the widget before using runtime controls")
        << "without the program's data source";
}

TEST_F(SpaceControls, HidingTwiceKeepsOneRecordAndStoresEachTime) {
    show();
    // Plays the program's part by writing the stored configuration back into the widget. Without
    // it the second round would start with no hidden item, and a duplicate could not show up.
    delegate.onWidgetConfigurationUpdate = [this](const std::any& configuration, const Uuid&, const Uuid&) {
        widget.configuration = std::any_cast<SpaceAwarenessConfiguration>(configuration);
    };
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(perform("hide_live_item", of("org.mail")).text(), R"({"submitted":"hide_live_item"})");
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 2u);
    EXPECT_EQ(widget.configuration.hiddenItems,
              (std::vector<SpaceAwarenessHiddenItem>{{"org.mail", "mail"}}));
    EXPECT_EQ(delegate.widgetConfigurationUpdates.back().dock, dock->id());
    // The new configuration is stored through the delegate, so without one the action is refused
    // instead of being reported as submitted.
    f.context.delegate = nullptr;
    EXPECT_EQ(failure("hide_live_item", of("org.mail")), "Wharfside is not ready");
    f.context.delegate = &delegate;
}

TEST_F(SpaceControls, QuitNeedsTheTilesOwnProcessAndNeverForces) {
    show();
    const std::string changed =
        "The visible application's process changed. Refresh the widget before requesting Quit again.";
    EXPECT_EQ(failure("live_quit", of("org.notes")), changed) << "its process is unknown, though it runs";
    // The tile holds 40 while Mail runs as 41; going by the identifier alone would quit a process
    // the tile does not stand for.
    source->setVisibleItems(widget.id, {item("mail", 40)});
    EXPECT_EQ(failure("live_quit", of("org.mail")), changed) << "another process";
    source->setVisibleItems(widget.id, {item("mail", 41)});
    // Submitted, where hiding says completed: quitting is only asked for, and the test ends the
    // process itself below.
    EXPECT_EQ(perform("live_quit", of("org.mail")).text(), R"({"submitted":"live_quit"})");
    EXPECT_EQ(f.applications.quitRequests(), std::vector<int>{41});
    EXPECT_TRUE(f.applications.terminations().empty());
    f.applications.stopRunning(41);
    EXPECT_EQ(failure("live_hide", of("org.mail")), "Application is no longer running");
}

TEST_F(SpaceControls, WindowsComeFromTheCacheAndOnlyListingAsksForNoRefresh) {
    show();
    // One window for each title rule: blanks around a title, no title, and a title on a minimized
    // window.
    PreviewWindowDescriptor inbox, unnamed, draft;
    inbox.windowID = 7;
    inbox.title = "  Inbox \n";
    inbox.state.isFocused = true;
    unnamed.windowID = 8;
    unnamed.state.isMinimized = true;
    draft.windowID = 9;
    draft.title = "Draft";
    draft.state.isMinimized = true;
    windows.windows = {inbox, unnamed, draft};
    const int before = manualRefreshes;
    // The title is trimmed to "Inbox"; a minimized window gets " (Minimized)" after its title, or
    // "Minimized Window" when it has none. The last raw string needs the delimiter j because a
    // closing bracket followed by a quote occurs inside it.
    EXPECT_EQ(perform("list_windows", of("org.mail")).text(),
              R"([{"focused":true,"title":"Inbox","window_id":7},)"
              R"({"focused":false,"title":"Minimized Window","window_id":8},)"
              R"j({"focused":false,"title":"Draft (Minimized)","window_id":9}])j");
    EXPECT_EQ(manualRefreshes, before);
    JSONValue::Object focus = of("org.mail");
    focus["window_id"] = JSONValue::number(9);
    EXPECT_EQ(perform("focus_window", focus).text(), R"({"submitted":"focus_window"})");
    EXPECT_EQ(windows.focused, (std::vector<std::pair<std::uint32_t, int>>{{9, 41}}));
    focus["window_id"] = JSONValue::number(10);
    EXPECT_EQ(failure("focus_window", focus), "Window is no longer available") << "not among the cached ones";
    EXPECT_EQ(perform("live_hide", of("org.mail")).text(), R"({"completed":"live_hide"})");
    EXPECT_EQ(f.applications.hidden(), std::vector<int>{41});
    // One refresh for focusing window 9 and one for hiding; the refused focus on window 10 started
    // none.
    EXPECT_EQ(manualRefreshes, before + 2) << "focus and hide refresh";
}

TEST_F(SpaceControls, AClickActsOnTheItemsWindowOnThisDesktopAndKeepsAnUnnamedToggle) {
    show();
    widget.configuration.leftClickAction = SpaceAwarenessLeftClickAction::toggleWindowState;
    // A result without a window number is written as the bare kind; the later one with 12 reads
    // focusedWindow(12).
    windows.answer = {Kind::toggledWindow, std::nullopt};
    const int before = manualRefreshes;
    EXPECT_EQ(perform("live_click", of("org.mail")).text(),
              R"({"result":"toggledWindow","submitted":"live_click"})");
    ASSERT_EQ(windows.requests.size(), 1u);
    const DockItemActivationRequest& request = windows.requests[0];
    EXPECT_EQ(request.source, DockItemActivationSource::spaceAwareness);
    // The widget's left-click setting picks the behavior: toggleWindowState becomes
    // toggleMinimize, and moveWindowToFront keeps its name.
    EXPECT_EQ(request.behavior, DockItemActivationBehavior::toggleMinimize);
    EXPECT_EQ(request.preferredWindowNumber, 0x1400007);
    EXPECT_EQ(request.spacePolicy, DockItemSpacePolicy::preserveCurrentSpace);
    EXPECT_EQ(windows.clicked, std::vector<int>{41});
    const auto& retained = source->retainedMinimizedAppsByContext();
    // The toggle may have minimized the window, so the item is retained under the dock's context
    // key. It can outlast a refresh here because accessibility is trusted and the snapshot lists
    // 41 as running.
    const auto kept = retained.find(source->contextKey(*dock));
    ASSERT_NE(kept, retained.end());
    EXPECT_TRUE(kept->second.contains("org.mail"));
    EXPECT_EQ(manualRefreshes, before + 1);

    widget.configuration.leftClickAction = SpaceAwarenessLeftClickAction::moveWindowToFront;
    windows.answer = {Kind::focusedWindow, 12};
    // Unlike quitting, a click goes through for Notes although its tile holds no pid.
    EXPECT_EQ(*perform("live_click", of("org.notes"))["result"]->stringValue(), "focusedWindow(12)");
    EXPECT_EQ(windows.requests.back().behavior, DockItemActivationBehavior::moveWindowToFront);
    // A failed activation becomes an error, not a result text.
    windows.answer = {Kind::failed, std::nullopt};
    EXPECT_EQ(failure("live_click", of("org.mail")), "Native app activation failed");
}

}  // namespace
}  // namespace wharfside
