#pragma once

#include <utility>

#include "platform/Clipboard.h"

namespace wharfside::platform {

// A clipboard in memory; tests read what was written and can refuse writes.
class SimClipboard final : public Clipboard {
  public:
    bool write(const std::vector<ClipboardEntry>& entries) override {
        ++writes;
        if (refusesWrites) return false;
        contents = entries;
        ++changes;
        return true;
    }
    std::optional<Bytes> data(const std::string& type) const override {
        for (const auto& entry : contents)
            if (entry.type == type) return entry.data;
        return std::nullopt;
    }

    std::int64_t changeCount() const override { return changes; }
    // What another program copying does: new contents, and a new change count.
    void replaceByOtherProgram(std::vector<ClipboardEntry> entries) {
        contents = std::move(entries);
        ++changes;
    }

    std::vector<ClipboardEntry> contents;
    std::int64_t changes = 0;
    bool refusesWrites = false;
    int writes = 0;
};

}  // namespace wharfside::platform
