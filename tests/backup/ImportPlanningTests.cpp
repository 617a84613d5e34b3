/*
 * Checks how an import from a backup is planned, from comparing docks to the wording the user
 * reads. The matching tests build docks with makeDock, wrap them with backupOf and currentOf, and
 * give both sides to makeDockPlans, which returns a sorted list of plans. The tests for wizard
 * steps, options, bounds and summaries start from hand-made plans instead, so they can set flags
 * and actions freely. Tests share no state: ImportMatching rebuilds its pair of docks for each
 * test, and only the missing-path test writes a file.
 */
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "model/DockLayoutBounds.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

using Action = WharfsideDockImportAction;
using Step = WharfsideImportWizardStep;

// Only the docks are filled in; the other fields of the configuration keep their defaults.
DockDataV5 backupOf(std::vector<DockDataV5::DockConfiguration> docks) {
    DockDataV5 data;
    data.docks = std::move(docks);
    return data;
}

// Gives each dock both as a stored configuration and as a window with the same id and name. A test
// where the two must differ fills ImportPlanningDocks itself.
ImportPlanningDocks currentOf(std::vector<DockDataV5::DockConfiguration> docks) {
    ImportPlanningDocks current;
    for (const auto& dock : docks) current.windows.push_back({dock.id, dock.metadata.name});
    // The move empties the parameter, so the windows have to be taken from it first.
    current.docks = std::move(docks);
    return current;
}

// Plans come back sorted rather than in backup order, so tests with several docks look them up by
// their original, untrimmed name. The reference points into the given list, which must outlive it.
const WharfsideImportDockPlan& planNamed(const ImportDockPlans& plans, const std::string& name) {
    const auto found =
        std::find_if(plans.begin(), plans.end(), [&](const auto& p) { return p.originalName == name; });
    EXPECT_NE(found, plans.end()) << name;
    return *found;
}

// A name is trimmed first, and a blank one becomes "Imported Dock". If the result is taken, "
// (Imported)" is added, then a number from 2 upwards. So " Work " beside "Work" gives "Work
// (Imported)". Clashes are judged by exact case: "work" is free beside "Work".
TEST(ImportNames, AreTrimmedMadeUniqueExactlyAndRemembered) {
    const struct {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {"  ", {}, "Imported Dock"},
        {"\n\t", {"Imported Dock"}, "Imported Dock (Imported)"},
        {"Work", {}, "Work"},
        {"Work", {"Work"}, "Work (Imported)"},
        {"Work", {"Work", "Work (Imported)"}, "Work (Imported) 2"},
        {"Work", {"Work", "Work (Imported)", "Work (Imported) 2"}, "Work (Imported) 3"},
        {"work", {"Work"}, "work"},
        {" Work ", {"Work"}, "Work (Imported)"},
        {"Work", {"Work (Imported)"}, "Work"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uniqueImportName(c.name, c.taken), c.expected) << c.name;
        // The set form also inserts the name it chose, so one set passed along a run of docks
        // gives each its own name. Every case therefore needs a fresh set.
        std::set<std::string> used(c.taken.begin(), c.taken.end());
        EXPECT_EQ(uniqueImportName(c.name, used), c.expected) << c.name;
        EXPECT_TRUE(used.count(c.expected)) << c.name;
    }
    // The list form records nothing: the same answer twice.
    const std::vector<std::string> taken{"Work"};
    EXPECT_EQ(uniqueImportName("Work", taken), uniqueImportName("Work", taken));
}

