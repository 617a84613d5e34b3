/*
 * Checks the space awareness model without a desktop: how its configuration is decoded and
 * encoded, how items compare and sort, which items the filter drops, and how one refresh
 * generation supersedes another. The larger tests run tables of inputs against an expected
 * outcome, and a failing row prints its label or its JSON text. The functions and value types are
 * called directly, with no data source running. The tests share only the small helpers at the top
 * and no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "dock/items/ApplicationResolution.h"
#include "model/DockItem.h"
#include "model/WidgetRegistry.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {
namespace {

using Trigger = SpaceAwarenessRefreshTrigger;

// An id member as bare JSON text, without braces or a comma, so each test can paste it in front of
// the keys it varies.
const std::string kId = "\"id\":\"1F4B2C3D-0000-4000-8000-000000000001\"";

// Builds an item whose stable id is the bundle id when there is one and the path otherwise. With
// only the name "hidden", both path and stable id become /usr/share/applications/hidden.desktop.
// Each call generates a new id, so two items with the same name still differ in it.
SpaceAwarenessItem spaceItem(const std::string& name, const std::string& path = "",
                             std::optional<std::string> bundleID = {}) {
    SpaceAwarenessItem item;
    item.id = Uuid::generate();
    item.name = name;
    item.path = path.empty() ? "/usr/share/applications/" + name + ".desktop" : path;
    item.bundleID = std::move(bundleID);
    item.stableID = item.bundleID ? *item.bundleID : item.path;
    return item;
}

std::vector<std::string> namesOf(const std::vector<SpaceAwarenessItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.name);
    return names;
}

// Only the id and the icon spacing are required. The other three keys take a default when absent
// or null, but a value of the wrong type or an unknown action is refused rather than replaced by
// that default.
TEST(SpaceAwarenessConfiguration, FillsItsDefaultsKeepsWhatIsStoredAndRefusesTheRest) {
    for (const std::string& text :
         {"{" + kId + ",\"iconSpacing\":7.5}",
          // A null counts as missing.
          "{" + kId +
              ",\"iconSpacing\":7.5,\"leftClickAction\":null,\"showMinimizedAppOverlay\":null,"
              "\"hiddenItems\":null}"}) {
        const auto decoded = decodeJsonText<SpaceAwarenessConfiguration>(text);
        EXPECT_EQ(decoded.id.toString(), "1F4B2C3D-0000-4000-8000-000000000001") << text;
        EXPECT_EQ(decoded.iconSpacing, 7.5) << text;
        EXPECT_EQ(decoded.leftClickAction, SpaceAwarenessLeftClickAction::moveWindowToFront) << text;
        EXPECT_TRUE(decoded.showMinimizedAppOverlay) << text;
        EXPECT_TRUE(decoded.hiddenItems.empty()) << text;
        // Encoding writes the defaults out: an input with two keys comes back with all five, and
        // the count below rules out a sixth.
        const Json written = encodeJson(decoded);
        for (const char* key :
             {"id", "iconSpacing", "leftClickAction", "showMinimizedAppOverlay", "hiddenItems"})
            EXPECT_TRUE(written.contains(key)) << key;
        EXPECT_EQ(written.size(), 5u);
        EXPECT_EQ(written["leftClickAction"], "move_window_to_front");
        EXPECT_TRUE(written["hiddenItems"].is_array());
    }
    {  // Stored values, and what is refused.
        const auto stored = decodeJsonText<SpaceAwarenessConfiguration>(
            "{" + kId +
            ",\"iconSpacing\":2,\"leftClickAction\":\"toggle_window_state\",\"showMinimizedAppOverlay\":"
            "false,"
            "\"hiddenItems\":[{\"stableID\":\"org.example.Mail\",\"name\":\"Mail\"}]}");
        EXPECT_EQ(stored.leftClickAction, SpaceAwarenessLeftClickAction::toggleWindowState);
        EXPECT_FALSE(stored.showMinimizedAppOverlay);
        ASSERT_EQ(stored.hiddenItems.size(), 1u);
        EXPECT_EQ(stored.hiddenItems[0], (SpaceAwarenessHiddenItem{"org.example.Mail", "Mail"}));
        // Decoding what was encoded must give back an equal configuration, hidden items included.
        EXPECT_EQ(decodeJson<SpaceAwarenessConfiguration>(encodeJson(stored)), stored);
        EXPECT_EQ(encodeJson(stored)["leftClickAction"], "toggle_window_state");

        // Each text breaks one rule, in this order: no id, no spacing, a null spacing, a string
        // for a number, an unknown action, a known action in the wrong case, a number for a
        // boolean, a hidden item without its name, and an object where an array belongs.
        for (const std::string& text : std::vector<std::string>{
                 "{\"iconSpacing\":4}",
                 "{" + kId + "}",
                 "{" + kId + ",\"iconSpacing\":null}",
                 "{" + kId + ",\"iconSpacing\":\"4\"}",
                 "{" + kId + ",\"iconSpacing\":4,\"leftClickAction\":\"toggle\"}",
                 "{" + kId + ",\"iconSpacing\":4,\"leftClickAction\":\"Move_Window_To_Front\"}",
                 "{" + kId + ",\"iconSpacing\":4,\"showMinimizedAppOverlay\":1}",
                 "{" + kId + ",\"iconSpacing\":4,\"hiddenItems\":[{\"stableID\":\"a\"}]}",
                 "{" + kId + ",\"iconSpacing\":4,\"hiddenItems\":{}}",
             })
            EXPECT_THROW(decodeJsonText<SpaceAwarenessConfiguration>(text), DecodeError) << text;
    }
    {  // The type and its template.
        WidgetRegistry registry;
        registry.registerWidget<SpaceAwarenessWidget>();
        const auto metadata = registry.metadata("com.wharfside.widget.spaceawareness");
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->displayName, "Space Awareness");
        EXPECT_EQ(metadata->description, "Show apps with windows on the current desktop");
        EXPECT_EQ(metadata->iconName, "rectangle.on.rectangle");
        EXPECT_EQ(metadata->category, "System");
        EXPECT_EQ(metadata->version, "1.0.0");
        // The template supplies a spacing of 4, although a stored configuration without a spacing
        // is refused above. Its action and overlay values match the decoding defaults.
        const Json stencil = registry.automationTemplate("com.wharfside.widget.spaceawareness");
        EXPECT_EQ(stencil["iconSpacing"], 4);
        EXPECT_EQ(stencil["leftClickAction"], "move_window_to_front");
        EXPECT_EQ(stencil["showMinimizedAppOverlay"], true);
    }
}

TEST(SpaceAwarenessItemValues, CompareWhatIsShownAndSortByNameIgnoringCase) {
    SpaceAwarenessItem a = spaceItem("Mail", "", "org.example.Mail");
    a.processIdentifier = 10;
    // The copy then gets another id, icon, path and bundle id and must still be equal, so none of
    // these four takes part in the comparison.
    SpaceAwarenessItem b = a;
    b.id = Uuid::generate();
    b.icon = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);
    b.path = "/elsewhere/Mail.desktop";
    b.bundleID = "org.example.Other";
    EXPECT_EQ(a, b);
    b.notificationCount = 3;
    EXPECT_NE(a, b);
    // Resetting to a before each change leaves a single differing field, so each inequality can be
    // put down to that field alone.
    b = a;
    b.isMinimized = true;
    EXPECT_NE(a, b);
    b = a;
    b.preferredWindowNumber = 7;
    EXPECT_NE(a, b);
    {  // The order of names.
        // Three input orders have to give one result. Plain byte order would put "Beta" first,
        // since capitals sort before small letters.
        for (const std::vector<std::string>& input : std::vector<std::vector<std::string>>{
                 {"gamma", "Beta", "alpha"}, {"Beta", "alpha", "gamma"}, {"alpha", "gamma", "Beta"}}) {
            std::vector<SpaceAwarenessItem> items;
            for (const auto& name : input) items.push_back(spaceItem(name));
            sortSpaceAwarenessItems(items);
            EXPECT_EQ(namesOf(items), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
        }
        // "mail" and "Mail" tie when case is ignored, and the tie keeps its input order, /1 before
        // /2. Breaking it by case would put "Mail" first.
        std::vector<SpaceAwarenessItem> same = {spaceItem("Zed"), spaceItem("mail", "/1"),
                                                spaceItem("Mail", "/2")};
        sortSpaceAwarenessItems(same);
        EXPECT_EQ(same[0].path, "/1");
        EXPECT_EQ(same[1].path, "/2");
        EXPECT_EQ(same[2].name, "Zed");
    }
}

TEST(SpaceAwarenessFilter, DropsHiddenItemsAndWhatTheDockHolds) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The linked path case needs a real file and a real link to it on disk. The folder object
    // removes both when the test ends.
    const std::filesystem::path target = folder.filePath("mail.desktop").toStdString();
    const std::filesystem::path link = folder.filePath("link.desktop").toStdString();
    { std::ofstream(target) << "[Desktop Entry]\n"; }
    std::filesystem::create_symlink(target, link);

    // One item is filtered against the dock's contents and a set of hidden stable ids; kept says
    // whether it should come through.
    struct Case {
        const char* what;
        SpaceAwarenessItem item;
        std::vector<DockItem> dock;
        std::set<std::string> hidden;
        bool kept;
    };
    const auto app = [](const std::string& path, std::optional<std::string> id = {}) {
        return DockItem("App", path, DockItemType::application, std::move(id));
    };
    // Each row gives the filter one possible reason to drop the item. In the bundle id rows the
    // two paths differ, so only the id can match; blanks around an id are ignored on either side,
    // but its case counts. The folder row shares both path and id with the item and still does not
    // hide it, because only application entries of the dock count.
    const std::vector<Case> cases = {
        {"a bundle id with blanks matches the dock's",
         spaceItem("Mail", "/a/Mail.desktop", " org.example.Mail\n"),
         {app("/b/Other.desktop", "org.example.Mail")},
         {},
         false},
        {"the dock's bundle id with blanks matches",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.Mail"),
         {app("/b/Other.desktop", "\torg.example.Mail ")},
         {},
         false},
        {"bundle ids compare case-sensitively",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.mail"),
         {app("/b/Other.desktop", "org.example.Mail")},
         {},
         true},
        {"a linked path matches the link's target",
         spaceItem("Mail", link.string()),
         {app(target.string())},
         {},
         false},
        {"no bundle id, the path matches",
         spaceItem("Mail", "/a/Mail.desktop"),
         {app("/a/Mail.desktop")},
         {},
         false},
        {"a folder never hides an application",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.Mail"),
         {DockItem("Mail", "/a/Mail.desktop", DockItemType::folder, "org.example.Mail")},
         {},
         true},
        {"hidden by stable id",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.Mail"),
         {},
         {"org.example.Mail"},
         false},
        {"hidden under another id is kept",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.Mail"),
         {},
         {"/a/Mail.desktop"},
         true},
        {"an unrelated dock item keeps it",
         spaceItem("Mail", "/a/Mail.desktop", "org.example.Mail"),
         {app("/b/Files.desktop", "org.example.Files")},
         {},
         true},
    };
    // The same resolver goes to the dock's identifiers and to the filter, so both sides are
    // compared in resolved form. That is how an item at link.desktop matches a dock entry at
    // mail.desktop.
    const PathResolver resolve = [](const std::string& path) {
        return ApplicationResolution::resolvingSymlinks(path);
    };
    for (const auto& c : cases) {
        const auto kept = filterSpaceAwarenessItems({c.item}, c.hidden,
                                                    dockApplicationIdentifiers(c.dock, resolve), resolve);
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.what;
    }
    // What stays keeps its order.
    const auto kept =
        filterSpaceAwarenessItems({spaceItem("c"), spaceItem("a"), spaceItem("hidden"), spaceItem("b")},
                                  {"/usr/share/applications/hidden.desktop"}, {}, resolve);
    // The filter only removes and does not sort: c, a, hidden, b becomes c, a, b. The hidden item
    // has no bundle id, so its path is the stable id that matches.
    EXPECT_EQ(namesOf(kept), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(SpaceAwarenessRefreshTickets, SupersedeByGenerationAndTriggerAndFrameEachRefresh) {
    // The refreshes in started begin in order, then the one in returning comes back with its
    // result. A supersededBy of nullopt means that no later refresh displaces it.
    struct Case {
        const char* what;
        std::vector<Trigger> started;  // generations 1, 2, ... in this order
        SpaceAwarenessRefreshToken returning;
        std::optional<std::uint64_t> supersededBy;
    };
    using T = Trigger;
    // A later generation alone is not enough to supersede; the triggers matter too. Manual 5
    // stands although polling 6 began after it, while polling 5 gives way to polling 6. When
    // several later refreshes qualify, the newest is reported: polling 4, followed by manual 5,
    // application event 6 and manual 7, yields 7 and not 5.
    const std::vector<Case> cases = {
        {"polling 5 after polling 6 began",
         {T::initial, T::polling, T::polling, T::polling, T::polling, T::polling},
         {5, T::polling},
         6},
        {"manual 5 after polling 6 began",
         {T::initial, T::polling, T::polling, T::polling, T::manual, T::polling},
         {5, T::manual},
         std::nullopt},
        {"polling 6 after manual 5",
         {T::initial, T::polling, T::polling, T::polling, T::manual, T::polling},
         {6, T::polling},
         std::nullopt},
        {"polling 5 after application event 6",
         {T::initial, T::polling, T::polling, T::polling, T::polling, T::applicationEvent},
         {5, T::polling},
         6},
        {"(4, polling) after manual 5, application event 6, manual 7",
         {T::initial, T::polling, T::polling, T::polling, T::manual, T::applicationEvent, T::manual},
         {4, T::polling},
         7},
        {"fast 7 after its confirmation 8 began",
         {T::initial, T::polling, T::polling, T::polling, T::polling, T::polling, T::spaceChangeFast,
          T::spaceChangeConfirmation},
         {7, T::spaceChangeFast},
         8},
        {"the latest is always committed",
         {T::initial, T::manual, T::polling},
         {3, T::polling},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row needs its own coordinator, because the expected generations count up from 1
        // without gaps: the first trigger gets 1, the second 2.
        SpaceAwarenessRefreshCoordinator coordinator;
        for (std::size_t i = 0; i < c.started.size(); ++i)
            EXPECT_EQ(coordinator.begin(c.started[i]).generation, i + 1) << c.what;
        EXPECT_EQ(coordinator.supersedingGeneration(c.returning), c.supersededBy) << c.what;
    }
    {  // The lines.
        // The exact text matters, since the desktop tests search these lines for the event tag,
        // the trigger and the fields after it.
        EXPECT_EQ(
            spaceAwarenessRefreshStartLine({3, Trigger::spaceChangeFast}, true, false),
            "[spaceAwareness.refreshStart] generation=3 trigger=space_change_fast hasAccessibility=true "
            "useLegacyEnumeration=false");
        EXPECT_EQ(spaceAwarenessRefreshStaleLine({5, Trigger::polling}, 6),
                  "[spaceAwareness.refreshStale] generation=5 trigger=polling supersededBy=6");
        // The context keys come out quoted and sorted, HDMI-1 ahead of screen:unknown, whatever
        // order they are written in here. An empty set still prints its brackets, as the check
        // below shows.
        EXPECT_EQ(spaceAwarenessRefreshCompleteLine({1, Trigger::initial}, 2, 3, {"screen:unknown", "HDMI-1"},
                                                    true),
                  "[spaceAwareness.refreshComplete] generation=1 trigger=initial contextCount=2 appCount=3 "
                  "contextKeys=[\"HDMI-1\", \"screen:unknown\"] updated=true");
        EXPECT_EQ(spaceAwarenessContextKeyList({}), "[]");
        // Raw trigger names must match exactly: application_event is recognised, while "Polling"
        // with a capital gives nullopt rather than the polling trigger.
        EXPECT_EQ(fromRaw<Trigger>("application_event"), Trigger::applicationEvent);
        EXPECT_EQ(fromRaw<Trigger>("Polling"), std::nullopt);
    }
}

}  // namespace
}  // namespace wharfside
