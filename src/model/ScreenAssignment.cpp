/*
 * Converts a screen assignment to and from its JSON object. Both directions spell the same keys,
 * so a key changed in one must change in the other, or a saved value is not found on reading.
 */
#include "ScreenAssignment.h"
#include "platform/JsonCoding.h"

namespace wharfside {

ScreenAssignment Coder<ScreenAssignment>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    ScreenAssignment a;
    a.fingerprint = reader.required<std::string>("fingerprint");
    a.label = reader.optional<std::string>("label");
    a.preferredInstanceKey = reader.optional<std::string>("preferredInstanceKey");
    a.topologyAnchor = reader.optional<DisplayTopologyAnchor>("topologyAnchor");
    a.userConfirmedAt = reader.optional<Date>("userConfirmedAt");
    return a;
}

Json Coder<ScreenAssignment>::encode(const ScreenAssignment& a) {
    // An absent optional leaves no key at all, and decode turns a missing key back into an absent
    // optional.
    return JsonObject()
        .set("fingerprint", a.fingerprint)
        .setIfPresent("label", a.label)
        .setIfPresent("preferredInstanceKey", a.preferredInstanceKey)
        .setIfPresent("topologyAnchor", a.topologyAnchor)
        .setIfPresent("userConfirmedAt", a.userConfirmedAt);
}

}  // namespace wharfside
