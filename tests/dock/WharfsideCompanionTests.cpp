/*
 * Checks how the docks reach a companion program and how its commands come back. The record tests
 * feed JSON text straight to the decoders. The fixture tests run a manager on a hand-driven clock
 * and scheduler and on simulated notifications: a dock change starts a delay, after which the
 * manager writes a snapshot of the docks to shared defaults and announces it, while a delivered
 * command is decoded and applied to the dock's window. The last test sends notifications over a
 * private D-Bus daemon between separate connections and skips itself when no daemon runs.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "../platform/ServiceTestSupport.h"
#include "DockWorld.h"
#include "integrations/WharfsideDataManager.h"
#include "integrations/WharfsideRecords.h"
#include "platform/DecodeError.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDistributedNotifications.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::DockWorld;
using testing::TestDock;

// Turns a decode into text that a table row can compare: an empty result means that it returned
// normally. Only DecodeError is caught, so an exception of another type leaves the helper and
// fails the test.
std::string failureOf(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const DecodeError& error) {
        return error.what();
    }
    return "";
}

TEST(WharfsideRecordsTest, CommandsAndSnapshotsKeepTheirJsonRules) {
    // The timestamp is required and must be a JSON number, where 3 serves as well as 1.5 but "1"
    // does not. Actions match by exact case, and the sender may be left out.
    const struct {
        const char* json;
        bool decodes;
    } commands[] = {
        {R"({"dockId":"A","action":"toggle","timestamp":1.5})", true},
        {R"({"dockId":"A","action":"hide","timestamp":3,"sender":"Tidewalk"})", true},
        {R"({"dockId":"A","action":"show"})", false},
        {R"({"dockId":"A","action":"Show","timestamp":1})", false},
        {R"({"dockId":"A","action":"show","timestamp":"1"})", false},
        {R"({"action":"show","timestamp":1})", false},
        {R"(["show"])", false},
        {R"(not json)", false},
    };
    // The row's text is added to the message because the comparison alone would not tell which
    // input failed.
    for (const auto& row : commands)
        EXPECT_EQ(failureOf([&] { decodeWharfsideCommand(row.json); }).empty(), row.decodes) << row.json;
    const auto command =
        decodeWharfsideCommand(R"({"dockId":"A","action":"hide","timestamp":3,"sender":"x"})");
    EXPECT_EQ(command.action, WharfsideCommand::DockAction::hide);
    // The integer 3 in the JSON is read into a floating-point timestamp.
    EXPECT_EQ(command.timestamp, 3.0);

    // Optional fields: written only when present, null read as absent.
    const std::vector<WharfsideInfo> docks{
        {"ID1",
         "",
         true,
         std::nullopt,
         {{"I1", "Spacer", WharfsideInfo::PublishedItem::ItemKind::widget, {}, {}, "arrow"}}},
        {"ID2", "Work", false, WharfsideInfo::DockPosition::bottom, {}}};
    const std::string encoded = encodeWharfsideInfos(docks);
    // ID1 has no position and its one item has no bundle id, so the first must not appear as null
    // and the second key must not appear at all.
    EXPECT_EQ(encoded.find("position\":null"), std::string::npos);
    EXPECT_EQ(encoded.find("bundleID"), std::string::npos);
    // The round trip also shows that an empty name stays an empty name and is not taken for an
    // absent one.
    EXPECT_EQ(decodeWharfsideInfos(encoded), docks);
    EXPECT_EQ(decodeWharfsideInfos(R"([{"id":"A","name":"n","isVisible":true,"position":null,"items":[)"
                                   R"({"id":"B","name":"m","kind":"folder","bundleID":null,"path":"/p"}]}])")
                  .front()
                  .items.front()
                  .bundleID,
              std::nullopt);
    // One element without "items" fails the whole array.
    EXPECT_NE(failureOf([] {
                  // The first element is complete, so the failure can only come from the second
                  // one.
                  decodeWharfsideInfos(R"([{"id":"A","name":"","isVisible":true,"items":[]},)"
                                       R"({"id":"B","name":"","isVisible":true}])");
              }),
              "");
}

// Members are destroyed in reverse order, so the manager, declared last, goes first, while the
// defaults, notifications, clock and line list it was handed still exist. Keep it below them.
class Companion : public ::testing::Test {
  protected:
    DockWorld world;
    testing::TempFolder folder;
    // Its path is built from the temporary folder, which therefore has to be declared above it.
    platform::UserDefaults suite{folder.path() / "group.com.brindle.quaylink.json"};
    platform::SimDistributedNotifications distributed;
    // The time stands still at this value, so the stored update time can be compared exactly.
    platform::sim::ManualClock clock{Date::fromUnixSeconds(1'800'000'000)};
    // Collects what the manager logs. Tests clear it just before a step whose lines they compare
    // as a whole.
    std::vector<std::string> lines;
    // Optional so that a test can destroy the manager midway and watch what stops.
    std::optional<WharfsideDataManager> manager;

    void SetUp() override { start(); }
    void start() {
        // The delay runs on the manual scheduler and passes only through world.scheduler.advance.
        // The notification center is the process-wide one, which is why tests post dock changes to
        // the shared instance.
        manager.emplace(WharfsideDataManager::Collaborators{
            world.context, platform::NotificationCenter::shared(), distributed, world.scheduler.manual, clock,
            &suite, [this](const std::string& line) { lines.push_back(line); }});
    }
    // Reads the snapshot from the defaults rather than from the manager, as another reader of that
    // file would get it. Before the first write it is a JSON null, whose size is 0.
    nlohmann::json stored() const {
        const auto data = suite.data(WharfsideDataManager::kDocksKey);
        if (!data) return nullptr;
        return nlohmann::json::parse(std::string(data->begin(), data->end()));
    }
    // Counts the announcements made so far that carry no object. The list is not cleared between
    // steps, so tests compare running totals.
    std::size_t updates() const {
        std::size_t count = 0;
        for (const auto& [name, object] : distributed.posted)
            if (name == WharfsideDataManager::kDocksUpdated && !object) ++count;
        return count;
    }
    // Pastes both values into the JSON without escaping, so neither may hold a quote or a
    // backslash.
    void command(const std::string& dockId, const std::string& action) {
        distributed.deliver(WharfsideDataManager::kCommand,
                            R"({"dockId":")" + dockId + R"(","action":")" + action + R"(","timestamp":1})");
    }
};

TEST_F(Companion, EveryDockIsStoredForTheCompanionAndAnnounced) {
    // A folder's own name is trimmed before it is published: "  Projects  " becomes "Projects".
    DockItem folderItem("Projects folder", "/home/u/Projects", DockItemType::folder);
    folderItem.customVisibleName = "  Projects  ";
    // A name of spaces only counts as none, so the folder is published as "Downloads".
    DockItem blankFolder("Downloads", "/home/u/Downloads", DockItemType::folder);
    blankFolder.customVisibleName = "   ";
    // For an application the custom name is not used: it is published as "xterm", not "Terminal".
    DockItem app("xterm", "/usr/share/applications/xterm.desktop", DockItemType::application, "xterm");
    app.customVisibleName = "Terminal";
    auto& unnamed = world.addDock({folderItem, blankFolder, app}, [](DockState& s) { s.setCustomName(""); });
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    auto& work = world.addDock({spacer}, [](DockState& s) {
        s.setCustomName("Work");
        s.setPinnedEdge(DockEdge::bottom);
    });
    auto& bare = world.addDock({}, [](DockState& s) { s.setCustomName("Bare"); });
    // A dock whose model the delegate cannot supply is still shared, with an empty item array
    // rather than being left out.
    world.delegate.models.erase(bare.state->id());
    lines.clear();

    manager->updateSharedDocks();
    const auto docks = stored();
    ASSERT_EQ(docks.size(), 3u);
    EXPECT_EQ(docks[0]["id"], unnamed.state->id().toString());
    EXPECT_EQ(docks[0]["name"], "");
    EXPECT_FALSE(docks[0].contains("position"));
    EXPECT_EQ(docks[0]["items"][0]["name"], "Projects");
    EXPECT_EQ(docks[0]["items"][0]["kind"], "folder");
    EXPECT_EQ(docks[0]["items"][1]["name"], "Downloads");
    // Comparing the whole object also proves that no further key is written, such as an icon
    // symbol. The id is taken from the record itself, so its value is not tested here.
    EXPECT_EQ(docks[0]["items"][2], (nlohmann::json{{"id", docks[0]["items"][2]["id"]},
                                                    {"name", "xterm"},
                                                    {"kind", "application"},
                                                    {"bundleID", "xterm"},
                                                    {"path", "/usr/share/applications/xterm.desktop"}}));
    EXPECT_EQ(docks[1]["position"], "bottom");
    // A widget has neither a bundle id nor a path, so those keys are absent and the symbol name is
    // there instead.
    EXPECT_EQ(docks[1]["items"][0], (nlohmann::json{{"id", spacer.id().toString()},
                                                    {"name", "Spacer"},
                                                    {"kind", "widget"},
                                                    {"iconSymbolName", "arrow.left.and.right"}}));
    EXPECT_EQ(docks[2]["items"], nlohmann::json::array());
    EXPECT_EQ(suite.doubleValue(WharfsideDataManager::kLastUpdateKey), 1'800'000'000.0);
    EXPECT_EQ(updates(), 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Wharfside] ✅ Shared 3 docks with the companion app"}));
    EXPECT_EQ(manager->sharedDocks().size(), 3u);
    (void)work;
}

TEST_F(Companion, ABurstOfDockChangesGivesOneSnapshotAfterTheLast) {
    world.addDock();
    auto& center = platform::NotificationCenter::shared();
    // Posts fall at 0, 0.1, 0.2, 0.3 and 0.4 s, and the loop ends at 0.5 s. Each post restarts the
    // wait; a wait counted from the first post would have ended by now.
    for (int i = 0; i < 5; ++i) {
        center.post(DockNotifications::dockConfigurationChanged);
        world.scheduler.advance(0.1);
    }
    EXPECT_EQ(updates(), 0u);
    // This is 0.149 s after the last post, still too early; the next step reaches 0.151 s, so the
    // delay is about 0.15 s.
    world.scheduler.advance(0.049);
    EXPECT_EQ(updates(), 0u);
    world.scheduler.advance(0.002);
    EXPECT_EQ(updates(), 1u);
    EXPECT_TRUE(suite.contains(WharfsideDataManager::kDocksKey));
    center.post(DockNotifications::dockRemoved);
    world.scheduler.advance(0.2);
    EXPECT_EQ(updates(), 2u);
    // Gone managers neither listen nor publish.
    manager.reset();
    center.post(DockNotifications::dockAdded);
    world.scheduler.advance(0.2);
    EXPECT_EQ(updates(), 2u);
    // The command observer is removed with the manager too, not only the dock listeners.
    EXPECT_EQ(distributed.observerCount(), 0u);
}

TEST_F(Companion, CommandsShowHideAndToggleDocksByTheirExactId) {
    auto& work = world.addDock({}, [](DockState& s) { s.setCustomName("Work"); });
    // Hidden first, so that the toggle has to show the dock.
    work.window->isDockVisible = false;
    const std::string id = work.state->id().toString();
    std::string lower = id;
    // Ids are compared as exact text, so the same id in lower case finds no dock.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    lines.clear();

    command(id, "toggle");
    // Advancing by zero runs what is already due without letting the snapshot delay pass.
    world.scheduler.advance(0);
    EXPECT_TRUE(work.window->isDockVisible);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Wharfside] 📨 Received toggle command for dock " + id,
                                               "[Wharfside] ✅ Show request applied for dock 'Work'"}));
    // Longer than the snapshot delay, so the dock's new visibility has reached the defaults.
    world.scheduler.advance(0.2);
    EXPECT_EQ(stored()[0]["isVisible"], true);

    // Each expected line is only a beginning, because a decode failure adds its own text. A
    // command with no object at all is reported differently from one that does not decode.
    const struct {
        std::optional<std::string> object;
        std::string line;
    } refused[] = {
        {R"({"dockId":")" + lower + R"(","action":"hide","timestamp":1})",
         "[Wharfside] ⚠️ Dock " + lower + " not found"},
        {R"({"dockId":")" + id + R"(","action":"hide"})", "[Wharfside] ❌ Failed to decode command: "},
        {R"({"dockId":")" + id + R"(","action":"Show","timestamp":1})",
         "[Wharfside] ❌ Failed to decode command: "},
        {std::nullopt, "[Wharfside] ❌ Invalid command format"},
    };
    for (const auto& row : refused) {
        lines.clear();
        distributed.deliver(WharfsideDataManager::kCommand, row.object);
        // Gives a wrongly accepted command time to take effect before the window is looked at.
        world.scheduler.advance(0.2);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(row.line, 0), 0u) << lines.back();
        EXPECT_TRUE(work.window->isDockVisible);
    }

    command(id, "hide");
    world.scheduler.advance(0);
    EXPECT_FALSE(work.window->isDockVisible);
    // Without a delegate a command is still decoded and logged, and stops only when it should be
    // carried out. A direct update stops with its own line.
    world.context.delegate = nullptr;
    lines.clear();
    command(id, "show");
    manager->updateSharedDocks();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"[Wharfside] 📨 Received show command for dock " + id,
                                        "[Wharfside] ⚠️ Cannot access AppDelegate for command execution",
                                        "[Wharfside] ⚠️ Cannot access AppDelegate"}));
    world.context.delegate = &world.delegate;
}

// ---- On the session bus ----

TEST(DBusDistributedNotificationsTest, NotificationsAreSignalsFromAnySenderAndPath) {
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    // Two connections, so that a notification has to travel through the daemon to reach the other
    // side.
    platform::DBusDistributedNotifications program(bus.connect("program"));
    platform::DBusDistributedNotifications other(bus.connect("other"));
    std::vector<std::optional<std::string>> received;
    std::vector<std::optional<std::string>> updates;
    program.addObserver("com.brindle.Tidewalk.command",
                        [&](const std::optional<std::string>& object) { received.push_back(object); });
    other.addObserver("com.corvane.wharfSide.docks_updated",
                      [&](const std::optional<std::string>& object) { updates.push_back(object); });
    // A bus keeps no signals for later listeners, so the subscriptions need time to be in place
    // before anything is sent.
    testing::spinFor(100);

    // Another program's signals, sent by dbus-send: a text, an int32, none.
    const QString send = QStandardPaths::findExecutable("dbus-send");
    ASSERT_FALSE(send.isEmpty());
    // Only a text argument becomes the object. A number or no argument still arrives as a
    // notification, but without one.
    for (const QStringList& argument :
         {QStringList{"string:{\"dockId\":\"A\"}"}, QStringList{"int32:7"}, QStringList{}}) {
        QProcess peer;
        // The path /x has nothing to do with the notification's name, so delivery cannot depend on
        // the sender's path.
        peer.start(send, QStringList{"--bus=" + bus.address(), "--type=signal", "/x",
                                     "com.brindle.Tidewalk.command"} +
                             argument);
        // Waiting for each sender to end before starting the next keeps the order of arrival
        // predictable.
        testing::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 20000);
    }
    EXPECT_TRUE(testing::spinUntil([&] { return received.size() == 3; }, 10000));
    EXPECT_EQ(received,
              (std::vector<std::optional<std::string>>{R"({"dockId":"A"})", std::nullopt, std::nullopt}));

    program.post("com.corvane.wharfSide.docks_updated");
    EXPECT_TRUE(testing::spinUntil([&] { return updates.size() == 1; }, 10000));
    EXPECT_EQ(updates.front(), std::nullopt);
    // A name splits at its last dot into interface and member, so one without a dot has no signal.
    // For docks_updated the interface com.corvane.wharfSide also gives the path, with slashes for
    // dots.
    EXPECT_EQ(platform::DistributedNotificationSignal::forName("nodot"), std::nullopt);
    EXPECT_EQ(platform::DistributedNotificationSignal::forName("com.corvane.wharfSide.docks_updated")->path,
              "/com/corvane/wharfSide");
}

}  // namespace
}  // namespace wharfside
