// The dock tools and the JSON forms in which the host reports docks and their elements.

#include <algorithm>
#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPDockSettings.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockElement.h"
#include "model/DockLayoutBounds.h"
#include "model/DockState.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"
#include "platform/KeyboardShortcuts.h"

namespace wharfside {

using bridge::JSONValue;
using namespace assistant;

namespace {

// Keeps an absent value apart from an empty one: absent becomes JSON null, an empty string stays
// "".
JSONValue optionalText(const std::optional<std::string>& value) {
    return value ? JSONValue::string(*value) : JSONValue::null();
}

// The modifier mask of the classic key-event interface that stored shortcuts are reported in.
int carbonModifiers(const platform::ShortcutModifiers& modifiers) {
    // Each modifier sets its own bit, so the parts combine without overlap: command with shift
    // gives 0x100 | 0x200 = 0x300, reported as 768.
    return (modifiers.command ? 0x100 : 0) | (modifiers.shift ? 0x200 : 0) | (modifiers.option ? 0x800 : 0) |
           (modifiers.control ? 0x1000 : 0);
}

// Taken before a dock is created or duplicated, so that newDockWindow can tell the new dock from
// those already there. Empty entries in the window list are skipped.
std::set<Uuid> dockIds(const DockAppDelegate& delegate) {
    std::set<Uuid> ids;
    for (const auto& window : delegate.docks())
        if (window) ids.insert(window->dockState().id());
    return ids;
}

}  // namespace

// Null both when there is no dock context and when the context has no delegate yet, so callers
// have one case to test.
DockAppDelegate* WharfsideMCPAdapter::delegate() const {
    return c_.dock ? c_.dock->delegate : nullptr;
}

// For callers that cannot go on without a delegate: the missing one becomes an error for the
// assistant instead of a null pointer.
DockAppDelegate& WharfsideMCPAdapter::requireDelegate() const {
    DockAppDelegate* found = delegate();
    if (!found) throw MCPHostError::invalidArgument(kNotReady);
    return *found;
}

// An element is either a widget or an item, and the two forms share only id, kind and name. The
// widget branch returns early, so the code after it may dereference item() without a test.
JSONValue WharfsideMCPAdapter::itemObject(const DockElement& element) {
    if (const auto* widget = element.widget()) {
        // The bytes are kept in a local because the string_view passed to the parser only points
        // into them. Parsing makes the configuration a nested JSON value in the answer, not a
        // string holding JSON.
        const Bytes configuration = widget->encodeConfiguration();
        return JSONValue::object({{"id", JSONValue::string(widget->id().toString())},
                                  {"kind", JSONValue::string("widget")},
                                  {"widget_type", JSONValue::string(widget->metadata().identifier)},
                                  {"name", JSONValue::string(widget->metadata().displayName)},
                                  {"configuration", JSONValue::parse(std::string_view(
                                                        reinterpret_cast<const char*>(configuration.data()),
                                                        configuration.size()))}});
    }
    const DockItem& item = *element.item();
    // The folder test comes first, so an item of folder type is reported as a folder whatever
    // isApplication says. What is neither folder nor application counts as a file.
    const char* kind = item.type == DockItemType::folder ? "folder"
                       : item.isApplication()            ? "application"
                                                         : "file";
    // Two ways of saying "not set" occur here: the custom names become an empty string, while the
    // tint colour, icon id and bundle id become null.
    return JSONValue::object(
        {{"id", JSONValue::string(item.id.toString())},
         {"kind", JSONValue::string(kind)},
         // A file's bytes that are no text reach the assistant as U+FFFD: its answers are text.
         {"name", JSONValue::string(utf8TextOf(item.name))},
         {"path", JSONValue::string(utf8TextOf(item.path))},
         {"customDisplayName", JSONValue::string(item.customDisplayName.value_or(""))},
         {"customVisibleName", JSONValue::string(item.customVisibleName.value_or(""))},
         {"displayNameMode", JSONValue::string(std::string(toRaw(item.displayNameMode)))},
         {"iconTintColor", optionalText(item.iconTintColor)},
         {"alwaysDisplayName", JSONValue::boolean(item.alwaysDisplayName)},
         {"hideFileExtension", JSONValue::boolean(item.hideFileExtension)},
         {"customIconId",
          item.customIconId ? JSONValue::string(item.customIconId->toString()) : JSONValue::null()},
         {"folderOpenWithAppBundleID", optionalText(item.folderOpenWithAppBundleID)},
         {"folderBrowser", JSONValue::fromJson(encodeJson(item.folderBrowser))}});
}

// The identifier stands in for the name, as the stored record is all that is used here.
// "readable": false marks the entry; itemObject writes no such key, and this form has no
// configuration.
JSONValue WharfsideMCPAdapter::unreadWidgetObject(const DockAppDelegate::UnreadWidget& widget) {
    return JSONValue::object({{"id", JSONValue::string(widget.id.toString())},
                              {"kind", JSONValue::string("widget")},
                              {"widget_type", JSONValue::string(widget.widgetIdentifier)},
                              {"name", JSONValue::string(widget.widgetIdentifier)},
                              {"readable", JSONValue::boolean(false)}});
}

// Gives the dock's contents in display order, readable elements and unread widgets merged. Paging
// in dockObject relies on this order, because a cursor is the id of an entry in this list.
std::vector<WharfsideMCPAdapter::DockEntry> WharfsideMCPAdapter::dockEntries(const Uuid& dock) const {
    std::vector<DockEntry> entries;
    // Without an items model the list starts empty and can still receive unread widgets.
    if (const DockItemsModel* model = requireDelegate().itemsModel(dock))
        for (const auto& element : model->elements()) entries.push_back({element, std::nullopt});
    // Widgets of types this version cannot read, in their stored places: reachable by id, never
    // configured from here.
    for (auto& unread : requireDelegate().unreadWidgets(dock)) {
        // An unread widget without a predecessor goes to the front. The position is worked out
        // anew for each widget, since an insertion invalidates iterators into the vector.
        auto at = entries.begin();
        if (unread.after) {
            // The predecessor may be an element or an unread widget inserted earlier, as id()
            // covers both. If it is no longer in the dock, the search ends at the end of the list
            // and the widget is appended there.
            at = std::find_if(entries.begin(), entries.end(),
                              [&](const DockEntry& entry) { return entry.id() == *unread.after; });
            if (at != entries.end()) ++at;
        }
        // After the ones kept before it in the same place.
        while (at != entries.end() && at->unread) ++at;
        // With elements A and B and unread X and Y both stored after A, X lands between A and B. Y
        // then starts behind A, steps over X and is inserted before B, giving A, X, Y, B.
        entries.insert(at, DockEntry{std::nullopt, std::move(unread)});
    }
    return entries;
}

// An entry holds exactly one of the two: dockEntries fills either the element or the unread
// widget. Dereferencing unread without a test depends on that.
JSONValue WharfsideMCPAdapter::DockEntry::object() const {
    return element ? itemObject(*element) : unreadWidgetObject(*unread);
}

Uuid WharfsideMCPAdapter::DockEntry::id() const {
    return element ? element->id() : unread->id;
}

// With an ItemsPage as constructed there is no cursor and no limit, so the items start at the
// first one and only the budget can cut them short.
JSONValue WharfsideMCPAdapter::dockObject(CustomWindow& window) const {
    return dockObject(window, ItemsPage{});
}

// Builds the dock's full form and fills its item list as far as the page limit and the budget,
// counted in bytes of JSON text, allow. What does not fit is reachable through the cursor in the
// answer.
JSONValue WharfsideMCPAdapter::dockObject(CustomWindow& window, const ItemsPage& page,
                                          std::size_t budget) const {
    const DockState& state = window.dockState();
    const Rect frame = window.frame();
    // The coordinates are those of the window's frame, while mode, edge and screen come from the
    // model. A mode other than fixed is reported as floating.
    const JSONValue position = JSONValue::object(
        {{"mode", JSONValue::string(state.mode() == DockMode::fixed ? "fixed" : "floating")},
         {"edge", state.pinnedEdge() ? JSONValue::string(std::string(toRaw(*state.pinnedEdge())))
                                     : JSONValue::null()},
         {"screen_id", optionalText(state.screenId)},
         {"x", JSONValue::number(frame.origin.x)},
         {"y", JSONValue::number(frame.origin.y)}});

    // Keeps its default value when there is no shortcut service or when no shortcut is stored
    // under the dock's name for it.
    JSONValue hotkey;
    if (auto* shortcuts = c_.dock ? c_.dock->services.keyboardShortcuts : nullptr)
        if (const auto shortcut = shortcuts->shortcut(state.hotkeyShortcutName()))
            hotkey = JSONValue::object(
                {{"carbonKeyCode", JSONValue::number(shortcut->keyCode)},
                 {"carbonModifiers", JSONValue::number(carbonModifiers(shortcut->modifiers))}});

    // Built with an empty item list first, so that the size of everything else can be measured
    // before items are added.
    JSONValue::Object form = {
        {"id", JSONValue::string(state.id().toString())},
        {"settings", settingsSnapshot(window, dockSettingsFields())},
        {"position", position},
        {"hotkey", hotkey},
        {"screen_assignments", JSONValue::fromJson(encodeJson(state.screenAssignments()))},
        {"items", JSONValue::array({})}};

    const std::vector<DockEntry> entries = dockEntries(state.id());
    std::size_t first = 0;
    if (page.cursor) {
        // The cursor names the first item of the page itself, not the last one already read. If
        // that item has been removed, the call fails instead of starting at a guessed place, which
        // could repeat or skip items.
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const DockEntry& entry) { return entry.id() == *page.cursor; });
        if (found == entries.end())
            throw MCPHostError::invalidArgument(
                "The item the cursor names is no longer in the dock; read the dock again without a cursor");
        first = static_cast<std::size_t>(found - entries.begin());
    }
    // Every item while the answer has room, with room kept for the page's own two keys; one at least,
    // so that paging always moves on.
    constexpr std::size_t kPageKeys = 128;
    // Suppose the budget is 1000 and the form takes 700: used starts at 828. An item of 100 bytes
    // counts 101 with its separator and brings it to 929; a second one of 99 bytes would make
    // 1029, so the page ends and the cursor names that second item.
    std::size_t used = JSONValue::object(form).text().size() + kPageKeys;
    JSONValue::Array items;
    std::size_t next = first;
    for (; next < entries.size() && (!page.limit || items.size() < *page.limit); ++next) {
        JSONValue item = entries[next].object();
        const std::size_t size = item.text().size() + 1;
        // The test for an empty list lets the first item in even if it exceeds the budget. Without
        // it, one oversized item would give the same cursor again and again.
        if (!items.empty() && used + size > budget) break;
        used += size;
        items.push_back(std::move(item));
    }
    form["items"] = JSONValue::array(std::move(items));
    // The two paging keys appear if the caller asked for a page or if items were left out before
    // or after. A complete answer to a plain request has neither.
    if (page.requested || first > 0 || next < entries.size()) {
        form["item_count"] = JSONValue::number(static_cast<double>(entries.size()));
        // A null cursor tells the reader that the last item has been reached.
        form["next_items_cursor"] =
            next < entries.size() ? JSONValue::string(entries[next].id().toString()) : JSONValue::null();
    }
    return JSONValue::object(form);
}

