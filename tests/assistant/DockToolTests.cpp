// The dock tools and the forms in which docks and their elements are reported.
#include <QCryptographicHash>

#include "AssistantHost.h"
#include "bridge/MCPSocketListener.h"
#include "model/DockLayoutBounds.h"
#include "platform/JsonText.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using bridge::JSONValue;

// Adds nothing to the host; it gives these tests a suite name of their own.
class DockTools : public AssistantHost {};

// Uses no fixture, because itemObject is static and needs neither docks nor an adapter.
TEST(ItemForm, ThirteenKeysWithTheKindFromTypePathAndBundle) {
    struct Case {
        std::string path;
        DockItemType type;
        std::optional<std::string> bundle;
        std::string kind;
    };
    // The folder type wins over path and bundle. Otherwise a path ending in .desktop or .app, or a
    // bundle identifier, makes an application, and what has none of these is a file. The ending is
    // matched by case, so xterm.DESKTOP is a file.
    for (const Case& c : std::vector<Case>{
             {"/usr/share/applications/xterm.desktop", DockItemType::application, std::nullopt,
              "application"},
             {"/opt/Tool.app", DockItemType::application, std::nullopt, "application"},
             {"/opt/tool", DockItemType::application, "org.example.Tool", "application"},
             {"/home/me/notes.txt", DockItemType::application, std::nullopt, "file"},
             {"/home/me/xterm.DESKTOP", DockItemType::application, std::nullopt, "file"},
             {"/home/me/Stuff.desktop", DockItemType::folder, "org.example.Tool", "folder"},
         }) {
        const JSONValue form =
            WharfsideMCPAdapter::itemObject(DockElement(DockItem("X", c.path, c.type, c.bundle)));
        EXPECT_EQ(*form["kind"], JSONValue::string(c.kind)) << c.path;
        // The number of keys is the same for each kind, so a client can read the same fields from
        // a file, a folder and an application.
        EXPECT_EQ(form.objectValue()->size(), 13u);
    }

    DockItem bare("Notes", "/home/me/notes.txt", DockItemType::application);
    const JSONValue plain = WharfsideMCPAdapter::itemObject(DockElement(bare));
    EXPECT_EQ(*plain["id"], JSONValue::string(bare.id.toString()));
    for (const char* empty : {"customDisplayName", "customVisibleName"})
        EXPECT_EQ(*plain[empty], JSONValue::string("")) << empty;
    // These keys are present and hold JSON null when the item has no value for them. An absent key
    // would give a null pointer here instead.
    for (const char* null : {"iconTintColor", "customIconId", "folderOpenWithAppBundleID"})
        EXPECT_TRUE(plain[null]->isNull()) << null;
    EXPECT_EQ(*plain["displayNameMode"], JSONValue::string("name"));
    EXPECT_EQ(*(*plain["folderBrowser"])["openMode"], JSONValue::string("browse"));

    // Fills the optional fields of the same item, so that the second report shows them as text
    // where the first had null.
    bare.customIconId = Uuid::generate();
    bare.iconTintColor = "#FF000080";
    bare.displayNameMode = FolderDisplayNameMode::custom;
    const JSONValue dressed = WharfsideMCPAdapter::itemObject(DockElement(bare));
    EXPECT_EQ(*dressed["customIconId"], JSONValue::string(bare.customIconId->toString()));
    EXPECT_EQ(*dressed["iconTintColor"], JSONValue::string("#FF000080"));
    EXPECT_EQ(*dressed["displayNameMode"], JSONValue::string("custom"));
}

TEST(ItemForm, AWidgetReportsItsTypeNameAndStoredConfiguration) {
    const Uuid id = Uuid::generate();
    // The id is given twice, once to the widget and once to its configuration; the last check
    // reads the one in the configuration.
    const JSONValue form = WharfsideMCPAdapter::itemObject(
        DockElement(AnyDockWidget(SpacerWidget{id, {id, SpacerSizePreset::custom, 90}})));
    ASSERT_EQ(form.objectValue()->size(), 5u);
    EXPECT_EQ(*form["kind"], JSONValue::string("widget"));
    // Type and name are compared with the widget's metadata, so rewording them there does not
    // break this test.
    EXPECT_EQ(*form["widget_type"], JSONValue::string(SpacerWidget::metadata().identifier));
    EXPECT_EQ(*form["name"], JSONValue::string(SpacerWidget::metadata().displayName));
    EXPECT_EQ(*(*form["configuration"])["customSize"], JSONValue::number(90));
    EXPECT_EQ(*(*form["configuration"])["id"], JSONValue::string(id.toString()));
}

