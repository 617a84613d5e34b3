// Every entrance of the real program that takes a user's path, on a disk that stopped answering: the
// assistant's tools and actions that take a path, the widget types whose settings hold one, the
// widgets' controls that are given one and the dialogs that choose one, each found in the program's
// own registries. The disk records the thread that asked each of its questions: none may come from the
// main thread, every call is answered in time with the disk's reason, and another dock's menu opens
// meanwhile.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "../support/ListenersAndLocks.h"
#include "../support/StalledDisk.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "bridge/ShimIPCClient.h"
#include "bridge/WharfsideMCPBridge.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PathBrowser.h"
#include "dock/views/PathChooser.h"
#include "integrations/DockIntentsBus.h"
#include "model/DockDataV5.h"
#include "model/WidgetRegistry.h"
#include "platform/AsciiCase.h"
#include "platform/JsonCoding.h"
#include "platform/PathQuestions.h"
#include "widgets/WidgetFamilies.h"

namespace wharfside::testing {
namespace {

using bridge::JSONValue;

// How long an assistant's call may take on a disk that does not answer: the program gives up on the
// disk before, and says so.
constexpr int kAnsweredWithinMilliseconds = 10500;

bool namesAPath(const std::string& key) {
    const std::string lower = asciiLowercased(key);
    return lower.find("path") != std::string::npos || lower.find("directory") != std::string::npos ||
           lower.find("folder") != std::string::npos;
}

// The paths of the stalled disk a question about each kind of thing names.
struct StalledPaths {
    std::string file, folder, application, image;
    static StalledPaths on(const StalledDisk& disk) {
        return {(disk.root() / "doc.txt").string(), (disk.root() / "folder").string(),
                (disk.root() / "app.desktop").string(), (disk.root() / "icons" / "icon.png").string()};
    }
    std::string of(const std::string& kind) const {
        if (kind == "folder") return folder;
        if (kind == "application") return application;
        return file;
    }
};

// A widget type's default settings with every setting that names a path pointing at the stalled
// disk: text under a key that names a path or a folder, lists of such text, and, with `addresses`, a
// web address as a file URL (looked at when it is opened, not when the widget is made). Where the type
// must be told to use its path (a preset that picks another place), the choice that does is made.
// Nothing when the type holds no path.
std::optional<nlohmann::json> stalledConfiguration(nlohmann::json configuration, const StalledPaths& stalled,
                                                   bool addresses) {
    bool holds = false;
    for (auto& [key, value] : configuration.items()) {
        if (addresses && key == "url" && value.is_string()) {
            value = "file://" + stalled.file;
            holds = true;
        } else if (namesAPath(key) && value.is_string()) {
            value = stalled.folder;
            holds = true;
        } else if (namesAPath(key) && value.is_array()) {
            value = nlohmann::json::array({stalled.folder});
            holds = true;
        }
    }
    if (!holds) return std::nullopt;
    // A location chosen from presets uses its path only as the custom one.
    for (auto& [key, value] : configuration.items())
        if (value == "Home" && key.find("Preset") != std::string::npos) value = "Custom";
    return configuration;
}

std::string textOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

struct Entrance {
    std::string name;
    std::string tool;
    nlohmann::json arguments;
};

TEST_F(ProgramOnX, EveryEntranceThatTakesAPathAsksADiskThatStoppedAnsweringAwayFromTheMainThread) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    const StalledPaths stalled = StalledPaths::on(disk);
    WidgetRegistry widgets;
    registerWidgetTypes(widgets);

