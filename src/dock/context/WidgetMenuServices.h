#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Uuid.h"

namespace wharfside {

namespace platform {
class Applications;
class Clipboard;
}  // namespace platform

class AnyDockWidget;
class DockAlertPresenter;

// The run-time objects of stateful widgets, as the widgets' context menus reach them. Each widget
// family implements its part; a part that is absent offers nothing. Main thread.

// One address the IP widget shows.
struct IPAddressRow {
    std::string id;
    std::string label;
    std::optional<std::string> address;
    std::string status;
    friend bool operator==(const IPAddressRow&, const IPAddressRow&) = default;
};

class IPAddressRows {
  public:
    virtual ~IPAddressRows() = default;
    // The widget's current rows; empty when it has no data source.
    virtual std::vector<IPAddressRow> currentRows(const AnyDockWidget& widget) = 0;
};

enum class TimerPhase { idle, running, finished };

// A timer widget's countdown.
class TimerRunState {
  public:
    virtual ~TimerRunState() = default;
    virtual TimerPhase phase() const = 0;
    // Whole seconds.
    virtual std::int64_t remaining() const = 0;
    virtual std::int64_t duration() const = 0;
    virtual void setRemaining(std::int64_t seconds) = 0;
    // Starts or resumes (from the full duration when less than a second remains).
    virtual void start() = 0;
    // Stops, back to idle with the full duration left.
    virtual void reset() = 0;
};

class TimerRunStates {
  public:
    virtual ~TimerRunStates() = default;
    virtual TimerRunState* existingRunState(const Uuid& widget) = 0;
    // The registered run state updated with the configuration, or a new one registered; none when
    // the value is not a timer's configuration.
    virtual TimerRunState* runState(const Uuid& widget, const std::any& configuration) = 0;
};

// A clicker widget's count.
class ClickerCounterStore {
  public:
    virtual ~ClickerCounterStore() = default;
    // The step of the store's latest configuration.
    virtual std::int64_t step() const = 0;
    virtual std::int64_t count() const = 0;
    // Adds a signed step and saves shortly after.
    virtual void increment(std::int64_t by) = 0;
    // Back to zero, saved shortly after.
    virtual void reset() = 0;
};

class ClickerCounters {
  public:
    virtual ~ClickerCounters() = default;
    virtual ClickerCounterStore* store(const Uuid& widget) = 0;
    // The widget's own switch for counting down; none when its configuration cannot be read.
    virtual std::optional<bool> allowsDecrement(const AnyDockWidget& widget) = 0;
};

class MetronomeEngine {
  public:
    virtual ~MetronomeEngine() = default;
    virtual bool isPlaying() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The tempo in force, in beats per minute.
    virtual int bpm() const = 0;
    // One tap of tap tempo, now; a tempo from the taps is applied and stored with the widget.
    virtual void tapTempo() = 0;
};

class MetronomeEngines {
  public:
    virtual ~MetronomeEngines() = default;
    virtual MetronomeEngine* existingEngine(const Uuid& widget) = 0;
};

// One entry a stateful widget adds to its menu; an empty title is a divider.
struct WidgetMenuItem {
    std::string title;
    std::string symbol;
    bool enabled = true;
    std::function<void()> perform;
};

// The trash can's entries (emptying, opening and recounting its trash) for its current state.
class TrashWidgetMenus {
  public:
    virtual ~TrashWidgetMenus() = default;
    // `alerts` asks before emptying and shows failures; `applications` opens folders.
    virtual std::vector<WidgetMenuItem> trashMenuItems(const AnyDockWidget& widget,
                                                       DockAlertPresenter* alerts,
                                                       platform::Applications* applications) = 0;
};

// The pet's entries: feeding, playing and, in stats mode, its needs and mood.
class PetWidgetMenus {
  public:
    virtual ~PetWidgetMenus() = default;
    virtual std::vector<WidgetMenuItem> petMenuItems(const AnyDockWidget& widget) = 0;
};

// What the widgets' context menus reach beyond the dock: the run-time objects above, the clipboard
// and two settings.
struct WidgetMenuServices {
    IPAddressRows* ipAddresses = nullptr;
    TimerRunStates* timers = nullptr;
    ClickerCounters* clickers = nullptr;
    MetronomeEngines* metronomes = nullptr;
    TrashWidgetMenus* trash = nullptr;
    PetWidgetMenus* pet = nullptr;
    platform::Clipboard* clipboard = nullptr;
    // The desktop's date and time settings: the first of these desktop entries that is installed.
    std::vector<std::string> dateTimeSettingsEntries = {"gnome-datetime-panel.desktop", "kcm_clock.desktop",
                                                        "org.kde.kclock.desktop",
                                                        "xfce4-datetime-settings.desktop"};
    // The payment service's dashboard.
    std::string stripeDashboardURL = "https://dashboard.stripe.com/";
};

}  // namespace wharfside
