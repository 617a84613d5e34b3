/*
 * Converts an IP widget's configuration to and from its stored JSON, writes it as console text and
 * hashes it, and also examines what the address service sends back. Decoding and encoding must
 * agree on the keys, and the hash must agree with the configuration's equality. A reply is judged
 * in two steps: publicAddressFromReply takes the text out of the JSON, and isDottedIPv4 then
 * decides whether that text has the form of an address. The functions share no state.
 */
#include "widgets/ip/IPConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <cmath>
#include <functional>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

namespace {

// The service's reply: only "ip" is read.
struct IPAPIResponse {
    std::string ip;
};

}  // namespace

// Has to stand before publicAddressFromReply, whose decodeJsonText call needs this specialization.
template <>
struct Coder<IPAPIResponse> {
    static IPAPIResponse decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::string>("ip")};
    }
};

// Strict fields fail the whole decode, while the mode and the selection take the fallback given
// here. So a configuration stored without those two loads as a public one with no adapters
// selected.
IPConfiguration Coder<IPConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    IPConfiguration c;
    c.id = r.required<Uuid>("id");
    c.text = r.required<std::string>("text");
    c.showText = r.required<bool>("showText");
    c.iconName = r.required<std::string>("iconName");
    c.showIcon = r.required<bool>("showIcon");
    c.fontFamily = r.required<ClockFontFamily>("fontFamily");
    // Gets the whole reader instead of one key, because the size may be stored as the older
    // "fontSize" number.
    c.fontSizePreset = readFontSizePreset(r);
    c.refreshInterval = r.required("refreshInterval", storedNumbers::ipRefreshInterval);
    c.showCopyButton = r.required<bool>("showCopyButton");
    c.mode = r.lenient("mode", IPAddressMode::publicAddress);
    c.selectedInterfaceIDs = r.lenient("selectedInterfaceIDs", std::vector<std::string>{});
    c.textColor = r.required<CodableColor>("textColor").color();
    c.iconColor = r.required<CodableColor>("iconColor").color();
    // When the key is absent the background stays empty, which matches encode leaving the key out.
    if (const auto background = r.optional<CodableColor>("backgroundColor"))
        c.backgroundColor = background->color();
    return c;
}

// A new field needs its key here and in decode; a required key missing here would make the saved
// configuration unreadable.
Json Coder<IPConfiguration>::encode(const IPConfiguration& c) {
    JsonObject object;
    object.set("id", c.id)
        .set("text", c.text)
        .set("textColor", encodeJson(CodableColor::from(c.textColor)))
        .set("showText", c.showText)
        .set("iconName", c.iconName)
        .set("iconColor", encodeJson(CodableColor::from(c.iconColor)))
        .set("showIcon", c.showIcon)
        .set("fontFamily", encodeJson(c.fontFamily))
        .set("fontSizePreset", encodeJson(c.fontSizePreset))
        .set("refreshInterval", c.refreshInterval)
        .set("showCopyButton", c.showCopyButton)
        .set("mode", encodeJson(c.mode))
        .set("selectedInterfaceIDs", c.selectedInterfaceIDs);
    if (c.backgroundColor) object.set("backgroundColor", encodeJson(CodableColor::from(*c.backgroundColor)));
    return Json(std::move(object));
}

// Ids are joined by commas without a space: eth0 and wlan0 give "[eth0,wlan0]", an empty selection
// "[]".
std::string describe(const IPConfiguration& c) {
    std::string selection;
    for (const auto& id : c.selectedInterfaceIDs) selection += (selection.empty() ? "" : ",") + id;
    return ConfigurationText("IPConfiguration")
        .field("id", c.id)
        .field("mode", toRaw(c.mode))
        .field("selectedInterfaceIDs", "[" + selection + "]")
        .field("refreshInterval", c.refreshInterval)
        .field("fontSizePreset", toRaw(c.fontSizePreset))
        .str();
}

// The returned views point at string literals, so they stay valid for as long as the program runs.
std::string_view describe(IPFetchError error) {
    switch (error) {
        case IPFetchError::networkError:
            return "Network Error";
        case IPFetchError::timeout:
            return "Timeout";
        case IPFetchError::invalidResponse:
            return "Invalid Response";
        case IPFetchError::parseError:
            return "Parse Error";
    }
    // Reached just by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a new enumerator left out.
    return "Network Error";
}

// The text comes back as received, whatever its form; runLookup still passes it to isDottedIPv4.
std::optional<std::string> publicAddressFromReply(std::string_view body) {
    try {
        return decodeJsonText<IPAPIResponse>(body).ip;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

bool isDottedIPv4(std::string_view text) {
    int pieces = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view piece =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // The limit of three characters also keeps the number at 999 or less, so the sum below
        // cannot overflow.
        if (piece.empty() || piece.size() > 3) return false;
        int value = 0;
        for (const char ch : piece) {
            if (ch < '0' || ch > '9') return false;
            value = value * 10 + (ch - '0');
        }
        if (value > 255 || ++pieces > 4) return false;
        if (dot == std::string_view::npos) break;
        // After a trailing dot, start equals the length; the next piece is then empty and is
        // refused, so "1.2.3.4." fails.
        start = dot + 1;
    }
    return pieces == 4;
}

std::string LocalIPInterface::displayName() const {
    return name == id ? id : name + " (" + id + ")";
}

}  // namespace wharfside

// Equal configurations must give equal hashes, so nothing may be mixed in that the comparison
// ignores. The order of the selected ids counts in both.
std::size_t std::hash<wharfside::IPConfiguration>::operator()(
    const wharfside::IPConfiguration& c) const noexcept {
    using namespace wharfside;
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        // Each step depends on the seed so far, so the same values mixed in another order
        // generally give another hash.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    const auto color = [&](const Color& value) { mix(std::hash<CodableColor>{}(CodableColor::from(value))); };
    mix(std::hash<Uuid>{}(c.id));
    mix(std::hash<std::string>{}(c.text));
    color(c.textColor);
    mix(c.showText);
    mix(std::hash<std::string>{}(c.iconName));
    color(c.iconColor);
    mix(c.showIcon);
    mix(std::hash<std::string_view>{}(toRaw(c.fontFamily)));
    mix(std::hash<std::string_view>{}(toRaw(c.fontSizePreset)));
    // Mixing in the presence first tells a missing background from one that is set.
    mix(c.backgroundColor.has_value());
    if (c.backgroundColor) color(*c.backgroundColor);
    mix(std::hash<double>{}(c.refreshInterval));
    mix(c.showCopyButton);
    mix(std::hash<std::string_view>{}(toRaw(c.mode)));
    for (const auto& id : c.selectedInterfaceIDs) mix(std::hash<std::string>{}(id));
    return seed;
}
