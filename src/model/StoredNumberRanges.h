#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Date.h"
#include "platform/Range.h"

// Every stored number of the docks' widgets and appearance that drives the program's work, with the
// range its settings page offers: one row per number. Each reader holds what it reads to its row
// (the ObjectReader overloads that take a Range), and so writes it back in range, so that a file,
// backup or share package someone else wrote cannot make a number drive unbounded work (a clock's
// fade a thousand seconds long repainted every frame, a refresh every millisecond). The settings
// pages offer the same ranges.
namespace wharfside::storedNumbers {

// A dock's look.
inline constexpr Range<double> dockBackgroundOpacity{0, 1};
inline constexpr Range<double> dockBorderWidth{0.5, 10};
inline constexpr Range<double> dockMagnificationScale{1, 4};
inline constexpr Range<double> dockMagnificationReach{1, 400};

// The clock: its fade between faces (seconds), its glow, its stored size.
inline constexpr Range<double> clockTransitionSpeed{0.1, 1.0};
inline constexpr Range<double> clockShadowIntensity{0, 10};
inline constexpr Range<double> clockSize{32, 256};

// How often the widgets that fetch or measure look again (seconds): the choices of their pages.
inline constexpr Range<double> ipRefreshInterval{60, 600};
inline constexpr Range<double> stripeRefreshInterval{300, 3600};
inline constexpr Range<double> gaugeRefreshInterval{1, 10};
inline constexpr Range<double> bluetoothRefreshInterval{15, 300};

inline constexpr Range<double> bluetoothIconSpacing{0, 24};
inline constexpr Range<int> bluetoothMaxDevices{1, 12};
inline constexpr Range<int> bluetoothLowBatteryThreshold{5, 90};

inline constexpr Range<int> metronomeTempo{40, 240};
inline constexpr Range<int> metronomeBeats{1, 16};
inline constexpr Range<double> metronomeVolume{0, 1};
// Three hours less a second, the timer's largest setting.
inline constexpr Range<std::int64_t> timerDuration{1, 180 * 60 + 59};
inline constexpr Range<std::int64_t> clickerStep{1, 1000};
inline constexpr Range<double> dividerSpacing{0, 32};
inline constexpr Range<double> spacerLength{1, 3000};
inline constexpr Range<double> liveDockIconSpacing{0, 16};
inline constexpr Range<double> spacesIconSpacing{0, 16};
inline constexpr Range<std::int64_t> shelfMaxItems{10, 100};
inline constexpr Range<std::int64_t> appStackGridSize{3, 8};
inline constexpr Range<double> folderBrowserIconSize{24, 96};
inline constexpr Range<std::int64_t> folderBrowserColumns{3, 8};
// A day's calls for live scores, as counted in its file: no fewer than none, no more than the day's limit.
inline constexpr Range<std::int64_t> worldCupDailyCalls{0, 95};
// Dates the widgets keep as seconds (the revenue's own period, its last fetch, a stack entry's).
inline constexpr Range<double> storedDate = kStoredDateSeconds;
// The pet's needs are percentages; where it stands, a fraction of its widget's width.
inline constexpr Range<std::int64_t> petNeed{0, 100};
inline constexpr Range<double> petPosition{0, 1};

// The rows by the key they are stored under, for whoever checks them as a table.
struct Row {
    std::string_view name;
    double minimum;
    double maximum;
};
template <class T>
constexpr Row row(std::string_view name, Range<T> range) {
    return {name, double(range.minimum), double(range.maximum)};
}
inline constexpr Row kRows[] = {
    row("dock.backgroundOpacity", dockBackgroundOpacity),
    row("dock.borderWidth", dockBorderWidth),
    row("dock.magnification.maxScale", dockMagnificationScale),
    row("dock.magnification.falloffRadius", dockMagnificationReach),
    row("clock.transitionSpeed", clockTransitionSpeed),
    row("clock.shadowIntensity", clockShadowIntensity),
    row("clock.clockSize", clockSize),
    row("ip.refreshInterval", ipRefreshInterval),
    row("stripe.refreshInterval", stripeRefreshInterval),
    row("gauge.refreshInterval", gaugeRefreshInterval),
    row("bluetooth.refreshInterval", bluetoothRefreshInterval),
    row("bluetooth.iconSpacing", bluetoothIconSpacing),
    row("bluetooth.maxDevices", bluetoothMaxDevices),
    row("bluetooth.lowBatteryThreshold", bluetoothLowBatteryThreshold),
    row("metronome.bpm", metronomeTempo),
    row("metronome.beatsPerMeasure", metronomeBeats),
    row("metronome.volume", metronomeVolume),
    row("timer.durationSeconds", timerDuration),
    row("clicker.step", clickerStep),
    row("divider.sideSpacing", dividerSpacing),
    row("spacer.customSize", spacerLength),
    row("liveDock.iconSpacing", liveDockIconSpacing),
    row("spaceAwareness.iconSpacing", spacesIconSpacing),
    row("shelf.maxItems", shelfMaxItems),
    row("appStack.gridSize", appStackGridSize),
    row("folderBrowser.iconSize", folderBrowserIconSize),
    row("folderBrowser.columns", folderBrowserColumns),
    row("worldCup.calls", worldCupDailyCalls),
    row("stripe.customStartDate", storedDate),
    row("stripe.customEndDate", storedDate),
    row("stripe.lastFetchDate", storedDate),
    row("appStack.items.addedAt", storedDate),
    row("pet.happiness", petNeed),
    row("pet.hunger", petNeed),
    row("pet.energy", petNeed),
    row("pet.position", petPosition),
};

}  // namespace wharfside::storedNumbers