// The short form counts unread widgets as well, so item_count agrees with the number of entries
// the full form pages through. A dock without an items model counts none of its own.
JSONValue WharfsideMCPAdapter::dockSummary(CustomWindow& window) const {
    const DockState& state = window.dockState();
    const DockItemsModel* model = requireDelegate().itemsModel(state.id());
    const std::size_t items =
        (model ? model->elements().size() : 0) + requireDelegate().unreadWidgets(state.id()).size();
    return JSONValue::object({{"id", JSONValue::string(state.id().toString())},
                              {"name", JSONValue::string(state.customName())},
                              {"item_count", JSONValue::number(static_cast<double>(items))}});
}

JSONValue WharfsideMCPAdapter::dockObjects(const std::vector<std::shared_ptr<CustomWindow>>& windows,
                                           bool summary) const {
    // The docks share one answer: a dock reached when it is nearly full shows its first items only.
    std::size_t budget = kAnswerBudget;
    JSONValue::Array docks;
    for (const auto& window : windows) {
        if (!window) continue;
        JSONValue dock = summary ? dockSummary(*window) : dockObject(*window, ItemsPage{}, budget);
        // The size is unsigned, so no more than the remainder may be taken off: with 50 left and a
        // dock of 80 bytes, 50 is subtracted and the budget stays at 0 instead of wrapping to a
        // huge number. Later docks then still show one item each, if they have one.
        budget -= std::min(budget, dock.text().size() + 1);
        docks.push_back(std::move(dock));
    }
    return JSONValue::array(std::move(docks));
}