    // Beta shows a local folder; Work holds local items to change and one widget of every type, as
    // new, whose controls are asked for their paths.
    const fs::path note = home() / "note.txt";
    writeText(note, "note");
    DockDataV5 stored;
    stored.docks = {floatingDock("Beta", 1500, 900), floatingDock("Work", 100, 300)};
    stored.docks[0].elements = {
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder)};
    stored.docks[1].elements = {dockItem("Note", note.string(), DockDataV5::DockItem::ItemType::file),
                                dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop")};
    for (const auto& metadata : widgets.allMetadata()) {
        if (metadata.category == "Debug") continue;
        const std::string type = metadata.identifier.substr(std::string("com.wharfside.widget.").size());
        stored.docks[1].elements.push_back(
            widgetElement(type, widgets.automationTemplate(metadata.identifier).dump()));
    }
    const std::size_t storedCount = stored.docks[1].elements.size();
    store(encodeDockDataV5(stored));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"WharfsideMCPSkipsApproval", true}});
    disk.stopAnswering();

    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Beta", 1) && waitForWindows("Work", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    bridge::ShimIPCClient::Configuration configuration;
    configuration.socketPath = bridge::socketPathIn(program.bridge()).string();
    configuration.tokenFilePath = (program.bridge() / "mcp.token").string();
    bridge::ShimIPCClient client(configuration);
    const std::string work = stored.docks[1].id.toString();

    // The entrances, from the tool catalogue, the native actions, the widget registry and each saved
    // widget's controls.
    std::vector<Entrance> entrances;
    for (const auto& tool : assistant::toolCatalogue()) {
        const JSONValue* properties = tool.inputSchema["properties"];
        const JSONValue* item = properties ? (*properties)["item"] : nullptr;
        const JSONValue* itemProperties = item ? (*item)["properties"] : nullptr;
        if (!itemProperties || !(*itemProperties)["path"]) continue;
        if ((*properties)["item_id"]) {
            for (const auto& element : stored.docks[1].elements)
                if (const auto* saved = element.item()) {
                    const std::string kind =
                        saved->type == DockDataV5::DockItem::ItemType::file ? "file" : "application";
                    entrances.push_back({tool.name + " of " + kind + " to the disk",
                                         tool.name,
                                         {{"dock_id", work},
                                          {"item_id", saved->id.toString()},
                                          {"item", {{"path", stalled.of(kind)}}}}});
                }
            continue;
        }
        for (const auto& kind : *(*(*itemProperties)["kind"])["enum"]->arrayValue()) {
            const std::string k = *kind.stringValue();
            if (k == "widget") {
                for (const auto& metadata : widgets.allMetadata()) {
                    if (metadata.category == "Debug") continue;
                    if (const auto settings = stalledConfiguration(
                            widgets.automationTemplate(metadata.identifier), stalled, false))
                        entrances.push_back({tool.name + " of a " + metadata.identifier,
                                             tool.name,
                                             {{"dock_id", work},
                                              {"item",
                                               {{"kind", "widget"},
                                                {"widget_type", metadata.identifier},
                                                {"configuration", *settings}}}}});
                }
                continue;
            }
            entrances.push_back({tool.name + " of a " + k,
                                 tool.name,
                                 {{"dock_id", work}, {"item", {{"kind", k}, {"path", stalled.of(k)}}}}});
        }
    }
    for (const auto& [action, schema] : assistant::nativeActionSchemas()) {
        const JSONValue* properties = schema["properties"];
        if (!properties || !properties->objectValue()) continue;
        for (const auto& [key, value] : *properties->objectValue())
            if (namesAPath(key))
                entrances.push_back(
                    {"wharfside_perform_action " + action,
                     "wharfside_perform_action",
                     {{"dock_id", work}, {"action", action}, {"parameters", {{key, stalled.image}}}}});
    }
    const auto call = [&](const std::string& tool, const nlohmann::json& arguments) {
        return client.callTool(tool, JSONValue::fromJson(arguments));
    };
    const auto read = [&](const std::string& tool, const nlohmann::json& arguments) {
        auto answer = call(tool, arguments);
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << tool;
        return answer.get().toJson();
    };
    for (const auto& element : read("wharfside_get_dock", {{"dock_id", work}})["items"]) {
        if (element.value("kind", "") != "widget") continue;
        const auto actions =
            read("wharfside_list_widget_actions", {{"dockID", work}, {"itemID", element["id"]}});
        for (const auto& action : actions)
            for (const auto& [key, value] :
                 action["parameters"].value("properties", nlohmann::json::object()).items())
                if (namesAPath(key)) {
                    nlohmann::json parameters = {{key, key == "path" ? stalled.file : stalled.folder}};
                    for (const auto& [other, schema] :
                         action["parameters"].value("properties", nlohmann::json::object()).items())
                        if (other != key && schema.contains("enum")) parameters[other] = schema["enum"][0];
                    entrances.push_back({"wharfside_perform_widget_action " + textOf(action["id"]) + " of " +
                                             textOf(element["widget_type"]),
                                         "wharfside_perform_widget_action",
                                         {{"dockID", work},
                                          {"itemID", element["id"]},
                                          {"actionID", action["id"]},
                                          {"parameters", parameters}}});
                }
    }
    ASSERT_GE(entrances.size(), 8u);

    const auto menuShown = [&] { return menuOfProgramShown(program.pid()); };
    const auto betaMenuOpens = [&] {
        const auto beta = visibleWindows("Beta");
        if (beta.empty()) {
            ADD_FAILURE() << "Beta is not shown";
            return false;
        }
        runTool("xdotool", QStringList{"mousemove"} + centre(beta.front()));
        EXPECT_TRUE(pointerReachesElement("Beta"));
        runTool("xdotool", {"click", "3"});
        const bool opened = spinUntil(menuShown, 1500);
        runTool("xdotool", {"key", "Escape"});
        spinUntil([&] { return !menuShown(); }, 2000);
        return opened;
    };
    // All at once, each on a connection of its own: the disk holds them all while the docks answer.
    std::vector<std::unique_ptr<bridge::ShimIPCClient>> clients;
    std::vector<std::future<JSONValue>> answers;
    QElapsedTimer clock;
    clock.start();
    for (const Entrance& entrance : entrances) {
        clients.push_back(std::make_unique<bridge::ShimIPCClient>(configuration));
        answers.push_back(clients.back()->callTool(entrance.tool, JSONValue::fromJson(entrance.arguments)));
    }
    for (int look = 0; look < 3; ++look) EXPECT_TRUE(betaMenuOpens()) << "the calls hold the other docks";
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(kAnsweredWithinMilliseconds - clock.elapsed());
    for (std::size_t i = 0; i < entrances.size(); ++i) {
        ASSERT_EQ(answers[i].wait_until(until), std::future_status::ready)
            << entrances[i].name << " is not answered in time\n"
            << program.output();
        std::string said;
        try {
            said = answers[i].get().text();
        } catch (const bridge::ShimIPCError& error) {
            said = error.message;
        }
        EXPECT_NE(said.find("does not answer"), std::string::npos) << entrances[i].name << ": " << said;
    }
    EXPECT_GT(disk.questionsOf(program.pid()), 0u) << "the disk's record holds the program's questions";
    EXPECT_EQ(disk.mainThreadQuestions(program.pid()), std::vector<std::string>{});

    // Once the disk answers, nothing the callers were told failed is done after all.
    disk.answer();
    spinFor(3000);
    EXPECT_EQ(read("wharfside_get_dock", {{"dock_id", work}})["items"].size(), storedCount)
        << program.output();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Every widget type whose settings hold a path, and every kind of item, stored on a disk that stopped