TEST_F(DockTools, DocksAreReportedWithPositionHotkeyAssignmentsAndItems) {
    // Without docks the answer is an empty array, not an error.
    EXPECT_EQ(call("wharfside_list_docks"), JSONValue::array({}));
    auto& fixed =
        world.addDock({DockElement(appItem("xterm"))},
                      fixedFullWidth(DockEdge::left, DockOrientation::vertical), Rect(0, 100, 60, 400));
    fixed.state->screenId = "1";
    // The three empty optional fields are left out of the report below, which holds only the
    // fingerprint and the label.
    fixed.state->setScreenAssignments(
        {{"edid-v1:DEL-1-A", "Desk", std::nullopt, std::nullopt, std::nullopt}});
    auto& floating = world.addDock({}, {}, Rect(300, 200, 200, 60));
    // Leaves the dock's window and state in place but takes its items model away, to see that the
    // report copes without one.
    world.delegate.models.erase(floating.state->id());

    const JSONValue docks = call("wharfside_list_docks");
    ASSERT_EQ(docks.arrayValue()->size(), 2u);
    const JSONValue& first = (*docks.arrayValue())[0];
    EXPECT_EQ(*first["id"], JSONValue::string(idOf(fixed)));
    // The position comes from the window's frame: x 0 and y 100 are the corner of the rectangle
    // given to addDock.
    EXPECT_EQ(*first["position"],
              JSONValue::parse(R"({"mode":"fixed","edge":"left","screen_id":"1","x":0,"y":100})"));
    EXPECT_TRUE(first["hotkey"]->isNull());
    EXPECT_EQ(*first["screen_assignments"],
              JSONValue::parse(R"([{"fingerprint":"edid-v1:DEL-1-A","label":"Desk"}])"));
    ASSERT_EQ(first["items"]->arrayValue()->size(), 1u);
    EXPECT_EQ(*(*first["items"]->arrayValue())[0]["kind"], JSONValue::string("application"));
    // The full number of reported settings. Adding one to the report, or taking one out, has to be
    // matched here.
    EXPECT_EQ((*first["settings"]).objectValue()->size(), 53u);

    // A lower-case id finds the dock; a missing model is no items; a pinned edge is only on fixed docks.
    std::string lower = idOf(floating);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const JSONValue second = call("wharfside_get_dock", R"({"dock_id":")" + lower + R"("})");
    // The answer gives the id as the dock itself writes it, not in the lower case of the request.
    EXPECT_EQ(*second["id"], JSONValue::string(idOf(floating)));
    EXPECT_EQ(*second["items"], JSONValue::array({}));
    EXPECT_EQ(*second["position"],
              JSONValue::parse(R"({"mode":"floating","edge":null,"screen_id":null,"x":300,"y":200})"));

    // The shortcut is stored under the dock's own shortcut name, where the report looks it up. Of
    // the four modifier flags three are set, and the reported 4864 is 4096 + 512 + 256, one bit
    // for each.
    shortcuts.setShortcut(fixed.state->hotkeyShortcutName(),
                          platform::KeyboardShortcut{12, {true, false, true, true}});
    EXPECT_EQ(*call("wharfside_get_dock", R"({"dock_id":")" + idOf(fixed) + R"("})")["hotkey"],
              JSONValue::parse(R"({"carbonKeyCode":12,"carbonModifiers":4864})"));
    // Listing and reading docks never saves.
    EXPECT_EQ(saves, 0);
}

