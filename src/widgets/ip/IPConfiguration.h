#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "widgets/core/ClockFontFamily.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

// Which addresses the widget shows.
enum class IPAddressMode { publicAddress, local, both };

template <>
struct EnumTraits<IPAddressMode> {
    static constexpr std::string_view name = "IPAddressMode";
    static constexpr std::pair<IPAddressMode, std::string_view> cases[] = {
        {IPAddressMode::publicAddress, "public"},
        {IPAddressMode::local, "local"},
        {IPAddressMode::both, "both"}};
};

// The stored settings of one IP address widget.
struct IPConfiguration {
    Uuid id = Uuid::generate();
    std::string text = "Loading...";
    Color textColor = Color::white();
    bool showText = true;
    std::string iconName = "wifi";
    Color iconColor = *Color::systemColor("blue");
    bool showIcon = true;
    ClockFontFamily fontFamily = ClockFontFamily::monospace;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    std::optional<Color> backgroundColor;
    // Seconds; the data source never refreshes more often than every 30.
    double refreshInterval = 300;
    bool showCopyButton = false;
    IPAddressMode mode = IPAddressMode::publicAddress;
    // Interface names; their order does not matter. Empty: the data source chooses.
    std::vector<std::string> selectedInterfaceIDs;

    friend bool operator==(const IPConfiguration&, const IPConfiguration&) = default;
};

// The configuration's text in console lines.
std::string describe(const IPConfiguration& configuration);

// Lenient for the text size (the older "fontSize" scale number is read, never written), the mode and
// the selection; strict for the rest.
template <>
struct Coder<IPConfiguration> {
    static constexpr std::string_view optionalFields[] = {"backgroundColor"};
    static IPConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const IPConfiguration& c);
};

// Why a public-address lookup failed; the description is what the widget shows.
enum class IPFetchError { networkError, timeout, invalidResponse, parseError };
std::string_view describe(IPFetchError error);

// The address in the service's reply ({"ip": ...}); none when the body is not such an object.
std::optional<std::string> publicAddressFromReply(std::string_view body);
// Four dot-separated numbers of one to three digits, each at most 255 (leading zeros allowed).
bool isDottedIPv4(std::string_view text);

// One local network interface and its IPv4 addresses (ascending as text, no duplicates).
struct LocalIPInterface {
    std::string id;    // the interface name, "eth0"
    std::string name;  // its display name, or the interface name
    std::vector<std::string> addresses;

    // "Wi-Fi (wlan0)", or the interface name alone when the two are the same.
    std::string displayName() const;
    friend bool operator==(const LocalIPInterface&, const LocalIPInterface&) = default;
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::IPConfiguration> {
    std::size_t operator()(const wharfside::IPConfiguration& c) const noexcept;
};
