// Blueprints: export of a dock, import into a new dock, and the recommended layout.
#include "AssistantHost.h"
#include "model/DockState.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/stripe/StripeWidget.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// One message answers a wrong format, version or items, an extra key beside them, and too many
// items, so a refusal does not tell which of these was wrong.
constexpr const char* kFormatMessage = "Expected wharfside-mcp-v4 version 1 blueprint with at most 200 items";

// Adds helpers that put blueprints together as JSON text, and a real folder for their items to
// point at.
class Blueprints : public AssistantHost {
  protected:
    // Made before the test body runs, because an item whose path does not exist is refused.
    Blueprints() { fs::create_directories(folder / "Docs"); }

    // The blueprint is placed in the arguments as a JSON value, not as a quoted string, so
    // malformed text fails in the parser before the tool sees it.
    JSONValue import(const std::string& blueprint) {
        return call("wharfside_import_dock", R"({"blueprint":)" + blueprint + "}");
    }
    std::pair<std::string, std::string> importFailure(const std::string& blueprint) {
        return failure([&] { import(blueprint); });
    }
    // The path goes in unescaped, which holds as long as the temporary folder's name has no quote
    // or backslash.
    std::string folderEntry() const {
        return R"({"kind":"folder","path":")" + (folder / "Docs").string() + R"("})";
    }
    // Repeats one entry as an array: a count of 3 gives [e,e,e], and 0 gives []. The comma goes in
    // front of each entry but the first.
    static std::string entries(const std::string& entry, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + entry;
        return "[" + list + "]";
    }
    // A frame with the right format and version and no settings, so the items alone decide whether
    // it is accepted.
    static std::string withItems(const std::string& items) {
        return R"({"format":"wharfside-mcp-v4","version":1,"items":)" + items + "}";
    }
    // Counts the docks a test added itself as well as those that imports made.
    std::size_t dockCount() const { return world.delegate.primaryWindows.size(); }
};

TEST_F(Blueprints, TheFrameIsCheckedFirstAndNothingIsCreatedWhenAnyPartFails) {
    const std::string spacer = R"({"kind":"widget","widget_type":"com.wharfside.widget.spacer"})";
    // The version must be the number 1: the text "1", 2, 1.5 and true are all refused. Items must
    // be an array of objects, and 201 of them is one too many.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"format":"wharfside-mcp-v4","version":"1","items":[]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":2,"items":[]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1.5,"items":[]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":true,"items":[]})", kFormatMessage},
        {R"({"version":1,"items":[]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v5","version":1,"items":[]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1,"items":{}})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1,"items":[1]})", kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1,"items":[],"name":"Mine"})", kFormatMessage},
        {withItems(entries(spacer, 201)), kFormatMessage},
        {R"({"format":"wharfside-mcp-v4","version":1,"items":[],"settings":[]})", "Expected an object"},
        {R"({"format":"wharfside-mcp-v4","version":1,"items":[],"settings":{"zoom":2}})",
         "Unknown or read-only setting: zoom"},
        // The third entry's path is missing: the first two were built, yet no dock appears.
        {withItems("[" + folderEntry() + "," + spacer + R"(,{"kind":"folder","path":"/nowhere/at/all"}])"),
         "Item path does not exist"},
        {withItems(R"([{"kind":"widget","widget_type":"com.wharfside.widget.clock","name":"Clock"}])"),
         "Widget items accept kind, widget_type and configuration only"},
    };
    // The unknown setting is named here in the builder's words, while wharfside_create_dock
    // refuses the same field with the schema's message about arguments.settings.
    for (const auto& [blueprint, message] : cases) {
        const auto refusal = importFailure(blueprint);
        // The blueprint is cut to 200 characters so that a failure of the 201-entry case stays
        // readable.
        EXPECT_EQ(refusal.second, message) << blueprint.substr(0, 200);
    }
    // Through the tool the schema refuses what is no object; a direct call gets the builder's wording.
    EXPECT_EQ(failure([&] { adapter->importBlueprint(JSONValue::array({})); }),
              refused("Expected an object"));
    // Checked once after all the refusals: none of them created a dock, not even one that was
    // taken away again.
    EXPECT_EQ(world.delegate.createdDocks, 0);
    EXPECT_EQ(saves, 0);

    // The largest blueprint that is accepted, one entry below the refused 201. It makes the only
    // dock of this test.
    const JSONValue dock = import(withItems(entries(spacer, 200)));
    EXPECT_EQ(dock["items"]->arrayValue()->size(), 200u);
    EXPECT_EQ(dockCount(), 1u);
}

