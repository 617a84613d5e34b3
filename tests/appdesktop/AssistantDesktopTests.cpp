// The real program on Xvfb driven by assistants: a system dock change that waits for the user's
// answer in its prompt, an item and a blueprint added through the protocol's client, a spacer's
// controls, one running copy for assistants that start it under varied environments, prompts that
// come one at a time, and assistants that get in past clients that ask and never read.
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

#include "../support/ConnectionFlood.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "bridge/MCPSocketListener.h"
#include "bridge/ShimIPCClient.h"
#include "bridge/WharfsideMCPBridge.h"
#include "model/DockDataV5.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

// How a test's own client reaches the run's bridge.
bridge::ShimIPCClient::Configuration bridgeClient(const Program& program) {
    bridge::ShimIPCClient::Configuration configuration;
    configuration.socketPath = bridge::socketPathIn(program.bridge()).string();
    configuration.tokenFilePath = (program.bridge() / "mcp.token").string();
    return configuration;
}

// An assistant's change of the system dock switch waits for the user's answer in the prompt window;
// the approved call runs once and is stored, the next identical one asks again.
TEST_F(ProgramOnX, AnAssistantsSystemDockChangeRunsOnceTheUserAllowedIt) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();

    const auto configuration = bridgeClient(program);
    bridge::ShimIPCClient client(configuration);
    const auto change = [&] {
        auto call = client.callTool(
            "wharfside_change_tool",
            bridge::JSONValue::parse(R"({"name":"wharfside_update_settings",)"
                                     R"("arguments":{"settings":{"disableNativeMacOSDock":true}}})"));
        if (call.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            throw std::runtime_error("the call did not end");
        return call.get();
    };
    const auto pending = [&] {
        try {
            change();
        } catch (const bridge::ShimIPCError& error) {
            return error.code == bridge::MCPErrorCode::pendingUserConfirmation;
        }
        return false;
    };
    ASSERT_TRUE(pending());
    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    // The focus starts on "Cancel"; the next button is "Allow Once".
    const QString prompt = QString::fromStdString(runTool("xdotool", {"search", "--onlyvisible", "--name",
                                                                      "^Wharfside AI Request$"}))
                               .trimmed();
    runTool("xdotool", {"windowactivate", "--sync", prompt, "key", "Tab", "space"});
    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 0)) << program.output();

    const auto snapshot = change();
    EXPECT_EQ(*snapshot["disableNativeMacOSDock"], bridge::JSONValue::boolean(true));
    EXPECT_EQ(snapshot.objectValue()->size(), 56u);
    EXPECT_TRUE(pending());
    EXPECT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    program.quit();
    const auto stored = nlohmann::json::parse(readText(home() / "config" / "Wharfside" / "defaults.json"));
    EXPECT_EQ(stored.value("disableNativeMacOSDock", false), true);
}

