#pragma once

#include <optional>
#include <vector>

#include "model/DockElement.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockAppDelegate;
class WidgetRegistry;

// What a widget clone does when the widget's configuration cannot be encoded: a copy may start
// with the type's default configuration, a move must not trade the user's settings for it.
enum class UnencodableConfiguration { useDefault, fail };

// A copy of the item under a new id, with no badge count and not running; every other field is kept
// (the custom icon too, by reference).
DockItem cloneItemForTransfer(const DockItem& item);

// A copy of the element under a new id: an item as above, a widget rebuilt by the registry's factory
// for its type from its encoded configuration. None when the registry has no factory for the type,
// or when the configuration cannot be encoded and `whenUnencodable` is `fail`; `usedDefault` tells
// whether the clone got the type's default configuration instead of the widget's. Logs nothing.
std::optional<DockElement> cloneElement(const DockElement& element, const WidgetRegistry& registry,
                                        UnencodableConfiguration whenUnencodable,
                                        bool* usedDefault = nullptr);

// `cloneElement` through the shared registry, with each failure in the log.
std::optional<DockElement> cloneElementForTransfer(
    const DockElement& element,
    UnencodableConfiguration whenUnencodable = UnencodableConfiguration::useDefault);

// Appends a clone of the element to the dock and saves at once; false when there is no delegate,
// the dock has no model or no room left under the layout's bound, or the element cannot be cloned.
bool copyElementToDock(DockAppDelegate* delegate, const DockElement& element, const Uuid& dock,
                       UnencodableConfiguration whenUnencodable = UnencodableConfiguration::useDefault);
// A clone of its own into every other dock that has a model, in the application's dock order (the
// order the management window lists them in), each saved separately; the docks that had no room
// left, in that order.
std::vector<Uuid> copyElementToAllOtherDocks(DockAppDelegate* delegate, const DockElement& element,
                                             const Uuid& source);
// Copies the element to the destination, then removes every element with its id from the source;
// false, with the source untouched, for the same dock or when the copy fails. A widget whose
// configuration cannot be encoded is not moved.
bool moveElementToDock(DockAppDelegate* delegate, const DockElement& element, const Uuid& source,
                       const Uuid& destination);

}  // namespace wharfside