// A round trip: one dock is exported once and imported twice, and each imported item must equal
// its exported entry once the fields that may differ are taken out.
TEST_F(Blueprints, AnExportedDockImportsAsANewDockWithTheSameItemsUnderNewIds) {
    // Has to live until the end of the test: the imported Stripe widgets are expected to report a
    // stored key, and that answer comes from the query this object installs.
    const testing::StripeKeyStored keyStored;
    StripeConfiguration revenue;
    revenue.text = "Revenue";
    revenue.hasAPIKey = true;
    ClickerConfiguration clicker;
    clicker.count = 12;
    clicker.step = 2;
    auto& source =
        world.addDock({DockElement(DockItem("Docs", (folder / "Docs").string(), DockItemType::folder)),
                       DockElement(AnyDockWidget(StripeWidget{Uuid::generate(), revenue})),
                       DockElement(AnyDockWidget(ClickerWidget{Uuid::generate(), clicker}))},
                      [](DockState& state) {
                          // Set to true so that the export has a screen choice to drop; the icon
                          // size is the setting that should survive.
                          state.setShowOnAllScreens(true);
                          state.setIconSize(60);
                      });
    const JSONValue exported = call("wharfside_export_dock", R"({"dock_id":")" + idOf(source) + R"("})");
    // The four keys are format, version, settings and items.
    EXPECT_EQ(exported.objectValue()->size(), 4u);
    EXPECT_EQ(*exported["format"], JSONValue::string("wharfside-mcp-v4"));
    EXPECT_EQ(*exported["version"], JSONValue::number(1));
    const JSONValue& settings = *exported["settings"];
    // Indexing gives a pointer that is null when the key is absent. The choice of screens does not
    // travel: attachedToScreen is left out and showOnAllScreens is written as false although the
    // source has it true.
    EXPECT_EQ(settings["attachedToScreen"], nullptr);
    EXPECT_EQ(*settings["showOnAllScreens"], JSONValue::boolean(false));
    EXPECT_EQ(*settings["iconSize"], JSONValue::number(60));
    const auto& items = *exported["items"]->arrayValue();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["id"], nullptr);
    // Twelve is the thirteen keys of a reported item without its id. A widget keeps three of its
    // five, kind, widget_type and configuration, since the import refuses a name on a widget
    // entry.
    EXPECT_EQ(items[0].objectValue()->size(), 12u);
    EXPECT_EQ(items[1]["name"], nullptr);
    EXPECT_EQ(items[1].objectValue()->size(), 3u);
    // The key switch is the application's: it stays out, so the blueprint imports as it is.
    EXPECT_EQ((*items[1]["configuration"])["hasAPIKey"], nullptr);
    EXPECT_EQ(*(*items[1]["configuration"])["text"], JSONValue::string("Revenue"));
    EXPECT_EQ(*(*items[2]["configuration"])["count"], JSONValue::number(12));
    // Exporting only reads, so it must not cause a save.
    EXPECT_EQ(saves, 0);

    // The same text is imported twice to show that each import makes new ids and does not reuse
    // those of the first.
    const JSONValue imported = call("wharfside_import_dock", R"({"blueprint":)" + exported.text() + "}");
    const JSONValue again = call("wharfside_import_dock", R"({"blueprint":)" + exported.text() + "}");
    EXPECT_EQ(dockCount(), 3u);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(*(*imported["settings"])["iconSize"], JSONValue::number(60));
    EXPECT_EQ(*(*imported["settings"])["showOnAllScreens"], JSONValue::boolean(false));
    // Collects the ids of both imports. A failed insert means a repeat, so the six items must have
    // six different ids.
    std::set<std::string> seen;
    for (const JSONValue* dock : {&imported, &again}) {
        const auto& built = *(*dock)["items"]->arrayValue();
        ASSERT_EQ(built.size(), 3u);
        for (std::size_t i = 0; i < built.size(); ++i) {
            // A copy, so that fields can be erased without touching the answer that built refers
            // to.
            JSONValue::Object form = *built[i].objectValue();
            EXPECT_TRUE(seen.insert(*form.at("id").stringValue()).second);
            form.erase("id");
            // Item 0 is the folder, whose name is part of the export; the two widgets have a name
            // in the dock's report but not in the blueprint.
            if (i > 0) form.erase("name");
            if (i == 1) {
                // The imported Stripe widget's key switch is again the type's own.
                JSONValue::Object configuration = *built[i]["configuration"]->objectValue();
                // The blueprint had no such key, yet the report says true: the value comes from
                // the stored key, not from the import. It is erased so that the rest can be
                // compared with the exported configuration.
                EXPECT_EQ(configuration.at("hasAPIKey"), JSONValue::boolean(true));
                configuration.erase("hasAPIKey");
                form.insert_or_assign("configuration", JSONValue::object(configuration));
            }
            EXPECT_EQ(JSONValue::object(form), items[i]) << i;
        }
    }
    // The new ids must also differ from those of the source dock, which still exists beside its
    // copies.
    for (const auto& element : source.model->elements()) EXPECT_FALSE(seen.count(element.id().toString()));
}