// An ignored key turns its value into null, and nulls are dropped from objects, so such a field
// vanishes from the comparison whether it differs or is absent on one side. Nulls in arrays stay,
// because removing them would shift the other elements.
TEST(ImportComparison, NormalisesTimesCoordinatesAndWidgetConfigurations) {
    // Puts the JSON text into the form a stored configuration has in the comparison, a base64
    // string.
    const auto configuration = [](const std::string& json) {
        return Json(base64Encode(bytesFromString(json)));
    };
    // The key is the one the value sits under, and decides its treatment; nullopt means there is
    // none. Coordinates round down, not towards zero: -10.7 becomes -11. A configuration is
    // replaced by its decoded form only if that is an object or an array; anything else stays the
    // string it was. An array element gets no key itself, yet keys inside an object element still
    // act, so {"addedAt": 1} becomes {}.
    const struct {
        const char* label;
        Json value;
        std::optional<std::string_view> key;
        Json expected;
    } cases[] = {
        {"ignored key", "2024-01-01T00:00:00Z", "createdAt", nullptr},
        {"usage", 7, "usageCount", nullptr},
        {"percentage", Json{{"x", 0.5}}, "positionPercentage", nullptr},
        {"coordinates floored", Json{{"x", -10.7}, {"y", 10.9}, {"z", "a"}}, "coordinates",
         Json{{"x", -11.0}, {"y", 10.0}, {"z", "a"}}},
        {"coordinates not an object", 3.5, "coordinates", 3.5},
        {"configuration decoded and normalised", configuration(R"({"b":1,"a":{"createdAt":"x","k":2}})"),
         "configurationData", Json{{"a", {{"k", 2}}}, {"b", 1}}},
        {"configuration array", configuration("[1,null]"), "configurationData", Json::array({1, nullptr})},
        {"configuration that is a number stays", configuration("12"), "configurationData",
         configuration("12")},
        {"configuration not JSON stays", configuration("nope"), "configurationData", configuration("nope")},
        {"configuration with a line break stays", "e30=\n", "configurationData", "e30=\n"},
        {"nulls leave objects, stay in arrays", Json{{"a", nullptr}, {"b", Json::array({nullptr})}},
         std::nullopt, Json{{"b", Json::array({nullptr})}}},
        {"keys act at any depth", Json{{"m", {{"lastUsed", 1}, {"n", 2}}}}, std::nullopt,
         Json{{"m", {{"n", 2}}}}},
        {"in arrays no key applies", Json::array({Json{{"addedAt", 1}}, 5}), std::nullopt,
         Json::array({Json::object(), 5})},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizedComparisonValue(c.value, c.key), c.expected) << c.label;
}

// Holds two docks with the same id that differ only in what the comparison ignores. Each test
// starts from this matching pair, so what it changes is the only possible cause of a mismatch.
class ImportMatching : public ::testing::Test {
  protected:
    ImportMatching() {
        current = makeDock("Work", 2);
        current.position.coordinates = {-10.7, 200.2};
        current.position.positionPercentage = DockDataV5::DockPosition::Point{0.25, 0.5};
        current.elements.push_back({makeWidget(
            "com.wharfside.widget.spacer", R"({"width":12,"style":{"createdAt":"2024-01-01","tone":"a"}})")});
        // Copied once the widget is in place, so the backup has the same dock id, element ids and
        // order. Elements 0 and 1 are makeDock's items and element 2 is the widget; the accesses
        // by index rely on that.
        backup = current;
        backup.metadata = {"Work", at("2023-01-01T00:00:00Z"), at("2023-02-01T00:00:00Z")};
        // Both sides round down to the same point: -10.7 and -10.2 to -11, 200.2 and 200.9 to 200.
        backup.position.coordinates = {-10.2, 200.9};
        backup.position.positionPercentage = DockDataV5::DockPosition::Point{0.75, 0.1};
        auto& item = std::get<DockDataV5::DockItem>(backup.elements[0].value);
        item.metadata.addedAt = at("2020-01-01T00:00:00Z");
        item.metadata.lastUsed = at("2021-01-01T00:00:00Z");
        item.metadata.usageCount = 42;
        // The same members in another order and with another createdAt. Normalised, both sides
        // hold a width of 12 and a style with tone "a" alone.
        std::get<DockDataV5::WidgetData>(backup.elements[2].value).configurationData =
            bytesFromString(R"({"style":{"tone":"a","createdAt":"2025-05-05"},"width":12})");
    }
    DockDataV5::DockConfiguration current;
    DockDataV5::DockConfiguration backup;
};

