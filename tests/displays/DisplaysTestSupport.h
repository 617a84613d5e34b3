#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "displays/DisplayIdentitySnapshot.h"

namespace wharfside::testing {

// A snapshot as a connected screen would give it, with an anchor that names its connector.
inline DisplayIdentitySnapshot snapshotOf(const std::string& runtimeID, const std::string& fingerprint,
                                          const Rect& frame, std::int64_t displayIndex) {
    DisplayIdentitySnapshot s;
    s.runtimeID = runtimeID;
    s.stableID = "4268-16674-0";
    s.enhancedStableID = s.stableID;
    s.friendlyName = "Monitor " + runtimeID;
    s.uniqueName = s.friendlyName;
    s.fingerprint = fingerprint;
    s.fingerprintAliases = {fingerprint};
    s.baseFingerprint = fingerprint;
    s.instanceKey = "instance-v1:" + runtimeID;
    DisplayTopologyAnchor anchor;
    anchor.serviceLocation = "DP-" + runtimeID;
    anchor.displayIndex = displayIndex;
    anchor.frame = frame;
    anchor.visibleFrame = frame;
    anchor.runtimeID = runtimeID;
    anchor.confidence = TopologyAnchorConfidence::portID;
    s.topologyAnchor = anchor;
    s.frame = frame;
    s.visibleFrame = frame;
    s.sourceConfidence = sourceConfidenceOf(s.fingerprint);
    return s;
}

// A base EDID block of a "DEL" monitor (vendor number 0x10AC): product code, serial number, made in
// week 14 of 2021, 60 x 34 cm, with optional name and serial descriptors written as monitors do.
inline Bytes makeEdid(std::uint16_t product, std::uint32_t serial, const std::string& name = {},
                      const std::string& serialText = {}) {
    Bytes edid(128, 0);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    edid[8] = 0x10;
    edid[9] = 0xAC;
    edid[10] = product & 0xFF;
    edid[11] = product >> 8;
    for (int i = 0; i < 4; ++i) edid[12 + i] = (serial >> (8 * i)) & 0xFF;
    edid[16] = 14;
    edid[17] = 2021 - 1990;
    edid[21] = 60;
    edid[22] = 34;
    edid[54] = 0x01;  // the preferred timing, no display descriptor
    auto put = [&](std::size_t offset, std::uint8_t kind, const std::string& text) {
        edid[offset + 3] = kind;
        const std::string line = text + "\n";
        for (std::size_t i = 0; i < 13; ++i) edid[offset + 5 + i] = i < line.size() ? line[i] : ' ';
    };
    if (!serialText.empty()) put(72, 0xFF, serialText);
    if (!name.empty()) put(90, 0xFC, name);
    return edid;
}

// A connected monitor as the platform reports it: EDID numbers copied into the record, as the
// Linux screens do.
inline platform::ScreenInfo monitor(const std::string& runtimeId, const std::string& output,
                                    const Rect& frame, const Bytes& edid, bool primary = false) {
    platform::ScreenInfo s;
    s.runtimeId = runtimeId;
    s.name = output;
    s.displayName = output;
    s.edid = edid;
    if (edid.size() >= 128) {
        s.vendorNumber = 0x10AC;
        s.modelNumber = edid[10] | (edid[11] << 8);
        s.serialNumber = edid[12] | (edid[13] << 8) | (edid[14] << 16) | (std::uint32_t(edid[15]) << 24);
    }
    s.frame = frame;
    s.visibleFrame = frame;
    s.isPrimary = primary;
    return s;
}

}  // namespace wharfside::testing
