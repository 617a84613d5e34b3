/*
 * Checks how windows and running applications become the items listed for a screen. A table covers
 * the rule that picks the screen keys of a single window. The other tests fill a simulated window
 * reader and a request, take a snapshot, change one of the two and take another, so every expected
 * list reflects the state at that moment. The log lines are collected as well, because their text
 * is part of what is checked.
 */
#include <gtest/gtest.h>

#include "platform/sim/SimWindowReader.h"
#include "widgets/spaces/SpaceAwarenessWindowSnapshot.h"

namespace wharfside {
namespace {

using platform::SimWindowReader;
using platform::WindowState;

TEST(SpaceAwarenessContextResolution, PlacesEachWindowWhereItShowsOrWhereItsDesktopShows) {
    using Keys = std::vector<std::string>;
    // Both screens show desktop 7, so a window on 7 matches A and B and the other inputs have to
    // narrow it down.
    const std::map<std::string, int> sevenOnBoth{{"A", 7}, {"B", 7}};
    // A window that is not minimized goes to its visible key; lacking one, its frame decides, but
    // only while the screens share their desktops. A minimized window starts from the keys whose
    // current desktop is among its spaces, narrowed to the visible key, else to the frame key, if
    // that is one of them. With {7} and both screens on 7, frame B gives B, and no frame gives A
    // and B. Without a match there is no key, even when the frame is known.
    struct Case {
        const char* name;
        bool minimized;
        std::optional<std::string> visible, frame;
        std::set<int> spaces;
        std::map<std::string, int> current;
        bool separate;
        Keys expected;
    } cases[] = {
        {"visible", false, "A", "B", {9}, {{"A", 9}, {"B", 7}}, true, {"A"}},
        {"shared desktops, frame", false, std::nullopt, "B", {}, {}, false, {"B"}},
        {"minimized, frame among matches", true, std::nullopt, "B", {7}, sevenOnBoth, false, {"B"}},
        {"minimized, no frame", true, std::nullopt, std::nullopt, {7}, sevenOnBoth, false, {"A", "B"}},
        {"minimized, visible among matches", true, "B", "A", {7}, sevenOnBoth, false, {"B"}},
        {"desktop no screen shows", true, std::nullopt, "A", {9}, {{"A", 7}}, false, {}},
        {"no desktops", true, std::nullopt, "A", {}, {{"A", 7}}, false, {}},
        {"separate desktops, frame only", false, std::nullopt, "A", {}, {{"A", 7}}, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spaceAwarenessResolvedContextKeys(c.minimized, c.visible, c.frame, c.spaces, c.current,
                                                    c.separate),
                  c.expected)
            << c.name;
}

// The process list begins with pid itself; windows of the processes in more count for the same
// application. The id also serves as name and path, so expected items can be written with it.
SpaceAwarenessRunningApplication snapshotApp(std::int32_t pid, const std::string& id,
                                             std::vector<std::int32_t> more = {}) {
    SpaceAwarenessRunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = id;
    app.bundlePath = "/apps/" + id + ".desktop";
    app.localizedName = id;
    app.isRegular = true;
    app.processes = {pid};
    app.processes.insert(app.processes.end(), more.begin(), more.end());
    return app;
}

struct SnapshotFixture {
    SimWindowReader reader;
    SpaceAwarenessSnapshotRequest request;
    std::vector<std::string> lines;
    // Takes the reader and logs into lines, so both have to be declared before it.
    SpaceAwarenessWindowSnapshot snapshot{reader, [this](const std::string& line) { lines.push_back(line); }};

    SnapshotFixture() {
        reader.desktopCount = 2;
        platform::ScreenInfo screen;
        screen.frame = Rect(0, 0, 1000, 800);
        screen.isPrimary = true;
        request.screens = {screen};
        // The key of the one screen above, under which shown() looks the result up.
        request.screenContextKeys = {"S"};
        request.fallbackContextKey = "screen:unknown";
        request.hasAccessibility = true;
    }
    // Stores the window under its handle, replacing an earlier one. All get the same frame inside
    // the screen, so position makes no difference between them. The stacking order is set
    // separately where a test needs it.
    void window(platform::WindowHandle handle, int pid, int desktop, bool minimized = false) {
        SimWindowReader::Window w;
        w.pid = pid;
        w.desktop = desktop;
        w.topLeftFrame = Rect(10, 10, 300, 200);
        w.state = WindowState{};
        w.state->minimized = minimized;
        reader.windowsByHandle[handle] = w;
    }
    // Takes a new snapshot on each call and keeps the order of its items, so the order is checked
    // too. A result without the key "S" gives the same empty list as one without items.
    std::vector<std::tuple<std::string, std::optional<std::int64_t>, bool>> shown(bool legacy = false) {
        const auto results = legacy ? snapshot.legacySnapshot(request) : snapshot.fastSnapshot(request);
        std::vector<std::tuple<std::string, std::optional<std::int64_t>, bool>> items;
        if (const auto it = results.find("S"); it != results.end())
            for (const auto& item : it->second.items)
                items.emplace_back(item.stableID, item.preferredWindowNumber, item.isMinimized);
        return items;
    }
};

using Shown = std::vector<std::tuple<std::string, std::optional<std::int64_t>, bool>>;

TEST(SpaceAwarenessWindowSnapshotTest, AnApplicationIsAllItsWindowsOnTheCurrentDesktopAndTheFrontOneStands) {
    SnapshotFixture f;
    auto own = snapshotApp(9, "wharfside");
    // Its window 901 is the frontmost of all and on the current desktop, yet it must not be
    // listed.
    own.isThisApplication = true;
    f.request.runningApplications = {snapshotApp(10, "term", {11}), snapshotApp(20, "edit"),
                                     snapshotApp(30, "mail"), own};
    // Three terminal windows over two of its processes, the middle one in front.
    f.window(101, 10, 0);
    f.window(102, 11, 0);
    f.window(103, 10, 0);
    // The editor: one minimized window here, one on screen; the mail only on the other desktop.
    f.window(201, 20, 0, true);
    f.window(202, 20, 0);
    f.window(301, 30, 1);
    f.window(901, 9, 0);
    f.window(951, 55, 0);  // a process no application runs
    // Front to back. Window 102 stands for term because it comes before 101 and 103, although it
    // belongs to the second process, 11. For edit the visible 202 wins over the minimized 201 that
    // lies in front of it. The items themselves do not follow this order: edit is listed before
    // term.
    f.reader.stacking = {901, 102, 201, 101, 103, 202, 951, 301};
    EXPECT_EQ(f.shown(), (Shown{{"edit", 202, false}, {"term", 102, false}}));

    // Moved to this desktop the mail shows; minimized alone, the editor shows minimized.
    f.reader.windowsByHandle[301].desktop = 0;
    f.reader.windowsByHandle.erase(202);
    f.reader.stacking = {901, 102, 201, 101, 103, 951, 301};
    EXPECT_EQ(f.shown(), (Shown{{"edit", 201, true}, {"mail", 301, false}, {"term", 102, false}}));

    // After a switch to the other desktop nothing of the first one stays, minimized or not.
    f.reader.current = 1;
    f.reader.windowsByHandle[301].desktop = 1;
    f.reader.windowsByHandle[301].sticky = false;
    // A sticky window shows on every desktop, so term stays listed through 102 although that
    // window's desktop is still 0. The minimized 201 is not made sticky and goes.
    f.reader.windowsByHandle[102].sticky = true;
    EXPECT_EQ(f.shown(), (Shown{{"mail", 301, false}, {"term", 102, false}}));

    // The legacy form knows applications only: no window numbers, never minimized.
    EXPECT_EQ(f.shown(true), (Shown{{"mail", std::nullopt, false}, {"term", std::nullopt, false}}));
    EXPECT_NE(f.lines.back().find("axEnrichment=false"), std::string::npos) << f.lines.back();
    // The legacy line leaves the window count out, whereas the fast line prints axWindowCount=0
    // when there was no enrichment.
    EXPECT_EQ(f.lines.back().find("axWindowCount"), std::string::npos) << f.lines.back();
}

TEST(SpaceAwarenessWindowSnapshotTest, WithoutTrustMinimizedWindowsAreUnseenAndAFailedListLeavesTheRetained) {
    SnapshotFixture f;
    f.request.runningApplications = {snapshotApp(10, "term"), snapshotApp(20, "edit"),
                                     snapshotApp(30, "gone")};
    f.window(101, 10, 0);
    f.window(201, 20, 0, true);
    // The only window of edit is minimized, so without accessibility edit is missing altogether
    // instead of being listed as visible. An application without windows, gone, is not listed
    // either.
    f.request.hasAccessibility = false;
    EXPECT_EQ(f.shown(), (Shown{{"term", 101, false}}));
    EXPECT_NE(f.lines.back().find("[spaceAwareness.fastSnapshot] trigger=initial "), std::string::npos);
    EXPECT_NE(f.lines.back().find(" visibleWindowCount=1 resultingAppCount=1 contextKeys=[\"S\"] "
                                  "screensHaveSeparateSpaces=false axEnrichment=false axWindowCount=0"),
              std::string::npos)
        << f.lines.back();

    // The list cannot be read: said once, and the retained applications that still run are kept.
    f.request.hasAccessibility = true;
    f.reader.listReadable = false;
    RetainedAppSnapshot edit{"edit", "edit", "/apps/edit.desktop", "/apps/edit.desktop",
                             "edit", 20,     std::nullopt};
    RetainedAppSnapshot quit{"quit", "quit", "/apps/quit.desktop", "/apps/quit.desktop",
                             "quit", 77,     std::nullopt};
    // Process 20 belongs to a running application and 77 to none, so edit is kept and quit is
    // dropped. The kept item has no window number and is not marked as minimized.
    f.request.retainedMinimizedAppsByContext["S"] = {{"edit", edit}, {"quit", quit}};
    // The count below then covers this one snapshot.
    f.lines.clear();
    EXPECT_EQ(f.shown(), (Shown{{"edit", std::nullopt, false}}));
    EXPECT_EQ(std::count(f.lines.begin(), f.lines.end(),
                         "[SpaceAwarenessDataSource] Failed to get visible window list"),
              1);

    // A retained application on screen again is listed once, by its window.
    f.reader.listReadable = true;
    // Three sources now name edit: the minimized 201, the retained entry and this window. They
    // must give one item, with the number of the window on screen.
    f.window(202, 20, 0);
    EXPECT_EQ(f.shown(), (Shown{{"edit", 202, false}, {"term", 101, false}}));
}

}  // namespace
}  // namespace wharfside
