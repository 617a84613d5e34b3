/*
 * Puts out-of-range numbers into stored documents and checks what the program makes of them. Every
 * case is a function from the number in the file to the number that comes out: readingOf takes it
 * from the decoded value, while writtenBackOf and its variants encode that value again. The first
 * test compares hand-picked numbers with mostly literal limits. The second walks
 * storedNumbers::kRows and finds the reading for each row by name, so rows and readings have to
 * match one to one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "model/DockDataV5.h"
#include "model/DockMagnificationSettings.h"
#include "model/FolderBrowserSettings.h"
#include "model/StoredNumberRanges.h"
#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfiguration.h"
#include "widgets/clock/ClockTheme.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/ip/IPConfiguration.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/pet/PetModel.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/spaces/SpaceAwarenessModel.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stripe/StripeConfiguration.h"
#include "widgets/system/BluetoothBatteryConfiguration.h"
#include "widgets/system/SystemGaugeConfiguration.h"
#include "widgets/tools/ClickerConfiguration.h"
#include "widgets/tools/DividerWidget.h"
#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/TimerConfiguration.h"
#include "widgets/worldcup/WCBudgetStore.h"

namespace wharfside {
namespace {

// A stored document of the type with one number replaced, read back: the number as the program
// holds it.
template <class T>
std::function<double(double)> readingOf(T stored, const char* key, std::function<double(const T&)> number) {
    // The document is captured by value, so the returned function can outlive the call and start
    // each run from the same state. The key is captured only as a pointer, so it has to be a
    // string literal or something that lives as long. Assigning through json[key] also adds the
    // key when the encoded document lacks it, so an unset optional can be tested from a default
    // value.
    return [stored = std::move(stored), key, number = std::move(number)](double value) {
        Json json = encodeJson(stored);
        json[key] = value;
        return number(decodeJson<T>(json));
    };
}

// A clock without a theme preset, the starting document for the rows that replace one of the
// clock's own numbers.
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

// A day's count of live-score calls as its file says it, read by the budget.
std::function<double(double)> callsReadFromTheBudgetFile() {
    // Each call writes its own file in its own temporary folder, so no count carries over from one
    // probe to the next. The file is in place before the store is built on that folder, and the
    // day in it is the day asked for, so the answer comes from this entry. The result is already a
    // plain double when the folder goes out of scope.
    return [](double value) {
        const testing::TempFolder folder;
        platform::writeFileAtomically(folder / "worldcup_live_budget.json",
                                      writeJson(Json{{"dayKeyUTC", "2026-06-11"}, {"calls", value}}));
        return double(WCBudgetStore(folder.path()).callsToday("2026-06-11"));
    };
}

// The first entry of an app stack with its date replaced, read and written back.
std::function<double(double)> stackEntryDateWrittenBack() {
    // The date sits inside an array, out of reach of writtenBackOf, which replaces a top-level
    // key. The stack needs this one item before encoding so that items[0] is a real entry with a
    // name and a path and only its date is in question.
    return [](double value) {
        DockFolderConfiguration stack;
        DockFolderItem mail;
        mail.name = "Mail";
        mail.path = "/apps/Mail";
        stack.items = {mail};
        Json json = encodeJson(stack);
        json["items"][0]["addedAt"] = value;
        return encodeJson(decodeJson<DockFolderConfiguration>(json))["items"][0]["addedAt"].get<double>();
    };
}

// Every stored number that drives the program's work, read from a file someone else may have
// written: held to the range its settings page offers, never taken as it stands.
TEST(StoredNumbers, AreHeldWhereTheyAreReadToTheRangesTheirSettingsPagesOffer) {
    // The limits are mostly written out as literals and not taken from kRows, so a changed row
    // shows up here as a failure. A glow of 2000 becomes 10, one of -4 becomes 0, and 4.5 stays.
    // For the dock's optional fields, value_or(-1) turns a number that was dropped on reading into
    // a mismatch, since -1 is not an expected result in those rows.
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
        // Far past any calendar: read within one, never converted as it stands.
        {"a revenue period's start",
         readingOf<StripeConfiguration>(
             {}, "customStartDate",
             [](const auto& c) { return c.customStartDate->secondsSinceReferenceDate; }),
         1e300, kStoredDateSeconds.maximum},
        {"a revenue period's end",
         readingOf<StripeConfiguration>(
             {}, "customEndDate", [](const auto& c) { return c.customEndDate->secondsSinceReferenceDate; }),
         -1e300, kStoredDateSeconds.minimum},
        {"the day's live-score calls", callsReadFromTheBudgetFile(), -1000, 0},
    };
    // Exact equality is right here: a held number is the limit itself and 4.5 passes through
    // unchanged, so no arithmetic can blur the result.
    for (const auto& row : table) EXPECT_EQ(row.read(row.stored), row.held) << row.what;
}

// A stored document of the type with one number replaced, read and written back: the number as the
// program writes it again.
template <class T>
std::function<double(double)> writtenBackOf(T stored, const char* key) {
    // Encoding the decoded value again shows what the next save would put in the file. If the
    // number were dropped on reading, get would find no number under the key and throw, so a lost
    // value can't pass as a held one. The template keyword is needed because the type of the
    // expression depends on T.
    return [stored = std::move(stored), key](double value) {
        Json json = encodeJson(stored);
        json[key] = value;
        return encodeJson(decodeJson<T>(json))[key].template get<double>();
    };
}

// The same for the pet, whose state has a text form of its own.
std::function<double(double)> petWrittenBack(const char* key) {
    // The pet goes through encodePetAnimal and decodePetAnimal, which work on text, so the
    // document is parsed to replace the number and dumped again for the decoder. Decoding also
    // takes the current time; a fixed one keeps the result independent of when the test runs.
    return [key](double value) {
        const Date now = Date::fromUnixSeconds(1.7e9);
        PetAnimal pet;
        Json json = parseJson(encodePetAnimal(pet));
        json[key] = value;
        return parseJson(encodePetAnimal(decodePetAnimal(json.dump(), now)))[key].get<double>();
    };
}

// Every row of the one table of stored numbers: read at a billion and at -1, and a billion past
// either end, each is held to the row's ends where it is read and written back so; a number inside
// stays as it was.
TEST(StoredNumbers, EveryRowOfTheTableIsHeldAtItsEndsAndWrittenBackInRange) {
    // The names have to equal those in kRows letter for letter, since they are the only link
    // between a row and its reading. A new stored number therefore needs an entry here as well as
    // a row. The string_view keys refer to literals, which outlive the map.
    const std::map<std::string_view, std::function<double(double)>> readings = {
        {"dock.backgroundOpacity", writtenBackOf<dock_data_v5::DockAppearance>(
                                       [] {
                                           auto a = appearance();
                                           // The optional opacity starts out present with an
                                           // ordinary value; each probe then overwrites it.
                                           a.backgroundOpacity = 0.5;
                                           return a;
                                       }(),
                                       "backgroundOpacity")},
        {"dock.borderWidth", writtenBackOf<dock_data_v5::DockAppearance>(
                                 [] {
                                     auto a = appearance();
                                     // As with the opacity, the starting width only makes the
                                     // optional present and is replaced by each probe.
                                     a.borderWidth = 1;
                                     return a;
                                 }(),
                                 "borderWidth")},
        {"dock.magnification.maxScale",
         writtenBackOf<DockMagnificationSettings>({true, 1.5, 96, true}, "maxScale")},
        {"dock.magnification.falloffRadius",
         writtenBackOf<DockMagnificationSettings>({true, 1.5, 96, true}, "falloffRadius")},
        {"clock.transitionSpeed", writtenBackOf<ClockConfiguration>(customClock(), "transitionSpeed")},
        {"clock.shadowIntensity", writtenBackOf<ClockConfiguration>(customClock(), "shadowIntensity")},
        {"clock.clockSize", writtenBackOf<ClockConfiguration>(customClock(), "clockSize")},
        {"ip.refreshInterval", writtenBackOf<IPConfiguration>({}, "refreshInterval")},
        {"stripe.refreshInterval", writtenBackOf<StripeConfiguration>({}, "refreshInterval")},
        {"gauge.refreshInterval", writtenBackOf<SystemGaugeConfiguration>({}, "refreshInterval")},
        {"bluetooth.refreshInterval", writtenBackOf<BluetoothBatteryConfiguration>({}, "refreshInterval")},
        {"bluetooth.iconSpacing", writtenBackOf<BluetoothBatteryConfiguration>({}, "iconSpacing")},
        {"bluetooth.maxDevices", writtenBackOf<BluetoothBatteryConfiguration>({}, "maxDevices")},
        {"bluetooth.lowBatteryThreshold",
         writtenBackOf<BluetoothBatteryConfiguration>({}, "lowBatteryThreshold")},
        {"metronome.bpm", writtenBackOf<MetronomeConfiguration>({}, "bpm")},
        {"metronome.beatsPerMeasure", writtenBackOf<MetronomeConfiguration>({}, "beatsPerMeasure")},
        {"metronome.volume", writtenBackOf<MetronomeConfiguration>({}, "volume")},
        {"timer.durationSeconds", writtenBackOf<TimerConfiguration>({}, "durationSeconds")},
        {"clicker.step", writtenBackOf<ClickerConfiguration>({}, "step")},
        {"divider.sideSpacing", writtenBackOf<DividerConfiguration>({}, "sideSpacing")},
        {"spacer.customSize", writtenBackOf<SpacerConfiguration>({}, "customSize")},
        {"liveDock.iconSpacing", writtenBackOf<LiveDockConfiguration>({}, "iconSpacing")},
        {"spaceAwareness.iconSpacing", writtenBackOf<SpaceAwarenessConfiguration>({}, "iconSpacing")},
        {"shelf.maxItems", writtenBackOf<ShelfConfiguration>({}, "maxItems")},
        {"appStack.gridSize", writtenBackOf<DockFolderConfiguration>({}, "gridSize")},
        {"folderBrowser.iconSize", writtenBackOf<FolderBrowserSettings>({}, "iconSize")},
        {"folderBrowser.columns", writtenBackOf<FolderBrowserSettings>({}, "columns")},
        {"worldCup.calls", callsReadFromTheBudgetFile()},
        {"stripe.customStartDate", writtenBackOf<StripeConfiguration>({}, "customStartDate")},
        {"stripe.customEndDate", writtenBackOf<StripeConfiguration>({}, "customEndDate")},
        {"stripe.lastFetchDate", writtenBackOf<StripeConfiguration>({}, "lastFetchDate")},
        {"appStack.items.addedAt", stackEntryDateWrittenBack()},
        {"pet.happiness", petWrittenBack("happiness")},
        {"pet.hunger", petWrittenBack("hunger")},
        {"pet.energy", petWrittenBack("energy")},
        {"pet.position", petWrittenBack("position")},
    };
    // Gathers the names of the rows that were matched, for the check in the other direction after
    // the loop.
    std::set<std::string_view> tested;
    for (const auto& row : storedNumbers::kRows) {
        const auto reading = readings.find(row.name);
        // Has to stop the test, not just record a failure, because the loop below dereferences the
        // iterator.
        ASSERT_NE(reading, readings.end()) << row.name << " has no reading in this table";
        tested.insert(row.name);
        // The last two probes lie outside the range whatever its ends are. The first two may fall
        // inside a wide one, which is why the expected value is computed with clamp and not
        // assumed to be an end. For a range of 1 to 3000, the four probes come out as 3000, 1,
        // 3000 and 1.
        for (const double probe : {1e9, -1.0, row.maximum + 1e9, row.minimum - 1e9})
            EXPECT_EQ(reading->second(probe), std::clamp(probe, row.minimum, row.maximum))
                << row.name << " read at " << probe;
        // A whole number where the range is wide enough, for the numbers that are counts.
        const double middle = row.minimum + (row.maximum - row.minimum) / 2;
        // For 1 to 3000 the middle is 1500.5 and is floored to 1500, which a number held as an
        // integer can keep. A range of 0 to 1 is narrower than 2, so its middle stays 0.5;
        // floored, it would land on the lower end and no longer test the inside. With a width of 2
        // or more, the floored middle can't fall below the minimum.
        const double inside = row.maximum - row.minimum >= 2 ? std::floor(middle) : middle;
        // The tolerance leaves room for rounding on the way through the stored form; the probes
        // above are compared exactly.
        EXPECT_NEAR(reading->second(inside), inside, 1e-9) << row.name << " changed inside its range";
    }
    // A name enters tested only after it was found in readings, so the sizes agree exactly when
    // every reading was used. A smaller tested means that a reading is misspelt or that its row
    // has been removed. Because tested is a set, a name repeated in kRows counts once.
    EXPECT_EQ(tested.size(), readings.size()) << "a reading of a number the table lacks";
}

}  // namespace
}  // namespace wharfside
