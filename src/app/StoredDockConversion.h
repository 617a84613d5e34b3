#pragma once

#include <map>
#include <optional>
#include <vector>

#include "app/AppServices.h"
#include "app/StoredDockRecords.h"
#include "model/DockDataV3.h"
#include "model/DockDataV5.h"
#include "model/DockElement.h"
#include "model/WidgetRegistry.h"

namespace wharfside {

// Turns stored docks back into what the per-dock restore builds windows from.
class StoredDockConversion {
  public:
    StoredDockConversion(const WidgetRegistry& registry, ItemIcons* icons)
        : registry_(registry), icons_(icons) {}

    // One stored element as a live one: an item with its icon, or a widget built by the registry;
    // none for a widget whose identifier no factory knows and for an element that was not read.
    std::optional<DockElement> restoredElement(const DockDataV5::DockElementData& element) const;

    // The dock as a third-generation record. Its full element list goes to `elements`, replacing an
    // earlier entry; elements that cannot be rebuilt are kept in `records` so saves write them back.
    DockDataV3::DockConfiguration thirdGenerationConfiguration(
        const DockDataV5::DockConfiguration& dock, std::map<Uuid, std::vector<DockElement>>& elements,
        StoredDockRecords& records, Date now) const;

  private:
    const WidgetRegistry& registry_;
    ItemIcons* icons_;
};

}  // namespace wharfside
