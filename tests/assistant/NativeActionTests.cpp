// The native actions: the parameter frame, items, hot keys, windows, visibility, widgets and the
// folder opener.
#include <fstream>

#include "AssistantHost.h"
#include "model/FolderOpenerPreference.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// Points the desktop's application folders at a folder of the test for its lifetime.
class ApplicationFolders {
  public:
    // The old values are saved in the initialiser list, before the body overwrites them. The
    // second variable points at a subfolder that is not created here, which keeps the machine's
    // own applications out of the test's results.
    explicit ApplicationFolders(const fs::path& data)
        : home_(qgetenv("XDG_DATA_HOME")), dirs_(qgetenv("XDG_DATA_DIRS")) {
        fs::create_directories(data / "applications");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((data / "none").string()));
    }
    // Runs on every way out of a test, including a failed ASSERT, so later tests in the process
    // see the old folders. A variable that was unset comes back empty, which the XDG standard
    // treats alike.
    ~ApplicationFolders() {
        qputenv("XDG_DATA_HOME", home_);
        qputenv("XDG_DATA_DIRS", dirs_);
    }

  private:
    QByteArray home_, dirs_;
};

void writeEntry(const fs::path& path, const std::string& name) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read as soon as the function returns.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << name << "\n";
}

class NativeActions : public AssistantHost {};

TEST_F(NativeActions, ParametersAreCheckedByNameBeforeTheirValues) {
    auto& dock = world.addDock({DockElement(appItem("xterm"))});
    const std::string item = dock.model->elements()[0].id().toString();
    // The required field is there and correct, yet one extra name is enough for a refusal.
    EXPECT_EQ(actionFailure("reveal_item", idOf(dock), R"({"item_id":")" + item + R"(","x":1})"),
              refused("Unknown action or parameters"));
    // Here the required field is missing as well, but the answer is about the unknown name, which
    // shows that names are checked first.
    EXPECT_EQ(actionFailure("reveal_item", idOf(dock), R"({"x":"not checked"})"),
              refused("Unknown action or parameters"));
    // Leaving out the whole parameters object is allowed by itself: the call gets as far as asking
    // for the missing field. An action that needs no fields, as in the next check, goes through.
    EXPECT_EQ(failure([&] {
                  call("wharfside_perform_action",
                       R"({"action":"reveal_item","dock_id":")" + idOf(dock) + R"("})");
              }),
              refused("parameters.item_id is required"));
    EXPECT_EQ(failure([&] {
                  call("wharfside_perform_action",
                       R"({"action":"show_dock","dock_id":")" + idOf(dock) + R"("})");
              }),
              kOk);
    // A well-formed id that matches no dock and an absent id get different messages, so the form
    // of the id is checked apart from the lookup.
    EXPECT_EQ(actionFailure("show_dock", Uuid::generate().toString()), refused("Dock not found"));
    EXPECT_EQ(failure([&] { call("wharfside_perform_action", R"({"action":"hide_dock"})"); }),
              refused("dock_id must be a UUID"));
}

