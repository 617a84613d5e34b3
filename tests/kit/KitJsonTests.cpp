/*
 * Pins down the JSON form of the kit's models: how field names and wire keys map to each other,
 * and how dates and URLs are read and written. The key functions are tested alone first, then
 * through encodeKit and decodeKit with a real model. Values that cannot be read must throw a
 * DecodeError whose kind tells wrong content from a wrong JSON type. One test also guards the time
 * it takes to decode a very large object.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "services/kit/DeviceContext.h"
#include "services/kit/KitJson.h"

namespace wharfside::kit {
namespace {

// A run of capitals counts as one word, and its last capital starts the next word if a small
// letter follows: myURLProperty splits into my, URL and Property. Digits do not start a word, so
// Sha256 stays whole.
TEST(KitKeyNames, FieldNamesAreWrittenInSnakeCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"deviceFingerprint", "device_fingerprint"},
        {"presignedPutUrl", "presigned_put_url"},
        {"userID", "user_id"},
        {"clientDataJSON", "client_data_json"},
        {"checksumSha256", "checksum_sha256"},
        {"myURLProperty", "my_url_property"},
        {"id", "id"},
        {"delete", "delete"},
        {"", ""},
    };
    for (const auto& [field, wire] : cases) EXPECT_EQ(snakeCaseKey(field), wire) << field;
}

// Only underscores between words are breaks. Those at either end are kept, and several in a row
// count as one: "__a__b__" keeps its outer pairs and joins a and b to "aB". Words are lowered
// first, so MIME_TYPE becomes mimeType, but a key without a break, such as Rate, is left alone.
TEST(KitKeyNames, WireKeysAreReadInCamelCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"download_url", "downloadUrl"},
        {"email_verified_at", "emailVerifiedAt"},
        {"emailVerifiedAt", "emailVerifiedAt"},  // no inner underscore: unchanged
        {"user_id", "userId"},                   // a run of capitals cannot come back
        {"MIME_TYPE", "mimeType"},
        {"_private_key_", "_privateKey_"},
        {"__a__b__", "__aB__"},
        {"_id", "_id"},
        {"___", "___"},
        {"Rate", "Rate"},
    };
    for (const auto& [wire, field] : cases) EXPECT_EQ(camelCaseKey(wire), field) << wire;
}

// The text is compared as a whole, so it also fixes the order of the keys, which is alphabetical
// and not that of the fields, and the absence of spaces.
TEST(KitKeyNames, ModelKeysAreConvertedBothWays) {
    const DeviceContext context{"Studio", "abc", AppIdentifier::wharfside, {"*"}};
    const std::string text = encodeKit(context);
    EXPECT_EQ(
        text,
        R"({"abilities":["*"],"app_identifier":"wharfside","device_fingerprint":"abc","device_name":"Studio"})");
    EXPECT_EQ(decodeKit<DeviceContext>(text), context);
    // Keys without an inner underscore are matched as they are.
    EXPECT_EQ(
        decodeKit<DeviceContext>(
            R"({"abilities":["*"],"appIdentifier":"wharfside","deviceFingerprint":"abc","deviceName":"Studio"})"),
        context);
}

TEST(KitObjects, AnObjectOfAnySizeIsReadInLinearTime) {
    // 200,000 keys the model does not know around the two it reads, the later of two spellings
    // winning: read key by key against each other, this took minutes.
    std::string text = R"({"device_fingerprint":"first",)";
    // Each key is different, so none can be dropped as a duplicate before the lookup.
    for (int i = 0; i < 200000; ++i)
        text += "\"extra_key_" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("abilities":["*"],"app_identifier":"wharfside","deviceFingerprint":"abc"})";
    // Started after the text is built, so only the decoding is timed.
    const auto started = std::chrono::steady_clock::now();
    const auto context = decodeKit<DeviceContext>(text);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // "device_fingerprint" and "deviceFingerprint" name the same field. The later one in the text
    // wins, so "first" is replaced.
    EXPECT_EQ(context.deviceFingerprint, "abc");
    EXPECT_EQ(context.abilities, std::vector<std::string>{"*"});
    // Under a second in the optimised program; the sanitizers and a loaded machine get room.
    EXPECT_LT(elapsed, std::chrono::seconds(20));
}

// "2025-03-01T12:00:00Z" as seconds since 1970.
constexpr double kNoon = 1740830400;

// The offset is taken off to get UTC: 14:00 at +02:00 is 12:00, and 11:30 at -00:30 is 12:00 as
// well.
TEST(KitDates, InternetDateTimesWithAZoneAreRead) {
    const std::pair<const char*, double> cases[] = {
        {"2025-03-01T12:00:00Z", kNoon},
        {"2025-03-01T12:00:00.123Z", kNoon + 0.123},
        {"2025-03-01T14:00:00+02:00", kNoon},
        {"2025-03-01T11:30:00.5-00:30", kNoon + 0.5},
    };
    for (const auto& [text, unix] : cases) {
        const auto date = decodeKit<Date>("\"" + std::string(text) + "\"");
        // Doubles of this size lie about 2.4e-7 apart, so a fraction such as 0.123 cannot be held
        // exactly and is compared with a tolerance.
        EXPECT_NEAR(date.unixSeconds(), unix, 1e-6) << text;
    }
}

// Each text misses the accepted form in its own way: no time, a space for the T, no zone, a point
// without digits, an offset without its colon, small letters, a day that February does not have,
// and nothing at all.
TEST(KitDates, OtherFormsFailWithTheTextAsReceived) {
    const char* cases[] = {
        "2025-03-01",
        "2025-03-01 12:00:00Z",
        "2025-03-01T12:00:00",
        "2025-03-01T12:00:00.Z",
        "2025-03-01T12:00:00+0200",
        "2025-03-01t12:00:00z",
        "2025-02-30T12:00:00Z",
        "",
    };
    for (const char* text : cases) {
        try {
            decodeKit<Date>("\"" + std::string(text) + "\"");
            // Reached only when decoding did not throw. It records the failure without ending the
            // test, so the remaining texts are still tried.
            ADD_FAILURE() << text << " was read";
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), DecodeError::Kind::DataCorrupted) << text;
            EXPECT_EQ(error.description(), "Invalid ISO-8601 date: " + std::string(text));
        }
    }
    // The same moment as kNoon, but as a JSON number. That is the wrong type, not bad content, so
    // the error is of another kind.
    try {
        decodeKit<Date>("1740830400");
        ADD_FAILURE() << "a number was read as a date";
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.kind(), DecodeError::Kind::TypeMismatch);
    }
}

// Fractions are cut off and not rounded: 0.9 seconds past noon is still written as 12:00:00. The
// zone a date was read with is lost too, so 14:00:00.999 at +02:00 comes back as noon in UTC. A
// date therefore need not survive a round trip exactly.
TEST(KitDates, DatesAreWrittenInWholeSecondsInUTC) {
    EXPECT_EQ(encodeKit(Date::fromUnixSeconds(kNoon + 0.9)), "\"2025-03-01T12:00:00Z\"");
    EXPECT_EQ(encodeKit(decodeKit<Date>("\"2025-03-01T14:00:00.999+02:00\"")), "\"2025-03-01T12:00:00Z\"");
}

TEST(KitUrls, TextThatIsNoUrlFails) {
    EXPECT_EQ(decodeKit<QUrl>(R"("https://files.example/a/b?x=1")"), QUrl("https://files.example/a/b?x=1"));
    // The second is plain words without a scheme, and the third has a space inside its host. Both
    // must be refused, not repaired or taken as a relative address.
    for (const char* text : {R"("")", R"("not a url")", R"("https://exa mple.com")"}) {
        try {
            decodeKit<QUrl>(text);
            ADD_FAILURE() << text << " was read";
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), DecodeError::Kind::DataCorrupted) << text;
        }
    }
}

}  // namespace
}  // namespace wharfside::kit
