/*
 * Builds a dock widget's context menu and carries out its commands. `entries` frames the actions
 * that `widgetMenuActions` picks by widget identifier with the settings and remove entries, and
 * `popUp` runs the result. Each action of the menu's own holds a copy of the `WidgetMenu` and
 * looks its service, store or engine up again when clicked, because the state may have changed
 * since the menu was built. Services are optional: without one, its actions are left out or do
 * nothing. The two free functions at the end work from the context alone, so they can be called
 * without a menu.
 */
#include "dock/views/WidgetMenu.h"

#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/DockAlerts.h"
#include "model/DockState.h"
#include "platform/Applications.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log contentViewLog{"ContentView"}, removeLog{"REMOVE"};

}  // namespace

// The widget is taken by value, but the model, dock state and context are referred to, so they
// must outlive the menu and the copies its actions hold.
WidgetMenu::WidgetMenu(AnyDockWidget widget, DockItemsModel& model, DockState& dockState,
                       DockContext& context)
    : widget_(std::move(widget)), model_(&model), dockState_(&dockState), context_(&context) {}

WidgetMenuAction WidgetMenu::action(std::string title, std::string icon,
                                    void (WidgetMenu::*method)() const) const {
    // Captures a copy rather than `this`, so the action still works after the `WidgetMenu` that
    // built it is gone.
    return {Uuid::generate(), std::move(title), std::move(icon),
            [menu = *this, method] { (menu.*method)(); }};
}

std::vector<WidgetMenuAction> WidgetMenu::widgetMenuActions() const {
    const auto& services = context_->services.widgetMenus;
    const std::string& identifier = widget_.metadata().identifier;
    std::vector<WidgetMenuAction> actions;
    if (identifier == kIP) {
        if (!services.ipAddresses) return actions;
        for (const auto& row : services.ipAddresses->currentRows(widget_)) {
            // A row without an address has nothing to copy and gets no entry.
            if (!row.address) continue;
            // Carries the row's id, not its address, so the click copies the address current at
            // that moment.
            actions.push_back({Uuid::generate(), "Copy " + row.label, "doc.on.doc",
                               [menu = *this, rowId = row.id] { menu.copyAddress(rowId); }});
        }
    } else if (identifier == kClock) {
        // "Widget Settings" above opens the clock's settings: no second entry for them. The desktop's
        // page is offered where the desktop has one.
        if (dateTimeSettingsEntry(*context_))
            actions.push_back(
                action("Open Date & Time Settings", "gearshape", &WidgetMenu::openDateTimeSettings));
    } else if (identifier == kStripe) {
        actions.push_back(action("Open Stripe Dashboard", "globe", &WidgetMenu::openStripeDashboard));
    } else if (identifier == kTimer) {
        const TimerRunState* state =
            services.timers ? services.timers->existingRunState(widget_.id()) : nullptr;
        // A timer with no run state yet, or no timer service, is offered as idle and so gets
        // "Start".
        const TimerPhase phase = state ? state->phase() : TimerPhase::idle;
        if (phase == TimerPhase::idle) {
            actions.push_back(action("Start", "play.fill", &WidgetMenu::startTimer));
        } else if (phase == TimerPhase::running) {
            actions.push_back(action("Stop", "stop.fill", &WidgetMenu::stopTimer));
        } else {
            // Any phase other than idle and running lands here. Dismissing shares `stopTimer`,
            // which resets a timer that is not idle.
            actions.push_back(action("Dismiss", "checkmark", &WidgetMenu::stopTimer));
            actions.push_back(action("Start Again", "play.fill", &WidgetMenu::startTimerAgain));
        }
    } else if (identifier == kClicker) {
        // A configuration that cannot be read offers the decrease rather than hiding it.
        const auto allows = services.clickers ? services.clickers->allowsDecrement(widget_) : std::nullopt;
        // Only a definite false hides the entry; a missing service or an empty answer shows it.
        if (allows.value_or(true))
            actions.push_back(action("Decrease", "minus.circle", &WidgetMenu::decreaseCounter));
        actions.push_back(
            action("Reset to Zero", "arrow.counterclockwise", &WidgetMenu::confirmCounterReset));
    } else if (identifier == kMetronome) {
        const MetronomeEngine* engine =
            services.metronomes ? services.metronomes->existingEngine(widget_.id()) : nullptr;
        // Both titles call the same toggle, which reads the playing state again on the click. A
        // missing engine shows "Start".
        if (engine && engine->isPlaying())
            actions.push_back(action("Stop", "stop.fill", &WidgetMenu::toggleMetronome));
        else
            actions.push_back(action("Start", "play.fill", &WidgetMenu::toggleMetronome));
    } else if (identifier == kTrash && services.trash) {
        // Titles, symbols and actions come from the trash service and are moved out of its
        // temporary list; its disabled items stay in the menu, disabled.
        for (auto& item : services.trash->trashMenuItems(widget_, context_->services.alerts,
                                                         context_->services.applications))
            actions.push_back({Uuid::generate(), std::move(item.title), std::move(item.symbol),
                               std::move(item.perform), item.enabled});
    } else if (identifier == kPixiePaw && services.pet) {
        for (auto& item : services.pet->petMenuItems(widget_))
            actions.push_back({Uuid::generate(), std::move(item.title), std::move(item.symbol),
                               std::move(item.perform), item.enabled});
    }
    // Empty for a widget with no actions of its own, which leaves just the settings and remove
    // entries around it.
    return actions;
}