TEST_F(NativeActions, ItemsAreRevealedAndOpenedAndOnlyInstalledApplicationsStartUnasked) {
    // Must be in force before any activation, because what counts as installed depends on these
    // folders. The object lives until the end of the test.
    ApplicationFolders folders(folder / "data");
    const fs::path installed = folder / "data/applications/xterm.desktop";
    const fs::path written = folder / "downloads/tool.desktop";
    writeEntry(installed, "xterm");
    writeEntry(written, "tool");
    // The path begins with the applications folder but leads out of it: the two ".." steps go up
    // to data and then to the test folder, so it names the same file as the entry in downloads.
    // Comparing only the start of the text would take it for installed.
    const fs::path roundabout = folder / "data/applications/../../downloads/tool.desktop";
    // All three spellings can be launched, so whatever differs below comes from the approval rule
    // and not from a launch that fails.
    applications.setLaunchableFiles({installed, written, roundabout});
    const DockItem app("xterm", installed.string(), DockItemType::application);
    const DockItem entry("tool", written.string(), DockItemType::application);
    const DockItem sneaky("tool", roundabout.string(), DockItemType::application);
    // Stored with the application type although it is a text file. The type alone therefore cannot
    // decide whether an item starts without asking.
    const DockItem file("notes", (folder / "notes.txt").string(), DockItemType::application);
    const DockItem documents("Documents", folder.string(), DockItemType::folder);
    const Uuid spacer = Uuid::generate();
    auto& dock =
        world.addDock({DockElement(app), DockElement(entry), DockElement(sneaky), DockElement(file),
                       DockElement(documents), DockElement(AnyDockWidget(SpacerWidget{spacer, {spacer}}))});
    const auto params = [](const Uuid& id) { return R"({"item_id":")" + id.toString() + R"("})"; };

    EXPECT_EQ(action("reveal_item", idOf(dock), params(file.id)),
              JSONValue::parse(R"({"completed":"reveal_item"})"));
    EXPECT_EQ(applications.revealed(), std::vector<fs::path>{file.path});

    // An installed application and a folder open at once; the application starts through its entry.
    action("activate_item", idOf(dock), params(app.id));
    action("activate_item", idOf(dock), params(documents.id));
    ASSERT_EQ(applications.fileLaunches().size(), 1u);
    EXPECT_EQ(applications.fileLaunches()[0].id, installed.string());
    // The folder is opened and not launched, so it appears in a different record from the desktop
    // entry.
    EXPECT_EQ(applications.opened(), std::vector<std::string>{folder.string()});
    // No approval was even recorded, so neither of the two activations went through a prompt.
    EXPECT_EQ(adapter->consent().recordCount(), 0u);

    // A saved file, and an entry outside the application folders (however its path is spelled),
    // wait for the user's approval of their current state.
    for (const DockItem* gated : {&file, &entry, &sneaky}) {
        // Each round asks, approves and repeats the identical call. The first attempt must not
        // start anything, which the totals after the loop confirm.
        EXPECT_EQ(actionFailure("activate_item", idOf(dock), params(gated->id)).first,
                  "pending_user_confirmation")
            << gated->path;
        answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
        EXPECT_EQ(actionFailure("activate_item", idOf(dock), params(gated->id)), kOk) << gated->path;
    }
    // The installed application, the outside entry and its roundabout spelling make three
    // launches. The text file was opened instead, so it is the last item in the other record.
    EXPECT_EQ(applications.fileLaunches().size(), 3u);
    EXPECT_EQ(applications.opened().back(), file.path);

    // An approval holds only while the item is unchanged.
    EXPECT_EQ(actionFailure("activate_item", idOf(dock), params(file.id)).first, "pending_user_confirmation");
    // The file had to ask again because the earlier allow-once was used up by the activation in
    // the loop. This new approval is left unused so that the item can change under it.
    answerPrompt(WharfsideMCPConsentPrompt::kAllowOnce);
    // The copy keeps the id and path and differs only in its display name, so the next call has
    // exactly the same arguments as the approved one.
    DockItem renamed = file;
    renamed.customDisplayName = "Notes";
    auto elements = dock.model->elements();
    // Index 3 is the text file, after the application and the two outside entries. The list is a
    // copy, so the change counts only once it is set on the model.
    elements[3] = DockElement(renamed);
    dock.model->setElements(elements);
    EXPECT_EQ(actionFailure("activate_item", idOf(dock), params(file.id)).first, "pending_user_confirmation");

    // The spacer is in the dock, but a widget has no path to show, so it gets the same refusal as
    // an id that is not there.
    EXPECT_EQ(actionFailure("reveal_item", idOf(dock), params(spacer)),
              refused("Saved app, file, or folder not found"));
    EXPECT_EQ(actionFailure("activate_item", idOf(dock), params(Uuid::generate())),
              refused("Saved app, file, or folder not found"));
    EXPECT_EQ(saves, 0);
}

TEST_F(NativeActions, HotkeysNeedAMainModifierAndBelongToOneDock) {
    // Both references are used after the second dock is added, so the world must not move its
    // docks when it grows.
    auto& first = world.addDock();
    auto& second = world.addDock();
    // Shift alone is not enough, a repeated modifier is refused even when it is a main one, and an
    // unknown word is reported with its place in the list.
    for (const auto& [modifiers, expected] :
         std::vector<std::pair<std::string, std::pair<std::string, std::string>>>{
             {R"(["shift"])",
              refused("Use Command, Control, or Option with the key; duplicate modifiers are invalid")},
             {R"(["command","command"])",
              refused("Use Command, Control, or Option with the key; duplicate modifiers are invalid")},
             {R"([])",
              refused("Use Command, Control, or Option with the key; duplicate modifiers are invalid")},
             {R"(["hyper"])", refused("parameters.modifiers[0]: expected command, control, option, shift")},
         })
        EXPECT_EQ(actionFailure("set_hotkey", idOf(first), R"({"key_code":0,"modifiers":)" + modifiers + "}"),
                  expected)
            << modifiers;
    EXPECT_FALSE(shortcuts.shortcut(first.state->hotkeyShortcutName()));

    const JSONValue set =
        action("set_hotkey", idOf(first), R"({"key_code":0,"modifiers":["shift","option"]})");
    // The modifiers are added up as Carbon flags: 512 for shift and 2048 for option give 2560. The
    // order in which they are sent therefore makes no difference.
    EXPECT_EQ(*set["hotkey"], JSONValue::parse(R"({"carbonKeyCode":0,"carbonModifiers":2560})"));
    EXPECT_TRUE(first.state->hotkeyEnabled());
    EXPECT_EQ(world.delegate.hotkeyRegistrations, std::vector<Uuid>{first.state->id()});
    // The same dock may take its own shortcut again.
    EXPECT_EQ(actionFailure("set_hotkey", idOf(first), R"({"key_code":0,"modifiers":["option","shift"]})"),
              kOk);

    // Another dock may not, even while the first one's hot key is switched off.
    first.state->setHotkeyEnabled(false);
    // The clash is judged by the stored shortcut and not by whether it is active; otherwise
    // switching the first hot key on again would leave two docks with the same keys.
    EXPECT_EQ(actionFailure("set_hotkey", idOf(second), R"({"key_code":0,"modifiers":["shift","option"]})"),
              refused("This shortcut is already assigned to another dock"));
    EXPECT_FALSE(shortcuts.shortcut(second.state->hotkeyShortcutName()));
    // The same key with option alone is a different combination, so only an exact match of key and
    // modifiers counts as taken.
    EXPECT_EQ(actionFailure("set_hotkey", idOf(second), R"({"key_code":0,"modifiers":["option"]})"), kOk);

    const JSONValue cleared = action("clear_hotkey", idOf(first));
    EXPECT_TRUE(cleared["hotkey"]->isNull());
    EXPECT_FALSE(first.state->hotkeyEnabled());
    EXPECT_EQ(actionFailure("clear_hotkey", idOf(first)), kOk);
    // Three accepted assignments and two clearings, the second of which had nothing to clear, make
    // five. The refused calls and the direct change of the enabled flag do not count.
    EXPECT_EQ(saves, 5);
}

