#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Bytes.h"

namespace wharfside::platform {

// What a monitor's EDID says of it.
struct EdidIdentity {
    std::uint32_t vendorNumber = 0;  // the packed three-letter manufacturer id, as stored (big-endian)
    std::string vendorCode;          // those three letters: "DEL"
    std::uint32_t productCode = 0;
    std::uint32_t serialNumber = 0;
    std::string productName;  // from the monitor name descriptor; empty when there is none
    std::string serialText;   // from the serial number descriptor
    friend bool operator==(const EdidIdentity&, const EdidIdentity&) = default;
};

// Nothing for data shorter than the 128-byte base block or without the EDID header.
std::optional<EdidIdentity> parseEdid(const Bytes& edid);

}  // namespace wharfside::platform
