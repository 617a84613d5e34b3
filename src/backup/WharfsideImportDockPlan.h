#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backup/BackupApplication.h"
#include "model/DockDataV5.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// What importing one backup dock does.
enum class WharfsideDockImportAction { addNew, replace, skip };

template <>
struct EnumTraits<WharfsideDockImportAction> {
    using A = WharfsideDockImportAction;
    static constexpr std::string_view name = "WharfsideDockImportAction";
    static constexpr std::pair<A, std::string_view> cases[] = {
        {A::addNew, "addNew"}, {A::replace, "replace"}, {A::skip, "skip"}};
};

// The options step's label of an action ("Import as New", "Replace Match", "Skip").
std::string_view importActionLabel(WharfsideDockImportAction action);

// One backup dock compared with the docks of this computer, and what to do with it. Only `action`
// and `importName` change after planning.
struct WharfsideImportDockPlan {
    Uuid id;
    Uuid sourceDockID;
    std::string originalName;
    std::int64_t elementCount = 0;
    std::int64_t itemCount = 0;
    std::int64_t widgetCount = 0;
    // Application, folder and file items whose path does not exist here.
    std::int64_t missingItemCount = 0;
    // The current dock (or, failing one, the dock of a window) the backup dock corresponds to.
    std::optional<Uuid> replacementDockID;
    std::optional<std::string> replacementDockName;
    bool isExactMatch = false;
    WharfsideDockImportAction action = WharfsideDockImportAction::addNew;
    std::string importName;

    bool hasReplacement() const { return replacementDockID.has_value(); }
    // Changed and not skipped: what an import applies. An exact match is never imported.
    bool isImporting() const { return !isExactMatch && action != WharfsideDockImportAction::skip; }

    friend bool operator==(const WharfsideImportDockPlan&, const WharfsideImportDockPlan&) = default;
};

using ImportDockPlans = std::vector<WharfsideImportDockPlan>;

// The docks a backup is planned against: the current docks in their stored form, and the docks the
// application's windows show.
struct ImportPlanningDocks {
    std::vector<DockDataV5::DockConfiguration> docks;
    std::vector<BackupApplication::ShownDock> windows;
};

// ---- Planning ----

// One plan per backup dock: changed plans first, exact matches after, each group by name in the
// user's collation (case-insensitive), ties in backup order. Never fails.
ImportDockPlans makeDockPlans(const DockDataV5& backup, const ImportPlanningDocks& current);

// True when the two docks are the same but for times, usage, the percentage position, fractions of
// coordinates, member order and the encoding of widget configurations. Any failure gives false.
bool configurationsMatch(const DockDataV5::DockConfiguration& backup,
                         const DockDataV5::DockConfiguration& current);

// The comparison form of a value standing under the key (none at the root and in arrays).
Json normalizedComparisonValue(const Json& value, const std::optional<std::string_view>& key);

// The trimmed name ("Imported Dock" when blank), else with " (Imported)", else with " (Imported) 2",
// 3, ...: the first that `usedNames` lacks (exact, case-sensitive). The result is added to the set.
std::string uniqueImportName(const std::string& name, std::set<std::string>& usedNames);
// The same rule over a list of names in use; records nothing.
std::string uniqueImportName(const std::string& name, const std::vector<std::string>& existingNames);

ImportDockPlans changedPlans(const ImportDockPlans& plans);
ImportDockPlans exactMatchPlans(const ImportDockPlans& plans);

// ---- The import wizard's steps ----

enum class WharfsideImportWizardStep { file = 0, review = 1, options = 2, confirm = 3 };

template <>
struct EnumTraits<WharfsideImportWizardStep> {
    using S = WharfsideImportWizardStep;
    static constexpr std::string_view name = "WharfsideImportWizardStep";
    static constexpr std::pair<S, std::string_view> cases[] = {
        {S::file, "File"}, {S::review, "Review"}, {S::options, "Options"}, {S::confirm, "Confirm"}};
};

inline std::string_view stepTitle(WharfsideImportWizardStep step) {
    return toRaw(step);
}
// 0 to 3; none otherwise.
std::optional<WharfsideImportWizardStep> wizardStep(int rawValue);
// One step on (none past confirm) or back (none before file).
WharfsideImportWizardStep nextStep(WharfsideImportWizardStep step);
WharfsideImportWizardStep previousStep(WharfsideImportWizardStep step);
// Whether Next is enabled: a read backup on the file step, a changed plan on review, an importing
// plan on options; never on confirm.
bool canContinue(WharfsideImportWizardStep step, bool hasPreview, const ImportDockPlans& plans);

// ---- The options step's rules ----

// Applies the action to every changed plan. `replace` only where the plan has a replacement, taking
// the matched dock's name; `addNew` gives each a fresh unique name from its original name against
// the windows' dock names and the names of the earlier importing plans.
void setActionForChangedPlans(ImportDockPlans& plans, WharfsideDockImportAction action,
                              const std::vector<std::string>& windowDockNames);
void replaceChangedMatches(ImportDockPlans& plans);
// The row picker: stores the action and adjusts the name (see the options step).
void setAction(WharfsideImportDockPlan& plan, WharfsideDockImportAction action);

// The confirm step's five counts.
struct ImportSummary {
    std::int64_t added = 0;
    std::int64_t replaced = 0;
    std::int64_t skipped = 0;
    std::int64_t exactMatches = 0;
    std::int64_t missingReferences = 0;
    friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};
ImportSummary importSummary(const ImportDockPlans& plans);

// ---- The layout's bounds ----

// What the plans would bring into a layout of `currentDocks` docks, against the layout's bounds: the
// new docks that can still come in, and the new docks the importing plans add (a replacement takes
// its dock's place). A dock that holds more than a dock takes comes in as a stored one opens: up to
// the bound, the rest kept in the file.
struct ImportBounds {
    std::size_t room = 0;
    std::size_t adding = 0;
    bool fits() const { return adding <= room; }
    friend bool operator==(const ImportBounds&, const ImportBounds&) = default;
};
ImportBounds importBounds(const ImportDockPlans& plans, std::size_t currentDocks);
// Skips the new docks after the first ones that fit, in the plans' order.
void skipPastTheBounds(ImportDockPlans& plans, std::size_t currentDocks);
// The review's sentence on how many of the backup's docks can come in, and on those that open only in
// part; none when all of them come in whole.
std::optional<std::string> importRoomSentence(const ImportDockPlans& plans, std::size_t currentDocks);
// Why the plans cannot be imported as they are; none when they fit.
std::optional<std::string> importBoundProblem(const ImportBounds& bounds);

// ---- Error texts ----

// What the wizard shows for a failed reading or import: the error's own sentence, or for a
// decoding error its reason, place and the decoder's description.
std::string importErrorMessage(const std::exception& error);
// The reason, then " at " and the dotted path when it is not empty, then ". " and the description.
std::string decodingErrorMessage(const std::string& reason, const std::vector<std::string>& codingPath,
                                 const std::string& description);

}  // namespace wharfside
