/*
 * Gives each test a fresh assistant adapter over simulated docks, screens and platform objects,
 * and short ways to drive it. Tests send a tool name and JSON text to the adapter and compare the
 * returned value, or the code and message of the error it threw. The objects the adapter works on
 * are members of the same fixture, so a test can set a flag or a failure before a call and read
 * counters and records after it. A change that needs the user's consent takes three steps: the
 * call fails as pending, the prompt is answered, and the same call is repeated.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <optional>

#include "../dock/DockWorld.h"
#include "AssistantWidgets.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "bridge/MCPHostError.h"
#include "dock/screens/DockScreenAssignments.h"
#include "model/AppSettings.h"
#include "model/CustomIconManager.h"
#include "model/NativeDockManager.h"
#include "model/NotificationSettings.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimLoginItems.h"
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside::testing {

// What a call ends with: success, or a refusal with its message.
inline const std::pair<std::string, std::string> kOk;
// Pairs the message with invalid_argument, so that one comparison with failure() checks both code
// and wording.
inline std::pair<std::string, std::string> refused(const std::string& message) {
    return {"invalid_argument", message};
}

// The assistant host over a world of docks on two screens, with the applications, shortcuts,
// settings, screen assignments and icon library of its own temporary folder. New and duplicated
// docks appear as the application's commands would make them.
class AssistantHost : public ::testing::Test {
  protected:
    using JSONValue = bridge::JSONValue;

    // The body runs after the members below are built, so the addresses it hands out belong to
    // finished objects.
    AssistantHost() {
        world.context.services.applications = &applications;
        world.context.services.keyboardShortcuts = &shortcuts;
        world.delegate.onCreateNewDock = [this] { world.addDock(); };
        // The id is ignored and a plain dock added: tests can see that a dock appeared, not that
        // contents were copied.
        world.delegate.onDuplicateDock = [this](const Uuid&) { world.addDock(); };
        WharfsideMCPAdapter::Collaborators c;
        c.dock = &world.context;
        c.screens = &world.screens;
        c.clock = &clock;
        c.scheduler = &world.scheduler.manual;
        // Reads the flag at each call, so a test may set it after the adapter is built.
        c.ensureNoDockIsDragging = [this] {
            if (dragging)
                throw std::runtime_error("Finish dragging the dock before changing its configuration");
        };
        // Counts before it throws, so saves includes failed attempts.
        c.flushPendingSaveForAutomation = [this] {
            ++saves;
            if (saveFailure) throw std::runtime_error(*saveFailure);
        };
        c.appSettings = &settings;
        c.notificationSettings = &badges;
        c.accessibility = &accessibility;
        c.showSettingsWindow = [this](const std::string& page) { settingsPages.push_back(page); };
        c.screenAssignments = &assignments;
        c.customIcons = &icons;
        registerAssistantWidgets(widgets);
        c.widgets = &widgets;
        c.widgetRuntime = &runtime;
        adapter = std::make_unique<WharfsideMCPAdapter>(c);
    }

    // Goes straight to dispatch, so the result or the exception comes back at once. Calls share
    // one context, so a repeated call comes with the same one as the call that asked for consent.
    JSONValue call(const std::string& tool, const std::string& arguments = "{}") {
        return adapter->dispatch(tool, JSONValue::parse(arguments), context);
    }
    // Runs a call through the bridge's entry and waits for its answer; throws its error.
    JSONValue answer(const std::string& tool, const std::string& arguments) {
        std::optional<bridge::MCPToolCallResult> result;
        adapter->callTool(tool, JSONValue::parse(arguments), context,
                          [&result](bridge::MCPToolCallResult r) { result = std::move(r); });
        // An answer given during callTool skips the loop. Otherwise simulated time moves by 0.05 a
        // turn, 5 in all, without real waiting.
        for (int turn = 0; !result && turn < 100; ++turn) world.scheduler.advance(0.05);
        if (!result) throw std::runtime_error("no answer");
        if (result->error) std::rethrow_exception(result->error);
        return *result->value;
    }
    // The name and the dock id are put between quotes unescaped, while parameters must itself be
    // JSON text.
    JSONValue action(const std::string& name, const std::string& dock, const std::string& parameters = "{}") {
        return call("wharfside_perform_action", R"({"action":")" + name + R"(","dock_id":")" + dock +
                                                    R"(","parameters":)" + parameters + "}");
    }
    // The code and message a call fails with; empty when it succeeds.
    template <class Run>
    std::pair<std::string, std::string> failure(Run&& run) {
        // Catches only MCPHostError; another exception type passes through and fails the test.
        try {
            run();
        } catch (const MCPHostError& error) {
            return {error.code(), error.message()};
        }
        return {};
    }
    std::pair<std::string, std::string> actionFailure(const std::string& name, const std::string& dock,
                                                      const std::string& parameters = "{}") {
        return failure([&] { action(name, dock, parameters); });
    }
    // Shows the prompts of the confirmations just opened and answers the only one.
    void answerPrompt(int response) {
        // Both steps come before the count, so that a prompt the last call scheduled has its
        // window by then.
        world.scheduler.advance(0);
        QApplication::processEvents();
        const auto windows = adapter->consentWindows();
        // A mismatch leaves this helper, not the calling test, and keeps the next line from using
        // begin() of an empty collection.
        ASSERT_EQ(windows.size(), 1u);
        windows.begin()->second->done(response);
        QApplication::processEvents();
    }
    static std::string idOf(const TestDock& dock) { return dock.state->id().toString(); }

    // Members are built in the order written, and later ones refer to earlier ones: folder needs
    // root, assignments needs world, registry and clock. The adapter comes after the objects it
    // points to, so it is destroyed before them.
    QTemporaryDir root;
    std::filesystem::path folder = root.path().toStdString();
    // A monitor that reports its maker, model and serial number, so that it has a fingerprint.
    static platform::ScreenInfo monitor(platform::ScreenInfo screen, const std::string& serial) {
        screen.vendorNumber = 4268;
        screen.modelNumber = 41234;
        // The two monitors share the vendor and model numbers; of the three values only the serial
        // differs.
        screen.serial = serial;
        return screen;
    }
    DockWorld world{
        {monitor(screenWithVisibleFrame(1, "HDMI-1", Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 775), true),
                 "A1"),
         monitor(
             screenWithVisibleFrame(2, "DP-1", Rect(1280, 0, 1920, 1080), Rect(1280, 0, 1920, 1080), false),
             "B2")}};
    platform::SimApplications applications;
    platform::UserDefaults defaults{folder / "defaults.json"};
    platform::KeyboardShortcuts shortcuts{defaults, nullptr};
    platform::NotificationCenter center;
    platform::sim::RecordingSystemDock systemDock{folder / "dock.json"};
    NativeDockManager nativeDock{defaults, systemDock, systemDock};
    platform::SimLoginItems loginItems;
    AppSettings settings{{defaults, center, {}, nativeDock, loginItems}};
    NotificationSettings badges{defaults, center};
    platform::SimAccessibilityManager accessibility;
    // Separate from the world's scheduler: advancing that leaves this clock at 1000.
    platform::sim::ManualClock clock{Date{1000}};
    ConnectedScreenRegistry registry{world.resolver};
    DockScreenAssignments assignments{world.context, world.resolver, registry, clock};
    CustomIconManager icons{folder / "icons", clock};
    WidgetRegistry widgets;
    // The live objects of shown widgets; a test's registrations end before it does.
    WidgetRuntimeRegistry runtime;
    bool dragging = false;
    std::vector<std::string> settingsPages;
    int saves = 0;
    std::optional<std::string> saveFailure;
    std::unique_ptr<WharfsideMCPAdapter> adapter;
    bridge::MCPRequestContext context{Uuid::generate()};
};

}  // namespace wharfside::testing