TEST_F(NativeActions, WindowsVisibilityAndWidgetSettings) {
    const Uuid spacer = Uuid::generate();
    auto& dock = world.addDock(
        {DockElement(appItem("xterm")), DockElement(AnyDockWidget(SpacerWidget{spacer, {spacer}}))});
    const std::string item = dock.model->elements()[0].id().toString();

    EXPECT_EQ(call("wharfside_perform_action", R"({"action":"open_manager"})"),
              JSONValue::parse(R"({"completed":"open_manager"})"));
    EXPECT_EQ(world.delegate.managementWindowRequests.size(), 1u);
    // Without a category the settings open on "General", as the first entry of the list below
    // shows.
    call("wharfside_perform_action", R"({"action":"open_settings"})");
    call("wharfside_perform_action",
         R"({"action":"open_settings","parameters":{"category":"Icon Library"}})");
    EXPECT_EQ(settingsPages, (std::vector<std::string>{"General", "Icon Library"}));
    for (const char* page : {"open_accessibility_settings", "open_screen_recording_settings"})
        EXPECT_EQ(
            *call("wharfside_perform_action", std::string(R"({"action":")") + page + R"("})")["completed"],
            JSONValue::string(page));

    action("hide_dock", idOf(dock));
    EXPECT_FALSE(dock.window->isDockVisible);
    action("show_dock", idOf(dock));
    EXPECT_TRUE(dock.window->isDockVisible);
    // With no collapse mode the toggle still reports completion but leaves the dock expanded. The
    // mode has to be set before the second toggle can have an effect.
    dock.state->setCollapseMode(CollapseMode::none);
    EXPECT_EQ(action("toggle_collapse", idOf(dock)), JSONValue::parse(R"({"completed":"toggle_collapse"})"));
    EXPECT_FALSE(dock.state->isCollapsed());
    dock.state->setCollapseMode(CollapseMode::leftToRight);
    action("toggle_collapse", idOf(dock));
    EXPECT_TRUE(dock.state->isCollapsed());
    // Matches the four dock actions: hide, show and both toggles, including the one that changed
    // nothing.
    EXPECT_EQ(saves, 4);

    action("configure_widget", idOf(dock), R"({"item_id":")" + spacer.toString() + R"("})");
    // The pair holds the widget's id first and the dock's second. Both are plain ids, so swapping
    // them would still compile.
    EXPECT_EQ(world.delegate.widgetSettingsRequests,
              (std::vector<std::pair<Uuid, Uuid>>{{spacer, dock.state->id()}}));
    // The id belongs to an element of this dock, but to an application, so being found in the dock
    // is not enough.
    EXPECT_EQ(actionFailure("configure_widget", idOf(dock), R"({"item_id":")" + item + R"("})"),
              refused("Widget not found"));
}

TEST_F(NativeActions, TheFolderOpenerIsAnInstalledApplication) {
    ApplicationFolders folders(folder / "data");
    // The bundle id used below is this file's name without its ".desktop" ending.
    writeEntry(folder / "data/applications/org.example.Files.desktop", "Files");
    EXPECT_EQ(failure([&] {
                  call("wharfside_perform_action",
                       R"({"action":"set_folder_opener","parameters":{"bundle_id":"org.example.None"}})");
              }),
              refused("Application is not installed"));
    EXPECT_EQ(settings.folderOpenerPreference(), FolderOpenerPreference::finder());
    EXPECT_EQ(failure([&] {
                  call("wharfside_perform_action",
                       R"({"action":"set_folder_opener","parameters":{"bundle_id":""}})");
              }),
              refused("bundle_id is required"));
    call("wharfside_perform_action",
         R"({"action":"set_folder_opener","parameters":{"bundle_id":"org.example.Files"}})");
    EXPECT_EQ(settings.folderOpenerPreference().bundleIdentifier, "org.example.Files");
    // The call sends only the id; the name shown to the user comes from the Name line of the
    // desktop entry.
    EXPECT_EQ(settings.folderOpenerPreference().displayName, "Files");
}

}  // namespace
}  // namespace wharfside::testing
