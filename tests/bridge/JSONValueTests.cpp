/*
 * Pins down JSONValue as a plain value: text goes in through parse, is examined through typed
 * accessors and operator==, and comes out again through text. Expected output is compared as exact
 * strings, so key order, number form and escaping are part of the contract. Failures differ by
 * direction: unreadable input throws DecodeError, a value that cannot be written throws
 * EncodeError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bridge/JSONValue.h"
#include "platform/DecodeError.h"

namespace wharfside::bridge {
namespace {

TEST(BridgeJSONValue, NumbersAreDoublesWrittenInTheirShortestForm) {
    struct Case {
        const char* text;
        double read;
        const char* written;
    };
    // 9007199254740993 is 2^53 + 1, which no double can hold; it reads as its neighbour 2^53 and
    // is written back as that. Whole doubles lose fraction and exponent, so 3.0 becomes 3 and
    // 1.5e3 becomes 1500.
    const Case cases[] = {
        {"1", 1.0, "1"},
        {"1.5e3", 1500.0, "1500"},
        {"0.1", 0.1, "0.1"},
        {"-0.25", -0.25, "-0.25"},
        {"9007199254740993", 9007199254740992.0, "9007199254740992"},
        {"3.0", 3.0, "3"},
    };
    for (const auto& c : cases) {
        const JSONValue value = JSONValue::parse(c.text);
        ASSERT_EQ(value.kind(), JSONValue::Kind::number) << c.text;
        EXPECT_EQ(*value.numberValue(), c.read) << c.text;
        EXPECT_EQ(value.text(), c.written) << c.text;
    }
    const JSONValue object = JSONValue::parse(R"({"a":1})");
    EXPECT_EQ(object.text(), R"({"a":1})");
    EXPECT_EQ(*(*object["a"]).numberValue(), 1.0);
}

TEST(BridgeJSONValue, AccessorsConvertNothing) {
    const JSONValue flag = JSONValue::parse("true");
    EXPECT_EQ(flag.kind(), JSONValue::Kind::boolean);
    EXPECT_FALSE(flag.numberValue());
    const JSONValue numericText = JSONValue::parse(R"("3")");
    EXPECT_EQ(*numericText.stringValue(), "3");
    EXPECT_FALSE(numericText.numberValue());
    EXPECT_FALSE(JSONValue::number(1).boolValue());
    EXPECT_FALSE(JSONValue::number(3).stringValue());

    // Looking up a key gives nullptr both on a value that is not an object and on an object
    // without that key. A member that is present but null gives a pointer to a null value, so
    // callers can tell absent from null.
    EXPECT_EQ(JSONValue::parse("[1]")["k"], nullptr);
    EXPECT_EQ(JSONValue::string("k")["k"], nullptr);
    EXPECT_EQ(JSONValue::parse("{}")["k"], nullptr);
    const JSONValue holder = JSONValue::parse(R"({"k":null})");
    const JSONValue* member = holder["k"];
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->isNull());
}

TEST(BridgeJSONValue, Equality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        JSONValue lhs, rhs;
        bool equal;
    };
    const Case cases[] = {
        {JSONValue::parse("{}"), JSONValue::parse("[]"), false},
        {JSONValue::parse(R"({"a":1,"b":[true,null]})"), JSONValue::parse(R"({"b":[true,null],"a":1.0})"),
         true},
        {JSONValue::parse("[1,2]"), JSONValue::parse("[2,1]"), false},
        {JSONValue::number(nan), JSONValue::number(nan), false},
        {JSONValue::number(0.0), JSONValue::number(-0.0), true},
        {JSONValue::parse("1"), JSONValue::parse("true"), false},
        {JSONValue::parse("null"), JSONValue::null(), true},
        // A precomposed letter equals its decomposed form, in texts and in keys.
        {JSONValue::string("caf\xC3\xA9"), JSONValue::string("cafe\xCC\x81"), true},
        {JSONValue::parse("{\"caf\xC3\xA9\":1}"), JSONValue::parse("{\"cafe\xCC\x81\":1}"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lhs == c.rhs, c.equal) << c.lhs.text() << " vs " << c.rhs.text();
    // NaN inside an array makes the array unequal even to itself, so operator== must not take a
    // shortcut when both sides are the same object.
    const JSONValue nanInside = JSONValue::array({JSONValue::number(nan)});
    EXPECT_FALSE(nanInside == nanInside);
}

TEST(BridgeJSONValue, CopiesAreIndependentAndShareNothingVisible) {
    JSONValue original = JSONValue::parse(R"({"list":[1,2]})");
    JSONValue copy = original;
    original = JSONValue::parse(R"({"list":[3]})");
    EXPECT_EQ(copy.text(), R"({"list":[1,2]})");
}

TEST(BridgeJSONValue, WritingANonFiniteNumberFails) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        // A JSONValue can hold infinity or NaN, as the equality test shows for NaN; the failure
        // comes on writing, also from inside an array.
        EXPECT_THROW(JSONValue::number(bad).text(), EncodeError);
        EXPECT_THROW(JSONValue::array({JSONValue::number(bad)}).text(), EncodeError);
    }
}

TEST(BridgeJSONValue, TextsKeepSlashesPlainAndKeysSorted) {
    EXPECT_EQ(JSONValue::parse(R"({"b":"/x","a":"\n"})").text(), R"({"a":"\n","b":"/x"})");
}

TEST(BridgeJSONValue, InputNestedDeeperThanTheReaderTakesIsUnreadable) {
    // Without a limit a long run of brackets would recurse until the stack overflows.
    EXPECT_THROW(JSONValue::parse(std::string(1'000'000, '[')), DecodeError);
    // This input is balanced, so only its depth can cause the failure. With 100 levels accepted
    // below, the limit lies between 100 and 199.
    EXPECT_THROW(JSONValue::parse(std::string(200, '[') + std::string(200, ']')), DecodeError);
    EXPECT_NO_THROW(JSONValue::parse(std::string(100, '[') + std::string(100, ']')));
}

}  // namespace
}  // namespace wharfside::bridge
