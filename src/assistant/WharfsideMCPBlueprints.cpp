// Blueprints: a dock written out as a portable description, a new dock made from one, and the
// suggested dock of the layout recommendation.

#include <QString>
#include <algorithm>
#include <limits>
#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPDockSettings.h"
#include "assistant/WharfsideMCPValidation.h"
#include "assistant/WharfsideMCPWidgets.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/window/CustomWindow.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/JsonText.h"

namespace wharfside {

using bridge::JSONValue;
using namespace assistant;

namespace {

// Written by blueprint() and compared exactly by blueprintItems(), so changing it makes the import
// refuse every blueprint exported before. The error text in blueprintItems() spells the name out
// again and has to change with it.
constexpr const char* kFormat = "wharfside-mcp-v4";
// Inclusive: 200 entries pass and 201 are refused, before one of them is built. The error text
// below repeats the number.
constexpr std::size_t kMaxItems = 200;

// The key under which an exported widget of a type this version cannot read names the kept widget.
constexpr const char* kSourceKey = "source_item_id";

// An entry marked as a widget this version cannot read.
bool isUnreadEntry(const JSONValue::Object& entry) {
    // A missing key and an explicit true both mean an ordinary entry, so blueprints need the mark
    // only on the exceptions.
    const JSONValue* readable = memberOf(entry, "readable");
    return readable && readable->boolValue() == false;
}

// Export and recommendation both wrap their result here, so both write exactly the four keys that
// blueprintItems() accepts.
JSONValue blueprint(JSONValue settings, JSONValue::Array items) {
    return JSONValue::object({{"format", JSONValue::string(kFormat)},
                              {"version", JSONValue::number(1)},
                              {"settings", std::move(settings)},
                              {"items", JSONValue::array(std::move(items))}});
}

// The entries of a blueprint of the one format and version, with at most 200 items.
const JSONValue::Array& blueprintItems(const JSONValue::Object& blueprint) {
    static const std::set<std::string> keys = {"format", "version", "settings", "items"};
    const auto failFormat = [] {
        throw MCPHostError::invalidArgument(
            "Expected wharfside-mcp-v4 version 1 blueprint with at most 200 items");
    };
    // An unknown top-level key refuses the blueprint instead of being ignored: a misspelt
    // "setting" would otherwise import a dock without its settings and say nothing.
    for (const auto& [key, value] : blueprint)
        if (!keys.count(key)) failFormat();
    // "settings" is not looked at here, because it may be absent; importBlueprint() then takes an
    // empty object.
    const JSONValue* format = blueprint.count("format") ? &blueprint.at("format") : nullptr;
    const JSONValue* version = blueprint.count("version") ? &blueprint.at("version") : nullptr;
    const JSONValue* items = blueprint.count("items") ? &blueprint.at("items") : nullptr;
    // failFormat() throws, so each check may rely on the ones before it, and the null test has to
    // stay left of the dereference.
    if (!format || !format->stringValue() || *format->stringValue() != kFormat) failFormat();
    if (!version || !jsonTypeMatches("integer", *version) || *version->numberValue() != 1) failFormat();
    if (!items || !items->arrayValue() || items->arrayValue()->size() > kMaxItems) failFormat();
    // importBlueprint() dereferences objectValue() of each entry without asking again; this loop
    // is what makes that valid.
    for (const auto& entry : *items->arrayValue())
        if (!entry.objectValue()) failFormat();
    // The reference points into the caller's object, which must outlive its use.
    return *items->arrayValue();
}

}  // namespace

JSONValue WharfsideMCPAdapter::exportBlueprint(CustomWindow& window) const {
    // The last argument is at its maximum so that no size limit shortens the item list: a
    // blueprint has no cursor from which the rest could be read.
    const JSONValue dock = dockObject(window, ItemsPage{}, std::numeric_limits<std::size_t>::max());
    JSONValue::Object settings = *dock["settings"]->objectValue();
    // Which screen a dock hangs on means nothing in another setup. The flag for all screens is set
    // to false even when the source dock has it on, so an import starts out on one screen.
    settings.erase("attachedToScreen");
    settings.insert_or_assign("showOnAllScreens", JSONValue::boolean(false));

    JSONValue::Array items;
    for (const auto& entry : *dock["items"]->arrayValue()) {
        JSONValue::Object item = *entry.objectValue();
        if (isUnreadEntry(item)) {
            // Its settings are not known here and may hold secrets: the entry names the kept widget.
            item.insert_or_assign(kSourceKey, item.at("id"));
            // Erased only after the id was copied to the source key. Both keys must go, since
            // unreadSource() refuses an entry with any key beyond its four.
            item.erase("id");
            item.erase("name");
            items.push_back(JSONValue::object(item));
            continue;
        }
        // The import gives every element a fresh id, so the old one would only mislead. An unread
        // widget is the exception above, because its id is the way back to its settings.
        item.erase("id");
        if (const auto* kind = item.at("kind").stringValue(); kind && *kind == "widget") {
            item.erase("name");
            // What only the application sets stays out, so the blueprint imports as it is.
            const std::string type = *item.at("widget_type").stringValue();
            item.insert_or_assign("configuration", JSONValue::fromJson(withoutHostOwnedFields(
                                                       item.at("configuration").toJson(), type)));
        }
        items.push_back(JSONValue::object(item));
    }
    return blueprint(JSONValue::object(settings), std::move(items));
}

// Three outcomes: nothing for an ordinary entry, which the caller then builds itself; the id of
// the kept widget when it still exists; an exception for a malformed entry or a widget that is
// gone.
std::optional<Uuid> WharfsideMCPAdapter::unreadSource(const JSONValue::Object& entry) const {
    if (!isUnreadEntry(entry)) return std::nullopt;
    static const std::set<std::string> keys = {"kind", "widget_type", "readable", kSourceKey};
    const JSONValue* type = memberOf(entry, "widget_type");
    const JSONValue* kind = memberOf(entry, "kind");
    const JSONValue* source = memberOf(entry, kSourceKey);
    const auto sourceId =
        source && source->stringValue() ? Uuid::parse(*source->stringValue()) : std::nullopt;
    // The key set is exact, so an added "configuration" is refused rather than silently dropped. A
    // "source_item_id" that is no string or does not parse as a UUID ends here too, through the
    // empty sourceId.
    if (std::any_of(entry.begin(), entry.end(),
                    [](const auto& member) { return !keys.count(member.first); }) ||
        !kind || !kind->stringValue() || *kind->stringValue() != "widget" || !type || !type->stringValue() ||
        !sourceId)
        throw MCPHostError::invalidArgument(
            "An entry marked \"readable\": false holds only \"kind\" \"widget\", \"widget_type\" and the "
            "\"source_item_id\" of the widget it was exported from");
    // Id and type must both match, so an entry whose "widget_type" was edited finds nothing, even
    // while its widget still exists. All docks are searched, as the source need not be in a
    // particular one.
    for (const auto& window : requireDelegate().docks())
        if (window)
            for (const auto& unread : requireDelegate().unreadWidgets(window->dockState().id()))
                if (unread.id == *sourceId && unread.widgetIdentifier == *type->stringValue())
                    return sourceId;
    throw MCPHostError::invalidArgument(
        "This version of Wharfside cannot read widgets of the type \"" + *type->stringValue() +
        "\", and the widget this entry was exported from is gone, so its settings are not known; remove the "
        "entry to import the rest");
}

JSONValue WharfsideMCPAdapter::importBlueprint(const JSONValue& value) {
    // 1-4. The whole blueprint is checked before anything is made.
    const JSONValue::Object& object = requireObject(value);
    const JSONValue::Array& entries = blueprintItems(object);
    // Static, so the settings reference below never points into a temporary when the key is
    // absent.
    static const JSONValue none = JSONValue::object({});
    const JSONValue::Object& settings =
        requireObject(object.count("settings") ? object.at("settings") : none);
    // Checked here although applied only after createDock(): a bad field must fail while there is
    // no new dock to leave behind.
    validateSettingsPatch(settings, dockSettingsFields());

    // 5. Every entry is built, each under a fresh id; the first that fails ends the import. A widget
    // this version cannot read is copied from the dock it was exported from, after the element built
    // before it.
    std::vector<DockElement> elements;
    // Source widget and the built element it follows; no element means it stood before all built
    // ones. Entries A, U, V, B with U and V unread give the elements A, B and the pairs (U, A),
    // (V, A).
    std::vector<std::pair<Uuid, std::optional<Uuid>>> unread;
    for (const auto& entry : entries) {
        if (const auto source = unreadSource(*entry.objectValue())) {
            unread.emplace_back(*source,
                                elements.empty() ? std::nullopt : std::optional(elements.back().id()));
            continue;
        }
        elements.push_back(makeElement(*entry.objectValue(), nullptr));
    }

    // 6-10. Only now the dock.
    const auto window = createDock();
    applyDockSettingsPatch(settings, *window);
    const Uuid dock = window->dockState().id();
    // The elements go in before the copies, because each copy is placed by the id of an element
    // that must already be in the dock.
    requireDelegate().updateDockElements(std::move(elements), dock, false);
    for (const auto& [source, after] : unread) requireDelegate().copyUnreadWidget(source, dock, after);
    return dockObject(*window);
}

JSONValue WharfsideMCPAdapter::recommendLayout(const std::string& needs) const {
    if (characterCount(needs) > 4096)
        throw MCPHostError::invalidArgument("Describe needs in at most 4096 characters");
    const QString text = QString::fromStdString(needs).toLower();
    // Plain substring search in the lowered text, so the words must be written in lower case.
    // "code" also matches "decoder", and "develop" covers "developer" and "development".
    const auto mentions = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(word); });
    };

    std::string name = "Workspace";
    double iconSize = 45;
    bool autohide = false;
    std::vector<std::string> types = {"com.wharfside.widget.clock"};
    if (mentions({"focus", "study"})) {
        types.push_back("com.wharfside.widget.timer");
        name = "Focus";
    }
    // The tests are independent and the last match names the dock: "study and code" gives clock,
    // timer and cpu under the name "Development". "minimal" changes only size and hiding, and
    // keeps the name.
    if (mentions({"develop", "code"})) {
        types.push_back("com.wharfside.widget.cpu");
        name = "Development";
    }
    if (mentions({"minimal"})) {
        iconSize = 32;
        autohide = true;
    }

    // Types missing from the widget registry are left out, so the suggestion holds no widget that
    // could not be added; the list may end up empty.
    JSONValue::Array items;
    for (const auto& type : types)
        if (isOfferedWidget(widgets(), type))
            items.push_back(JSONValue::object(
                {{"kind", JSONValue::string("widget")}, {"widget_type", JSONValue::string(type)}}));
    const JSONValue settings = JSONValue::object({{"customName", JSONValue::string(name)},
                                                  {"iconSize", JSONValue::number(iconSize)},
                                                  {"layoutMode", JSONValue::string("dock")},
                                                  {"showDragIcon", JSONValue::boolean(true)},
                                                  {"autohideEnabled", JSONValue::boolean(autohide)},
                                                  {"hideOnFullscreen", JSONValue::boolean(true)},
                                                  {"backgroundOpacity", JSONValue::number(0.85)}});
    return JSONValue::object(
        {{"reasoning",
          JSONValue::string("Suggested from your stated needs only. Select installed applications with "
                            "find_applications and choose a display before applying.")},
         {"blueprint", blueprint(settings, std::move(items))}});
}

}  // namespace wharfside
