#pragma once

#include "platform/Pasteboard.h"

namespace wharfside::platform {

// A clipboard in memory; tests read what was written and can refuse writes.
class SimPasteboard final : public Pasteboard {
  public:
    bool write(const std::vector<PasteboardEntry>& entries) override {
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

    std::vector<PasteboardEntry> contents;
    bool refusesWrites = false;
    int writes = 0;
};

}  // namespace wharfside::platform