// The answer has two shapes: a plain array of docks when no paging argument is given, otherwise an
// object with "docks" and "next_cursor".
JSONValue WharfsideMCPAdapter::listDocks(const JSONValue::Object& arguments) const {
    const auto docks = requireDelegate().docks();
    const auto member = [&](const char* key) { return memberOf(arguments, key); };
    // Without paging, the whole list as it always was.
    if (!member("limit") && !member("cursor") && !member("summary")) return dockObjects(docks, false);

    std::size_t first = 0;
    if (member("cursor")) {
        const Uuid cursor = requiredUUID(arguments, "cursor");
        // The list may hold empty pointers, so the window is tested before its id is read.
        const auto found = std::find_if(docks.begin(), docks.end(), [&](const auto& window) {
            return window && window->dockState().id() == cursor;
        });
        if (found == docks.end())
            throw MCPHostError::invalidArgument(
                "The dock the cursor names is gone; list again without a cursor");
        first = static_cast<std::size_t>(found - docks.begin());
    }
    const JSONValue* limit = member("limit");
    // Without a numeric limit the count is the length of the whole list, which no page can exceed.
    const std::size_t count =
        limit && limit->numberValue() ? static_cast<std::size_t>(*limit->numberValue()) : docks.size();
    const bool summary = member("summary") && member("summary")->boolValue().value_or(false);

    std::vector<std::shared_ptr<CustomWindow>> page;
    std::size_t at = first;
    // Empty entries are passed over without counting towards the limit. For A, empty, B, C and a
    // limit of 2, the page holds A and B and the cursor names C. The loop after it skips empty
    // entries, so the cursor is read from a real window or is null at the end.
    for (; at < docks.size() && page.size() < count; ++at)
        if (docks[at]) page.push_back(docks[at]);
    while (at < docks.size() && !docks[at]) ++at;
    return JSONValue::object(
        {{"docks", dockObjects(page, summary)},
         {"next_cursor", at < docks.size() ? JSONValue::string(docks[at]->dockState().id().toString())
                                           : JSONValue::null()}});
}

