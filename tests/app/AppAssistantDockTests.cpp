// An assistant changing docks through the application's own delegate: creating, duplicating,
// deleting, and the hot keys it records.
#include <gtest/gtest.h>

#include <QApplication>

#include "AppDelegateTestSupport.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "bridge/MCPHostError.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using bridge::JSONValue;

// The delegate over the stored docks, or over one new dock without them.
AppDelegate& startedDelegate(AppHarness& app, const std::optional<DockDataV5>& stored) {
    // The docks have to be in the store before restoreDocks runs, because restoring reads them
    // from there. The delegate itself is made afterwards, over the same store.
    if (stored) app.persistence.save(*stored);
    AppDelegate& delegate = app.make();
    if (stored) {
        delegate.restoreDocks();
    } else {
        delegate.makeNewDock(false);
        // The name matters to the duplication test, which expects the copy of this dock to be
        // called "Work Copy".
        delegate.docks()[0]->dockState().setCustomName("Work");
    }
    return delegate;
}

// Member order carries the set-up: `app` is declared first, so it exists when startedDelegate uses
// it to initialise `delegate`, and `adapter` comes after both, so it is destroyed while the docks
// and the delegate it refers to are still alive.
struct AssistantFixture {
    explicit AssistantFixture(const std::optional<DockDataV5>& stored = std::nullopt)
        : delegate(startedDelegate(app, stored)) {
        // Work that starting the delegate put on the manual scheduler for the first second runs
        // here, so it can't mix with what a test's own calls schedule.
        app.scheduler.advance(1);
        // The dock context gets the harness's shortcuts before the adapter is built over that
        // context. They are the same object the harness's HotkeyManager uses, so a shortcut
        // recorded by a tool call shows up in `hotkeys`.
        app.dock.services.keyboardShortcuts = &app.shortcuts;
        adapter = std::make_unique<WharfsideMCPAdapter>(assistantCollaborators(app, delegate));
    }
    JSONValue call(const std::string& tool, const std::string& arguments) {
        return adapter->dispatch(tool, JSONValue::parse(arguments), context);
    }
    // Turns the outcome of a call into one comparable string. An `invalid_argument` error yields
    // its message, since the code alone would not tell which argument was refused; other host
    // errors yield their code. A call that succeeds yields an empty string, so a test expecting a
    // refusal fails on it.
    std::string failure(const std::string& tool, const std::string& arguments) {
        try {
            call(tool, arguments);
        } catch (const MCPHostError& error) {
            return error.code() == "invalid_argument" ? error.message() : error.code();
        }
        return {};
    }
    // Reads the primary file as raw text instead of going through the persistence manager, so a
    // test sees what has reached the disk. A file that can't be read counts as empty.
    std::string storedText() { return platform::readWholeFile(app.store.primary()).value_or(""); }

    AppHarness app;
    AppDelegate& delegate;
    std::unique_ptr<WharfsideMCPAdapter> adapter;
    // Made once per fixture and passed with each call, so a repeated call carries the same context
    // as the first.
    bridge::MCPRequestContext context{Uuid::generate()};
};