// An exact match has nothing to bring in, so its plan starts as skip, yet it still names the
// current dock as its replacement.
TEST_F(ImportMatching, IgnoresTimesUsagePercentageFractionsAndConfigurationSpelling) {
    EXPECT_TRUE(configurationsMatch(backup, current));
    const auto plans = makeDockPlans(backupOf({backup}), currentOf({current}));
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_TRUE(plans[0].isExactMatch);
    EXPECT_EQ(plans[0].action, Action::skip);
    EXPECT_EQ(plans[0].replacementDockID, current.id);
}

// The first change moves x from -10.2 to -11.2, which rounds down to -12 against the current -11.
// The name counts by exact case here, unlike when a dock is looked up by name. The new widget
// value also lacks createdAt, but the width of 13 against 12 is what breaks the match.
TEST_F(ImportMatching, WhatTheTestComparesBreaksTheMatch) {
    const std::vector<std::pair<const char*, std::function<void(DockDataV5::DockConfiguration&)>>> changes = {
        {"one point", [](auto& dock) { dock.position.coordinates.x -= 1; }},
        {"name", [](auto& dock) { dock.metadata.name = "work"; }},
        {"item path", [](auto& dock) { std::get<DockDataV5::DockItem>(dock.elements[1].value).path = "/x"; }},
        {"element order", [](auto& dock) { std::swap(dock.elements[0], dock.elements[1]); }},
        {"widget value",
         [](auto& dock) {
             std::get<DockDataV5::WidgetData>(dock.elements[2].value).configurationData =
                 bytesFromString(R"({"width":13,"style":{"tone":"a"}})");
         }},
        {"icon size", [](auto& dock) { dock.appearance.iconSize = 49; }},
    };
    for (const auto& [label, change] : changes) {
        // A fresh copy per change keeps one change from hiding the effect of the next.
        auto changed = backup;
        change(changed);
        EXPECT_FALSE(configurationsMatch(changed, current)) << label;
    }
}

// Equal content is not enough for an exact match: the id must agree too. The name still finds a
// dock that could be replaced, but the plan starts as addNew, under a name that leaves "Work"
// alone.
TEST_F(ImportMatching, ADockOfAnotherIdMatchesByNameButIsNeverExact) {
    auto other = backup;
    other.id = Uuid::generate();
    const auto plans = makeDockPlans(backupOf({other}), currentOf({current}));
    EXPECT_FALSE(plans[0].isExactMatch);
    EXPECT_EQ(plans[0].action, Action::addNew);
    EXPECT_EQ(plans[0].replacementDockID, current.id);
    EXPECT_EQ(plans[0].replacementDockName, "Work");
    EXPECT_EQ(plans[0].importName, "Work (Imported)");
}

// "Elsewhere" carries the id of "Work", and the id decides. "OFFICE" fits both "Office" and
// "office", and the first in the list wins. " Work " finds no dock to replace because matching
// keeps the spaces, while its import name is trimmed and so does clash with "Work".
TEST(ImportPlans, MatchByIdThenNameIgnoringCaseButNeverTrimmed) {
    auto office = makeDock("Office", 0);
    auto lowerOffice = makeDock("office", 0);
    auto work = makeDock("Work", 0);
    auto renamed = work;
    renamed.metadata.name = "Elsewhere";
    auto shouting = makeDock("OFFICE", 0);
    auto padded = makeDock(" Work ", 0);
    auto lonely = makeDock("Lonely", 0);
    const auto plans =
        makeDockPlans(backupOf({renamed, shouting, padded, lonely}), currentOf({office, lowerOffice, work}));
    EXPECT_EQ(planNamed(plans, "Elsewhere").replacementDockID, work.id);
    EXPECT_EQ(planNamed(plans, "Elsewhere").replacementDockName, "Work");
    EXPECT_EQ(planNamed(plans, "OFFICE").replacementDockID, office.id);
    EXPECT_FALSE(planNamed(plans, " Work ").hasReplacement());
    EXPECT_EQ(planNamed(plans, " Work ").importName, "Work (Imported)");
    EXPECT_FALSE(planNamed(plans, "Lonely").hasReplacement());
    EXPECT_EQ(planNamed(plans, "Lonely").importName, "Lonely");
}

