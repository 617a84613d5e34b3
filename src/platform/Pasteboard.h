#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace wharfside::platform {

// One representation of what is copied: a type ("com.wharfSide.settings", or text) and its bytes.
struct PasteboardEntry {
    std::string type;
    Bytes data;
    friend bool operator==(const PasteboardEntry&, const PasteboardEntry&) = default;
};

// The desktop's general clipboard.
class Pasteboard {
  public:
    virtual ~Pasteboard();

    // The type of plain text.
    static constexpr const char* kTextType = "text/plain";

    // Replaces everything on the clipboard with these representations; false when the clipboard
    // cannot be written.
    virtual bool write(const std::vector<PasteboardEntry>& entries) = 0;
    // The bytes of one type; none when the clipboard holds no such type.
    virtual std::optional<Bytes> data(const std::string& type) const = 0;
    virtual std::optional<std::string> text() const;
};

}  // namespace wharfside::platform
