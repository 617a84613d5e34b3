// Where the real program's docks are, on Xvfb: a floating dock comes back where it showed after
// its items or orientation changed, a floating autohide dock hides and shows by the pointer and
// starts as it was, a display that goes and comes back takes its docks along, a drag follows the
// pointer from every empty part of the plate, another program's window is kept out of a fixed
// dock's strip, also when it names no process, and new docks take the places given them under a
// window manager that answers late.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <regex>

#include "../desktop/LateWindowManager.h"
#include "ProgramOnX.h"
#include "WindowsOnX.h"
#include "model/DockPersistenceManager.h"

namespace wharfside::testing {
namespace {

// The one dock window of this title that is shown, none while it is hidden.
std::optional<Geometry> shownDock(const std::string& name) {
    const auto found = visibleWindows(name);
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

bool sameGeometry(const std::optional<Geometry>& a, const std::optional<Geometry>& b) {
    return a && b && a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

std::string describeGeometry(const std::optional<Geometry>& g) {
    if (!g) return "hidden";
    return std::to_string(g->x) + "," + std::to_string(g->y) + " " + std::to_string(g->width) + "x" +
           std::to_string(g->height);
}

// Waits until the dock shows with the same geometry twice, half a second apart: a start's placing
// passes and a change's relayout are over.
std::optional<Geometry> settledDock(const std::string& name, int milliseconds = 20000) {
    std::optional<Geometry> last;
    std::optional<Geometry> settled;
    spinUntil(
        [&] {
            const auto now = shownDock(name);
            if (sameGeometry(now, last)) settled = now;
            last = now;
            if (!settled) spinFor(500);
            return settled.has_value();
        },
        milliseconds);
    return settled;
}

DockDataV5::DockConfiguration storedDock(const fs::path& file, const std::string& name) {
    for (const auto& dock : decodeDockDataV5(readText(file)).docks)
        if (dock.metadata.name == name) return dock;
    ADD_FAILURE() << "no dock " << name << " in " << file;
    return {};
}

// What of a window shows, as the extents of its shape, in the window's own coordinates.
std::optional<Geometry> shapeExtents(const QString& window) {
    static const std::regex extents(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))");
    const std::string info = runTool("xwininfo", {"-shape", "-id", window});
    std::smatch match;
    if (!std::regex_search(info, match, extents)) return std::nullopt;
    return Geometry{std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[1]), std::stoi(match[2])};
}

class PlacementOnX : public ProgramOnX {
  protected:
    void TearDown() override {
        // Leaves the server with its one screen for the next test.
        QProcess xrandr;
        xrandr.start("xrandr", {"--delmonitor", "WHARF-2"});
        xrandr.waitForFinished();
    }
    static bool hasAssistantPeers() { return fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"); }
};

// What is saved is where the dock is: after items come and go, and after its orientation changes,
// a restart shows a floating dock with the same x, y, width and height. A vertical dock that folds
// from its top keeps its top while it grows, so its origin moves.
TEST_F(PlacementOnX, AFloatingDockComesBackWhereItShowedAfterItsItemsOrOrientationChanged) {
    if (!hasAssistantPeers()) GTEST_SKIP() << "the MCP test clients are not installed";
    enum class Change { addTwo, removeOne, toggleOrientation };
    using Orientation = DockDataV5::DockAppearance::Orientation;
    const struct {
        const char* what;
        DockDataV5::DockAppearance::Orientation orientation;
        const char* collapse;
        Change change;
    } cases[] = {
        {"horizontal, two items added", Orientation::horizontal, "none", Change::addTwo},
        {"horizontal, an item removed", Orientation::horizontal, "none", Change::removeOne},
        {"vertical and folding from its top, two items added", Orientation::vertical, "topToBottom",
         Change::addTwo},
        {"vertical and folding from its top, an item removed", Orientation::vertical, "topToBottom",
         Change::removeOne},
        {"orientation toggled", Orientation::horizontal, "leftToRight", Change::toggleOrientation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseHome;
        const fs::path home = caseHome.path().toStdString();
        DockDataV5 data;
        data.docks = {floatingDock("Lambda", 700, 400)};
        auto& dock = data.docks[0];
        dock.appearance.orientation = c.orientation;
        dock.behavior.collapse.mode = c.collapse;
        dock.elements = threeItems();
        storeIn(home, encodeDockDataV5(data));
        writeSettings(home, {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
        runTool("xdotool", {"mousemove", "100", "100"});
        Program program(home);
        program.start();
        const auto before = settledDock("Lambda");
        ASSERT_TRUE(before) << program.output();
        ASSERT_TRUE(program.bridgeListens());

        const std::string id = dock.id.toString();
        const auto change = [](const char* tool, nlohmann::json arguments) {
            return std::pair<std::string, nlohmann::json>{
                "wharfside_change_tool", nlohmann::json{{"name", tool}, {"arguments", std::move(arguments)}}};
        };
        const auto addFolder = [&](const char* path) {
            return change("wharfside_add_item",
                          {{"dock_id", id}, {"item", {{"kind", "folder"}, {"path", path}}}});
        };
        std::vector<std::pair<std::string, nlohmann::json>> calls;
        switch (c.change) {
            case Change::addTwo:
                calls = {addFolder("/usr/share"), addFolder("/var")};
                break;
            case Change::removeOne:
                calls = {change("wharfside_remove_item",
                                {{"dock_id", id}, {"item_id", dock.elements[1].id()->toString()}})};
                break;
            case Change::toggleOrientation:
                calls = {change("wharfside_update_dock",
                                {{"dock_id", id}, {"settings", {{"orientation", "vertical"}}}})};
                break;
        }
        ASSERT_EQ(assistantCalls(program, calls).size(), calls.size()) << program.output();
        ASSERT_TRUE(spinUntil([&] { return !sameGeometry(shownDock("Lambda"), before); }, 10000))
            << "the change shows: " << describeGeometry(before);
        const auto changed = settledDock("Lambda");
        ASSERT_TRUE(changed);
        program.quit();
        ASSERT_TRUE(program.endedCleanly()) << program.output();
        const auto saved = storedDock(primaryIn(home), "Lambda");
        EXPECT_EQ(saved.position.coordinates.x, changed->x);
        EXPECT_EQ(saved.position.coordinates.y, 1080 - (changed->y + changed->height));

        Program again(home);
        again.start();
        const auto restarted = settledDock("Lambda");
        EXPECT_TRUE(sameGeometry(restarted, changed)) << describeGeometry(changed) << " before the restart, "
                                                      << describeGeometry(restarted) << " after";
        again.quit();
    }
}

// A floating dock with autohide hides its delay after the pointer left it (1 s here, plus the fade)
// and shows as soon as the pointer is over its place again; a restart finds it as the pointer left
// it: hidden with the pointer away, shown with the pointer resting on it.
TEST_F(PlacementOnX, AFloatingAutohideDockFollowsThePointerAndStartsAsItWasLeft) {
    DockDataV5 data;
    data.docks = {floatingDock("Kappa", 700, 500)};
    data.docks[0].behavior.autohide = {true, 1, 0.16};
    data.docks[0].elements = threeItems();
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    // Its place: 155 x 57 with its bottom 500 above the screen's.
    const int x = 700 + 77, y = 1080 - 500 - 28;
    const auto pointAt = [](int px, int py) {
        runTool("xdotool", {"mousemove", QString::number(px), QString::number(py)});
    };
    pointAt(100, 100);
    {
        Program program(home());
        program.start();
        ASSERT_TRUE(spinUntil(
            [&] { return program.output().find("post-deferred reveal") != std::string::npos; }, 45000))
            << program.output();
        EXPECT_TRUE(spinUntil([&] { return !shownDock("Kappa"); }, 3000)) << "the pointer is away";

        pointAt(x, y);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(waitForWindows("Kappa", 1, 5000)) << program.output();
        EXPECT_LT(timer.elapsed(), 1000) << "shown as the pointer came";
        const auto shown = settledDock("Kappa");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->x, 700);
        EXPECT_EQ(shown->y + shown->height, 580);

        pointAt(100, 100);
        timer.restart();
        ASSERT_TRUE(waitForWindows("Kappa", 0, 5000)) << program.output();
        // A busy machine may take a few hundred milliseconds more to hide it and tell.
        EXPECT_LT(timer.elapsed(), 2000) << "its delay, the fade and some slack";
        EXPECT_GT(timer.elapsed(), 800) << "not before its delay";
        program.quit();
        EXPECT_TRUE(program.endedCleanly()) << program.output();
    }
    {
        // Left hidden with the pointer away: it starts hidden.
        Program program(home());
        program.start();
        ASSERT_TRUE(spinUntil(
            [&] { return program.output().find("post-deferred reveal") != std::string::npos; }, 45000));
        spinFor(2000);
        EXPECT_FALSE(shownDock("Kappa"));
        pointAt(x, y);
        ASSERT_TRUE(waitForWindows("Kappa", 1, 5000)) << program.output();
        program.quit();
    }
    {
        // Left shown with the pointer resting on it: it starts shown and stays.
        Program program(home());
        program.start();
        ASSERT_TRUE(waitForWindows("Kappa", 1)) << program.output();
        spinFor(4000);
        EXPECT_TRUE(shownDock("Kappa")) << program.output();
        program.quit();
        EXPECT_TRUE(program.endedCleanly()) << program.output();
    }
}

// A second monitor unplugged and plugged back: a dock that is not attached to it waits on the main
// screen at its fraction of the monitor and comes back to its own offset; an attached one hides
// and comes back where it was. Neither fraction changes by a rounding. A dock stored with its
// coordinates alone takes its fraction from the monitor it showed on, not from the main screen.
TEST_F(PlacementOnX, DocksOfAMonitorThatGoesAwayComeBackToTheirOwnPlaces) {
    // 1024 x 768 to the right of the screen, top-aligned with it: its origin is (1920, 312), y up.
    runTool("xrandr", {"--setmonitor", "WHARF-2", "1024/270x768/203+1920+0", "none"});
    DockDataV5 data;
    data.docks = {floatingDock("Mu", 100, 200), floatingDock("Nu", 102.4, 76.8),
                  floatingDock("Rho", 300, 400)};
    data.docks[0].position.positionPercentage = DockDataV5::DockPosition::Point{100.0 / 1024, 200.0 / 768};
    data.docks[1].position.positionPercentage = DockDataV5::DockPosition::Point{0.1, 0.1};
    data.docks[1].position.attachedToScreen = true;
    for (auto& dock : data.docks) {
        dock.elements = threeItems();
        dock.position.preferredScreenId = "WHARF-2";
    }
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "100", "100"});
    Program program(home());
    program.start();
    const auto mu = settledDock("Mu");
    const auto nu = settledDock("Nu");
    const auto rho = settledDock("Rho");
    ASSERT_TRUE(mu && nu && rho) << program.output();
    EXPECT_EQ(mu->x, 1920 + 100);
    EXPECT_EQ(mu->y + mu->height, 768 - 200);
    EXPECT_EQ(rho->x, 1920 + 300);
    EXPECT_EQ(rho->y + rho->height, 768 - 400);
    EXPECT_NEAR(nu->x, 1920 + 102.4, 1);

    runTool("xrandr", {"--delmonitor", "WHARF-2"});
    const std::string id = data.docks[0].id.toString();
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::string out = program.output();
            return out.find("Moved dock " + id + " to main screen at percentage position") !=
                       std::string::npos &&
                   out.find("Preserved preferredScreenID: WHARF-2 for auto-return") != std::string::npos;
        },
        15000))
        << program.output();
    ASSERT_TRUE(waitForWindows("Nu", 0, 5000)) << "the attached dock waits hidden";
    const auto waiting = settledDock("Mu");
    ASSERT_TRUE(waiting);
    // At its fraction of the main screen.
    EXPECT_NEAR(waiting->x, 100.0 / 1024 * 1920, 1);
    EXPECT_NEAR(1080 - (waiting->y + waiting->height), 200.0 / 768 * 1080, 1);
    const auto rhoWaiting = settledDock("Rho");
    ASSERT_TRUE(rhoWaiting);
    EXPECT_NEAR(rhoWaiting->x, 300.0 / 1024 * 1920, 1);
    EXPECT_NEAR(1080 - (rhoWaiting->y + rhoWaiting->height), 400.0 / 768 * 1080, 1);