// A dock known only by its window has no configuration to compare with, so it can be replaced but
// is never exact. The replacement's name is the window's, not the one in the backup.
TEST(ImportPlans, AWindowAloneGivesAReplacementButNoExactMatch) {
    auto shown = makeDock("Shown", 0);
    ImportPlanningDocks current;
    current.windows = {{shown.id, "Shown Now"}};
    const auto plans = makeDockPlans(backupOf({shown}), current);
    EXPECT_EQ(plans[0].replacementDockID, shown.id);
    EXPECT_EQ(plans[0].replacementDockName, "Shown Now");
    EXPECT_FALSE(plans[0].isExactMatch);
    // The window's name is taken too.
    auto second = makeDock("shown now", 0);
    const auto more = makeDockPlans(backupOf({second}), current);
    EXPECT_EQ(more[0].replacementDockID, shown.id);
    // The match ignored case, but names clash only when spelled exactly alike, so "shown now"
    // stays free beside "Shown Now".
    EXPECT_EQ(more[0].importName, "shown now");
}

TEST(ImportPlans, CountElementsAndItemsWhosePathsAreMissing) {
    QTemporaryDir dir;
    const std::string present = (dir.path() + "/present.txt").toStdString();
    // Written before planning so that one item's path exists; the path with ".gone" added is never
    // created.
    platform::writeFileAtomically(present, "x");
    using Type = DockDataV5::DockItem::ItemType;
    auto dock = makeDock("Counts", 0);
    // Six items and one widget make seven elements. Only the total of three missing paths is
    // checked, not which items make it up.
    dock.elements = {
        {makeItem("here", present, Type::file)},
        {makeItem("gone", present + ".gone", Type::application)},
        {makeItem("empty", "", Type::folder)},
        {makeItem("tilde", "~", Type::folder)},
        {makeItem("site", "https://gone.invalid/", Type::url)},
        {makeItem("no site", "", Type::url)},
        {makeWidget("com.wharfside.widget.spacer", "{}")},
    };
    const auto plan = makeDockPlans(backupOf({dock}), {})[0];
    EXPECT_EQ(plan.elementCount, 7);
    EXPECT_EQ(plan.itemCount, 6);
    EXPECT_EQ(plan.widgetCount, 1);
    EXPECT_EQ(plan.missingItemCount, 3);
}

// "beta" finds its dock by id, but its icon size of 48 against 60 makes it changed; "alpha2" has
// no counterpart. Both come before "Alpha", which would lead by name but is exact.
TEST(ImportPlans, ChangedComeFirstThenExactEachByNameIgnoringCase) {
    auto alpha = makeDock("Alpha", 0);
    auto beta = makeDock("beta", 0);
    auto alpha2 = makeDock("alpha2", 0);
    auto currentBeta = beta;
    currentBeta.appearance.iconSize = 60;
    const auto plans = makeDockPlans(backupOf({beta, alpha, alpha2}), currentOf({alpha, currentBeta}));
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].originalName, "alpha2");
    EXPECT_EQ(plans[1].originalName, "beta");
    EXPECT_EQ(plans[2].originalName, "Alpha");
    EXPECT_TRUE(plans[2].isExactMatch);
    EXPECT_EQ(changedPlans(plans).size(), 2u);
    EXPECT_EQ(exactMatchPlans(plans).size(), 1u);
}

