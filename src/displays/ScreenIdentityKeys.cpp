/*
 * Derives the text keys, names and flags that identify a connected screen from its record, its
 * EDID and the list of connected screens. Small readers extract the EDID attributes, connector,
 * runtime id and pixel size; the key functions join these into text, some of it hashed. A usable
 * serial gives an EDID fingerprint, and without one a heuristic hash of numbers and sizes takes
 * its place. The snapshot builder at the end gathers all of it for one screen. Nothing is cached,
 * so each call computes from its arguments, and the screen should be an entry of the list passed
 * with it.
 */
#include "ScreenIdentityKeys.h"

#include <fmt/format.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "displays/IdentityText.h"
#include "platform/AsciiCase.h"
#include "platform/Edid.h"

namespace wharfside {

namespace {

// Empty parts keep their separators, so each part stays in its position: "a", "" and "b" joined by
// "|" give "a||b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

// One nonzero number is enough; only three zeros count as a screen without hardware numbers.
bool hasDisplayNumbers(const ScreenInfo& screen) {
    return screen.vendorNumber != 0 || screen.modelNumber != 0 || screen.serialNumber != 0;
}

std::string localizedName(const ScreenInfo& screen) {
    return screen.displayName;
}

std::optional<std::string> realDisplayName(const ScreenInfo& screen) {
    auto attributes = edidProductAttributes(screen);
    if (!attributes || attributes->productName.empty()) return std::nullopt;
    return attributes->productName;
}

// Needs a numeric runtime id and at least one nonzero hardware number. The pixel size is part of
// the hashed text, so the same monitor gets another heuristic fingerprint after a change of
// resolution. The order of the parts is part of the key as well.
std::optional<std::string> heuristicFingerprint(const ScreenInfo& screen, int version) {
    if (!displayID(screen) || !hasDisplayNumbers(screen)) return std::nullopt;
    const auto attributes = edidProductAttributes(screen);
    const auto pixels = currentModePixelSize(screen).value_or(Size{});
    // The cast to an integer drops the decimals that std::to_string would write for a double:
    // 2560.0 becomes "2560", not "2560.000000".
    const auto whole = [](double v) { return std::to_string(static_cast<std::int64_t>(v)); };
    const std::vector<std::string> parts = {
        std::to_string(screen.vendorNumber), std::to_string(screen.modelNumber),
        std::to_string(screen.serialNumber),
        // The EDID carries no UUID of its own on Linux, so that part stays empty.
        std::string(), std::to_string(attributes ? attributes->yearOfManufacture : 0),
        std::to_string(attributes ? attributes->weekOfManufacture : 0), whole(pixels.width),
        whole(pixels.height), std::to_string(attributes ? attributes->physicalWidth : 0),
        std::to_string(attributes ? attributes->physicalHeight : 0)};
    // The version appears only in the prefix and not in the hashed text, so versions 1, 2 and 3 of
    // one screen end in the same 16 digits.
    return "heuristic-v" + std::to_string(version) + ":" + shortSHA256Hex(joined(parts, "|"));
}

// Everything is lowercased because the callers search it for lowercase words. The connector texts
// come first, then the display name and the friendly name.
std::string identityTexts(const ScreenInfo& screen) {
    std::vector<std::string> parts;
    if (auto service = matchedDisplayServiceInfo(screen)) {
        parts.push_back(asciiLowercased(service->className));
        if (service->registryPath) parts.push_back(asciiLowercased(*service->registryPath));
        if (service->location) parts.push_back(asciiLowercased(*service->location));
    }
    parts.push_back(asciiLowercased(localizedName(screen)));
    parts.push_back(asciiLowercased(friendlyName(screen)));
    return joined(parts, "|");
}

}  // namespace

std::string shortSHA256Hex(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                       QCryptographicHash::Sha256);
    return digest.left(8).toHex().toStdString();
}

