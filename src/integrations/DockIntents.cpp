/*
 * Turns requests that name a dock by its id text into calls of the settings service, and words the
 * answers. The single-dock intents look the window up through the delegate and throw when either
 * is missing, while the focus filter carries on and returns what it could not find. Listing and
 * querying share one walk over the delegate's windows. The delegate pointer may be null, so each
 * path tests it before looking up a window.
 */
#include "DockIntents.h"

#include <algorithm>

#include "controls/CountedText.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

// A request that fails is answered to the program that sent it, which tells its own user: here it is
// a notice, not an error on this program's terminal, where nobody asked.
const platform::Log& intentsLog() {
    static const platform::Log log("Intents");
    return log;
}

const platform::Log& focusFilterLog() {
    static const platform::Log log("FocusFilter");
    return log;
}

// The first primary window whose dock id reads exactly `id`.
std::shared_ptr<CustomWindow> dockWindow(const DockAppDelegate& delegate, const std::string& id) {
    // The list can hold null windows, which are passed over. The id text must match to the letter,
    // and the returned shared pointer keeps the window alive while the caller uses it.
    for (const auto& window : delegate.docks())
        if (window && window->dockState().id().toString() == id) return window;
    return nullptr;
}

// Show and hide share their steps; only the words differ.
std::string setVisibility(DockContext& context, const DockEntity& dock, bool visible) {
    const std::string intent = visible ? "ShowDockIntent" : "HideDockIntent";
    intentsLog().notice(intent + (visible ? ": Showing dock '" : ": Hiding dock '") + dock.name + "'");
    // This test has to come before the lookup, which dereferences the delegate. Both failures
    // throw before the settings service is asked for anything, so a failed request changes
    // nothing.
    if (!context.delegate) {
        intentsLog().notice(intent + ": AppDelegate not available");
        throw IntentError(IntentError::Kind::appDelegateNotAvailable);
    }
    const auto window = dockWindow(*context.delegate, dock.id);
    if (!window) {
        intentsLog().notice(intent + ": Dock '" + dock.name + "' not found");
        throw IntentError(IntentError::Kind::dockNotFound, dock.name);
    }
    // The service gets the id held by the window's own state, not the text the caller sent.
    context.settings().setVisibility(visible, window->dockState().id());
    intentsLog().notice(intent + (visible ? ": Successfully showed dock '" : ": Successfully hid dock '") +
                        dock.name + "'");
    // The answer repeats the name the caller passed in, which need not be the dock's present name,
    // since the lookup went by id alone.
    return (visible ? "Showed dock '" : "Hid dock '") + dock.name + "'";
}

std::size_t countOf(const std::optional<std::vector<DockEntity>>& docks) {
    return docks ? docks->size() : 0;
}

}  // namespace

std::string dockEntityName(const std::string& customName) {
    return customName.empty() ? "Unnamed Dock" : customName;
}

std::vector<DockEntity> allDockEntities(const DockContext& context) {
    std::vector<DockEntity> entities;
    if (!context.delegate) return entities;
    for (const auto& window : context.delegate->docks()) {
        // Null entries are dropped here too, so the result can be shorter than the delegate's
        // list.
        if (!window) continue;
        const DockState& state = window->dockState();
        entities.push_back({state.id().toString(), dockEntityName(state.customName())});
    }
    return entities;
}

std::vector<DockEntity> DockQuery::suggestedEntities(const DockContext& context) {
    return allDockEntities(context);
}

std::vector<DockEntity> DockQuery::entities(const DockContext& context,
                                            const std::vector<std::string>& identifiers) {
    std::vector<DockEntity> found;
    // The walk goes over the docks and not over the identifiers, so an id given twice still yields
    // its dock once. Moving the entity out is fine because the list is a temporary of this loop.
    for (auto& entity : allDockEntities(context))
        if (std::find(identifiers.begin(), identifiers.end(), entity.id) != identifiers.end())
            found.push_back(std::move(entity));
    return found;
}

std::string dockNotFoundText(const std::vector<std::string>& names) {
    std::string text = "Dock not found";
    // The first name follows a colon and later ones a comma: Work and Mail give "Dock not found:
    // 'Work', 'Mail'". With no names the bare sentence remains.
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? ": '" : ", '") + names[i] + "'";
    return text;
}

// The text is fixed at construction and read back through what(). A dock name counts only for the
// dockNotFound kind; the other kind ignores it.
IntentError::IntentError(Kind kind, const std::optional<std::string>& dock)
    : std::runtime_error(kind == Kind::dockNotFound
                             ? dockNotFoundText(dock ? std::vector{*dock} : std::vector<std::string>{})
                             : "Wharfside is not running"),
      kind_(kind) {}