    runTool("xrandr", {"--setmonitor", "WHARF-2", "1024/270x768/203+1920+0", "none"});
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto back = shownDock("Mu");
            return back && back->x >= 1920 && shownDock("Nu");
        },
        15000))
        << program.output();
    const auto muBack = settledDock("Mu");
    const auto nuBack = settledDock("Nu");
    const auto rhoBack = settledDock("Rho");
    ASSERT_TRUE(muBack && nuBack && rhoBack);
    EXPECT_NEAR(muBack->x, 1920 + 100, 1);
    EXPECT_NEAR(muBack->y + muBack->height, 768 - 200, 1);
    EXPECT_NEAR(rhoBack->x, 1920 + 300, 1);
    EXPECT_NEAR(rhoBack->y + rhoBack->height, 768 - 400, 1);
    EXPECT_TRUE(sameGeometry(nuBack, nu)) << describeGeometry(nu) << " -> " << describeGeometry(nuBack);
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();
    const auto savedMu = storedDock(primary(), "Mu");
    const auto savedNu = storedDock(primary(), "Nu");
    EXPECT_EQ(savedMu.position.positionPercentage, data.docks[0].position.positionPercentage);
    EXPECT_EQ(savedNu.position.positionPercentage, data.docks[1].position.positionPercentage);
    EXPECT_EQ(storedDock(primary(), "Rho").position.positionPercentage,
              (DockDataV5::DockPosition::Point{300.0 / 1024, 400.0 / 768}));
    EXPECT_EQ(savedMu.position.preferredScreenId, "WHARF-2");
}