// answering before the start: the docks come up in time, a click on each says its disk does not answer
// or opens its panel without asking the main thread, another dock's menu opens meanwhile, and a
// session's end takes the docks off the screen at once.
TEST_F(ProgramOnX, EveryWidgetAndItemOnADiskThatStoppedAnsweringStartsClicksAndQuitsAwayFromTheMainThread) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    const StalledPaths stalled = StalledPaths::on(disk);
    WidgetRegistry widgets;
    registerWidgetTypes(widgets);
    std::vector<DockDataV5::DockElementData> held = {
        dockItem("Doc", stalled.file, DockDataV5::DockItem::ItemType::file),
        dockItem("Folder", stalled.folder, DockDataV5::DockItem::ItemType::folder),
        dockItem("App", stalled.application, DockDataV5::DockItem::ItemType::application)};
    for (const auto& metadata : widgets.allMetadata()) {
        if (metadata.category == "Debug") continue;
        if (const auto settings =
                stalledConfiguration(widgets.automationTemplate(metadata.identifier), stalled, true))
            held.push_back(widgetElement(
                metadata.identifier.substr(std::string("com.wharfside.widget.").size()), settings->dump()));
    }
    ASSERT_GE(held.size(), 6u);
    DockDataV5 stored;
    stored.docks = {floatingDock("Beta", 1500, 950)};
    stored.docks[0].elements = {
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder)};
    // One element a dock, in rows across the screen.
    for (std::size_t i = 0; i < held.size(); ++i) {
        stored.docks.push_back(
            floatingDock("Held " + std::to_string(i), 150 + 250 * double(i % 6), 150 + 250 * double(i / 6)));
        stored.docks.back().elements = {held[i]};
    }
    store(encodeDockDataV5(stored));
    writeSettings(home(), nlohmann::json::object());
    disk.stopAnswering();

    Program program(home());
    QElapsedTimer clock;
    clock.start();
    program.start();
    bool shown = waitForWindows("Beta", 1);
    for (std::size_t i = 0; i < held.size(); ++i)
        shown = shown && waitForWindows("Held " + std::to_string(i), 1);
    ASSERT_TRUE(shown) << program.output();
    EXPECT_LT(clock.elapsed(), 10000) << "no dock waits on the disk";

    const auto menuShown = [&] { return menuOfProgramShown(program.pid()); };
    const auto click = [&](const std::string& name, const char* button) {
        const auto shown = visibleWindows(name);
        if (shown.empty()) {
            ADD_FAILURE() << name << " is not shown";
            return;
        }
        runTool("xdotool", QStringList{"mousemove"} + centre(shown.front()));
        EXPECT_TRUE(pointerReachesElement(name)) << name;
        runTool("xdotool", {"click", button});
    };
    // The program's windows on screen but its tooltips and menus, which come and go with the pointer.
    const auto windowsShown = [&] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.pid())});
        search.waitForFinished(5000);
        int count = 0;
        for (const auto& id : QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const std::string type = runTool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"});
            if (!contains(type, "TOOLTIP") && !contains(type, "MENU")) ++count;
        }
        return count;
    };
    for (std::size_t i = 0; i < held.size(); ++i) {
        const std::string name = "Held " + std::to_string(i);
        const auto before = windowsShown();
        click(name, "1");
        // What the click leads to shows: an alert that its disk does not answer, or the panel of a stack
        // whose disk is not known yet; another dock's menu opens meanwhile.
        EXPECT_TRUE(spinUntil([&] { return windowsShown() > before; }, 6000)) << "nothing came of " << name;
        click("Beta", "3");
        EXPECT_TRUE(spinUntil(menuShown, 1500)) << "after a click on " << name;
        runTool("xdotool", {"key", "Escape"});
        spinUntil([&] { return !menuShown(); }, 2000);
        for (const char* said : {"Item Not Responding", "Folder Not Responding"})
            if (!visibleWindows(said).empty()) runTool("wmctrl", {"-c", said});
        runTool("xdotool", {"key", "Escape"});
        EXPECT_TRUE(spinUntil([&] { return windowsShown() == before; }, 3000))
            << "what " << name << " opened stays";
    }
    EXPECT_GT(disk.questionsOf(program.pid()), 0u) << "the disk's record holds the program's questions";
    EXPECT_EQ(disk.mainThreadQuestions(program.pid()), std::vector<std::string>{});

    clock.restart();
    ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
    EXPECT_TRUE(spinUntil([&] { return !windowOfProgramShown(program.pid()); }, 20000)) << program.output();
    EXPECT_LT(clock.elapsed(), 1000) << "the docks stayed on the screen";
    disk.answer();
    EXPECT_TRUE(program.waitForExit(20000));
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Every dialog of the program that chooses a path, opened on a folder of a disk that stopped answering:
// the folder says it does not answer, the dialog's window goes on answering meanwhile, and no question
// is the main thread's.
TEST_F(ProgramOnX, EveryDialogThatChoosesAPathSaysAFolderOfADiskThatStoppedAnsweringDoesNotAnswer) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    const auto choices = PathChoices::all();
    ASSERT_GE(choices.size(), 8u);
    disk.stopAnswering();
    // All at once, each with its browser on the stalled folder, listed by the disk's question threads.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    for (PathChoice choice : choices) {
        choice.start = disk.root() / "folder";
        if (choice.mode == PathChoice::Mode::itemsToAdd) {
            ItemChooserOptions options;
            options.start = choice.start;
            options.questions = &platform::PathQuestions::disk();
            dialogs.push_back(std::make_unique<ItemChooserDialog>(
                QString::fromStdString(choice.title), std::vector<ApplicationEntry>{}, nullptr, options));
        } else {
            dialogs.push_back(
                std::make_unique<PathChooserDialog>(choice, nullptr, &platform::PathQuestions::disk()));
        }
        dialogs.back()->show();
    }
    const LoopTurns turns(20);
    const auto said = [](const QDialog& dialog) {
        const auto* browser = dialog.findChild<PathBrowser*>();
        if (!browser || browser->rootState() != PathBrowser::RootState::notAnswering ||
            browser->topLevelItemCount() == 0)
            return std::string();
        return browser->topLevelItem(0)->text(0).toStdString();
    };
    EXPECT_TRUE(spinUntil(
        [&] {
            return std::all_of(dialogs.begin(), dialogs.end(),
                               [&](const auto& dialog) { return !said(*dialog).empty(); });
        },
        10000));
    EXPECT_TRUE(turns.turnedAllAlong()) << "the windows turned all along";
    for (std::size_t i = 0; i < dialogs.size(); ++i)
        EXPECT_NE(said(*dialogs[i]).find("does not answer"), std::string::npos) << choices[i].purpose;
    dialogs.clear();
    EXPECT_GT(disk.questionsOf(QCoreApplication::applicationPid()), 0u);
    EXPECT_EQ(disk.mainThreadQuestions(QCoreApplication::applicationPid()), std::vector<std::string>{});
    disk.answer();
}

