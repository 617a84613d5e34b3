// An assistant changing docks through the application's own delegate: creating, duplicating,
// deleting, and the hot keys it records.
#include <gtest/gtest.h>

#include <QApplication>

#include "AppDelegateTestSupport.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "bridge/MCPHostError.h"
#include "platform/AtomicFile.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using bridge::JSONValue;

struct AssistantFixture {
    AssistantFixture() : delegate(app.make()) {
        delegate.makeNewDock(false);
        delegate.docks()[0]->dockState().setCustomName("Work");
        app.scheduler.advance(1);
        WharfsideMCPAdapter::Collaborators c;
        c.dock = &app.dock;
        c.screens = app.sim.screens;
        c.clock = &app.store.clock;
        c.scheduler = &app.scheduler;
        c.ensureNoDockIsDragging = [this] { delegate.ensureNoDockIsDragging(); };
        c.flushPendingSaveForAutomation = [this] { delegate.flushPendingSaveForAutomation(); };
        app.dock.services.keyboardShortcuts = &app.shortcuts;
        adapter = std::make_unique<WharfsideMCPAdapter>(c);
    }
    JSONValue call(const std::string& tool, const std::string& arguments) {
        return adapter->dispatch(tool, JSONValue::parse(arguments), context);
    }
    std::string failure(const std::string& tool, const std::string& arguments) {
        try {
            call(tool, arguments);
        } catch (const MCPHostError& error) {
            return error.code() == "invalid_argument" ? error.message() : error.code();
        }
        return {};
    }
    std::string storedText() { return platform::readWholeFile(app.store.primary()).value_or(""); }

    AppHarness app;
    AppDelegate& delegate;
    std::unique_ptr<WharfsideMCPAdapter> adapter;
    bridge::MCPRequestContext context{Uuid::generate()};
};

TEST(AssistantDocks, NewCopiedAndDeletedDocksGoThroughTheDelegate) {
    AssistantFixture f;
    const Uuid spacer = Uuid::generate();
    f.delegate.itemsModel(f.delegate.docks()[0]->dockState().id())
        ->setElements({DockElement(AnyDockWidget(SpacerWidget{spacer, {spacer}}))});
    const std::string source = f.delegate.docks()[0]->dockState().id().toString();

    EXPECT_EQ(f.failure("wharfside_create_dock", R"({"settings":{"zoom":1}})"),
              "arguments.settings contains an unknown field");
    EXPECT_EQ(f.delegate.docks().size(), 1u);

    const JSONValue created = f.call("wharfside_create_dock", R"({"settings":{"customName":"Tools"}})");
    ASSERT_EQ(f.delegate.docks().size(), 2u);
    EXPECT_EQ(f.delegate.docks()[1]->dockState().customName(), "Tools");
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
    EXPECT_EQ(f.failure("wharfside_delete_dock", remove), "pending_user_confirmation");
    f.app.scheduler.advance(0);
    QApplication::processEvents();
    const auto prompts = f.adapter->consentWindows();
    ASSERT_EQ(prompts.size(), 1u);
    prompts.begin()->second->done(WharfsideMCPConsentPrompt::kAllowOnce);
    QApplication::processEvents();
    EXPECT_NE(f.storedText().find(copyId), std::string::npos);
    EXPECT_EQ(f.call("wharfside_delete_dock", remove),
              JSONValue::parse(R"({"deleted":")" + copyId + R"("})"));
    EXPECT_EQ(f.delegate.docks().size(), 2u);
    EXPECT_EQ(f.storedText().find(copyId), std::string::npos);
}

TEST(AssistantDocks, AHotkeyIsRecordedAndRegisteredForItsDockOnly) {
    AssistantFixture f;
    f.delegate.makeNewDock(false);
    const std::string first = f.delegate.docks()[0]->dockState().id().toString();
    const std::string second = f.delegate.docks()[1]->dockState().id().toString();
    const auto setHotkey = [&](const std::string& dock) {
        return R"({"action":"set_hotkey","dock_id":")" + dock +
               R"(","parameters":{"key_code":0,"modifiers":["shift","option"]}})";
    };
    f.call("wharfside_perform_action", setHotkey(first));
    EXPECT_TRUE(f.app.hotkeys.registeredDocks().count(*Uuid::parse(first)));
    f.call("wharfside_perform_action", R"({"action":"clear_hotkey","dock_id":")" + first + R"("})");
    EXPECT_FALSE(f.app.hotkeys.registeredDocks().count(*Uuid::parse(first)));
    f.call("wharfside_perform_action", setHotkey(first));
    f.delegate.docks()[0]->dockState().setHotkeyEnabled(false);
    EXPECT_EQ(f.failure("wharfside_perform_action", setHotkey(second)),
              "This shortcut is already assigned to another dock");
}

}  // namespace
}  // namespace wharfside::testing
