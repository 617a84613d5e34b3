/*
 * Writes a Json tree as text by walking it recursively, and parses text into such a tree by way of
 * JsonDocument. A single Writer appends to one output string: value picks the branch for a type,
 * and array and object call value again for their children. The finished text is checked as UTF-8
 * before it is returned, so a caller gets either the complete text or an exception.
 */
#include "JsonText.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>

#include "DecodeError.h"
#include "JsonView.h"
#include "platform/NumberText.h"

namespace wharfside {

namespace {

// Holds references to the options and the output, so both must outlive it. After an exception the
// output is left half written; writeJson drops it in that case.
class Writer {
  public:
    Writer(const JsonWriteOptions& options, std::string& out) : options_(options), out_(out) {}

    // The depth counts the enclosing containers and affects nothing but the indentation.
    void value(const Json& v, int depth) {
        switch (v.type()) {
            case Json::value_t::null:
                out_ += "null";
                break;
            case Json::value_t::boolean:
                out_ += v.get<bool>() ? "true" : "false";
                break;
            case Json::value_t::number_integer:
                integer(v.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                integer(v.get<std::uint64_t>());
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
    template <class Integer>
    void integer(Integer n) {
        // The longest 64-bit values take 20 characters, sign included, so the conversion cannot
        // run out of room and its error code needs no check.
        char buffer[24];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
    }

    void number(double d) {
        // JSON has no form for NaN or infinity. This test must also come before the cast below,
        // which is undefined for them.
        if (!std::isfinite(d))
            throw EncodeError("Unable to encode a non-finite number (" + numberText(d) + ")");
        // Below 2^53 whole doubles convert to an integer exactly, so 45.0 becomes "45"; negative
        // zero becomes "0".
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            integer(static_cast<std::int64_t>(d));
            return;
        }
        // The shortest form alone is not enough for big whole numbers: 1.2345678901234568e+20
        // takes 22 characters, so the 21 plain digits would be chosen, and those exceed 64 bits.
        char buffer[64];
        // Other whole numbers keep an exponent: readers refuse digit runs beyond the 64-bit integers.
        auto result = d == std::floor(d)
                          ? std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific)
                          : std::to_chars(buffer, buffer + sizeof buffer, d);
        out_.append(buffer, result.ptr);
    }

    // Which bytes need an escape: control characters, the quote and the backslash, and the slash
    // where the format escapes it.
    static constexpr std::array<bool, 256> escapeTable(bool slashes) {
        std::array<bool, 256> table{};
        for (int c = 0; c < 0x20; ++c) table[c] = true;
        table['"'] = table['\\'] = true;
        table['/'] = slashes;
        return table;
    }

    void string(const std::string& s) {
        static constexpr auto withSlashes = escapeTable(true);
        static constexpr auto withoutSlashes = escapeTable(false);
        static constexpr char hex[] = "0123456789abcdef";
        const auto& needsEscape = options_.escapeSlashes ? withSlashes : withoutSlashes;
        out_ += '"';
        const char* run = s.data();
        const char* end = s.data() + s.size();
        // Copy runs of plain characters at once; only the few that need escaping go one by one.
        for (const char* p = run; p != end; ++p) {
            // Bytes of multi-byte UTF-8 characters are negative where char is signed and would
            // index before the table.
            const auto c = static_cast<unsigned char>(*p);
            if (!needsEscape[c]) continue;
            // Flushes the plain bytes before this one, then starts the next run after it. With
            // slashes escaped, a/b is written as a, then \/, and the last append adds b.
            out_.append(run, p);
            run = p + 1;
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '/':
                    out_ += "\\/";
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
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 0xF];
            }
        }
        out_.append(run, end);
        out_ += '"';
    }

    void newline(int depth) {
        if (!options_.pretty) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void array(const Json& v, int depth) {
        // An empty array stays on one line even in pretty output, since the line breaks below
        // would otherwise split the brackets.
        if (v.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& element : v.get_ref<const Json::array_t&>()) {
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
        for (const auto& [key, member] : v.get_ref<const Json::object_t&>()) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            // Keys take the same path as string values, so they get the same escapes.
            string(key);
            out_ += options_.pretty ? " : " : ":";
            value(member, depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    const JsonWriteOptions& options_;
    std::string& out_;
};

}  // namespace

// One check over the finished text covers every key and string at once, as everything else the
// Writer emits is ASCII.
std::string writeJson(const Json& value, const JsonWriteOptions& options) {
    std::string out;
    out.reserve(4096);
    Writer(options, out).value(value, 0);
    // JSON is UTF-8: a text with other bytes (a file name from a foreign disk, say) would make the
    // whole document unreadable later, so it is not written at all.
    if (!simdjson::validate_utf8(out.data(), out.size()))
        throw EncodeError("The text to write is not valid UTF-8");
    return out;
}

Json parseJson(std::string_view text, std::size_t maxDepth) {
    // The document is a temporary that dies with this statement; toJson copies everything out of
    // it first, so the result stands on its own.
    return JsonDocument::parse(text, maxDepth).root().toJson();
}

}  // namespace wharfside
