/*
 * Keeps side tables, keyed by dock or element id, of stored data that the live model cannot carry.
 * Loading fills them, lookups add a default entry for ids not seen before or report that there is
 * none, and the final pruning drops entries whose ids are gone. References and pointers handed out
 * point into these tables, so they must not be used after their entry is removed.
 */
#include "StoredDockRecords.h"

#include <algorithm>

#include "platform/FileCallPath.h"

namespace wharfside {

void StoredDockRecords::rememberLoaded(const DockDataV5& data) {
    for (const auto& dock : data.docks) {
        createdAt_[dock.id] = dock.metadata.createdAt;
        written_[dock.id] = dock;
        // Items and widgets are keyed by element id alone, without the dock, so when an id occurs
        // twice the later element wins.
        for (const auto& element : dock.elements) {
            if (const auto* item = element.item()) {
                std::optional<std::string> unparsed;
                if (item->customIconId && !Uuid::parse(*item->customIconId)) unparsed = item->customIconId;
                std::optional<std::string> unusable;
                if (platform::holdsNul(item->path)) unusable = item->path;
                items_[item->id] = {item->type, item->metadata, std::move(unparsed), std::move(unusable)};
            } else if (const auto* widget = element.widget())
                widgets_[widget->id] = *widget;
        }
    }
}

Date StoredDockRecords::createdAt(const Uuid& dock, Date now) {
    // An existing date is left alone; now is used only for the first insertion.
    return createdAt_.try_emplace(dock, now).first->second;
}

const StoredDockRecords::ItemRecord& StoredDockRecords::item(const Uuid& id, Date now) {
    return items_
        .try_emplace(id, ItemRecord{DockDataV5::DockItem::ItemType::application,
                                    {now, std::nullopt, 0},
                                    std::nullopt,
                                    std::nullopt})
        .first->second;
}

const DockDataV5::WidgetData* StoredDockRecords::widget(const Uuid& id) const {
    const auto found = widgets_.find(id);
    return found == widgets_.end() ? nullptr : &found->second;
}

void StoredDockRecords::keepUnrestorableElement(const Uuid& dock, KeptElement element) {
    auto& kept = kept_[dock];
    // Elements without an id never match, so each of them is appended, even if the same data was
    // kept before.
    const auto same = std::find_if(kept.begin(), kept.end(), [&element](const KeptElement& earlier) {
        return element.data.id() && earlier.data.id() == element.data.id();
    });
    // Replacing in place keeps the element's position in the stored order.
    if (same != kept.end())
        *same = std::move(element);
    else
        kept.push_back(std::move(element));
}

const std::vector<StoredDockRecords::KeptElement>& StoredDockRecords::keptElements(const Uuid& dock) const {
    // Static, so the returned reference stays valid for a dock that has no entry.
    static const std::vector<KeptElement> none;
    const auto found = kept_.find(dock);
    return found == kept_.end() ? none : found->second;
}

bool StoredDockRecords::forgetUnrestorableElement(const Uuid& dock, const Uuid& element) {
    const auto found = kept_.find(dock);
    if (found == kept_.end()) return false;
    // True only if something was removed; the dock's entry stays even when its list becomes empty.
    return std::erase_if(found->second, [&](const KeptElement& kept) { return kept.data.id() == element; }) >
           0;
}

const DockDataV5::DockConfiguration* StoredDockRecords::lastWritten(const Uuid& dock) const {
    const auto found = written_.find(dock);
    return found == written_.end() ? nullptr : &found->second;
}

// Dates, kept elements and written forms follow the dock ids; items and widgets follow the element
// ids. A kept element therefore lasts as long as its dock, even if its own id is not among the
// elements.
void StoredDockRecords::retainOnly(const std::set<Uuid>& docks, const std::set<Uuid>& elements) {
    std::erase_if(createdAt_, [&](const auto& entry) { return !docks.contains(entry.first); });
    std::erase_if(kept_, [&](const auto& entry) { return !docks.contains(entry.first); });
    std::erase_if(written_, [&](const auto& entry) { return !docks.contains(entry.first); });
    std::erase_if(items_, [&](const auto& entry) { return !elements.contains(entry.first); });
    std::erase_if(widgets_, [&](const auto& entry) { return !elements.contains(entry.first); });
}

}  // namespace wharfside