// A cursor or a numeric limit marks the page as requested, which makes dockObject add its paging
// keys even when all items fit.
WharfsideMCPAdapter::ItemsPage WharfsideMCPAdapter::itemsPage(const JSONValue::Object& arguments) {
    ItemsPage page;
    if (memberOf(arguments, "items_cursor")) {
        page.requested = true;
        page.cursor = requiredUUID(arguments, "items_cursor");
    }
    if (const JSONValue* limit = memberOf(arguments, "items_limit"); limit && limit->numberValue()) {
        page.requested = true;
        page.limit = static_cast<std::size_t>(*limit->numberValue());
    }
    return page;
}

// Returns the first window whose id is not in the earlier set, or null if there is none. Callers
// must therefore collect the ids before they ask the delegate for a new dock.
std::shared_ptr<CustomWindow> WharfsideMCPAdapter::newDockWindow(
    const std::vector<std::shared_ptr<CustomWindow>>& windows, const std::set<Uuid>& excluding) {
    for (const auto& window : windows)
        if (window && !excluding.count(window->dockState().id())) return window;
    return nullptr;
}

// The new window is found by comparing the docks before and after, since the result of
// createNewDock is not used. Room is checked first, so a full set of docks is answered with the
// sentence about the bound and not with a general failure.
std::shared_ptr<CustomWindow> WharfsideMCPAdapter::createDock() {
    if (requireDelegate().roomForDocks() == 0) throw MCPHostError::invalidArgument(dockBoundSentence());
    const std::set<Uuid> before = dockIds(requireDelegate());
    requireDelegate().createNewDock();
    auto created = newDockWindow(requireDelegate().docks(), before);
    if (!created) throw MCPHostError::invalidArgument("Dock creation failed");
    return created;
}

