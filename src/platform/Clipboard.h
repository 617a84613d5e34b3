#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace wharfside::platform {

// One representation of what is copied: a type ("com.wharfSide.settings", or text) and its bytes.
struct ClipboardEntry {
    std::string type;
    Bytes data;
    friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;
};

// The desktop's general clipboard.
class Clipboard {
  public:
    virtual ~Clipboard();

    // The type of plain text.
    static constexpr const char* kTextType = "text/plain";

    // Replaces everything on the clipboard with these representations; false when the clipboard
    // cannot be written.
    virtual bool write(const std::vector<ClipboardEntry>& entries) = 0;
    // The bytes of one type; none when the clipboard holds no such type.
    virtual std::optional<Bytes> data(const std::string& type) const = 0;
    virtual std::optional<std::string> text() const;
    // Grows each time the clipboard's contents change, by this program or another; equal counts
    // mean nothing was written in between.
    virtual std::int64_t changeCount() const = 0;
};

}  // namespace wharfside::platform
