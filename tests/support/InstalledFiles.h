#pragma once

#include "platform/Applications.h"

namespace wharfside::testing {

// A file manager installed in the system's application folders, which folders may be opened with.
inline platform::InstalledApplication installedFiles() {
    return {"org.example.Files.desktop",
            "Files",
            "folder",
            "files %U",
            {},
            {"inode/directory"},
            "/usr/share/applications/org.example.Files.desktop",
            false,
            false};
}

}  // namespace wharfside::testing
