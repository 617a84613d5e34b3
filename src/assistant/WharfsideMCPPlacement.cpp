// The placement actions: a dock's position, its screen assignments and the order of the docks.

#include <algorithm>
#include <cmath>
#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "platform/Screens.h"

namespace wharfside {

using bridge::JSONValue;
using namespace assistant;

namespace {

constexpr const char* kEveryDockOnce = "Include every dock exactly once";

}  // namespace

// Failures take two routes. What is found wrong before the request reaches the settings service is
// thrown to the caller; afterwards the outcome goes to `answer` or `fail`, possibly after this
// method has returned.
void WharfsideMCPAdapter::setPosition(const JSONValue::Object& arguments,
                                      std::function<void(JSONValue)> answer,
                                      std::function<void(std::exception_ptr)> fail) {
    static const JSONValue none = JSONValue::object({});
    const JSONValue* given = memberOf(arguments, "parameters");
    const JSONValue& parameterValue = given ? *given : none;
    const JSONValue::Object& parameters = requireObject(parameterValue);
    // Unlike the other actions, an unknown parameter fails with the schema's own message.
    validateArgument(parameterValue, nativeActionSchemas().at("set_position"), "parameters");

    const auto window = dockWindow(arguments);
    DockState& state = window->dockState();
    // A dock still being moved is refused rather than queued, so the caller has to send the
    // request again.
    if (state.isUpdatingPosition())
        throw MCPHostError::invalidArgument("Dock positioning is in progress; retry shortly");
    // The mode is dereferenced untested, which relies on the schema check above. Any text other
    // than "fixed" gives a floating dock.
    const DockMode mode = *textMemberOf(parameters, "mode") == "fixed" ? DockMode::fixed : DockMode::floating;
    const std::string* edgeName = textMemberOf(parameters, "edge");
    // An edge that is left out or not recognised is empty here; that is refused for a fixed dock
    // only.
    const std::optional<DockEdge> edge = edgeName ? fromRaw<DockEdge>(*edgeName) : std::nullopt;
    if (mode == DockMode::fixed && !edge) throw MCPHostError::invalidArgument("Fixed docks require an edge");

    // Stays empty when no screen_id is given. A given one that matches no display is an error,
    // also when there is no screen service to ask.
    std::optional<platform::ScreenInfo> target;
    if (const std::string* screenID = textMemberOf(parameters, "screen_id")) {
        // Display numbers are compared as text: "01" names no display.
        if (c_.screens)
            for (const auto& screen : c_.screens->screens())
                if (runtimeID(screen) == *screenID) {
                    target = screen;
                    break;
                }
        if (!target) throw MCPHostError::invalidArgument("Display is no longer connected");
    }
    // A notch dock has to sit on an edge, and the bottom edge also needs the application setting.
    // Missing application settings count as the setting being off.
    if (state.layoutMode() == DockLayoutMode::notch) {
        if (mode == DockMode::floating)
            throw MCPHostError::invalidArgument("Notch layout requires a fixed edge");
        if (edge == DockEdge::bottom && !(c_.appSettings && c_.appSettings->disableNativeMacOSDock()))
            throw MCPHostError::invalidArgument(
                "Bottom notch requires the setting that lets notch docks use the bottom edge "
                "(disableNativeMacOSDock)");
    }
    // Presence is tested, not value, so a coordinate of 0 is valid. The two go together and only
    // with a floating dock: x = 100 without y is refused, and so is either one with mode "fixed".
    const JSONValue* x = memberOf(parameters, "x");
    const JSONValue* y = memberOf(parameters, "y");
    std::optional<Point> point;
    if (x || y) {
        if (mode == DockMode::fixed || !x || !y)
            throw MCPHostError::invalidArgument("Floating coordinates require finite x and y");
        point = Point{*x->numberValue(), *y->numberValue()};
    }

    // The placement answers once the frame is applied; by then the adapter may have gone.
    std::weak_ptr<bool> alive = alive_;
    // The callback keeps the id instead of the window and looks the window up again, because the
    // dock may be removed before the placement answers.
    const Uuid dock = state.id();
    c_.dock->settings().updatePositionForAutomation(
        dock, mode, edge, target,
        [this, alive, dock, point, answer = std::move(answer),
         fail = std::move(fail)](std::optional<MCPHostError> error) {
            // The try spans the whole callback, so that an exception from any step reaches `fail`
            // instead of escaping into the settings service. The test of `alive` must stay first:
            // everything after it may use `this`.
            try {
                if (alive.expired()) throw MCPHostError::invalidArgument(kNotReady);
                if (error) throw *error;
                const auto window = c_.dock->settings().dockWindow(dock);
                if (!window) throw MCPHostError::invalidArgument("Dock not found");
                if (point) {
                    // The requested origin is set after the placement has applied its own frame,
                    // so it has the last word. The screen assignment is updated next, since the
                    // new origin may lie on another display.
                    window->setFrameOrigin(*point);
                    requireDelegate().updateScreenAssignmentAfterDrag(*window, false);
                }
                answer(dockObject(*window));
            } catch (...) {
                fail(std::current_exception());
            }
        });
}

JSONValue WharfsideMCPAdapter::placeDock(const std::string& action, const JSONValue::Object& arguments,
                                         const JSONValue::Object& parameters) {
    // Reordering concerns all docks, so it is handled before a single dock is looked up from the
    // arguments.
    if (action == "reorder_docks") {
        std::vector<Uuid> order;
        for (const auto& id : *parameters.at("dock_ids").arrayValue())
            order.push_back(*Uuid::parse(*id.stringValue()));
        // Repeats must be caught by size, because the set comparison below cannot see them: for
        // docks A and B, the list A, A, B gives the set {A, B}, which equals the current docks,
        // but 2 ids differ from 3.
        const std::set<Uuid> given(order.begin(), order.end());
        if (given.size() != order.size()) throw MCPHostError::invalidArgument(kEveryDockOnce);
        DockAppDelegate& delegate = requireDelegate();
        std::set<Uuid> current;
        for (const auto& window : delegate.docks())
            if (window) current.insert(window->dockState().id());
        // Set equality refuses both a dock left out and an id that names no dock.
        if (given != current) throw MCPHostError::invalidArgument(kEveryDockOnce);
        delegate.reorderDocks(std::move(order));
        return JSONValue::object({{"completed", JSONValue::string(action)}});
    }

    const auto window = dockWindow(arguments);
    const Uuid dock = window->dockState().id();
    if (!c_.screenAssignments) throw MCPHostError::invalidArgument(kNotReady);
    if (action == "assign_screen") {
        const std::string fingerprint = requiredText(parameters, "fingerprint");
        const auto screens = c_.screens ? c_.screens->screens() : std::vector<platform::ScreenInfo>{};
        // Several connected displays can share one fingerprint, so all matches are collected. One
        // match needs no instance_key; with two, leaving it out is refused as ambiguous.
        std::vector<platform::ScreenInfo> candidates;
        for (const auto& screen : screens)
            if (edidFingerprint(screen) == fingerprint) candidates.push_back(screen);
        if (candidates.empty())
            throw MCPHostError::invalidArgument("Select a connected display from list_displays");
        const std::string* instance = textMemberOf(parameters, "instance_key");
        // The key is worked out against the full screen list but looked for among the matches
        // only, so it has to belong to a display with the given fingerprint.
        if (instance) {
            if (std::none_of(candidates.begin(), candidates.end(),
                             [&](const auto& screen) { return instanceKey(screen, screens) == *instance; }))
                throw MCPHostError::invalidArgument("Display instance is no longer connected");
        } else if (candidates.size() > 1) {
            throw MCPHostError::invalidArgument("Ambiguous display; supply instance_key from list_displays");
        }
        const std::string* label = textMemberOf(parameters, "label");
        // Without an instance_key the assignment is stored with the fingerprint alone, and without
        // a label it takes the display's friendlyName.
        c_.screenAssignments->assignScreen(dock, fingerprint,
                                           label ? *label : friendlyName(candidates.front()),
                                           instance ? std::optional<std::string>(*instance) : std::nullopt);
        return dockObject(*window);
    }
    if (action == "remove_screen_assignment") {
        const std::size_t count = window->dockState().screenAssignments().size();
        // Must precede the range check: `count` is unsigned, so count - 1 would wrap to a huge
        // upper bound for an empty list.
        if (count == 0) throw MCPHostError::invalidArgument("Dock has no screen assignments");
        const JSONValue& index = parameters.at("index");
        // The upper bound depends on this dock, so it is checked here as well as by the schema:
        // with 3 assignments the index may be 0 to 2.
        validateNumber(index, true, 0, static_cast<double>(count - 1));
        c_.screenAssignments->removeScreenAssignment(static_cast<std::ptrdiff_t>(*index.numberValue()), dock);
    } else {
        // Reached for clear_screen_assignments, the one placement action left. Unlike a single
        // removal, it does not refuse a dock without assignments.
        c_.screenAssignments->removeAllScreenAssignments(dock);
    }
    return JSONValue::object({{"completed", JSONValue::string(action)}});
}

}  // namespace wharfside