TEST_F(Blueprints, AWidgetThisVersionCannotReadIsExportedMarkedAndImportedAsACopyInItsPlace) {
    auto& source =
        world.addDock({DockElement(DockItem("Docs", (folder / "Docs").string(), DockItemType::folder)),
                       DockElement(DockItem("More", (folder / "Docs").string(), DockItemType::folder))});
    // The unread widget is not among the model's elements. The delegate keeps a record of its id,
    // its type and the element it follows, here Docs, so it is reported between Docs and More.
    const Uuid unread = Uuid::generate();
    world.delegate.unread[source.state->id()] = {
        {unread, "com.example.widget.unknown", source.model->elements()[0].id()}};

    const JSONValue exported = call("wharfside_export_dock", R"({"dock_id":")" + idOf(source) + R"("})");
    const auto& items = *exported["items"]->arrayValue();
    ASSERT_EQ(items.size(), 3u);
    // The entry carries no settings, since they cannot be read. The source_item_id is what lets
    // the import find the stored widget and copy it.
    EXPECT_EQ(items[1], JSONValue::parse(R"({"kind":"widget","widget_type":"com.example.widget.unknown",)"
                                         R"("readable":false,"source_item_id":")" +
                                         unread.toString() + R"("})"));
    EXPECT_EQ(*items[2]["name"], JSONValue::string("More"));

    // The import copies the kept widget after the element built before it.
    const JSONValue imported = import(exported.text());
    // The dock made last stands at the back of primaryWindows.
    const Uuid copy = world.delegate.primaryWindows.back()->dockState().id();
    const auto copies = world.delegate.unreadWidgets(copy);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].id, unread);
    EXPECT_EQ(copies[0].widgetIdentifier, "com.example.widget.unknown");
    // The place is translated as well: the copy follows the first element of the new dock, not the
    // one of the source dock.
    EXPECT_EQ(copies[0].after, world.delegate.itemsModel(copy)->elements()[0].id());
    const auto& built = *imported["items"]->arrayValue();
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(*built[1]["id"], JSONValue::string(copies[0].id.toString()));
    EXPECT_EQ(*built[1]["readable"], JSONValue::boolean(false));

    // A marked entry names its source and nothing else; once the source is gone it cannot be copied.
    const std::string marked =
        R"({"kind":"widget","widget_type":"com.example.widget.unknown","readable":false,)";
    // The source still exists at this point, so the added configuration is what gets the entry
    // refused.
    EXPECT_EQ(importFailure(withItems("[" + marked + R"("source_item_id":")" + unread.toString() +
                                      R"(","configuration":{}}])"))
                  .second,
              "An entry marked \"readable\": false holds only \"kind\" \"widget\", \"widget_type\" and the "
              "\"source_item_id\" of the widget it was exported from");
    // Both records go, the source's and the copy's, so no dock is left holding a widget of this
    // type.
    world.delegate.unread.erase(source.state->id());
    world.delegate.unread.erase(copy);
    EXPECT_EQ(
        importFailure(exported.text()).second,
        "This version of Wharfside cannot read widgets of the type \"com.example.widget.unknown\", and the "
        "widget this entry was exported from is gone, so its settings are not known; remove the entry to "
        "import the rest");
    // The source and the one good import; neither refusal left a dock behind, although the second
    // blueprint starts with a valid folder.
    EXPECT_EQ(dockCount(), 2u);
}

TEST_F(Blueprints, WithoutSettingsTheNewDockHasWhatCreatingADockGives) {
    const JSONValue dock = import(withItems("[" + folderEntry() + "]"));
    const JSONValue created = call("wharfside_create_dock", "{}");
    JSONValue::Object importedSettings = *dock["settings"]->objectValue();
    JSONValue::Object createdSettings = *created["settings"]->objectValue();
    // The names are taken out of both sides, so the test demands equal settings but lets the two
    // docks be called differently.
    importedSettings.erase("customName");
    createdSettings.erase("customName");
    EXPECT_EQ(JSONValue::object(importedSettings), JSONValue::object(createdSettings));
    EXPECT_EQ(dock["items"]->arrayValue()->size(), 1u);
}