// The reduced form, uppercase letters and digits only, is used just for the checks; the result
// keeps its case and punctuation. So " ab-12 " gives "ab-12", while "0-0" reduces to "00" and
// "n/a" to "NA", and both give none.
std::optional<std::string> normalizedDisplaySerial(const std::optional<std::string>& serial) {
    auto trimmed = trimmedIdentityText(serial);
    if (!trimmed) return std::nullopt;
    std::string reduced;
    // The character is taken as unsigned because std::isalnum has undefined behaviour for negative
    // values other than EOF, which bytes above 127 could be as plain char.
    for (unsigned char c : *trimmed)
        if (std::isalnum(c)) reduced += asciiUpper(char(c));
    if (reduced.empty() || reduced.find_first_not_of('0') == std::string::npos) return std::nullopt;
    for (const char* placeholder : {"UNKNOWN", "UNKN", "NONE", "NA", "DEFAULT", "SERIAL"})
        if (reduced == placeholder) return std::nullopt;
    return trimmed;
}

std::optional<EdidProductAttributes> edidProductAttributes(const ScreenInfo& screen) {
    auto identity = platform::parseEdid(screen.edid);
    if (!identity) return std::nullopt;
    EdidProductAttributes attributes;
    attributes.manufacturerID = identity->vendorCode;
    attributes.productID = identity->productCode;
    attributes.alphanumericSerialNumber = identity->serialText;
    attributes.serialNumber = identity->serialNumber;
    // The raw bytes are read only after the parser has accepted the block. Week, year and image
    // size sit at fixed EDID offsets.
    attributes.weekOfManufacture = screen.edid[16];
    // EDID stores the year as an offset from 1990, so a byte of 30 means 2020.
    attributes.yearOfManufacture = 1990 + screen.edid[17];
    attributes.physicalWidth = screen.edid[21];
    attributes.physicalHeight = screen.edid[22];
    attributes.productName = identity->productName;
    return attributes;
}

// The output name fills both the registry path and the location, and the port stays empty. A
// screen without a name has no service, which sends instance keys and anchors to their runtime id
// fallbacks.
std::optional<MatchedDisplayServiceInfo> matchedDisplayServiceInfo(const ScreenInfo& screen) {
    if (screen.name.empty()) return std::nullopt;
    // The output name names the connector for as long as the hardware stays the same, which is what
    // a registry path is for: identical monitors then follow their connectors, not their order.
    return MatchedDisplayServiceInfo{"DRMConnector", screen.name, screen.name, std::nullopt};
}

std::optional<std::uint32_t> displayID(const ScreenInfo& screen) {
    std::uint32_t id = 0;
    const char* end = screen.runtimeId.data() + screen.runtimeId.size();
    auto [ptr, ec] = std::from_chars(screen.runtimeId.data(), end, id);
    // The whole text must be one number: "12a" stops before the end, "-1" does not parse as
    // unsigned and 4294967296 overflows, so all three give none.
    if (screen.runtimeId.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return id;
}

std::optional<std::string> runtimeID(const ScreenInfo& screen) {
    if (screen.runtimeId.empty()) return std::nullopt;
    return screen.runtimeId;
}

// Judged by the connector prefix alone, in any case: "eDP-1" is built in, "DP-1" is not.
bool isBuiltIn(const ScreenInfo& screen) {
    if (!displayID(screen)) return false;
    const std::string name = asciiLowercased(screen.name);
    return name.starts_with("edp") || name.starts_with("lvds") || name.starts_with("dsi");
}

// Also returns 0 when the screen has no numeric id or is not in the list, so 0 does not prove that
// it is the first screen.
std::int64_t activeDisplayIndex(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    if (!displayID(screen)) return 0;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].runtimeId == screen.runtimeId) return std::int64_t(i);
    return 0;
}

bool isMirrored(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    if (!displayID(screen)) return false;
    // Entries with the same runtime id are skipped, or a screen would count as its own clone.
    // Origin and size must both match, so equal monitors side by side are not mirrored.
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenInfo& other) {
        return other.runtimeId != screen.runtimeId && other.frame == screen.frame;
    });
}

