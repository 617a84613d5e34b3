#pragma once

#include <optional>
#include <string_view>

#include "DockDataV1.h"
#include "DockDataV2.h"
#include "platform/Date.h"
#include "platform/JsonView.h"

namespace wharfside {

// The oldest configuration files: a bare JSON array with one object per dock, read tolerantly. Apart
// from a dock's "dockId" and an item's "id", "name", "path" and "type", a key that is missing or
// holds a value of another kind takes a fixed default.

// Reads the list as version-1 docks and brings them to version 2. Throws PersistenceError
// (invalidData) when the text is no JSON array of objects or a dock has no text "dockId".
DockDataV2 decodeLegacyDockList(std::string_view text, Date now);
// As above, stamped with the system clock's time.
DockDataV2 decodeLegacyDockList(std::string_view text);
// The same for a parsed document's top level.
DockDataV2 decodeLegacyDockList(JsonView root, Date now);

// One dock object. Throws PersistenceError (invalidData) when it has no text "dockId".
DockDataV1::DockConfiguration legacyDockConfiguration(JsonView dock);
// One item object, or none when one of its four identifying texts is missing or no object was given.
std::optional<DockDataV1::DockItemData> legacyDockItem(JsonView item);
// A point from an object whose "x" and "y" are numbers, each 0 when missing; none for other values.
std::optional<DockDataV1::Point> legacyPoint(JsonView point);

}  // namespace wharfside
