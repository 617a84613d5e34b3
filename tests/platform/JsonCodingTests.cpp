#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside {

namespace codingtests {
enum class Fruit { fig, pear, blood_orange };
}  // namespace codingtests

template <>
struct EnumTraits<codingtests::Fruit> {
    static constexpr std::string_view name = "Fruit";
    static constexpr std::pair<codingtests::Fruit, std::string_view> cases[] = {
        {codingtests::Fruit::fig, "fig"},
        {codingtests::Fruit::pear, "pear"},
        {codingtests::Fruit::blood_orange, "blood-orange"},
    };
};

namespace {

using codingtests::Fruit;
using Kind = DecodeError::Kind;

std::optional<DecodeError> failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DecodeError& error) {
        return error;
    }
    return std::nullopt;
}

template <class T>
std::optional<DecodeError> decodeFailure(const Json& value, const CodingPath& path = {"root"}) {
    return failureOf([&] { (void)decodeJson<T>(value, path); });
}

const CodingPath kRoot{"root"};

TEST(DecodeError, NamesItsKindPathAndDescription) {
    const auto missing = DecodeError::keyNotFound({"docks", "Index 2"}, "edge");
    EXPECT_EQ(missing.kind(), Kind::KeyNotFound);
    EXPECT_EQ(missing.codingPath(), (CodingPath{"docks", "Index 2"}));
    EXPECT_STREQ(missing.what(), "keyNotFound at docks.Index 2: No value associated with key \"edge\".");

    const auto corrupted = DecodeError::dataCorrupted({}, "Unknown widget identifier: com.x");
    EXPECT_EQ(corrupted.description(), "Unknown widget identifier: com.x");
    EXPECT_STREQ(corrupted.what(), "dataCorrupted at <root>: Unknown widget identifier: com.x");

    EXPECT_EQ(DecodeError::typeMismatch({"a"}, "Int").kind(), Kind::TypeMismatch);
    EXPECT_EQ(DecodeError::valueNotFound({"a"}, "Int").kind(), Kind::ValueNotFound);
}

TEST(JsonCoding, IntegersAcceptWholeNumbersThatFit) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> value;  // nothing: decoding fails with `kind`
        Kind kind = Kind::DataCorrupted;
    };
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
        const Json value = Json::parse(c.json);
        if (c.value) {
            EXPECT_EQ(decodeJson<std::int64_t>(value, kRoot), *c.value);
            continue;
        }
        const auto error = decodeFailure<std::int64_t>(value);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->codingPath(), kRoot);
    }

    const std::pair<const char*, std::optional<int>> narrow[] = {
        {"2147483647", 2147483647},   {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt}, {"4294967301", std::nullopt},
    };
    for (const auto& [json, expected] : narrow) {
        SCOPED_TRACE(json);
        if (expected) {
            EXPECT_EQ(decodeJson<int>(Json::parse(json), kRoot), *expected);
        } else {
            const auto error = decodeFailure<int>(Json::parse(json));
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), Kind::DataCorrupted);
        }
    }
}

TEST(JsonCoding, ValuesOfTheWrongJsonTypeAreTypeMismatches) {
    const Json number = 1, text = "true", boolean = true, null = nullptr, array = Json::array(),
               object = Json::object();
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
        EXPECT_EQ(error->codingPath(), kRoot) << name;
    }

    EXPECT_EQ(decodeJson<double>(Json::parse("3"), kRoot), 3.0);
    EXPECT_EQ(decodeJson<double>(Json::parse("-2.5"), kRoot), -2.5);
    EXPECT_FALSE(decodeJson<bool>(Json(false), kRoot));
}

