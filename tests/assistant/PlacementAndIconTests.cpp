// The placement actions and the custom icon actions.
#include <QImage>
#include <fstream>

#include "AssistantHost.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

class Placement : public AssistantHost {
  protected:
    // The parameters are inserted as raw JSON, so a test can pass malformed combinations that a
    // typed helper would not let it write.
    std::string placement(const TestDock& dock, const std::string& parameters) {
        return R"({"action":"set_position","dock_id":")" + idOf(dock) + R"(","parameters":)" + parameters +
               "}";
    }
    std::pair<std::string, std::string> placementFailure(const TestDock& dock,
                                                         const std::string& parameters) {
        // Goes through answer and not call, which throws for this action, as the end of the first
        // test shows. The pair is the error's code and message, or kOk.
        return failure([&] { answer("wharfside_perform_action", placement(dock, parameters)); });
    }
};

TEST_F(Placement, APositionIsCheckedBeforeTheDockMoves) {
    auto& dock = world.addDock({}, {}, Rect(300, 300, 200, 60));
    // Display "2" is connected in the next test while "3" is not, and "01" shows that a leading
    // zero is not read as the number 1. An edge belongs to fixed docks and coordinates to floating
    // ones, where x without y is incomplete.
    for (const auto& [parameters, expected] :
         std::vector<std::pair<std::string, std::pair<std::string, std::string>>>{
             {R"({"mode":"fixed"})", refused("Fixed docks require an edge")},
             {R"({"mode":"fixed","edge":"left","x":10,"y":10})",
              refused("Floating coordinates require finite x and y")},
             {R"({"mode":"floating","x":100})", refused("Floating coordinates require finite x and y")},
             {R"({"mode":"floating","screen_id":"01"})", refused("Display is no longer connected")},
             {R"({"mode":"floating","screen_id":"3"})", refused("Display is no longer connected")},
             {R"({"mode":"floating","corner":"top"})", refused("parameters contains an unknown field")},
             {R"({"mode":"sideways"})", refused("parameters.mode: expected floating, fixed")},
         })
        EXPECT_EQ(placementFailure(dock, parameters), expected) << parameters;
    dock.state->setLayoutMode(DockLayoutMode::notch);
    EXPECT_EQ(placementFailure(dock, R"({"mode":"floating"})"),
              refused("Notch layout requires a fixed edge"));
    // Only the start of the message is compared: rfind with position 0 returns 0 exactly when the
    // text begins with the given words.
    EXPECT_EQ(placementFailure(dock, R"({"mode":"fixed","edge":"bottom"})")
                  .second.rfind("Bottom notch requires", 0),
              0u);
    // Back to the normal layout, so that the next refusal can come only from the positioning flag
    // and not from the notch rules.
    dock.state->setLayoutMode(DockLayoutMode::dock);
    dock.state->setIsUpdatingPosition(true);
    EXPECT_EQ(placementFailure(dock, R"({"mode":"floating"})"),
              refused("Dock positioning is in progress; retry shortly"));
    // Cleared before the last call, or that call would meet the busy refusal instead of the
    // exception it is meant to show.
    dock.state->setIsUpdatingPosition(false);
    // After all the refusals the window is still at its starting point and nothing was saved, so
    // the checks run before any part of the move.
    EXPECT_EQ(dock.window->frame().origin, Point(300, 300));
    EXPECT_EQ(saves, 0);
    EXPECT_THROW(call("wharfside_perform_action", placement(dock, R"({"mode":"floating"})")),
                 std::logic_error);
}

TEST_F(Placement, ADockMovesToAnEdgeOrAPointOnTheNamedDisplay) {
    auto& dock = world.addDock({DockElement(appItem("xterm"))}, {}, Rect(300, 300, 200, 60));
    const JSONValue fixed =
        answer("wharfside_perform_action", placement(dock, R"({"mode":"fixed","edge":"left"})"));
    EXPECT_EQ(*(*fixed["position"])["mode"], JSONValue::string("fixed"));
    EXPECT_EQ(*(*fixed["position"])["edge"], JSONValue::string("left"));
    // The dock started at x 300, so 0 shows that the window itself moved to the left edge and not
    // only the stored mode.
    EXPECT_EQ(dock.window->frame().origin.x, 0);
    EXPECT_EQ(saves, 1);

    const JSONValue floating =
        answer("wharfside_perform_action",
               placement(dock, R"({"mode":"floating","screen_id":"2","x":1500,"y":400})"));
    EXPECT_EQ(dock.state->mode(), DockMode::floating);
    // The coordinates are used as given and not added to the origin of the named display: x 1500
    // and y 400 become the window's origin unchanged.
    EXPECT_EQ(dock.window->frame().origin, Point(1500, 400));
    EXPECT_EQ(*(*floating["position"])["x"], JSONValue::number(1500));
    ASSERT_EQ(world.delegate.dragAssignments.size(), 1u);
    EXPECT_EQ(world.delegate.dragAssignments[0].first, dock.window.get());
    EXPECT_EQ(saves, 2);
}

