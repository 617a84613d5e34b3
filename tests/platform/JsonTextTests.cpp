/*
 * Checks writeJson and parseJson against literal texts and against each other. The writer cases
 * compare exact output for compact and pretty options, then expect EncodeError for broken UTF-8,
 * non-finite numbers and binary values. The parser cases that expect a refusal go through
 * parseFailure, which turns a thrown DecodeError into an optional so that its kind and coding path
 * can be inspected. Several cases feed written text back into the parser, so a change to either
 * side can fail them. Nothing mutable is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "platform/DecodeError.h"
#include "platform/JsonText.h"
#include "platform/JsonView.h"

namespace wharfside {
namespace {

constexpr JsonWriteOptions kCompactEscaped{.pretty = false, .escapeSlashes = true};
constexpr JsonWriteOptions kCompactPlain{.pretty = false, .escapeSlashes = false};
constexpr JsonWriteOptions kPrettyEscaped{.pretty = true, .escapeSlashes = true};

// Keys are out of order at both levels, one string holds a slash, and 2.0 is a whole double, so a
// single value shows sorting, escaping and number format together.
const char* const kSample = R"({"b":1,"a":{"d":"/x","c":[1.5,2.0]}})";

TEST(WriteJson, CompactSortsKeysAndEscapesSlashesWhenAsked) {
    const Json value = Json::parse(kSample);
    // Called without options, the writer must give the same text as kCompactEscaped, so changing
    // the default breaks this line alone.
    EXPECT_EQ(writeJson(value), R"({"a":{"c":[1.5,2],"d":"\/x"},"b":1})");
    EXPECT_EQ(writeJson(value, kCompactEscaped), R"({"a":{"c":[1.5,2],"d":"\/x"},"b":1})");
    EXPECT_EQ(writeJson(value, kCompactPlain), R"({"a":{"c":[1.5,2],"d":"/x"},"b":1})");
}

TEST(WriteJson, PrettyIndentsTwoSpacesWithSpacedColons) {
    EXPECT_EQ(writeJson(Json::parse(kSample), kPrettyEscaped),
              "{\n"
              "  \"a\" : {\n"
              "    \"c\" : [\n"
              "      1.5,\n"
              "      2\n"
              "    ],\n"
              "    \"d\" : \"\\/x\"\n"
              "  },\n"
              "  \"b\" : 1\n"
              "}");
    // Empty containers stay on one line as {} or [] at whatever depth, while a container with
    // members puts each on its own line. Keys are sorted here too, so "e" comes before "k".
    EXPECT_EQ(writeJson(Json::parse(R"([{}, [], {"k": [], "e": {}}, null, true, "s/"])"),
                        {.pretty = true, .escapeSlashes = false}),
              "[\n"
              "  {},\n"
              "  [],\n"
              "  {\n"
              "    \"e\" : {},\n"
              "    \"k\" : []\n"
              "  },\n"
              "  null,\n"
              "  true,\n"
              "  \"s/\"\n"
              "]");
    EXPECT_EQ(writeJson(Json::object(), kPrettyEscaped), "{}");
    EXPECT_EQ(writeJson(Json::array(), kPrettyEscaped), "[]");
    EXPECT_EQ(writeJson(Json(45.0), kPrettyEscaped), "45");
}

TEST(WriteJson, SortsKeysByTheirBytes) {
    // Byte order puts B (0x42) before _ (0x5F) before a (0x61), and a1 before aa because 0x31 is
    // less than 0x61. The accented key starts with 0xC3 and so comes last, and the empty key comes
    // first. A locale-aware or case-blind comparison would fail here.
    const Json value = Json::parse(R"({"b":0,"a":0,"B":0,"_":0,"aa":0,"a1":0,"\u00e9":0,"":0})");
    EXPECT_EQ(writeJson(value, kCompactPlain),
              "{\"\":0,\"B\":0,\"_\":0,\"a\":0,\"a1\":0,\"aa\":0,\"b\":0,\"\xC3\xA9\":0}");
}

TEST(WriteJson, EscapesQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string text;
        const char* escaped;
        const char* plain;
    };
    const Case cases[] = {
        {"a\"b", R"("a\"b")", R"("a\"b")"},
        {"a\\b", R"("a\\b")", R"("a\\b")"},
        {"/", R"("\/")", R"("/")"},
        {"http://x/y", R"("http:\/\/x\/y")", R"("http://x/y")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\"", "\"\\u0001\\u001f\x7f\""},
        {std::string("a\0b", 3), R"("a\u0000b")", R"("a\u0000b")"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeJson(Json(c.text), kCompactEscaped), c.escaped);
        EXPECT_EQ(writeJson(Json(c.text), kCompactPlain), c.plain);
        EXPECT_EQ(parseJson(writeJson(Json(c.text))), Json(c.text));
    }
    // Keys are strings too.
    EXPECT_EQ(writeJson(Json{{"a/\"b", 1}}), R"({"a\/\"b":1})");
}

TEST(WriteJson, RefusesTextThatIsNotUtf8) {
    // The four kinds of broken UTF-8 are a byte that never occurs in it, a three-byte lead with
    // nothing after it, a cut-off two-byte sequence, and an encoded surrogate (U+D800), which has
    // the right shape but is not allowed.
    for (const std::string& bad :
         {std::string("\xFF"), std::string("caf\xE9"), std::string("\xC3"), std::string("\xED\xA0\x80")}) {
        EXPECT_THROW(writeJson(Json(bad)), EncodeError) << bad.size();
        // The refusal must also reach strings inside nested containers, not just a top-level one.
        EXPECT_THROW(writeJson(Json{{"k", Json::array({bad})}}), EncodeError);
        EXPECT_THROW(writeJson(Json{{bad, 1}}), EncodeError) << "keys too";
    }
    EXPECT_EQ(writeJson(Json("caf\xC3\xA9 \xF0\x9F\x9A\xA2")), "\"caf\xC3\xA9 \xF0\x9F\x9A\xA2\"");
}

TEST(WriteJson, WritesWholeDoublesWithoutAFraction) {
    struct Case {
        Json value;
        const char* text;
    };
    // Doubles get the shortest digits that read back to the same value, so 0.1 stays "0.1" while
    // 0.1 + 0.2 needs all 17 digits. The last two rows hold integers rather than doubles, because
    // a double could not keep 18446744073709551615 exactly.
    const Case cases[] = {
        {45.0, "45"},
        {-3.0, "-3"},
        {0.0, "0"},
        {1e15, "1000000000000000"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0025, "-0.0025"},
        {123456789.125, "123456789.125"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeJson(c.value), c.text);
}

TEST(WriteJson, EveryFiniteDoubleReadsBackExactly) {
    // The fixed seed makes a run repeatable, so a failing value turns up again.
    std::mt19937_64 random(2024);
    int checked = 0;
    while (checked < 20000) {
        // Random bit patterns spread over all exponents, including the tiny and huge ones that a
        // uniform range of values would hardly reach.
        const double value = std::bit_cast<double>(random());
        // Infinities and NaNs are skipped before counting, so 20000 finite values are still
        // checked.
        if (!std::isfinite(value)) continue;
        ++checked;
        const std::string text = writeJson(Json(value));
        Json back;
        ASSERT_NO_THROW(back = parseJson(text)) << text;
        // A whole double is written without a fraction and may come back as an integer, so the
        // test asks for any number and compares after converting to double.
        ASSERT_TRUE(back.is_number()) << text;
        ASSERT_EQ(back.get<double>(), value) << text;
    }
    // Whole doubles beyond the 64-bit integers are written as long runs of digits when that is shortest.
    for (const double value :
         {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
          std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 9007199254740992.0,
          9007199254740994.0, -9007199254740993.0, 18446744073709551616.0, 41750398482768109568.0,
          -39297858620778455040.0, 1e20}) {
        // Above 2^53 = 9007199254740992 doubles are two apart, so the literal -9007199254740993.0
        // is itself rounded to -9007199254740992. 18446744073709551616 is 2^64, one more than the
        // largest unsigned 64-bit integer, so its digits have to be read as a double.
        const std::string text = writeJson(Json(value));
        EXPECT_NO_THROW(EXPECT_EQ(parseJson(text).get<double>(), value) << text) << text;
    }
}

TEST(WriteJson, RefusesNumbersThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last two values hide the bad number inside an array and two objects deep, so checking
    // only the top level would not be enough.
    const Json values[] = {nan, inf, -inf, Json::array({1, nan}), Json{{"a", Json{{"b", -inf}}}}};
    for (const auto& value : values) {
        EXPECT_THROW(writeJson(value), EncodeError);
        EXPECT_THROW(writeJson(value, kPrettyEscaped), EncodeError);
    }
    // JSON text has no form for binary data, so it is refused like a number that cannot be
    // written.
    EXPECT_THROW(writeJson(Json::binary({1, 2})), EncodeError);
}

// Gives the error, or nullopt when the text was accepted. Only DecodeError is caught, so another
// exception type escapes and fails the calling test.
std::optional<DecodeError> parseFailure(std::string_view text, std::size_t maxDepth = 128) {
    try {
        (void)parseJson(text, maxDepth);
    } catch (const DecodeError& error) {
        // Returned by value, because the caught object does not outlive the handler.
        return error;
    }
    return std::nullopt;
}

TEST(ParseJson, RefusesInvalidTextAsCorruptedData) {
    // The NUL row needs its explicit length, or it would repeat the empty text. The last literal
    // is split because \xBF followed directly by 1 would be read as one longer hex escape. 1e400
    // is well-formed but beyond the largest double, about 1.8e308.
    const std::string_view texts[] = {
        "",
        " ",
        "{",
        "}",
        "[1,]",
        "[1 2]",
        R"({"a":1,})",
        "{'a':1}",
        "{a:1}",
        "NaN",
        "Infinity",
        "-",
        "01",
        "1.",
        ".5",
        "[1] x",
        "{} {}",
        R"("\x")",
        R"("\u12")",
        "\"unterminated",
        "\"\xFF\"",
        "[\"\x01\"]",
        "/* note */ 1",
        "1e400",
        std::string_view("\0", 1),
        // A byte order mark alone, twice, after white space or inside the text.
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        " \xEF\xBB\xBF{}",
        "[\xEF\xBB\xBF"
        "1]",
    };
    for (const auto text : texts) {
        const auto error = parseFailure(text);
        ASSERT_TRUE(error.has_value()) << '"' << text << '"';
        EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted) << text;
        // An empty path says that the text as a whole is at fault, not a member inside it.
        EXPECT_TRUE(error->codingPath().empty()) << text;
    }
}