TEST(JsonCoding, TextFormsAreWrittenAndReadBack) {
    const Uuid id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(encodeJson(id), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(decodeJson<Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), kRoot), id);

    EXPECT_EQ(encodeJson(Date{736250400.75}), "2024-05-01T10:00:00Z");
    EXPECT_EQ(decodeJson<Date>(Json("2024-05-01T12:00:00+02:00"), kRoot), Date{736250400});

    EXPECT_EQ(encodeJson(bytesFromString("foobar")), "Zm9vYmFy");
    EXPECT_EQ(decodeJson<Bytes>(Json("Zm9vYmFy"), kRoot), bytesFromString("foobar"));

    EXPECT_EQ(encodeJson(Fruit::blood_orange), "blood-orange");
    EXPECT_EQ(decodeJson<Fruit>(Json("pear"), kRoot), Fruit::pear);

    const std::vector<Date> dates{Date{0}, Date{736250400}};
    EXPECT_EQ(writeJson(encodeJson(dates)), R"(["2001-01-01T00:00:00Z","2024-05-01T10:00:00Z"])");
    EXPECT_EQ(decodeJson<std::vector<Date>>(encodeJson(dates), kRoot), dates);
}

TEST(JsonCoding, MalformedTextIsCorruptedData) {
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
        EXPECT_EQ(error->codingPath(), kRoot) << name;
    }
    const auto unknown = decodeFailure<Fruit>(Json("kiwi"));
    EXPECT_NE(unknown->description().find("Fruit"), std::string::npos) << unknown->description();
    EXPECT_NE(unknown->description().find("kiwi"), std::string::npos) << unknown->description();
}

TEST(JsonCoding, EnumerationsMapEveryCaseToItsText) {
    EXPECT_EQ(allCases<Fruit>(), (std::vector<Fruit>{Fruit::fig, Fruit::pear, Fruit::blood_orange}));
    for (const Fruit fruit : allCases<Fruit>()) EXPECT_EQ(fromRaw<Fruit>(toRaw(fruit)), fruit);
    EXPECT_FALSE(fromRaw<Fruit>("").has_value());
    EXPECT_FALSE(fromRaw<Fruit>("blood_orange").has_value());
}

TEST(JsonCoding, RectanglesArePairsOfPairs) {
    EXPECT_EQ(writeJson(encodeJson(Rect(1, 2, 3.5, 4))), "[[1,2],[3.5,4]]");
    EXPECT_EQ(decodeJson<Rect>(Json::parse("[[1,2],[3.5,4]]"), kRoot), Rect(1, 2, 3.5, 4));
    EXPECT_EQ(decodeJson<Rect>(Json::parse("[[-1.5,0],[0,-2]]"), kRoot), Rect(-1.5, 0, 0, -2));

    struct Case {
        const char* json;
        CodingPath path;
    };
    const Case cases[] = {
        {"[[1,2]]", {"root"}},
        {"[1,2,3,4]", {"root"}},
        {"[1,2]", {"root", "0"}},
        {"[[1,2],[3]]", {"root", "1"}},
        {"[[1,2],[3,4,5]]", {"root", "1"}},
        {"[[1,\"2\"],[3,4]]", {"root", "0", "1"}},
        {"[[1,2],[null,4]]", {"root", "1", "0"}},
        {"[[1,2],[3,4],[5,6]]", {"root"}},
    };
    for (const auto& c : cases) {
        const auto error = decodeFailure<Rect>(Json::parse(c.json));
        ASSERT_TRUE(error.has_value()) << c.json;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << c.json;
        EXPECT_EQ(error->codingPath(), c.path) << c.json;
    }
}

TEST(JsonCoding, ListsNameTheIndexOfTheFailingElement) {
    EXPECT_EQ(decodeJson<std::vector<int>>(Json::parse("[1,2,3]"), kRoot), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(decodeJson<std::vector<int>>(Json::array(), kRoot).empty());

    const auto flat = decodeFailure<std::vector<std::string>>(Json::parse(R"(["a",1])"), {"items"});
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->kind(), Kind::TypeMismatch);
    EXPECT_EQ(flat->codingPath(), (CodingPath{"items", "Index 1"}));

    const auto deep = decodeFailure<std::vector<std::vector<Uuid>>>(Json::parse(R"([[], ["x"]])"), {});
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(deep->kind(), Kind::DataCorrupted);
    EXPECT_EQ(deep->codingPath(), (CodingPath{"Index 1", "Index 0"}));
}

