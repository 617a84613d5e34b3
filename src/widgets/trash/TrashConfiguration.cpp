/*
 * Turns a trash widget's configuration into console text, to and from JSON, and into a hash. The
 * functions share no state, but each lists the fields by hand, so a new field has to be added to
 * all of them. The JSON keys must be the same in decode and encode, or a stored setting would come
 * back as its default.
 */
#include "widgets/trash/TrashConfiguration.h"

#include "model/HashCombine.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

std::string describe(const TrashConfiguration& c) {
    const std::string colour = ConfigurationText("CodableColor")
                                   .field("red", c.badgeColor.red)
                                   .field("green", c.badgeColor.green)
                                   .field("blue", c.badgeColor.blue)
                                   .field("alpha", c.badgeColor.alpha)
                                   .str();
    return ConfigurationText("TrashConfiguration")
        .field("id", c.id)
        .field("showBadge", c.showBadge ? "true" : "false")
        .field("badgeColor", colour)
        .field("iconStyle", toRaw(c.iconStyle))
        .field("confirmEmpty", c.confirmEmpty ? "true" : "false")
        .field("confirmProtected", c.confirmProtected ? "true" : "false")
        .field("trashMode", toRaw(c.trashMode))
        .str();
}

TrashConfiguration Coder<TrashConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Starts from the defaults, including a freshly generated id, and each line below passes the
    // current value as the fallback. An empty object thus gives a default configuration with a new
    // id.
    TrashConfiguration c;
    c.id = r.valueOr("id", c.id);
    c.showBadge = r.valueOr("showBadge", c.showBadge);
    c.badgeColor = r.valueOr("badgeColor", c.badgeColor);
    c.iconStyle = r.valueOr("iconStyle", c.iconStyle);
    c.confirmEmpty = r.valueOr("confirmEmpty", c.confirmEmpty);
    c.confirmProtected = r.valueOr("confirmProtected", c.confirmProtected);
    c.trashMode = r.valueOr("trashMode", c.trashMode);
    return c;
}

Json Coder<TrashConfiguration>::encode(const TrashConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("showBadge", c.showBadge)
        .set("badgeColor", c.badgeColor)
        .set("iconStyle", c.iconStyle)
        .set("confirmEmpty", c.confirmEmpty)
        .set("confirmProtected", c.confirmProtected)
        .set("trashMode", c.trashMode);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::TrashConfiguration>::operator()(
    const wharfside::TrashConfiguration& c) const noexcept {
    // Covers the same fields as the defaulted operator==, so equal configurations hash alike. The
    // order of the calls is part of the result.
    std::size_t seed = 0;
    wharfside::hashCombine(seed, c.id);
    wharfside::hashCombine(seed, c.showBadge);
    wharfside::hashCombine(seed, c.badgeColor);
    // The enumerator's number is hashed, not its raw text, so reordering the enumerators changes
    // the hash.
    wharfside::hashCombine(seed, static_cast<int>(c.iconStyle));
    wharfside::hashCombine(seed, c.confirmEmpty);
    wharfside::hashCombine(seed, c.confirmProtected);
    wharfside::hashCombine(seed, static_cast<int>(c.trashMode));
    return seed;
}
