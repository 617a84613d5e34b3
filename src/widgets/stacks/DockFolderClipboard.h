#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clipboard.h"

namespace wharfside {

// What the clipboard held when a paste began.
struct DockFolderClipboardContents {
    std::vector<std::filesystem::path> urls;  // the local files, in order
    std::int64_t changeCount = 0;
    // The cut marker, only when it is the one this clipboard wrote last: a marker of another
    // program, or of an earlier run, never makes a paste a move.
    std::optional<std::string> cutToken;
};

// Copy, cut and paste of files through the desktop clipboard: the files as "text/uri-list", and a
// cut marked by a fresh token under "com.wharfside.appstack.cut". Main thread.
class DockFolderClipboard {
  public:
    static constexpr const char* kCutPasteboardType = "com.wharfside.appstack.cut";
    static constexpr const char* kUriListType = "text/uri-list";

    explicit DockFolderClipboard(platform::Clipboard& clipboard) : clipboard_(clipboard) {}

    // Replaces the clipboard with the files; a cut of some files also marks them with a new token.
    void write(const std::vector<std::filesystem::path>& urls, bool cut);
    DockFolderClipboardContents readURLs() const;
    // After a paste of `sources` read as `changeCount` and `cutToken`: unless something else was
    // copied meanwhile, the files that did not move (not keys of `replacements`) stay cut, and a
    // complete move leaves the clipboard empty.
    void completePaste(const std::vector<std::filesystem::path>& sources, std::int64_t changeCount,
                       const std::optional<std::string>& cutToken,
                       const std::map<std::string, std::filesystem::path>& replacements);

    const std::optional<std::string>& cutToken() const { return cutToken_; }

    // The "text/uri-list" text of paths, and the local paths of one.
    static std::string uriList(const std::vector<std::filesystem::path>& paths);
    static std::vector<std::filesystem::path> localPaths(const std::string& uriList);

  private:
    std::optional<std::string> marker() const;

    platform::Clipboard& clipboard_;
    std::optional<std::string> cutToken_;
};

}  // namespace wharfside