TEST_F(Placement, ScreenAssignmentsAreAddedRemovedAndCleared) {
    auto& dock = world.addDock();
    const JSONValue displays = call("wharfside_list_displays");
    // This is a reference into the list of displays, so that list has to stay alive as a named
    // variable for the whole test.
    const JSONValue& side = (*displays.arrayValue())[1];
    const std::string fingerprint = *side["fingerprint"]->stringValue();
    // The fingerprint is written into the calls below, so the test stops here if the display has
    // none.
    ASSERT_FALSE(fingerprint.empty());

    // With no assignments there is no valid index at all, so the refusal says that instead of
    // naming a range.
    EXPECT_EQ(actionFailure("remove_screen_assignment", idOf(dock), R"({"index":0})"),
              refused("Dock has no screen assignments"));
    EXPECT_EQ(actionFailure("assign_screen", idOf(dock), R"({"fingerprint":"edid-v1:none"})"),
              refused("Select a connected display from list_displays"));
    // The fingerprint is right and only the instance key is wrong, so the key is checked in
    // addition to the fingerprint whenever it is sent.
    EXPECT_EQ(actionFailure("assign_screen", idOf(dock),
                            R"({"fingerprint":")" + fingerprint + R"(","instance_key":"x"})"),
              refused("Display instance is no longer connected"));
    EXPECT_EQ(actionFailure("assign_screen", idOf(dock), R"({"fingerprint":""})"),
              refused("fingerprint is required"));

    const JSONValue assigned =
        action("assign_screen", idOf(dock), R"({"fingerprint":")" + fingerprint + R"("})");
    ASSERT_EQ(assigned["screen_assignments"]->arrayValue()->size(), 1u);
    // No label was sent, so the display's own name is stored. The later call with "Desk" shows
    // that a given label takes its place.
    EXPECT_EQ(*(*assigned["screen_assignments"]->arrayValue())[0]["label"], *side["name"]);
    // One assignment exists, so 0 is the only index. Unlike adding an item, where the count itself
    // is a valid position, removing needs an entry that is there.
    EXPECT_EQ(actionFailure("remove_screen_assignment", idOf(dock), R"({"index":1})"),
              refused("Expected an integer in 0.0...0.0"));
    EXPECT_EQ(action("remove_screen_assignment", idOf(dock), R"({"index":0})"),
              JSONValue::parse(R"({"completed":"remove_screen_assignment"})"));
    EXPECT_TRUE(dock.state->screenAssignments().empty());

    action("assign_screen", idOf(dock), R"({"fingerprint":")" + fingerprint + R"(","label":"Desk"})");
    EXPECT_EQ(dock.state->screenAssignments()[0].label, "Desk");
    action("clear_screen_assignments", idOf(dock));
    EXPECT_TRUE(dock.state->screenAssignments().empty());
    // Clearing an empty list succeeds, whereas removing a single entry from one is refused.
    EXPECT_EQ(actionFailure("clear_screen_assignments", idOf(dock)), kOk);
    // Two assignments, one removal and two clearings, the last of them without effect, make five
    // saves.
    EXPECT_EQ(saves, 5);
}

