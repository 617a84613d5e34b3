/*
 * Converts the storage records between JSON and their structs, with one decode and one encode for
 * each type. Decoding wraps the JSON value and its path in a reader and passes the fields straight
 * into a braced initializer; encoding chains the same keys through a writer and takes the finished
 * object. The braces fill members by position, so the order of the reads must follow the order of
 * the struct's members in the header. The functions share no state and can be called in any order.
 */
#include "StorageModels.h"

namespace wharfside::kit {

namespace {

// Metadata arrives as an object, null or missing, and from some servers as an empty array.
std::optional<BrindleJSONObject> lenientMetadata(const KitObjectReader& reader) {
    // The plain read covers an object, null and a missing key. Its DecodeError is dropped because
    // the value may still be the tolerated empty array, which the second read below finds out.
    try {
        if (auto metadata = reader.optional<BrindleJSONObject>("metadata")) return metadata;
    } catch (const DecodeError&) {
    }
    // Null and a missing key come through here too, since the first read gives nothing for them,
    // and leave at the next check.
    const auto value = reader.optional<BrindleJSONValue>("metadata");
    if (!value) return std::nullopt;
    if (const auto* members = value->objectValue()) return *members;
    // An empty array becomes an empty object, not "no metadata": [] gives a present map with no
    // members, while [1] goes on to the throw.
    if (const auto* elements = value->arrayValue(); elements && elements->empty()) return BrindleJSONObject{};
    // The path is extended by the key, so the error points at "metadata" and not at the whole file
    // record.
    throw DecodeError(DecodeError::Kind::TypeMismatch, reader.path().appending("metadata").components(),
                      "Expected metadata to be an object, null, or an empty array.", "Dictionary");
}

}  // namespace

// Several neighbouring members are plain strings, so two swapped reads would still compile and
// would put, say, the checksum where the MIME type belongs.
StorageFile KitCoder<StorageFile>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"),
            reader.required<AppIdentifier>("app"),
            reader.optional<std::string>("feature"),
            reader.required<std::string>("name"),
            reader.firstPresent<std::string>({"mime", "mimeType"}),
            reader.firstPresent<std::int64_t>({"size", "sizeBytes"}),
            reader.firstPresent<std::string>({"checksum", "checksumSha256"}),
            reader.required<StorageScanStatus>("scanStatus"),
            reader.optional<Date>("scannedAt"),
            lenientMetadata(reader),
            reader.optional<Date>("createdAt"),
            reader.optional<Date>("updatedAt")};
}

// Optional members are written only when they hold a value, so an unset one leaves no key behind.
// The keys are ones that decode reads.
Json KitCoder<StorageFile>::encode(const StorageFile& file) {
    return KitObjectWriter()
        .set("id", file.id)
        .set("app", file.app)
        .setIfPresent("feature", file.feature)
        .set("name", file.name)
        .set("mime", file.mime)
        .set("size", file.size)
        .set("checksum", file.checksum)
        .set("scanStatus", file.scanStatus)
        .setIfPresent("scannedAt", file.scannedAt)
        .setIfPresent("metadata", file.metadata)
        .setIfPresent("createdAt", file.createdAt)
        .setIfPresent("updatedAt", file.updatedAt)
        .take();
}

// All four fields are required: a slot without "headers" is refused, not taken as one that needs
// no header fields.
UploadSlot KitCoder<UploadSlot>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("uploadId"), reader.required<QUrl>("presignedPutUrl"),
            reader.required<Date>("expiresAt"),
            reader.required<std::map<std::string, std::string>>("headers")};
}

Json KitCoder<UploadSlot>::encode(const UploadSlot& slot) {
    return KitObjectWriter()
        .set("uploadId", slot.uploadId)
        .set("presignedPutUrl", slot.presignedPutUrl)
        .set("expiresAt", slot.expiresAt)
        .set("headers", slot.headers)
        .take();
}

DownloadURL KitCoder<DownloadURL>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<QUrl>("downloadUrl"), reader.required<Date>("expiresAt")};
}

Json KitCoder<DownloadURL>::encode(const DownloadURL& link) {
    return KitObjectWriter().set("downloadUrl", link.downloadUrl).set("expiresAt", link.expiresAt).take();
}

// The type is kept as it was sent and not compared with anything, so the caller must have chosen
// this struct by the type beforehand. Name and size may be absent.
FileCreatedChange KitCoder<FileCreatedChange>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("type"),  reader.required<std::string>("fileId"),
            reader.required<AppIdentifier>("app"), reader.optional<std::string>("name"),
            reader.optional<std::int64_t>("size"), reader.required<Date>("createdAt")};
}

Json KitCoder<FileCreatedChange>::encode(const FileCreatedChange& change) {
    return KitObjectWriter()
        .set("type", change.type)
        .set("fileId", change.fileId)
        .set("app", change.app)
        .setIfPresent("name", change.name)
        .setIfPresent("size", change.size)
        .set("createdAt", change.createdAt)
        .take();
}

// A deletion carries no name or size; a reader that needs them must have kept them from elsewhere,
// by the file's id.
FileDeletedChange KitCoder<FileDeletedChange>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("type"), reader.required<std::string>("fileId"),
            reader.required<AppIdentifier>("app"), reader.required<Date>("deletedAt")};
}

Json KitCoder<FileDeletedChange>::encode(const FileDeletedChange& change) {
    return KitObjectWriter()
        .set("type", change.type)
        .set("fileId", change.fileId)
        .set("app", change.app)
        .set("deletedAt", change.deletedAt)
        .take();
}

// The scan result is under "status" here but under "scanStatus" in a file record, so the two keys
// are not interchangeable.
FileScanCompletedChange KitCoder<FileScanCompletedChange>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("type"), reader.required<std::string>("fileId"),
            reader.required<AppIdentifier>("app"), reader.required<StorageScanStatus>("status"),
            reader.required<Date>("scannedAt")};
}

Json KitCoder<FileScanCompletedChange>::encode(const FileScanCompletedChange& change) {
    return KitObjectWriter()
        .set("type", change.type)
        .set("fileId", change.fileId)
        .set("app", change.app)
        .set("status", change.status)
        .set("scannedAt", change.scannedAt)
        .take();
}

// The status is read as a plain string, so a word this program does not know still decodes.
ScheduledExport KitCoder<ScheduledExport>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"), reader.required<std::string>("jobId"),
            reader.required<std::string>("status"), reader.optional<Date>("requestedAt")};
}

Json KitCoder<ScheduledExport>::encode(const ScheduledExport& scheduled) {
    return KitObjectWriter()
        .set("id", scheduled.id)
        .set("jobId", scheduled.jobId)
        .set("status", scheduled.status)
        .setIfPresent("requestedAt", scheduled.requestedAt)
        .take();
}

// Both the date and the cancel address may be missing, so a caller must be ready for a deletion it
// has no link to cancel.
ScheduledDeletion KitCoder<ScheduledDeletion>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.required<std::string>("id"), reader.required<std::string>("status"),
            reader.optional<Date>("scheduledFor"), reader.optional<QUrl>("cancelUrl")};
}

Json KitCoder<ScheduledDeletion>::encode(const ScheduledDeletion& scheduled) {
    return KitObjectWriter()
        .set("id", scheduled.id)
        .set("status", scheduled.status)
        .setIfPresent("scheduledFor", scheduled.scheduledFor)
        .setIfPresent("cancelUrl", scheduled.cancelUrl)
        .take();
}

}  // namespace wharfside::kit
