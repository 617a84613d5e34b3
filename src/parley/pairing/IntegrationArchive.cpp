/*
 * Converts pairing records to and from the stored JSON archive. decode bounds the size, parses,
 * compares the version and ends with checkRecords; encode only writes, so a caller runs
 * checkRecords first.
 */
#include "parley/pairing/IntegrationArchive.h"

#include <set>

#include "parley/core/ParleyError.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {

namespace {

struct Archive {
    std::int64_t version = 0;
    std::vector<PairingRecord> records;
};

}  // namespace

}  // namespace wharfside::parley

namespace wharfside {

// The specialization has to stand in the namespace of the Coder template, which is why parley is
// closed above and reopened below.
template <>
struct Coder<parley::Archive> {
    static parley::Archive decode(JsonView value, const CodingPath& path) {
        const ObjectReader reader(value, path);
        return {reader.required<std::int64_t>("version"),
                reader.required<std::vector<parley::PairingRecord>>("records")};
    }
    static Json encode(const parley::Archive& archive) {
        return JsonObject().set("version", archive.version).set("records", archive.records);
    }
};

}  // namespace wharfside

namespace wharfside::parley {

std::vector<PairingRecord> IntegrationArchive::decode(const Bytes& data) {
    if (data.size() > kMaximumBytes) fail(ParleyError::credentialStorage);
    Archive archive;
    try {
        archive = decodeJsonText<Archive>(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    } catch (const std::exception&) {
        fail(ParleyError::credentialStorage);
    }
    if (archive.version != kVersion) fail(ParleyError::credentialStorage);
    checkRecords(archive.records);
    // The move is spelled out because a member of a local is not moved implicitly on return.
    return std::move(archive.records);
}

void IntegrationArchive::checkRecords(const std::vector<PairingRecord>& records) {
    if (records.size() > kMaximumRecords) fail(ParleyError::credentialStorage);
    std::set<Uuid> ids;
    // Repeated ids are looked for across the whole list before the first validate(), so a
    // duplicate is reported even when an earlier record is invalid too.
    for (const auto& record : records)
        if (!ids.insert(record.credential.id()).second) fail(ParleyError::credentialStorage);
    for (const auto& record : records) record.validate();
}

Bytes IntegrationArchive::encode(const std::vector<PairingRecord>& records) {
    try {
        return bytesFromString(writeJson(encodeJson(Archive{kVersion, records})));
    } catch (const std::exception&) {
        fail(ParleyError::credentialStorage);
    }
}

}  // namespace wharfside::parley
