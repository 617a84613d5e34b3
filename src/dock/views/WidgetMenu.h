#pragma once

#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/MenuEntries.h"
#include "model/AnyDockWidget.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockItemsModel;
class DockState;
struct DockContext;

// The desktop's date and time settings: the first installed of the context's entries; none where
// the desktop has no such program.
std::optional<std::string> dateTimeSettingsEntry(const DockContext& context);
// Opens the desktop's date and time settings; where there are none, or they do not start, tells the
// user why in a message.
void openDateTimeSettings(DockContext& context);
// Opens the payment service's dashboard, the context's address, in the browser; false when the
// desktop refused it.
bool openStripeDashboard(DockContext& context);

// One widget-specific entry of a widget's context menu. Its id names it within one list only.
struct WidgetMenuAction {
    Uuid id = Uuid::generate();
    std::string title;
    std::optional<std::string> icon;
    std::function<void()> perform;
    bool enabled = true;
};

// The context menu of a widget in a dock: "Widget Settings", the entries of the widget's kind and
// state (copying an address, a timer's start and stop, a counter's decrease and reset, a
// metronome's start and stop, the clock's and the dashboard's pages, the trash's emptying), a divider and
// "Remove Widget". Built afresh on every opening from the widget's run-time objects; a copy of the menu acts
// on the same dock. Main thread.
class WidgetMenu {
  public:
    WidgetMenu(AnyDockWidget widget, DockItemsModel& model, DockState& dockState, DockContext& context);

    static constexpr const char* kIP = "com.wharfside.widget.ip";
    static constexpr const char* kClock = "com.wharfside.widget.clock";
    static constexpr const char* kStripe = "com.wharfside.widget.stripe";
    static constexpr const char* kTimer = "com.wharfside.widget.timer";
    static constexpr const char* kClicker = "com.wharfside.widget.clicker";
    static constexpr const char* kMetronome = "com.wharfside.widget.metronome";
    static constexpr const char* kTrash = "com.wharfside.widget.trash";
    static constexpr const char* kPixiePaw = "com.wharfside.widget.pixiepaw";

    // The entries of the widget's kind for its current state; empty for other kinds.
    std::vector<WidgetMenuAction> widgetMenuActions() const;
    // The whole menu, top to bottom.
    std::vector<MenuEntry> entries() const;
    void popUp(QPoint globalPosition) const;

    // Opens the widget's configuration window through the application delegate.
    void openSettings() const;
    // Releases the widget's run-time objects, takes every element with its id out of the dock and
    // hands the dock's model to the delegate, without asking.
    void removeWidget() const;

  private:
    void copyAddress(const std::string& rowId) const;
    void startTimer() const;
    void stopTimer() const;
    void startTimerAgain() const;
    void decreaseCounter() const;
    void confirmCounterReset() const;
    void toggleMetronome() const;
    void openDateTimeSettings() const;
    void openStripeDashboard() const;
    WidgetMenuAction action(std::string title, std::string icon, void (WidgetMenu::*method)() const) const;

    AnyDockWidget widget_;
    QPointer<DockItemsModel> model_;
    QPointer<DockState> dockState_;
    DockContext* context_;
};

}  // namespace wharfside
