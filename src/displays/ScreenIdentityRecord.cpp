/*
 * Turns display identity records and their connection anchors into JSON and back, so that the
 * screen registry can store them and read them again. Each type has a decode and an encode that
 * must agree key by key and unit by unit, since one reads what the other wrote. A record holds its
 * anchors as an array, so coding a record codes its anchors too. Sets go through two small helpers
 * that treat them as arrays. No state is kept between calls.
 */
#include "ScreenIdentityRecord.h"

#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

// Sets are arrays in any order.
std::set<std::string> readSet(const ObjectReader& reader, std::string_view key) {
    // The strings are moved out of the temporary vector into the set, which drops duplicates:
    // ["b", "a", "b"] becomes {a, b}.
    auto values = reader.required<std::vector<std::string>>(key);
    return {std::make_move_iterator(values.begin()), std::make_move_iterator(values.end())};
}

// A std::set iterates in sorted order, so equal sets give equal arrays. Starting from an array
// value lets an empty set come out as an empty array, which is what readSet requires on the way
// back.
Json setJson(const std::set<std::string>& values) {
    Json array = Json::array();
    for (const auto& value : values) array.push_back(value);
    return array;
}

}  // namespace

ScreenInstanceAnchor Coder<ScreenInstanceAnchor>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    ScreenInstanceAnchor anchor;
    anchor.instanceKey = reader.optional<std::string>("instanceKey");
    // Called by name because the date form has to be passed along. It must be the same form that
    // encode uses, or the anchor's dates would be read in the wrong unit.
    if (const auto topology = reader.find("topologyAnchor"))
        anchor.topologyAnchor = decodeTopologyAnchor(*topology, reader.pathFor("topologyAnchor"),
                                                     AnchorDateForm::secondsSinceReferenceDate);
    anchor.enhancedStableID = reader.optional<std::string>("enhancedStableID");
    anchor.stableID = reader.optional<std::string>("stableID");
    anchor.runtimeID = reader.optional<std::string>("runtimeID");
    anchor.frame = reader.required<Rect>("frame");
    anchor.visibleFrame = reader.required<Rect>("visibleFrame");
    anchor.observedAt = Date{reader.required<double>("observedAt", kStoredDateSeconds)};
    return anchor;
}

Json Coder<ScreenInstanceAnchor>::encode(const ScreenInstanceAnchor& anchor) {
    JsonObject object;
    object.setIfPresent("instanceKey", anchor.instanceKey);
    if (anchor.topologyAnchor)
        object.set("topologyAnchor",
                   encodeTopologyAnchor(*anchor.topologyAnchor, AnchorDateForm::secondsSinceReferenceDate));
    object.setIfPresent("enhancedStableID", anchor.enhancedStableID);
    object.setIfPresent("stableID", anchor.stableID);
    object.setIfPresent("runtimeID", anchor.runtimeID);
    object.set("frame", anchor.frame);
    object.set("visibleFrame", anchor.visibleFrame);
    object.set("observedAt", Json(anchor.observedAt.secondsSinceReferenceDate));
    return object;
}

// A DecodeError that leaves this method costs the whole record. The registry's loader catches it
// for each record and goes on with the others.
ScreenIdentityRecord Coder<ScreenIdentityRecord>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    ScreenIdentityRecord record;
    record.id = reader.required<std::string>("id");
    record.canonicalFingerprint = reader.required<std::string>("canonicalFingerprint");
    record.aliases = readSet(reader, "aliases");
    record.baseFingerprint = reader.optional<std::string>("baseFingerprint");
    record.userLabel = reader.optional<std::string>("userLabel");
    record.systemLabels = readSet(reader, "systemLabels");
    // The array order carries meaning: the registry appends new anchors at the end and trims from
    // the front.
    record.instanceAnchors = reader.required<std::vector<ScreenInstanceAnchor>>("instanceAnchors");
    record.isUserConfirmed = reader.required<bool>("isUserConfirmed");
    record.isBuiltIn = reader.required<bool>("isBuiltIn");
    record.isHiddenFromPicker = reader.required<bool>("isHiddenFromPicker");
    record.registrationState = reader.required<ScreenIdentityRecord::RegistrationState>("registrationState");
    record.lastResolutionReason = reader.optional<std::string>("lastResolutionReason");
    record.firstSeenAt = Date{reader.required<double>("firstSeenAt", kStoredDateSeconds)};
    // May be absent, unlike firstSeenAt: a record created without a connected screen has no such
    // date.
    if (const auto lastSeen = reader.optional<double>("lastSeenAt", kStoredDateSeconds))
        record.lastSeenAt = Date{*lastSeen};
    return record;
}

Json Coder<ScreenIdentityRecord>::encode(const ScreenIdentityRecord& record) {
    JsonObject object;
    object.set("id", record.id);
    object.set("canonicalFingerprint", record.canonicalFingerprint);
    object.set("aliases", setJson(record.aliases));
    object.setIfPresent("baseFingerprint", record.baseFingerprint);
    object.setIfPresent("userLabel", record.userLabel);
    object.set("systemLabels", setJson(record.systemLabels));
    object.set("instanceAnchors", record.instanceAnchors);
    object.set("isUserConfirmed", record.isUserConfirmed);
    object.set("isBuiltIn", record.isBuiltIn);
    object.set("isHiddenFromPicker", record.isHiddenFromPicker);
    object.set("registrationState", record.registrationState);
    object.setIfPresent("lastResolutionReason", record.lastResolutionReason);
    object.set("firstSeenAt", Json(record.firstSeenAt.secondsSinceReferenceDate));
    // Left out when unset, so that decode gives back an empty optional and not a date at zero
    // seconds.
    if (record.lastSeenAt) object.set("lastSeenAt", Json(record.lastSeenAt->secondsSinceReferenceDate));
    return object;
}

}  // namespace wharfside
