/*
 * Tests the two halves of changing a configuration by a JSON patch: merging a patch into a base,
 * and checking that what was requested is still there in the configuration's native form. Both
 * report problems as MCPHostError with the code invalid_argument, but the check names the full
 * path of the difference and the merge the bare key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/ConfigurationPatch.h"
#include "bridge/MCPHostError.h"
#include "platform/JsonText.h"

namespace wharfside::bridge {
namespace {

// The message of the check's failure, or nothing when it passes.
std::optional<std::string> failureOf(const char* requested, const char* actual) {
    try {
        // The last argument is the root of the path in the messages, which is why they begin with
        // "configuration". An exception of another type is not caught and fails the test.
        validateConfigurationPatch(parseJson(requested), parseJson(actual), "configuration");
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "invalid_argument");
        EXPECT_FALSE(error.details().has_value());
        return error.message();
    }
    return std::nullopt;
}

// Numbers compare by value, so 1 and 1.0 are equal, and the check looks from the requested side
// alone: additional keys in the actual object pass at every depth, also inside an array's
// elements.
TEST(ConfigurationPatchCheck, PassesWhatCameThroughUnchanged) {
    const char* cases[][2] = {
        {R"({"a": 1})", R"({"a": 1.0})"},
        {R"({"a": 1.5})", R"({"a": 1.5})"},
        {R"({"flag": false})", R"({"flag": false})"},
        {R"({"name": "x"})", R"({"name": "x"})"},
        // Keys only the native form has are not compared; a key asked for as null may be missing.
        {R"({})", R"({"b": 1})"},
        {R"({"note": null})", R"({"b": 1})"},
        {R"({"note": null})", R"({"note": null})"},
        {R"({"list": [1, {"k": "v"}]})", R"({"list": [1.0, {"k": "v", "more": 2}]})"},
        {R"({"big": 18446744073709551615})", R"({"big": 18446744073709551615})"},
        {R"({"neg": -3})", R"({"neg": -3.0})"},
        {"null", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c[0], c[1]), std::nullopt) << c[0] << " against " << c[1];
}

// A missing key is "unsupported", and a key with a different value was "rejected". The path grows
// by .key for an object and by [index] for an array, so the second inner array's first element is
// configuration.a[1][0].
TEST(ConfigurationPatchCheck, NamesThePathOfTheFirstDifference) {
    struct Case {
        // The first text is what the patch asked for and the second what the native form gave
        // back. Swapping them changes the result, since a key is missed on one side alone.
        const char* requested;
        const char* actual;
        const char* message;
    };
    // Kinds must match even where a loose comparison would agree, as with 1 and true or 0 and
    // false. A missing key is excused for null but not for false. 9007199254740993 is 2^53 + 1 and
    // rounds to 9007199254740992 as a double, and -1 turned into an unsigned 64-bit number is
    // 18446744073709551615, so both pairs would pass if the numbers were converted carelessly.
    const Case cases[] = {
        {R"({"extra": 1})", R"({"a": 1})", "configuration.extra is unsupported"},
        {R"({"a": {"extra": false}})", R"({"a": {}})", "configuration.a.extra is unsupported"},
        {R"({"a": true})", R"({"a": 1})", "configuration.a was rejected by its native configuration"},
        {R"({"a": 1})", R"({"a": true})", "configuration.a was rejected by its native configuration"},
        {R"({"a": 0})", R"({"a": false})", "configuration.a was rejected by its native configuration"},
        {R"({"a": 2})", R"({"a": 2.5})", "configuration.a was rejected by its native configuration"},
        {R"({"a": "1"})", R"({"a": 1})", "configuration.a was rejected by its native configuration"},
        {R"({"a": "Abc"})", R"({"a": "abc"})", "configuration.a was rejected by its native configuration"},
        {R"({"a": null})", R"({"a": 0})", "configuration.a was rejected by its native configuration"},
        {R"({"a": 0})", R"({"a": null})", "configuration.a was rejected by its native configuration"},
        {R"({"a": {"b": 2}})", R"({"a": {"b": 3}})",
         "configuration.a.b was rejected by its native configuration"},
        {R"({"a": {}})", R"({"a": []})", "configuration.a was rejected by its native configuration"},
        // An array of another length is rejected as a whole, at its own path.
        {R"({"a": [1, 2]})", R"({"a": [1, 2, 3]})",
         "configuration.a was rejected by its native configuration"},
        {R"({"a": [1, 2, 3]})", R"({"a": [1, 2]})",
         "configuration.a was rejected by its native configuration"},
        {R"({"a": [1, {"b": "x"}]})", R"({"a": [1, {"b": "y"}]})",
         "configuration.a[1].b was rejected by its native configuration"},
        {R"({"a": [[0], [1]]})", R"({"a": [[0], [2]]})",
         "configuration.a[1][0] was rejected by its native configuration"},
        // Whole numbers past 2^53 are told apart, and no signed number equals one beyond the signed range.
        {R"({"a": 9007199254740993})", R"({"a": 9007199254740992})",
         "configuration.a was rejected by its native configuration"},
        {R"({"a": -1})", R"({"a": 18446744073709551615})",
         "configuration.a was rejected by its native configuration"},
        {R"([1])", R"({"a": 1})", "configuration was rejected by its native configuration"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.requested, c.actual), c.message) << c.requested << " against " << c.actual;
}

TEST(ConfigurationPatchMerge, ReplacesWhatThePatchNamesAndMergesNestedObjectsKeyByKey) {
    // The patch comes first and the base second in the merge. The base stays const, so each case
    // starts from the same values.
    const Json base =
        parseJson(R"({"a": 1, "list": [1, 2, 3], "nested": {"x": 1, "y": {"deep": true, "keep": 2}}})");
    // Each pair is a patch and the whole expected result, so a key that is lost or changed by
    // accident shows as well. In the last pair the key k is accepted although the base has none,
    // because a is a number there and is replaced rather than merged.
    const char* cases[][2] = {
        {"{}", R"({"a": 1, "list": [1, 2, 3], "nested": {"x": 1, "y": {"deep": true, "keep": 2}}})"},
        // An array replaces the base array whole.
        {R"({"list": [9]})", R"({"a": 1, "list": [9], "nested": {"x": 1, "y": {"deep": true, "keep": 2}}})"},
        // Nested objects merge: the nested keys the patch leaves out keep their base values.
        {R"({"nested": {"y": {"deep": false}}})",
         R"({"a": 1, "list": [1, 2, 3], "nested": {"x": 1, "y": {"deep": false, "keep": 2}}})"},
        // Null, a value of another kind, an object over a scalar and a scalar over an object replace.
        {R"({"a": null, "list": "none"})",
         R"({"a": null, "list": "none", "nested": {"x": 1, "y": {"deep": true, "keep": 2}}})"},
        {R"({"a": {"k": 1}, "nested": 3})", R"({"a": {"k": 1}, "list": [1, 2, 3], "nested": 3})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeConfigurationPatch(parseJson(c[0]), base), parseJson(c[1])) << c[0];
}

// A patch can change fields but not add them, at any depth. In the third case two valid changes
// stand beside the unknown key, and the merge still fails as a whole.
TEST(ConfigurationPatchMerge, AKeyTheBaseLacksFailsWithTheBareKey) {
    const Json base = parseJson(R"({"a": 1, "nested": {"x": 1}})");
    for (const auto& [patch, message] : std::vector<std::pair<const char*, const char*>>{
             {R"({"b": 1})", "Unknown configuration field: b"},
             {R"({"nested": {"z": 1}})", "Unknown configuration field: z"},
             {R"({"a": 2, "nested": {"x": 2, "hasAPIKey": true}})", "Unknown configuration field: hasAPIKey"},
             {"[]", "Expected an object"},
         }) {
        try {
            mergeConfigurationPatch(parseJson(patch), base);
            // Reached when nothing was thrown, which would otherwise let the case pass unnoticed.
            ADD_FAILURE() << patch << " merged";
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            EXPECT_EQ(error.message(), message) << patch;
        }
    }
}

}  // namespace
}  // namespace wharfside::bridge