std::vector<MenuEntry> WidgetMenu::entries() const {
    std::vector<MenuEntry> entries;
    entries.push_back({"Widget Settings", "slider.horizontal.3", [menu = *this] { menu.openSettings(); },
                       false, true, true});
    // The actions are moved out of a temporary that lives until the loop ends. An action without
    // an icon gets an empty icon name.
    for (auto& action : widgetMenuActions())
        entries.push_back({std::move(action.title), action.icon.value_or(""), std::move(action.perform),
                           false, action.enabled});
    entries.push_back({});
    entries.push_back({"Remove Widget", "trash", [menu = *this] { menu.removeWidget(); }, true});
    return entries;
}

void WidgetMenu::popUp(QPoint globalPosition) const {
    execMenu(entries(), globalPosition, dockState_ ? dockState_->id() : Uuid());
}

void WidgetMenu::openSettings() const {
    auto* delegate = context_->delegate;
    // Both are needed, since the settings are opened for a widget within a particular dock.
    if (!delegate || !dockState_) {
        contentViewLog.info("⚠️ Unable to access AppDelegate for widget settings");
        return;
    }
    delegate->openWidgetSettings(widget_.id(), dockState_->id());
}

void WidgetMenu::removeWidget() const {
    auto* delegate = context_->delegate;
    // Done while the widget is still in the model. Without a delegate the teardown is skipped, but
    // the element is still removed.
    if (delegate) delegate->tearDownStatefulWidget(widget_);
    if (!model_ || !dockState_) return;
    // Edits a copy and hands it back whole, so the model receives one change with the widget
    // already gone.
    auto elements = model_->elements();
    std::erase_if(elements, [&](const DockElement& element) { return element.id() == widget_.id(); });
    model_->setElements(std::move(elements));
    // The delegate is told only while the dock still has a window; otherwise the removal stays in
    // the model alone.
    if (!dockState_->window.lock() || !delegate) return;
    removeLog.info("Syncing with AppDelegate after removing widget from dock " + dockState_->id().toString());
    delegate->updateDockData(*model_, dockState_->id());
}

void WidgetMenu::copyAddress(const std::string& rowId) const {
    const auto& services = context_->services.widgetMenus;
    if (!services.ipAddresses || !services.clipboard) return;
    // The rows may have changed since the menu was built: copy only what is there now.
    for (const auto& row : services.ipAddresses->currentRows(widget_)) {
        if (row.id != rowId) continue;
        if (row.address)
            services.clipboard->write({{platform::Clipboard::kTextType, bytesFromString(*row.address)}});
        // Ids are taken as unique: the search ends at the first match, even when that row has lost
        // its address and nothing was copied.
        return;
    }
}

void WidgetMenu::startTimer() const {
    auto* timers = context_->services.widgetMenus.timers;
    if (!timers) return;
    // The widget's configuration is passed along here, unlike in the other timer commands, which
    // work only with a run state that exists already. That existing state is also the fallback
    // when this call gives none.
    TimerRunState* state = timers->runState(widget_.id(), widget_.configuration());
    if (!state) state = timers->existingRunState(widget_.id());
    if (!state) return;
    if (state->phase() != TimerPhase::idle)
        state->reset();
    else
        state->start();
}

void WidgetMenu::stopTimer() const {
    auto* timers = context_->services.widgetMenus.timers;
    TimerRunState* state = timers ? timers->existingRunState(widget_.id()) : nullptr;
    if (!state) return;
    // The phase is read at the click, not taken from the menu: anything but idle resets, idle
    // starts.
    if (state->phase() != TimerPhase::idle)
        state->reset();
    else
        state->start();
}