// How many pixels of the colour a window shows on screen.
int pixelsOf(const QImage& screen, const Geometry& window, QRgb colour) {
    int count = 0;
    for (int y = std::max(0, window.y); y < std::min(screen.height(), window.y + window.height); ++y)
        for (int x = std::max(0, window.x); x < std::min(screen.width(), window.x + window.width); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

// An assistant adds an installed application to a dock through the SDK's client: its icon shows in
// the dock and the item is stored; the dock's blueprint then opens a second dock holding the same.
TEST_F(ProgramOnX, AnAssistantsItemShowsInTheDockAndItsBlueprintOpensASecondDockWithIt) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    const fs::path applications = home() / "data" / "applications";
    fs::create_directories(applications);
    const fs::path marker = home() / "marker.png";
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(marker.string())));
    const fs::path entry = applications / "org.example.Marker.desktop";
    writeText(entry,
              "[Desktop Entry]\nType=Application\nName=Marker\nExec=true\nIcon=" + marker.string() + "\n");
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    OwnWindow alpha;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    EXPECT_EQ(pixelsOf(grabScreen(), alpha, qRgb(255, 0, 255)), 0);

    const std::string dock = data.docks[0].id.toString();
    const auto added = assistantCalls(
        program,
        {{"wharfside_change_tool",
          {{"name", "wharfside_add_item"},
           {"arguments",
            {{"dock_id", dock}, {"item", {{"kind", "application"}, {"path", entry.string()}}}}}}},
         {"wharfside_read_tool", {{"name", "wharfside_export_dock"}, {"arguments", {{"dock_id", dock}}}}}});
    ASSERT_EQ(added.size(), 2u) << program.output();
    // The change answers with the new item and the dock's summary.
    ASSERT_TRUE(added[0].contains("item")) << added[0].dump();
    EXPECT_EQ(added[0]["item"]["name"], "Marker");
    EXPECT_EQ(added[0]["item"]["kind"], "application");
    EXPECT_EQ(added[0]["dock"]["item_count"], 1);
    const nlohmann::json blueprint = added[1];
    EXPECT_EQ(blueprint["items"][0]["path"], entry.string());

    // The dock shows the entry's picture.
    const auto shownIn = [](const Geometry& window) {
        return pixelsOf(grabScreen(), window, qRgb(255, 0, 255));
    };
    // The dock grows by the item: where it is now.
    EXPECT_TRUE(spinUntil([&] { return shownIn(alpha.now()) > 400; }, 10000));
    grabScreen().save(QString::fromStdString((fs::current_path() / "assistant-item.png").string()));
    // The change was written at once.
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 1u);
    ASSERT_EQ(saved.docks[0].elements.size(), 1u);
    const auto* stored = saved.docks[0].elements[0].item();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->path, entry.string());
    EXPECT_EQ(stored->bundleID, "org.example.Marker");

    const auto imported = assistantCalls(
        program, {{"wharfside_change_tool",
                   {{"name", "wharfside_import_dock"}, {"arguments", {{"blueprint", blueprint}}}}}});
    ASSERT_EQ(imported.size(), 1u) << program.output();
    EXPECT_NE(imported[0]["id"], dock);
    EXPECT_EQ(imported[0]["settings"]["customName"], "Alpha");
    // The new dock's window takes the name the blueprint gives the dock, beside the first one's.
    ASSERT_TRUE(spinUntil([&] { return visibleWindowIds("Alpha").size() == 2; }, 45000)) << program.output();
    OwnWindow second;
    for (const std::uint32_t id : visibleWindowIds("Alpha"))
        if (id != alpha.id) second.id = id;
    ASSERT_NE(second.id, 0u);
    EXPECT_TRUE(visibleWindowIds("Dock 2").empty());
    EXPECT_TRUE(spinUntil([&] { return shownIn(second.now()) > 400; }, 10000));
    EXPECT_GT(shownIn(alpha.now()), 400);
    grabScreen().save(QString::fromStdString((fs::current_path() / "assistant-import.png").string()));
    program.quit();
    const auto after = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(after.docks.size(), 2u);
    for (const auto& saved : after.docks) {
        ASSERT_EQ(saved.elements.size(), 1u);
        ASSERT_TRUE(saved.elements[0].item());
        EXPECT_EQ(saved.elements[0].item()->path, entry.string());
    }
    EXPECT_NE(after.docks[0].elements[0].id(), after.docks[1].elements[0].id());
}

