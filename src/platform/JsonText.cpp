#include "JsonText.h"

#include <charconv>
#include <cmath>

#include "DecodeError.h"

namespace wharfside {

namespace {

class Writer {
  public:
    Writer(const JsonWriteOptions& options, std::string& out) : options_(options), out_(out) {}

    void value(const Json& v, int depth) {
        switch (v.type()) {
            case Json::value_t::null:
                out_ += "null";
                break;
            case Json::value_t::boolean:
                out_ += v.get<bool>() ? "true" : "false";
                break;
            case Json::value_t::number_integer:
                out_ += std::to_string(v.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                out_ += std::to_string(v.get<std::uint64_t>());
                break;
            case Json::value_t::number_float:
                number(v.get<double>());
                break;
            case Json::value_t::string:
                string(v.get_ref<const std::string&>());
                break;
            case Json::value_t::array:
                array(v, depth);
                break;
            case Json::value_t::object:
                object(v, depth);
                break;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                throw EncodeError("JSON value of a kind that has no text form");
        }
    }

  private:
    void number(double d) {
        if (!std::isfinite(d))
            throw EncodeError("Unable to encode a non-finite number (" + std::to_string(d) + ")");
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            out_ += std::to_string(static_cast<std::int64_t>(d));
            return;
        }
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        out_.append(buffer, result.ptr);
    }

    void string(const std::string& s) {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '/':
                    out_ += options_.escapeSlashes ? "\\/" : "/";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        out_ += "\\u00";
                        out_ += hex[c >> 4];
                        out_ += hex[c & 0xF];
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        }
        out_ += '"';
    }

    void newline(int depth) {
        if (!options_.pretty) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void array(const Json& v, int depth) {
        if (v.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            value(element, depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void object(const Json& v, int depth) {
        if (v.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        // The object type is an ordered map: iteration is already in sorted key order.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            string(it.key());
            out_ += options_.pretty ? " : " : ":";
            value(it.value(), depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    const JsonWriteOptions& options_;
    std::string& out_;
};

}  // namespace

std::string writeJson(const Json& value, const JsonWriteOptions& options) {
    std::string out;
    Writer(options, out).value(value, 0);
    return out;
}

Json parseJson(std::string_view text, std::size_t maxDepth) {
    const auto limit = static_cast<int>(maxDepth);
    auto guard = [limit](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= limit)
            throw DecodeError::dataCorrupted(
                {}, "The given data nests deeper than " + std::to_string(limit) + " levels.");
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), guard);
    } catch (const Json::exception& e) {
        throw DecodeError::dataCorrupted({}, std::string("The given data was not valid JSON. ") + e.what());
    }
}

}  // namespace wharfside