// A drag that begins on the plate's paddings, on any of its three outermost columns at either end,
// or between two items moves a floating dock by as much as the pointer moved, from the press on;
// what is saved is where the dock then shows.
// New docks made one after the other, by the assistant's create tool and from a blueprint, under a
// window manager whose answers come a quarter of a second late: each takes its step of the cascade
// from the bottom-left, and the answer, the window, the dock read back and the stored file agree.
TEST_F(PlacementOnX, NewDocksTakeThePlacesGivenThemUnderAWindowManagerThatAnswersLate) {
    if (!hasAssistantPeers()) GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 600)};
    data.docks[0].elements = threeItems();
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
    ASSERT_TRUE(XSession::shared().useWindowManager(""));
    struct Openbox {
        ~Openbox() { EXPECT_TRUE(XSession::shared().useWindowManager("openbox")); }
    } openboxAgain;
    LateWindowManager manager(std::chrono::milliseconds(250));
    ASSERT_TRUE(manager.isManaging());
    Program program(home());
    program.start();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();

    const auto change = [](const char* tool, nlohmann::json arguments) {
        return std::pair<std::string, nlohmann::json>{"wharfside_change_tool",
                                                      {{"name", tool}, {"arguments", std::move(arguments)}}};
    };
    const nlohmann::json blueprint = {{"format", "wharfside-mcp-v4"},
                                      {"version", 1},
                                      {"settings", nlohmann::json::object()},
                                      {"items", nlohmann::json::array()}};
    const struct {
        const char* what;
        std::pair<std::string, nlohmann::json> call;
    } rows[] = {
        {"made by the create tool", change("wharfside_create_dock", nlohmann::json::object())},
        {"made by it again", change("wharfside_create_dock", nlohmann::json::object())},
        {"made from a blueprint", change("wharfside_import_dock", {{"blueprint", blueprint}})},
        {"made from the blueprint again", change("wharfside_import_dock", {{"blueprint", blueprint}})},
    };
    std::vector<std::pair<std::string, nlohmann::json>> calls;
    for (const auto& row : rows) calls.push_back(row.call);
    const auto answers = assistantCalls(program, calls);
    ASSERT_EQ(answers.size(), std::size(rows)) << program.output();
    spinFor(1000);
    std::vector<std::pair<std::string, nlohmann::json>> reads;
    for (const auto& answer : answers)
        reads.push_back({"wharfside_read_tool",
                         {{"name", "wharfside_get_dock"}, {"arguments", {{"dock_id", answer["id"]}}}}});
    const auto read = assistantCalls(program, reads);
    ASSERT_EQ(read.size(), std::size(rows)) << program.output();
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].what);
        const double p = 100 + 50 * double(k + 1);
        EXPECT_EQ(answers[k]["position"]["x"], p) << answers[k]["position"].dump();
        EXPECT_EQ(answers[k]["position"]["y"], p) << answers[k]["position"].dump();
        EXPECT_EQ(read[k]["position"], answers[k]["position"]);
        const std::string name = "Dock " + std::to_string(k + 2);
        const auto window = shownDock(name);
        ASSERT_TRUE(window) << name;
        EXPECT_EQ(window->x, p) << describeGeometry(window);
        EXPECT_EQ(1080 - window->y - window->height, p) << describeGeometry(window);
    }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), std::size(rows) + 1);
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].what);
        const double p = 100 + 50 * double(k + 1);
        EXPECT_EQ(saved.docks[k + 1].position.coordinates.x, p);
        EXPECT_EQ(saved.docks[k + 1].position.coordinates.y, p);
    }
}