// Every stored file of ours is read through here: one an editor wrote with a byte order mark reads
// as it would without.
TEST(ParseJson, ReadsPastAByteOrderMarkInFront) {
    EXPECT_EQ(parseJson("\xEF\xBB\xBF{\"docks\": [1]}"), Json({{"docks", {1}}}));
    EXPECT_EQ(JsonDocument::parse("\xEF\xBB\xBF [true]").root().toJson(), Json::array({true}));
}

TEST(ParseJson, RefusesAViewWithoutAnyBytes) {
    // Empty byte buffers give views whose data pointer is null.
    const auto error = parseFailure(std::string_view());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted);
}

TEST(ParseJson, RefusesTextAfterANulByte) {
    using namespace std::string_view_literals;
    // Each text is valid JSON up to its NUL, so a reader that stops there would wrongly accept it.
    // The sv suffix keeps the bytes after the NUL in the view.
    for (const auto text : {"[1]\0"sv, "{\"a\":1}\0garbage"sv, "1\0 2"sv}) {
        const auto error = parseFailure(text);
        EXPECT_TRUE(error.has_value()) << text.size() << " bytes: " << text.substr(0, text.find('\0'));
    }
}

// Wraps an innermost container in depth more of the same kind: nested(2, false) gives [[[1]]].
std::string nested(std::size_t depth, bool objects) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
    text += objects ? "{\"k\":1}" : "[1]";
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}

