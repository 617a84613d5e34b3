/*
 * Pins down how a contract requirement is built, coded and checked against a provider's schema,
 * and how typed values convert to and from JSONValue. Most cases start from the docks contract
 * that the schema test support loads, with one JSON change where an invalid provider is needed.
 * Protocol refusals are compared as ParleyError values through parleyFailureOf, while malformed
 * payloads must throw DecodeError. The conversion tests rely on the Coder specialization for
 * Measurement, which therefore stands ahead of them.
 */
#include <gtest/gtest.h>

#include "../ParleyTestSupport.h"
#include "SchemaTestSupport.h"
#include "parley/pairing/PairingRecord.h"
#include "parley/schema/ContractRequirement.h"

namespace wharfside::parley {
namespace {

using testing::docksContract;
using testing::docksContractWith;
using testing::parleyFailureOf;

TEST(ContractRequirement, defaultsToTheWholeSchemaAndComparesEveryField) {
    // With the action and event sets left out, the requirement takes the ids the schema declares,
    // and the minimum minor falls back to 0.
    const ContractRequirement whole(docksContract());
    EXPECT_EQ(whole.actions(), (std::set<std::string>{"wharfside.docks.observe", "wharfside.docks.read",
                                                      "wharfside.docks.visibility"}));
    EXPECT_EQ(whole.events(), std::set<std::string>{"wharfside.docks.changed"});
    EXPECT_EQ(whole.minimumMinor(), 0);
    const std::set<std::string> readOnly{"wharfside.docks.read"};
    EXPECT_EQ(ContractRequirement(docksContract(), readOnly, {}, 2),
              ContractRequirement(docksContract(), readOnly, {}, 2));
    // Only the minimum minor differs here, 2 against 3, so equality has to look past the schema
    // and the id sets.
    EXPECT_NE(ContractRequirement(docksContract(), readOnly, {}, 2),
              ContractRequirement(docksContract(), readOnly, {}, 3));
    EXPECT_NE(ContractRequirement(docksContract(), readOnly), whole);
}

TEST(ContractRequirement, readsBackFromItsJSONAndTheNegotiationPayload) {
    // The events are an explicit empty set. It must come back empty, not as the whole-schema
    // default that an omitted argument gives.
    const ContractRequirement requirement(docksContract(), std::set<std::string>{"wharfside.docks.read"},
                                          std::set<std::string>{}, 3);
    const Json json = encodeJson(requirement);
    EXPECT_EQ(decodeJson<ContractRequirement>(json), requirement);
    const JSONValue payload = JSONValue::encoding(requirement);
    EXPECT_EQ(decodeNegotiationRequest(payload), requirement);
    EXPECT_EQ(decodeNegotiationReply(JSONValue::encoding(docksContract())), docksContract());

    // Repeated ids are one, other keys are ignored, and every key is required.
    Json repeated = json;
    repeated["actions"] = {"wharfside.docks.read", "wharfside.docks.read"};
    repeated["note"] = "ignored";
    EXPECT_EQ(decodeJson<ContractRequirement>(repeated), requirement);
    // Each pass erases one key from a fresh copy of the valid JSON, so the error can only come
    // from that key. Even the empty events list has to be present.
    for (const char* key : {"schema", "actions", "events", "minimumMinor"}) {
        SCOPED_TRACE(key);
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(decodeNegotiationRequest(JSONValue::parse(writeJson(missing))), DecodeError);
    }
}

TEST(ContractRequirement, tooManyIdsAreRefusedBeforeAnyComparison) {
    std::set<std::string> actions;
    // Gives 129 distinct ids, a.x0 to a.x128, none of them declared by the docks contract.
    for (int i = 0; i < 129; ++i) actions.insert("a.x" + std::to_string(i));
    // A name starting with a digit fails validation, but docksContractWith only decodes, so the
    // schema can still be built and passed as the provider.
    const auto invalidProvider = docksContractWith([](Json& c) { c["name"] = "1x"; });
    EXPECT_EQ(parleyFailureOf([&] { ContractRequirement(docksContract(), actions).check(invalidProvider); }),
              ParleyError::invalidMessage);
    std::set<std::string> events(actions.begin(), actions.end());
    EXPECT_EQ(parleyFailureOf(
                  [&] { ContractRequirement(docksContract(), std::nullopt, events).check(docksContract()); }),
              ParleyError::invalidMessage);
    // One id fewer makes 128, which is accepted. The result then has 128 entries, matching the
    // undeclared action ids; the events default to the docks contract's own and add nothing.
    actions.erase(actions.begin());
    EXPECT_EQ(ContractRequirement(docksContract(), actions).check(docksContract()).size(), 128u);
}

TEST(ContractValueValidator, valuesAgainstTheDocksTypes) {
    const auto schema = docksContract();
    const auto value = [](const char* json) { return JSONValue::parse(json); };
    struct Case {
        const char* value;
        const char* type;
        bool conforms;
    };
    // Bool and Int64 never stand in for each other: 1 is no Bool and true is no Int64. UUIDs may
    // use either letter case but need their hyphens, while enum cases must match exactly. An
    // element type is looked up only when there is an element, so [] passes as [Undeclared] and
    // [{}] does not. In a struct, extra keys are ignored and isVisible may be absent, but a
    // present isVisible must have the right type and status is required.
    const Case cases[] = {
        {"null", "String?", true},
        {"null", "String", false},
        {"\"x\"", "String?", true},
        {"1", "Bool", false},
        {"true", "Int64", false},
        {"null", "Void", true},
        {"\"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40\"", "UUID", true},
        {"\"6f1c0d0e-2d1b-4c8a-9e47-1b5c0d2e3f40\"", "UUID", true},
        {"\"6F1C0D0E2D1B4C8A9E471B5C0D2E3F40\"", "UUID", false},
        {"\"show\"", "DockVisibilityAction", true},
        {"\"Show\"", "DockVisibilityAction", false},
        {"[]", "[Undeclared]", true},
        {"[{}]", "[Undeclared]", false},
        {"[\"a\", null]", "[String?]", true},
        {"[\"a\", null]", "[String]", false},
        {"{}", "[String]", false},
        {R"({"dockID":"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40","status":"applied"})", "DockVisibilityOutcome",
         true},
        {R"({"dockID":"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40","status":"applied","extra":[1]})",
         "DockVisibilityOutcome", true},
        {R"({"dockID":"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40"})", "DockVisibilityOutcome", false},
        {R"({"dockID":"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40","status":"applied","isVisible":1})",
         "DockVisibilityOutcome", false},
        {"\"applied\"", "DockVisibilityOutcome", false},
        {R"({"revision":3,"outcomes":[{"dockID":"6F1C0D0E-2D1B-4C8A-9E47-1B5C0D2E3F40","status":"rejected","message":"no"}]})",
         "SetDockVisibilityResult", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.value) + " as " + testCase.type);
        const auto failure = parleyFailureOf(
            [&] { ContractValueValidator::validate(value(testCase.value), testCase.type, schema); });
        // A conforming value must raise nothing, which parleyFailureOf reports as nullopt.
        EXPECT_EQ(failure, testCase.conforms ? std::nullopt : std::optional(ParleyError::invalidMessage));
    }
}

// A value whose JSON holds a number JSONValue cannot carry.
struct Measurement {
    double value = 0;
};

}  // namespace
}  // namespace wharfside::parley

