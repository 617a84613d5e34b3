/*
 * Drives the adapter's tools for docks, status, displays, applications and confirmations against a
 * simulated dock world, and once through the real bridge and its socket client. A call is looked
 * up in the catalogue, its arguments are checked against the tool's schema, and then the tool
 * runs; failures come back as a host code with a message. Callbacks given to the adapter read
 * fixture members at the time of the call, so a test changes version, customFolders or dragging
 * and sees the effect on its next call.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../dock/DockWorld.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "bridge/MCPHostError.h"
#include "bridge/ShimIPCClient.h"
#include "model/WidgetRegistry.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;
using bridge::MCPRequestContext;

// Holds the world, the screens and the clock above the adapter that points at them, so the adapter
// is destroyed first.
class Adapter : public ::testing::Test {
  protected:
    Adapter() {
        // A reference to the member, not a local copy: the bridge test builds a second adapter
        // from the same collaborators.
        WharfsideMCPAdapter::Collaborators& c = collaborators;
        c.dock = &world.context;
        c.screens = &screens;
        // Captures the fixture and not the value, so resetting version in a test reaches an
        // adapter that already exists.
        c.version = [this] { return version; };
        c.customAppDirectories = [this] { return customFolders; };
        c.clock = &clock;
        c.scheduler = &world.scheduler.manual;
        // Stands in for the application's drag guard. It throws a plain runtime_error, and the
        // tests expect the adapter to report that as "busy" with the text unchanged.
        c.ensureNoDockIsDragging = [this] {
            if (dragging)
                throw std::runtime_error("Finish dragging the dock before changing its configuration");
        };
        // Refuses during a drag as well, before counting, so automationSaves counts just the saves
        // that went through.
        c.flushPendingSaveForAutomation = [this] {
            if (dragging)
                throw std::runtime_error("Finish dragging the dock before changing its configuration");
            ++automationSaves;
        };
        adapter = std::make_unique<WharfsideMCPAdapter>(c);
    }

    // Takes the arguments as JSON text and speaks for the fixture's default connection.
    JSONValue call(const std::string& tool, const std::string& arguments = "{}") {
        return adapter->dispatch(tool, JSONValue::parse(arguments), context);
    }
    // The code and message a call fails with; empty when it succeeds.
    std::pair<std::string, std::string> failure(const std::string& tool, const std::string& arguments) {
        try {
            call(tool, arguments);
        } catch (const MCPHostError& error) {
            return {error.code(), error.message()};
        }
        // Success is a pair of empty strings, so an expected message of "" in the tests below
        // means that the call went through.
        return {};
    }

    testing::DockWorld world;
    // The second screen starts at x = 1280, where the first one ends, and it alone has an offset
    // that the frame test can see.
    platform::SimScreens screens{{platform::simScreen(1, "HDMI-1", Rect(0, 0, 1280, 800), true),
                                  platform::simScreen(2, "DP-1", Rect(1280, 0, 1920, 1080))}};
    platform::sim::ManualClock clock{Date{0}};
    // Optional because the application may not know its version; the status then says "unknown".
    std::optional<std::string> version = "4.2.0";
    std::vector<std::string> customFolders;
    bool dragging = false;
    int automationSaves = 0;
    WharfsideMCPAdapter::Collaborators collaborators;
    std::unique_ptr<WharfsideMCPAdapter> adapter;
    MCPRequestContext context{Uuid::generate()};
};

// Pins the catalogue's size, its first and last entries and its hints. A tool or action added to
// the application needs the figures here changed with it.
TEST(Catalogue, TwentyFourToolsWithTheirHintsAndTheSortedActionList) {
    const auto tools = assistant::toolCatalogue();
    ASSERT_EQ(tools.size(), 24u);
    EXPECT_EQ(tools.front().name, "wharfside_get_confirmation_status");
    EXPECT_EQ(tools.back().name, "wharfside_recommend_layout");
    std::map<std::string, bridge::MCPToolDescriptor> byName;
    for (const auto& tool : tools) {
        // A tool counts as repeatable exactly when it just reads; no changing tool claims to be
        // idempotent.
        EXPECT_EQ(tool.idempotentHint, tool.readOnlyHint) << tool.name;
        EXPECT_FALSE(tool.readOnlyHint && tool.destructiveHint) << tool.name;
        // This is what makes an unknown argument an error instead of something silently ignored.
        EXPECT_EQ(*tool.inputSchema["additionalProperties"], JSONValue::boolean(false));
        byName.emplace(tool.name, tool);
    }
    // emplace skips a name it already holds, so two tools with the same name would leave the map
    // smaller than the list.
    EXPECT_EQ(byName.size(), 24u);
    const auto& widgetAction = byName.at("wharfside_perform_widget_action");
    EXPECT_TRUE(widgetAction.destructiveHint);
    const auto& action = byName.at("wharfside_perform_action");
    EXPECT_FALSE(action.readOnlyHint || action.destructiveHint || action.idempotentHint);
    const auto& actions = *(*(*action.inputSchema["properties"])["action"])["enum"]->arrayValue();
    ASSERT_EQ(actions.size(), 22u);
    EXPECT_EQ(actions.front(), JSONValue::string("activate_item"));
    EXPECT_EQ(actions.back(), JSONValue::string("toggle_collapse"));
    // The order matters to clients too: the error for an unknown action lists the names in the
    // order of this array.
    EXPECT_TRUE(std::is_sorted(actions.begin(), actions.end(), [](const JSONValue& a, const JSONValue& b) {
        return *a.stringValue() < *b.stringValue();
    }));
    for (const char* readOnly :
         {"wharfside_export_dock", "wharfside_recommend_layout", "wharfside_get_status"})
        EXPECT_TRUE(byName.at(readOnly).readOnlyHint) << readOnly;
    for (const char* destructive : {"wharfside_delete_dock", "wharfside_remove_item"})
        EXPECT_TRUE(byName.at(destructive).destructiveHint) << destructive;
    // The list of required arguments is present but empty, so a search without a query is valid.
    EXPECT_EQ(*byName.at("wharfside_find_applications").inputSchema["required"], JSONValue::array({}));
    // Matches the 22 names counted above, so an action offered without a parameter schema, or the
    // reverse, would show up as a difference.
    EXPECT_EQ(assistant::nativeActionSchemas().size(), 22u);
}

TEST_F(Adapter, ArgumentsAreCheckedAgainstTheToolsSchemaBeforeAnythingRuns) {
    // Well formed but belonging to no dock. It passes the schema, so "Dock not found" comes from
    // the tool itself, and the cases that use it with another fault show that the schema answers
    // first.
    const std::string dock = Uuid::generate().toString();
    struct Case {
        std::string tool;
        std::string arguments;
        std::string message;
    };
    // Tool names are matched exactly, with their case and prefix. Paths in the messages lead to
    // the nested value, such as arguments.item.iconTintColor.
    for (const Case& c : std::vector<Case>{
             {"wharfside_get_dock", R"({"dock_id":"x"})", "arguments.dock_id must be a UUID"},
             {"wharfside_get_dock", "{}", "arguments.dock_id is required"},
             {"wharfside_get_dock", R"({"dock_id":")" + dock + R"(","extra":1})",
              "arguments contains an unknown field"},
             {"wharfside_get_dock", R"({"dock_id":")" + dock + R"("})", "Dock not found"},
             {"wharfside_Get_dock", "{}", "Unknown tool: wharfside_Get_dock"},
             {"get_dock", "{}", "Unknown tool: get_dock"},
             {"wharfside_add_item", R"({"dock_id":")" + dock + R"(","item":{"iconTintColor":5}})",
              "arguments.item.iconTintColor: expected string or null"},
             {"wharfside_add_item", R"({"dock_id":")" + dock + R"(","item":{},"index":1.5})",
              "arguments.index: expected integer"},
             {"wharfside_add_item", R"({"dock_id":")" + dock + R"(","item":{},"index":-1})",
              "arguments.index is below its minimum"},
             {"wharfside_perform_action", R"({"action":"fly"})",
              "arguments.action: expected activate_item, assign_screen, clear_hotkey, "
              "clear_screen_assignments, "
              "configure_widget, delete_custom_icon, hide_dock, import_custom_icon, list_custom_icons, "
              "open_accessibility_settings, open_manager, open_screen_recording_settings, open_settings, "
              "remove_screen_assignment, rename_custom_icon, reorder_docks, reveal_item, set_folder_opener, "
              "set_hotkey, set_position, show_dock, toggle_collapse"},
             {"wharfside_update_dock", R"({"dock_id":")" + dock + R"(","settings":{"zoom":48}})",
              "arguments.settings contains an unknown field"},
             {"wharfside_update_dock", R"({"dock_id":")" + dock + R"(","settings":{"iconSize":15}})",
              "arguments.settings.iconSize is below its minimum"},
         })
        EXPECT_EQ(failure(c.tool, c.arguments), std::make_pair(std::string("invalid_argument"), c.message))
            << c.tool << " " << c.arguments;

    // Lengths are user-perceived characters: a base letter with a combining mark counts once.
    std::string needs;
    // Each round adds one base letter and a two-byte combining mark: 12,288 bytes and 8,192 code
    // points in all, but 4,096 characters as a reader counts them.
    for (int i = 0; i < 4096; ++i) needs += "e\xCC\x81";
    // 4,096 is the longest text accepted; the "x" added in the next call makes 4,097.
    EXPECT_EQ(failure("wharfside_recommend_layout", R"({"needs":")" + needs + R"("})").second, "");
    EXPECT_EQ(failure("wharfside_recommend_layout", R"({"needs":")" + needs + R"(x"})").second,
              "arguments.needs is too long");
}

// Covers both routes to a dock change, the tool for it and the general action tool, since each has
// to respect the drag.
TEST_F(Adapter, ADockChangeDuringADragIsBusyAndChangesNothing) {
    world.addDock();
    dragging = true;
    const std::string dock = world.delegate.primaryWindows.front()->dockState().id().toString();
    // Even an empty patch is refused, so the drag is checked before looking at whether there is
    // anything to change.
    EXPECT_EQ(failure("wharfside_update_dock", R"({"dock_id":")" + dock + R"(","settings":{}})"),
              std::make_pair(std::string("busy"),
                             std::string("Finish dragging the dock before changing its configuration")));
    // Refused for the drag although no dock is named, so the missing dock is not reported first.
    EXPECT_EQ(failure("wharfside_perform_action", R"({"action":"show_dock"})").first, "busy");
    // Reads and actions that change no dock are not held up.
    EXPECT_EQ(failure("wharfside_perform_action", R"({"action":"open_manager"})"),
              std::make_pair(std::string(), std::string()));
    EXPECT_EQ(call("wharfside_get_status")["dock_count"]->numberValue(), 1);
    // Neither the refused changes nor the calls that were let through asked for a save.
    EXPECT_EQ(automationSaves, 0);
    dragging = false;
    // The same call as above, repeated after the drag, which shows that the refusal left nothing
    // blocked.
    EXPECT_EQ(failure("wharfside_update_dock", R"({"dock_id":")" + dock + R"(","settings":{}})").second, "");
    // One successful change asks for one save, even with an empty patch.
    EXPECT_EQ(automationSaves, 1);
}

TEST_F(Adapter, ABusyDockChangeReachesTheClientWithItsHostCode) {
    world.addDock();
    dragging = true;
    QTemporaryDir root;
    const fs::path folder = fs::path(root.path().toStdString()) / "bridge";
    // Gets an adapter of its own, built from the fixture's collaborators, so it sees the same dock
    // and the same dragging flag.
    bridge::WharfsideMCPBridge bridge(bridge::MCPAppIdentity::v4,
                                      std::make_shared<WharfsideMCPAdapter>(collaborators), folder);
    bridge.start();
    // The client finds the bridge through two paths in the shared folder, the socket and the token
    // file, so it is set up after start.
    bridge::ShimIPCClient::Configuration configuration;
    configuration.socketPath = bridge::socketPathIn(folder).string();
    configuration.tokenFilePath = (folder / "mcp.token").string();
    bridge::ShimIPCClient client(configuration);
    const std::string dock = world.delegate.primaryWindows.front()->dockState().id().toString();
    // Over the bridge a change is wrapped: the outer tool is wharfside_change_tool, and the real
    // tool's name and arguments travel inside its arguments.
    auto call =
        client.callTool("wharfside_change_tool",
                        JSONValue::parse(R"({"name":"wharfside_update_dock","arguments":{"dock_id":")" +
                                         dock + R"(","settings":{}}})"));
    // The call runs in the background while this thread keeps serving Qt events in steps of 5 ms.
    // Waiting on the future alone would leave those events unserved.
    while (call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    try {
        // get rethrows the failure in this thread; coming back normally would mean that the change
        // was carried out.
        call.get();
        ADD_FAILURE() << "the change ran during a drag";
    } catch (const bridge::ShimIPCError& error) {
        // The protocol's own code is the general internalError, so a client that wants to tell
        // "busy" apart has to read hostCode in the details.
        EXPECT_EQ(error.code, bridge::MCPErrorCode::internalError);
        EXPECT_EQ(error.message, "Finish dragging the dock before changing its configuration");
        EXPECT_EQ(error.details, JSONValue::parse(R"({"hostCode":"busy"})"));
    }
    bridge.stop();
}

TEST_F(Adapter, StatusNamesTheApplicationItsVersionAndItsDocks) {
    world.addDock();
    world.addDock();
    const JSONValue status = call("wharfside_get_status");
    EXPECT_EQ(*status["app"], JSONValue::string("Wharfside 4"));
    EXPECT_EQ(*status["version"], JSONValue::string("4.2.0"));
    EXPECT_EQ(*status["dock_count"], JSONValue::number(2));
    EXPECT_EQ(status["native_only"]->arrayValue()->size(), 2u);
    // Pins how many entries the status lists as needing a confirmation in the application.
    EXPECT_EQ(status["native_confirmation"]->arrayValue()->size(), 10u);
    // The adapter asks for the version on each status call, so the change shows without building a
    // new one.
    version.reset();
    EXPECT_EQ(*call("wharfside_get_status")["version"], JSONValue::string("unknown"));

    const JSONValue schema = call("wharfside_get_schema");
    // The types the application ships, each once.
    std::vector<std::string> shipped;
    for (const auto& widget : *schema["widgets"]->arrayValue())
        shipped.push_back(*widget["identifier"]->stringValue());
    std::sort(shipped.begin(), shipped.end());
    // Equal neighbours in a sorted list are duplicates, so reaching the end means that each
    // identifier occurs once.
    EXPECT_EQ(std::adjacent_find(shipped.begin(), shipped.end()), shipped.end());
    EXPECT_EQ(shipped.size(), WidgetRegistry::shared().allMetadata().size());
    // binary_search relies on the sort above. The list names types that must be there; the
    // comparison with the registry's size covers the total.
    for (const char* identifier :
         {"com.wharfside.widget.spacer", "com.wharfside.widget.stripe", "com.wharfside.widget.trash",
          "com.wharfside.widget.ip", "com.wharfside.widget.livedock", "com.wharfside.widget.clock",
          "com.wharfside.widget.shelf", "com.wharfside.widget.shelf.cloud",
          "com.wharfside.widget.spaceawareness", "com.wharfside.widget.worldcup",
          "com.wharfside.widget.dockfolder", "com.wharfside.widget.pixiepaw",
          "com.wharfside.widget.folderstack", "com.wharfside.widget.finder", "com.wharfside.widget.url",
          "com.wharfside.widget.timer", "com.wharfside.widget.clicker", "com.wharfside.widget.divider",
          "com.wharfside.widget.bluetooth"})
        EXPECT_TRUE(std::binary_search(shipped.begin(), shipped.end(), identifier)) << identifier;
    EXPECT_EQ(schema["actions"]->objectValue()->size(), 22u);
    const auto tools = adapter->tools();
    const auto create =
        std::find_if(tools.begin(), tools.end(), [](auto& t) { return t.name == "wharfside_create_dock"; });
    // The schema tool and the create tool have to describe dock settings identically, or a client
    // would build settings that one of them rejects.
    EXPECT_EQ(*schema["dock_settings"], *(*create->inputSchema["properties"])["settings"]);

    // Without the application delegate the program is not ready.
    world.context.delegate = nullptr;
    EXPECT_EQ(failure("wharfside_get_status", "{}"),
              std::make_pair(std::string("invalid_argument"), std::string("Wharfside is not ready")));
    // The same message under another code: a read reports invalid_argument, while a change reports
    // busy. The id is well formed, so the call gets past the schema.
    EXPECT_EQ(failure("wharfside_delete_dock", R"({"dock_id":")" + Uuid::generate().toString() + R"("})"),
              std::make_pair(std::string("busy"), std::string("Wharfside is not ready")));
    // Put back so that the fixture's teardown finds the world as it was built.
    world.context.delegate = &world.delegate;
}

// Calls the lookup directly, without the schema check that dispatch does first, so the lookup has
// to handle a missing or malformed id itself.
TEST_F(Adapter, TheDockLookupFindsPrimaryDocksOnly) {
    auto& dock = world.addDock();
    const auto& id = dock.state->id();
    EXPECT_EQ(adapter->dockWindow({{"dock_id", JSONValue::string(id.toString())}}), dock.window);
    // A missing id and a malformed one give the same message; a valid id without a dock gives
    // another.
    for (const auto& [arguments, message] : std::vector<std::pair<JSONValue::Object, std::string>>{
             {{{"dock_id", JSONValue::string("x")}}, "dock_id must be a UUID"},
             {{}, "dock_id must be a UUID"},
             {{{"dock_id", JSONValue::string(Uuid::generate().toString())}}, "Dock not found"}}) {
        try {
            adapter->dockWindow(arguments);
            ADD_FAILURE() << message;
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
}

TEST_F(Adapter, DisplaysCarryTheirIdentityAndFrame) {
    const JSONValue displays = call("wharfside_list_displays");
    ASSERT_EQ(displays.arrayValue()->size(), 2u);
    // The second screen, because its frame has an x other than zero and so shows that the position
    // is reported.
    const JSONValue& side = (*displays.arrayValue())[1];
    // The number 2 of the simulated screen is sent as text.
    EXPECT_EQ(*side["id"], JSONValue::string("2"));
    EXPECT_EQ(*side["frame"], JSONValue::parse(R"({"x":1280,"y":0,"width":1920,"height":1080})"));
    // The fingerprint just has to be a text, while the instance key and the name below must not be
    // empty.
    EXPECT_TRUE(side["fingerprint"]->stringValue());
    EXPECT_FALSE(side["instance_key"]->stringValue()->empty());
    EXPECT_FALSE(side["name"]->stringValue()->empty());
}

// Builds a small tree of desktop entries in which each file stands for one rule of the search,
// then queries it by name and by identifier.
TEST_F(Adapter, ApplicationsAreDesktopEntriesOfTheApplicationFoldersAndTheUsersOwn) {
    QTemporaryDir root;
    const fs::path data = fs::path(root.path().toStdString()) / "data";
    const fs::path own = fs::path(root.path().toStdString()) / "own";
    // The default lines leave out Name, which is how the nameless entry gets its gap. Parent
    // folders are created as needed.
    auto entry = [](const fs::path& path, const std::string& lines = "Type=Application\nExec=x\n") {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "[Desktop Entry]\n" << lines;
    };
    entry(data / "applications/xterm.desktop",
          "Type=Application\nName=XTerm\nName[de]=Terminal\nExec=xterm\n");
    entry(data / "applications/nested/MixedCase.desktop",
          "Type=Application\nName=Mixed Case Editor\nExec=x\n");
    // Has no Name and is still offered, under the name "nameless" from its file name.
    entry(data / "applications/nameless.desktop");
    // The upper-case extension is not recognised, so this entry is expected to be missing from the
    // results.
    entry(data / "applications/Shouting.DESKTOP", "Type=Application\nName=Shouting\nExec=x\n");
    // Lies in a folder whose name starts with a dot, which the search does not enter.
    entry(data / "applications/.hidden/secret.desktop", "Type=Application\nName=Secret\nExec=x\n");
    // Entries that menus leave out are no applications to offer.
    entry(data / "applications/helper.desktop", "Type=Application\nName=Helper\nNoDisplay=true\nExec=x\n");
    entry(data / "applications/removed.desktop", "Type=Application\nName=Removed\nHidden=true\nExec=x\n");
    entry(data / "applications/site.desktop", "Type=Link\nName=Site\nURL=https://example.org\n");
    entry(own / "tools/own-tool.desktop", "Type=Application\nName=Own Tool\nExec=x\n");
    // Ends in .bak, so it is passed over even though its content is a complete entry.
    entry(data / "applications/xterm.desktop.bak", "Type=Application\nName=Backup\nExec=x\n");
    // Leads from the user's folder back to the application folder. Its entries must not turn up a
    // second time through the link.
    fs::create_directory_symlink(data / "applications", own / "linked");
    // Points the standard lookup at the temporary tree, and the system-wide one below at a folder
    // that does not exist, so applications installed on the machine cannot affect the result.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    qputenv("XDG_DATA_DIRS",
            QByteArray::fromStdString((fs::path(root.path().toStdString()) / "none").string()));
    // The same folder twice: Own Tool is still expected once.
    customFolders = {own.string(), own.string()};

    auto names = [&](const std::string& query) {
        std::vector<std::string> result;
        const JSONValue found = call("wharfside_find_applications", query);
        for (const auto& app : *found.arrayValue()) result.push_back(*app["name"]->stringValue());
        return result;
    };
    // By path: the name of an entry without one is its identifier.
    EXPECT_EQ(names("{}"), (std::vector<std::string>{"nameless", "Mixed Case Editor", "XTerm", "Own Tool"}));
    // Case is ignored in the query. "Terminal", the German name of the same entry, is not what
    // gets reported.
    EXPECT_EQ(names(R"({"query":"xTERM"})"), std::vector<std::string>{"XTerm"});
    // The name has a space between the two words, so without it just the identifier MixedCase can
    // match.
    EXPECT_EQ(names(R"({"query":"mixedcase"})"), std::vector<std::string>{"Mixed Case Editor"})
        << "by identifier";
    // Here the space and the start of "Editor" are in the query, which the identifier does not
    // contain; a match may begin in the middle of a name.
    EXPECT_EQ(names(R"({"query":"case ed"})"), std::vector<std::string>{"Mixed Case Editor"}) << "by name";
    EXPECT_EQ(names(R"({"query":"helper"})"), std::vector<std::string>{});
    // An empty query filters nothing and gives the same four entries as no query.
    EXPECT_EQ(names(R"({"query":""})").size(), 4u);
    const JSONValue found = call("wharfside_find_applications", R"({"query":"xterm"})");
    const JSONValue xterm = (*found.arrayValue())[0];
    EXPECT_EQ(*xterm["path"], JSONValue::string((data / "applications/xterm.desktop").string()));
    // The identifier is the file name without its extension.
    EXPECT_EQ(*xterm["bundle_id"], JSONValue::string("xterm"));
    // Environment variables belong to the process and outlive the fixture, so they are cleared for
    // the tests that follow.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST_F(Adapter, ApplicationFoldersShareOneBoundSoThatManyVastOnesEndTheSearchToo) {
    QTemporaryDir root;
    const fs::path base = fs::path(root.path().toStdString());
    // Both standard places are empty here, so the bound is used up by customFolders alone.
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((base / "none").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((base / "none").string()));
    struct Case {
        const char* what;
        int folders;
        int subfolders;  // of 1000 files each
        std::size_t found;
    };
    // 20,000 entries are looked at in all: after one vast folder, or thirty that together are as
    // vast, a folder with an application is not reached; after folders that fit together, it is.
    const Case cases[] = {{"one vast folder", 1, 25, 0},
                          {"many folders, each within the bound", 30, 1, 0},
                          {"folders that fit together", 3, 1, 1}};
    // The three cases hold 1 * 25 * 1000 = 25,000, 30 * 1 * 1000 = 30,000 and 3 * 1 * 1000 = 3,000
    // files. The first two go past 20,000 and the third stays well below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = base / c.what;
        // The list is shared by the rounds, and folders of the case before would otherwise use up
        // part of the bound.
        customFolders.clear();
        for (int folder = 0; folder < c.folders; ++folder) {
            for (int sub = 0; sub < c.subfolders; ++sub) {
                const fs::path each = at / std::to_string(folder) / std::to_string(sub);
                fs::create_directories(each);
                // Files that are no desktop entries still count as looked at; that is what uses up
                // the bound.
                for (int file = 0; file < 1000; ++file) std::ofstream(each / (std::to_string(file) + ".txt"));
            }
            customFolders.push_back((at / std::to_string(folder)).string());
        }
        const fs::path last = at / "last";
        fs::create_directories(last);
        std::ofstream(last / "late.desktop") << "[Desktop Entry]\nType=Application\nName=Late\nExec=x\n";
        // Added last, so this folder is searched after the ones that fill the bound. Placed first
        // it would be found in each case and prove nothing.
        customFolders.push_back(last.string());
        EXPECT_EQ(call("wharfside_find_applications", R"({"query":"late"})").arrayValue()->size(), c.found);
        // Removes up to 30,000 files before the next round instead of leaving them until the test
        // ends.
        fs::remove_all(at);
    }
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST_F(Adapter, ConfirmationStatusIsAnsweredForTheCallersConnection) {
    MCPRequestContext other{Uuid::generate()};
    std::string id;
    try {
        // Opens the confirmation directly at the coordinator, where it belongs to the default
        // context. The refusal it throws carries the id that the status tool needs.
        adapter->consent().authorize("wharfside_delete_dock", JSONValue::object({}), context);
    } catch (const MCPHostError& error) {
        id = *(*error.details())["confirmationId"]->stringValue();
    }
    EXPECT_EQ(*call("wharfside_get_confirmation_status", R"({"confirmationId":")" + id + R"("})")["status"],
              JSONValue::string("pending_user_confirmation"));
    try {
        // The id is correct and the confirmation exists, but to another connection it looks as if
        // there were none.
        adapter->dispatch("wharfside_get_confirmation_status",
                          JSONValue::parse(R"({"confirmationId":")" + id + R"("})"), other);
        ADD_FAILURE() << "another connection read the confirmation";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "not_found");
    }
    // Moves the simulated clock to the point where the unanswered confirmation has run out; no
    // timer or prompt has to run for that.
    clock.advance(300);
    // An expired confirmation can still be read by its own connection, so the assistant learns why
    // its request came to nothing.
    EXPECT_EQ(*call("wharfside_get_confirmation_status", R"({"confirmationId":")" + id + R"("})")["status"],
              JSONValue::string("expired"));
}

}  // namespace
}  // namespace wharfside