TEST(AssistantDocks, NewCopiedAndDeletedDocksGoThroughTheDelegate) {
    AssistantFixture f;
    const Uuid spacer = Uuid::generate();
    // The widget and its configuration share one id, which the duplicate must not reuse.
    f.delegate.itemsModel(f.delegate.docks()[0]->dockState().id())
        ->setElements({DockElement(AnyDockWidget(SpacerWidget{spacer, {spacer}}))});
    const std::string source = f.delegate.docks()[0]->dockState().id().toString();

    EXPECT_EQ(f.failure("wharfside_create_dock", R"({"settings":{"zoom":1}})"),
              "arguments.settings contains an unknown field");
    // Still one dock: the unknown field is refused before anything is created.
    EXPECT_EQ(f.delegate.docks().size(), 1u);

    const JSONValue created = f.call("wharfside_create_dock", R"({"settings":{"customName":"Tools"}})");
    ASSERT_EQ(f.delegate.docks().size(), 2u);
    EXPECT_EQ(f.delegate.docks()[1]->dockState().customName(), "Tools");
    // No time passes on the scheduler between the call and this check, so the new dock must
    // already be on disk when the tool returns.
    EXPECT_NE(f.storedText().find("Tools"), std::string::npos);

    const JSONValue copy = f.call("wharfside_duplicate_dock", R"({"dock_id":")" + source + R"("})");
    ASSERT_EQ(f.delegate.docks().size(), 3u);
    const std::string copyId = *copy["id"]->stringValue();
    EXPECT_NE(copyId, source);
    EXPECT_EQ(copyId, f.delegate.docks()[2]->dockState().id().toString());
    EXPECT_EQ(*(*copy["settings"])["customName"], JSONValue::string("Work Copy"));
    ASSERT_EQ(copy["items"]->arrayValue()->size(), 1u);
    const JSONValue& copiedWidget = (*copy["items"]->arrayValue())[0];
    EXPECT_EQ(*copiedWidget["kind"], JSONValue::string("widget"));
    EXPECT_NE(*copiedWidget["id"], JSONValue::string(spacer.toString()));

    // Deleting waits for the user; the identical call then removes the dock from the stored docks too.
    const std::string remove = R"({"dock_id":")" + copyId + R"("})";
    // The first request ends in an error and leaves a question for the user behind. The prompt is
    // not up yet: it needs the scheduler's due work and then a round of Qt events, which the next
    // two statements give it.
    EXPECT_EQ(f.failure("wharfside_delete_dock", remove), "pending_user_confirmation");
    f.app.scheduler.advance(0);
    QApplication::processEvents();
    const auto prompts = f.adapter->consentWindows();
    ASSERT_EQ(prompts.size(), 1u);
    // Finishing the dialog with this result stands for the user's answer.
    prompts.begin()->second->done(WharfsideMCPConsentPrompt::kAllowOnce);
    QApplication::processEvents();
    // The answer alone deletes nothing. The dock is still stored until the caller repeats the
    // request with the same arguments.
    EXPECT_NE(f.storedText().find(copyId), std::string::npos);
    EXPECT_EQ(f.call("wharfside_delete_dock", remove),
              JSONValue::parse(R"({"deleted":")" + copyId + R"("})"));
    EXPECT_EQ(f.delegate.docks().size(), 2u);
    EXPECT_EQ(f.storedText().find(copyId), std::string::npos);
}