namespace wharfside {
// A specialization has to be declared in a namespace enclosing its primary template, so the parley
// and unnamed namespaces are closed first and reopened below. It must also precede the first use
// of Measurement with the coders.
template <>
struct Coder<parley::Measurement> {
    static parley::Measurement decode(JsonView value, const CodingPath& path) {
        return {ObjectReader(value, path).required<double>("value")};
    }
    static Json encode(const parley::Measurement& measurement) {
        return JsonObject().set("value", measurement.value);
    }
};
}  // namespace wharfside

namespace wharfside::parley {
namespace {

TEST(JSONValueConversions, typedValuesPassThroughJSONText) {
    // The fraction decides, not the C++ type: 1.5 is refused, while the double 2 on the next line
    // passes and reads back equal.
    EXPECT_THROW(JSONValue::encoding(Measurement{1.5}), DecodeError);
    EXPECT_EQ(JSONValue::encoding(Measurement{2}).decode<Measurement>().value, 2);
    EXPECT_THROW(JSONValue::parse("{}").decode<Measurement>(), DecodeError);

    const auto record = PairingRecord{.credential = PairingCredential::random(),
                                      .providerBundleID = "corvane.wharfSide",
                                      .label = std::nullopt,
                                      .replacesID = std::nullopt,
                                      .scopes = {"wharfside.docks.read"},
                                      .consumerIdentity = std::nullopt};
    // EXPECT_TRUE reports only that the comparison was false, whereas EXPECT_EQ would print both
    // records, which hold a credential.
    EXPECT_TRUE(decodePairingRecordPayload(JSONValue::encoding(record)) == record);
    EXPECT_THROW(decodePairingRecordPayload(JSONValue::parse(R"({"providerBundleID":"x"})")), DecodeError);
}

TEST(JSONValueConversions, arraysCompareInOrderAndByCase) {
    // The array is returned by value because the parsed JSONValue it comes from is destroyed when
    // the return statement ends. The text must be a JSON array, since the result is dereferenced
    // unchecked.
    const auto array = [](const char* json) { return *JSONValue::parse(json).arrayValue(); };
    EXPECT_TRUE(
        jsonArraysEqual(array("[[[1, {\"a\": [true]}]], null]"), array("[[[1, {\"a\": [true]}]], null]")));
    EXPECT_FALSE(jsonArraysEqual(array("[1, 2]"), array("[2, 1]")));
    // Values of different JSON kinds stay unequal even where C++ would convert one to the other,
    // as with 0 and false.
    EXPECT_FALSE(jsonArraysEqual(array("[0]"), array("[false]")));
    EXPECT_FALSE(jsonArraysEqual(array("[null]"), array("[\"\"]")));
    EXPECT_FALSE(jsonArraysEqual(array("[[1]]"), array("[[1, 1]]")));
    EXPECT_TRUE(jsonArraysEqual(array("[]"), array("[]")));
}

}  // namespace
}  // namespace wharfside::parley
