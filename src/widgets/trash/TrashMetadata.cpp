/*
 * Turns trash records and their document into JSON and back, and keeps the document's header in
 * step with its records. The document's coder asks for the header and the list of records by type,
 * which leads to the coders for those two. Decoding takes the header as it was stored and does not
 * compare it with the records. After a change to `files`, `restamp` has to run before encoding, or
 * the old totals are written.
 */
#include "widgets/trash/TrashMetadata.h"

#include <limits>

#include "platform/JsonCoding.h"
#include "platform/StoredNames.h"

namespace wharfside {

TrashMetadata TrashMetadata::empty(Date now) {
    TrashMetadata document;
    document.metadata.lastUpdated = now;
    return document;
}

void TrashMetadata::restamp(Date now) {
    // Replaces whatever version was decoded: a document read with version 2 is stamped 1 here.
    metadata.version = kVersion;
    metadata.lastUpdated = now;
    metadata.totalFiles = static_cast<int>(files.size());
    // Starts from zero because the loop adds to the field itself; a second call would otherwise
    // count every size twice. Sizes 5, -3 and 7 give 12. A sum past the largest value is set to
    // that value, and each later positive size overflows again, so it stays there.
    metadata.totalSize = 0;
    // The sizes are read back from the metadata file: summed without wrapping, a negative one as none.
    for (const auto& record : files)
        if (record.fileSize > 0 &&
            __builtin_add_overflow(metadata.totalSize, record.fileSize, &metadata.totalSize))
            metadata.totalSize = std::numeric_limits<std::int64_t>::max();
}

TrashedFileMetadata Coder<TrashedFileMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    TrashedFileMetadata record;
    record.id = r.required<Uuid>("id");
    // Read with the counterpart of the `setStoredName` used in `encode`; the two must change
    // together.
    record.fileName = requiredStoredName(r, "fileName");
    record.trashedFileName = requiredStoredName(r, "trashedFileName");
    record.originalPath = requiredStoredName(r, "originalPath");
    record.trashedDate = r.required<Date>("trashedDate");
    record.fileSize = r.required<std::int64_t>("fileSize");
    record.fileType = r.optional<std::string>("fileType");
    record.fileIcon = r.optional<std::string>("fileIcon");
    return record;
}

Json Coder<TrashedFileMetadata>::encode(const TrashedFileMetadata& record) {
    JsonObject object;
    object.set("id", record.id);
    setStoredName(object, "fileName", record.fileName);
    setStoredName(object, "trashedFileName", record.trashedFileName);
    setStoredName(object, "originalPath", record.originalPath);
    // `object` is given up here, so any further key has to be set before this or within the chain.
    return std::move(object)
        .set("trashedDate", record.trashedDate)
        .set("fileSize", record.fileSize)
        .setIfPresent("fileType", record.fileType)
        .setIfPresent("fileIcon", record.fileIcon);
}

TrashMetadata::MetadataInfo Coder<TrashMetadata::MetadataInfo>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    TrashMetadata::MetadataInfo info;
    info.version = r.required<int>("version");
    info.lastUpdated = r.required<Date>("lastUpdated");
    info.totalFiles = r.required<int>("totalFiles");
    info.totalSize = r.required<std::int64_t>("totalSize");
    return info;
}

Json Coder<TrashMetadata::MetadataInfo>::encode(const TrashMetadata::MetadataInfo& info) {
    return JsonObject()
        .set("version", info.version)
        .set("lastUpdated", info.lastUpdated)
        .set("totalFiles", info.totalFiles)
        .set("totalSize", info.totalSize);
}

TrashMetadata Coder<TrashMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    TrashMetadata document;
    document.metadata = r.required<TrashMetadata::MetadataInfo>("metadata");
    document.files = r.required<std::vector<TrashedFileMetadata>>("files");
    return document;
}

Json Coder<TrashMetadata>::encode(const TrashMetadata& document) {
    return JsonObject().set("metadata", document.metadata).set("files", document.files);
}

}  // namespace wharfside