// Tools are told apart by name, and a name that matches none of the tests is handled as
// duplicating. A new tool needs its branch above that last part.
JSONValue WharfsideMCPAdapter::runDockTool(const std::string& name, const JSONValue::Object& arguments,
                                           const JSONValue& call, const bridge::MCPRequestContext& context) {
    // Static because settingsPatch returns a reference: the object that replaces missing settings
    // has to outlive the lambda's call. Leaving out "settings" thus means an empty patch.
    static const JSONValue missing = JSONValue::object({});
    const auto settingsPatch = [&]() -> const JSONValue::Object& {
        const auto found = arguments.find("settings");
        return requireObject(found == arguments.end() ? missing : found->second);
    };

    if (name == "wharfside_list_docks") return listDocks(arguments);
    if (name == "wharfside_get_dock") return dockObject(*dockWindow(arguments), itemsPage(arguments));
    if (name == "wharfside_create_dock") {
        const JSONValue::Object& patch = settingsPatch();
        // The fields are checked before the dock is made, so a patch with a bad value does not
        // leave a new dock behind. applyDockSettingsPatch repeats this check because it also
        // serves updates.
        validateSettingsPatch(patch, dockSettingsFields());
        const auto window = createDock();
        applyDockSettingsPatch(patch, *window);
        return dockObject(*window);
    }
    if (name == "wharfside_update_dock") {
        const auto window = dockWindow(arguments);
        applyDockSettingsPatch(settingsPatch(), *window);
        return dockObject(*window);
    }
    if (name == "wharfside_delete_dock") {
        // Called only for its refusal, so that consent is not asked for a dock that cannot be
        // found. The window is looked up again after the authorization, because the docks may have
        // changed by then.
        dockWindow(arguments);
        consent().authorize(name, call, context);
        const auto window = dockWindow(arguments);
        // The id is turned into text before the removal, so the answer does not read from a dock
        // that has been removed.
        const std::string id = window->dockState().id().toString();
        requireDelegate().removeDock(*window);
        return JSONValue::object({{"deleted", JSONValue::string(id)}});
    }
    // Duplicating.
    const auto source = dockWindow(arguments);
    if (requireDelegate().roomForDocks() == 0) throw MCPHostError::invalidArgument(dockBoundSentence());
    // Same method as in createDock: remember the ids, let the delegate add the copy, then look for
    // the id that was not there before.
    const std::set<Uuid> before = dockIds(requireDelegate());
    requireDelegate().duplicateDock(source->dockState().id());
    const auto copy = newDockWindow(requireDelegate().docks(), before);
    if (!copy) throw MCPHostError::invalidArgument("Dock could not be duplicated");
    return dockObject(*copy);
}

}  // namespace wharfside