TEST_F(Placement, TheDockOrderNamesEveryDockOnce) {
    // The declarations run from left to right, so the first id belongs to the dock added first and
    // the accepted order below is a real reversal.
    const auto a = idOf(world.addDock()), b = idOf(world.addDock()), stranger = Uuid::generate().toString();
    const auto reorder = [&](const std::string& ids) {
        return failure([&] {
            call("wharfside_perform_action",
                 R"({"action":"reorder_docks","parameters":{"dock_ids":)" + ids + "}}");
        });
    };
    // A repeat beside a full set, a missing dock, a stranger in place of a dock and a stranger
    // beside a full set. The third has the right number of ids, so the ids themselves have to be
    // compared.
    for (const std::string& ids :
         {"[\"" + a + "\",\"" + a + "\",\"" + b + "\"]", "[\"" + a + "\"]",
          "[\"" + a + "\",\"" + stranger + "\"]", "[\"" + b + "\",\"" + a + "\",\"" + stranger + "\"]"})
        EXPECT_EQ(reorder(ids), refused("Include every dock exactly once")) << ids;
    // No refused list reached the delegate, so the order is checked in full before it is handed
    // on.
    EXPECT_TRUE(world.delegate.dockOrders.empty());
    EXPECT_EQ(reorder("[\"" + b + "\",\"" + a + "\"]"), kOk);
    EXPECT_EQ(world.delegate.dockOrders,
              (std::vector<std::vector<Uuid>>{{*Uuid::parse(b), *Uuid::parse(a)}}));
    EXPECT_EQ(saves, 1);
}

// ---- The icon library ----

// A widget whose configuration keeps icon ids in a nested list, and an id as an object key.
struct IconBoardConfiguration {
    Uuid id;
    std::vector<std::vector<std::string>> rows;
    // Written out as the name of a JSON field and not as a value, to test that the search for icon
    // ids looks at values only.
    std::string keyed;
};
}  // namespace
}  // namespace wharfside::testing

namespace wharfside {
// A specialisation has to be declared in a namespace that encloses the template's own, which is
// why the test namespaces are closed above and opened again below. It must also come before the
// first use of the widget that needs it.
template <>
struct Coder<testing::IconBoardConfiguration> {
    static Json encode(const testing::IconBoardConfiguration& c) {
        // For rows {{"a"}, {"b", id}} and the key "x" this gives "rows": [["a"], ["b", id]] and
        // "byIcon": {"x": true}. The icon id then sits two lists deep as a value, or as a field
        // name when it is passed as the key.
        return Json{{"id", c.id.toString()}, {"rows", c.rows}, {"byIcon", Json{{c.keyed, true}}}};
    }
};
}  // namespace wharfside

