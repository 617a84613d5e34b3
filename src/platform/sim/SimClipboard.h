#pragma once

#include "platform/Clipboard.h"

namespace wharfside::platform {

// A clipboard in memory; tests read what was written and can refuse writes.
class SimClipboard final : public Clipboard {
  public:
    bool write(const std::vector<ClipboardEntry>& entries) override {
        ++writes;
        if (refusesWrites) return false;
        contents = entries;
        return true;
    }
    std::optional<Bytes> data(const std::string& type) const override {
        for (const auto& entry : contents)
            if (entry.type == type) return entry.data;
        return std::nullopt;
    }

    std::vector<ClipboardEntry> contents;
    bool refusesWrites = false;
    int writes = 0;
};

}  // namespace wharfside::platform
