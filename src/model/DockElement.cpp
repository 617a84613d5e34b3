/*
 * Gives the two kinds of dock entry one identity, equality, hash and JSON form. Each function
 * first finds out which kind the variant holds and then works on that kind alone. Equality and the
 * hash cover the same fields and have to change together. The JSON form is one-way for items, as
 * only their id is written.
 */
#include "DockElement.h"

#include "HashCombine.h"
#include "platform/JsonCoding.h"

namespace wharfside {

const Uuid& DockElement::id() const {
    if (const auto* widget = std::get_if<AnyDockWidget>(&value_)) return widget->id();
    return std::get<DockItem>(value_).id;
}

bool operator==(const DockElement& a, const DockElement& b) {
    // With the kinds known to be equal, the pointers taken from b below cannot be null.
    if (a.value_.index() != b.value_.index()) return false;
    if (const auto* left = a.widget()) return left->id() == b.widget()->id();
    const DockItem& x = *a.item();
    const DockItem& y = *b.item();
    return x.id == y.id && x.iconTintColor == y.iconTintColor && x.displayNameMode == y.displayNameMode &&
           x.customDisplayName == y.customDisplayName && x.customVisibleName == y.customVisibleName &&
           x.customIconId == y.customIconId && x.alwaysDisplayName == y.alwaysDisplayName &&
           x.notificationCount == y.notificationCount && x.hideFileExtension == y.hideFileExtension &&
           x.folderBrowser == y.folderBrowser && x.folderOpenWithAppBundleID == y.folderOpenWithAppBundleID;
}

DockElement Coder<DockElement>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    // The type is read before the data because an item's data is a bare id, from which no DockItem
    // can be built.
    const auto type = reader.required<DockElement::ElementType>("type");
    if (type == DockElement::ElementType::item)
        throw DecodeError::dataCorrupted(path, "DockElement.item decoding must be handled by DockDataV4");
    return DockElement(reader.required<AnyDockWidget>("data"));
}

Json Coder<DockElement>::encode(const DockElement& element) {
    if (const auto* item = element.item())
        return JsonObject().set("type", "item").set("data", encodeJson(item->id));
    return JsonObject().set("type", "widget").set("data", encodeJson(*element.widget()));
}

}  // namespace wharfside

// Equal elements must hash alike, so a field may be mixed in here only if the equality operator
// compares it too. Name, path, icon and running state stay out for that reason.
std::size_t std::hash<wharfside::DockElement>::operator()(
    const wharfside::DockElement& element) const noexcept {
    using wharfside::hashCombine;
    if (const auto* widget = element.widget()) return std::hash<wharfside::Uuid>{}(widget->id());
    const auto& item = *element.item();
    std::size_t h = 0;
    hashCombine(h, item.id);
    hashCombine(h, item.iconTintColor);
    hashCombine(h, wharfside::toRaw(item.displayNameMode));
    hashCombine(h, item.customDisplayName);
    hashCombine(h, item.customVisibleName);
    hashCombine(h, item.customIconId);
    hashCombine(h, item.alwaysDisplayName);
    hashCombine(h, item.notificationCount);
    hashCombine(h, item.hideFileExtension);
    hashCombine(h, item.folderBrowser);
    hashCombine(h, item.folderOpenWithAppBundleID);
    return h;
}