// Each chosen name is reserved at once, so the second "Work" has to avoid the current dock's name
// and the first one's new name, and ends as "Work (Imported) 2".
TEST(ImportPlans, EveryBackupDockReservesItsNameInBackupOrder) {
    auto work = makeDock("Work", 0);
    auto first = makeDock("Work", 1);
    auto second = makeDock("Work", 2);
    auto plans = makeDockPlans(backupOf({first, second}), currentOf({work}));
    // Equal names keep the backup's order through the sort.
    EXPECT_EQ(plans[0].sourceDockID, first.id);
    EXPECT_EQ(plans[0].importName, "Work (Imported)");
    EXPECT_EQ(plans[1].importName, "Work (Imported) 2");
    // Without current docks nothing matches and only the run's own names clash.
    plans = makeDockPlans(backupOf({first, second}), {});
    EXPECT_EQ(plans[0].importName, "Work");
    EXPECT_EQ(plans[1].importName, "Work (Imported)");
    EXPECT_TRUE(makeDockPlans(DockDataV5{}, currentOf({work})).empty());
}

// Makes a plan directly, without comparing docks, so flag and action can be combined at will, such
// as an exact match set to addNew. The import name starts as the plain name even where it would
// clash. The element count keeps its default; a test that needs one sets it.
WharfsideImportDockPlan plan(const std::string& name, bool exact, Action action,
                             std::optional<std::string> replacement = std::nullopt,
                             std::int64_t missing = 0) {
    WharfsideImportDockPlan p;
    p.id = p.sourceDockID = Uuid::generate();
    p.originalName = name;
    p.importName = name;
    p.isExactMatch = exact;
    p.action = action;
    p.missingItemCount = missing;
    if (replacement) {
        p.replacementDockID = Uuid::generate();
        p.replacementDockName = replacement;
    }
    return p;
}