TEST_F(DockTools, TheDockListPagesByCursorOrSumsUpSoAnySetupFitsAnAnswer) {
    // Six docks of 200 items with 200-character names: more than one answer holds in full.
    std::vector<std::string> ids;
    // Each dock uses its own letter, a to f, in its item names.
    for (int d = 0; d < 6; ++d) {
        std::vector<DockElement> elements;
        // 190 letters and a number that keeps ten digits make 200 characters, and each item of a
        // dock has a name of its own.
        for (int i = 0; i < 200; ++i)
            elements.emplace_back(appItem(std::string(190, 'a' + d) + std::to_string(1000000000 + i)));
        auto& added = world.addDock(std::move(elements),
                                    [d](DockState& s) { s.setCustomName("Dock " + std::to_string(d)); });
        ids.push_back(idOf(added));
    }
    // The size of one frame on the bridge's socket. The calls here bypass the socket, so the
    // adapter has to keep within it by itself.
    const std::size_t limit = bridge::MCPSocketListener::kMaxFrameBytes;
    // In full they would pass the limit: the docks the answer has no room for carry a first page.
    const JSONValue whole = call("wharfside_list_docks");
    EXPECT_LT(whole.text().size(), limit);
    ASSERT_EQ(whole.arrayValue()->size(), 6u);
    // A dock listed in full has no next_items_cursor key at all. One that was cut short has the
    // key, along with item_count, which still gives the full 200.
    EXPECT_EQ((*whole.arrayValue())[0]["next_items_cursor"], nullptr);
    const JSONValue& last = (*whole.arrayValue())[5];
    EXPECT_LT(last["items"]->arrayValue()->size(), 200u);
    EXPECT_EQ(*last["item_count"], JSONValue::number(200));
    EXPECT_TRUE(last["next_items_cursor"]->stringValue());

    // With summary or limit the answer is an object with docks and next_cursor instead of a bare
    // array.
    const JSONValue summary = call("wharfside_list_docks", R"({"summary":true})");
    EXPECT_LT(summary.text().size(), 4096u);
    EXPECT_TRUE((*summary["next_cursor"]).isNull());
    ASSERT_EQ(summary["docks"]->arrayValue()->size(), 6u);
    // A summary entry has exactly these three fields, which is what keeps the answer small however
    // many items a dock has.
    EXPECT_EQ((*summary["docks"]->arrayValue())[2],
              JSONValue::object({{"id", JSONValue::string(ids[2])},
                                 {"name", JSONValue::string("Dock 2")},
                                 {"item_count", JSONValue::number(200)}}));
    // Page by page, every dock once, each page and each dock's own answer under the limit.
    std::vector<std::string> paged;
    std::string cursor;
    // Six docks at two a page take three pages. The bound of ten makes a cursor that never ends
    // fail the comparison below instead of hanging the test.
    for (int pages = 0; pages < 10; ++pages) {
        const JSONValue page =
            call("wharfside_list_docks",
                 R"({"limit":2)" + (cursor.empty() ? std::string() : R"(,"cursor":")" + cursor + "\"") + "}");
        EXPECT_LT(page.text().size(), limit);
        for (const JSONValue& listed : *page["docks"]->arrayValue()) {
            paged.push_back(*listed["id"]->stringValue());
            // Paging by dock leaves room for all the items, so none of the listed docks is cut
            // short.
            EXPECT_EQ(listed["items"]->arrayValue()->size(), 200u);
        }
        if (page["next_cursor"]->isNull()) break;
        cursor = *page["next_cursor"]->stringValue();
    }
    // Compares order as well as content: a dock skipped, repeated or moved between pages would
    // show.
    EXPECT_EQ(paged, ids);
    for (const auto& id : ids)
        EXPECT_LT(call("wharfside_get_dock", R"({"dock_id":")" + id + R"("})").text().size(), limit);

    // The cursor is a dock's id. This one is well formed but names no dock, as when the dock was
    // deleted between two pages.
    EXPECT_EQ(failure([&] {
                  call("wharfside_list_docks",
                       R"({"limit":1,"cursor":")" + Uuid::generate().toString() + R"("})");
              }),
              refused("The dock the cursor names is gone; list again without a cursor"));
    EXPECT_EQ(failure([&] { call("wharfside_list_docks", R"({"limit":0})"); }).first, "invalid_argument");
}

