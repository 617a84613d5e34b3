// The item tools: the widget list and the changes of what a dock holds. Each change hands the
// dock's whole new element list to the application delegate in one step and answers with the element
// it changed and the dock's summary.

#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPValidation.h"
#include "assistant/WharfsideMCPWidgets.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockElement.h"
#include "model/DockLayoutBounds.h"
#include "model/DockState.h"

namespace wharfside {

using bridge::JSONValue;
using namespace assistant;

namespace {

std::vector<DockElement> elementsOf(const DockAppDelegate& delegate, const Uuid& dock) {
    const DockItemsModel* model = delegate.itemsModel(dock);
    return model ? model->elements() : std::vector<DockElement>{};
}

const JSONValue& requiredMember(const JSONValue::Object& arguments, const char* key) {
    static const JSONValue missing;
    const JSONValue* found = memberOf(arguments, key);
    return found ? *found : missing;
}

// The elements in the order of the ids, when the ids name each of them exactly once; ids of `unread`
// widgets may stand among them.
std::vector<DockElement> reordered(const std::vector<DockElement>& elements, const JSONValue& ids,
                                   const std::set<Uuid>& unread) {
    const auto* strings = ids.arrayValue();
    if (!strings ||
        std::any_of(strings->begin(), strings->end(), [](const JSONValue& v) { return !v.stringValue(); }))
        throw MCPHostError::invalidArgument("item_ids must be an array of UUIDs");
    std::vector<Uuid> order;
    std::size_t named = 0;
    for (const auto& text : *strings)
        if (const auto id = Uuid::parse(*text.stringValue())) {
            ++named;
            if (!unread.contains(*id)) order.push_back(*id);
        }
    std::set<Uuid> wanted(order.begin(), order.end());
    std::set<Uuid> present;
    for (const auto& element : elements) present.insert(element.id());
    if (named != strings->size() || order.size() != elements.size() || wanted.size() != order.size() ||
        wanted != present)
        throw MCPHostError::invalidArgument("item_ids must contain each existing item exactly once");
    std::vector<DockElement> result;
    for (const auto& id : order)
        result.push_back(
            *std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id() == id; }));
    return result;
}

}  // namespace

JSONValue WharfsideMCPAdapter::listWidgets() const {
    return widgetDescriptors(widgets());
}

JSONValue WharfsideMCPAdapter::runItemTool(const std::string& name, const JSONValue::Object& arguments,
                                           const JSONValue& call, const bridge::MCPRequestContext& context) {
    const auto window = dockWindow(arguments);
    const Uuid dock = window->dockState().id();
    const auto unreadType = [&](const Uuid& id) -> std::optional<std::string> {
        for (const auto& unread : requireDelegate().unreadWidgets(dock))
            if (unread.id == id) return unread.widgetIdentifier;
        return std::nullopt;
    };
    // A change answers with what it changed and the dock's summary, never the whole dock, so that a
    // dock of any size is answered.
    const auto answer = [&](const char* key, JSONValue value) {
        return JSONValue::object({{"dock", dockSummary(*window)}, {key, std::move(value)}});
    };
    std::vector<DockElement> elements;

    if (name == "wharfside_add_item") {
        if (requireDelegate().roomForElements(dock) == 0)
            throw MCPHostError::invalidArgument(elementBoundSentence(window->dockState().customName()));
        elements = elementsOf(requireDelegate(), dock);
        const auto index = arguments.find("index");
        const std::size_t position =
            insertionIndex(index == arguments.end() ? nullptr : &index->second, elements.size());
        DockElement element = makeElement(requireObject(requiredMember(arguments, "item")), nullptr);
        const JSONValue added = itemObject(element);
        elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position), std::move(element));
        requireDelegate().updateDockElements(std::move(elements), dock, false);
        return answer("item", added);
    }
    if (name == "wharfside_update_item") {
        const Uuid id = requiredUUID(arguments, "item_id");
        elements = elementsOf(requireDelegate(), dock);
        const auto found =
            std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id() == id; });
        if (found == elements.end()) {
            if (const auto type = unreadType(id))
                throw MCPHostError::invalidArgument(
                    "This version of Wharfside cannot read widgets of the type \"" + *type +
                    "\"; such a widget can only be removed");
            throw MCPHostError::invalidArgument("Item not found");
        }
        *found = makeElement(requireObject(requiredMember(arguments, "item")), &*found);
        const JSONValue updated = itemObject(*found);
        requireDelegate().updateDockElements(std::move(elements), dock, false);
        return answer("item", updated);
    }
    if (name == "wharfside_remove_item") {
        const Uuid id = requiredUUID(arguments, "item_id");
        // Asked before the lookup, so that the user sees the call whatever it names.
        consent().authorize(name, call, context);
        if (unreadType(id)) {
            requireDelegate().removeUnreadWidget(dock, id);
            return answer("removed", JSONValue::string(id.toString()));
        }
        elements = elementsOf(requireDelegate(), dock);
        const auto kept =
            std::remove_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id() == id; });
        if (kept == elements.end()) throw MCPHostError::invalidArgument("Item not found");
        elements.erase(kept, elements.end());
        requireDelegate().updateDockElements(std::move(elements), dock, false);
        return answer("removed", JSONValue::string(id.toString()));
    }
    // Widgets this version cannot read keep their stored places: naming them in the order is allowed,
    // and changes nothing.
    std::set<Uuid> unread;
    for (const auto& widget : requireDelegate().unreadWidgets(dock)) unread.insert(widget.id);
    elements = reordered(elementsOf(requireDelegate(), dock), requiredMember(arguments, "item_ids"), unread);
    requireDelegate().updateDockElements(std::move(elements), dock, false);
    return JSONValue::object({{"dock", dockSummary(*window)}});
}

}  // namespace wharfside
