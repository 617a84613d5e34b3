/*
 * Checks argument validation on its own, without an adapter or a running tool. Schema-driven
 * checks report the path of the offending value, while the helpers for settings fields report the
 * accepted range or form. Both signal a bad value by throwing MCPHostError, which one helper here
 * turns into a text to compare.
 */
#include <gtest/gtest.h>

#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"

namespace wharfside::assistant {
namespace {

// Runs one check and returns its error message, or "passed" when nothing is thrown. It also
// expects the code invalid_argument, so the cases below need to compare just the text.
std::string message(const std::function<void()>& check) {
    try {
        check();
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "invalid_argument");
        return error.message();
    }
    return "passed";
}

TEST(Validation, ActionParametersAreCheckedAtTheirPaths) {
    // Taken from the shipped catalogue, so a change to that action's schema shows up here.
    const JSONValue hotkey = nativeActionSchemas().at("set_hotkey");
    auto check = [&](const char* parameters) {
        return message([&] { validateArgument(JSONValue::parse(parameters), hotkey, "parameters"); });
    };
    // A boolean must not slip through as the number 1.
    EXPECT_EQ(check(R"({"key_code":true,"modifiers":[]})"), "parameters.key_code: expected integer");
    EXPECT_EQ(check(R"({"key_code":128,"modifiers":[]})"), "parameters.key_code exceeds its maximum");
    // 12.0 counts as an integer, so the check gets as far as the list. Five entries are too many
    // even though they repeat one allowed value.
    EXPECT_EQ(check(R"({"key_code":12.0,"modifiers":["shift","shift","shift","shift","shift"]})"),
              "parameters.modifiers has too many items");
    // The index in the path counts from zero.
    EXPECT_EQ(check(R"({"key_code":12,"modifiers":["shift","meta"]})"),
              "parameters.modifiers[1]: expected command, control, option, shift");
    EXPECT_EQ(check(R"({"key_code":12,"modifiers":["shift"]})"), "passed");
    EXPECT_EQ(check(R"({"modifiers":[]})"), "parameters.key_code is required");
}

TEST(Validation, SchemaKeywordsApplyOnlyToTheirKindOfValue) {
    auto check = [](const char* value, const char* schema) {
        return message(
            [&] { validateArgument(JSONValue::parse(value), JSONValue::parse(schema), "arguments.v"); });
    };
    // The number is not in the list but passes, because the list holds texts and is not applied to
    // a number.
    EXPECT_EQ(check("5", R"({"enum":["a"]})"), "passed");
    EXPECT_EQ(check(R"("relative/path")", R"({"type":"string","pattern":"^/"})"),
              "arguments.v has invalid format");
    EXPECT_EQ(check(R"("/absolute")", R"({"type":"string","pattern":"^/"})"), "passed");
    // The type allows null, and the format is then not applied to it.
    EXPECT_EQ(check("null", R"({"type":["string","null"],"format":"uuid"})"), "passed");
    // The braced spelling of an id is refused; the plain one below passes, in lower case too.
    EXPECT_EQ(check(R"("{6B29FC40-CA47-1067-B31D-00DD010662DA}")", R"({"format":"uuid"})"),
              "arguments.v must be a UUID");
    EXPECT_EQ(check(R"("6b29fc40-ca47-1067-b31d-00dd010662da")", R"({"format":"uuid"})"), "passed");
    EXPECT_EQ(check(R"("ab")", R"({"minLength":3})"), "arguments.v is too short");
    EXPECT_EQ(check(R"({"a":1,"b":2})", R"({"maxProperties":1})"), "arguments.v has too many fields");
    EXPECT_EQ(check(R"({"a":"x"})", R"({"additionalProperties":{"type":"integer"}})"),
              "arguments.v.a: expected integer");
}

TEST(Validation, NumbersAndTextsOfSettingsFields) {
    // One value below the range, one above it, and two of the wrong type; the text "20" is not
    // converted.
    for (const char* value : {"15.9", "true", R"("20")", "256.5"})
        EXPECT_EQ(message([&] { validateNumber(JSONValue::parse(value), false, 16, 256); }),
                  "Expected a number in 16.0...256.0")
            << value;
    // Both ends of the range are allowed.
    EXPECT_EQ(message([] { validateNumber(JSONValue::number(16), false, 16, 256); }), "passed");
    EXPECT_EQ(message([] { validateNumber(JSONValue::number(256), false, 16, 256); }), "passed");
    EXPECT_EQ(message([] { validateNumber(JSONValue::number(5), false, 0.1, 4); }),
              "Expected a number in 0.1...4.0");
    EXPECT_EQ(message([] { validateNumber(JSONValue::number(1.5), true, 1, 20); }),
              "Expected an integer in 1.0...20.0");
    EXPECT_EQ(message([] { insertionIndex(nullptr, 3); }), "passed");
    // A null pointer stands for an index that was not given and yields the count, that is, the
    // place after the last item.
    EXPECT_EQ(insertionIndex(nullptr, 3), 3u);
    const JSONValue four = JSONValue::number(4);
    // With 3 items the valid places are 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(message([&] { insertionIndex(&four, 3); }), "Expected an integer in 0.0...3.0");
    EXPECT_EQ(message([] {
                  validateText(JSONValue::string("up"), 200, std::vector<std::string>{"left", "right"});
              }),
              "Invalid text value; expected left, right");
    EXPECT_EQ(message([] { validateColorHex(JSONValue::string("#A1B2C3")); }), "passed");
    EXPECT_EQ(message([] { validateColorHex(JSONValue::null()); }), "Expected #RRGGBB or #RRGGBBAA color");
    // An empty name gets the same message as other malformed maps.
    EXPECT_EQ(message([] { validateNamedTextMap(JSONValue::parse(R"({"":"x"})")); }),
              "Expected at most 200 named text values");
    // Unlike the names of a map, the entries of a list may be empty.
    EXPECT_EQ(message([] { validateTextList(JSONValue::parse(R"([""])")); }), "passed");
    EXPECT_EQ(message([] { requiredText({{"name", JSONValue::string("")}}, "name"); }), "name is required");
    // A blank is text and comes back untrimmed; just the empty text counts as missing.
    EXPECT_EQ(requiredText({{"name", JSONValue::string(" ")}}, "name"), " ");
    // Whole bounds keep one decimal, which is where "16.0...256.0" in the messages comes from.
    EXPECT_EQ(boundText(3600), "3600.0");
    EXPECT_EQ(boundText(0.5), "0.5");
}

}  // namespace
}  // namespace wharfside::assistant
