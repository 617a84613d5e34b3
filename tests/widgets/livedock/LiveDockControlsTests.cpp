/*
 * Runs Live Dock actions through liveDockRuntimeAction against simulated services and checks both
 * the JSON answers and what the fakes recorded. The fixture publishes five tiles as one widget's
 * visible items in the shared LiveDockDataSource; perform then names a tile by its stable ID. A
 * refusal arrives as an MCPHostError, which failure turns into its message so that tests can
 * compare text. The shared source must be set before an action runs and cleared before the
 * fixture's source is destroyed.
 */
#include <gtest/gtest.h>

#include "../../dock/DockViewTestSupport.h"
#include "bridge/MCPHostError.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/livedock/LiveDockControls.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockWidget.h"

namespace wharfside {
namespace {

using bridge::JSONValue;

// A shown Live Dock widget with an application (running as process 41), a spacer, a folder, a file
// and a link; the window service answers every click by focusing window 7.
class LiveControlsTest : public ::testing::Test {
  protected:
    class FocusingWindows final : public AppWindowToggleService {
      public:
        using AppWindowToggleService::AppWindowToggleService;
        DockItemActivationResult handleDockItemActivation(
            const std::optional<platform::RunningApplication>& app,
            const DockItemActivationRequest& request) override {
            // Process 0 records a click that came with no running application, so a test can tell
            // it from a match such as 41.
            requests.emplace_back(request, app ? app->pid : 0);
            return {DockItemActivationResult::Kind::focusedWindow, 7};
        }
        std::vector<std::pair<DockItemActivationRequest, int>> requests;
    };

    LiveControlsTest() {
        f.services.windowToggle = &windows;
        entry = (folder / "org.mail.desktop").string();
        testing::writeApplicationEntry(entry, "Mail");
        // The installed record and the mail tile carry the same entry path, and the running
        // process has the record's desktop ID. That chain leads from a tile without a process to
        // process 41.
        f.applications.setInstalled({{"org.mail.desktop", "Mail", "", "true", "", {}, entry}});
        platform::RunningApplication mail;
        mail.pid = 41;
        mail.desktopId = "org.mail.desktop";
        f.applications.startRunning(mail);
        LiveDockDataSource::Collaborators c;
        c.scheduler = &f.scheduler;
        c.applications = &f.applications;
        c.launchDate = [](std::int32_t) { return std::optional<double>(); };
        // Both hand-offs run the work inline, so a fetch would finish within the call that started
        // it and no test has to wait for a thread.
        c.runInBackground = [](std::function<void()> work) { work(); };
        c.runOnMain = [](std::function<void()> work) { work(); };
        source = std::make_unique<LiveDockDataSource>(std::move(c));
        LiveDockDataSource::setShared(source.get());
        std::filesystem::create_directories(folder / "Projects");
        // The list is set directly, without widgetAppeared, so the tests work on exactly these
        // tiles. The mail tile has no process identifier although process 41 runs, which the quit
        // and click tests depend on.
        source->setVisibleItems(
            widget.id,
            {tile("org.mail", "Mail", entry, LiveDockItemType::application, {}),
             tile("spacer-1", "", "", LiveDockItemType::spacer),
             tile("projects", "Projects", (folder / "Projects").string(), LiveDockItemType::folder),
             tile("notes", "notes.txt", (folder / "notes.txt").string(), LiveDockItemType::file),
             tile("site", "Site", "https://example.org/", LiveDockItemType::url)});
    }
    // The body runs before the members are destroyed, so the shared pointer is cleared while the
    // source still exists.
    ~LiveControlsTest() override { LiveDockDataSource::setShared(nullptr); }

    static LiveDockItem tile(std::string stableID, std::string name, std::string path, LiveDockItemType type,
                             std::optional<std::int32_t> pid = {}) {
        LiveDockItem item;
        item.id = Uuid::generate();
        item.stableID = std::move(stableID);
        item.name = std::move(name);
        item.path = std::move(path);
        item.type = type;
        item.processIdentifier = pid;
        return item;
    }
    JSONValue perform(const std::string& action, const std::string& liveID = {}) {
        JSONValue::Object parameters;
        // An empty ID leaves the parameter out altogether, as list_items is called.
        if (!liveID.empty()) parameters["live_id"] = JSONValue::string(liveID);
        // The widget is wrapped anew on each call, so a configuration changed by a test reaches
        // the next action.
        return liveDockRuntimeAction(
            {action, parameters, Uuid::generate(), AnyDockWidget(widget), nullptr, &f.context});
    }
    std::string failure(const std::string& action, const std::string& liveID) {
        try {
            perform(action, liveID);
        } catch (const MCPHostError& error) {
            return error.message();
        }
        // An action that succeeds gives this text, so a missing refusal shows up as a mismatch;
        // other exception types pass through and fail the test.
        return "(no failure)";
    }

