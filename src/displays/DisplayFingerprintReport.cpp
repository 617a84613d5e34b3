#include "displays/DisplayFingerprintReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "displays/ScreenIdentityKeys.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

constexpr const char* kTag = "[wharfSide]";

std::string repeated(const char* character, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += character;
    return text;
}

std::string orNil(const std::optional<std::string>& value) {
    return value.value_or("nil");
}

template <class Number>
std::string orNil(const std::optional<Number>& value) {
    return value ? std::to_string(*value) : "nil";
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

std::string indexList(std::vector<std::size_t> indices) {
    std::sort(indices.begin(), indices.end());
    return fmt::format("[{}]", fmt::join(indices, ", "));
}

// The EDID's base key: the EDID fingerprint, else the first heuristic key.
std::optional<std::string> baseIdentity(const platform::ScreenInfo& screen) {
    if (auto fingerprint = edidFingerprint(screen); fingerprint && fingerprint->starts_with("edid-v1:"))
        return fingerprint;
    return heuristicFingerprintV1(screen);
}

// The serial text the monitor's EDID reports, unchanged; none when it reports none.
std::optional<std::string> serialText(const platform::ScreenInfo& screen) {
    if (screen.serial.empty()) return std::nullopt;
    return screen.serial;
}

std::string productSummary(const EdidProductAttributes& a) {
    const auto text = [](const std::string& value) { return value.empty() ? std::string("N/A") : value; };
    return fmt::format("{} | {}-{} | Serial: {} | Numeric: {} | Mfg: W{}/{}", text(a.productName),
                       text(a.manufacturerID), a.productID, text(a.alphanumericSerialNumber), a.serialNumber,
                       a.weekOfManufacture, a.yearOfManufacture);
}

}  // namespace

std::vector<std::string> displayFingerprintReport(const std::vector<platform::ScreenInfo>& screens,
                                                  Date capturedAt) {
    const std::string heavy = std::string(kTag) + " " + repeated("\u2550", 47);
    const std::string light = std::string(kTag) + " " + repeated("\u2500", 43);
    std::vector<std::string> lines = {heavy, std::string(kTag) + " DISPLAY FINGERPRINTS (EDID)", heavy};
    const auto line = [&lines](const std::string& text) { lines.push_back(std::string(kTag) + text); };
    std::map<std::string, std::vector<std::size_t>> heuristicKeys;

    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& screen = screens[i];
        const auto anchor = topologyAnchor(screen, screens, capturedAt);
        line(" Display " + std::to_string(i) + ": " + friendlyName(screen));
        line("   Runtime ID:    " + orNil(runtimeID(screen)));
        line("   Stable ID:     " + stableID(screen));
        line("   Enhanced ID:   " + enhancedStableID(screen, screens));
        line("   Instance Key:  " + instanceKey(screen, screens) + " (" + identityDiagnosticsLine(anchor) +
             ")");
        line("   Topology:      path=" + orNil(anchor.stableServicePathHash) +
             " location=" + orNil(anchor.serviceLocation) + " port=" + orNil(anchor.portID) +
             " index=" + orNil(anchor.displayIndex) + " confidence=" + std::string(toRaw(anchor.confidence)));
        // The desktop gives displays no UUID; the lines stay for the report's shape.
        if (displayID(screen)) line("   CG Display UUID: nil");
        line("   IOKit EDID UUID: nil");
        line("   Classification: built-in=" + boolean(isBuiltIn(screen)) +
             " mirrored=" + boolean(isMirrored(screen, screens)) +
             " virtualOrMirrored=" + boolean(isVirtualOrMirrored(screen, screens)));
        if (const auto base = baseIdentity(screen)) line("   Base Identity: " + *base);
        const auto serial = serialText(screen);
        line(serial ? "   Layer 1 (Public API):  Serial = " + *serial
                    : "   Layer 1 (Public API):  No serial (normal for many screens)");
        const auto attributes = edidProductAttributes(screen);
        line(attributes ? "   Layer 2 (Private API): " + productSummary(*attributes)
                        : "   Layer 2 (Private API): No ProductAttributes (built-in or unsupported)");
        if (const auto fingerprint = edidFingerprint(screen)) {
            std::string layer = "Layer 3 (heuristic)";
            if (fingerprint->starts_with("edid-v1:"))
                layer = normalizedDisplaySerial(serial) ? "Layer 1" : "Layer 2";
            line("   FINGERPRINT (" + layer + "): " + *fingerprint);
            if (fingerprint->starts_with("heuristic-")) heuristicKeys[*fingerprint].push_back(i);
            for (const auto& alias : fingerprintAliases(screen))
                if (alias != *fingerprint && alias.starts_with("heuristic-"))
                    line("   Legacy heuristic alias: " + alias);
        } else {
            line("   No fingerprint (built-in display \u2014 using legacy identification)");
        }
        lines.push_back(light);
    }

    for (const auto& [key, indices] : heuristicKeys)
        if (indices.size() >= 2)
            line(" \u26A0\uFE0F HEURISTIC COLLISION: Key " + key + " shared by displays " +
                 indexList(indices) + " \u2014 falling back to stableDisplayID for these displays");

    std::map<std::string, std::vector<std::size_t>> bases;
    for (const auto& screen : screens) {
        const auto base = baseIdentity(screen);
        if (!base) continue;
        const auto found = std::find_if(screens.begin(), screens.end(), [&](const auto& candidate) {
            return runtimeID(candidate) == runtimeID(screen);
        });
        if (found != screens.end()) bases[*base].push_back(static_cast<std::size_t>(found - screens.begin()));
    }
    for (const auto& [base, indices] : bases)
        if (indices.size() >= 2)
            line(" \u26A0\uFE0F DUPLICATE DISPLAY IDENTITY: Base fingerprint " + base +
                 " shared by displays " + indexList(indices) +
                 ". Instance keys will be used as live tiebreakers.");
    return lines;
}

void logDisplayFingerprintBanner(const std::vector<platform::ScreenInfo>& screens, Date capturedAt) {
    static const platform::Log log("DisplayFingerprints");
    for (const auto& line : displayFingerprintReport(screens, capturedAt)) log.notice(line);
}

}  // namespace wharfside
