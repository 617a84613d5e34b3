#pragma once

#include <QUrl>
#include <filesystem>
#include <optional>

namespace wharfside::platform {

// The path a file URL names, byte for byte as the URL encodes it: a name that is no UTF-8 (a Latin-1
// "caf%E9.txt" from a file manager) stays the name of the file it is, where the toolkit's text of the
// path would not. None for a URL of no local file, and for one whose path holds a NUL byte ("%00"),
// which names no file.
std::optional<std::filesystem::path> localFilePath(const QUrl& url);

}  // namespace wharfside::platform
