/*
 * Links the windowing system's outputs to the kernel's graphics connectors and derives an id for a
 * screen. `readDrmConnectors` collects names and EDIDs from the given folder, and
 * `matchDrmConnector` picks one of them by comparing connector family, number and, when known, the
 * monitor's model and serial. The index it returns refers to the list passed in, so that list must
 * stay unchanged while the index is used. `screenRuntimeId` is independent of both and hashes only
 * its arguments.
 */
#include "DrmScreenIdentity.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include "platform/AsciiCase.h"

namespace wharfside::platform {

namespace {

struct ConnectorName {
    std::string family;  // "hdmi", "dp", "edp", "dvi", "vga", ...
    std::optional<int> index;
};

// "HDMI-A-1" -> (hdmi, 1); "HDMI1" -> (hdmi, 1); "DisplayPort-0" -> (dp, 0); "DP-1-1" -> (dp, none).
ConnectorName parseConnectorName(std::string_view name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    std::string_view type = name.substr(0, digits);
    std::optional<int> index;
    // Numbers of six or more digits are ignored, which keeps `stoi` within the range of an int.
    if (digits < name.size() && name.size() - digits < 6) index = std::stoi(std::string(name.substr(digits)));
    while (!type.empty() && (type.back() == '-' || type.back() == '_')) type.remove_suffix(1);
    std::string family = asciiLowercased(type);
    // A trailing "-<digits>" left inside the type (multi-stream outputs) says the count is unusable.
    if (family.find_first_of("0123456789") != std::string::npos) {
        // "DP-1-1" arrives here as "dp-1"; cutting from the first digit leaves "dp-", and the loop
        // below makes it "dp".
        family.erase(std::find_if(family.begin(), family.end(), [](char c) { return std::isdigit(c); }),
                     family.end());
        while (!family.empty() && family.back() == '-') family.pop_back();
        index.reset();
    }
    if (family == "displayport") family = "dp";
    // Drops the connector's subtype: "hdmi-a" becomes "hdmi", and "dvi-d" and "dvi-i" both become
    // "dvi".
    for (const char* prefix : {"hdmi", "dvi"})
        if (family.starts_with(prefix)) family = prefix;
    return {family, index};
}

bool agreesWith(const EdidIdentity& identity, std::string_view model, std::string_view serial) {
    if (!model.empty() && identity.productName != model) return false;
    // An EDID can carry its serial as text and as a number, and either may be the one reported, so
    // one match is enough.
    if (!serial.empty() && identity.serialText != serial && std::to_string(identity.serialNumber) != serial)
        return false;
    return true;
}

std::optional<std::size_t> onlyOne(const std::vector<std::size_t>& indexes) {
    if (indexes.size() == 1) return indexes.front();
    return std::nullopt;
}

}  // namespace

std::vector<DrmConnector> readDrmConnectors(const std::filesystem::path& root) {
    std::vector<DrmConnector> connectors;
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and ends the loop, so the result is an empty or
    // shorter list and no exception.
    for (auto it = std::filesystem::directory_iterator(root, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // "card0-HDMI-A-1"; the cards themselves ("card0") have no connector part.
        const std::string entry = it->path().filename().string();
        const auto dash = entry.find('-');
        if (!entry.starts_with("card") || dash == std::string::npos) continue;
        std::ifstream status(it->path() / "status");
        std::string state;
        // The whole word is compared, since "disconnected" contains "connected" too.
        if (!(status >> state) || state != "connected") continue;
        std::ifstream edidFile(it->path() / "edid", std::ios::binary);
        Bytes edid((std::istreambuf_iterator<char>(edidFile)), {});
        if (edid.empty()) continue;
        connectors.push_back({entry.substr(dash + 1), std::move(edid)});
    }
    // Directory order is unspecified; sorting gives callers the same order for the same set of
    // names.
    std::sort(connectors.begin(), connectors.end(),
              [](const DrmConnector& a, const DrmConnector& b) { return a.name < b.name; });
    return connectors;
}

std::optional<std::size_t> matchDrmConnector(std::string_view outputName, std::string_view model,
                                             std::string_view serial,
                                             const std::vector<DrmConnector>& connectors) {
    const ConnectorName wanted = parseConnectorName(outputName);
    const bool identified = !model.empty() || !serial.empty();
    std::vector<std::size_t> family, sameIndex, nextIndex;
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        const auto identity = parseEdid(connectors[i].edid);
        // With a model or serial to go by, a connector whose EDID can't be parsed is ruled out.
        // Without them, the name alone decides.
        if (identified && (!identity || !agreesWith(*identity, model, serial))) continue;
        const ConnectorName name = parseConnectorName(connectors[i].name);
        if (name.family != wanted.family) continue;
        family.push_back(i);
        if (wanted.index && name.index == wanted.index) sameIndex.push_back(i);
        // Some drivers count their outputs from 0 where the kernel counts from 1.
        if (wanted.index && name.index == *wanted.index + 1) nextIndex.push_back(i);
    }
    if (auto match = onlyOne(sameIndex)) return match;
    // The shifted count is tried only when no number matched as it stands. "HDMI-A-0" beside
    // HDMI-A-1 and HDMI-A-2 finds no 0, then takes HDMI-A-1 as 0 + 1.
    if (sameIndex.empty())
        if (auto match = onlyOne(nextIndex)) return match;
    // Last resort: the numbers don't settle it, but a single connector of the family can still be
    // meant. Two or more give nothing.
    return onlyOne(family);
}

std::string screenRuntimeId(std::string_view outputName, const Bytes& edid) {
    // FNV-1a: stable across runs and machines, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    auto add = [&](std::uint8_t byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (char c : outputName) add(static_cast<std::uint8_t>(c));
    // Separates name from EDID. Without it, "DP-1" with an EDID starting with 0x31 ("1") would
    // hash like "DP-11" with the rest of that EDID.
    add(0);
    for (std::uint8_t byte : edid) add(byte);
    return std::to_string(hash);
}

}  // namespace wharfside::platform