// An assistant asks a spacer for its runtime controls through the SDK's client: it has one, its
// settings window, which the call opens.
TEST_F(ProgramOnX, AnAssistantFindsASpacersOneControlAndOpensItsSettingsWindow) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    const Uuid spacer = Uuid::generate();
    const std::string configuration =
        R"({"id":")" + spacer.toString() + R"(","sizePreset":"Half","customSize":160})";
    data.docks[0].elements.push_back(
        {DockDataV5::WidgetData{spacer, "com.wharfside.widget.spacer", bytesFromString(configuration)}});
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"showManagementWindowOnLaunch", false}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    const nlohmann::json target = {{"dockID", data.docks[0].id.toString()}, {"itemID", spacer.toString()}};
    nlohmann::json perform = target;
    perform["actionID"] = "configure";
    const auto results = assistantCalls(
        program,
        {{"wharfside_read_tool", {{"name", "wharfside_list_widget_actions"}, {"arguments", target}}},
         {"wharfside_change_tool", {{"name", "wharfside_perform_widget_action"}, {"arguments", perform}}}});
    ASSERT_EQ(results.size(), 2u) << program.output();
    // A list comes wrapped, as structured content is an object.
    EXPECT_EQ(results[0]["result"],
              nlohmann::json::parse(R"([{"id":"configure","title":"Configure","parameters":
        {"type":"object","properties":{},"required":[],"additionalProperties":false},
        "requires_confirmation":false}])"))
        << results[0].dump();
    EXPECT_EQ(results[1], nlohmann::json::parse(R"({"completed":"configure_widget"})"));
    EXPECT_TRUE(waitForWindows("Configure Spacer", 1)) << program.output();
    grabScreen().save(
        QString::fromStdString((fs::current_path() / "assistant-widget-configure.png").string()));
    program.quit();
}

// Thirty-two clients greet the bridge with its token, ask as fast as it reads and never read an
// answer, and each connects again as soon as it is closed: the program does no work for those gone,
// heaps up none, and every assistant still gets in and is answered.
TEST_F(ProgramOnX, ClientsThatAskWithoutReadingAndComeBackKeepNoAssistantOut) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    const std::string hello =
        R"({"hello":{"protocolVersion":1,"shimVersion":"0.1","token":")" +
        QString::fromStdString(readText(program.bridge() / "mcp.token")).trimmed().toStdString() + "\"}}\n";
    const std::string request = R"({"id":"1","tool":"__list_tools","args":{}})"
                                "\n";
    const testing::ConnectionFlood flooding(
        bridge::MCPSocketListener::kMaxConnections, bridge::socketPathIn(program.bridge()),
        [&](int connection, const std::atomic<bool>& stopping) {
            if (::send(connection, hello.data(), hello.size(), MSG_NOSIGNAL) <= 0) return;
            // Asks until the bridge closes it, never reading.
            while (!stopping) {
                const ssize_t sent = ::send(connection, request.data(), request.size(), MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
            }
        });
    constexpr int kComings = 4 * static_cast<int>(bridge::MCPSocketListener::kMaxConnections);
    ASSERT_TRUE(spinUntil([&] { return flooding.connections() > kComings; }, 30000)) << program.output();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess doctor;
        doctor.setProcessEnvironment(program.environment());
        doctor.setProcessChannelMode(QProcess::MergedChannels);
        doctor.start(WHARFSIDE_MCP_TOOL, {"--app", "v4", "--doctor"});
        ASSERT_TRUE(doctor.waitForFinished(20000));
        EXPECT_EQ(doctor.exitCode(), 0) << doctor.readAll().toStdString();
        EXPECT_LT(clock.elapsed(), 2000) << i;
    }
    bridge::ShimIPCClient client(bridgeClient(program));
    auto call = client.callTool(
        "wharfside_read_tool", bridge::JSONValue::parse(R"({"name":"wharfside_get_status","arguments":{}})"));
    EXPECT_EQ(call.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    EXPECT_FALSE(contains(program.output(), "runtime error:"));
}

