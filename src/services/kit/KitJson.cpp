/*
 * Translates between the account service's JSON and the kit's values: key spelling, date-times,
 * URLs and the fields of an object. On the way in, KitObjectReader stores the members under the
 * names camelCaseKey gives them, and the header's templates look them up there and pass each value
 * to a KitCoder. On the way out, snakeCaseKey spells the keys and writeKitJson turns the finished
 * tree into text. The decoders throw a DecodeError that carries the coding path.
 */
#include "KitJson.h"

namespace wharfside::kit {

namespace {

// These helpers know ASCII only, so the bytes of a multi-byte UTF-8 character pass through
// unchanged and the locale plays no part.
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char toUpper(char c) {
    return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Cuts the name into views first, then joins them in lower case. "userIDToken" meets the run "IDT"
// at 4 to 6, which gives "user" and "ID", and "Token" starts at 6: "user_id_token".
std::string snakeCaseKey(std::string_view name) {
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    std::size_t i = 1;
    while (i < name.size()) {
        if (!isUpper(name[i])) {
            ++i;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < name.size() && isUpper(name[runEnd])) ++runEnd;
        words.push_back(name.substr(wordStart, i - wordStart));
        // The last capital of a run begins the next word when a lower-case letter follows it.
        if (runEnd - i > 1 && runEnd < name.size() && isLower(name[runEnd])) {
            words.push_back(name.substr(i, runEnd - 1 - i));
            wordStart = runEnd - 1;
        } else {
            // A single capital, or a run with no lower-case letter after it, stays whole:
            // "clientDataJSON" ends in the one word "JSON".
            wordStart = i;
        }
        i = runEnd;
    }
    words.push_back(name.substr(wordStart));

    std::string key;
    key.reserve(name.size() + words.size());
    for (std::string_view word : words) {
        // Only an empty name gives an empty word, and its key is empty too.
        if (word.empty()) continue;
        if (!key.empty()) key += '_';
        for (char c : word) key += toLower(c);
    }
    return key;
}

// Not the exact inverse of snakeCaseKey: "user_id" becomes "userId", never "userID".
// "_download_url_" keeps its outer underscores and gives "_downloadUrl_".
std::string camelCaseKey(std::string_view key) {
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos) return std::string(key);
    const std::size_t last = key.find_last_not_of('_');
    const std::string_view inner = key.substr(first, last - first + 1);
    if (inner.find('_') == std::string_view::npos) return std::string(key);

    std::string converted(key.substr(0, first));
    bool firstPiece = true;
    std::size_t start = 0;
    // The inner text never ends in an underscore, so its last piece sets start to size + 1 and
    // ends the loop. A doubled underscore gives an empty piece that adds nothing: "a__b" becomes
    // "aB".
    while (start <= inner.size()) {
        std::size_t end = inner.find('_', start);
        if (end == std::string_view::npos) end = inner.size();
        const std::string_view piece = inner.substr(start, end - start);
        for (std::size_t j = 0; j < piece.size(); ++j)
            converted += (!firstPiece && j == 0) ? toUpper(piece[j]) : toLower(piece[j]);
        if (!piece.empty()) firstPiece = false;
        start = end + 1;
    }
    converted += key.substr(last + 1);
    return converted;
}

std::optional<Date> parseKitDate(std::string_view text) {
    // Fractional seconds follow the seconds at a fixed place; read them apart and the rest as a
    // whole-second date-time.
    constexpr std::size_t kFractionStart = 19;
    if (text.size() > kFractionStart && text[kFractionStart] == '.') {
        std::size_t end = kFractionStart + 1;
        while (end < text.size() && isDigit(text[end])) ++end;
        // A point with no digit after it is refused.
        if (end == kFractionStart + 1) return std::nullopt;
        std::string wholeSeconds(text.substr(0, kFractionStart));
        wholeSeconds += text.substr(end);
        auto date = Date::parseIso8601(wholeSeconds);
        if (!date) return std::nullopt;
        double fraction = 0;
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
        double scale = 0.1;
        for (std::size_t i = kFractionStart + 1; i < end; ++i, scale /= 10)
            fraction += (text[i] - '0') * scale;
        return date->addingSeconds(fraction);
    }
    return Date::parseIso8601(text);
}

std::string writeKitJson(const Json& value) {
    return writeJson(value, {.pretty = false, .escapeSlashes = true});
}

Date KitCoder<Date>::decode(JsonView value, const CodingPath& path) {
    // A null also ends here as a type mismatch, which decodeKitValue turns into a missing value.
    if (!value.isString()) throw DecodeError::typeMismatch(path, "String");
    auto date = parseKitDate(value.string());
    if (!date)
        throw DecodeError::dataCorrupted(path, "Invalid ISO-8601 date: " + std::string(value.string()));
    return *date;
}

QUrl KitCoder<QUrl>::decode(JsonView value, const CodingPath& path) {
    if (!value.isString()) throw DecodeError::typeMismatch(path, "String");
    const std::string_view text = value.string();
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (text.empty() || !url.isValid()) throw DecodeError::dataCorrupted(path, "Invalid URL string.");
    return url;
}

Json KitCoder<QUrl>::encode(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Converts this object's own keys only. Nested objects keep theirs until they are decoded, so
// free-form maps inside a model stay unchanged.
KitObjectReader::KitObjectReader(JsonView value, const CodingPath& path) : path_(path) {
    if (!value.isObject()) throw DecodeError::typeMismatch(path, "Dictionary");
    members_.reserve(value.size());
    value.forEachMember(
        [&](std::string_view key, JsonView member) { members_.insert_or_assign(camelCaseKey(key), member); });
}

std::optional<JsonView> KitObjectReader::find(std::string_view field) const {
    const auto found = members_.find(std::string(field));
    if (found == members_.end()) return std::nullopt;
    return found->second;
}

// The list must not be empty, because its first field becomes the subject of the error.
DecodeError KitObjectReader::noneOfFieldsFound(std::initializer_list<std::string_view> fields) const {
    std::string names;
    for (std::string_view field : fields) {
        if (!names.empty()) names += ", ";
        names += field;
    }
    return DecodeError(DecodeError::Kind::KeyNotFound, path_.components(),
                       "No value found for any of: " + names + ".", std::string(*fields.begin()));
}

}  // namespace wharfside::kit