// A dock fixed beside one that leaves it no room on the bottom edge floats off it, and stays
// floating across a restart while there is no room; once the room is there at a start, it is fixed
// to the edge again, and stored so.
TEST_F(PlacementOnX, ADockThatFloatedOffItsEdgeForLackOfRoomIsBackOnItAtAStartWithRoom) {
    using Edge = DockDataV5::DockPosition::Edge;
    auto wide = floatingDock("Wide", 0, 0);
    auto floater = floatingDock("Floater", 0, 0);
    for (auto* dock : {&wide, &floater}) {
        dock->behavior.mode = {"fixed"};
        dock->position.pinnedEdge = Edge::bottom;
    }
    // Thirty-six items in the middle of the edge leave less room beside them than three need.
    for (int n = 0; n < 12; ++n)
        for (auto& element : threeItems()) wide.elements.push_back(element);
    floater.elements = threeItems();
    DockDataV5 data;
    data.docks = {wide, floater};
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "1800", "100"});
    {
        Program program(home());
        program.start();
        const auto floating = settledDock("Floater");
        ASSERT_TRUE(floating) << program.output();
        const auto full = settledDock("Wide");
        ASSERT_TRUE(full) << program.output();
        EXPECT_EQ(full->y + full->height, 1080);
        EXPECT_LT(floating->y + floating->height, 1080 - full->height + 1) << describeGeometry(floating);
        program.quit();
        ASSERT_TRUE(program.endedCleanly()) << program.output();
    }
    auto stored = storedDock(primary(), "Floater");
    EXPECT_EQ(stored.behavior.mode.type, "floating");
    EXPECT_EQ(stored.position.edgeWithoutRoom, Edge::bottom);
    {
        // Still no room at the next start: it stays where it floated.
        Program program(home());
        program.start();
        ASSERT_TRUE(settledDock("Floater")) << program.output();
        program.quit();
        ASSERT_TRUE(program.endedCleanly()) << program.output();
    }
    EXPECT_EQ(storedDock(primary(), "Floater").position.edgeWithoutRoom, Edge::bottom);

    // The wide dock goes while the program is not running.
    auto saved = decodeDockDataV5(readText(primary()));
    std::erase_if(saved.docks, [](const auto& dock) { return dock.metadata.name == "Wide"; });
    store(encodeDockDataV5(saved));
    Program program(home());
    program.start();
    const auto back = settledDock("Floater");
    ASSERT_TRUE(back) << program.output();
    EXPECT_EQ(back->y + back->height, 1080) << describeGeometry(back);
    EXPECT_EQ(back->x + back->width / 2, 960) << describeGeometry(back);
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();
    stored = storedDock(primary(), "Floater");
    EXPECT_EQ(stored.behavior.mode.type, "fixed");
    EXPECT_EQ(stored.position.pinnedEdge, Edge::bottom);
    EXPECT_EQ(stored.position.edgeWithoutRoom, std::nullopt);
}