namespace wharfside::testing {
namespace {

// There is no base class: AnyDockWidget accepts the type for its members, as it does the spacer
// widget in the other tests. The widget's id is given twice, here and in the configuration, and
// the tests keep both equal.
struct IconBoard {
    using Configuration = IconBoardConfiguration;
    Uuid id;
    IconBoardConfiguration configuration;
    static const WidgetMetadata& metadata() {
        // A static local is built once and lives until the program ends, so the returned reference
        // stays valid for every caller.
        static const WidgetMetadata m{"com.wharfside.widget.iconboard", "Icon Board", "", "", "", "1"};
        return m;
    }
};

class IconActions : public AssistantHost {
  protected:
    IconActions() { world.addDock(); }
    JSONValue iconAction(const std::string& name, const std::string& parameters = "{}") {
        return call("wharfside_perform_action",
                    R"({"action":")" + name + R"(","parameters":)" + parameters + "}");
    }
    std::pair<std::string, std::string> iconFailure(const std::string& name, const std::string& parameters) {
        return failure([&] { iconAction(name, parameters); });
    }
    // Qt picks the file format from the ending of the name. The fill is needed because a new
    // QImage starts with undefined pixels.
    std::string image(const std::string& name, int width, int height) {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const fs::path path = folder / name;
        picture.save(QString::fromStdString(path.string()));
        return path.string();
    }
    // Serves as set-up for the other tests: the import has to succeed, and the id it returns is
    // what later calls use to name the icon.
    std::string imported(const std::string& path) {
        return *iconAction("import_custom_icon", R"({"path":")" + path + R"("})")["customIconId"]
                    ->stringValue();
    }
};

TEST_F(IconActions, ImportedIconsAreListedNewestFirstWithSecondsSince2001) {
    EXPECT_EQ(iconAction("list_custom_icons"), JSONValue::array({}));
    const std::string first = imported(image("small.png", 300, 200));
    // Gives the two icons different dates, so that listing the newest first has a definite result.
    clock.advance(5);
    const std::string second = imported(image("large.png", 2048, 1024));
    const JSONValue listed = iconAction("list_custom_icons");
    ASSERT_EQ(listed.arrayValue()->size(), 2u);
    const JSONValue& newest = (*listed.arrayValue())[0];
    EXPECT_EQ(*newest["id"], JSONValue::string(second));
    // The first icon was added at second 1000 and the clock then moved on by 5, so the second one
    // carries 1005.
    EXPECT_EQ(*newest["addedDate"], JSONValue::number(1005));
    // A picture of 2048 by 1024 is reduced to a quarter in both directions, which keeps its
    // proportions: 512 by 256.
    EXPECT_EQ(*newest["width"], JSONValue::number(512));
    EXPECT_EQ(*newest["height"], JSONValue::number(256));
    EXPECT_EQ(*(*newest["originalSource"])["type"], JSONValue::string("file"));
    // The field is left out, not null, until the icon is given a name.
    EXPECT_FALSE(newest["displayName"]);
    EXPECT_EQ(*(*listed.arrayValue())[1]["id"], JSONValue::string(first));
    // The library file keeps its dates as text.
    const auto stored = parseJson(*platform::readWholeFile(icons.libraryURL()));
    // Entry 0 in the file is the older icon, so the file keeps the order of import and only the
    // listing is reversed. Its 16 minutes and 40 seconds are the same 1000 seconds.
    EXPECT_EQ(stored["items"][0]["addedDate"], "2001-01-01T00:16:40Z");
    EXPECT_TRUE(fs::exists(icons.iconsDirectory() / (second + ".png")));
}

TEST_F(IconActions, AnImportNeedsAnExistingLocalImage) {
    const std::string path = image("pic.png", 16, 16);
    std::ofstream(folder / "notes.txt") << "not a picture";
    // A picture of this name lies in the test folder, but a bare file name is not accepted as a
    // local path.
    EXPECT_EQ(iconFailure("import_custom_icon", R"({"path":"pic.png"})"),
              refused("Select an existing local image"));
    EXPECT_EQ(iconFailure("import_custom_icon", R"({"path":")" + (folder / "gone.png").string() + R"("})"),
              refused("Select an existing local image"));
    // This file exists, so it passes the path check and fails only when its content is read as an
    // image.
    EXPECT_EQ(iconFailure("import_custom_icon", R"({"path":")" + (folder / "notes.txt").string() + R"("})"),
              refused("The file does not contain a valid image"));
    EXPECT_EQ(iconFailure("import_custom_icon", R"({"path":""})"), refused("path is required"));
    // "~" is the home folder.
    const QByteArray home = qgetenv("HOME");
    // The home folder is set to the test folder, so the short path leads to the picture made at
    // the start of the test.
    qputenv("HOME", QByteArray::fromStdString(folder.string()));
    EXPECT_EQ(iconFailure("import_custom_icon", R"({"path":"~/pic.png"})"), kOk);
    // A failed EXPECT does not end the test, so the old value is put back even when the import is
    // refused.
    qputenv("HOME", home);
    // Only the last import went through; the refused ones left no entry behind.
    EXPECT_EQ(icons.library().items.size(), 1u);
}

TEST_F(IconActions, RenamingKeepsToTheLengthAndNeedsAKnownIcon) {
    const std::string id = imported(image("pic.png", 16, 16));
    const std::string unknown = Uuid::generate().toString();
    EXPECT_EQ(iconFailure("rename_custom_icon", R"({"icon_id":")" + unknown + R"(","name":"x"})"),
              refused("Custom icon not found"));
    // The limit lies between the two calls: 201 characters are refused and 200 are accepted and
    // stored uncut.
    EXPECT_EQ(iconFailure("rename_custom_icon",
                          R"({"icon_id":")" + id + R"(","name":")" + std::string(201, 'n') + R"("})"),
              refused("parameters.name is too long"));
    EXPECT_EQ(iconAction("rename_custom_icon",
                         R"({"icon_id":")" + id + R"(","name":")" + std::string(200, 'n') + R"("})"),
              JSONValue::object({{"completed", JSONValue::string("rename_custom_icon")},
                                 {"icon_id", JSONValue::string(id)}}));
    EXPECT_EQ(icons.library().items[0].displayName, std::string(200, 'n'));
}

TEST_F(IconActions, AnIconInUseIsNotDeletedAndNobodyIsAsked) {
    const std::string id = imported(image("pic.png", 16, 16));
    const Uuid icon = *Uuid::parse(id);
    // The fixture has already added an empty dock, so the icon is used in the second one and the
    // search must not stop at the first.
    auto& dock = world.addDock();
    const Uuid board = Uuid::generate();
    // The id is the second value in the second row, so the search has to go through nested lists
    // to find it.
    dock.model->setElements({DockElement(AnyDockWidget(IconBoard{board, {board, {{"a"}, {"b", id}}, "x"}}))});
    const std::string remove = R"({"icon_id":")" + id + R"("})";
    EXPECT_EQ(iconFailure("delete_custom_icon", remove),
              refused("Icon is used by a widget. Choose another icon before deleting it."));

    DockItem shown("notes", "/home/me/notes.txt", DockItemType::application);
    shown.customIconId = icon;
    // The widget now holds the id only as a field name, so the refusal must name the dock item.
    dock.model->setElements(
        {DockElement(AnyDockWidget(IconBoard{board, {board, {{"a"}}, id}})), DockElement(shown)});
    EXPECT_EQ(iconFailure("delete_custom_icon", remove),
              refused("Icon is used by a dock item. Choose another icon before deleting it."));
    // Both refusals came before any prompt was recorded: the user is not bothered with a deletion
    // that cannot happen.
    EXPECT_EQ(adapter->consent().recordCount(), 0u);

    // An id that is only an object key does not count; the deletion is asked for first.
    dock.model->setElements({DockElement(AnyDockWidget(IconBoard{board, {board, {{"a"}}, id}}))});
    EXPECT_EQ(iconFailure("delete_custom_icon", remove).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    // Taken up while the prompt was open: refused after the answer too.
    dock.model->setElements({DockElement(shown)});
    // The use is checked again after the approval. Without that second check the item would be
    // left pointing at a deleted icon.
    EXPECT_EQ(iconFailure("delete_custom_icon", remove).second,
              "Icon is used by a dock item. Choose another icon before deleting it.");
    // The approval still stands for the identical call once nothing uses the icon.
    dock.model->setElements({});
    // The refused attempt did not use up the allow-once, so this call, with the same text as the
    // approved one, runs without a new prompt.
    EXPECT_EQ(iconAction("delete_custom_icon", remove),
              JSONValue::object({{"completed", JSONValue::string("delete_custom_icon")},
                                 {"icon_id", JSONValue::string(id)}}));
    EXPECT_TRUE(icons.library().items.empty());
    // Deleting takes away the picture file as well as the library entry.
    EXPECT_FALSE(fs::exists(icons.iconsDirectory() / (id + ".png")));

    // An unknown icon is looked for after the user's answer.
    const std::string unknown = R"({"icon_id":")" + Uuid::generate().toString() + R"("})";
    // An unknown icon is used by nothing, so the check for uses lets the call through to the
    // prompt.
    EXPECT_EQ(iconFailure("delete_custom_icon", unknown).first, "pending_user_confirmation");
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    EXPECT_EQ(iconFailure("delete_custom_icon", unknown), refused("Custom icon not found"));
}

TEST_F(IconActions, AnUnwritableLibraryKeepsTheChangeAndSaysSo) {
    const std::string id = imported(image("pic.png", 16, 16));
    fs::remove(icons.libraryURL());
    // A folder now stands where the library file belongs, so writing the library fails. The icon
    // was imported before that, so it is still known in memory.
    fs::create_directory(icons.libraryURL());
    try {
        iconAction("rename_custom_icon", R"({"icon_id":")" + id + R"(","name":"Kept"})");
        // Reached only if the rename returns normally, so a write error that goes unreported fails
        // the test.
        ADD_FAILURE() << "the write did not fail";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "persistence_failed");
        // The error carries the result a successful call would have returned, so the caller can
        // still see which icon was changed.
        EXPECT_EQ(*(*(*error.details())["result"])["icon_id"], JSONValue::string(id));
        // The caller is told not to repeat the call: the new name is already in memory, as the
        // last check confirms, and only the write to disk failed.
        EXPECT_EQ(*(*error.details())["retry"], JSONValue::boolean(false));
    }
    EXPECT_EQ(icons.library().items[0].displayName, "Kept");
}

}  // namespace
}  // namespace wharfside::testing