// The file step needs only a preview. Review needs a changed plan, even a skipped one; options
// needs a changed plan that is not skipped. Exact matches count for neither, whatever their
// action. Confirm is the last step and never continues.
TEST(ImportWizardSteps, NextFollowsTheStepsRules) {
    const ImportDockPlans onlyExact{plan("A", true, Action::addNew)};
    const ImportDockPlans allSkipped{plan("A", false, Action::skip), plan("B", true, Action::addNew)};
    const ImportDockPlans importing{plan("A", false, Action::skip), plan("B", false, Action::replace, "B")};
    const struct {
        Step step;
        bool preview;
        ImportDockPlans plans;
        bool expected;
    } cases[] = {
        {Step::file, false, importing, false},  {Step::file, true, {}, true},
        {Step::review, true, {}, false},        {Step::review, true, onlyExact, false},
        {Step::review, true, allSkipped, true}, {Step::options, true, allSkipped, false},
        {Step::options, true, importing, true}, {Step::confirm, true, importing, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canContinue(c.step, c.preview, c.plans), c.expected) << static_cast<int>(c.step);
    // Moving between steps stops at both ends instead of wrapping, while a number outside 0 to 3
    // gives no step at all.
    EXPECT_EQ(nextStep(Step::file), Step::review);
    EXPECT_EQ(nextStep(Step::confirm), Step::confirm);
    EXPECT_EQ(previousStep(Step::review), Step::file);
    EXPECT_EQ(previousStep(Step::file), Step::file);
    EXPECT_EQ(wizardStep(3), Step::confirm);
    EXPECT_EQ(wizardStep(4), std::nullopt);
    EXPECT_EQ(wizardStep(-1), std::nullopt);
    EXPECT_EQ(stepTitle(Step::options), "Options");
    EXPECT_EQ(fromRaw<Action>("replace"), Action::replace);
    EXPECT_EQ(fromRaw<Action>("Replace"), std::nullopt);
}

TEST(ImportOptions, BulkActionsChangeOnlyChangedPlans) {
    ImportDockPlans plans{plan("Work", false, Action::skip, "Work"),
                          plan("Work", false, Action::addNew, "Work"), plan("Solo", false, Action::addNew),
                          plan("Same", true, Action::skip, "Same")};
    // Stands for a name the user typed. The bulk change to addNew works names out afresh from the
    // original ones, so this one is overwritten, which setAction on a single plan does not do.
    plans[1].importName = "typed";
    const auto exact = plans[3];

    // The list holds names already in use. "Work" is among them, so the first plan gets "Work
    // (Imported)"; that is then taken as well, and the second gets the number 2.
    setActionForChangedPlans(plans, Action::addNew, {"Work", "Other"});
    EXPECT_EQ(plans[0].importName, "Work (Imported)");
    EXPECT_EQ(plans[1].importName, "Work (Imported) 2");
    EXPECT_EQ(plans[2].importName, "Solo");
    EXPECT_EQ(plans[3], exact);

    replaceChangedMatches(plans);
    EXPECT_EQ(plans[0].action, Action::replace);
    EXPECT_EQ(plans[0].importName, "Work");
    EXPECT_EQ(plans[2].action, Action::addNew);  // nothing to replace
    EXPECT_EQ(plans[2].importName, "Solo");

    setActionForChangedPlans(plans, Action::skip, {});
    // Three changed plans are skipped and one is exact; an exact match is counted apart even
    // though its action is skip too.
    EXPECT_EQ(importSummary(plans), (ImportSummary{0, 0, 3, 1, 0}));
    EXPECT_EQ(plans[0].importName, "Work");  // kept for when the row is switched back
    EXPECT_EQ(plans[3], exact);
}

// A name still equal to the replacement's is automatic and gives way when the action turns to
// addNew; a typed one such as "Mine" stays. No list of taken names is passed here, so the new name
// simply gets the suffix. Skip leaves the name alone, and so does replace on a plan without a
// match.
TEST(ImportOptions, ThePickerAdjustsTheName) {
    auto p = plan("Work", false, Action::replace, "Office");
    p.importName = "Office";
    setAction(p, Action::addNew);
    EXPECT_EQ(p.importName, "Work (Imported)");
    setAction(p, Action::replace);
    EXPECT_EQ(p.importName, "Office");
    p.importName = "Mine";
    setAction(p, Action::addNew);
    EXPECT_EQ(p.importName, "Mine");
    setAction(p, Action::skip);
    EXPECT_EQ(p.importName, "Mine");
    auto unmatched = plan("Solo", false, Action::addNew);
    setAction(unmatched, Action::replace);
    EXPECT_EQ(unmatched.importName, "Solo");
}

TEST(ImportBoundsCounts, NewDocksCountAgainstTheRoomAndReplacementsDoNot) {
    auto large = plan("Large", false, Action::addNew);
    // One element over what a dock may hold. The other plans leave the count at its default.
    large.elementCount = static_cast<std::int64_t>(kMaximumElementsPerDock) + 1;
    const ImportDockPlans plans = {plan("New", false, Action::addNew), plan("Same", true, Action::addNew),
                                   plan("Work", false, Action::replace, "Work"),
                                   plan("Skipped", false, Action::skip),
                                   plan("Other", false, Action::addNew)};
    // The bounds pair the room left with the number of new docks. That number is 2 throughout,
    // "New" and "Other", since the exact match does not count despite its addNew. Room is the
    // maximum less the current docks and stops at 0 when there are already more. Two new docks
    // still fit a room of 2, but not of 1.
    const struct {
        std::size_t current;
        ImportBounds bounds;
    } cases[] = {{0, {kMaximumDocks, 2}},
                 {kMaximumDocks - 2, {2, 2}},
                 {kMaximumDocks - 1, {1, 2}},
                 {kMaximumDocks + 3, {0, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(importBounds(plans, c.current), c.bounds);
        EXPECT_EQ(importBounds(plans, c.current).fits(), c.bounds.adding <= c.bounds.room);
    }

    // Skipped past the bounds: the new docks after the room, in order. The dock too large comes in,
    // opened up to the bound as a stored one is, and takes the room like any new dock.
    ImportDockPlans withLarge = plans;
    // Put at the front so that the large dock claims the single free place. "New" and "Other" then
    // turn to skip, while the exact match and the replacement keep their actions.
    withLarge.insert(withLarge.begin(), large);
    skipPastTheBounds(withLarge, kMaximumDocks - 1);
    std::vector<Action> actions;
    for (const auto& p : withLarge) actions.push_back(p.action);
    EXPECT_EQ(actions, (std::vector<Action>{Action::addNew, Action::skip, Action::addNew, Action::replace,
                                            Action::skip, Action::skip}));
    EXPECT_TRUE(importBounds(withLarge, kMaximumDocks - 1).fits());
    // The 5 docks in the sentence are the six plans less the exact match. Docks already skipped
    // are included, so the text still tells of the limit after skipPastTheBounds has run.
    EXPECT_EQ(
        importRoomSentence(withLarge, kMaximumDocks - 1),
        "Wharfside holds at most 64 docks and has 63: up to 1 dock of the backup's 5 can come in as new "
        "docks; the others are skipped. The dock \"Large\" holds more than the 256 items and widgets a "
        "dock takes: its first ones open, and the rest stay in the dock configuration file until it has "
        "room.");
    EXPECT_FALSE(importRoomSentence(plans, 0));
    // A dock with too many elements is no bound problem by itself; only the number of new docks is
    // held against the room.
    EXPECT_FALSE(importBoundProblem(importBounds(withLarge, 0)));
}

// Missing references add up over the plans that bring something in: 2 from "a" and 1 from "b" give
// 3. The skipped "c" and the exact "d" leave theirs out, and "d" is counted as exact although its
// action is addNew.
TEST(ImportSummaryCounts, CountOnlyImportingPlansMissingReferences) {
    const ImportDockPlans plans{plan("a", false, Action::addNew, std::nullopt, 2),
                                plan("b", false, Action::replace, "b", 1),
                                plan("c", false, Action::skip, "c", 3),
                                plan("d", true, Action::addNew, "d", 5), plan("e", true, Action::skip, "e")};
    EXPECT_EQ(importSummary(plans), (ImportSummary{1, 1, 1, 2, 3}));
}

TEST(ImportErrorText, UsesTheErrorsSentenceOrTheDecodingReasonAndPlace) {
    EXPECT_EQ(importErrorMessage(Service::BundleError(Code::invalidManifest)),
              "The selected file is not a valid Wharfside backup.");
    // Returns "decoded" when nothing is thrown, so a text that unexpectedly decodes fails the
    // comparison. An exception of another type leaves the lambda and fails the test.
    const auto decodingFailure = [](const std::string& text) -> std::string {
        try {
            decodeDockDataV5(text);
        } catch (const DecodeError& error) {
            return importErrorMessage(error);
        }
        return "decoded";
    };
    EXPECT_EQ(
        decodingFailure(
            R"({"version":5,"docks":[],"globalSettings":{"defaultIconSize":"big","animationSpeed":1}})"),
        "A field has the wrong type at globalSettings.defaultIconSize. Expected to decode Double but found "
        "another type.");
    EXPECT_EQ(decodingFailure(R"({"version":5,"docks":[]})"),
              "Missing field 'globalSettings'. No value associated with key \"globalSettings\".");
    const std::string corrupted = decodingFailure("not json");
    // Only the start of the message is fixed; finding the text at position 0 means it is a prefix.
    EXPECT_EQ(corrupted.rfind("Data is corrupted. ", 0), 0u) << corrupted;
    // The path's parts are joined with dots, and an array position is a part of its own, such as
    // "Index 0".
    EXPECT_EQ(decodingErrorMessage("A required value is missing", {"docks", "Index 0", "id"}, "Expected."),
              "A required value is missing at docks.Index 0.id. Expected.");
    // An exception that is neither a bundle error nor a decoding error is shown with its own text.
    EXPECT_EQ(importErrorMessage(std::runtime_error("Disk full")), "Disk full");
}

}  // namespace
}  // namespace wharfside::testing
