#pragma once

#include "platform/Clipboard.h"

namespace wharfside::platform {

// The clipboard through Qt: on X11 the CLIPBOARD selection, each type offered under its own name.
class QtClipboard final : public Clipboard {
  public:
    bool write(const std::vector<ClipboardEntry>& entries) override;
    std::optional<Bytes> data(const std::string& type) const override;
};

}  // namespace wharfside::platform
