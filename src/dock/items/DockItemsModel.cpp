/*
 * Keeps items and widgets mixed in one list that is replaced as a whole, and picks out either kind
 * as fresh copies on request.
 */
#include "dock/items/DockItemsModel.h"

namespace wharfside {

DockItemsModel::DockItemsModel(std::vector<DockElement> elements, std::weak_ptr<CustomWindow> window,
                               QObject* parent)
    : QObject(parent), window(std::move(window)), elements_(std::move(elements)) {}

DockItemsModel::DockItemsModel(const std::vector<DockItem>& items, QObject* parent) : QObject(parent) {
    elements_.reserve(items.size());
    for (const auto& item : items) elements_.emplace_back(item);
}

void DockItemsModel::setElements(std::vector<DockElement> elements) {
    // The new list is in place before the signal goes out, so a view reading `elements()` from its
    // slot sees it. Storing an equal list still emits the signal but skips the callback.
    std::vector<DockElement> old = std::exchange(elements_, std::move(elements));
    emit elementsChanged();
    // The callback may replace the list again; compare before it runs.
    if (old != elements_ && itemsDidChange) itemsDidChange();
}

std::vector<DockItem> DockItemsModel::items() const {
    std::vector<DockItem> result;
    for (const auto& element : elements_)
        if (const auto* item = element.item()) result.push_back(*item);
    return result;
}

std::vector<AnyDockWidget> DockItemsModel::widgets() const {
    std::vector<AnyDockWidget> result;
    for (const auto& element : elements_)
        if (const auto* widget = element.widget()) result.push_back(*widget);
    return result;
}

}  // namespace wharfside
