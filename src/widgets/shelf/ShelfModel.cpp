/*
 * Translates shelf entries, settings and scopes to and from JSON, and supplies the fixed widget
 * IDs, the synced test and the hash for entries. Entry decoding insists on identity, names, date
 * and type but lets cloud and shelf fields be absent, while settings fall back to their defaults
 * key by key. Each decode and encode pair must use the same keys and helpers, or saved lists stop
 * loading.
 */
#include "widgets/shelf/ShelfModel.h"

#include "model/HashCombine.h"
#include "platform/JsonCoding.h"
#include "platform/StoredNames.h"

namespace wharfside {

const Uuid& sharedWidgetID(ShelfKind kind) {
    // Stored entries carry these IDs in shelfWidgetID, so changing one would cut saved entries off
    // from their shelf. Parsing happens once, on the first call, and the result is dereferenced
    // unchecked because the text is fixed.
    static const Uuid personal = *Uuid::parse("00000000-0000-0000-0000-000000000001");
    static const Uuid cloud = *Uuid::parse("00000000-0000-0000-0000-000000000002");
    return kind == ShelfKind::cloud ? cloud : personal;
}

bool ShelfItem::isSyncedCloudItem(const std::optional<std::string>& ownerUserID,
                                  const std::optional<std::string>& server) const {
    // Two empty optionals compare equal, so the presence checks matter: without them an entry with
    // no owner or server would match when nobody is signed in.
    return cloudFileID && ownerUserID && server && cloudOwnerUserID == ownerUserID && cloudServer == server &&
           cloudSyncStatus == ShelfCloudSyncStatus::synced;
}

ShelfItem Coder<ShelfItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    ShelfItem item;
    item.id = r.required<Uuid>("id");
    // The three names go through the stored-name helpers here and in encode, not through the plain
    // string calls; both sides have to change together.
    item.originalPath = requiredStoredName(r, "originalPath");
    item.originalName = requiredStoredName(r, "originalName");
    item.storedFileName = requiredStoredName(r, "storedFileName");
    item.dateAdded = r.required<Date>("dateAdded");
    item.fileType = r.required<ShelfItemType>("fileType");
    item.cloudFileID = r.optional<std::string>("cloudFileID");
    item.cloudOwnerUserID = r.optional<std::string>("cloudOwnerUserID");
    item.cloudServer = r.optional<std::string>("cloudServer");
    const auto status = r.optional<ShelfCloudSyncStatus>("cloudSyncStatus");
    // An entry without a status gets one from its remote file: synced if it has a cloudFileID,
    // else localOnly. A status that is present wins even if it disagrees with the file ID.
    item.cloudSyncStatus =
        status.value_or(item.cloudFileID ? ShelfCloudSyncStatus::synced : ShelfCloudSyncStatus::localOnly);
    item.shelfKind = r.optional<ShelfKind>("shelfKind");
    item.shelfWidgetID = r.optional<Uuid>("shelfWidgetID");
    return item;
}

Json Coder<ShelfItem>::encode(const ShelfItem& item) {
    JsonObject object;
    object.set("id", item.id);
    setStoredName(object, "originalPath", item.originalPath);
    setStoredName(object, "originalName", item.originalName);
    setStoredName(object, "storedFileName", item.storedFileName);
    // The stored-name helper works on a named object, so the chain can begin only after the names
    // are set; the move hands that object on instead of copying it.
    return std::move(object)
        .set("dateAdded", item.dateAdded)
        .set("fileType", item.fileType)
        .setIfPresent("cloudFileID", item.cloudFileID)
        .setIfPresent("cloudOwnerUserID", item.cloudOwnerUserID)
        .setIfPresent("cloudServer", item.cloudServer)
        .set("cloudSyncStatus", item.cloudSyncStatus)
        .setIfPresent("shelfKind", item.shelfKind)
        .setIfPresent("shelfWidgetID", item.shelfWidgetID);
}

ShelfConfiguration Coder<ShelfConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    ShelfConfiguration c;
    // The freshly made configuration supplies the fallbacks, so a key missing from older or
    // partial settings keeps the member's own default.
    c.id = r.valueOr("id", c.id);
    c.defaultAction = r.valueOr("defaultAction", c.defaultAction);
    c.showBadge = r.valueOr("showBadge", c.showBadge);
    c.persistOnQuit = r.valueOr("persistOnQuit", c.persistOnQuit);
    c.cloudSyncEnabled = r.valueOr("cloudSyncEnabled", c.cloudSyncEnabled);
    c.iconColorHex = r.valueOr("iconColorHex", c.iconColorHex);
    // The only setting read with a range, kMaxItemsRange, beside its default.
    c.maxItems = r.valueOr("maxItems", c.maxItems, ShelfConfiguration::kMaxItemsRange);
    return c;
}

Json Coder<ShelfConfiguration>::encode(const ShelfConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("defaultAction", c.defaultAction)
        .set("showBadge", c.showBadge)
        .set("persistOnQuit", c.persistOnQuit)
        .set("cloudSyncEnabled", c.cloudSyncEnabled)
        .set("iconColorHex", c.iconColorHex)
        .set("maxItems", c.maxItems);
}

ShelfScope Coder<ShelfScope>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Unlike the settings, a scope has no default: the kind must be present.
    return ShelfScope{r.required<ShelfKind>("kind")};
}

Json Coder<ShelfScope>::encode(const ShelfScope& scope) {
    return JsonObject().set("kind", scope.kind);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::ShelfItem>::operator()(const wharfside::ShelfItem& item) const noexcept {
    using wharfside::hashCombine;
    // The sync status and cloud fields go in beside the ID, so an entry's hash changes as it
    // syncs. An entry used as a key in a hash container has to be taken out before such a change
    // and put back after it.
    std::size_t seed = 0;
    hashCombine(seed, item.id);
    hashCombine(seed, item.originalPath);
    hashCombine(seed, item.originalName);
    hashCombine(seed, item.storedFileName);
    hashCombine(seed, item.dateAdded.secondsSinceReferenceDate);
    hashCombine(seed, static_cast<int>(item.fileType));
    hashCombine(seed, item.cloudFileID);
    hashCombine(seed, item.cloudOwnerUserID);
    hashCombine(seed, item.cloudServer);
    hashCombine(seed, static_cast<int>(item.cloudSyncStatus));
    // The enum is turned into an int as above but stays optional, so an absent kind is not fed in
    // as the kind numbered 0.
    hashCombine(seed, item.shelfKind ? std::optional<int>(static_cast<int>(*item.shelfKind)) : std::nullopt);
    hashCombine(seed, item.shelfWidgetID);
    return seed;
}