std::string ShowDockIntent::perform(DockContext& context) const {
    return setVisibility(context, dock, true);
}

std::string HideDockIntent::perform(DockContext& context) const {
    return setVisibility(context, dock, false);
}

std::string ToggleDockIntent::perform(DockContext& context) const {
    intentsLog().notice("ToggleDockIntent: Toggling dock '" + dock.name + "'");
    if (!context.delegate) {
        intentsLog().notice("ToggleDockIntent: AppDelegate not available");
        throw IntentError(IntentError::Kind::appDelegateNotAvailable);
    }
    const auto window = dockWindow(*context.delegate, dock.id);
    if (!window) {
        intentsLog().notice("ToggleDockIntent: Dock '" + dock.name + "' not found");
        throw IntentError(IntentError::Kind::dockNotFound, dock.name);
    }
    // The answer follows the state at the request; the toggle itself runs later.
    const bool wasVisible = window->isDockVisible;
    context.settings().toggleVisibility(window->dockState().id());
    // The word is the opposite of the state just read: a dock that was visible is reported as
    // hidden. Reading the flag after the toggle request would make the answer depend on when the
    // change takes effect.
    const std::string state = wasVisible ? "hidden" : "shown";
    intentsLog().notice("ToggleDockIntent: Dock '" + dock.name + "' is now " + state);
    return "Dock '" + dock.name + "' is now " + state;
}

std::vector<std::string> ListDocksIntent::perform(const DockContext& context) const {
    std::vector<std::string> names;
    // Docks that share a name appear once each, and one without a name appears as "Unnamed Dock".
    // A missing delegate gives an empty list here, not an error.
    for (auto& entity : allDockEntities(context)) names.push_back(std::move(entity.name));
    return names;
}

WharfsideFocusFilter::DisplayRepresentation WharfsideFocusFilter::displayRepresentation() const {
    // These count list entries, without checking that the docks exist or differ. An absent list
    // and an empty one both count as 0.
    const std::size_t show = countOf(docksToShow);
    const std::size_t hide = countOf(docksToHide);
    std::string title;
    const auto docks = [](std::size_t count) {
        return countedText(static_cast<long long>(count), "dock", "docks").toStdString();
    };
    if (show > 0 && hide > 0)
        title = "Show " + docks(show) + ", hide " + docks(hide);
    else if (show > 0)
        title = "Show " + docks(show);
    else if (hide > 0)
        title = "Hide " + docks(hide);
    else
        title = "No dock changes configured";
    return {title, "Wharfside will apply these settings when Focus changes"};
}

std::vector<DockEntity> WharfsideFocusFilter::perform(DockContext& context) const {
    focusFilterLog().notice("WharfsideFocusFilter: Focus activated, applying dock configuration");
    std::vector<DockEntity> skipped;
    if (!context.delegate) {
        focusFilterLog().error("WharfsideFocusFilter: Cannot access AppDelegate");
        // With no delegate every requested dock is handed back, shows before hides, so a dock
        // named in both lists is returned twice.
        for (const auto* docks : {&docksToShow, &docksToHide})
            if (*docks) skipped.insert(skipped.end(), (*docks)->begin(), (*docks)->end());
        return skipped;
    }
    // All shows first, then all hides: a dock in both lists ends hidden. A dock that is gone is no
    // reason to leave the others as they are; the caller learns which it was.
    const auto apply = [&](const std::optional<std::vector<DockEntity>>& docks, bool visible) {
        if (!docks) return;
        for (const auto& dock : *docks) {
            const auto window = dockWindow(*context.delegate, dock.id);
            if (!window) {
                // The caller's own entity goes back, so the caller can match it by id with what it
                // sent.
                skipped.push_back(dock);
                continue;
            }
            context.settings().setVisibility(visible, window->dockState().id());
            focusFilterLog().notice(
                (visible ? "WharfsideFocusFilter: Showed dock '" : "WharfsideFocusFilter: Hid dock '") +
                dock.name + "'");
        }
    };
    apply(docksToShow, true);
    apply(docksToHide, false);
    focusFilterLog().notice("WharfsideFocusFilter: Dock configuration applied successfully");
    return skipped;
}

const std::vector<WharfsideShortcut>& wharfsideShortcuts() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The command line matches each verb, with two dashes in front, against the option typed; a
    // verb renamed here must be renamed in its verbOf as well.
    static const std::vector<WharfsideShortcut> shortcuts{{"show-dock", "Show Dock"},
                                                          {"hide-dock", "Hide Dock"},
                                                          {"toggle-dock", "Toggle Dock"},
                                                          {"list-docks", "List Docks"}};
    return shortcuts;
}

}  // namespace wharfside