void WidgetMenu::startTimerAgain() const {
    auto* timers = context_->services.widgetMenus.timers;
    TimerRunState* state = timers ? timers->existingRunState(widget_.id()) : nullptr;
    if (!state) return;
    // Refills the remaining time before starting, so the timer runs its full duration again
    // whatever was left.
    state->setRemaining(state->duration());
    state->start();
}

void WidgetMenu::decreaseCounter() const {
    auto* clickers = context_->services.widgetMenus.clickers;
    ClickerCounterStore* store = clickers ? clickers->store(widget_.id()) : nullptr;
    // Always lowers by at least 1: a step of 5 adds -5, while a step of 0 or -3 adds -1.
    if (store) store->increment(-std::max<std::int64_t>(store->step(), 1));
}

void WidgetMenu::confirmCounterReset() const {
    auto* clickers = context_->services.widgetMenus.clickers;
    ClickerCounterStore* store = clickers ? clickers->store(widget_.id()) : nullptr;
    if (!store || !context_->services.alerts) return;
    // Blocks until answered, and the count in the text is the one from when the question opened.
    // Only answer 0 goes on to the reset.
    const int answer = context_->services.alerts->runModal(DockAlert::destructive(
        "Reset counter to zero?",
        "The current count (" + std::to_string(store->count()) + ") will be cleared. This can't be undone.",
        {"Reset"}));
    // The store may have gone while the question was open.
    if (answer != 0) return;
    // Looked up again instead of reusing `store`, which may no longer be valid. `clickers` cannot
    // be null here, as the earlier check on `store` would have returned.
    if (ClickerCounterStore* current = clickers->store(widget_.id())) current->reset();
}

void WidgetMenu::toggleMetronome() const {
    auto* metronomes = context_->services.widgetMenus.metronomes;
    MetronomeEngine* engine = metronomes ? metronomes->existingEngine(widget_.id()) : nullptr;
    // Only an existing engine is toggled; without one the click does nothing.
    if (!engine) return;
    if (engine->isPlaying())
        engine->stop();
    else
        engine->start();
}

void WidgetMenu::openDateTimeSettings() const {
    // The qualification is needed: inside the class the plain name finds the member, which takes
    // no argument, and hides the free function.
    wharfside::openDateTimeSettings(*context_);
}

std::optional<std::string> dateTimeSettingsEntry(const DockContext& context) {
    const auto* applications = context.services.applications;
    if (!applications) return std::nullopt;
    // The list's order is the preference: when the second and third entries are both installed,
    // the second is returned.
    for (const auto& entry : context.services.widgetMenus.dateTimeSettingsEntries)
        if (applications->installedApplication(entry)) return entry;
    return std::nullopt;
}

void openDateTimeSettings(DockContext& context) {
    // A click that does nothing would leave the user guessing: the reason is shown.
    const auto tell = [&context](const std::string& message, const std::string& details) {
        // The log gets the message in any case; the alert appears only when there is an alert
        // service.
        contentViewLog.info(message + ": " + details);
        if (auto* alerts = context.services.alerts)
            alerts->present({message, details, {"OK"}, DockAlert::Style::informational, 0, 0}, [](int) {});
    };
    // Searched again at the click, since the program may have been removed after the menu was
    // built. A found entry also proves that `applications` is not null for the launch below.
    const auto entry = dateTimeSettingsEntry(context);
    if (!entry) {
        tell("No date and time settings are installed",
             "This desktop has no program that sets the date and time (GNOME Settings, KDE System Settings "
             "and "
             "the Xfce settings have one). What a click on the clock does can be chosen in the clock's "
             "settings.");
        return;
    }
    try {
        // Only a `LaunchError` is turned into a message; any other exception passes to the caller.
        context.services.applications->launch(*entry);
    } catch (const platform::LaunchError& error) {
        tell("The date and time settings did not open", error.what());
    }
}

void WidgetMenu::openStripeDashboard() const {
    // The result is dropped here, so a failure from the menu shows up only in the log, if at all.
    wharfside::openStripeDashboard(*context_);
}

bool openStripeDashboard(DockContext& context) {
    auto* applications = context.services.applications;
    const std::string& url = context.services.widgetMenus.stripeDashboardURL;
    // A missing service or an empty address returns false without logging.
    if (!applications || url.empty()) return false;
    try {
        applications->open({url});
        // True means that `open` did not throw a `LaunchError`, not that the page has loaded.
        return true;
    } catch (const platform::LaunchError& error) {
        contentViewLog.info("Could not open " + url + ": " + error.what());
        return false;
    }
}

}  // namespace wharfside