    testing::Folder folder;
    // Declared ahead of delegate, windows and source, which refer to its parts; members are
    // destroyed in reverse order, so it outlives them.
    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    FocusingWindows windows{f.applications};
    std::string entry;
    std::unique_ptr<LiveDockDataSource> source;
    LiveDockWidget widget{Uuid::generate(), {}};
};

TEST_F(LiveControlsTest, SpacersAreNeverListedAndEachKindAcceptsOnlyWhatItCanDo) {
    const JSONValue listed = perform("list_items");
    std::vector<std::string> kinds;
    for (const JSONValue& item : *listed.arrayValue()) kinds.push_back(*item["kind"]->stringValue());
    // Four kinds from five tiles: the spacer is left out and the others keep their order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"application", "folder", "file", "url"}));
    struct Case {
        const char* action;
        const char* liveID;
        const char* refusal;
    } refusals[] = {
        {"live_click", "spacer-1", "Live Dock item no longer visible"},
        {"live_reveal", "site", "URLs cannot be revealed in the file manager"},
        {"live_hide", "notes", "This live item is not an application"},
        {"live_quit", "org.mail",
         "The visible application's process changed. Refresh the widget before "
         "requesting Quit again."},
        {"focus_window", "org.mail", "Window is no longer available"},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(failure(c.action, c.liveID), c.refusal) << c.action << " " << c.liveID;
    EXPECT_TRUE(f.applications.quitRequests().empty()) << "an unknown process is never asked to quit";

    EXPECT_EQ(perform("live_click", "notes").text(), R"({"submitted":"live_click"})");
    EXPECT_EQ(f.applications.opened(), std::vector<std::string>{(folder / "notes.txt").string()});
    perform("live_click", "projects");
    // The folder's opening is checked only after pending work and events have run, unlike the
    // file's, which is recorded by the time perform returns.
    f.settle();
    testing::pumpEvents();
    EXPECT_EQ(f.openedInFileManager, std::vector<std::string>{(folder / "Projects").string()});
    // The tile stays in the visible list, so the click gets past the lookup and fails at opening
    // the folder.
    std::filesystem::remove(folder / "Projects");
    EXPECT_EQ(failure("live_click", "projects"), "Native folder opener failed");
    perform("live_reveal", "notes");
    // The count of one also shows that the refused reveal of the link recorded nothing.
    EXPECT_EQ(f.applications.revealed().size(), 1u);
}

TEST_F(LiveControlsTest, AClickFollowsTheDocksOwnLeftClickSettingAndHidingStoresOneRecord) {
    const JSONValue clicked = perform("live_click", "org.mail");
    EXPECT_EQ(clicked.text(), R"j({"result":"focusedWindow(7)","submitted":"live_click"})j");
    ASSERT_EQ(windows.requests.size(), 1u);
    EXPECT_EQ(windows.requests[0].second, 41) << "the running application matched by its entry";
    EXPECT_EQ(windows.requests[0].first.source, DockItemActivationSource::liveDock);
    EXPECT_EQ(windows.requests[0].first.spacePolicy, DockItemSpacePolicy::allowSwitchToTargetWindowSpace);

    // The tile is already hidden before the action. Hiding it again must still send one
    // configuration update, whose list keeps one record instead of two.
    widget.configuration.hiddenItems = {{"org.mail", "Mail", LiveDockItemType::application}};
    EXPECT_EQ(perform("hide_live_item", "org.mail").text(), R"({"submitted":"hide_live_item"})");
    ASSERT_EQ(delegate.widgetConfigurationUpdates.size(), 1u) << "stored although nothing was added";
    const auto stored =
        std::any_cast<LiveDockConfiguration>(delegate.widgetConfigurationUpdates[0].configuration);
    EXPECT_EQ(stored.hiddenItems.size(), 1u);
}

}  // namespace
}  // namespace wharfside
