#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parley/core/JSONValue.h"
#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"

namespace wharfside::parley {
namespace {

using ValueKind = JSONValue::Kind;

TEST(JSONValue, EachCaseReadsAndWritesBackTheSameText) {
    const std::pair<const char*, ValueKind> cases[] = {
        {"null", ValueKind::null},
        {"true", ValueKind::boolean},
        {"false", ValueKind::boolean},
        {"0", ValueKind::integer},
        {"1", ValueKind::integer},  // never a boolean
        {"-9223372036854775808", ValueKind::integer},
        {"9223372036854775807", ValueKind::integer},
        {R"("")", ValueKind::string},
        {R"("true")", ValueKind::string},
        {R"("a/b \"q\" \\ é \u0001")", ValueKind::string},
        {"[]", ValueKind::array},
        {"{}", ValueKind::object},
        {R"([1,"x",null,[true,{}]])", ValueKind::array},
        {R"({"a":{"b":[-1,0]},"c":null})", ValueKind::object},
    };
    for (const auto& [text, kind] : cases) {
        const auto value = JSONValue::parse(text);
        EXPECT_EQ(value.kind(), kind) << text;
        EXPECT_EQ(value.text(), text);
    }
    EXPECT_EQ(JSONValue::parse("-9223372036854775808").integerValue(), INT64_MIN);
    EXPECT_EQ(JSONValue::parse("1").boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue::parse("true").boolValue(), true);
    EXPECT_EQ(*JSONValue::parse(R"("true")").stringValue(), "true");
}

TEST(JSONValue, ANumberThatIsNoWhole64BitIntegerFailsTheWholeValue) {
    for (const char* text :
         {"1.5", "9223372036854775808", "-9223372036854775809", "18446744073709551616", "1e300", "[1, 2.5]",
          R"({"a": [0, {"b": 0.5}]})", "-0.25", "", "[1,", "tru", "1 2"}) {
        EXPECT_THROW(JSONValue::parse(text), DecodeError) << text;
    }
}

TEST(JSONValue, EqualityComparesCasesContentsAndCanonicalText) {
    struct Case {
        const char* lhs;
        const char* rhs;
        bool equal;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
        {"[1,2]", "[2,1]", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {R"({"a":1,"b":null})", R"({"a":1})", false},
        {"1", "true", false},
        {"0", "false", false},
        {R"("1")", "1", false},
        {"null", "null", true},
        {"[]", "{}", false},
        {R"("é")", R"("e\u0301")", true},  // precomposed and decomposed
        {R"({"é":[1]})", R"({"e\u0301":[1]})", true},
        {R"("é")", R"("e")", false},
        {R"("\u212B")", R"("\u00C5")", true},  // the angstrom sign is canonically the letter
        {R"([{"x":[1,{"y":"é"}]}])", R"([{"x":[1,{"y":"e\u0301"}]}])", true},
        {R"([{"x":[1,{"y":2}]}])", R"([{"x":[1,{"y":3}]}])", false},
    };
    for (const auto& [lhs, rhs, equal] : cases) {
        EXPECT_EQ(JSONValue::parse(lhs) == JSONValue::parse(rhs), equal) << lhs << " vs " << rhs;
        EXPECT_EQ(JSONValue::parse(rhs) == JSONValue::parse(lhs), equal) << rhs << " vs " << lhs;
    }
}

TEST(JSONValue, BuiltValuesFollowTheSameRules) {
    EXPECT_EQ(JSONValue::string("\xC3\xA9"), JSONValue::string("e\xCC\x81"));
    EXPECT_NE(JSONValue::integer(1), JSONValue::boolean(true));
    EXPECT_EQ(JSONValue(), JSONValue::null());

    // Keys are one key under canonical equivalence, and found by either form.
    const auto object = JSONValue::object({{"e\xCC\x81", JSONValue::integer(1)}, {"b", JSONValue::null()}});
    ASSERT_NE(object.member("\xC3\xA9"), nullptr);
    EXPECT_EQ(object.member("\xC3\xA9")->integerValue(), 1);
    EXPECT_NE(object.member("b"), nullptr);
    EXPECT_EQ(object.member("c"), nullptr);
    EXPECT_EQ(object, JSONValue::parse(R"({"b":null,"é":1})"));

    // Copies share storage and stay equal; the value cannot be changed through either.
    const auto array = JSONValue::array({JSONValue::string("x"), object});
    const JSONValue copy = array;
    EXPECT_EQ(copy.arrayValue(), array.arrayValue());
    EXPECT_EQ(copy, array);
}

TEST(JSONValue, WireTextIsCompactWithSlashesAsTheyAre) {
    const auto value = JSONValue::object(
        {{"path", JSONValue::string("/home/a")}, {"list", JSONValue::array({JSONValue::integer(-3)})}});
    EXPECT_EQ(value.text(), R"({"list":[-3],"path":"/home/a"})");
}

TEST(JSONValue, TypedValuesPassThroughTheirJsonText) {
    EXPECT_EQ(JSONValue::encoding(std::vector<double>{1.0, 2.0}), JSONValue::parse("[1,2]"));
    EXPECT_THROW(JSONValue::encoding(std::vector<double>{1.0, 2.5}), DecodeError);
    EXPECT_EQ(JSONValue::parse(R"(["a","b"])").decode<std::vector<std::string>>(),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(JSONValue::parse("[1]").decode<std::vector<std::string>>(), DecodeError);
}

}  // namespace
}  // namespace wharfside::parley
