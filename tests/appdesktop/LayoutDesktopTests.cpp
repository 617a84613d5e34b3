// What the real program makes, it opens again, on Xvfb: a stored layout past the bound holds
// nothing up and opens whole once the user made room, fixed docks on one edge never cover each
// other across a restart, and the program's windows come back from minimised.
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "ProgramOnX.h"
#include "WindowsOnX.h"
#include "model/DockLayoutBounds.h"

namespace wharfside::testing {
namespace {

bool hasAssistantPeers() {
    return fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules");
}

std::pair<std::string, nlohmann::json> change(const char* tool, nlohmann::json arguments) {
    return {"wharfside_change_tool", nlohmann::json{{"name", tool}, {"arguments", std::move(arguments)}}};
}

// The one assistant call's answer as the client reports it, refusals included.
nlohmann::json assistantAnswer(const Program& program, const std::pair<std::string, nlohmann::json>& call) {
    QProcess client;
    auto environment = program.environment();
    environment.insert("MCP_CALLS",
                       QString::fromStdString(nlohmann::json::array({{call.first, call.second}}).dump()));
    client.setProcessEnvironment(environment);
    client.start("node", {MCP_CLIENT_SCRIPT, MCP_PEERS_DIR, "call", WHARFSIDE_MCP_TOOL, "--app", "v4"});
    spinUntil([&] { return client.state() == QProcess::NotRunning; }, 90000);
    const auto report = nlohmann::json::parse(client.readAllStandardOutput().toStdString(), nullptr, false);
    if (!report.is_object() || !report.contains("calls") || report["calls"].empty()) return {};
    return report["calls"][0]["result"];
}

bool covers(const Geometry& a, const Geometry& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The dock of that title once it shows at the same place twice, half a second apart.
std::optional<Geometry> settledWindow(const std::string& name) {
    std::optional<Geometry> last, settled;
    spinUntil(
        [&] {
            const auto shown = visibleWindows(name);
            const auto now = shown.size() == 1 ? std::optional(shown[0]) : std::nullopt;
            if (now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                now->height == last->height)
                settled = now;
            last = now;
            if (!settled) spinFor(500);
            return settled.has_value();
        },
        30000);
    return settled;
}

std::string wmState(const QString& window) {
    return runTool("xprop", {"-id", window, "WM_STATE"});
}

QString windowId(const std::string& title) {
    return QString::fromStdString(
               runTool("xdotool", {"search", "--name", QString::fromStdString("^" + title + "$")}))
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

TEST_F(ProgramOnX, ATooLargeLayoutHoldsNothingUpAndOpensWholeOnceADockIsDeleted) {
    if (!hasAssistantPeers()) GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    for (std::size_t n = 0; n <= kMaximumDocks; ++n)
        data.docks.push_back(floatingDock("Pier " + std::to_string(n + 1), 40 + double(n % 12) * 150,
                                          60 + double(n / 12) * 150));
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Dock Layout Too Large", 1, 120000)) << program.output();
    ASSERT_TRUE(waitForWindows("Pier 64", 1)) << program.output();
    EXPECT_TRUE(visibleWindows("Pier 65").empty());

    // While the alert is up a dock takes a click: the button of an empty dock opens the chooser.
    const auto pier = settledWindow("Pier 1");
    ASSERT_TRUE(pier);
    runTool("xdotool", {"mousemove", QString::number(pier->x + pier->width / 2),
                        QString::number(pier->y + pier->height * 64 / 100), "click", "1"});
    const std::string chooser = "Select applications, folders, or files to add to the dock";
    ASSERT_TRUE(waitForWindows(chooser, 1, 20000)) << program.output();
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitForWindows(chooser, 0, 20000));

    // The assistant is refused a dock, by the bound's name.
    const auto refused = assistantAnswer(program, change("wharfside_create_dock", nlohmann::json::object()));
    EXPECT_TRUE(refused.value("isError", false)) << refused.dump();
    EXPECT_TRUE(contains(refused.dump(), "Wharfside holds at most 64 docks")) << refused.dump();

    // One dock deleted leaves room for the one left out: it opens, and the file holds the layout.
    ASSERT_EQ(
        assistantCalls(program, {change("wharfside_delete_dock", {{"dock_id", data.docks[4].id.toString()}})})
            .size(),
        1u);
    ASSERT_TRUE(waitForWindows("Pier 65", 1, 30000)) << program.output();
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), kMaximumDocks);
    EXPECT_EQ(saved.docks.back().metadata.name, "Pier 65");
    for (const auto& dock : saved.docks) EXPECT_NE(dock.metadata.name, "Pier 5");

