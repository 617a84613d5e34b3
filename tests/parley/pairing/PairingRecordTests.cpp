/*
 * Covers the credential and the record that holds it: construction, validation, printing and JSON.
 * The rule checks start from validRecord() or credential(), break something and compare the
 * ParleyError that validate() throws, if any. Decoding is a separate step with its own error:
 * wrong types and missing keys give a DecodeError, while bad lengths and other broken rules are
 * left for validate() to find. The last test checks the rule for bundle identifiers on its own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../ParleyTestSupport.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {
namespace {

using testing::parleyFailureOf;

const Uuid kRecordID = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const Uuid kOtherID = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");

// unchecked skips the length check that the ordinary constructor makes, so tests can build a
// credential with a bad secret and see validate() refuse it.
PairingCredential credential(std::size_t secretBytes = 32, Uuid id = kRecordID) {
    return PairingCredential::unchecked(id, Bytes(secretBytes, 0xA5));
}

// Tests alter this record to break a rule, so it must pass validate() as it stands. replacesID
// differs from the credential's own ID because a record may not replace itself.
PairingRecord validRecord() {
    return PairingRecord{.credential = credential(),
                         .providerBundleID = "com.example.provider",
                         .label = "Docks",
                         .replacesID = kOtherID,
                         .scopes = {"wharfside.docks.read"},
                         .consumerIdentity = AppIdentity{"com.example.consumer", "TX4Q7LM2HZ"}};
}

// The numbers make the names distinct, so the set holds exactly count scopes; repeated names would
// merge and the limit would not be reached. A count of 0 gives an empty set.
std::set<std::string> scopesNumbered(int count) {
    std::set<std::string> scopes;
    for (int i = 0; i < count; ++i) scopes.insert("scope." + std::to_string(i));
    return scopes;
}

TEST(PairingCredential, OnlyA32ByteSecretMakesACredential) {
    // A bad secret can arrive in two ways: the constructor must throw at once, while a credential
    // made with unchecked must be caught by validate().
    for (const std::size_t size : {0u, 31u, 33u}) {
        EXPECT_EQ(parleyFailureOf([&] { PairingCredential(kRecordID, Bytes(size, 1)); }),
                  ParleyError::invalidInvitation)
            << size;
        EXPECT_EQ(parleyFailureOf([&] { credential(size).validate(); }), ParleyError::invalidInvitation)
            << size;
    }
    EXPECT_EQ(parleyFailureOf([] { PairingCredential(kRecordID, Bytes(32, 1)).validate(); }), std::nullopt);
}

TEST(PairingCredential, RandomCredentialsAreFreshAndValid) {
    const auto first = PairingCredential::random();
    const auto second = PairingCredential::random();
    EXPECT_EQ(parleyFailureOf([&] { first.validate(); }), std::nullopt);
    EXPECT_NE(first.id(), second.id());
    // EXPECT_FALSE on == takes the place of EXPECT_NE, which would print both secrets when it
    // fails.
    EXPECT_FALSE(first.secret() == second.secret());
    EXPECT_FALSE(first.secret() == Bytes(32, 0));
}

TEST(PairingCredential, EqualityNeedsTheSameIdAndSecret) {
    EXPECT_TRUE(credential() == credential());
    EXPECT_FALSE(credential() == PairingCredential::unchecked(kRecordID, Bytes(32, 0xA4)));
    EXPECT_FALSE(credential() == credential(32, kOtherID));
}

TEST(PairingCredential, TextNeverShowsTheSecret) {
    // The secrets are 32, 0 and 32 bytes long, yet the text is the same each time, so it gives
    // away neither the length nor whether the credential is valid.
    for (const auto& value : {credential(), credential(0), PairingCredential::random()}) {
        EXPECT_EQ(value.description(), "PairingCredential(<redacted>)");
        std::ostringstream printed;
        printed << value;
        EXPECT_EQ(printed.str(), "PairingCredential(<redacted>)");
    }
    // A record prints its fields but not the secret, in any form.
    std::ostringstream printed;
    printed << validRecord();
    const std::string text = printed.str();
    EXPECT_NE(text.find("PairingCredential(<redacted>)"), std::string::npos) << text;
    EXPECT_NE(text.find("com.example.provider"), std::string::npos) << text;
    EXPECT_EQ(text.find(base64Encode(Bytes(32, 0xA5))), std::string::npos);
    // The secret is 32 bytes of 0xA5, so a hex dump without separators would contain a5a5 or A5A5,
    // depending on the case of its digits.
    EXPECT_EQ(text.find("a5a5"), std::string::npos);
    EXPECT_EQ(text.find("A5A5"), std::string::npos);
}

TEST(PairingCredential, JSONHasTheUpperCaseIdAndBase64SecretAndReadsEitherCase) {
    const Json written = encodeJson(credential());
    // Compared without printing: a failure must not show the secret.
    EXPECT_TRUE(written == Json::parse(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301",
                                       "secret":"paWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaU="})"));
    // The ID is in lower case here and must still give the same Uuid, because credentials with
    // different IDs are not equal.
    const auto read = decodeJsonText<PairingCredential>(
        R"({"id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","secret":"paWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaU="})");
    EXPECT_TRUE(read == credential());
}

TEST(PairingRecord, ValidateAppliesEachRuleInOrder) {
    struct Case {
        const char* name;
        void (*change)(PairingRecord&);
        std::optional<ParleyError> expected;
    };
    const Case cases[] = {
        {"valid as built", [](PairingRecord&) {}, std::nullopt},
        {"every optional absent",
         [](PairingRecord& r) {
             r.label.reset();
             r.replacesID.reset();
             r.consumerIdentity.reset();
         },
         std::nullopt},
        // A bad secret decides before every other rule, even when all of them fail too.
        {"31-byte secret before the rest",
         [](PairingRecord& r) {
             // credential(31) keeps kRecordID as its ID, so giving replacesID the same value
             // breaks the self-replacement rule too. The secret's failure is invalidInvitation and
             // the other rules give invalidMessage, which is how the result shows that the secret
             // was checked first.
             r.credential = credential(31);
             r.replacesID = kRecordID;
             r.label = std::string(200, 'x');
             r.providerBundleID = "";
             r.scopes = {};
         },
         ParleyError::invalidInvitation},
        {"33-byte secret", [](PairingRecord& r) { r.credential = credential(33); },
         ParleyError::invalidInvitation},
        {"replaces itself", [](PairingRecord& r) { r.replacesID = kRecordID; }, ParleyError::invalidMessage},
        {"empty label", [](PairingRecord& r) { r.label = ""; }, std::nullopt},
        {"128-byte label", [](PairingRecord& r) { r.label = std::string(128, 'l'); }, std::nullopt},
        {"129-byte label", [](PairingRecord& r) { r.label = std::string(129, 'l'); },
         ParleyError::invalidMessage},
        {"42 three-byte characters (126 bytes)",
         [](PairingRecord& r) {
             // The empty string gives the optional a value first, since appending through * to an
             // absent label would be undefined. The character takes three bytes in UTF-8, so 42 of
             // them make 126 bytes, under the limit of 128.
             r.label = "";
             for (int i = 0; i < 42; ++i) *r.label += "\xE2\x82\xAC";
         },
         std::nullopt},
        {"43 three-byte characters (129 bytes)",
         [](PairingRecord& r) {
             r.label = "";
             // 43 characters are far fewer than 128 but make 129 bytes, so the limit counts bytes
             // and not characters.
             for (int i = 0; i < 43; ++i) *r.label += "\xE2\x82\xAC";
         },
         ParleyError::invalidMessage},
        {"64-character team",
         [](PairingRecord& r) { r.consumerIdentity->teamID = std::string(32, 'A') + std::string(32, '7'); },
         std::nullopt},
        {"65-character team", [](PairingRecord& r) { r.consumerIdentity->teamID = std::string(65, 'a'); },
         ParleyError::invalidMessage},
        {"team with -", [](PairingRecord& r) { r.consumerIdentity->teamID = "TX4Q-7LM2HZ"; },
         ParleyError::invalidMessage},
        {"team with _", [](PairingRecord& r) { r.consumerIdentity->teamID = "TX4Q_7LM2HZ"; },
         ParleyError::invalidMessage},
        {"empty team", [](PairingRecord& r) { r.consumerIdentity->teamID = ""; },
         ParleyError::invalidMessage},
        {"consumer bundle with _",
         [](PairingRecord& r) { r.consumerIdentity->bundleID = "com.example.my_app"; },
         ParleyError::invalidMessage},
        {"empty consumer bundle", [](PairingRecord& r) { r.consumerIdentity->bundleID = ""; },
         ParleyError::invalidMessage},
        // The provider's identifier is checked for length only.
        {"provider bundle with _", [](PairingRecord& r) { r.providerBundleID = "com.example.my_app"; },
         std::nullopt},
        {"empty provider", [](PairingRecord& r) { r.providerBundleID = ""; }, ParleyError::invalidMessage},
        {"255-byte provider", [](PairingRecord& r) { r.providerBundleID = std::string(255, 'p'); },
         std::nullopt},
        {"256-byte provider", [](PairingRecord& r) { r.providerBundleID = std::string(256, 'p'); },
         ParleyError::invalidMessage},
        {"no scope", [](PairingRecord& r) { r.scopes = {}; }, ParleyError::invalidMessage},
        {"64 scopes", [](PairingRecord& r) { r.scopes = scopesNumbered(64); }, std::nullopt},
        {"65 scopes", [](PairingRecord& r) { r.scopes = scopesNumbered(65); }, ParleyError::invalidMessage},
        {"128-byte scope", [](PairingRecord& r) { r.scopes = {std::string(128, 's')}; }, std::nullopt},
        {"129-byte scope",
         [](PairingRecord& r) {
             // The set sorts "a" before the long name, so a check of the first scope alone would
             // miss this one.
             r.scopes = {"a", std::string(129, 's')};
         },
         ParleyError::invalidMessage},
        {"empty scope",
         [](PairingRecord& r) {
             // Here the bad scope sorts first, so a check of the last scope alone would miss it.
             r.scopes = {"a", ""};
         },
         ParleyError::invalidMessage},
    };
    for (const auto& c : cases) {
        PairingRecord record = validRecord();
        c.change(record);
        EXPECT_EQ(parleyFailureOf([&] { record.validate(); }), c.expected) << c.name;
    }
}

TEST(PairingRecord, HasScopeIsExact) {
    const PairingRecord record = validRecord();
    // Scopes are compared as whole strings: neither a different case nor a shorter prefix such as
    // wharfside.docks counts as held.
    EXPECT_TRUE(record.hasScope("wharfside.docks.read"));
    EXPECT_FALSE(record.hasScope("Wharfside.docks.read"));
    EXPECT_FALSE(record.hasScope("wharfside.docks"));
    EXPECT_FALSE(record.hasScope(""));
}

TEST(PairingRecord, WithoutOptionalsTheJSONHasThreeKeysAndReadsBackEqual) {
    PairingRecord record = validRecord();
    record.label.reset();
    record.replacesID.reset();
    record.consumerIdentity.reset();
    record.scopes = {"b.scope", "a.scope"};

    const Json written = encodeJson(record);
    std::set<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.insert(key);
    // Absent optionals are left out of the object altogether and not written as null, although
    // null is accepted when reading.
    EXPECT_EQ(keys, (std::set<std::string>{"credential", "providerBundleID", "scopes"}));
    EXPECT_EQ(decodeJson<PairingRecord>(written), record);
}

TEST(PairingRecord, EveryFieldRoundTripsAndScopesAreASet) {
    const PairingRecord record = validRecord();
    const Json written = encodeJson(record);
    EXPECT_EQ(written["replacesID"], "7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
    EXPECT_EQ(written["consumerIdentity"],
              Json::parse(R"({"bundleID":"com.example.consumer","teamID":"TX4Q7LM2HZ"})"));
    EXPECT_EQ(decodeJson<PairingRecord>(written), record);

    // Order and repeats in the array carry no meaning; null optionals read as absent; reading checks
    // nothing but the types, so a record breaking every rule still reads.
    const auto read = decodeJsonText<PairingRecord>(R"({
        "credential": {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "secret": "AAEC"},
        "providerBundleID": "", "label": null, "replacesID": "3f2504e0-4f89-11d3-9a0c-0305e82c3301",
        "scopes": ["z", "a", "z"], "consumerIdentity": null, "unknown": 1})");
    EXPECT_EQ(read.scopes, (std::set<std::string>{"a", "z"}));
    EXPECT_FALSE(read.label);
    EXPECT_FALSE(read.consumerIdentity);
    EXPECT_EQ(read.credential.secret().size(), 3u);
    // The record also has an empty provider and replaces itself, but the three-byte secret decides
    // the error. A record that has just been read must go through validate() before code relies on
    // any of these rules.
    EXPECT_EQ(parleyFailureOf([&] { read.validate(); }), ParleyError::invalidInvitation);
}

TEST(PairingRecord, WrongTypesAndMissingKeysAreDecodeErrors) {
    // Each text has one thing wrong, in turn: no credential, no provider, no scopes, scopes that
    // are not a list, a number as a scope, a malformed ID, a space inside the Base64, a numeric
    // label, an identity without a team, and a list at the top level. The one-byte secret is not
    // the cause, because its length is left to validate().
    const char* texts[] = {
        R"({"providerBundleID":"p","scopes":["s"]})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"scopes":["s"]})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"providerBundleID":"p"})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"providerBundleID":"p","scopes":"s"})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"providerBundleID":"p","scopes":[1]})",
        R"({"credential":{"id":"3F2504E0","secret":"AA=="},"providerBundleID":"p","scopes":["s"]})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"A A="},"providerBundleID":"p","scopes":["s"]})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"providerBundleID":"p","scopes":["s"],"label":5})",
        R"({"credential":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","secret":"AA=="},"providerBundleID":"p","scopes":["s"],"consumerIdentity":{"bundleID":"b"}})",
        R"([])",
    };
    // The error type matters: DecodeError marks JSON that cannot be read as a record, as opposed
    // to the ParleyError for a record that reads but breaks a rule.
    for (const char* text : texts) EXPECT_THROW(decodeJsonText<PairingRecord>(text), DecodeError) << text;
}

TEST(BundleIdentifier, LettersDigitsDotsAndHyphensOf1To255Bytes) {
    // 255 bytes is the longest that passes and 256 fails. The last entry passes its length of 5
    // explicitly; without it the string would end at the embedded zero byte, leaving "com", which
    // holds only allowed letters.
    const std::pair<std::string, bool> cases[] = {
        {"a", true},
        {"com.brindle.Tidewalk-2", true},
        {std::string(255, 'x'), true},
        {"", false},
        {std::string(256, 'x'), false},
        {"com.example app", false},
        {"com.example_app", false},
        {"com.exampl\xC3\xA9", false},
        {"com/example", false},
        {std::string("com\0x", 5), false},
    };
    for (const auto& [identifier, valid] : cases)
        EXPECT_EQ(isValidBundleIdentifier(identifier), valid) << identifier;
}

}  // namespace
}  // namespace wharfside::parley
