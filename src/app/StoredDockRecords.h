#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/DockDataV5.h"
#include "platform/Uuid.h"

namespace wharfside {

// What the stored configuration holds that the live docks do not: a dock's creation date, an
// item's stored type (file, url) and metadata, the last stored form of each widget, and elements
// that could not be rebuilt at all (widgets no factory knows, elements that did not read). Kept from
// the load and from earlier saves, so that every save writes them back as they were. Main thread only.
class StoredDockRecords {
  public:
    struct ItemRecord {
        DockDataV5::DockItem::ItemType type = DockDataV5::DockItem::ItemType::application;
        DockDataV5::DockItem::ItemMetadata metadata;
        // A stored custom icon reference that is no UUID: the live item cannot hold it, the file keeps it.
        std::optional<std::string> unparsedCustomIconId;
        // A stored path holding a NUL byte: it names no file, so the live item has none, and the
        // file keeps the text as stored.
        std::optional<std::string> unusablePath;
    };
    // A stored element that cannot be rebuilt, with the id of the nearest rebuilt element stored
    // before it (none at the front of the dock).
    struct KeptElement {
        DockDataV5::DockElementData data;
        std::optional<Uuid> after;
    };

    void clear() { *this = StoredDockRecords(); }
    // Everything of the loaded docks; widgets are kept only when `keepWidget` is called for them.
    void rememberLoaded(const DockDataV5& data);

    // The dock's creation date; a dock seen for the first time is created now.
    Date createdAt(const Uuid& dock, Date now);
    // The item's stored type and metadata; an item seen for the first time is added now.
    const ItemRecord& item(const Uuid& id, Date now);
    // The last form of a widget that was written or read.
    void rememberWidget(const DockDataV5::WidgetData& data) { widgets_[data.id] = data; }
    const DockDataV5::WidgetData* widget(const Uuid& id) const;
    // Once per element id: a later keep of the same element replaces the earlier one.
    void keepUnrestorableElement(const Uuid& dock, KeptElement element);
    // A dock loaded again brings its kept elements again: the ones from before are dropped first.
    void forgetUnrestorableElements(const Uuid& dock) { kept_.erase(dock); }
    // In their stored order.
    const std::vector<KeptElement>& keptElements(const Uuid& dock) const;
    // Drops the dock's kept element of this id; whether it held one.
    bool forgetUnrestorableElement(const Uuid& dock, const Uuid& element);

    // The dock as it was last written; a dock that has not changed since keeps its modification date.
    const DockDataV5::DockConfiguration* lastWritten(const Uuid& dock) const;
    void rememberWritten(const DockDataV5::DockConfiguration& dock) { written_[dock.id] = dock; }

    // Forgets what belongs to docks, items and widgets that are gone.
    void retainOnly(const std::set<Uuid>& docks, const std::set<Uuid>& elements);

  private:
    std::map<Uuid, Date> createdAt_;
    std::map<Uuid, ItemRecord> items_;
    std::map<Uuid, DockDataV5::WidgetData> widgets_;
    std::map<Uuid, std::vector<KeptElement>> kept_;
    std::map<Uuid, DockDataV5::DockConfiguration> written_;
};

}  // namespace wharfside
