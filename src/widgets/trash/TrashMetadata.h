#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/Uuid.h"

namespace wharfside {

// One item in the own trash folder: what it was called, where it came from and under which name the
// folder keeps it.
struct TrashedFileMetadata {
    Uuid id;
    std::string fileName;
    std::string trashedFileName;
    std::string originalPath;
    Date trashedDate;
    std::int64_t fileSize = 0;
    std::optional<std::string> fileType;
    std::optional<std::string> fileIcon;

    friend bool operator==(const TrashedFileMetadata&, const TrashedFileMetadata&) = default;
};

// The document of all records, as "trashMetadata.json" holds it.
struct TrashMetadata {
    static constexpr int kVersion = 1;

    struct MetadataInfo {
        int version = kVersion;
        Date lastUpdated;
        int totalFiles = 0;
        std::int64_t totalSize = 0;

        friend bool operator==(const MetadataInfo&, const MetadataInfo&) = default;
    };

    MetadataInfo metadata;
    std::vector<TrashedFileMetadata> files;

    // A new, empty document of this version.
    static TrashMetadata empty(Date now);
    // The header's totals recounted from the records, and the time of this change.
    void restamp(Date now);

    friend bool operator==(const TrashMetadata&, const TrashMetadata&) = default;
};

// Every key but "fileIcon" and "fileType" is required; dates are whole seconds.
template <>
struct Coder<TrashedFileMetadata> {
    static TrashedFileMetadata decode(JsonView v, const CodingPath& path);
    static Json encode(const TrashedFileMetadata& record);
};

template <>
struct Coder<TrashMetadata::MetadataInfo> {
    static TrashMetadata::MetadataInfo decode(JsonView v, const CodingPath& path);
    static Json encode(const TrashMetadata::MetadataInfo& info);
};

template <>
struct Coder<TrashMetadata> {
    static TrashMetadata decode(JsonView v, const CodingPath& path);
    static Json encode(const TrashMetadata& document);
};

}  // namespace wharfside
