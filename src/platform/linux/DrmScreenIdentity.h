#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Edid.h"

namespace wharfside::platform {

// A connected output of a graphics card as the kernel lists it in /sys/class/drm.
struct DrmConnector {
    std::string name;  // "HDMI-A-1", from "card0-HDMI-A-1"
    Bytes edid;
};

// The connected outputs that carry an EDID, in name order.
std::vector<DrmConnector> readDrmConnectors(const std::filesystem::path& root);

// Which connector drives the windowing system's output `outputName` ("HDMI-1", "HDMI1",
// "HDMI-A-0", "DisplayPort-0", ...). Names differ between drivers in spelling and in counting from
// 0 or 1, so the monitor's product name and serial, when the windowing system reports them, must
// agree with the connector's EDID. Nothing rather than a guess when several connectors fit.
std::optional<std::size_t> matchDrmConnector(std::string_view outputName, std::string_view model,
                                             std::string_view serial,
                                             const std::vector<DrmConnector>& connectors);

// The screen's runtime id: a 32-bit digest of its output name and EDID, as decimal text.
std::string screenRuntimeId(std::string_view outputName, const Bytes& edid);

}  // namespace wharfside::platform