TEST(AssistantDocks, AWidgetOfAnUnknownTypeIsExportedWithoutItsSettingsAndCopiedAsStored) {
    DockDataV5 data;
    DockDataV5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {"Work", Date{}, Date{}};
    dock.behavior.isVisible = true;
    const Uuid unknown = Uuid::generate();
    // The settings carry the widget's own id next to a secret, so the test can follow both: the id
    // has to change in a copy, while the secret has to survive in storage and stay out of exports.
    const std::string stored = R"({"id":")" + unknown.toString() + R"(","secret":"hunter2"})";
    dock.elements = {
        {DockDataV5::WidgetData{unknown, "com.example.widget.unknown", bytesFromString(stored)}}};
    data.docks.push_back(dock);
    AssistantFixture f(data);
    ASSERT_EQ(f.delegate.docks().size(), 1u);
    // Without this, tools that ask for consent would stop at a pending confirmation, as the
    // deletion in the test above does.
    f.adapter->consent().setSkipsApproval([] { return true; });
    const std::string source = dock.id.toString();

    const JSONValue exported = f.call("wharfside_export_dock", R"({"dock_id":")" + source + R"("})");
    EXPECT_EQ(exported.text().find("hunter2"), std::string::npos);
    EXPECT_EQ(*exported["items"],
              JSONValue::parse(R"([{"kind":"widget","widget_type":"com.example.widget.unknown",)"
                               R"("readable":false,"source_item_id":")" +
                               unknown.toString() + R"("}])"));
    // The blueprint holds no settings, only `source_item_id`. The imported copy is still expected
    // to have the secret below, so the import depends on the source item being present in its dock
    // at this point.
    const JSONValue imported = f.call("wharfside_import_dock", R"({"blueprint":)" + exported.text() + "}");
    const JSONValue copy = f.call("wharfside_duplicate_dock", R"({"dock_id":")" + source + R"("})");
    // Gives saves that were put off time to run before the store is read back.
    f.app.scheduler.advance(1);

    // Each new dock holds a copy under its own id, its settings as stored and naming the copy.
    const auto written = f.app.persistence.loadDockData();
    ASSERT_EQ(written.docks.size(), 3u);
    std::set<Uuid> ids;
    for (const auto& kept : written.docks) {
        ASSERT_EQ(kept.elements.size(), 1u);
        const auto* widget = kept.elements[0].widget();
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->widgetIdentifier, "com.example.widget.unknown");
        // Three docks with one widget each must leave three ids in the set; a copy that kept the
        // source's id would leave fewer.
        ids.insert(widget->id);
        const Json settings = parseJson(stringFromBytes(widget->configurationData));
        EXPECT_EQ(settings["secret"], "hunter2");
        // The id inside the stored settings is rewritten along with the widget's, even though the
        // widget's type is unknown.
        EXPECT_EQ(settings["id"], widget->id.toString());
    }
    EXPECT_EQ(ids.size(), 3u);
    for (const JSONValue* made : {&imported, &copy})
        EXPECT_EQ(*(*made)["items"]->arrayValue()->front()["readable"], JSONValue::boolean(false));

    // Removed from the source, it is gone from its stored dock; the copies keep theirs.
    f.call("wharfside_remove_item",
           R"({"dock_id":")" + source + R"(","item_id":")" + unknown.toString() + R"("})");
    // Read without advancing the scheduler, so the removal has to be stored by the time the call
    // returns.
    const auto after = f.app.persistence.loadDockData();
    ASSERT_EQ(after.docks.size(), 3u);
    EXPECT_TRUE(after.docks[0].elements.empty());
    EXPECT_EQ(after.docks[1].elements.size(), 1u);
    EXPECT_EQ(after.docks[2].elements.size(), 1u);
}

TEST(AssistantDocks, AHotkeyIsRecordedAndRegisteredForItsDockOnly) {
    AssistantFixture f;
    f.delegate.makeNewDock(false);
    const std::string first = f.delegate.docks()[0]->dockState().id().toString();
    const std::string second = f.delegate.docks()[1]->dockState().id().toString();
    // Builds the same key and modifiers for whichever dock is named, so that asking for both docks
    // makes the second request collide with the first.
    const auto setHotkey = [&](const std::string& dock) {
        return R"({"action":"set_hotkey","dock_id":")" + dock +
               R"(","parameters":{"key_code":0,"modifiers":["shift","option"]}})";
    };
    f.call("wharfside_perform_action", setHotkey(first));
    EXPECT_TRUE(f.app.hotkeys.registeredDocks().count(*Uuid::parse(first)));
    f.call("wharfside_perform_action", R"({"action":"clear_hotkey","dock_id":")" + first + R"("})");
    EXPECT_FALSE(f.app.hotkeys.registeredDocks().count(*Uuid::parse(first)));
    f.call("wharfside_perform_action", setHotkey(first));
    // Switching the hot key off does not free the shortcut. It stays recorded for the first dock,
    // so the second dock is still refused.
    f.delegate.docks()[0]->dockState().setHotkeyEnabled(false);
    EXPECT_EQ(f.failure("wharfside_perform_action", setHotkey(second)),
              "This shortcut is already assigned to another dock");
}

}  // namespace
}  // namespace wharfside::testing
