/*
 * Checks and converts single JSON values through specialisations of Coder, which refuse a bad
 * value with a DecodeError naming its path, and turns C++ values back into Json. The vector and
 * rectangle coders pass their elements on to other coders and append the index to the path, so an
 * error deep in a document still tells its position. ObjectReader looks up keys in one object and
 * hands the values to these coders; its readings differ in what they make of missing, null and
 * unreadable values. JsonObject works the other way and gathers encoded members into one Json.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Date.h"
#include "DecodeError.h"
#include "Geometry.h"
#include "JsonText.h"
#include "JsonView.h"
#include "Range.h"
#include "RawEnum.h"
#include "Uuid.h"

namespace wharfside {

// How one type is read from a parsed document and written as a JSON value. Dates use the stored
// files' ISO-8601 form; formats that keep dates as numbers code secondsSinceReferenceDate themselves.
template <class T>
struct Coder;

// The general Coder is only declared, so a T without a specialisation of its own does not compile.
template <class T>
T decodeJson(JsonView value, const CodingPath& path = {}) {
    return Coder<T>::decode(value, path);
}

// Parses a whole text and reads it as a T. Throws DecodeError.
template <class T>
T decodeJsonText(std::string_view text) {
    // The document dies when this function returns, so T must own its data: a T that kept a
    // JsonView or a string_view from it would dangle.
    const auto document = JsonDocument::parse(text);
    return Coder<T>::decode(document.root(), {});
}

// Reads a JSON value built in memory (settings, messages, tests).
template <class T>
T decodeJson(const Json& value) {
    // Going through text lets in-memory values meet the same readers as stored ones. It also means
    // that 45.0 is written as "45" and read back as an integer, and that a value which cannot be
    // written throws EncodeError before any decoding starts.
    return decodeJsonText<T>(writeJson(value));
}

template <class T>
Json encodeJson(const T& value) {
    return Coder<T>::encode(value);
}

template <>
struct Coder<bool> {
    static bool decode(JsonView v, const CodingPath& path) {
        if (!v.isBool()) throw DecodeError::typeMismatch(path, "Bool");
        return v.boolean();
    }
    static Json encode(bool v) { return v; }
};

template <>
struct Coder<double> {
    static double decode(JsonView v, const CodingPath& path) {
        if (!v.isNumber()) throw DecodeError::typeMismatch(path, "Double");
        // Whole numbers are accepted too and converted, so 45 reads as 45.0; integers beyond 2^53
        // may be rounded.
        return v.number();
    }
    static Json encode(double v) { return v; }
};

// Accepts a whole number however it was written: 3 and 3.0 both give 3. A number that does not
// fit, such as 3.5, is reported as corrupted data, while the string "3" is a type mismatch.
template <>
struct Coder<std::int64_t> {
    static std::int64_t decode(JsonView v, const CodingPath& path) {
        switch (v.type()) {
            case JsonView::Type::integer:
                return v.integer();
            // The parser uses this type only for integers above the signed 64-bit maximum, so none
            // of them can fit.
            case JsonView::Type::unsignedInteger:
                break;
            case JsonView::Type::floating: {
                const double d = v.number();
                // The limit lies just under 2^63, about 9.223e18, because casting a double outside
                // the target's range is undefined behaviour. The range test must therefore come
                // before the cast.
                if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
                    return static_cast<std::int64_t>(d);
                break;
            }
            default:
                throw DecodeError::typeMismatch(path, "Int");
        }
        throw DecodeError::dataCorrupted(path, "Parsed JSON number <" + v.text() + "> does not fit in Int.");
    }
    static Json encode(std::int64_t v) { return v; }
};

template <>
struct Coder<int> {
    static int decode(JsonView v, const CodingPath& path) {
        const auto wide = Coder<std::int64_t>::decode(v, path);
        // The value is read at 64 bits first so that 3000000000 is refused here instead of being
        // cut down to a wrong int.
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            throw DecodeError::dataCorrupted(path,
                                             "Parsed JSON number <" + v.text() + "> does not fit in Int.");
        return static_cast<int>(wide);
    }
    static Json encode(int v) { return v; }
};

template <>
struct Coder<std::string> {
    static std::string decode(JsonView v, const CodingPath& path) {
        if (!v.isString()) throw DecodeError::typeMismatch(path, "String");
        return std::string(v.string());
    }
    static Json encode(const std::string& v) { return v; }
};

template <>
struct Coder<Uuid> {
    static Uuid decode(JsonView v, const CodingPath& path) {
        if (!v.isString()) throw DecodeError::typeMismatch(path, "String");
        auto id = Uuid::parse(v.string());
        if (!id) throw DecodeError::dataCorrupted(path, "Attempted to decode UUID from invalid UUID string.");
        return *id;
    }
    static Json encode(const Uuid& v) { return v.toString(); }
};

template <>
struct Coder<Date> {
    static Date decode(JsonView v, const CodingPath& path) {
        if (!v.isString()) throw DecodeError::typeMismatch(path, "String");
        auto date = Date::parseIso8601(v.string());
        if (!date) throw DecodeError::dataCorrupted(path, "Expected date string to be ISO8601-formatted.");
        return *date;
    }
    static Json encode(const Date& v) { return v.iso8601(); }
};

template <>
struct Coder<Bytes> {
    static Bytes decode(JsonView v, const CodingPath& path) {
        if (!v.isString()) throw DecodeError::typeMismatch(path, "String");
        auto bytes = base64Decode(v.string());
        if (!bytes) throw DecodeError::dataCorrupted(path, "Encountered Data is not valid Base64.");
        return *bytes;
    }
    static Json encode(const Bytes& v) { return base64Encode(v); }
};

// The standard rectangle form [[x, y], [width, height]].
template <>
struct Coder<Rect> {
    static Rect decode(JsonView v, const CodingPath& path);
    static Json encode(const Rect& r) {
        return Json::array(
            {Json::array({r.origin.x, r.origin.y}), Json::array({r.size.width, r.size.height})});
    }
};

// Covers the types that satisfy RawEnum, stored as their raw string. A string that matches no case
// is an error, so a reader that must survive unknown names needs ObjectReader::lenient.
template <RawEnum E>
struct Coder<E> {
    static E decode(JsonView v, const CodingPath& path) {
        if (!v.isString()) throw DecodeError::typeMismatch(path, "String");
        auto value = fromRaw<E>(v.string());
        if (!value)
            throw DecodeError::dataCorrupted(path, "Cannot initialize " + std::string(EnumTraits<E>::name) +
                                                       " from invalid String value " +
                                                       std::string(v.string()));
        return *value;
    }
    static Json encode(E v) { return std::string(toRaw(v)); }
};

template <class T>
struct Coder<std::vector<T>> {
    static std::vector<T> decode(JsonView v, const CodingPath& path) {
        if (!v.isArray()) throw DecodeError::typeMismatch(path, "Array");
        std::vector<T> values;
        values.reserve(v.size());
        // One bad element fails the whole array, since its exception leaves the loop; elements are
        // neither skipped nor replaced.
        v.forEachElement(
            [&](std::size_t i, JsonView e) { values.push_back(Coder<T>::decode(e, path.appending(i))); });
        return values;
    }
    static Json encode(const std::vector<T>& values) {
        Json array = Json::array();
        // Working on the underlying vector allows a single reserve, and each encoded element is
        // moved in as a temporary.
        auto& elements = array.get_ref<Json::array_t&>();
        elements.reserve(values.size());
        for (const auto& value : values) elements.push_back(Coder<T>::encode(value));
        return array;
    }
};

// Reads the keys of one JSON object and names the path of every failure.
class ObjectReader {
  public:
    ObjectReader(JsonView value, const CodingPath& path) : value_(value), path_(path) {
        // JsonView::find returns nothing for a value that is no object. Without this check a
        // string or an array would pass for an object with every key missing, and the fallbacks
        // would hide the mistake.
        if (!value_.isObject()) throw DecodeError::typeMismatch(path_, "Dictionary");
    }
    // The reader keeps a reference to its path, so the path must outlive it.
    ObjectReader(JsonView, CodingPath&&) = delete;

    const CodingPath& path() const { return path_; }
    CodingPath pathFor(std::string_view key) const { return path_.appending(key); }

    // The value of a key that is present and not null.
    std::optional<JsonView> find(std::string_view key) const {
        auto v = value_.find(key);
        if (!v || v->isNull()) return std::nullopt;
        return v;
    }
    // Unlike find, this counts a key whose value is null: for {"a": null} contains("a") is true
    // while find("a") is empty.
    bool contains(std::string_view key) const { return value_.find(key).has_value(); }

    template <class T>
    T required(std::string_view key) const {
        // Looks at the raw value instead of using find, because a missing key and a null are
        // reported differently: the first at the object's path with the key named, the second at
        // the path of the key itself.
        auto v = value_.find(key);
        if (!v) throw DecodeError::keyNotFound(path_, std::string(key));
        if (v->isNull()) throw DecodeError::valueNotFound(pathFor(key), "Value");
        return Coder<T>::decode(*v, pathFor(key));
    }

    // Missing and null read as absent; a value of the wrong type still fails.
    template <class T>
    std::optional<T> optional(std::string_view key) const {
        auto v = find(key);
        if (!v) return std::nullopt;
        return Coder<T>::decode(*v, pathFor(key));
    }

    // The fallback stands in for a missing or null value only. With {"size": "big"},
    // valueOr<double>("size", 1) throws, whereas lenient gives 1.
    template <class T>
    T valueOr(std::string_view key, T fallback) const {
        auto v = find(key);
        if (!v) return fallback;
        return Coder<T>::decode(*v, pathFor(key));
    }

    // Never fails: a missing, null or unreadable value gives the fallback.
    template <class T>
    T lenient(std::string_view key, T fallback) const {
        try {
            return valueOr<T>(key, fallback);
        } catch (const DecodeError&) {
            // The fallback replaces the value as a whole: a vector of int read from [1, "x"] gives
            // the fallback, not [1]. Exceptions other than DecodeError still pass through.
            return fallback;
        }
    }

    // The same four readings of a number held to its range. A number outside it is read as the
    // nearest one inside, and the log says so once a run.
    template <class T>
    T required(std::string_view key, Range<T> range) const {
        return held(key, required<T>(key), range);
    }
    template <class T>
    std::optional<T> optional(std::string_view key, Range<T> range) const {
        // An absent value returns before the range is applied, so nothing is clamped or logged for
        // it.
        const auto value = optional<T>(key);
        if (!value) return std::nullopt;
        return held(key, *value, range);
    }
    template <class T>
    T valueOr(std::string_view key, T fallback, Range<T> range) const {
        // The fallback passes through held as well, so the range applies whether or not the key
        // was there.
        return held(key, valueOr<T>(key, fallback), range);
    }
    template <class T>
    T lenient(std::string_view key, T fallback, Range<T> range) const {
        return held(key, lenient<T>(key, fallback), range);
    }

  private:
    // With a range of 16 to 128, a stored 300 is returned as 128 and noted in the log, while 64
    // comes back unchanged and without a notice. Only the value in memory changes; the document
    // stays as it was.
    template <class T>
    T held(std::string_view key, T value, Range<T> range) const {
        const T inside = range.clamp(value);
        if (!(inside == value))
            noteStoredNumberOutsideRange(pathFor(key), double(value), double(range.minimum),
                                         double(range.maximum), double(inside));
        return inside;
    }
    // Takes doubles so that one function outside the templates serves every number type. Very
    // large 64-bit integers may be rounded in the log line, but not in the value returned.
    static void noteStoredNumberOutsideRange(const CodingPath& path, double value, double minimum,
                                             double maximum, double inside);

    // A view into the parsed document, so the document must outlive the reader, just as the path
    // must.
    JsonView value_;
    const CodingPath& path_;
};

// Builds one JSON object member by member; cheaper than an initializer list, which copies each value.
// `JsonObject().set("a", 1).set("b", x)` converts to a Json as it is returned.
class JsonObject {
  public:
    JsonObject() : object_(Json::object()) {}

    template <class T>
    JsonObject& set(const char* key, const T& value) & {
        // The first value set for a key stays, because emplace does not overwrite: setting "a" to
        // 1 and then to 2 keeps 1. The reader does the opposite with duplicates in a text, where
        // the last one wins.
        members().emplace(key, Coder<T>::encode(value));
        return *this;
    }
    // Preferred over the template for a Json argument, which needs no coder. Taking it by value
    // lets a finished subtree be moved in instead of copied.
    JsonObject& set(const char* key, Json value) & {
        members().emplace(key, std::move(value));
        return *this;
    }
    // Without this overload a string literal would select the template with a char array type, for
    // which there is no Coder.
    JsonObject& set(const char* key, const char* value) & { return set(key, Json(value)); }
    // Optional values are written only when present.
    template <class T>
    JsonObject& setIfPresent(const char* key, const std::optional<T>& value) & {
        // Leaving the key out fits ObjectReader::optional, which reads a missing key as an empty
        // optional.
        if (value) members().emplace(key, Coder<T>::encode(*value));
        return *this;
    }

    // Lets a chain start from a temporary. Inside the function the object is an lvalue, so the
    // inner call picks the overload above and does not recurse. The result refers to that same
    // temporary, so the chain must be used up within its full expression.
    template <class T>
    JsonObject&& set(const char* key, T&& value) && {
        set(key, std::forward<T>(value));
        return std::move(*this);
    }
    template <class T>
    JsonObject&& setIfPresent(const char* key, const std::optional<T>& value) && {
        setIfPresent(key, value);
        return std::move(*this);
    }

    // Moves the tree out instead of copying it, hence only for an rvalue. The builder is left
    // holding null, and setting another member on it afterwards would throw in members().
    operator Json() && { return std::move(object_); }

  private:
    Json::object_t& members() { return object_.get_ref<Json::object_t&>(); }
    Json object_;
};

}  // namespace wharfside
