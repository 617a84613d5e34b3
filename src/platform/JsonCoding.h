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
#include "RawEnum.h"
#include "Uuid.h"

namespace wharfside {

// How one type is read from and written to a JSON value. Dates use the stored files' ISO-8601 form;
// formats that keep dates as numbers call Coder<double> on secondsSinceReferenceDate themselves.
template <class T>
struct Coder;

template <class T>
T decodeJson(const Json& value, const CodingPath& path) {
    return Coder<T>::decode(value, path);
}

template <class T>
Json encodeJson(const T& value) {
    return Coder<T>::encode(value);
}

inline CodingPath appendingPath(const CodingPath& path, std::string component) {
    CodingPath result = path;
    result.push_back(std::move(component));
    return result;
}

template <>
struct Coder<bool> {
    static bool decode(const Json& v, const CodingPath& path) {
        if (!v.is_boolean()) throw DecodeError::typeMismatch(path, "Bool");
        return v.get<bool>();
    }
    static Json encode(bool v) { return v; }
};

template <>
struct Coder<double> {
    static double decode(const Json& v, const CodingPath& path) {
        if (!v.is_number()) throw DecodeError::typeMismatch(path, "Double");
        return v.get<double>();
    }
    static Json encode(double v) { return v; }
};

template <>
struct Coder<std::int64_t> {
    static std::int64_t decode(const Json& v, const CodingPath& path) {
        if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
                return static_cast<std::int64_t>(d);
        } else {
            throw DecodeError::typeMismatch(path, "Int");
        }
        throw DecodeError::dataCorrupted(path, "Parsed JSON number <" + v.dump() + "> does not fit in Int.");
    }
    static Json encode(std::int64_t v) { return v; }
};

template <>
struct Coder<int> {
    static int decode(const Json& v, const CodingPath& path) {
        const auto wide = Coder<std::int64_t>::decode(v, path);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            throw DecodeError::dataCorrupted(path,
                                             "Parsed JSON number <" + v.dump() + "> does not fit in Int.");
        return static_cast<int>(wide);
    }
    static Json encode(int v) { return v; }
};

template <>
struct Coder<std::string> {
    static std::string decode(const Json& v, const CodingPath& path) {
        if (!v.is_string()) throw DecodeError::typeMismatch(path, "String");
        return v.get<std::string>();
    }
    static Json encode(const std::string& v) { return v; }
};

template <>
struct Coder<Uuid> {
    static Uuid decode(const Json& v, const CodingPath& path) {
        auto text = Coder<std::string>::decode(v, path);
        auto id = Uuid::parse(text);
        if (!id) throw DecodeError::dataCorrupted(path, "Attempted to decode UUID from invalid UUID string.");
        return *id;
    }
    static Json encode(const Uuid& v) { return v.toString(); }
};

template <>
struct Coder<Date> {
    static Date decode(const Json& v, const CodingPath& path) {
        auto text = Coder<std::string>::decode(v, path);
        auto date = Date::parseIso8601(text);
        if (!date) throw DecodeError::dataCorrupted(path, "Expected date string to be ISO8601-formatted.");
        return *date;
    }
    static Json encode(const Date& v) { return v.iso8601(); }
};

template <>
struct Coder<Bytes> {
    static Bytes decode(const Json& v, const CodingPath& path) {
        auto text = Coder<std::string>::decode(v, path);
        auto bytes = base64Decode(text);
        if (!bytes) throw DecodeError::dataCorrupted(path, "Encountered Data is not valid Base64.");
        return *bytes;
    }
    static Json encode(const Bytes& v) { return base64Encode(v); }
};

// The standard rectangle form [[x, y], [width, height]].
template <>
struct Coder<Rect> {
    static Rect decode(const Json& v, const CodingPath& path) {
        auto pair = [&](const Json& p, const CodingPath& at) {
            if (!p.is_array() || p.size() != 2) throw DecodeError::typeMismatch(at, "a pair of numbers");
            return std::pair{Coder<double>::decode(p[0], appendingPath(at, "0")),
                             Coder<double>::decode(p[1], appendingPath(at, "1"))};
        };
        if (!v.is_array() || v.size() != 2) throw DecodeError::typeMismatch(path, "CGRect");
        auto [x, y] = pair(v[0], appendingPath(path, "0"));
        auto [w, h] = pair(v[1], appendingPath(path, "1"));
        return Rect(x, y, w, h);
    }
    static Json encode(const Rect& r) {
        return Json::array(
            {Json::array({r.origin.x, r.origin.y}), Json::array({r.size.width, r.size.height})});
    }
};

template <RawEnum E>
struct Coder<E> {
    static E decode(const Json& v, const CodingPath& path) {
        auto text = Coder<std::string>::decode(v, path);
        auto value = fromRaw<E>(text);
        if (!value)
            throw DecodeError::dataCorrupted(path, "Cannot initialize " + std::string(EnumTraits<E>::name) +
                                                       " from invalid String value " + text);
        return *value;
    }
    static Json encode(E v) { return std::string(toRaw(v)); }
};

template <class T>
struct Coder<std::vector<T>> {
    static std::vector<T> decode(const Json& v, const CodingPath& path) {
        if (!v.is_array()) throw DecodeError::typeMismatch(path, "Array");
        std::vector<T> values;
        values.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            values.push_back(Coder<T>::decode(v[i], appendingPath(path, "Index " + std::to_string(i))));
        return values;
    }
    static Json encode(const std::vector<T>& values) {
        Json array = Json::array();
        for (const auto& value : values) array.push_back(Coder<T>::encode(value));
        return array;
    }
};

// Reads the keys of one JSON object and names the path of every failure.
class ObjectReader {
  public:
    ObjectReader(const Json& value, CodingPath path) : value_(value), path_(std::move(path)) {
        if (!value_.is_object()) throw DecodeError::typeMismatch(path_, "Dictionary");
    }

    const CodingPath& path() const { return path_; }
    CodingPath pathFor(const std::string& key) const { return appendingPath(path_, key); }

    // The raw value of a key that is present and not null.
    const Json* find(const std::string& key) const {
        auto it = value_.find(key);
        if (it == value_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    bool contains(const std::string& key) const { return value_.contains(key); }

    template <class T>
    T required(const std::string& key) const {
        auto it = value_.find(key);
        if (it == value_.end()) throw DecodeError::keyNotFound(path_, key);
        if (it->is_null()) throw DecodeError::valueNotFound(pathFor(key), "a");
        return Coder<T>::decode(*it, pathFor(key));
    }

    // Missing and null read as absent; a value of the wrong type still fails.
    template <class T>
    std::optional<T> optional(const std::string& key) const {
        const Json* v = find(key);
        if (!v) return std::nullopt;
        return Coder<T>::decode(*v, pathFor(key));
    }

    template <class T>
    T valueOr(const std::string& key, T fallback) const {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Never fails: a missing, null or unreadable value gives the fallback.
    template <class T>
    T lenient(const std::string& key, T fallback) const {
        try {
            return valueOr<T>(key, fallback);
        } catch (const DecodeError&) {
            return fallback;
        }
    }

  private:
    const Json& value_;
    CodingPath path_;
};

// Writes optional values only when present.
template <class T>
void putIfPresent(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = Coder<T>::encode(*value);
}

}  // namespace wharfside
