/*
 * Plans the import of a backup's docks: each one is compared with the current docks, and the
 * outcome becomes a plan that the wizard's steps read and edit. makeDockPlans fills in the match,
 * the counts, a first action and a free name. The options functions then change the action and the
 * name in place, and skipPastTheBounds may turn an action into a skip. The bounds, the sentences
 * and the summary are worked out anew from the plans on each call, so they must be asked for again
 * after an edit. An exact match stays out of the import whatever its action says, because
 * isImporting tests that flag first.
 */
#include "WharfsideImportDockPlan.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include "model/DockLayoutBounds.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace fs = std::filesystem;
using Action = WharfsideDockImportAction;
using Step = WharfsideImportWizardStep;
using DockConfiguration = DockDataV5::DockConfiguration;

std::string_view importActionLabel(Action action) {
    switch (action) {
        case Action::addNew:
            return "Import as New";
        case Action::replace:
            return "Replace Match";
        case Action::skip:
            return "Skip";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new action lacks a label.
    return {};
}

namespace {

QString lowerCased(const std::string& text) {
    // Goes through QString so that letters outside ASCII are lowered too; the bytes are read as
    // UTF-8.
    return QString::fromStdString(text).toLower();
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Taken literally: no "~" expansion, no lookup by application id. A check that fails counts as missing.
bool pathExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    // The overload with an error code reports a failed check instead of throwing, so one
    // unreadable path cannot stop the planning.
    return fs::exists(fs::path(path), error) && !error;
}

// The elements' counts of a plan: all, items, and items whose file is gone.
void countElements(const DockConfiguration& dock, WharfsideImportDockPlan& plan) {
    using Type = DockDataV5::DockItem::ItemType;
    plan.elementCount = static_cast<std::int64_t>(dock.elements.size());
    for (const auto& element : dock.elements) {
        const auto* item = element.item();
        // An element without an item is a widget. It is not counted here but falls out of the
        // subtraction below: 7 elements with 5 items leave 2 widgets.
        if (!item) continue;
        ++plan.itemCount;
        // A url item is not looked up on disk and so never counts as missing. An item of another
        // type with an empty path does count.
        if (item->type != Type::url && !pathExists(item->path)) ++plan.missingItemCount;
    }
    plan.widgetCount = plan.elementCount - plan.itemCount;
}

bool isIgnoredForComparison(std::string_view key) {
    // These names are dropped at each depth the normalizing walks through, including inside a
    // decoded widget configuration. Adding a name here makes docks that differ only in that member
    // exact matches, which are not imported.
    static constexpr std::string_view ignored[] = {"createdAt", "modifiedAt", "addedAt",
                                                   "lastUsed",  "usageCount", "positionPercentage"};
    return std::find(std::begin(ignored), std::end(ignored), key) != std::end(ignored);
}

// A widget's configuration bytes as the JSON object or array they encode, if they do.
std::optional<Json> decodedConfiguration(const Json& value) {
    // The value must be a string, since get_ref throws on any other type; the caller tests
    // is_string first.
    const auto bytes = base64Decode(value.get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    try {
        Json parsed =
            parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // A bare number or string does not count as decoded. The caller then compares the encoded
        // text itself, as it does when the bytes are not JSON.
        if (parsed.is_object() || parsed.is_array()) return parsed;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The dock as normalized JSON text, so that two docks can be compared as strings. None when
// encoding or writing fails, which configurationsMatch takes as different.
std::optional<std::string> comparisonText(const DockConfiguration& dock) {
    try {
        const Json normalized = normalizedComparisonValue(encodeJson(dock), std::nullopt);
        if (!normalized.is_object()) return std::nullopt;
        return writeJson(normalized);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Json normalizedComparisonValue(const Json& value, const std::optional<std::string_view>& key) {
    // Null is the sign for "leave this member out": the object branch below drops members that
    // come back null.
    if (key && isIgnoredForComparison(*key)) return nullptr;
    // Decoding first lets two encodings of the same configuration compare equal. The decoded value
    // is normalized as a new root, without a key. Text that does not decode falls through to the
    // end and is compared unchanged.
    if (key && *key == "configurationData" && value.is_string())
        if (auto decoded = decodedConfiguration(value))
            return normalizedComparisonValue(*decoded, std::nullopt);
    if (key && *key == "coordinates" && value.is_object()) {
        // Positions differ by fractions of a point between saves of the same dock.
        Json result = Json::object();
        // Rounds down, so 10.2 and 10.9 both become 10, while 9.9 becomes 9 and -0.5 becomes -1.
        // Whole numbers are turned into doubles as well, so that 10 and 10.4 give the same text.
        // Members that are not numbers are copied without further normalizing.
        for (const auto& [name, member] : value.items())
            result[name] = member.is_number() ? Json(std::floor(member.get<double>())) : member;
        return result;
    }
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto& [name, member] : value.items()) {
            Json normalized = normalizedComparisonValue(member, std::string_view(name));
            // A member that is null in the dock itself is dropped too, so a null member and an
            // absent one compare equal.
            if (!normalized.is_null()) result[name] = std::move(normalized);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        // Null elements stay, unlike null members: [1, null] and [1] remain different, and so does
        // the same content in another order.
        for (const auto& element : value) result.push_back(normalizedComparisonValue(element, std::nullopt));
        return result;
    }
    return value;
}

bool configurationsMatch(const DockConfiguration& backup, const DockConfiguration& current) {
    const auto a = comparisonText(backup);
    const auto b = comparisonText(current);
    // Both texts must exist. Two docks that both fail to encode are not a match, so neither is
    // passed over as already present.
    return a && b && *a == *b;
}

std::string uniqueImportName(const std::string& name, std::set<std::string>& usedNames) {
    std::string base = QString::fromStdString(name).trimmed().toStdString();
    if (base.empty()) base = "Imported Dock";
    std::string candidate = base;
    if (usedNames.count(candidate)) {
        const std::string imported = base + " (Imported)";
        candidate = imported;
        // Ends because the set is finite and each number gives a new candidate.
        for (int number = 2; usedNames.count(candidate); ++number)
            candidate = imported + " " + std::to_string(number);
    }
    // Recording the name keeps later calls with the same set apart: from an empty set, two docks
    // named "Work" become "Work" and "Work (Imported)".
    usedNames.insert(candidate);
    return candidate;
}

std::string uniqueImportName(const std::string& name, const std::vector<std::string>& existingNames) {
    // The set is a local copy, so two calls with the same list and name give the same result. To
    // name several docks in a row, use the overload that takes the set.
    std::set<std::string> used(existingNames.begin(), existingNames.end());
    return uniqueImportName(name, used);
}

ImportDockPlans makeDockPlans(const DockDataV5& backup, const ImportPlanningDocks& current) {
    // Dock ids are unique among the current docks; should two share one, the first stands for both,
    // as with names.
    std::map<Uuid, const DockConfiguration*> byId;
    std::map<QString, const DockConfiguration*> byName;
    std::set<std::string> usedNames;
    // Names of windows and of stored docks both count as taken, so a new dock repeats neither. The
    // set is case-sensitive, whereas the matching by name below ignores case.
    for (const auto& window : current.windows) usedNames.insert(window.name);
    for (const auto& dock : current.docks) {
        // The maps point into current.docks and serve only within this call. The plans receive
        // copies of the id and the name, so they do not depend on that list afterwards.
        byId.emplace(dock.id, &dock);
        byName.emplace(lowerCased(dock.metadata.name), &dock);
        usedNames.insert(dock.metadata.name);
    }

    ImportDockPlans plans;
    for (const auto& dock : backup.docks) {
        WharfsideImportDockPlan plan;
        plan.id = dock.id;
        plan.sourceDockID = dock.id;
        plan.originalName = dock.metadata.name;
        countElements(dock, plan);

        // The id decides before the name. A dock renamed since the backup is still found by its
        // id, and the name is tried only when no current dock has that id.
        const DockConfiguration* match = nullptr;
        if (const auto found = byId.find(dock.id); found != byId.end())
            match = found->second;
        else if (const auto named = byName.find(lowerCased(dock.metadata.name)); named != byName.end())
            match = named->second;
        const auto& windows = current.windows;
        // The windows are searched in the same order, id before name, but the result is used only
        // when no stored dock matched.
        auto window =
            std::find_if(windows.begin(), windows.end(),
                         [&](const BackupApplication::ShownDock& shown) { return shown.id == dock.id; });
        if (window == windows.end())
            window =
                std::find_if(windows.begin(), windows.end(), [&](const BackupApplication::ShownDock& shown) {
                    return sameIgnoringCase(shown.name, dock.metadata.name);
                });

        if (match) {
            plan.replacementDockID = match->id;
            plan.replacementDockName = match->metadata.name;
        } else if (window != windows.end()) {
            plan.replacementDockID = window->id;
            plan.replacementDockName = window->name;
        }
        // Only a stored dock can be an exact match. A window supplies just an id and a name here,
        // so there is no configuration to compare.
        plan.isExactMatch = match && configurationsMatch(dock, *match);
        // Every backup dock takes its name before the next one is named, exact matches included.
        plan.importName = uniqueImportName(dock.metadata.name, usedNames);
        // A changed dock starts as a new one even when it has a match, so replacing a dock always
        // takes a later choice.
        plan.action = plan.isExactMatch ? Action::skip : Action::addNew;
        plans.push_back(std::move(plan));
    }

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(plans.begin(), plans.end(),
                     [&collator](const WharfsideImportDockPlan& a, const WharfsideImportDockPlan& b) {
                         // The group is compared before the name, so every changed plan comes
                         // before every exact match.
                         if (a.isExactMatch != b.isExactMatch) return !a.isExactMatch;
                         // Names that the collation holds equal, such as those differing only in
                         // case, keep their backup order through the stable sort.
                         return collator.compare(QString::fromStdString(a.originalName),
                                                 QString::fromStdString(b.originalName)) < 0;
                     });
    return plans;
}

ImportDockPlans changedPlans(const ImportDockPlans& plans) {
    // Holds copies: editing a plan in the result does not change the list it was taken from.
    ImportDockPlans result;
    std::copy_if(plans.begin(), plans.end(), std::back_inserter(result),
                 [](const WharfsideImportDockPlan& plan) { return !plan.isExactMatch; });
    return result;
}

ImportDockPlans exactMatchPlans(const ImportDockPlans& plans) {
    ImportDockPlans result;
    std::copy_if(plans.begin(), plans.end(), std::back_inserter(result),
                 [](const WharfsideImportDockPlan& plan) { return plan.isExactMatch; });
    return result;
}

// ---- Steps ----

std::optional<Step> wizardStep(int rawValue) {
    // The range mirrors the enumerators' values. A step added to the enum needs this limit raised,
    // or nextStep will never reach it.
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<Step>(rawValue);
}

Step nextStep(Step step) {
    // From confirm the value would be 4, which is no step, so the step itself comes back.
    // previousStep does the same with -1 at file.
    return wizardStep(static_cast<int>(step) + 1).value_or(step);
}

Step previousStep(Step step) {
    return wizardStep(static_cast<int>(step) - 1).value_or(step);
}

bool canContinue(Step step, bool hasPreview, const ImportDockPlans& plans) {
    switch (step) {
        case Step::file:
            return hasPreview;
        case Step::review:
            // The actions do not matter yet: a changed plan that is set to skip still lets the
            // wizard go on from here, but not from the options step.
            return std::any_of(plans.begin(), plans.end(),
                               [](const WharfsideImportDockPlan& plan) { return !plan.isExactMatch; });
        case Step::options:
            return std::any_of(plans.begin(), plans.end(),
                               [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
        case Step::confirm:
            return false;
    }
    return false;
}

// ---- Options ----

void setActionForChangedPlans(ImportDockPlans& plans, Action action,
                              const std::vector<std::string>& windowDockNames) {
    // Runs by index because addNew looks back at the plans before the current one.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        auto& plan = plans[i];
        if (plan.isExactMatch) continue;
        switch (action) {
            case Action::replace:
                // This continue goes on to the next plan, so a plan without a match keeps the
                // action and name it had.
                if (!plan.replacementDockID) continue;
                plan.action = Action::replace;
                plan.importName = plan.replacementDockName.value_or(plan.originalName);
                break;
            case Action::skip:
                plan.action = Action::skip;
                break;
            case Action::addNew: {
                plan.action = Action::addNew;
                // Built afresh for each plan, so names that plans held before this call do not
                // block it. With a window "Work" and two backup docks "Work", the first becomes
                // "Work (Imported)" and the second "Work (Imported) 2".
                std::set<std::string> used(windowDockNames.begin(), windowDockNames.end());
                // Only earlier plans are consulted, since the later ones get their names when
                // their turn comes. An earlier exact match is not importing and reserves no name.
                for (std::size_t j = 0; j < i; ++j)
                    if (plans[j].isImporting()) used.insert(plans[j].importName);
                plan.importName = uniqueImportName(plan.originalName, used);
                break;
            }
        }
    }
}

void replaceChangedMatches(ImportDockPlans& plans) {
    // The list of names can stay empty because only addNew reads it.
    setActionForChangedPlans(plans, Action::replace, {});
}

void setAction(WharfsideImportDockPlan& plan, Action action) {
    plan.action = action;
    switch (action) {
        case Action::addNew:
            // A name that was only the matched dock's is no name for a new dock beside it.
            if (plan.replacementDockName && plan.importName == *plan.replacementDockName)
                plan.importName = plan.originalName + " (Imported)";
            break;
        case Action::replace:
            // Without a matched dock the original name stands in, and addsDock then counts the
            // plan as a new dock.
            plan.importName = plan.replacementDockName.value_or(plan.originalName);
            break;
        // The name is left alone, so a return to addNew finds it again, unless it is the matched
        // dock's name, which is changed there.
        case Action::skip:
            break;
    }
}

namespace {

bool isOversized(const WharfsideImportDockPlan& plan) {
    // A dock with exactly the maximum number of elements is not oversized.
    return plan.elementCount > static_cast<std::int64_t>(kMaximumElementsPerDock);
}

// A replacement takes the place of the dock it replaces; everything else imported is a new dock.
bool addsDock(const WharfsideImportDockPlan& plan) {
    // The action alone does not decide: a replace without a matched dock has no place to take
    // over, so it uses up room like a new dock.
    return plan.isImporting() &&
           !(plan.action == WharfsideDockImportAction::replace && plan.hasReplacement());
}

std::string countedDocks(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " dock" : " docks");
}

}  // namespace

ImportBounds importBounds(const ImportDockPlans& plans, std::size_t currentDocks) {
    ImportBounds bounds;
    // Compared before subtracting, because the counts are unsigned: with more docks than the
    // maximum, the difference would wrap to a huge number instead of giving no room.
    bounds.room = currentDocks >= kMaximumDocks ? 0 : kMaximumDocks - currentDocks;
    for (const auto& plan : plans)
        if (addsDock(plan)) ++bounds.adding;
    return bounds;
}

void skipPastTheBounds(ImportDockPlans& plans, std::size_t currentDocks) {
    std::size_t room = currentDocks >= kMaximumDocks ? 0 : kMaximumDocks - currentDocks;
    for (auto& plan : plans) {
        // Replacements, skipped plans and exact matches pass through without using room. With room
        // for 2 and new docks A, B and C, in that order, C is skipped. Afterwards importBounds
        // with the same currentDocks fits.
        if (!addsDock(plan)) continue;
        if (room == 0)
            plan.action = WharfsideDockImportAction::skip;
        else
            --room;
    }
}

std::optional<std::string> importRoomSentence(const ImportDockPlans& plans, std::size_t currentDocks) {
    const std::size_t room = currentDocks >= kMaximumDocks ? 0 : kMaximumDocks - currentDocks;
    std::size_t changed = 0;
    std::vector<std::string> oversized;
    for (const auto& plan : plans) {
        if (plan.isExactMatch) continue;
        // Counts every changed plan whatever its action, so the sentence speaks of what the backup
        // holds and not of the choices made so far.
        ++changed;
        if (isOversized(plan)) oversized.push_back(plan.originalName);
    }
    std::string text;
    // With room for 3 and 5 changed docks, the text says that up to 3 docks of the backup's 5 can
    // come in. When the counts are equal, nothing is said.
    if (changed > room)
        text = "Wharfside holds at most " + std::to_string(kMaximumDocks) + " docks and has " +
               std::to_string(currentDocks) + ": " +
               (room == 0 ? "no new dock can come in, only replacements of docks it has."
                          : "up to " + countedDocks(room) + " of the backup's " + std::to_string(changed) +
                                " can come in as new docks; the others are skipped.");
    // One sentence for each oversized dock, also when there is room for all of them. The explicit
    // std::string makes the first plus join strings; two character pointers cannot be added.
    for (const auto& name : oversized)
        text += (text.empty() ? "" : " ") + std::string("The dock \"") + name + "\" holds more than the " +
                std::to_string(kMaximumElementsPerDock) +
                " items and widgets a dock takes: its first ones open, and the rest stay in the dock "
                "configuration file until it has room.";
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> importBoundProblem(const ImportBounds& bounds) {
    // The same limit as ImportBounds::fits: adding exactly as many docks as there is room for is
    // no problem.
    if (bounds.adding > bounds.room)
        return "These choices add " + countedDocks(bounds.adding) + ", but only " +
               countedDocks(bounds.room) + " more can come in: Wharfside holds at most " +
               std::to_string(kMaximumDocks) + ". Skip some, or replace docks you have.";
    return std::nullopt;
}

ImportSummary importSummary(const ImportDockPlans& plans) {
    ImportSummary summary;
    for (const auto& plan : plans) {
        if (plan.isExactMatch) {
            ++summary.exactMatches;
            // Leaves the action uncounted, so each plan falls under one heading only: an exact
            // match, whose planned action is skip, does not raise the skipped count as well.
            continue;
        }
        switch (plan.action) {
            case Action::addNew:
                ++summary.added;
                break;
            case Action::replace:
                ++summary.replaced;
                break;
            case Action::skip:
                ++summary.skipped;
                break;
        }
        // Missing files matter only for docks that come in, so those of skipped docks are left
        // out.
        if (plan.isImporting()) summary.missingReferences += plan.missingItemCount;
    }
    return summary;
}

// ---- Error texts ----

std::string decodingErrorMessage(const std::string& reason, const std::vector<std::string>& codingPath,
                                 const std::string& description) {
    std::string path;
    // The separator goes before each key but the first: "docks", "0" and "name" give
    // "docks.0.name".
    for (const auto& key : codingPath) path += (path.empty() ? "" : ".") + key;
    std::string text = reason;
    if (!path.empty()) text += " at " + path;
    return text + ". " + description;
}

std::string importErrorMessage(const std::exception& error) {
    // The cast sees the error's real type only if the caller passes the caught object by
    // reference; a copy made as std::exception would lose the kind and the path.
    if (const auto* decoding = dynamic_cast<const DecodeError*>(&error)) {
        std::string reason;
        switch (decoding->kind()) {
            case DecodeError::Kind::TypeMismatch:
                reason = "A field has the wrong type";
                break;
            case DecodeError::Kind::ValueNotFound:
                reason = "A required value is missing";
                break;
            case DecodeError::Kind::KeyNotFound:
                reason = "Missing field '" + decoding->subject() + "'";
                break;
            case DecodeError::Kind::DataCorrupted:
                reason = "Data is corrupted";
                break;
        }
        return decodingErrorMessage(reason, decoding->codingPath(), decoding->description());
    }
    return error.what();
}

}  // namespace wharfside