    Program again(home());
    again.start();
    ASSERT_TRUE(waitForWindows("Pier 65", 1, 120000)) << again.output();
    spinFor(2000);
    EXPECT_TRUE(visibleWindows("Dock Layout Too Large").empty()) << again.output();
    again.quit();
    EXPECT_TRUE(again.endedCleanly()) << again.output();
}

// A dock pinned where another is fixed and two copies of a fixed dock take places of their own on
// the edge, which a restart gives back; the copies' names tell them apart to the command line. A dock
// that grows over them takes them along.
TEST_F(ProgramOnX, FixedDocksOnOneEdgeNeverCoverEachOtherAndCopiesAreNamedApart) {
    if (!hasAssistantPeers()) GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    auto harbour = floatingDock("Harbour", 0, 0);
    harbour.behavior.mode = {"fixed"};
    harbour.position.pinnedEdge = DockDataV5::DockPosition::Edge::bottom;
    harbour.elements = threeItems();
    auto pier = floatingDock("Pier", 300, 500);
    pier.elements = threeItems();
    data.docks = {harbour, pier, floatingDock("Quay", 900, 600)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Harbour", 1, 60000)) << program.output();
    ASSERT_TRUE(waitForWindows("Quay", 1)) << program.output();
    const auto quay = settledWindow("Quay");
    ASSERT_TRUE(program.bridgeListens());

    ASSERT_EQ(
        assistantCalls(program, {change("wharfside_perform_action",
                                        {{"dock_id", pier.id.toString()},
                                         {"action", "set_position"},
                                         {"parameters", {{"mode", "fixed"}, {"edge", "bottom"}}}}),
                                 change("wharfside_duplicate_dock", {{"dock_id", harbour.id.toString()}}),
                                 change("wharfside_duplicate_dock", {{"dock_id", harbour.id.toString()}})})
            .size(),
        3u)
        << program.output();
    const std::vector<std::string> fixed = {"Harbour", "Pier", "Harbour Copy", "Harbour Copy 2"};
    std::vector<Geometry> placed;
    for (const auto& name : fixed) {
        const auto shown = settledWindow(name);
        ASSERT_TRUE(shown) << name << program.output();
        EXPECT_EQ(shown->y + shown->height, 1080) << name << " on the bottom edge";
        placed.push_back(*shown);
    }
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(covers(placed[a], placed[b])) << fixed[a] << " and " << fixed[b];
    EXPECT_TRUE(quay && settledWindow("Quay") && settledWindow("Quay")->x == quay->x) << "untouched";

    // Harbour grows over the docks beside it: they move along, or float off the edge where they
    // fit nowhere; none covers another, now or after a restart.
    std::vector<std::pair<std::string, nlohmann::json>> additions;
    for (int i = 0; i < 24; ++i)
        additions.push_back(change(
            "wharfside_add_item", {{"dock_id", harbour.id.toString()},
                                   {"item", {{"kind", "folder"}, {"path", i % 2 ? "/usr/share" : "/var"}}}}));
    ASSERT_EQ(assistantCalls(program, additions).size(), additions.size()) << program.output();
    const std::vector<std::string> all = {"Harbour", "Pier", "Harbour Copy", "Harbour Copy 2", "Quay"};
    const auto noneCovers = [&](Program& running) {
        std::vector<Geometry> shown;
        for (const auto& name : all) {
            const auto one = settledWindow(name);
            EXPECT_TRUE(one) << name << running.output();
            shown.push_back(one.value_or(Geometry{}));
        }
        for (std::size_t a = 0; a < shown.size(); ++a)
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(covers(shown[a], shown[b])) << all[a] << " and " << all[b];
        return shown;
    };
    const auto grown = noneCovers(program);
    EXPECT_GT(grown[0].width, placed[0].width + 24 * 45) << "Harbour grew";
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();

    Program again(home());
    again.start();
    const auto restarted = noneCovers(again);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(restarted[i].x, grown[i].x) << all[i];
        EXPECT_EQ(restarted[i].y, grown[i].y) << all[i];
    }
    again.quit();
}

// The Manager minimised comes back on a second start, the settings window minimised when it is asked
// for again: each shown and in front.
TEST_F(ProgramOnX, MinimisedWindowsComeBackWhenAskedFor) {
    if (!hasAssistantPeers()) GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1, 60000)) << program.output();
    const auto show = [&] {
        Program second(home());
        second.start();
        ASSERT_TRUE(second.waitForExit(30000));
        EXPECT_EQ(second.exitCode(), 0);
    };
    show();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1)) << program.output();
    const QString manager = windowId("Wharfside Manager");
    runTool("xdotool", {"windowminimize", manager});
    ASSERT_TRUE(spinUntil([&] { return contains(wmState(manager), "Iconic"); }, 10000)) << wmState(manager);
    show();
    EXPECT_TRUE(spinUntil([&] { return contains(wmState(manager), "Normal"); }, 10000)) << wmState(manager);

    const auto openSettings = change("wharfside_perform_action", {{"action", "open_settings"}});
    ASSERT_EQ(assistantCalls(program, {openSettings}).size(), 1u) << program.output();
    ASSERT_TRUE(waitForWindows("Wharfside Settings", 1)) << program.output();
    const QString settings = windowId("Wharfside Settings");
    runTool("xdotool", {"windowminimize", settings});
    ASSERT_TRUE(spinUntil([&] { return contains(wmState(settings), "Iconic"); }, 10000));
    ASSERT_EQ(assistantCalls(program, {openSettings}).size(), 1u);
    EXPECT_TRUE(spinUntil([&] { return contains(wmState(settings), "Normal"); }, 10000)) << wmState(settings);
    EXPECT_TRUE(spinUntil(
        [&] {
            return activeWindow() == runTool("xdotool", {"search", "--name", "^Wharfside Settings$"});
        },
        5000));
    program.quit();
}

}  // namespace
}  // namespace wharfside::testing
