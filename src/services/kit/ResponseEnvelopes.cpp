/*
 * Decodes the wrapped answers of the account service by asking a `KitObjectReader` for named
 * fields and placing them in the envelope by position. Braced lists are evaluated from left to
 * right, so when several required fields are bad, the first one listed is the one reported. An
 * envelope with a nested `Meta` reads it through a decoder of its own. The sign-in answer has no
 * wrapper and is told apart by trying two types in turn.
 */
#include "ResponseEnvelopes.h"

namespace wharfside::kit {

AccountProfileEnvelope KitCoder<AccountProfileEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<AccountProfile>("data")};
}

PasskeyListEnvelope KitCoder<PasskeyListEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::vector<Passkey>>("passkeys")};
}

PasskeyRegisteredEnvelope KitCoder<PasskeyRegisteredEnvelope>::decode(JsonView value,
                                                                      const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<Passkey>("passkey")};
}

DeviceListEnvelope KitCoder<DeviceListEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::vector<Device>>("devices")};
}

// Both cursors are optional, so a page without a next or previous one still reads.
StorageFileCollectionEnvelope::Meta KitCoder<StorageFileCollectionEnvelope::Meta>::decode(
    JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.optional<std::string>("nextCursor"), reader.optional<std::string>("prevCursor")};
}

// `meta` itself is required even though its fields are not: an empty object will do, a missing one
// fails.
StorageFileCollectionEnvelope KitCoder<StorageFileCollectionEnvelope>::decode(JsonView value,
                                                                              const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::vector<StorageFile>>("data"),
            reader.required<StorageFileCollectionEnvelope::Meta>("meta")};
}

// Just the first three fields are common to all kinds of change. The rest depend on the kind, and
// `storageEvent` checks later that those it needs are there. `type` stays text so that an unknown
// kind gets through decoding and can be dropped there.
StorageChangeDTO KitCoder<StorageChangeDTO>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("type"),  reader.required<std::string>("fileId"),
            reader.required<AppIdentifier>("app"), reader.optional<std::string>("name"),
            reader.optional<std::int64_t>("size"), reader.optional<StorageScanStatus>("status"),
            reader.optional<Date>("createdAt"),    reader.optional<Date>("deletedAt"),
            reader.optional<Date>("scannedAt")};
}

// Read as a `Date`, the type `changesRoute` takes for `since`, so a caller can pass it to the next
// fetch.
StorageChangesEnvelope::Meta KitCoder<StorageChangesEnvelope::Meta>::decode(JsonView value,
                                                                            const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<Date>("cursor")};
}

StorageChangesEnvelope KitCoder<StorageChangesEnvelope>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::vector<StorageChangeDTO>>("data"),
            reader.required<StorageChangesEnvelope::Meta>("meta")};
}

// The order decides: an answer with a valid user and token is a sign-in even if it holds retry
// flags too. {"authenticated": false, "requiresCode": true} has no "user", so the first attempt
// throws and the second gives a `CodeRetry`.
LoginCodeResult KitCoder<LoginCodeResult>::decode(JsonView value, const CodingPath& path) {
    try {
        return KitCoder<AuthSuccess>::decode(value, path);
    } catch (const DecodeError&) {
        // Not signed in: the answer must be a retry, and its failure is the one reported.
    }
    return KitCoder<CodeRetry>::decode(value, path);
}

}  // namespace wharfside::kit
