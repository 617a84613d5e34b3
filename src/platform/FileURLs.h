#pragma once

#include <QUrl>
#include <filesystem>

namespace wharfside::platform {

// The path a file URL names, byte for byte as the URL encodes it: a name that is no UTF-8 (a Latin-1
// "caf%E9.txt" from a file manager) stays the name of the file it is, where the toolkit's text of the
// path would not.
std::filesystem::path localFilePath(const QUrl& url);

}  // namespace wharfside::platform
