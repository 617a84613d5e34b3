/*
 * Checks how JSON text becomes typed values and goes back to text, and that each failure carries
 * the right kind and the path from the document's root. A small enumeration and two nested
 * structures receive the same trait and coder specialisations as real types, so the generic code
 * runs through them. Three helpers turn a thrown DecodeError into a value that tables can compare.
 * A path refers to its parent rather than copying it, so paths that a reader or a child path goes
 * on using are named variables that outlive them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonCoding.h"
#include "platform/JsonView.h"

namespace wharfside {

namespace codingtests {
// The last name is spelled with an underscore here but with a hyphen in its JSON text, so a mix-up
// of identifier and text shows in the tests.
enum class Fruit { fig, pear, blood_orange };

// A small nested document for errors raised deep inside a decode.
struct Shelf {
    std::string name;
    std::vector<Rect> frames;
};
struct Cabinet {
    std::vector<Shelf> shelves;
};
}  // namespace codingtests

template <>
struct EnumTraits<codingtests::Fruit> {
    static constexpr std::string_view name = "Fruit";
    // The order of these pairs is also the order in which allCases() returns the values.
    static constexpr std::pair<codingtests::Fruit, std::string_view> cases[] = {
        {codingtests::Fruit::fig, "fig"},
        {codingtests::Fruit::pear, "pear"},
        {codingtests::Fruit::blood_orange, "blood-orange"},
    };
};

template <>
struct Coder<codingtests::Shelf> {
    // The name must be there; the frames may be missing or null, which gives an empty list. Frames
    // of another type still fail, because valueOr() does not hide a wrong type.
    static codingtests::Shelf decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::string>("name"), r.valueOr<std::vector<Rect>>("frames", {})};
    }
};

template <>
struct Coder<codingtests::Cabinet> {
    static codingtests::Cabinet decode(JsonView v, const CodingPath& path) {
        // The temporary reader lives until the end of the full expression, so it is still there
        // while the nested shelves are decoded.
        return {ObjectReader(v, path).required<std::vector<codingtests::Shelf>>("shelves")};
    }
};

namespace {

using codingtests::Cabinet;
using codingtests::Fruit;
using Kind = DecodeError::Kind;
// What DecodeError::codingPath() gives: one text per key or index.
using Components = std::vector<std::string>;

// Every path starts at the document root; most cases decode under the key "root".
const CodingPath kTop;
// Refers to kTop as its parent. Constants in one file are initialised in the order they stand, so
// kTop has to be declared first.
const CodingPath kRoot = kTop.appending("root");
const Components kRootComponents{"root"};

// Returns the error by value, after the paths used by the decode are gone. Other exceptions are
// not caught and fail the test.
std::optional<DecodeError> failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DecodeError& error) {
        return error;
    }
    return std::nullopt;
}

// The error of decoding a T from `text` at `path`, or none when it reads.
template <class T>
std::optional<DecodeError> textFailure(std::string_view text, const CodingPath& path = kRoot) {
    // The document owns what root() gives a view of, so it has to outlive the decode. Parsing
    // stays outside failureOf(), so that broken JSON is not taken for the decode error being
    // tested.
    const auto document = JsonDocument::parse(text);
    return failureOf([&] { (void)decodeJson<T>(document.root(), path); });
}

template <class T>
std::optional<DecodeError> decodeFailure(const Json& value, const CodingPath& path = kRoot) {
    // Writes the value out and parses it again, so both helpers test decoding from a parsed
    // document.
    return textFailure<T>(writeJson(value), path);
}

TEST(DecodeError, NamesItsKindPathAndDescription) {
    const CodingPath docks = kTop.appending("docks");
    // The path ends at the object that lacks the key, and the key itself appears only in the
    // description. The temporary path is gone after this statement; the error keeps its components
    // as text.
    const auto missing = DecodeError::keyNotFound(docks.appending(2), "edge");
    EXPECT_EQ(missing.kind(), Kind::KeyNotFound);
    EXPECT_EQ(missing.codingPath(), (Components{"docks", "Index 2"}));
    EXPECT_STREQ(missing.what(), "keyNotFound at docks.Index 2: No value associated with key \"edge\".");

    // An empty path is printed as <root>, so the message still has something after "at".
    const auto corrupted = DecodeError::dataCorrupted({}, "Unknown widget identifier: com.x");
    EXPECT_EQ(corrupted.description(), "Unknown widget identifier: com.x");
    EXPECT_STREQ(corrupted.what(), "dataCorrupted at <root>: Unknown widget identifier: com.x");

    EXPECT_EQ(DecodeError::typeMismatch(kRoot, "Int").kind(), Kind::TypeMismatch);
    EXPECT_EQ(DecodeError::valueNotFound(kRoot, "Int").kind(), Kind::ValueNotFound);
}

TEST(CodingPath, ComponentsNameEachKeyAndIndexFromTheRoot) {
    const CodingPath docks = kTop.appending("docks");
    const CodingPath first = docks.appending(0);
    const CodingPath elements = first.appending("elements");
    const CodingPath twelfth = elements.appending(11);
    const std::string key = "position";
    const CodingPath position = twelfth.appending(key);
    const CodingPath copy = position;
    // A sibling shares its parent with `first` and nothing else.
    const CodingPath second = docks.appending(1);
    // Keys are kept as written, even when they read like an index.
    const CodingPath digit = second.appending("0");
    // In text form this key looks just like the index 3, while the key "0" stays distinct from
    // "Index 0". The components are meant for people to read, not to be parsed back.
    const CodingPath lookalike = digit.appending("Index 3");
    // This index is beyond the largest signed 32-bit number, 2,147,483,647, and must be printed
    // without wrapping.
    const CodingPath far = kTop.appending(std::size_t{4'000'000'000});

    struct Case {
        // A reference, so each path listed in the table has to be a named variable that outlives
        // it.
        const CodingPath& path;
        Components components;
        const char* text;
    };
    const Case cases[] = {
        {kTop, {}, "<root>"},
        {docks, {"docks"}, "docks"},
        {first, {"docks", "Index 0"}, "docks.Index 0"},
        {elements, {"docks", "Index 0", "elements"}, "docks.Index 0.elements"},
        {position,
         {"docks", "Index 0", "elements", "Index 11", "position"},
         "docks.Index 0.elements.Index 11.position"},
        {copy,
         {"docks", "Index 0", "elements", "Index 11", "position"},
         "docks.Index 0.elements.Index 11.position"},
        {second, {"docks", "Index 1"}, "docks.Index 1"},
        {digit, {"docks", "Index 1", "0"}, "docks.Index 1.0"},
        {lookalike, {"docks", "Index 1", "0", "Index 3"}, "docks.Index 1.0.Index 3"},
        {far, {"Index 4000000000"}, "Index 4000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.components(), c.components) << c.text;
        EXPECT_EQ(describeCodingPath(c.path.components()), c.text);
    }
    // Paths made by nested calls name the same place as named ones.
    EXPECT_EQ(DecodeError::typeMismatch(docks.appending(0).appending("elements"), "Int").codingPath(),
              elements.components());
}

TEST(CodingPath, AnErrorDeepInsideANestedDecodeNamesTheWholePath) {
    struct Case {
        const char* json;
        Kind kind;
        Components path;
    };
    // In the first row the fault is the "x": shelf 1, its frame 1, the second pair of that frame
    // and the second number of that pair, hence three times Index 1 after "frames". A missing name
    // is reported at the shelf, but a null name at the key "name".
    const Case cases[] = {
        {R"({"shelves":[{"name":"a"},{"name":"b","frames":[[[0,0],[1,2]],[[0,0],[1,"x"]]]}]})",
         Kind::TypeMismatch,
         {"cabinet", "shelves", "Index 1", "frames", "Index 1", "Index 1", "Index 1"}},
        {R"({"shelves":[{"name":"a","frames":[[[0,0],[1,2]]]},{"name":"b","frames":{}}]})",
         Kind::TypeMismatch,
         {"cabinet", "shelves", "Index 1", "frames"}},
        {R"({"shelves":[{"name":"a"},{"frames":[]}]})", Kind::KeyNotFound, {"cabinet", "shelves", "Index 1"}},
        {R"({"shelves":[{"name":"a"},{"name":"b"},{"name":null}]})",
         Kind::ValueNotFound,
         {"cabinet", "shelves", "Index 2", "name"}},
        {R"({"shelves":[{"name":"a"},7]})", Kind::TypeMismatch, {"cabinet", "shelves", "Index 1"}},
        {R"({"shelves":{}})", Kind::TypeMismatch, {"cabinet", "shelves"}},
        {R"([])", Kind::TypeMismatch, {"cabinet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The decode's own paths are gone once it has failed; the error keeps the components as text.
        const auto error = textFailure<Cabinet>(c.json, kTop.appending("cabinet"));
        // Stops the test here if nothing failed, because the lines below read the error.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->codingPath(), c.path);
        EXPECT_NE(std::string(error->what()).find(" at " + describeCodingPath(c.path) + ": "),
                  std::string::npos)
            << error->what();
    }
    // Without a path argument the decode starts under "root", and the message shows that in place
    // of "cabinet".
    const auto deepest = textFailure<Cabinet>(cases[0].json);
    ASSERT_TRUE(deepest.has_value());
    EXPECT_STREQ(
        deepest->what(),
        "typeMismatch at root.shelves.Index 1.frames.Index 1.Index 1.Index 1: Expected to decode Double "
        "but found another type.");

    // The same shape without faults: the first shelf leaves out its frames, and the pairs of the
    // second are read as origin and size.
    const Cabinet cabinet =
        decodeJsonText<Cabinet>(R"({"shelves":[{"name":"a"},{"name":"b","frames":[[[0,0],[1,2]]]}]})");
    ASSERT_EQ(cabinet.shelves.size(), 2u);
    EXPECT_EQ(cabinet.shelves[1].name, "b");
    EXPECT_EQ(cabinet.shelves[1].frames, (std::vector<Rect>{Rect(0, 0, 1, 2)}));
}

TEST(JsonCoding, IntegersAcceptWholeNumbersThatFit) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> value;  // nothing: decoding fails with `kind`
        Kind kind = Kind::DataCorrupted;
    };
    // What counts is the value, not the spelling: 5.0 and 1e3 are whole and are accepted.
    // 9223372036854775808 is one more than the largest value and is refused rather than rounded or
    // wrapped. A number that does not fit is corrupted data; something that is no number, null
    // included, is a type mismatch.
    const Case cases[] = {
        {"5", 5},
        {"-5", -5},
        {"5.0", 5},
        {"-0.0", 0},
        {"1e3", 1000},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"5.5", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"\"5\"", std::nullopt, Kind::TypeMismatch},
        {"true", std::nullopt, Kind::TypeMismatch},
        {"null", std::nullopt, Kind::TypeMismatch},
        {"[5]", std::nullopt, Kind::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.value) {
            EXPECT_EQ(decodeJsonText<std::int64_t>(c.json), *c.value);
            continue;
        }
        const auto error = textFailure<std::int64_t>(c.json);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->codingPath(), kRootComponents);
    }

    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a believable 5, and 4294967296
    // would give 0. Both have to be refused.
    const std::pair<const char*, std::optional<int>> narrow[] = {
        {"2147483647", 2147483647},   {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt}, {"4294967301", std::nullopt},
    };
    for (const auto& [json, expected] : narrow) {
        SCOPED_TRACE(json);
        if (expected) {
            EXPECT_EQ(decodeJsonText<int>(json), *expected);
        } else {
            const auto error = textFailure<int>(json);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), Kind::DataCorrupted);
        }
    }
}

TEST(JsonCoding, ValuesOfTheWrongJsonTypeAreTypeMismatches) {
    // The number 1 and the text "true" are chosen because a forgiving decoder might take them for
    // a boolean.
    const Json number = 1, text = "true", boolean = true, null = nullptr, array = Json::array(),
               object = Json::object();
    // The decodes run while this list is built; the loop below only looks at their results, with
    // the names serving the messages.
    const std::vector<std::pair<const char*, std::optional<DecodeError>>> failures = {
        {"bool from number", decodeFailure<bool>(number)},
        {"bool from text", decodeFailure<bool>(text)},
        {"bool from null", decodeFailure<bool>(null)},
        {"double from text", decodeFailure<double>(text)},
        {"double from bool", decodeFailure<double>(boolean)},
        {"string from number", decodeFailure<std::string>(number)},
        {"string from null", decodeFailure<std::string>(null)},
        {"uuid from number", decodeFailure<Uuid>(number)},
        {"date from number", decodeFailure<Date>(number)},
        {"bytes from array", decodeFailure<Bytes>(array)},
        {"enum from number", decodeFailure<Fruit>(number)},
        {"vector from object", decodeFailure<std::vector<int>>(object)},
        {"vector from text", decodeFailure<std::vector<std::string>>(text)},
        {"rect from object", decodeFailure<Rect>(object)},
    };
    for (const auto& [name, error] : failures) {
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << name;
        EXPECT_EQ(error->codingPath(), kRootComponents) << name;
    }

    EXPECT_EQ(decodeJsonText<double>("3"), 3.0);
    EXPECT_EQ(decodeJsonText<double>("-2.5"), -2.5);
    EXPECT_FALSE(decodeJson<bool>(Json(false)));
}

TEST(JsonCoding, TextFormsAreWrittenAndReadBack) {
    const Uuid id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // Identifiers are written in upper case but read in either case.
    EXPECT_EQ(encodeJson(id), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(decodeJson<Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")), id);

    // Seconds count from the start of 2001 in UTC. The fraction .75 is dropped on writing, and in
    // the line below 12:00 at an offset of +02:00 is read as the same 10:00 UTC.
    EXPECT_EQ(encodeJson(Date{736250400.75}), "2024-05-01T10:00:00Z");
    EXPECT_EQ(decodeJson<Date>(Json("2024-05-01T12:00:00+02:00")), Date{736250400});

    EXPECT_EQ(encodeJson(bytesFromString("foobar")), "Zm9vYmFy");
    EXPECT_EQ(decodeJson<Bytes>(Json("Zm9vYmFy")), bytesFromString("foobar"));

    EXPECT_EQ(encodeJson(Fruit::blood_orange), "blood-orange");
    EXPECT_EQ(decodeJson<Fruit>(Json("pear")), Fruit::pear);

    const std::vector<Date> dates{Date{0}, Date{736250400}};
    EXPECT_EQ(writeJson(encodeJson(dates)), R"(["2001-01-01T00:00:00Z","2024-05-01T10:00:00Z"])");
    EXPECT_EQ(decodeJson<std::vector<Date>>(encodeJson(dates)), dates);
}

TEST(JsonCoding, MalformedTextIsCorruptedData) {
    // All inputs are texts, the right JSON type, so the kind is corrupted data and not a type
    // mismatch. The first identifier is one digit short, and "Zm9vYg" lacks the two "=" that would
    // fill its last group of four.
    const std::vector<std::pair<const char*, std::optional<DecodeError>>> failures = {
        {"uuid", decodeFailure<Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5"))},
        {"uuid without hyphens", decodeFailure<Uuid>(Json("e621e1f8c36c495a93fc0c247a3e6e5f"))},
        {"date without zone", decodeFailure<Date>(Json("2024-05-01T10:00:00"))},
        {"date with fraction", decodeFailure<Date>(Json("2024-05-01T10:00:00.5Z"))},
        {"base64 without padding", decodeFailure<Bytes>(Json("Zm9vYg"))},
        {"unknown enum text", decodeFailure<Fruit>(Json("kiwi"))},
        {"enum text of another case", decodeFailure<Fruit>(Json("Fig"))},
    };
    for (const auto& [name, error] : failures) {
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_EQ(error->kind(), Kind::DataCorrupted) << name;
        EXPECT_EQ(error->codingPath(), kRootComponents) << name;
    }
    // The description has to name both the enumeration, by the name in its traits, and the text
    // that was not found.
    const auto unknown = decodeFailure<Fruit>(Json("kiwi"));
    EXPECT_NE(unknown->description().find("Fruit"), std::string::npos) << unknown->description();
    EXPECT_NE(unknown->description().find("kiwi"), std::string::npos) << unknown->description();
}

TEST(JsonCoding, EnumerationsMapEveryCaseToItsText) {
    EXPECT_EQ(allCases<Fruit>(), (std::vector<Fruit>{Fruit::fig, Fruit::pear, Fruit::blood_orange}));
    for (const Fruit fruit : allCases<Fruit>()) EXPECT_EQ(fromRaw<Fruit>(toRaw(fruit)), fruit);
    EXPECT_FALSE(fromRaw<Fruit>("").has_value());
    // The C++ spelling is not an accepted text; the one with the hyphen is.
    EXPECT_FALSE(fromRaw<Fruit>("blood_orange").has_value());
}

TEST(JsonCoding, RectanglesArePairsOfPairs) {
    EXPECT_EQ(writeJson(encodeJson(Rect(1, 2, 3.5, 4))), "[[1,2],[3.5,4]]");
    EXPECT_EQ(decodeJsonText<Rect>("[[1,2],[3.5,4]]"), Rect(1, 2, 3.5, 4));
    // Zero and negative sizes are read back as stored and are not turned into positive ones.
    EXPECT_EQ(decodeJsonText<Rect>("[[-1.5,0],[0,-2]]"), Rect(-1.5, 0, 0, -2));

    // The pairs and the numbers in them are array elements, named by their index.
    struct Case {
        const char* json;
        Components path;
    };
    // The number of elements is checked before the elements: [1,2,3,4] fails at the rectangle
    // itself, while [1,2] has the right count and fails at its first element, which is no pair. A
    // null inside a pair is a type mismatch, unlike a null under a required key.
    const Case cases[] = {
        {"[[1,2]]", {"root"}},
        {"[1,2,3,4]", {"root"}},
        {"[1,2]", {"root", "Index 0"}},
        {"[[1,2],[3]]", {"root", "Index 1"}},
        {"[[1,2],[3,4,5]]", {"root", "Index 1"}},
        {"[[1,\"2\"],[3,4]]", {"root", "Index 0", "Index 1"}},
        {"[[1,2],[null,4]]", {"root", "Index 1", "Index 0"}},
        {"[[1,2],[3,4],[5,6]]", {"root"}},
    };
    for (const auto& c : cases) {
        const auto error = textFailure<Rect>(c.json);
        ASSERT_TRUE(error.has_value()) << c.json;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << c.json;
        EXPECT_EQ(error->codingPath(), c.path) << c.json;
    }
}

TEST(JsonCoding, ListsNameTheIndexOfTheFailingElement) {
    EXPECT_EQ(decodeJsonText<std::vector<int>>("[1,2,3]"), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(decodeJson<std::vector<int>>(Json::array()).empty());

    const auto flat = textFailure<std::vector<std::string>>(R"(["a",1])", kTop.appending("items"));
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->kind(), Kind::TypeMismatch);
    EXPECT_EQ(flat->codingPath(), (Components{"items", "Index 1"}));

    // The first inner list is empty and reads well, so the failure is element 0 of list 1.
    // Starting at the top adds no component of its own.
    const auto deep = textFailure<std::vector<std::vector<Uuid>>>(R"([[], ["x"]])", kTop);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(deep->kind(), Kind::DataCorrupted);
    EXPECT_EQ(deep->codingPath(), (Components{"Index 1", "Index 0"}));
}

class ObjectReaderTest : public ::testing::Test {
  protected:
    // The keys cover the cases the tests need: good values, a null, a text that is no Fruit, and a
    // nested object. "color" is left out on purpose as the missing key.
    const JsonDocument document = JsonDocument::parse(R"({
        "name": "Main", "size": 64, "nothing": null, "edge": "left", "fruit": "kiwi",
        "dock": {"tile": "big", "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}})");
    // The reader keeps a reference to its path, and each path to its parent: all live as long as the test.
    const CodingPath docks = kTop.appending("docks");
    const CodingPath path = docks.appending(0);
    const Components pathComponents{"docks", "Index 0"};
    // Members are initialised in the order they are declared, so the reader stands last, after the
    // document and the path it refers to.
    const ObjectReader reader{document.root(), path};
};

TEST_F(ObjectReaderTest, RefusesAnythingButAnObject) {
    for (const char* json : {"[]", "\"text\"", "null", "3"}) {
        const auto value = JsonDocument::parse(json);
        // Constructing the reader is enough to fail; no key has to be asked for.
        const auto error = failureOf([&] { ObjectReader{value.root(), path}; });
        ASSERT_TRUE(error.has_value()) << json;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << json;
        EXPECT_EQ(error->codingPath(), pathComponents) << json;
    }
}

TEST_F(ObjectReaderTest, RequiredNamesWhatIsMissingNullOrWrong) {
    EXPECT_EQ(reader.required<std::string>("name"), "Main");
    EXPECT_EQ(reader.required<int>("size"), 64);

    // A missing key is reported at the object's own path, with the key in the description. The
    // null and the wrong type below are reported at the path of the key, since there is a value to
    // point at.
    const auto missing = failureOf([&] { reader.required<int>("color"); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind(), Kind::KeyNotFound);
    EXPECT_EQ(missing->codingPath(), pathComponents);
    EXPECT_NE(missing->description().find("\"color\""), std::string::npos) << missing->description();

    const auto null = failureOf([&] { reader.required<std::string>("nothing"); });
    ASSERT_TRUE(null.has_value());
    EXPECT_EQ(null->kind(), Kind::ValueNotFound);
    EXPECT_EQ(null->codingPath(), (Components{"docks", "Index 0", "nothing"}));

    const auto wrong = failureOf([&] { reader.required<int>("name"); });
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(wrong->kind(), Kind::TypeMismatch);
    EXPECT_EQ(wrong->codingPath(), (Components{"docks", "Index 0", "name"}));
}

TEST_F(ObjectReaderTest, OptionalTreatsMissingAndNullAsAbsentButNotTheWrongType) {
    EXPECT_FALSE(reader.optional<int>("color").has_value());
    EXPECT_FALSE(reader.optional<int>("nothing").has_value());
    EXPECT_EQ(reader.optional<int>("size"), 64);
    EXPECT_EQ(reader.valueOr<int>("color", 7), 7);
    EXPECT_EQ(reader.valueOr<int>("nothing", 7), 7);
    EXPECT_EQ(reader.valueOr<int>("size", 7), 64);

    // A value of the wrong type is an error for both calls: the number 64 is neither treated as
    // absent nor replaced by the fallback true.
    for (const auto& read :
         std::vector<std::function<void()>>{[&] { (void)reader.optional<bool>("size"); },
                                            [&] { (void)reader.valueOr<bool>("size", true); }}) {
        const auto error = failureOf(read);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), Kind::TypeMismatch);
        EXPECT_EQ(error->codingPath(), (Components{"docks", "Index 0", "size"}));
    }
    // "kiwi" is a text but no known Fruit, so a value that is present and unreadable still fails.
    const auto corrupted = failureOf([&] { (void)reader.optional<Fruit>("fruit"); });
    ASSERT_TRUE(corrupted.has_value());
    EXPECT_EQ(corrupted->kind(), Kind::DataCorrupted);
}

// Where valueOr() falls back for a missing key or null, lenient() also does so for a wrong type
// and for an unknown text. The last two checks show that a readable value still wins over the
// fallback.
TEST_F(ObjectReaderTest, LenientFallsBackForAnythingUnreadable) {
    EXPECT_EQ(reader.lenient<int>("color", 7), 7);
    EXPECT_EQ(reader.lenient<int>("nothing", 7), 7);
    EXPECT_EQ(reader.lenient<int>("name", 7), 7);
    EXPECT_EQ(reader.lenient<Fruit>("fruit", Fruit::pear), Fruit::pear);
    EXPECT_EQ(reader.lenient<Fruit>("name", Fruit::pear), Fruit::pear);
    EXPECT_EQ(reader.lenient<int>("size", 7), 64);
    EXPECT_EQ(reader.lenient<std::string>("edge", "bottom"), "left");
}

TEST_F(ObjectReaderTest, NestedReadersExtendThePath) {
    const auto dock = reader.find("dock");
    ASSERT_TRUE(dock.has_value());
    EXPECT_TRUE(dock->isObject());
    // find() treats a null like a missing key, while contains() only asks whether the key is
    // there.
    EXPECT_FALSE(reader.find("nothing").has_value());
    EXPECT_TRUE(reader.contains("nothing"));
    EXPECT_FALSE(reader.find("absent").has_value());
    EXPECT_FALSE(reader.contains("absent"));

    // Named rather than passed as a temporary, because the inner reader keeps a reference to it.
    const CodingPath dockPath = reader.pathFor("dock");
    const ObjectReader inner(*dock, dockPath);
    EXPECT_EQ(inner.required<Uuid>("id").toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto error = failureOf([&] { inner.required<int>("tile"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->codingPath(), (Components{"docks", "Index 0", "dock", "tile"}));
    EXPECT_NE(std::string(error->what()).find("docks.Index 0.dock.tile"), std::string::npos) << error->what();
}

TEST_F(ObjectReaderTest, ALaterDuplicateKeyWinsAsItDoesForParsedValues) {
    const char* const text = R"({"size": 1, "size": 2, "nested": {"edge": "left", "edge": null}})";
    // The parsed value sets the rule that the reader must match: of two equal keys the later one
    // counts.
    EXPECT_EQ(parseJson(text)["size"], Json(2));

    const auto duplicates = JsonDocument::parse(text);
    const ObjectReader twice(duplicates.root(), path);
    EXPECT_EQ(twice.required<int>("size"), 2);
    const auto nested = twice.find("nested");
    ASSERT_TRUE(nested.has_value());
    const CodingPath nestedPath = twice.pathFor("nested");
    // The later null wins over the earlier "left", so nothing is found, rather than the last value
    // that is not null.
    EXPECT_FALSE(ObjectReader(*nested, nestedPath).find("edge").has_value());
}

TEST(JsonCoding, SetIfPresentWritesOnlyPresentValues) {
    const Json object = JsonObject()
                            .setIfPresent("absent", std::optional<int>())
                            .setIfPresent("when", std::optional<Date>(Date{0}))
                            .setIfPresent("fruit", std::optional<Fruit>(Fruit::fig));
    // The absent value leaves no key at all, not a null. "fruit" is written before "when" although
    // it was set after it.
    EXPECT_EQ(writeJson(object), R"({"fruit":"fig","when":"2001-01-01T00:00:00Z"})");
}

}  // namespace
}  // namespace wharfside
