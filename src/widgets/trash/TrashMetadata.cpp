#include "widgets/trash/TrashMetadata.h"

#include <limits>

#include "platform/Bytes.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"

namespace wharfside {

TrashMetadata TrashMetadata::empty(Date now) {
    TrashMetadata document;
    document.metadata.lastUpdated = now;
    return document;
}

void TrashMetadata::restamp(Date now) {
    metadata.version = kVersion;
    metadata.lastUpdated = now;
    metadata.totalFiles = static_cast<int>(files.size());
    metadata.totalSize = 0;
    // The sizes are read back from the metadata file: summed without wrapping, a negative one as none.
    for (const auto& record : files)
        if (record.fileSize > 0 &&
            __builtin_add_overflow(metadata.totalSize, record.fileSize, &metadata.totalSize))
            metadata.totalSize = std::numeric_limits<std::int64_t>::max();
}

namespace {

// A name or a path holds whatever bytes the file system holds. JSON holds text: a name that is no
// UTF-8 is written as text with each odd byte as U+FFFD, so that every reader of the format can
// still show it, and byte for byte, Base64-encoded, under the key with "Bytes" after it.
std::string bytesKey(const char* key) {
    return std::string(key) + "Bytes";
}

std::string requiredName(const ObjectReader& r, const char* key) {
    std::string text = r.required<std::string>(key);
    if (const auto encoded = r.optional<std::string>(bytesKey(key)))
        // An encoding that does not read back leaves the text, which is still a name.
        if (const auto bytes = base64Decode(*encoded)) return stringFromBytes(*bytes);
    return text;
}

void setName(JsonObject& object, const char* key, const std::string& name) {
    if (isUtf8Text(name)) {
        object.set(key, name);
        return;
    }
    object.set(key, utf8TextOf(name)).set(bytesKey(key).c_str(), base64Encode(bytesFromString(name)));
}

}  // namespace

TrashedFileMetadata Coder<TrashedFileMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    TrashedFileMetadata record;
    record.id = r.required<Uuid>("id");
    record.fileName = requiredName(r, "fileName");
    record.trashedFileName = requiredName(r, "trashedFileName");
    record.originalPath = requiredName(r, "originalPath");
    record.trashedDate = r.required<Date>("trashedDate");
    record.fileSize = r.required<std::int64_t>("fileSize");
    record.fileType = r.optional<std::string>("fileType");
    record.fileIcon = r.optional<std::string>("fileIcon");
    return record;
}

Json Coder<TrashedFileMetadata>::encode(const TrashedFileMetadata& record) {
    JsonObject object;
    object.set("id", record.id);
    setName(object, "fileName", record.fileName);
    setName(object, "trashedFileName", record.trashedFileName);
    setName(object, "originalPath", record.originalPath);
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