TEST_F(Blueprints, TheRecommendationFollowsItsKeywordsAndImportsUnchanged) {
    struct Case {
        std::string needs;
        std::string name;
        double iconSize;
        bool autohide;
        std::vector<std::string> widgets;
    };
    // Keywords count inside longer words: "unfocused decode" contains "code" and gets Development
    // with the cpu widget. Where study and code both appear, code decides the name. The text that
    // asks for minimal gets icon size 32 and autohide, the others 45 without it. A text that
    // matches nothing, even one of 4096 characters, gets Workspace and the clock alone.
    const Case cases[] = {
        {"I study and write code, keep it minimal", "Development", 32, true, {"clock", "timer", "cpu"}},
        {"Focus time", "Focus", 45, false, {"clock", "timer"}},
        {"unfocused decode", "Development", 45, false, {"clock", "timer", "cpu"}},
        {"Email and calendars", "Workspace", 45, false, {"clock"}},
        {std::string(4096, 'x'), "Workspace", 45, false, {"clock"}},
    };
    for (const auto& c : cases) {
        const JSONValue result = call("wharfside_recommend_layout",
                                      JSONValue::object({{"needs", JSONValue::string(c.needs)}}).text());
        EXPECT_EQ(
            *result["reasoning"],
            JSONValue::string("Suggested from your stated needs only. Select installed applications with "
                              "find_applications and choose a display before applying."));
        const JSONValue& blueprint = *result["blueprint"];
        const JSONValue& settings = *blueprint["settings"];
        // Seven settings are suggested; the four that depend on the needs or are fixed in a known
        // way are compared below.
        EXPECT_EQ(settings.objectValue()->size(), 7u);
        EXPECT_EQ(*settings["customName"], JSONValue::string(c.name)) << c.needs;
        EXPECT_EQ(*settings["iconSize"], JSONValue::number(c.iconSize)) << c.needs;
        EXPECT_EQ(*settings["autohideEnabled"], JSONValue::boolean(c.autohide)) << c.needs;
        EXPECT_EQ(*settings["backgroundOpacity"], JSONValue::number(0.85));
        std::vector<std::string> widgets;
        for (const auto& item : *blueprint["items"]->arrayValue()) {
            // Just kind and widget_type: a suggested widget has no configuration and starts with
            // its type's defaults.
            EXPECT_EQ(item.objectValue()->size(), 2u);
            // Cuts off the common prefix, so com.wharfside.widget.timer is compared as timer.
            widgets.push_back(
                item["widget_type"]->stringValue()->substr(std::string("com.wharfside.widget.").size()));
        }
        EXPECT_EQ(widgets, c.widgets) << c.needs;
    }
    // One character more than the longest text accepted above, given to the method itself and not
    // through dispatch.
    EXPECT_EQ(failure([&] { adapter->recommendLayout(std::string(4097, 'x')); }),
              refused("Describe needs in at most 4096 characters"));
    EXPECT_EQ(failure([&] { call("wharfside_recommend_layout", R"({"needs":""})"); }),
              refused("needs is required"));

    // The index gives a pointer into the temporary answer, so the blueprint is copied within the
    // same statement.
    const JSONValue suggested =
        *call("wharfside_recommend_layout", R"({"needs":"study code minimal"})")["blueprint"];
    // The suggestion goes into the import as it came, which shows that the recommender writes what
    // the importer accepts.
    const JSONValue dock =
        call("wharfside_import_dock", JSONValue::object({{"blueprint", suggested}}).text());
    EXPECT_EQ(*(*dock["settings"])["customName"], JSONValue::string("Development"));
    EXPECT_EQ(*(*dock["settings"])["iconSize"], JSONValue::number(32));
    EXPECT_EQ(*(*dock["settings"])["autohideEnabled"], JSONValue::boolean(true));
    EXPECT_EQ(dock["items"]->arrayValue()->size(), 3u);
}

TEST_F(Blueprints, TheRecommendationOffersOnlyRegisteredWidgetsOutsideDebug) {
    // Holds the built-in widgets and the timer but neither the clock nor the cpu widget, which the
    // same needs would otherwise bring in.
    WidgetRegistry few;
    registerBuiltInWidgets(few);
    few.registerWidget<TimerWidget>();
    // Only the widget registry is set, so recommendLayout must work without docks, screens or a
    // clock.
    WharfsideMCPAdapter::Collaborators c;
    c.widgets = &few;
    const JSONValue result = WharfsideMCPAdapter(c).recommendLayout("study code");
    // The unregistered types are left out without an error. The built-in widgets are registered
    // too, but the recommendation does not pick them.
    EXPECT_EQ(*(*result["blueprint"])["items"],
              JSONValue::parse(R"([{"kind":"widget","widget_type":"com.wharfside.widget.timer"}])"));
}

}  // namespace
}  // namespace wharfside::testing