// MCP clients of the protocol's SDK, each running its [tool, arguments] calls through the tool in
// an environment of its own, all at once; each one's report.
std::vector<nlohmann::json> concurrentAssistants(const std::vector<QProcessEnvironment>& environments,
                                                 const std::vector<nlohmann::json>& calls) {
    std::vector<std::unique_ptr<QProcess>> clients;
    for (std::size_t i = 0; i < environments.size(); ++i) {
        auto environment = environments[i];
        environment.insert("MCP_CALLS", QString::fromStdString(calls[i].dump()));
        auto& client = clients.emplace_back(std::make_unique<QProcess>());
        client->setProcessEnvironment(environment);
        client->start("node", {MCP_CLIENT_SCRIPT, MCP_PEERS_DIR, "call", WHARFSIDE_MCP_TOOL, "--app", "v4"});
    }
    spinUntil(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& client) { return client->state() == QProcess::NotRunning; });
        },
        120000);
    std::vector<nlohmann::json> reports;
    for (auto& client : clients) {
        const std::string out = client->readAllStandardOutput().toStdString();
        reports.push_back(nlohmann::json::parse(out, nullptr, false));
        if (!reports.back().is_object())
            ADD_FAILURE() << "a client printed no report: " << out
                          << client->readAllStandardError().toStdString();
    }
    return reports;
}

// Assistants' tools start the program while it is not running, under environments that differ in
// all but the home: one copy runs, both assistants' renames reach it and stay in its file after
// quitting, and a tool started with nothing of the session's environment finds it too.
TEST_F(ProgramOnX, AssistantsStartingTheProgramUnderVariedEnvironmentsMeetOneCopyThatKeepsBothRenames) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    const DockDataV5 docks = twoDocks();
    store(encodeDockDataV5(docks));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"showManagementWindowOnLaunch", false}});
    const Program program(home());
    QProcessEnvironment session = program.environment();
    session.insert("QT_QPA_PLATFORM", "xcb");
    fs::create_directories(program.runtime());
    fs::permissions(program.runtime(), fs::perms::owner_all);
    std::vector<QProcessEnvironment> environments(4, session);
    environments[0].remove("XDG_RUNTIME_DIR");
    environments[1].insert("XDG_RUNTIME_DIR", QString::fromStdString((home() / "another-runtime").string()));
    fs::create_directories(home() / "another-runtime");
    environments[2].remove("XDG_RUNTIME_DIR");
    environments[2].insert("TMPDIR", QString::fromStdString((home() / "tmp").string()));
    environments[2].insert("XDG_STATE_HOME", QString::fromStdString((home() / "another-state").string()));
    fs::create_directories(home() / "tmp");
    const auto rename = [](const DockDataV5::DockConfiguration& dock, const std::string& name) {
        return nlohmann::json::array(
            {"wharfside_change_tool",
             {{"name", "wharfside_update_dock"},
              {"arguments", {{"dock_id", dock.id.toString()}, {"settings", {{"customName", name}}}}}}});
    };
    const auto status = nlohmann::json::array(
        {"wharfside_read_tool", {{"name", "wharfside_get_status"}, {"arguments", nlohmann::json::object()}}});
    const auto reports = concurrentAssistants(
        environments, {nlohmann::json::array({rename(docks.docks[0], "Renamed by one")}),
                       nlohmann::json::array({rename(docks.docks[1], "Renamed by two")}),
                       nlohmann::json::array({status}), nlohmann::json::array({status})});
    // A copy a tool started that found another running ends by itself, under load after the tools
    // have answered; what stays is the one copy.
    spinUntil([this] { return programsOnHome(home()).size() <= 1; }, 30000);
    std::vector<pid_t> copies = programsOnHome(home());
    // Whatever happens below, no copy outlives the test.
    struct Ending {
        std::function<void()> run;
        ~Ending() { run(); }
    } ending{[this] {
        for (const pid_t pid : programsOnHome(home())) ::kill(pid, SIGKILL);
    }};
    for (const auto& report : reports) {
        ASSERT_TRUE(report.is_object());
        ASSERT_EQ(report["calls"].size(), 1u) << report.dump();
        EXPECT_FALSE(report["calls"][0]["result"].value("isError", true)) << report.dump();
    }
    EXPECT_EQ(copies.size(), 1u);
    ASSERT_FALSE(copies.empty());

    // Only the SDK's own few variables: the home leads the tool to the same copy.
    QProcessEnvironment bare = session;
    bare.insert("MCP_CLIENT_DEFAULT_ENV", "1");
    const auto reached = concurrentAssistants({bare}, {nlohmann::json::array({status})});
    ASSERT_TRUE(reached[0].is_object());
    EXPECT_FALSE(reached[0]["calls"][0]["result"].value("isError", true)) << reached[0].dump();
    RecordProperty("bareEnvironmentFirstAnswerMs", std::to_string(reached[0].value("firstAnswerMs", -1.0)));
    EXPECT_EQ(programsOnHome(home()), copies);

    ::kill(copies.front(), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return programsOnHome(home()).empty(); }, 30000));
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[0].metadata.name, "Renamed by one");
    EXPECT_EQ(saved.docks[1].metadata.name, "Renamed by two");
}