TEST_F(PlacementOnX, ADragFromAnyEmptyPartOfThePlateFollowsThePointer) {
    DockDataV5 data;
    data.docks = {floatingDock("Xi", 400, 600)};
    data.docks[0].elements = threeItems();
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "100", "100"});
    Program program(home());
    program.start();
    ASSERT_TRUE(settledDock("Xi")) << program.output();
    const QString canvas =
        QString::fromStdString(runTool("xdotool", {"search", "--name", "^Xi — Dock$"})).split('\n').value(0);
    ASSERT_FALSE(canvas.isEmpty());
    // 155 x 57: 8 points of padding around three 45-point items 2 points apart, 6 above and below.
    // The plate is 10 longer than its items, in the middle of the window: without a compositing
    // manager the window shows (and takes the pointer) only where the plate is.
    const QString dockWindow =
        QString::fromStdString(runTool("xdotool", {"search", "--name", "^Xi$"})).split('\n').value(0);
    // The shape follows the first paint on a later turn.
    std::optional<Geometry> plate;
    ASSERT_TRUE(spinUntil([&] { return (plate = shapeExtents(dockWindow)) && plate->width == 149; }, 5000))
        << (plate ? std::to_string(plate->width) : "no shape");
    struct Part {
        std::string where;
        int x, y;
        std::vector<std::pair<int, int>> moves;
    };
    const std::vector<std::pair<int, int>> twoMoves = {{45, 30}, {150, -100}}, oneMove = {{45, 30}};
    std::vector<Part> parts = {{"left padding", 4, 28, twoMoves},
                               {"right padding", 151, 28, twoMoves},
                               {"top padding", 78, 3, twoMoves},
                               {"between two items", 54, 28, twoMoves}};
    for (int column = 0; column < 3; ++column) {
        parts.push_back({"the plate's column " + std::to_string(column), plate->x + column, 28, oneMove});
        parts.push_back({"the plate's column " + std::to_string(column) + " from its end",
                         plate->x + plate->width - 1 - column, 28, oneMove});
    }
    for (const auto& part : parts)
        for (const auto& [dx, dy] : part.moves) {
            SCOPED_TRACE(part.where + " by " + std::to_string(dx));
            const auto start = shownDock("Xi");
            ASSERT_TRUE(start);
            const int px = start->x + part.x, py = start->y + part.y;
            runTool("xdotool", {"mousemove", QString::number(px), QString::number(py)});
            ASSERT_TRUE(pointerReaches(canvas.toUInt()));
            runTool("xdotool", {"mousedown", "1"});
            for (int step = 1; step <= 10; ++step) {
                runTool("xdotool", {"mousemove", QString::number(px + dx * step / 10),
                                    QString::number(py + dy * step / 10)});
                spinFor(30);
            }
            runTool("xdotool", {"mouseup", "1"});
            const auto moved = settledDock("Xi");
            ASSERT_TRUE(moved);
            EXPECT_NEAR(moved->x - start->x, dx, 1);
            EXPECT_NEAR(moved->y - start->y, dy, 1);
        }
    const auto shown = settledDock("Xi");
    ASSERT_TRUE(shown);
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();
    const auto saved = storedDock(primary(), "Xi");
    EXPECT_EQ(saved.position.coordinates.x, shown->x);
    EXPECT_EQ(saved.position.coordinates.y, 1080 - (shown->y + shown->height));
}

