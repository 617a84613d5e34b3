/*
 * Carries out runtime actions on the items a Live Dock widget shows: listing, hiding, revealing,
 * opening, and controlling running applications. liveDockRuntimeAction reads the visible tiles,
 * finds the one named by `live_id` and branches by action and item type; applications end in
 * activate or runningApplicationAction. Every refusal is an exception thrown through refuseLive,
 * so a returned value means that the request was accepted. "submitted" says no more than that, as
 * the effect may follow later or fail.
 */
#include "widgets/livedock/LiveDockControls.h"

#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ItemOpening.h"
#include "model/AppSettings.h"
#include "model/FolderOpeningRouter.h"
#include "platform/DiskQuestions.h"
#include "platform/KnownPaths.h"
#include "platform/Log.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockViewRules.h"

namespace wharfside {

using bridge::JSONValue;

namespace {

constexpr const char* kLiveNotReady = "Wharfside is not ready";

// Never returns, which the callers rely on: after a failed check they use the pointer or iterator
// without an else branch.
[[noreturn]] void refuseLive(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

JSONValue submittedLive(const char* action) {
    return JSONValue::object({{"submitted", JSONValue::string(action)}});
}

}  // namespace

namespace LiveControls {

// Vouches for the context and its applications service only. The delegate and the window service
// can still be null and are checked where they are used.
DockContext& readyContext(const WidgetRuntimeCall& call) {
    if (!call.context || !call.context->services.applications) refuseLive(kLiveNotReady);
    return *call.context;
}

// A missing parameter and one of another type are refused alike. An empty string passes here and
// is left to the search among the tiles.
std::string liveID(const WidgetRuntimeCall& call) {
    const auto found = call.parameters.find("live_id");
    const std::string* text = found == call.parameters.end() ? nullptr : found->second.stringValue();
    if (!text) refuseLive("live_id must be a string");
    return *text;
}

// Finds the application that owns a process, which need not be its main one. The whole search uses
// one snapshot of the running applications, so the pids compared belong to the same moment.
std::optional<platform::RunningApplication> applicationOfProcess(const platform::Applications& applications,
                                                                 std::optional<std::int32_t> pid) {
    if (!pid) return std::nullopt;
    const auto running = applications.runningApplications();
    for (const auto& application : running) {
        const auto processes = platform::applicationProcesses(application);
        if (std::find(processes.begin(), processes.end(), *pid) == processes.end()) continue;
        // One application can be listed under several processes. If 40 belongs to an application
        // led by 30, the entry with pid 30 is returned; if no entry has pid 30, the one that
        // contains 40 is.
        const int lead = platform::leadProcess(application);
        for (const auto& first : running)
            if (first.pid == lead) return first;
        return application;
    }
    return std::nullopt;
}

// Quit needs both pids, equal and at least 1. A tile made for process 412 whose application now
// runs as 530 is refused, so a restarted application is not closed on the strength of an old tile.
void checkQuitProcess(std::optional<std::int32_t> tileProcess, std::optional<std::int32_t> runningProcess) {
    if (!tileProcess || !runningProcess || *tileProcess < 1 || *tileProcess != *runningProcess)
        refuseLive(
            "The visible application's process changed. Refresh the widget before requesting Quit again.");
}

// The widget's id and the dock from the call tell the delegate which widget the configuration
// belongs to.
void storeConfiguration(DockContext& context, const std::any& configuration, const WidgetRuntimeCall& call) {
    if (!context.delegate) refuseLive(kLiveNotReady);
    context.delegate->updateWidgetConfiguration(configuration, call.widget.id(), call.dock);
}

// `app` may be empty, for an item that is not running. A failed activation becomes an exception
// here, so callers only see the other outcomes.
DockItemActivationResult activate(DockContext& context,
                                  const std::optional<platform::RunningApplication>& app,
                                  const DockItemActivationRequest& request) {
    if (!context.services.windowToggle) refuseLive(kLiveNotReady);
    const DockItemActivationResult result =
        context.services.windowToggle->handleDockItemActivation(app, request);
    if (result.kind == DockItemActivationResult::Kind::failed) refuseLive("Native app activation failed");
    return result;
}

// The window number is added when there is one: "focusedWindow(42)", else plain "focusedWindow".
// Results that came through activate never give "failed".
std::string outcomeText(const DockItemActivationResult& result) {
    using Kind = DockItemActivationResult::Kind;
    const auto numbered = [&](const char* name) {
        return result.window ? std::string(name) + "(" + std::to_string(*result.window) + ")"
                             : std::string(name);
    };
    switch (result.kind) {
        case Kind::focusedWindow:
            return numbered("focusedWindow");
        case Kind::toggledWindow:
            return numbered("toggledWindow");
        case Kind::launchedOrReopened:
            return "launchedOrReopened";
        case Kind::requestedAppActivation:
            return "requestedAppActivation";
        case Kind::failed:
            break;
    }
    return "failed";
}

// Handles the actions that need a running application. That check comes first, so an unknown
// action on a stopped application is refused as not running, not as unsupported.
JSONValue runningApplicationAction(DockContext& context, const WidgetRuntimeCall& call,
                                   const std::optional<platform::RunningApplication>& application) {
    platform::Applications& applications = *context.services.applications;
    // Looks at a fresh list, because the application may have ended since it was looked up. Only
    // the pid is compared.
    const auto runs = [&](const platform::RunningApplication& app) {
        for (const auto& running : applications.runningApplications())
            if (running.pid == app.pid) return true;
        return false;
    };
    if (!application || !runs(*application)) refuseLive("Application is no longer running");
    const std::string& action = call.action;
    if (action == "live_hide") {
        // Hiding reports its result at once, hence "completed" below; quitting can only be
        // "submitted", since the application may still ask the user something.
        if (!applications.hide(application->pid)) refuseLive("The desktop could not hide the application");
        return JSONValue::object({{"completed", JSONValue::string("live_hide")}});
    }
    if (action == "live_quit") {
        // Its windows are asked to close, so it can ask about unsaved work; it is never forced.
        if (!ItemOpening::quitPolitely(applications, *application))
            refuseLive("Application did not accept quit; use its native UI");
        return submittedLive("live_quit");
    }
    // The window service's cache, as the tile's menu lists it; not a fresh look at the windows.
    const auto windows = context.services.windowToggle
                             ? context.services.windowToggle->cachedPreviewWindows(*application)
                             : std::vector<PreviewWindowDescriptor>{};
    // Without a window service, or with nothing cached, the answer is an empty array, not a
    // refusal.
    if (action == "list_windows") {
        JSONValue::Array listed;
        for (const auto& window : windows)
            listed.push_back(JSONValue::object({{"window_id", JSONValue::number(window.windowID)},
                                                {"title", JSONValue::string(windowEntryLabel(window))},
                                                {"focused", JSONValue::boolean(window.state.isFocused)}}));
        return JSONValue::array(std::move(listed));
    }
    if (action == "focus_window") {
        const auto found = call.parameters.find("window_id");
        const auto number = found == call.parameters.end() ? std::nullopt : found->second.numberValue();
        // In plain form: the optimiser takes a number read inside the search for uninitialised.
        const bool named = number.has_value();
        const double wanted = number.value_or(0);
        // JSON numbers are doubles, so the ids are compared as doubles and 7.5 matches no window.
        // `named` keeps a missing number from matching a window with id 0.
        const auto window = std::find_if(
            windows.begin(), windows.end(),
            [&](const PreviewWindowDescriptor& w) { return named && double(w.windowID) == wanted; });
        if (window == windows.end()) refuseLive("Window is no longer available");
        // The window service cannot be null here: without it the list is empty and the search
        // above has already refused.
        context.services.windowToggle->focusPreviewWindow(*window, *application);
        return submittedLive("focus_window");
    }
    refuseLive("Unsupported running application action");
}

}  // namespace LiveControls

// Checks run from general to specific: the widget must be shown, then the item visible, then the
// action must suit its type. The order decides which refusal a caller gets when several apply.
JSONValue liveDockRuntimeAction(const WidgetRuntimeCall& call) {
    // 1-2. The shown widget's tiles, spacers left out.
    LiveDockDataSource* source = LiveDockDataSource::current();
    const std::any stored = call.widget.configuration();
    // The pointer form of any_cast gives null for another type instead of throwing. The result
    // points into `stored`, which therefore has to live until the end of the function.
    const auto* liveConfiguration = std::any_cast<LiveDockConfiguration>(&stored);
    if (!source || !WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::liveDockDataSource) ||
        !liveConfiguration)
        refuseLive("Show the widget before using runtime controls");
    const auto tiles = source->visibleItemsWithRunningPids(call.widget.id());
    // No value is refused, but an empty list of tiles is valid: list_items then answers with an
    // empty array.
    if (!tiles) refuseLive("Show the widget before using runtime controls");
    std::vector<std::pair<LiveDockItem, std::optional<std::int32_t>>> shown;
    for (const auto& tile : *tiles)
        if (tile.first.type != LiveDockItemType::spacer) shown.push_back(tile);

