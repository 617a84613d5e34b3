/*
 * Converts widget metadata to and from a JSON object in which all six texts are required on
 * reading.
 */
#include "model/WidgetMetadata.h"

#include "platform/JsonCoding.h"

namespace wharfside {

WidgetMetadata Coder<WidgetMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The values fill the struct by position. Since all are strings, reordering the fields in
    // WidgetMetadata without this list would compile and silently swap them.
    return {r.required<std::string>("identifier"),  r.required<std::string>("displayName"),
            r.required<std::string>("description"), r.required<std::string>("iconName"),
            r.required<std::string>("category"),    r.required<std::string>("version")};
}

Json Coder<WidgetMetadata>::encode(const WidgetMetadata& m) {
    return JsonObject()
        .set("identifier", m.identifier)
        .set("displayName", m.displayName)
        .set("description", m.description)
        .set("iconName", m.iconName)
        .set("category", m.category)
        .set("version", m.version);
}

}  // namespace wharfside