// Whether the process's main thread has ended while other threads of it stay: held in the kernel, on a
// disk that does not answer, they keep the process from being gone.
bool endedButHeld(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto named = line.rfind(')');
    return named != std::string::npos && line.compare(named, 4, ") Z ") == 0;
}

// A quit that its bound ends while threads of the program stay held by a disk that stopped answering
// leaves a process that is gone from the screen but not yet from the system. It holds no listener and
// no lock any more: a later start on the profile runs at once, with the assistants' bridge, and an
// assistant's tool reaches it, while the disk still does not answer.
TEST_F(ProgramOnX, AQuitEndedWithThreadsHeldOnADiskThatStoppedAnsweringLeavesTheProfileToTheNextStart) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    const StalledPaths stalled = StalledPaths::on(disk);
    DockDataV5 stored;
    stored.docks = {floatingDock("Beta", 900, 600), floatingDock("Held", 300, 200)};
    stored.docks[0].elements = {
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder)};
    stored.docks[1].elements = {dockItem("Doc", stalled.file, DockDataV5::DockItem::ItemType::file),
                                dockItem("Folder", stalled.folder, DockDataV5::DockItem::ItemType::folder)};
    store(encodeDockDataV5(stored));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    disk.stopAnswering();

    Program first(home());
    first.start();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << first.output();
    ASSERT_TRUE(first.bridgeListens()) << first.output();
    ASSERT_TRUE(spinUntil([&] { return disk.questionsOf(first.pid()) > 0; }, 10000))
        << "no thread on the disk";
    ASSERT_FALSE(listenersAndLocksOf(static_cast<pid_t>(first.pid())).empty());
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(first.pid()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return endedButHeld(first.pid()); }, 20000)) << first.output();
    EXPECT_EQ(listenersAndLocksOf(static_cast<pid_t>(first.pid())), std::set<std::string>{});

    Program second(home());
    second.start();
    EXPECT_TRUE(waitForWindows("Beta", 1, 20000)) << second.output();
    const qint64 primaryAfter = clock.elapsed();
    EXPECT_LT(primaryAfter, 10000) << "the next start waited on the ended copy";
    RecordProperty("signalToNextPrimaryMs", std::to_string(primaryAfter));
    ASSERT_TRUE(second.bridgeListens()) << second.output();
    EXPECT_TRUE(endedButHeld(first.pid())) << "the disk answered meanwhile: nothing was proved";
    const auto status = assistantCalls(
        second, {{"wharfside_read_tool",
                  {{"name", "wharfside_get_status"}, {"arguments", nlohmann::json::object()}}}});
    EXPECT_EQ(status.size(), 1u);
    EXPECT_EQ(programsOnHome(home()), std::vector<pid_t>{static_cast<pid_t>(second.pid())});
    // Scripts reach the docks by the name the ended copy held on the session bus.
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); bus.isConnected()) {
        EXPECT_EQ(bus.interface()->servicePid(DockIntentsBus::kService).value(), second.pid())
            << second.output();
    }

    disk.answer();
    EXPECT_TRUE(first.waitForExit(20000));
    second.quit();
    EXPECT_TRUE(second.endedCleanly()) << second.output();
    EXPECT_FALSE(contains(second.output(), "already runs on this profile")) << second.output();
}

}  // namespace
}  // namespace wharfside::testing
