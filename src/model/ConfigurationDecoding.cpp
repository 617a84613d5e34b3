/*
 * Reads a configuration text by first finding its version and then decoding it with that version's
 * coder. Whatever is older than version 5 goes through the migration steps one after another, so
 * each format needs to know only the next one. The text is parsed once, and both the version
 * search and the decoding work on that document.
 */
#include "ConfigurationDecoding.h"

#include <cmath>
#include <limits>
#include <optional>

#include "ConfigurationMigration.h"
#include "DockDataV1.h"
#include "DockDataV2.h"
#include "DockDataV3.h"
#include "DockDataV4.h"
#include "LegacyDockList.h"
#include "PersistenceError.h"
#include "PersistenceLog.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

// The integral value of a number, brought into the range of int.
std::optional<int> integralVersion(JsonView value) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    switch (value.type()) {
        case JsonView::Type::integer: {
            const std::int64_t v = value.integer();
            // Clamped rather than cut off, so a huge number cannot wrap round to a valid version:
            // 5000000000 becomes 2147483647, which matches no case in decodeConfiguration.
            return v < kMin ? kMin : v > kMax ? kMax : static_cast<int>(v);
        }
        case JsonView::Type::floating: {
            const double d = value.number();
            // Beyond 64 bits a number no longer converts exactly to an integer.
            if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
                d >= 9223372036854775808.0)
                return std::nullopt;
            // Whole floating numbers count as versions, so 4.0 gives 4, while 4.5 has already been
            // turned away above.
            return d < kMin ? kMin : d > kMax ? kMax : static_cast<int>(d);
        }
        default:
            return std::nullopt;
    }
}

// An integral marker wins without a look at the rest of the object. Without one, as with
// "version": "2" or 4.5, a trial decoding as version 1 decides between 1 and 0.
int formatVersion(JsonView root) {
    if (root.isObject()) {
        if (auto version = root.find("version")) {
            if (auto marker = integralVersion(*version)) return *marker;
        }
    }
    // Arrays, the unversioned dock list among them, never read as version 1 and so are marked 0.
    try {
        (void)Coder<DockDataV1>::decode(root, {});
        return 1;
    } catch (const DecodeError&) {
        return 0;
    }
}

}  // namespace

int formatVersion(std::string_view bytes) {
    try {
        // The parsed document is a temporary that lives until the end of this statement, long
        // enough for the view of its root.
        return formatVersion(JsonDocument::parse(bytes).root());
    } catch (const DecodeError&) {
        return 0;
    }
}

DockDataV5 decodeConfiguration(std::string_view bytes, Date now, int* readVersion) {
    if (bytes.empty()) throw PersistenceError::invalidData();

    // One parse serves the marker and the decoding; a text that does not parse has marker 0 and
    // fails as a dock list would.
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::parse(bytes));
    } catch (const DecodeError&) {
        persistenceLog().debug("Loading legacy unversioned format");
        // A parse error is turned into invalidData here. The decoders below run outside this try,
        // so their DecodeError reaches the caller unchanged.
        throw PersistenceError::invalidData();
    }
    const JsonView root = document->root();

    const int version = formatVersion(root);
    // Written before the decoding, so the caller learns the version even when the decoding then
    // throws. Empty or unparsable bytes leave it untouched.
    if (readVersion) *readVersion = version;
    switch (version) {
        case 5:
            return Coder<DockDataV5>::decode(root, {});
        case 4:
            persistenceLog().debug("Loading V4 format and migrating to V5");
            return migrateV4ToV5(Coder<DockDataV4>::decode(root, {}));
        case 3:
            persistenceLog().debug("Loading V3 format and migrating to V5");
            return migrateV4ToV5(migrateV3ToV4(Coder<DockDataV3>::decode(root, {})));
        case 2:
            persistenceLog().debug("Loading V2 format and migrating to V5");
            return migrateV4ToV5(migrateV3ToV4(migrateV2ToV3(Coder<DockDataV2>::decode(root, {}))));
        case 1:
            persistenceLog().debug("Loading V1 format and migrating to V5");
            return migrateV4ToV5(
                migrateV3ToV4(migrateV2ToV3(migrateV1ToV2(Coder<DockDataV1>::decode(root, {}), now))));
        // Reached by 0 and by any number outside 1 to 5, such as 6. The dock list is decoded
        // straight into version 2 form, so the chain starts at migrateV2ToV3.
        default:
            persistenceLog().debug("Loading legacy unversioned format");
            return migrateV4ToV5(migrateV3ToV4(migrateV2ToV3(decodeLegacyDockList(root, now))));
    }
}

}  // namespace wharfside
