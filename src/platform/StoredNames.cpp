/*
 * Writes file names to JSON and reads them back without losing bytes that are not UTF-8. Writers
 * add the second key only where the text alone would not do; readers take the text first and let
 * decoded bytes replace it. Both sides build that key with storedNameBytesKey(), which keeps them
 * in step.
 */
#include "platform/StoredNames.h"

#include "platform/Bytes.h"
#include "platform/CanonicalText.h"

namespace wharfside {

namespace {

// An absent key, a value that is no string and broken Base64 all give nothing, and the caller
// keeps the text.
std::optional<std::string> exactBytes(const ObjectReader& reader, std::string_view key) {
    // Bytes that do not read back leave the text, which is still a name.
    const auto encoded = reader.find(storedNameBytesKey(key));
    if (!encoded || !encoded->isString()) return std::nullopt;
    const auto bytes = base64Decode(encoded->string());
    if (!bytes) return std::nullopt;
    return stringFromBytes(*bytes);
}

}  // namespace

std::string storedNameBytesKey(std::string_view key) {
    // Part of the stored format: with another suffix, exact bytes already written would no longer
    // be found.
    return std::string(key) + "Bytes";
}

void setStoredName(JsonObject& object, const char* key, const std::string& name) {
    if (isUtf8Text(name)) {
        object.set(key, name);
        return;
    }
    // A name of the bytes 61 FF is stored as "a" with U+FFFD, and as "Yf8=" under the second key.
    object.set(key, utf8TextOf(name))
        .set(storedNameBytesKey(key).c_str(), base64Encode(bytesFromString(name)));
}

void setStoredNameIfPresent(JsonObject& object, const char* key, const std::optional<std::string>& name) {
    if (name) setStoredName(object, key, *name);
}

void setStoredNames(JsonObject& object, const char* key, const std::vector<std::string>& names) {
    Json texts = Json::array();
    Json bytes = Json::array();
    bool differs = false;
    for (const auto& name : names) {
        const bool exact = isUtf8Text(name);
        differs = differs || !exact;
        texts.push_back(exact ? name : utf8TextOf(name));
        // The null keeps both lists in step, so that an index means the same name in each.
        bytes.push_back(exact ? Json(nullptr) : Json(base64Encode(bytesFromString(name))));
    }
    object.set(key, std::move(texts));
    if (differs) object.set(storedNameBytesKey(key).c_str(), std::move(bytes));
}

std::string requiredStoredName(const ObjectReader& reader, std::string_view key) {
    std::string text = reader.required<std::string>(key);
    if (auto bytes = exactBytes(reader, key)) return std::move(*bytes);
    return text;
}

std::optional<std::string> optionalStoredName(const ObjectReader& reader, std::string_view key) {
    auto text = reader.optional<std::string>(key);
    // The text decides whether there is a name at all; bytes without it are ignored.
    if (!text) return std::nullopt;
    if (auto bytes = exactBytes(reader, key)) return std::move(*bytes);
    return text;
}

std::optional<std::vector<std::string>> optionalStoredNames(const ObjectReader& reader,
                                                            std::string_view key) {
    auto texts = reader.optional<std::vector<std::string>>(key);
    if (!texts) return std::nullopt;
    const auto bytes = reader.find(storedNameBytesKey(key));
    // A list of another length belongs to other texts: the texts stand.
    if (!bytes || !bytes->isArray() || bytes->size() != texts->size()) return texts;
    // The sizes were found equal above, so `i` stays within `texts`. An element that is null or
    // does not decode leaves its text standing, without affecting the rest.
    bytes->forEachElement([&texts](std::size_t i, JsonView encoded) {
        if (!encoded.isString()) return;
        if (const auto decoded = base64Decode(encoded.string())) (*texts)[i] = stringFromBytes(*decoded);
    });
    return texts;
}

}  // namespace wharfside
