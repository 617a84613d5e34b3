#include "parley/discovery/DiscoverablePairing.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>

#include "parley/pairing/DerivationLabels.h"

namespace wharfside::parley::DiscoverablePairing {

std::vector<Bytes> transcriptFields(const Bytes& providerKey, const Bytes& consumerKey, const Uuid& session,
                                    const Uuid& request, std::string_view providerBundleID,
                                    std::string_view consumerBundleID) {
    return {bytesFromString(DerivationLabels::kDiscoverablePairing),
            providerKey,
            consumerKey,
            bytesFromString(session.toString()),
            bytesFromString(request.toString()),
            bytesFromString(providerBundleID),
            bytesFromString(consumerBundleID)};
}

std::string expiresText(double unixSeconds) {
    // The fixed format of to_chars without a precision is the shortest text that reads back the same.
    char text[400];
    const auto written =
        std::to_chars(std::begin(text), std::end(text), unixSeconds, std::chars_format::fixed);
    std::string result(text, written.ptr);
    if (std::isfinite(unixSeconds) && result.find('.') == std::string::npos) result += ".0";
    return result;
}

std::optional<double> readExpires(std::string_view text) {
    // strtod of the C locale, whatever locale the application runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (text.empty() || !cLocale) return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale);
    // A NUL inside the text ends the reading early, and so counts as something left over.
    if (end != terminated.c_str() + terminated.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> readPort(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace wharfside::parley::DiscoverablePairing