TEST_F(DockTools, ADockOfAnySizeIsReadPageByPageAndItsChangesAnswerWithTheElementAndTheSummary) {
    // 2,000 items with 200-character names and a widget this version cannot read among them: more
    // than twice what one answer may hold.
    std::vector<DockElement> elements;
    // As in the test above, each name has 200 characters, so 2,000 of them alone come to 400,000.
    for (int i = 0; i < 2000; ++i)
        elements.emplace_back(appItem(std::string(190, 'n') + std::to_string(1000000000 + i)));
    auto& dock = world.addDock(std::move(elements));
    const Uuid unread = Uuid::generate();
    // The record puts the unread widget after element 999, the thousandth, so it is reported at
    // index 1000.
    world.delegate.unread[dock.state->id()] = {
        {unread, "com.example.widget.unknown", dock.model->elements()[999].id()}};
    std::vector<std::string> expected;
    for (const auto& element : dock.model->elements()) {
        expected.push_back(element.id().toString());
        // True once only: after the thousandth element the unread id is added, which takes the
        // size to 1001. The list ends with 2001 ids.
        if (expected.size() == 1000) expected.push_back(unread.toString());
    }
    const std::string id = idOf(dock);
    const std::size_t limit = bridge::MCPSocketListener::kMaxFrameBytes;

    // Without paging arguments the answer holds what fits and says where the rest begins.
    std::vector<std::string> read;
    std::string cursor;
    int pages = 0;
    // The bound of ten keeps a cursor that never ends from looping for ever.
    for (; pages < 10; ++pages) {
        const JSONValue page =
            call("wharfside_get_dock",
                 R"({"dock_id":")" + id + "\"" +
                     (cursor.empty() ? std::string() : R"(,"items_cursor":")" + cursor + "\"") + "}");
        EXPECT_LT(page.text().size(), WharfsideMCPAdapter::kAnswerBudget);
        // The count is that of the whole dock, unread widget included, and is the same on each
        // page.
        EXPECT_EQ(*page["item_count"], JSONValue::number(2001));
        EXPECT_EQ(*page["id"], JSONValue::string(id));
        for (const JSONValue& item : *page["items"]->arrayValue()) read.push_back(*item["id"]->stringValue());
        if (page["next_items_cursor"]->isNull()) break;
        cursor = *page["next_items_cursor"]->stringValue();
    }
    // The pages joined together give each id once and in order, with the unread widget in its
    // place.
    EXPECT_EQ(read, expected);
    // The loop breaks before it counts the last page, so 2 here means that at least three pages
    // were read.
    EXPECT_GE(pages, 2);
    // A cursor names the first item of its page, so the unread widget's id with a limit of 1
    // returns just that widget. It is reported with its type as its name, since its own is not
    // known.
    const JSONValue marked =
        *call("wharfside_get_dock", R"({"dock_id":")" + id + R"(","items_cursor":")" + unread.toString() +
                                        R"(","items_limit":1})")["items"];
    EXPECT_EQ(marked, JSONValue::array(
                          {JSONValue::parse(R"({"id":")" + unread.toString() +
                                            R"(","kind":"widget","widget_type":"com.example.widget.unknown",)"
                                            R"("name":"com.example.widget.unknown","readable":false})")}));
    // A limit asks for that many; a page that reaches the end says so.
    const JSONValue ten = call("wharfside_get_dock", R"({"dock_id":")" + id + R"(","items_limit":10})");
    EXPECT_EQ(ten["items"]->arrayValue()->size(), 10u);
    // The first ten are expected[0] to expected[9], so the next page begins at expected[10].
    EXPECT_EQ(*ten["next_items_cursor"], JSONValue::string(expected[10]));
    // From index 1998 of 2001 items three are left, fewer than the five asked for, so the page is
    // the last one.
    const JSONValue tail =
        call("wharfside_get_dock",
             R"({"dock_id":")" + id + R"(","items_limit":5,"items_cursor":")" + expected[1998] + R"("})");
    EXPECT_EQ(tail["items"]->arrayValue()->size(), 3u);
    EXPECT_TRUE(tail["next_items_cursor"]->isNull());
    EXPECT_EQ(
        failure([&] {
            call("wharfside_get_dock",
                 R"({"dock_id":")" + id + R"(","items_cursor":")" + Uuid::generate().toString() + R"("})");
        }),
        refused("The item the cursor names is no longer in the dock; read the dock again without a cursor"));

    // A dock past the layout's bound takes nothing more; at the bound less one, it takes one.
    const std::string spacer =
        R"({"dock_id":")" + id + R"(","item":{"kind":"widget","widget_type":"com.wharfside.widget.spacer"}})";
    // The dock holds 2001, far over the bound. It can still be read and paged, but not added to.
    EXPECT_EQ(failure([&] { call("wharfside_add_item", spacer); }),
              refused("The dock \"Dock\" holds at most 256 items and widgets. Remove some to make room."));
    // Leaves 254 elements. The unread widget counts too, although the element it followed is cut
    // away, which makes 255 and leaves room for one. The shortened list is a separate vector,
    // complete before it replaces the one it is copied from.
    dock.model->setElements(std::vector<DockElement>(
        dock.model->elements().begin(), dock.model->elements().begin() + kMaximumElementsPerDock - 2));

    // Changes answer small, whatever the dock's size.
    const JSONValue added =
        call("wharfside_add_item",
             R"({"dock_id":")" + id +
                 R"(","item":{"kind":"widget","widget_type":"com.wharfside.widget.spacer"}})");
    EXPECT_LT(added.text().size(), 4096u);
    EXPECT_EQ(*(*added["dock"])["item_count"], JSONValue::number(256));
    // The same call as before is refused again now that the dock is at 256.
    EXPECT_EQ(failure([&] { call("wharfside_add_item", spacer); }).first, "invalid_argument");
    // A new item goes to the end of the model's elements, and the answer gives it under the id it
    // has there.
    EXPECT_EQ(*(*added["item"])["id"], JSONValue::string(dock.model->elements().back().id().toString()));
    // The patch holds only customSize; the fields it leaves out need not be sent. Like the add,
    // the answer carries the changed item and not the whole list.
    const JSONValue renamed =
        call("wharfside_update_item", R"({"dock_id":")" + id + R"(","item_id":")" +
                                          *(*added["item"])["id"]->stringValue() +
                                          R"(","item":{"configuration":{"customSize":40}}})");
    EXPECT_EQ(*(*(*renamed["item"])["configuration"])["customSize"], JSONValue::number(40));
    EXPECT_LT(renamed.text().size(), 4096u);
    // An order may name the unread widget or leave it out: it keeps its stored place.
    std::string order;
    // Writes the present order as quoted ids, with a comma in front of each but the first.
    for (const auto& element : dock.model->elements())
        order += (order.empty() ? "\"" : ",\"") + element.id().toString() + "\"";
    order += ",\"" + unread.toString() + "\"";
    // The order names the elements as they stand and puts the unread id last. It is accepted, and
    // the dock's summary is the same as after the add.
    EXPECT_EQ(
        *call("wharfside_reorder_items", R"({"dock_id":")" + id + R"(","item_ids":[)" + order + "]}")["dock"],
        *added["dock"]);
    // Even an empty patch is refused, so nothing can be written to a widget whose settings are
    // unknown.
    EXPECT_EQ(
        failure([&] {
            call("wharfside_update_item",
                 R"({"dock_id":")" + id + R"(","item_id":")" + unread.toString() + R"(","item":{}})");
        }),
        refused("This version of Wharfside cannot read widgets of the type \"com.example.widget.unknown\"; "
                "such a widget can only be removed"));
    EXPECT_LT(call("wharfside_list_docks").text().size(), limit);

    // Removing it, once the user allows it, drops it from the dock.
    const std::string removal = R"({"dock_id":")" + id + R"(","item_id":")" + unread.toString() + R"("})";
    // The first call only asks and removes nothing. After the prompt is answered, the same text is
    // sent again, since the consent is for this very call.
    EXPECT_EQ(failure([&] { call("wharfside_remove_item", removal); }).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    const JSONValue removed = call("wharfside_remove_item", removal);
    EXPECT_EQ(*removed["removed"], JSONValue::string(unread.toString()));
    // One less than the 256 before: the unread widget was part of the count.
    EXPECT_EQ(*(*removed["dock"])["item_count"], JSONValue::number(255));
    EXPECT_TRUE(world.delegate.unreadWidgets(dock.state->id()).empty());
    // The add, the update, the reorder and the removal save once each; reads, refusals and the
    // pending call do not.
    EXPECT_EQ(saves, 4);
}

TEST_F(DockTools, CreatingChecksTheSettingsFirstThenAppliesThemToTheNewDock) {
    // A dock that already exists, so that the count below shows the refused call neither added nor
    // replaced one.
    world.addDock();
    // The schema refuses the unknown field before the command that makes a dock is run.
    EXPECT_EQ(failure([&] { call("wharfside_create_dock", R"({"settings":{"zoom":2}})"); }),
              std::make_pair(std::string("invalid_argument"),
                             std::string("arguments.settings contains an unknown field")));
    EXPECT_EQ(world.delegate.createdDocks, 0);
    EXPECT_EQ(world.delegate.primaryWindows.size(), 1u);

    const JSONValue created =
        call("wharfside_create_dock", R"({"settings":{"customName":"Work","iconSize":64}})");
    ASSERT_EQ(world.delegate.primaryWindows.size(), 2u);
    const auto& state = world.delegate.primaryWindows.back()->dockState();
    // The answer must describe the dock that was just made, not the one that was there first.
    EXPECT_EQ(*created["id"], JSONValue::string(state.id().toString()));
    EXPECT_EQ(state.customName(), "Work");
    EXPECT_EQ(*(*created["settings"])["iconSize"], JSONValue::number(64));
    EXPECT_EQ(saves, 1);

    // Without settings the defaults stay; a command that makes no dock is a failure.
    EXPECT_EQ(*(*call("wharfside_create_dock")["settings"])["iconSize"],
              JSONValue::number(DockState::defaultIconSize));
    // Without the hook the command runs but no dock appears, and the tool must notice that instead
    // of reporting some other dock.
    world.delegate.onCreateNewDock = {};
    EXPECT_EQ(failure([&] { call("wharfside_create_dock"); }).second, "Dock creation failed");
    // Two docks were created with success; the failed creation saved nothing.
    EXPECT_EQ(saves, 2);
}

// Every dock tool that makes a dock stops at the layout's bound, naming it, with nothing made.
TEST_F(DockTools, AtTheLayoutsBoundNoToolMakesADock) {
    // This dock is the first, and the loop starts at 1, so the layout ends up exactly at
    // kMaximumDocks.
    const std::string source = idOf(world.addDock());
    for (std::size_t n = 1; n < kMaximumDocks; ++n) world.addDock();
    // A valid blueprint without items, so that the number of docks is the only reason to refuse
    // it.
    const std::string blueprint =
        R"({"blueprint":{"format":"wharfside-mcp-v4","version":1,"settings":{},"items":[]}})";
    const std::pair<const char*, std::string> calls[] = {
        {"wharfside_create_dock", "{}"},
        {"wharfside_duplicate_dock", R"({"dock_id":")" + source + R"("})"},
        {"wharfside_import_dock", blueprint},
    };
    for (const auto& [tool, arguments] : calls) {
        // Names the tool in a failure message, as the three calls share one expectation.
        SCOPED_TRACE(tool);
        EXPECT_EQ(failure([&] { call(tool, arguments); }),
                  refused("Wharfside holds at most 64 docks. Delete a dock to make room for another."));
    }
    // Still 0 after all the docks above: the counter follows the application's command, not the
    // docks a test adds directly.
    EXPECT_EQ(world.delegate.createdDocks, 0);
    EXPECT_EQ(world.delegate.primaryWindows.size(), kMaximumDocks);
    EXPECT_EQ(saves, 0);
}

TEST_F(DockTools, UpdatingChecksTheWholePatchBeforeWritingAny) {
    auto& dock = world.addDock();
    const std::string id = idOf(dock);
    // The name is valid and the opacity of 2 is too high. The name must stay "Dock", which shows
    // that no part of a patch is written before all of it has passed.
    EXPECT_EQ(failure([&] {
                  call(
                      "wharfside_update_dock",
                      R"({"dock_id":")" + id + R"(","settings":{"customName":"New","backgroundOpacity":2}})");
              }).second,
              "arguments.settings.backgroundOpacity exceeds its maximum");
    EXPECT_EQ(dock.state->customName(), "Dock");
    const JSONValue updated =
        call("wharfside_update_dock", R"({"dock_id":")" + id + R"(","settings":{"customName":"New"}})");
    EXPECT_EQ(dock.state->customName(), "New");
    EXPECT_EQ(*(*updated["settings"])["customName"], JSONValue::string("New"));
    // A well-formed id that belongs to no dock is refused even with an empty patch.
    EXPECT_EQ(failure([&] {
                  call("wharfside_update_dock",
                       R"({"dock_id":")" + Uuid::generate().toString() + R"(","settings":{}})");
              }).second,
              "Dock not found");
    // Only the one update that went through was saved.
    EXPECT_EQ(saves, 1);
}

TEST_F(DockTools, DeletingAsksFirstAndTheApprovedRepeatRemovesTheDock) {
    auto& dock = world.addDock();
    const std::string arguments = R"({"dock_id":")" + idOf(dock) + R"("})";
    // An unknown dock is refused before anyone is asked, so no consent record is left behind.
    EXPECT_EQ(failure([&] {
                  call("wharfside_delete_dock", R"({"dock_id":")" + Uuid::generate().toString() + R"("})");
              }).second,
              "Dock not found");
    EXPECT_EQ(adapter->consent().recordCount(), 0u);

    EXPECT_EQ(failure([&] { call("wharfside_delete_dock", arguments); }).first, "pending_user_confirmation");
    // While the answer is pending the dock is still there; asking alone changes nothing.
    EXPECT_TRUE(world.delegate.removedDocks.empty());
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    EXPECT_EQ(call("wharfside_delete_dock", arguments),
              JSONValue::parse(R"({"deleted":")" + idOf(dock) + R"("})"));
    // Removed once, by the approved repeat, and the pointer shows that it was this dock's window.
    ASSERT_EQ(world.delegate.removedDocks.size(), 1u);
    EXPECT_EQ(world.delegate.removedDocks[0], dock.window.get());
    EXPECT_EQ(saves, 1);
}

TEST_F(DockTools, DuplicatingReportsTheNewDockFoundByItsId) {
    auto& source = world.addDock();
    const JSONValue copy = call("wharfside_duplicate_dock", R"({"dock_id":")" + idOf(source) + R"("})");
    // The hook in the host ignores the id, so the delegate's record is what shows that the right
    // dock was passed on.
    EXPECT_EQ(world.delegate.duplicatedDocks, std::vector<Uuid>{source.state->id()});
    EXPECT_EQ(*copy["id"],
              JSONValue::string(world.delegate.primaryWindows.back()->dockState().id().toString()));
    // Guards against an answer that reports the source dock itself.
    EXPECT_NE(*copy["id"], JSONValue::string(idOf(source)));
    // With no new dock to find, the tool has to fail and not return an older one.
    world.delegate.onDuplicateDock = {};
    EXPECT_EQ(
        failure([&] { call("wharfside_duplicate_dock", R"({"dock_id":")" + idOf(source) + R"("})"); }).second,
        "Dock could not be duplicated");
}

TEST_F(DockTools, AFailedSaveKeepsTheChangeAndCarriesTheResult) {
    auto& dock = world.addDock();
    // From here on the host's save function throws this text.
    saveFailure = "disk full";
    // Caught by hand because failure() keeps only the code and message, and the details are needed
    // here.
    try {
        call("wharfside_update_dock",
             R"({"dock_id":")" + idOf(dock) + R"(","settings":{"customName":"Kept"}})");
        // Without this the test would pass when no exception came.
        ADD_FAILURE() << "the save did not fail";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "persistence_failed");
        // Stops the test before the lines below use details that are not there.
        ASSERT_TRUE(error.details());
        // The result in the details is the dock's report that the call would otherwise have
        // returned, so a client learns what was changed. The reason is the text of the save's own
        // exception.
        EXPECT_EQ(*(*(*(*error.details())["result"])["settings"])["customName"], JSONValue::string("Kept"));
        EXPECT_EQ(*(*error.details())["reason"], JSONValue::string("disk full"));
    }
    // The change is not rolled back: the dock keeps its new name although it was not saved.
    EXPECT_EQ(dock.state->customName(), "Kept");
}

}  // namespace
}  // namespace wharfside::testing