// Scales the logical frame up to pixels: 1512 wide at scale 2 gives 3024. Rounding settles
// fractional scales, as 1707 at 1.5 is 2560.5 and becomes 2561.
std::optional<Size> currentModePixelSize(const ScreenInfo& screen) {
    if (!displayID(screen) || screen.frame.isEmpty()) return std::nullopt;
    return Size{std::round(screen.frame.width() * screen.scaleFactor),
                std::round(screen.frame.height() * screen.scaleFactor)};
}

// Numbers 10, 20 and 30 give "10-20-30". Without a numeric id or hardware numbers the display name
// is the id, so screens of equal name then share it.
std::string stableID(const ScreenInfo& screen) {
    if (!displayID(screen) || !hasDisplayNumbers(screen)) return localizedName(screen);
    return std::to_string(screen.vendorNumber) + "-" + std::to_string(screen.modelNumber) + "-" +
           std::to_string(screen.serialNumber);
}

std::string enhancedStableID(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    const std::string id = stableID(screen);
    // The count includes the screen itself, so two is the first real clash. Twins at indexes 0 and
    // 1 become "10-20-30#0" and "10-20-30#1"; the suffix goes away once one of them is
    // disconnected.
    const auto sharing =
        std::count_if(screens.begin(), screens.end(), [&](const ScreenInfo& s) { return stableID(s) == id; });
    if (sharing < 2) return id;
    return id + "#" + std::to_string(activeDisplayIndex(screen, screens));
}

// The EDID product name wins. Otherwise the name is built from role or runtime id and size, for
// example "Primary Display (3024×1964 @2x)" for a 1512 by 982 frame at scale 2, so it changes with
// the mode or the primary role.
std::string friendlyName(const ScreenInfo& screen) {
    if (auto name = realDisplayName(screen)) return *name;
    std::string size;
    if (auto pixels = currentModePixelSize(screen)) {
        size = std::to_string(std::int64_t(pixels->width)) + "\u00D7" +
               std::to_string(std::int64_t(pixels->height));
        if (screen.scaleFactor > 1.0) size += " @" + std::to_string(std::int64_t(screen.scaleFactor)) + "x";
    } else {
        // With no pixel size available, the logical frame size is shown without a scale.
        size = std::to_string(std::int64_t(screen.frame.size.width)) + "\u00D7" +
               std::to_string(std::int64_t(screen.frame.size.height));
    }
    if (screen.isPrimary) return "Primary Display (" + size + ")";
    if (!screen.runtimeId.empty()) return "Display " + screen.runtimeId + " (" + size + ")";
    return "Display (" + size + ")";
}

// Numbers run from 1 in index order among screens of the same friendly name: twins at indexes 0
// and 2 get " (1)" and " (2)". A name that occurs once stays bare.
std::string uniqueName(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    const std::string name = friendlyName(screen);
    std::vector<std::pair<std::int64_t, const ScreenInfo*>> same;
    for (const auto& s : screens)
        if (friendlyName(s) == name) same.emplace_back(activeDisplayIndex(s, screens), &s);
    if (same.size() < 2) return name;
    // Screens without a numeric id all report index 0; the stable sort keeps such ties in list
    // order.
    std::stable_sort(same.begin(), same.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < same.size(); ++i)
        if (runtimeID(*same[i].second) == runtimeID(screen)) return name + " (" + std::to_string(i + 1) + ")";
    return name;
}