TEST(ParseJson, AcceptsNestingUpToTheLimitAndRefusesDeeper) {
    // nested(n) holds n + 1 levels.
    for (const bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        // 127 wrappers make 128 levels, exactly parseFailure's default limit, and one more wrapper
        // goes over it.
        EXPECT_FALSE(parseFailure(nested(127, objects)).has_value());
        const auto tooDeep = parseFailure(nested(128, objects));
        ASSERT_TRUE(tooDeep.has_value());
        EXPECT_EQ(tooDeep->kind(), DecodeError::Kind::DataCorrupted);

        EXPECT_FALSE(parseFailure(nested(3, objects), 4).has_value());
        EXPECT_TRUE(parseFailure(nested(4, objects), 4).has_value());
    }
    EXPECT_FALSE(parseFailure(R"([{"a":[{"b":[1]}]}])", 5).has_value());
    EXPECT_TRUE(parseFailure(R"([{"a":[{"b":[1]}]}])", 4).has_value());
    // With a limit of 0 a bare value still passes, since it opens no container.
    EXPECT_FALSE(parseFailure("1", 0).has_value());
    EXPECT_TRUE(parseFailure("[1]", 0).has_value());

    // Containers that hold values count; an empty one adds nothing to read, so one just past the
    // limit is let through.
    struct Case {
        std::string text;
        std::size_t limit;
        bool accepted;
    };
    const std::string numberIn128Arrays = std::string(128, '[') + "1" + std::string(128, ']');
    // "[[]]" passes at 1 because its inner array is empty, but "[[[]]]" fails there because the
    // middle array holds something and so counts as level 2.
    const Case cases[] = {
        {"[1]", 1, true},
        {"{}", 1, true},
        {R"({"a":[1]})", 2, true},
        {R"({"a":[1]})", 1, false},
        {"[[]]", 1, true},
        {"[[[]]]", 1, false},
        {"[1,[2]]", 2, true},
        {"[1,[2]]", 1, false},
        {numberIn128Arrays, 128, true},
        {numberIn128Arrays, 127, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!parseFailure(c.text, c.limit).has_value(), c.accepted)
            << c.text.substr(0, 12) << " at " << c.limit;

    // Depth, not the number of containers, is what counts.
    std::string wide = "[";
    // Builds 5000 small arrays side by side, 10001 containers in all but never more than three
    // deep.
    for (int i = 0; i < 5000; ++i) wide += i ? ",[{}]" : "[{}]";
    wide += "]";
    EXPECT_EQ(parseJson(wide, 3).size(), 5000u);
}

TEST(ParseJson, AnyLimitBeyondIntStillAllowsShallowInput) {
    // Cut down to a 32-bit int, the first limit would become 0 and refuse this text. The shift
    // needs a 64-bit size_t.
    for (const std::size_t limit : {std::size_t{1} << 32, (std::size_t{1} << 32) + 5, std::size_t(-1)})
        EXPECT_FALSE(parseFailure("[[]]", limit).has_value()) << limit;
}

TEST(ParseJson, RefusesHugeNestingWithoutExhaustingTheStack) {
    // One stack frame per bracket would need two million of them and crash the whole test program
    // instead of failing a check.
    const std::string text(2'000'000, '[');
    const auto error = parseFailure(text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted);
}

TEST(ParseJson, ReadsBackWhatWriteJsonWrites) {
    const Json document = Json::parse(R"({
        "name": "Dock \"one\"/two", "count": -12, "big": 18446744073709551615, "ratio": 0.125,
        "flags": [true, false, null], "nested": {"empty": {}, "list": [[], [1, [2.5]]]},
        "text": "tab\tnewline\nbell\u0007 \u00e9\u20ac\ud83d\ude00"})");
    for (const auto& options : {kCompactEscaped, kCompactPlain, kPrettyEscaped}) {
        const std::string text = writeJson(document, options);
        EXPECT_EQ(parseJson(text), document) << text;
    }
}

}  // namespace
}  // namespace wharfside
