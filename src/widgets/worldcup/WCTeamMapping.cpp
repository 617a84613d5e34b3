/*
 * Turns the team resource into a table from team names to flag codes and a list of compiled ICU
 * patterns for undecided sides. fromResource() reads the bytes and hands them to fromJsonText(),
 * which collects both name tables into one map and compiles the patterns. The mapping is filled in
 * a local value and returned at the end, so a decoding error halfway leaves nothing half filled.
 * Patterns are shared as const objects, and each search makes its own matcher.
 */
#include "widgets/worldcup/WCTeamMapping.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QFile>
#include <optional>

#include "platform/JsonCoding.h"

namespace wharfside {

struct WCPlaceholderPattern::Compiled {
    std::unique_ptr<icu::RegexPattern> regex;
};

WCPlaceholderPattern::WCPlaceholderPattern(std::string pattern, std::unique_ptr<Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}

// Defined here because the unique_ptr needs the full Compiled type to delete it, and the header
// only declares that type.
WCPlaceholderPattern::~WCPlaceholderPattern() = default;

std::shared_ptr<const WCPlaceholderPattern> WCPlaceholderPattern::compile(std::string_view pattern) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    // The view need not end in a zero, so its length is passed along. A syntax error arrives in
    // status, not as an exception.
    std::unique_ptr<icu::RegexPattern> regex(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        0, where, status));
    if (U_FAILURE(status) || !regex) return nullptr;
    // The constructor is private, which make_shared could not reach; hence the plain new.
    return std::shared_ptr<const WCPlaceholderPattern>(new WCPlaceholderPattern(
        std::string(pattern), std::make_unique<Compiled>(Compiled{std::move(regex)})));
}

bool WCPlaceholderPattern::foundIn(std::string_view text) const {
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // An ICU matcher refers to its input instead of copying it, so input must outlive it. The
    // matcher holds the search position, which is why it is made per call and not kept beside the
    // shared pattern.
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled_->regex->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

namespace {

// "confirmed" and "playoffCandidates": every member a text, or the whole mapping is void.
void addWCTeamCodes(const ObjectReader& reader, std::string_view key,
                    std::map<std::string, std::string>& codes) {
    const auto object = reader.find(key);
    if (!object) return;
    const CodingPath path = reader.pathFor(key);
    if (!object->isObject()) throw DecodeError::typeMismatch(path, "Dictionary");
    object->forEachMember([&](std::string_view name, JsonView value) {
        // Decoded before the underscore test, so a note must be a text as well: "_comment": 5
        // voids the mapping just as a bad team code does.
        std::string code = Coder<std::string>::decode(value, path.appending(name));
        // Notes in the resource ("_comment") are no team names.
        if (!name.empty() && name.front() == '_') return;
        codes.insert_or_assign(std::string(name), std::move(code));
    });
}

}  // namespace

WCTeamMapping WCTeamMapping::fromJsonText(std::string_view text) {
    try {
        const auto document = JsonDocument::parse(text);
        const CodingPath root;
        const ObjectReader r(document.root(), root);
        WCTeamMapping mapping;
        addWCTeamCodes(r, "confirmed", mapping.nameToISO);
        // Read second into the same map, so a name listed in both tables keeps the code given
        // here.
        addWCTeamCodes(r, "playoffCandidates", mapping.nameToISO);
        if (const auto patterns = r.find("placeholderPatterns")) {
            const CodingPath path = r.pathFor("placeholderPatterns");
            // The whole block may be absent, but once present it must hold "regex" as a list of
            // texts.
            const ObjectReader p(*patterns, path);
            for (const auto& pattern : p.required<std::vector<std::string>>("regex"))
                if (auto compiled = WCPlaceholderPattern::compile(pattern))
                    mapping.placeholderRegexes.push_back(std::move(compiled));
        }
        return mapping;
    } catch (const DecodeError&) {
        return {};
    }
}

WCTeamMapping WCTeamMapping::fromResource(const char* resource) {
    QFile file(QString::fromUtf8(resource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // readAll() has no way to report a failure in its result, so a partial read shows only in the
    // file's error state.
    if (file.error() != QFileDevice::NoError) return {};
    return fromJsonText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace wharfside