class ObjectReaderTest : public ::testing::Test {
  protected:
    const Json document = Json::parse(R"({
        "name": "Main", "size": 64, "nothing": null, "edge": "left", "fruit": "kiwi",
        "dock": {"tile": "big", "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}})");
    const CodingPath path{"docks", "Index 0"};
    const ObjectReader reader{document, path};
};

TEST_F(ObjectReaderTest, RefusesAnythingButAnObject) {
    for (const char* json : {"[]", "\"text\"", "null", "3"}) {
        const Json value = Json::parse(json);
        const auto error = failureOf([&] { ObjectReader{value, path}; });
        ASSERT_TRUE(error.has_value()) << json;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << json;
        EXPECT_EQ(error->codingPath(), path) << json;
    }
}

TEST_F(ObjectReaderTest, RequiredNamesWhatIsMissingNullOrWrong) {
    EXPECT_EQ(reader.required<std::string>("name"), "Main");
    EXPECT_EQ(reader.required<int>("size"), 64);

    const auto missing = failureOf([&] { reader.required<int>("color"); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind(), Kind::KeyNotFound);
    EXPECT_EQ(missing->codingPath(), path);
    EXPECT_NE(missing->description().find("\"color\""), std::string::npos) << missing->description();

    const auto null = failureOf([&] { reader.required<std::string>("nothing"); });
    ASSERT_TRUE(null.has_value());
    EXPECT_EQ(null->kind(), Kind::ValueNotFound);
    EXPECT_EQ(null->codingPath(), (CodingPath{"docks", "Index 0", "nothing"}));

    const auto wrong = failureOf([&] { reader.required<int>("name"); });
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(wrong->kind(), Kind::TypeMismatch);
    EXPECT_EQ(wrong->codingPath(), (CodingPath{"docks", "Index 0", "name"}));
}

TEST_F(ObjectReaderTest, OptionalTreatsMissingAndNullAsAbsentButNotTheWrongType) {
    EXPECT_FALSE(reader.optional<int>("color").has_value());
    EXPECT_FALSE(reader.optional<int>("nothing").has_value());
    EXPECT_EQ(reader.optional<int>("size"), 64);
    EXPECT_EQ(reader.valueOr<int>("color", 7), 7);
    EXPECT_EQ(reader.valueOr<int>("nothing", 7), 7);
    EXPECT_EQ(reader.valueOr<int>("size", 7), 64);

    for (const auto& read :
         std::vector<std::function<void()>>{[&] { (void)reader.optional<bool>("size"); },
                                            [&] { (void)reader.valueOr<bool>("size", true); }}) {
        const auto error = failureOf(read);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), Kind::TypeMismatch);
        EXPECT_EQ(error->codingPath(), (CodingPath{"docks", "Index 0", "size"}));
    }
    const auto corrupted = failureOf([&] { (void)reader.optional<Fruit>("fruit"); });
    ASSERT_TRUE(corrupted.has_value());
    EXPECT_EQ(corrupted->kind(), Kind::DataCorrupted);
}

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
    const Json* dock = reader.find("dock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(reader.find("nothing"), nullptr);
    EXPECT_TRUE(reader.contains("nothing"));
    EXPECT_EQ(reader.find("absent"), nullptr);

    const ObjectReader inner(*dock, reader.pathFor("dock"));
    EXPECT_EQ(inner.required<Uuid>("id").toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto error = failureOf([&] { inner.required<int>("tile"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->codingPath(), (CodingPath{"docks", "Index 0", "dock", "tile"}));
    EXPECT_NE(std::string(error->what()).find("docks.Index 0.dock.tile"), std::string::npos) << error->what();
}

TEST(JsonCoding, PutIfPresentWritesOnlyPresentValues) {
    Json object = Json::object();
    putIfPresent(object, "absent", std::optional<int>());
    putIfPresent(object, "when", std::optional<Date>(Date{0}));
    putIfPresent(object, "fruit", std::optional<Fruit>(Fruit::fig));
    EXPECT_EQ(writeJson(object), R"({"fruit":"fig","when":"2001-01-01T00:00:00Z"})");
}

}  // namespace
}  // namespace wharfside