// The serial reported with the screen comes before the serial text of the EDID, and each must pass
// normalization. Vendor "ABC", product 5 and serial "X9" give "edid-v1:ABC-5-X9". With neither
// serial usable the result is a version 3 heuristic, so callers must look at the prefix to know
// which kind they hold.
std::optional<std::string> edidFingerprint(const ScreenInfo& screen) {
    if (!displayID(screen)) return std::nullopt;
    const auto attributes = edidProductAttributes(screen);
    std::string serial;
    std::int64_t productFallback = 0;
    if (auto fromEdid = normalizedDisplaySerial(screen.serial)) {
        serial = *fromEdid;
        productFallback = screen.modelNumber;
    } else if (auto fromAttributes = attributes
                                         ? normalizedDisplaySerial(attributes->alphanumericSerialNumber)
                                         : std::nullopt) {
        serial = *fromAttributes;
    } else {
        return heuristicFingerprint(screen, 3);
    }
    const std::string vendor = attributes ? attributes->manufacturerID : std::to_string(screen.vendorNumber);
    // The model number stands in for the product code only when a serial was reported but the EDID
    // could not be read.
    const std::int64_t product = attributes ? attributes->productID : productFallback;
    return "edid-v1:" + vendor + "-" + std::to_string(product) + "-" + serial;
}

std::optional<std::string> heuristicFingerprintV1(const ScreenInfo& screen) {
    return heuristicFingerprint(screen, 1);
}

std::optional<std::string> heuristicFingerprintV2(const ScreenInfo& screen) {
    return heuristicFingerprint(screen, 2);
}

// The order is the current fingerprint, then heuristic versions 2 and 1. The list is empty when
// there is no numeric runtime id, or neither a usable serial nor hardware numbers.
std::vector<std::string> fingerprintAliases(const ScreenInfo& screen) {
    std::vector<std::string> aliases;
    for (const auto& key :
         {edidFingerprint(screen), heuristicFingerprintV2(screen), heuristicFingerprintV1(screen)})
        if (key && std::find(aliases.begin(), aliases.end(), *key) == aliases.end()) aliases.push_back(*key);
    return aliases;
}

// For output "DP-2" with runtime id 3 the hashed text is
// "class=DRMConnector|location=DP-2|path=DP-2|runtime=3". The runtime id takes part, so a new one
// gives a new key even on the same connector. Without a service the runtime id stands alone, and
// the enhanced stable id is the last resort.
std::string instanceKey(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    const auto runtime = runtimeID(screen);
    std::string text;
    if (auto service = matchedDisplayServiceInfo(screen)) {
        text = "class=" + service->className;
        if (service->location) text += "|location=" + *service->location;
        if (service->portID) text += "|port=" + std::to_string(*service->portID);
        if (service->registryPath) text += "|path=" + *service->registryPath;
        if (runtime) text += "|runtime=" + *runtime;
    } else {
        text = runtime ? "runtime=" + *runtime : "stable=" + enhancedStableID(screen, screens);
    }
    return "instance-v1:" + shortSHA256Hex(text);
}

DisplayTopologyAnchor topologyAnchor(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens,
                                     Date capturedAt) {
    const auto service = matchedDisplayServiceInfo(screen);
    DisplayTopologyAnchor anchor;
    if (service && service->registryPath)
        anchor.stableServicePathHash = shortSHA256Hex(*service->registryPath);
    if (service) {
        anchor.serviceLocation = service->location;
        anchor.portID = service->portID;
    }
    anchor.displayIndex = activeDisplayIndex(screen, screens);
    anchor.frame = screen.frame;
    anchor.visibleFrame = screen.visibleFrame;
    anchor.runtimeID = runtimeID(screen);
    anchor.capturedAt = capturedAt;
    // The strongest evidence present sets the confidence: registry path, then port or location,
    // then runtime id. Frame and index remain when there is none of these.
    if (service && service->registryPath)
        anchor.confidence = TopologyAnchorConfidence::servicePath;
    else if (service && (service->portID || service->location))
        anchor.confidence = TopologyAnchorConfidence::portID;
    else
        anchor.confidence = anchor.runtimeID ? TopologyAnchorConfidence::runtimeOnly
                                             : TopologyAnchorConfidence::frameAndDisplayIndex;
    return anchor;
}

