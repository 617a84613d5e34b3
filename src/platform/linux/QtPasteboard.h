#pragma once

#include "platform/Pasteboard.h"

namespace wharfside::platform {

// The clipboard through Qt: on X11 the CLIPBOARD selection, each type offered under its own name.
class QtPasteboard final : public Pasteboard {
  public:
    bool write(const std::vector<PasteboardEntry>& entries) override;
    std::optional<Bytes> data(const std::string& type) const override;
};

}  // namespace wharfside::platform
