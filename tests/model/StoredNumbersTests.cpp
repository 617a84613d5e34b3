#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/DockDataV5.h"
#include "model/DockMagnificationSettings.h"
#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/clock/ClockTheme.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/spaces/SpaceAwarenessModel.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"

namespace wharfside {
namespace {

// A stored document of the type with one number replaced, read back: the number as the program
// holds it.
template <class T>
std::function<double(double)> readingOf(T stored, const char* key, std::function<double(const T&)> number) {
    return [stored = std::move(stored), key, number = std::move(number)](double value) {
        Json json = encodeJson(stored);
        json[key] = value;
        return number(decodeJson<T>(json));
    };
}

ClockConfiguration customClock() {
    ClockConfiguration clock;
    clock.themePreset.reset();
    return clock;
}

dock_data_v5::DockAppearance appearance() {
    dock_data_v5::DockAppearance a;
    a.iconSize = 48;
    return a;
}

// Every stored number that drives the program's work, read from a file someone else may have
// written: held to the range its settings page offers, never taken as it stands.
TEST(StoredNumbers, AreHeldWhereTheyAreReadToTheRangesTheirSettingsPagesOffer) {
    const struct {
        const char* what;
        std::function<double(double)> read;
        double stored;
        double held;
    } table[] = {
        {"a clock's glow",
         readingOf<ClockConfiguration>(customClock(), "shadowIntensity",
                                       [](const auto& c) { return c.shadowIntensity; }),
         2000, 10},
        {"a clock's glow, far out",
         readingOf<ClockConfiguration>(customClock(), "shadowIntensity",
                                       [](const auto& c) { return c.shadowIntensity; }),
         1e6, 10},
        {"a clock's glow below none",
         readingOf<ClockConfiguration>(customClock(), "shadowIntensity",
                                       [](const auto& c) { return c.shadowIntensity; }),
         -4, 0},
        {"a clock's glow in range",
         readingOf<ClockConfiguration>(customClock(), "shadowIntensity",
                                       [](const auto& c) { return c.shadowIntensity; }),
         4.5, 4.5},
        {"a clock theme's glow",
         readingOf<ClockTheme>(ClockTheme::theme(ClockThemePreset::classic), "shadowIntensity",
                               [](const auto& t) { return t.shadowIntensity; }),
         2000, 10},
        {"a dock's largest magnification",
         readingOf<DockMagnificationSettings>({true, 1.5, 96, true}, "maxScale",
                                              [](const auto& m) { return m.maxScale; }),
         1e9, 4},
        {"a dock's magnification reach",
         readingOf<DockMagnificationSettings>({true, 1.5, 96, true}, "falloffRadius",
                                              [](const auto& m) { return m.falloffRadius; }),
         -1, 1},
        {"a dock's border",
         readingOf<dock_data_v5::DockAppearance>(appearance(), "borderWidth",
                                                 [](const auto& a) { return a.borderWidth.value_or(-1); }),
         5000, 10},
        {"a dock's opacity",
         readingOf<dock_data_v5::DockAppearance>(
             appearance(), "backgroundOpacity",
             [](const auto& a) { return a.backgroundOpacity.value_or(-1); }),
         7, 1},
        {"a spacer's length",
         readingOf<SpacerConfiguration>({}, "customSize", [](const auto& c) { return c.customSize; }), 1e9,
         3000},
        {"the gaps of running applications",
         readingOf<LiveDockConfiguration>({}, "iconSpacing", [](const auto& c) { return c.iconSpacing; }),
         1e6, 16},
        {"the gaps of a desktop's applications",
         readingOf<SpaceAwarenessConfiguration>({}, "iconSpacing",
                                                [](const auto& c) { return c.iconSpacing; }),
         -50, 0},
        {"the battery devices shown",
         readingOf<BluetoothBatteryConfiguration>({}, "maxDevices",
                                                  [](const auto& c) { return double(c.maxDevices); }),
         100000, 12},
        {"a shelf's items",
         readingOf<ShelfConfiguration>({}, "maxItems", [](const auto& c) { return double(c.maxItems); }), 1e6,
         100},
    };
    for (const auto& row : table) EXPECT_EQ(row.read(row.stored), row.held) << row.what;
}

}  // namespace
}  // namespace wharfside