std::string identityDiagnosticsLine(const DisplayTopologyAnchor& anchor) {
    std::vector<std::string> parts;
    if (anchor.serviceLocation && !anchor.serviceLocation->empty())
        parts.push_back("Port " + *anchor.serviceLocation);
    else if (anchor.portID)
        parts.push_back("Port ID " + std::to_string(*anchor.portID));
    // Indexes count from 0 but are printed from 1.
    if (anchor.displayIndex) parts.push_back("Display " + std::to_string(*anchor.displayIndex + 1));
    parts.push_back(fmt::format("x {:.0f} y {:.0f} {:.0f}x{:.0f}", anchor.frame.origin.x,
                                anchor.frame.origin.y, anchor.frame.size.width, anchor.frame.size.height));
    if (anchor.runtimeID && !anchor.runtimeID->empty()) parts.push_back("ID " + *anchor.runtimeID);
    return joined(parts, ", ");
}

// Errs towards true: a screen without a numeric id counts as virtual, as does an external one
// whose hardware numbers are all zero.
bool isVirtualOrMirrored(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    if (!displayID(screen) || isMirrored(screen, screens)) return true;
    if (containsAny(identityTexts(screen), {"displaylink", "airplay", "sidecar", "virtual"})) return true;
    return !hasDisplayNumbers(screen) && !isBuiltIn(screen);
}

// Not the opposite of isVirtualOrMirrored: a mirrored built-in panel is true in both, since it is
// accepted here before the mirror check. The word lists differ too.
bool isPhysicalDisplay(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens) {
    if (!displayID(screen)) return false;
    if (isBuiltIn(screen)) return true;
    if (isMirrored(screen, screens) ||
        (screen.vendorNumber == 0x756E6B6E && screen.modelNumber == 0x76697274))
        return false;
    return !containsAny(identityTexts(screen), {"screen sharing", "screensharing", "airplay", "sidecar",
                                                "virtual display", "virtualdisplay", "dummy display"});
}

DisplayIdentitySnapshot makeDisplayIdentitySnapshot(const ScreenInfo& screen,
                                                    const std::vector<ScreenInfo>& screens, Date now) {
    DisplayIdentitySnapshot s;
    s.fingerprint = edidFingerprint(screen);
    // Derived from the fingerprint, so that field must be set first.
    s.sourceConfidence = sourceConfidenceOf(s.fingerprint);
    s.runtimeID = runtimeID(screen);
    s.stableID = stableID(screen);
    s.enhancedStableID = enhancedStableID(screen, screens);
    s.uniqueName = uniqueName(screen, screens);
    s.friendlyName = friendlyName(screen);
    const auto aliases = fingerprintAliases(screen);
    s.fingerprintAliases = {aliases.begin(), aliases.end()};
    // An EDID fingerprint is its own base. Otherwise the base is the version 1 heuristic, although
    // the fingerprint field then holds version 3.
    s.baseFingerprint = s.fingerprint && s.fingerprint->starts_with("edid-v1:")
                            ? s.fingerprint
                            : heuristicFingerprintV1(screen);
    s.instanceKey = instanceKey(screen, screens);
    s.topologyAnchor = topologyAnchor(screen, screens, now);
    s.alternateIDs = {localizedName(screen)};
    s.frame = screen.frame;
    s.visibleFrame = screen.visibleFrame;
    s.isBuiltIn = isBuiltIn(screen);
    s.isVirtualOrMirrored = isVirtualOrMirrored(screen, screens);
    s.screen = screen;
    return s;
}

// Each screen is built against the full list, because suffixes, indexes and mirroring depend on
// the other screens. The one capture time is shared by the whole set.
std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(const std::vector<ScreenInfo>& screens,
                                                                  Date now) {
    std::vector<DisplayIdentitySnapshot> snapshots;
    snapshots.reserve(screens.size());
    for (const auto& screen : screens) snapshots.push_back(makeDisplayIdentitySnapshot(screen, screens, now));
    return snapshots;
}

}  // namespace wharfside
