/*
 * Turns the configured text into an address and a title, and converts the configuration to and
 * from JSON, to readable text and to a hash. The address methods all parse through
 * parsedWebAddress but differ in how they prepare the text. Decoding also accepts data without the
 * newer keys, while encoding writes the current ones. A new field has to be added to describe,
 * decode, encode and the hash separately.
 */
#include "widgets/url/URLWidgetConfiguration.h"

#include "model/HashCombine.h"
#include "platform/CanonicalText.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

// Strict mode rejects malformed text instead of mending it. Neither a scheme nor a host is
// demanded: a bare "example" parses as a relative address, so callers that need those parts check
// for them.
std::optional<QUrl> parsedWebAddress(const std::string& text) {
    if (text.empty()) return std::nullopt;
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QUrl> URLWidgetConfiguration::normalizedURL() const {
    std::string text = trimmedText(url);
    if (text.find("://") == std::string::npos) text = "https://" + text;
    return parsedWebAddress(text);
}

// An explicit title wins, then the address's host, then "Link" when no host can be read.
std::string URLWidgetConfiguration::displayTitle() const {
    if (!title.empty()) return title;
    if (const auto parsed = parsedWebAddress(url); parsed && !parsed->host().isEmpty()) {
        std::string host = parsed->host().toStdString();
        if (host.rfind("www.", 0) == 0) host.erase(0, 4);
        return host;
    }
    return "Link";
}

// Judges the text as stored, without the trimming and the added scheme of normalizedURL; a bare
// "example" is therefore not valid here.
bool URLWidgetConfiguration::isValidURL() const {
    const auto parsed = parsedWebAddress(url);
    return parsed && !parsed->scheme().isEmpty();
}

std::string describe(const URLWidgetConfiguration& c) {
    return ConfigurationText("URLWidgetConfiguration")
        .field("id", c.id)
        .field("url", c.url)
        .field("title", c.title)
        .field("showTitle", c.showTitle ? "true" : "false")
        .field("customIconSymbol", c.customIconSymbol)
        .field("useFavicon", c.useFavicon ? "true" : "false")
        .field("iconColorHex", c.iconColorHex)
        .field("backgroundColorHex", c.backgroundColorHex)
        .field("iconSource", toRaw(c.iconSource))
        .field("customIconId", c.customIconId ? c.customIconId->toString() : "nil")
        .str();
}

// A missing required key fails the decoding; the other fields fall back to older keys or to the
// defaults the struct starts with.
URLWidgetConfiguration Coder<URLWidgetConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    URLWidgetConfiguration c;
    c.id = r.required<Uuid>("id");
    c.url = r.required<std::string>("url");
    c.title = r.required<std::string>("title");
    c.showTitle = r.required<bool>("showTitle");
    c.useFavicon = r.required<bool>("useFavicon");
    // A present "customIconSymbol" wins, even when empty. Only without it is "customIconURL" read,
    // as a symbol, and an empty one there leaves the default.
    if (const auto symbol = r.optional<std::string>("customIconSymbol"))
        c.customIconSymbol = *symbol;
    else if (const auto older = r.optional<std::string>("customIconURL"); older && !older->empty())
        c.customIconSymbol = *older;
    c.iconColorHex = r.valueOr<std::string>("iconColorHex", c.iconColorHex);
    c.backgroundColorHex = r.valueOr<std::string>("backgroundColorHex", c.backgroundColorHex);
    // Data without a source gets it from `useFavicon`, which must have been read by now: true
    // gives the favicon, false the symbol.
    if (const auto source = r.optional<URLWidgetIconSource>("iconSource"))
        c.iconSource = *source;
    else
        c.iconSource = c.useFavicon ? URLWidgetIconSource::favicon : URLWidgetIconSource::sfSymbol;
    c.customIconId = r.optional<Uuid>("customIconId");
    return c;
}

// The symbol goes out under "customIconSymbol" only, so data read through the older key changes
// over at the next encoding. "customIconId" is left out when there is none, which decode reads
// back as none.
Json Coder<URLWidgetConfiguration>::encode(const URLWidgetConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("url", c.url)
        .set("title", c.title)
        .set("showTitle", c.showTitle)
        .set("customIconSymbol", c.customIconSymbol)
        .set("useFavicon", c.useFavicon)
        .set("iconColorHex", c.iconColorHex)
        .set("backgroundColorHex", c.backgroundColorHex)
        .set("iconSource", c.iconSource)
        .setIfPresent("customIconId", c.customIconId);
}

}  // namespace wharfside

// Mixes in the same fields that encode writes. A field forgotten here would only cause more
// collisions, as equal configurations would still hash alike.
std::size_t std::hash<wharfside::URLWidgetConfiguration>::operator()(
    const wharfside::URLWidgetConfiguration& c) const noexcept {
    std::size_t seed = 0;
    wharfside::hashCombine(seed, c.id);
    wharfside::hashCombine(seed, c.url);
    wharfside::hashCombine(seed, c.title);
    wharfside::hashCombine(seed, c.showTitle);
    wharfside::hashCombine(seed, c.customIconSymbol);
    wharfside::hashCombine(seed, c.useFavicon);
    wharfside::hashCombine(seed, c.iconColorHex);
    wharfside::hashCombine(seed, c.backgroundColorHex);
    wharfside::hashCombine(seed, static_cast<int>(c.iconSource));
    wharfside::hashCombine(seed, c.customIconId);
    return seed;
}