// A hundred changes of four assistants wait for the user: one prompt at a time, above every window
// and without a way to minimise it; an assistant that goes away takes its prompts with it, and
// another is served meanwhile.
TEST_F(ProgramOnX, AssistantsPromptsComeOneAtATimeAboveTheRestAndLeaveWithTheirAssistant) {
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();

    const auto configuration = bridgeClient(program);
    std::vector<std::unique_ptr<bridge::ShimIPCClient>> assistants;
    for (int i = 0; i < 4; ++i) assistants.push_back(std::make_unique<bridge::ShimIPCClient>(configuration));
    // The code a call is refused with, or "ran".
    const auto outcome = [&](bridge::ShimIPCClient& client, const std::string& tool,
                             const std::string& arguments) {
        auto call = client.callTool(tool, bridge::JSONValue::parse(arguments));
        if (!spinUntil([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       30000))
            return std::string("no answer");
        try {
            call.get();
        } catch (const bridge::ShimIPCError& error) {
            const bridge::JSONValue* host = error.details ? (*error.details)["hostCode"] : nullptr;
            return host && host->stringValue() ? *host->stringValue() : std::string(toRaw(error.code));
        }
        return std::string("ran");
    };
    const std::string removal = R"({"name":"wharfside_remove_item","arguments":{"dock_id":")" +
                                data.docks[0].id.toString() + R"(","item_id":")";
    for (auto& assistant : assistants)
        for (int i = 0; i < 25; ++i)
            ASSERT_EQ(
                outcome(*assistant, "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
                "pending_user_confirmation");
    // One assistant has as many waiting as one may; the others are served meanwhile.
    EXPECT_EQ(
        outcome(*assistants[0], "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
        "capacity_exceeded");
    EXPECT_EQ(
        outcome(*assistants[1], "wharfside_read_tool", R"({"name":"wharfside_get_status","arguments":{}})"),
        "ran");

    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    spinFor(500);
    EXPECT_EQ(visibleWindows("Wharfside AI Request").size(), 1u);
    // The prompt on screen; none is no failure here.
    const auto prompt = [] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^Wharfside AI Request$"});
        search.waitForFinished(10000);
        return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
    };
    const QString first = prompt();
    const std::string actions = runTool("xprop", {"-id", first, "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    EXPECT_NE(runTool("xprop", {"-id", first, "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE"),
              std::string::npos);
    grabScreen().save(QString::fromStdString((fs::current_path() / "assistant-prompts.png").string()));

    // Two assistants leave: their fifty prompts go, the shown one included.
    assistants[0].reset();
    assistants[1].reset();
    // The user answers what is left, one prompt after the other: Return chooses "Cancel".
    int answered = 0;
    for (QString shown; answered <= 100; ++answered) {
        if (!spinUntil([&] { return !(shown = prompt()).isEmpty(); }, 3000)) break;
        runTool("xdotool", {"windowactivate", "--sync", shown, "key", "Return"});
        ASSERT_TRUE(spinUntil([&] { return prompt() != shown; }, 10000)) << "the prompt stayed after Return";
    }
    EXPECT_EQ(answered, 50);
    EXPECT_EQ(
        outcome(*assistants[2], "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
        "pending_user_confirmation")
        << "room again for the assistant's next change";
    program.quit();
}

}  // namespace
}  // namespace wharfside::testing