    // 3.
    if (call.action == "list_items") {
        JSONValue::Array listed;
        for (const auto& [item, running] : shown)
            listed.push_back(JSONValue::object({{"live_id", JSONValue::string(item.stableID)},
                                                {"name", JSONValue::string(item.name)},
                                                {"path", JSONValue::string(item.path)},
                                                {"kind", JSONValue::string(std::string(toRaw(item.type)))}}));
        return JSONValue::array(std::move(listed));
    }

    // 4.
    const std::string id = LiveControls::liveID(call);
    const auto tile =
        std::find_if(shown.begin(), shown.end(), [&](const auto& t) { return t.first.stableID == id; });
    // An id taken from an earlier list_items can end here once its tile has gone. Spacers were
    // dropped above, so their ids are refused too.
    if (tile == shown.end()) refuseLive("Live Dock item no longer visible");
    const LiveDockItem& item = tile->first;
    DockContext& context = LiveControls::readyContext(call);

    // 5.
    if (call.action == "hide_live_item") {
        // Works for each remaining type. The new configuration is derived from the one read at the
        // start of this call.
        LiveControls::storeConfiguration(context, LiveDockViewRules::hiding(*liveConfiguration, item), call);
        return submittedLive("hide_live_item");
    }
    platform::Applications& applications = *context.services.applications;
    // 6.
    if (call.action == "live_reveal") {
        if (item.type == LiveDockItemType::url) refuseLive("URLs cannot be revealed in the file manager");
        applications.reveal(item.path);
        return submittedLive("live_reveal");
    }
    // 7.
    if (item.type != LiveDockItemType::application) {
        // Folders, files and links support only a click from here on; hiding and revealing were
        // dealt with above.
        if (call.action != "live_click") refuseLive("This live item is not an application");
        if (item.type == LiveDockItemType::folder) {
            // The opener answers later; a folder known gone, or on a disk that does not answer,
            // fails now. The main thread never waits on the disk.
            const platform::PathState state = platform::KnownPaths::shared().state(item.path);
            if (state == platform::PathState::notAnswering)
                refuseLive(platform::diskDoesNotAnswer(item.path));
            // An unknown state goes on to the opener. A path known to be a plain file or missing
            // is refused here, while the caller can still be told.
            if (state != platform::PathState::folder && state != platform::PathState::unknown)
                refuseLive("Native folder opener failed");
            // Static, so the router still exists if its answer comes after this function has
            // returned.
            static const FolderOpeningRouter fallbackRouter;
            const FolderOpeningRouter& router =
                context.services.folderRouter ? *context.services.folderRouter : fallbackRouter;
            const AppSettings& settings =
                context.services.appSettings ? *context.services.appSettings : AppSettings::shared();
            // The callback owns a copy of the path because `item` refers into the local `shown`.
            // By then the caller has its answer, so a failure is only logged.
            router.openFolder(
                item.path, settings.folderOpenerPreference(),
                [path = item.path](const FolderOpeningRouter::Failure& failure) {
                    if (failure)
                        platform::Log{"LiveDockControls"}.info("Native folder opener failed: " + path);
                });
            return submittedLive("live_click");
        }
        if (item.type == LiveDockItemType::url) {
            const QUrl url(QString::fromStdString(item.path), QUrl::StrictMode);
            // Text such as "notes/today" parses as a valid relative URL, so the missing scheme has
            // to be checked separately.
            if (!url.isValid() || url.scheme().isEmpty())
                refuseLive("The desktop could not open the live item");
        }
        try {
            // Files come straight here and links after the check above. Only a LaunchError is
            // turned into a refusal; other exceptions pass through.
            applications.open({item.path});
        } catch (const platform::LaunchError&) {
            refuseLive("The desktop could not open the live item");
        }
        return submittedLive("live_click");
    }
    // 8-9.
    const auto application = LiveControls::applicationOfProcess(applications, tile->second);
    // Compares the pid recorded in the item with the one found for its tile, before anything is
    // asked to close.
    if (call.action == "live_quit") LiveControls::checkQuitProcess(item.processIdentifier, tile->second);
    // 10.
    if (call.action == "live_click") {
        DockItemActivationRequest request;
        request.source = DockItemActivationSource::liveDock;
        const AppSettings& settings =
            context.services.appSettings ? *context.services.appSettings : AppSettings::shared();
        request.behavior = settings.leftClickBehavior() == LeftClickBehavior::toggleMinimize
                               ? DockItemActivationBehavior::toggleMinimize
                               : DockItemActivationBehavior::openOrFocus;
        request.supportsWindowCycling = true;
        request.spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
        // Owns a copy of the item but only refers to the applications service, which must outlive
        // the request.
        request.launchOrReopen = [item, &applications] {
            return LiveDockViewRules::launchEntry(item, applications);
        };
        const auto result = LiveControls::activate(context, application, request);
        return JSONValue::object({{"submitted", JSONValue::string("live_click")},
                                  {"result", JSONValue::string(LiveControls::outcomeText(result))}});
    }
    // 11.
    return LiveControls::runningApplicationAction(context, call, application);
}

}  // namespace wharfside
