#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/DisplayIdentitySnapshot.h"
#include "platform/Screens.h"

namespace wharfside {

// The identity keys of a connected screen, in the fixed text forms that are stored and compared as
// plain text: a key computed differently is a different screen. `screens` is the list of connected
// screens in the system's order (the primary first); its positions are the active display indexes.
//
// Linux has no display service registry. What the keys read of it comes from the screen record:
// the output name is the connector's location and its registry path, the EDID gives the product
// attributes (vendor code, product code, descriptor serial, week and year) and the image size in
// centimetres; the serial the windowing system reports stands for the EDID serial text; no port
// number is known.

using platform::ScreenInfo;

// SHA-256 of the UTF-8 text; the first 8 bytes as 16 lowercase hexadecimal digits.
std::string shortSHA256Hex(std::string_view text);
// The trimmed serial, or none for empty, all-zero and placeholder serials.
std::optional<std::string> normalizedDisplaySerial(const std::optional<std::string>& serial);

// The product attributes the monitor's EDID reports; none without a readable EDID.
struct EdidProductAttributes {
    std::string manufacturerID;
    std::int64_t productID = 0;
    std::string alphanumericSerialNumber;
    std::int64_t serialNumber = 0;
    std::int64_t yearOfManufacture = 0;
    std::int64_t weekOfManufacture = 0;
    std::int64_t physicalWidth = 0;  // centimetres, as the EDID gives them
    std::int64_t physicalHeight = 0;
    std::string productName;
};
std::optional<EdidProductAttributes> edidProductAttributes(const ScreenInfo& screen);

// The connection a screen is attached through.
struct MatchedDisplayServiceInfo {
    std::string className;
    std::optional<std::string> registryPath;
    std::optional<std::string> location;
    std::optional<std::int64_t> portID;
    friend bool operator==(const MatchedDisplayServiceInfo&, const MatchedDisplayServiceInfo&) = default;
};
std::optional<MatchedDisplayServiceInfo> matchedDisplayServiceInfo(const ScreenInfo& screen);

// The runtime id read as an unsigned 32-bit number; none when it is no such number.
std::optional<std::uint32_t> displayID(const ScreenInfo& screen);
std::optional<std::string> runtimeID(const ScreenInfo& screen);
bool isBuiltIn(const ScreenInfo& screen);
std::int64_t activeDisplayIndex(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
// A clone shows the same part of the desktop as another output.
bool isMirrored(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
std::optional<Size> currentModePixelSize(const ScreenInfo& screen);

std::string stableID(const ScreenInfo& screen);
std::string enhancedStableID(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
std::string friendlyName(const ScreenInfo& screen);
std::string uniqueName(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
std::optional<std::string> edidFingerprint(const ScreenInfo& screen);
std::optional<std::string> heuristicFingerprintV1(const ScreenInfo& screen);
std::optional<std::string> heuristicFingerprintV2(const ScreenInfo& screen);
std::vector<std::string> fingerprintAliases(const ScreenInfo& screen);
std::string instanceKey(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
DisplayTopologyAnchor topologyAnchor(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens,
                                     Date capturedAt);
// One line for logs: "Port DP-2, Display 2, x 1512 y 0 2560x1440, ID 3".
std::string identityDiagnosticsLine(const DisplayTopologyAnchor& anchor);
bool isVirtualOrMirrored(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);
bool isPhysicalDisplay(const ScreenInfo& screen, const std::vector<ScreenInfo>& screens);

DisplayIdentitySnapshot makeDisplayIdentitySnapshot(const ScreenInfo& screen,
                                                    const std::vector<ScreenInfo>& screens, Date now);
// One snapshot per screen, in the same order; taken just before each resolution.
std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(const std::vector<ScreenInfo>& screens,
                                                                  Date now);

}  // namespace wharfside
