/*
 * Reads a monitor's identity from fixed offsets in the EDID base block. The length and header
 * check comes first, and the later reads, descriptor text included, rely on it to stay in bounds.
 */
#include "Edid.h"

#include <algorithm>
#include <iterator>

namespace wharfside::platform {

namespace {

constexpr std::size_t kBaseBlockSize = 128;

std::string descriptorText(const Bytes& edid, std::size_t offset) {
    // The text is bytes 5 to 17 of an 18-byte descriptor; the last descriptor ends at 108 + 18 =
    // 126, within the block.
    std::string text(edid.begin() + offset + 5, edid.begin() + offset + 18);
    // The text ends at a line feed and is padded with spaces.
    if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

}  // namespace

std::optional<EdidIdentity> parseEdid(const Bytes& edid) {
    static constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < kBaseBlockSize || !std::equal(std::begin(kHeader), std::end(kHeader), edid.begin()))
        return std::nullopt;
    EdidIdentity identity;
    identity.vendorNumber = (std::uint32_t(edid[8]) << 8) | edid[9];
    for (int shift : {10, 5, 0}) {
        // Five bits a letter, 1 for A: 0x10AC holds 4, 5, 12, "DEL". Values outside 1 to 26 become
        // '?', so the code keeps three characters.
        const unsigned letter = (identity.vendorNumber >> shift) & 0x1F;
        identity.vendorCode += letter >= 1 && letter <= 26 ? char('A' + letter - 1) : '?';
    }
    // Little-endian, unlike the vendor number.
    identity.productCode = edid[10] | (std::uint32_t(edid[11]) << 8);
    identity.serialNumber = edid[12] | (std::uint32_t(edid[13]) << 8) | (std::uint32_t(edid[14]) << 16) |
                            (std::uint32_t(edid[15]) << 24);
    for (std::size_t offset : {54u, 72u, 90u, 108u}) {
        // Display descriptors start with three zero bytes; the fourth names the kind.
        if (edid[offset] != 0 || edid[offset + 1] != 0 || edid[offset + 2] != 0) continue;
        // The first descriptor of a kind with text wins; a blank one leaves room for a later one.
        if (edid[offset + 3] == 0xFC && identity.productName.empty())
            identity.productName = descriptorText(edid, offset);
        else if (edid[offset + 3] == 0xFF && identity.serialText.empty())
            identity.serialText = descriptorText(edid, offset);
    }
    return identity;
}

}  // namespace wharfside::platform