// With "Reserve Dock Space" on, a window that grows into a fixed dock's strip is moved out of it
// within a second, also a plain X client that names no process.
TEST_F(PlacementOnX, AWindowOfNoProcessGrownIntoAStripIsMovedOutOfIt) {
    DockDataV5 data;
    data.docks = {floatingDock("Omicron", 0, 0)};
    data.docks[0].behavior.mode = {"fixed"};
    data.docks[0].position.pinnedEdge = DockDataV5::DockPosition::Edge::bottom;
    data.docks[0].elements = threeItems();
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"respectDockSpace", true}});
    runTool("xdotool", {"mousemove", "100", "100"});
    Program program(home());
    program.start();
    const auto dock = settledDock("Omicron");
    ASSERT_TRUE(dock) << program.output();
    const int strip = dock->y;
    ASSERT_TRUE(spinUntil(
        [&] { return program.output().find("reservation.epoch state=active") != std::string::npos; }, 15000))
        << program.output();

    QProcess xev;
    xev.start("xev", {"-name", "Plain Events", "-geometry", "300x200+600+300"});
    ASSERT_TRUE(xev.waitForStarted());
    ASSERT_TRUE(waitForWindows("Plain Events", 1, 10000));
    const QString window = QString::fromStdString(runTool("xdotool", {"search", "--name", "^Plain Events$"}))
                               .split('\n')
                               .value(0);
    ASSERT_TRUE(contains(runTool("xprop", {"-id", window, "_NET_WM_PID"}), "not found"))
        << "xev names no process";
    // A new window is looked at once and again a moment later: those passes are over when no scan
    // has been logged for a second.
    const auto scans = [&] {
        const std::string out = program.output();
        std::size_t count = 0;
        for (auto at = out.find("reservation.scan "); at != std::string::npos;
             at = out.find("reservation.scan ", at + 1))
            ++count;
        return count;
    };
    std::size_t seen = scans();
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(spinUntil(
        [&] {
            if (const auto now = scans(); now != seen) {
                seen = now;
                quiet.restart();
            }
            return quiet.elapsed() > 1000;
        },
        15000));
    // The window manager lets it be moved over the strip; a move alone is left alone.
    runTool("xdotool", {"windowmove", "--sync", window, "600", QString::number(strip - 150)});
    spinFor(500);
    ASSERT_GT(geometryOf(window).y + geometryOf(window).height, strip);
    // Grown wider, as a user would grow it: out of the strip within a second.
    runTool("xdotool", {"windowsize", window, "340", "200"});
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto g = geometryOf(window);
            return g.y + g.height <= strip;
        },
        5000))
        << program.output();
    EXPECT_LT(timer.elapsed(), 1000);
    // Its log line may reach us after the window moved.
    EXPECT_TRUE(spinUntil([&] { return contains(program.output(), "reservation.axWrite revision="); }, 5000));
    xev.kill();
    xev.waitForFinished();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

}  // namespace
}  // namespace wharfside::testing
