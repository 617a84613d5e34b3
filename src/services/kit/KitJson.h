#pragma once

#include <QUrl>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Date.h"
#include "platform/JsonCoding.h"

// The account service's JSON: model keys are camel case in the code and snake case on the wire,
// dates are internet date-times. Every model of the kit is read and written through these coders;
// the keys of free-form maps pass through as they are.
namespace wharfside::kit {

// "deviceFingerprint" -> "device_fingerprint", "userID" -> "user_id": a run of capitals is one word,
// and its last capital starts the next word when a lower-case letter follows it.
std::string snakeCaseKey(std::string_view fieldName);
// "download_url" -> "downloadUrl"; a key without an inner underscore is left as it is, and leading
// and trailing underscores are kept.
std::string camelCaseKey(std::string_view wireKey);

// Internet date-time with or without fractional seconds, always with a zone ("Z" or "+hh:mm").
std::optional<Date> parseKitDate(std::string_view text);

// How one type is read and written on the account service's wire. Plain values (Bool, integers,
// Double, text, raw-text enumerations) code as everywhere else; dates, URLs, lists, maps and the
// kit's models have their own.
template <class T>
struct KitCoder : Coder<T> {};

// Reads a whole wire text as a T. Throws DecodeError.
template <class T>
T decodeKit(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    return KitCoder<T>::decode(document.root(), {});
}

template <class T>
Json encodeKitJson(const T& value) {
    return KitCoder<T>::encode(value);
}

// The compact wire text of a value. Throws EncodeError.
std::string writeKitJson(const Json& value);

template <class T>
std::string encodeKit(const T& value) {
    return writeKitJson(KitCoder<T>::encode(value));
}

// Reads `value` at `path`. A null where a value is required fails as a missing value of the type the
// coder expected (a type that reads null itself, such as a free-form JSON value, takes it).
template <class T>
T decodeKitValue(JsonView value, const CodingPath& path) {
    if (!value.isNull()) return KitCoder<T>::decode(value, path);
    try {
        return KitCoder<T>::decode(value, path);
    } catch (const DecodeError& error) {
        if (error.kind() != DecodeError::Kind::TypeMismatch || error.codingPath() != path.components()) throw;
        throw DecodeError::valueNotFound(path, error.subject());
    }
}

// Declares the coder of a model type, defined beside the type.
#define WHARFSIDE_KIT_CODER(Type)                                   \
    template <>                                                     \
    struct KitCoder<Type> {                                         \
        static Type decode(JsonView value, const CodingPath& path); \
        static Json encode(const Type& value);                      \
    }

template <>
struct KitCoder<Date> {
    static Date decode(JsonView value, const CodingPath& path);
    static Json encode(const Date& date) { return date.iso8601(); }
};

template <>
struct KitCoder<QUrl> {
    static QUrl decode(JsonView value, const CodingPath& path);
    static Json encode(const QUrl& url);
};

template <class T>
struct KitCoder<std::vector<T>> {
    static std::vector<T> decode(JsonView value, const CodingPath& path) {
        if (!value.isArray()) throw DecodeError::typeMismatch(path, "Array");
        std::vector<T> values;
        values.reserve(value.size());
        value.forEachElement([&](std::size_t index, JsonView element) {
            values.push_back(decodeKitValue<T>(element, path.appending(index)));
        });
        return values;
    }
    static Json encode(const std::vector<T>& values) {
        Json array = Json::array();
        for (const auto& value : values) array.push_back(KitCoder<T>::encode(value));
        return array;
    }
};

// A free-form map: its keys are the service's own, read and written unchanged.
template <class T>
struct KitCoder<std::map<std::string, T>> {
    static std::map<std::string, T> decode(JsonView value, const CodingPath& path) {
        if (!value.isObject()) throw DecodeError::typeMismatch(path, "Dictionary");
        std::map<std::string, T> values;
        value.forEachMember([&](std::string_view key, JsonView member) {
            values.insert_or_assign(std::string(key), decodeKitValue<T>(member, path.appending(key)));
        });
        return values;
    }
    static Json encode(const std::map<std::string, T>& values) {
        Json object = Json::object();
        for (const auto& [key, value] : values) object[key] = KitCoder<T>::encode(value);
        return object;
    }
};

// Reads the fields of one model object. The object's keys are turned into camel case first, so a
// field is found under its snake-case key and under its own name; of two keys that turn into the
// same name, the later one wins. Failures carry the fields' names in their coding paths.
class KitObjectReader {
  public:
    KitObjectReader(JsonView value, const CodingPath& path);
    // The reader keeps a reference to its path, so the path must outlive it.
    KitObjectReader(JsonView, CodingPath&&) = delete;

    const CodingPath& path() const { return path_; }
    // The value under a field's name as the service sent it, null included.
    std::optional<JsonView> find(std::string_view field) const;

    // A field that must be present and not null. `field` is a literal: paths keep a view of it.
    template <class T>
    T required(std::string_view field) const {
        auto value = find(field);
        if (!value) throw DecodeError::keyNotFound(path_, std::string(field));
        return decodeKitValue<T>(*value, path_.appending(field));
    }

    // Missing and null read as absent; a value of the wrong type still fails.
    template <class T>
    std::optional<T> optional(std::string_view field) const {
        auto value = find(field);
        if (!value || value->isNull()) return std::nullopt;
        return KitCoder<T>::decode(*value, path_.appending(field));
    }

    // The first of several fields that gives a value. A missing field is passed over; the first
    // other failure (null, wrong type) is the result when no later field gives a value either.
    template <class T>
    T firstPresent(std::initializer_list<std::string_view> fields) const {
        std::optional<DecodeError> firstFailure;
        for (std::string_view field : fields) {
            auto value = find(field);
            if (!value) continue;
            try {
                return decodeKitValue<T>(*value, path_.appending(field));
            } catch (const DecodeError& error) {
                if (!firstFailure) firstFailure = error;
            }
        }
        if (firstFailure) throw *firstFailure;
        throw noneOfFieldsFound(fields);
    }

  private:
    DecodeError noneOfFieldsFound(std::initializer_list<std::string_view> fields) const;

    // By camel-case name: found in constant time, so an object of any size is read in linear time.
    std::unordered_map<std::string, JsonView> members_;
    const CodingPath& path_;
};

// Builds one model object: each field is written under its snake-case key.
class KitObjectWriter {
  public:
    KitObjectWriter() : object_(Json::object()) {}

    template <class T>
    KitObjectWriter& set(std::string_view field, const T& value) {
        object_[snakeCaseKey(field)] = KitCoder<T>::encode(value);
        return *this;
    }
    // Optional fields are written only when they hold a value.
    template <class T>
    KitObjectWriter& setIfPresent(std::string_view field, const std::optional<T>& value) {
        if (value) set(field, *value);
        return *this;
    }

    Json take() { return std::move(object_); }

  private:
    Json object_;
};

}  // namespace wharfside::kit
