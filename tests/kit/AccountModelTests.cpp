/*
 * Checks how account JSON is decoded into an AccountProfile and encoded back to text. One full
 * sample feeds most tests through decodeKit and encodeKit, and profileWith swaps a single piece of
 * its text to make the variants. The cases cover the round trip, both spellings of a key, missing
 * against null values, the kind and path of decoding errors, and equality. The tests share nothing
 * but the constant sample.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "services/kit/AccountModels.h"

namespace wharfside::kit {
namespace {

using kittest::expectFailure;
using Kind = DecodeError::Kind;

// Variants are cut from this text by exact match, so its spacing and key order matter to
// profileWith. The limit does not fit in 32 bits, the verification time carries a fraction of a
// second, and the extra last key must not stop decoding.
constexpr const char* kProfile = R"({
  "id": "u-1", "email": "ada@example.com", "name": "Ada", "email_verified_at": "2025-03-01T12:00:00.250Z",
  "current_team": {"id": 7, "name": "Ada's", "slug": "adas", "is_personal": true},
  "services": {"storage": {
    "status": "active", "usage": 1024, "limit": 5368709120, "over_quota": false, "read_only": false,
    "payment_processing": false, "cancelling": false,
    "actions": {"upload": true, "download": true, "delete": false},
    "current_period_end": "2025-04-01T00:00:00+00:00",
    "plan": {"service": "storage", "key": "storage_5gb", "name": "5 GB", "price_cents": 299, "currency": "EUR",
             "billing_interval": "month", "limits": {"storage_bytes": 5368709120}, "features": {"share_links": true}},
    "subscription": {"status": "active", "trial_ends_at": null}
  }},
  "unknown_extra": [1, 2, 3]
})";

AccountProfile sampleProfile() {
    return decodeKit<AccountProfile>(kProfile);
}

// The profile's text with one part replaced.
std::string profileWith(std::string_view from, std::string_view to) {
    std::string text = kProfile;
    // Only the first match is replaced, so the search text has to be specific: "id": 7 reaches the
    // team's id because the profile's own id is followed by "u-1".
    const auto at = text.find(from);
    // ASSERT_NE needs a void function, so this check cannot end the call. If the piece is absent,
    // the replace below throws std::out_of_range, and no test goes on with an unchanged profile.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(AccountProfileCoding, AFullProfileIsReadAndWrittenBack) {
    const AccountProfile profile = sampleProfile();
    EXPECT_EQ(profile.id, "u-1");
    EXPECT_EQ(profile.name, "Ada");
    ASSERT_TRUE(profile.emailVerifiedAt);
    EXPECT_EQ(profile.emailVerifiedAt->iso8601(), "2025-03-01T12:00:00Z");
    EXPECT_EQ(profile.currentTeam, (AccountTeam{7, "Ada's", "adas", true}));
    const auto& storage = profile.services->storage;
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->limit, 5368709120);
    EXPECT_EQ(storage->actions, (AccountServiceActions{true, true, false}));
    EXPECT_EQ(storage->plan->limits.at("storage_bytes"), 5368709120);  // map keys stay as sent
    EXPECT_EQ(storage->plan->features.at("share_links"), true);
    // The sample sends only a status and a null trial_ends_at here, so the three remaining members
    // are empty.
    EXPECT_EQ(storage->subscription, (AccountServiceSubscription{"active", {}, {}, {}}));

    const std::string written = encodeKit(profile);
    EXPECT_NE(written.find(R"("email_verified_at":"2025-03-01T12:00:00Z")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("price_cents":299)"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("storage_bytes":5368709120)"), std::string::npos) << written;
    EXPECT_EQ(written.find("trial_ends_at"), std::string::npos) << written;  // absent values are not written
    EXPECT_EQ(written.find("null"), std::string::npos) << written;
    // Written back, it reads the same but for the dropped fraction of a second.
    AccountProfile expected = profile;
    expected.emailVerifiedAt = Date::parseIso8601("2025-03-01T12:00:00Z");
    EXPECT_EQ(decodeKit<AccountProfile>(written), expected);
}

TEST(AccountProfileCoding, TheCamelCaseKeyFillsTheSameField) {
    const User user = decodeKit<User>(R"({"id":"u","email":"e","emailVerifiedAt":"2025-03-01T12:00:00Z"})");
    EXPECT_EQ(user, decodeKit<User>(R"({"id":"u","email":"e","email_verified_at":"2025-03-01T12:00:00Z"})"));
    // Without this check the comparison above would also pass if both spellings were ignored.
    EXPECT_TRUE(user.emailVerifiedAt);
}

TEST(AccountProfileCoding, OptionalPartsMayBeMissingOrNull) {
    // The replacement moves the storage object under the unknown key "x", which keeps the braces
    // balanced while services itself becomes null.
    EXPECT_EQ(decodeKit<AccountProfile>(
                  profileWith(R"("services": {"storage": {)", R"("services": null, "x": {"storage": {)"))
                  .services,
              std::nullopt);
    EXPECT_EQ(decodeKit<AccountProfile>(R"({"id":"u","email":"e"})").services, std::nullopt);
    const auto emptyServices = decodeKit<AccountProfile>(R"({"id":"u","email":"e","services":{}})");
    // An empty object still gives a services value, only without storage in it; null or a missing
    // key gives no value at all.
    ASSERT_TRUE(emptyServices.services);
    EXPECT_EQ(emptyServices.services->storage, std::nullopt);
    EXPECT_EQ(decodeKit<AccountProfile>(R"({"id":"u","email":"e","name":null})").name, std::nullopt);

    // The first round sends an explicit null, the second drops the key; both must decode to no
    // limit.
    for (const char* limit : {R"("limit": null, )", ""}) {
        const auto profile = decodeKit<AccountProfile>(profileWith(R"("limit": 5368709120, )", limit));
        EXPECT_EQ(profile.services->storage->limit, std::nullopt) << limit;
        // The closing quote in the search text matters: the plan's "limits" key is still written,
        // and a search for the bare word limit would find it.
        EXPECT_EQ(encodeKit(profile).find("limit\""), std::string::npos) << limit;
    }
}

// Error paths use the camelCase names even where the JSON has snake_case: current_team is reported
// as currentTeam. Map keys are data, so storage_bytes keeps its spelling in the path.
TEST(AccountProfileCoding, ABadPartFailsTheWholeProfileWhereItSits) {
    struct Case {
        std::string text;
        kittest::Failure failure;
    };
    // A missing key is reported at the object that lacks it, so dropping actions names
    // services.storage. A null or wrongly typed value is reported at its own path. A value of the
    // right JSON type that cannot be converted, such as 1.5 for a whole number or a date without a
    // time, is DataCorrupted.
    const Case cases[] = {
        {profileWith(R"("actions": {"upload": true, "download": true, "delete": false},)", ""),
         {Kind::KeyNotFound, "services.storage"}},
        {profileWith(R"("usage": 1024)", R"("usage": "1024")"),
         {Kind::TypeMismatch, "services.storage.usage"}},
        {profileWith(R"("usage": 1024)", R"("usage": null)"),
         {Kind::ValueNotFound, "services.storage.usage"}},
        {profileWith(R"("id": 7)", R"("id": "7")"), {Kind::TypeMismatch, "currentTeam.id"}},
        {profileWith(R"("delete": false)", R"("delete": 0)"),
         {Kind::TypeMismatch, "services.storage.actions.delete"}},
        {profileWith(R"("storage_bytes": 5368709120)", R"("storage_bytes": 1.5)"),
         {Kind::DataCorrupted, "services.storage.plan.limits.storage_bytes"}},
        {profileWith(R"("email": "ada@example.com")", R"("email": null)"), {Kind::ValueNotFound, "email"}},
        {profileWith(R"("2025-04-01T00:00:00+00:00")", R"("2025-04-01")"),
         {Kind::DataCorrupted, "services.storage.currentPeriodEnd", "Invalid ISO-8601 date: 2025-04-01"}},
        {"[]", {Kind::TypeMismatch, "<root>"}},
    };
    for (const auto& c : cases) expectFailure<AccountProfile>(c.text, c.failure);
}

TEST(AccountProfileCoding, ProfilesCompareByEveryField) {
    const AccountProfile profile = sampleProfile();
    AccountProfile other = profile;
    EXPECT_EQ(profile, other);
    // The change sits three levels down, so equality has to descend through services, storage and
    // actions to notice it.
    other.services->storage->actions.delete_ = true;
    EXPECT_NE(profile, other);

    // A status the application does not know is kept as it came.
    const auto odd = decodeKit<AccountProfile>(
        profileWith(R"("status": "active", "usage")", R"("status": "frozen", "usage")"));
    EXPECT_EQ(odd.services->storage->status, "frozen");
    EXPECT_NE(odd, profile);
}

}  // namespace
}  // namespace wharfside::kit
