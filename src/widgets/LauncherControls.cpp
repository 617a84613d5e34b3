/*
 * Carries out named runtime actions on launcher widgets and answers each with JSON or throws an
 * MCPHostError. A handler reads the widget's saved configuration, then lists what it names, shows
 * its panel, or opens or reveals one entry. Lists pair with the actions that follow them: an id or
 * path given by "list_items" is what the open and reveal actions look up again in the
 * configuration. Facts about the disk come from the shared KnownPaths, and things are opened
 * through LauncherControlServices, whose applications pointer must be set before an entry can be
 * opened. registerLauncherControls ties the handlers to widget identifiers.
 */
#include "widgets/LauncherControls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bridge/MCPHostError.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Applications.h"
#include "platform/DiskQuestions.h"
#include "platform/InstalledOpeners.h"
#include "platform/KnownPaths.h"
#include "platform/RawEnum.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderWidget.h"
#include "widgets/stacks/FolderStackPanelController.h"
#include "widgets/stacks/FolderStackWidget.h"

namespace wharfside {

namespace {

// What the controls know of a saved path without the main thread waiting on its disk: what a
// question thread last learnt (one not learnt yet is asked now and counts as there; the opener
// says when it is not). A disk that does not answer is said as such.
bool knownThere(const std::string& path) {
    // Two of the states count as not there. A path whose state is still unknown therefore lists as
    // existing.
    const platform::PathState state = platform::KnownPaths::shared().state(path);
    return state != platform::PathState::missing && state != platform::PathState::notAnswering;
}

// Throws for one state alone; a missing or unknown path passes through here. Callers run it before
// their existence test, so that a silent disk gets its own message instead of being reported as a
// vanished item.
void refuseWhereTheDiskDoesNotAnswer(const std::string& path) {
    if (platform::KnownPaths::shared().state(path) == platform::PathState::notAnswering)
        throw MCPHostError::invalidArgument(platform::diskDoesNotAnswer(path));
}

}  // namespace

namespace {

using bridge::JSONValue;

// Says that the action was handed on, not that it finished: "open_item" gives {"submitted":
// "open_item"}.
JSONValue submitted(const std::string& action) {
    return JSONValue::object({{"submitted", JSONValue::string(action)}});
}

// The panel's anchor: the middle of the dock window's frame (desktop coordinates).
Point panelAnchor(const CustomWindow& window) {
    const Rect frame = window.frame();
    return {frame.midX(), frame.midY()};
}

}  // namespace

// Built on first use with a null applications pointer. Until that is filled, listing still works,
// while opening and revealing are refused as not ready.
LauncherControlServices& LauncherControlServices::shared() {
    static LauncherControlServices services;
    return services;
}

// Identifier and action must match as a pair: "open_finder" sent to the clock widget is refused,
// although the action is known for the other widget.
JSONValue widgetTapRuntimeAction(const WidgetRuntimeCall& call) {
    const std::string& identifier = call.widget.metadata().identifier;
    const bool known =
        (identifier == "com.wharfside.widget.finder" && call.action == "open_finder") ||
        (identifier == "com.wharfside.widget.clock" && call.action == "open_date_time_settings");
    if (!known) throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    // Exactly what a click on the widget does.
    call.widget.handleAction(WidgetAction::tap());
    return submitted(call.action);
}

JSONValue appStackRuntimeAction(const WidgetRuntimeCall& call, LauncherControlServices& services) {
    // The any_cast below yields a pointer into this local, so the local has to live as long as
    // stack is used. A configuration of another type gives null and is refused rather than read.
    const std::any configuration = call.widget.configuration();
    const auto* stack = std::any_cast<DockFolderConfiguration>(&configuration);
    if (!stack) throw MCPHostError::invalidArgument("App stack configuration unavailable");
    if (call.action == "list_items") {
        // The id written here as text is what "open_item" and "reveal_item" expect back as
        // content_id. Entries whose path is gone stay in the list, with exists set to false.
        JSONValue::Array items;
        for (const DockFolderItem& item : stack->items)
            items.push_back(JSONValue::object({{"id", JSONValue::string(item.id.toString())},
                                               {"name", JSONValue::string(item.name)},
                                               {"path", JSONValue::string(item.path)},
                                               {"kind", JSONValue::string(std::string(toRaw(item.kind)))},
                                               {"exists", JSONValue::boolean(knownThere(item.path))}}));
        return JSONValue::array(std::move(items));
    }
    if (call.action == "show_panel") {
        DockFolderPanelController* panels = DockFolderPanelController::shared();
        // The window is dereferenced below for its orientation and its frame, so a call without
        // one has to stop here.
        if (!panels || !call.window) throw MCPHostError::invalidArgument("Wharfside is not ready");
        panels->show(*stack, call.widget.id(), call.window, call.window->dockState().orientation(), call.dock,
                     panelAnchor(*call.window));
        return submitted(call.action);
    }
    // Unknown actions are turned away before any parameter is read. What passes this line is an
    // open or a reveal, which share the lookup below.
    if (call.action != "open_item" && call.action != "reveal_item")
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    // A missing content_id, one that is not a string and one that does not parse all leave id
    // empty. The search then matches nothing, so all three end in the same refusal as an id whose
    // item has been removed.
    const auto found = call.parameters.find("content_id");
    const std::string* text = found == call.parameters.end() ? nullptr : found->second.stringValue();
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    const auto item = std::find_if(stack->items.begin(), stack->items.end(),
                                   [&](const DockFolderItem& entry) { return id && entry.id == *id; });
    // Must come before the next test: knownThere is also false for a disk that does not answer,
    // and would report the item as gone.
    if (item != stack->items.end()) refuseWhereTheDiskDoesNotAnswer(item->path);
    if (item == stack->items.end() || !knownThere(item->path))
        throw MCPHostError::invalidArgument("Saved app stack item no longer exists");
    if (!services.applications) throw MCPHostError::invalidArgument("Wharfside is not ready");
    if (call.action == "reveal_item") {
        services.applications->reveal(item->path);
        return submitted(call.action);
    }
    // A LaunchError is turned into an MCPHostError here, the kind of error this handler uses for
    // its other refusals.
    try {
        // An application's entry starts it, as a click in the stack's panel does.
        if (item->kind == DockFolderItemKind::application)
            services.applications->launchFile(item->path);
        else
            services.applications->open({item->path});
    } catch (const platform::LaunchError&) {
        throw MCPHostError::invalidArgument("The desktop could not open the saved item");
    }
    return submitted(call.action);
}

JSONValue folderStackRuntimeAction(const WidgetRuntimeCall& call, LauncherControlServices& services) {
    const std::any configuration = call.widget.configuration();
    const auto* stack = std::any_cast<FolderStackConfiguration>(&configuration);
    if (!stack) throw MCPHostError::invalidArgument("Folder stack configuration unavailable");
    // configured holds the folders the stack names, available the ones it reports as usable.
    // Listing walks the first and marks each with the second, so a folder that has gone still
    // appears, with available set to false.
    const std::vector<std::string> configured = stack->normalizedPaths();
    const std::vector<std::string> available = stack->availableFolderPaths();
    const auto isAvailable = [&](const std::string& path) {
        return std::find(available.begin(), available.end(), path) != available.end();
    };
    if (call.action == "list_items") {
        JSONValue::Array folders;
        for (const std::string& path : configured)
            folders.push_back(JSONValue::object(
                {{"path", JSONValue::string(path)}, {"available", JSONValue::boolean(isAvailable(path))}}));
        return JSONValue::array(std::move(folders));
    }
    if (call.action == "show_panel") {
        // One available folder is enough for the panel. A stack with none, including one with no
        // folders at all, gets a hint to configure it.
        if (available.empty())
            throw MCPHostError::invalidArgument("Choose an existing folder in the widget configuration");
        FolderStackPanelController* panels = FolderStackPanelController::shared();
        if (!panels || !call.window) throw MCPHostError::invalidArgument("Wharfside is not ready");
        panels->show(*stack, call.widget.id(), call.window, call.window->dockState().orientation(), call.dock,
                     panelAnchor(*call.window));
        return submitted(call.action);
    }
    if (call.action != "open_folder" && call.action != "reveal_folder")
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    // Exactly a folder the stack names, as it names it: a path written another way is not one.
    const auto found = call.parameters.find("path");
    // The tests run left to right and depend on it: the pointer is checked before it is used, and
    // emptiness before front(), which is undefined on an empty string.
    const std::string* path = found == call.parameters.end() ? nullptr : found->second.stringValue();
    if (!path || path->empty() || path->front() != '/' ||
        std::find(configured.begin(), configured.end(), *path) == configured.end())
        throw MCPHostError::invalidArgument("Select a current saved folder from list_items");
    refuseWhereTheDiskDoesNotAnswer(*path);
    // Stricter than knownThere: a path known to exist but not as a folder is refused as well. An
    // unknown state passes, and a failure then shows when the desktop tries to open it.
    const platform::PathState state = platform::KnownPaths::shared().state(*path);
    if (state != platform::PathState::folder && state != platform::PathState::unknown)
        throw MCPHostError::invalidArgument("Saved folder no longer exists");
    if (!services.applications) throw MCPHostError::invalidArgument("Wharfside is not ready");
    if (call.action == "reveal_folder") {
        services.applications->reveal(*path);
        return submitted(call.action);
    }
    // The stack's chosen application opens it, as a click would: only an installed one, and the
    // desktop's default where it has gone.
    std::optional<platform::InstalledApplication> opener;
    // Without a chosen application opener stays empty and the folder goes to open(). A LaunchError
    // raised while choosing is passed on with its own text, unlike the fixed message used for a
    // failed launch below.
    if (stack->openWithAppPath) {
        try {
            opener = platform::settingOpener(*services.applications, platform::kFolderStackOpenerSetting,
                                             *stack->openWithAppPath,
                                             platform::KnownPaths::shared().state(*stack->openWithAppPath));
        } catch (const platform::LaunchError& refused) {
            throw MCPHostError::invalidArgument(refused.what());
        }
    }
    try {
        if (opener)
            services.applications->launch(opener->id, {*path});
        else
            services.applications->open({*path});
    } catch (const platform::LaunchError&) {
        throw MCPHostError::invalidArgument("The desktop could not open the saved folder");
    }
    return submitted(call.action);
}

void registerLauncherControls() {
    // Kept for the program's life, like the registry.
    static auto* const registrations = new std::vector<WidgetRuntimeRegistry::Registration>;
    // A filled vector means an earlier call did the work, so calling again registers nothing
    // twice.
    if (!registrations->empty()) return;
    auto& runtime = WidgetRuntimeRegistry::shared();
    for (const char* identifier : {"com.wharfside.widget.finder", "com.wharfside.widget.clock"})
        registrations->push_back(runtime.registerHandler(identifier, widgetTapRuntimeAction));
    // The handler is called with the call alone. A default argument is not part of a function's
    // type, so a lambda is needed to let the services parameter take its default; the tap handler
    // has one parameter and is passed directly.
    registrations->push_back(
        runtime.registerHandler(DockFolderWidget::metadata().identifier,
                                [](const WidgetRuntimeCall& call) { return appStackRuntimeAction(call); }));
    registrations->push_back(runtime.registerHandler(
        FolderStackWidget::metadata().identifier,
        [](const WidgetRuntimeCall& call) { return folderStackRuntimeAction(call); }));
}

}  // namespace wharfside
