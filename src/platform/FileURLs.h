#pragma once

#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wharfside::platform {

// A file's path and its "file://" address are the same bytes: the one conversion each way that
// every drop, drag, clipboard and opener goes through. Linux names are bytes, and a name that is no
// UTF-8 (a Latin-1 "caf\xE9.txt" from an old archive) must reach the file it names, never the file
// whose name a text decoder would make of it ("caf\xEF\xBF\xBD.txt").

// The path a file URL names, byte for byte as the URL encodes it. None for a URL of no local file,
// and for one whose path holds a NUL byte ("%00"), which names no file.
std::optional<std::filesystem::path> localFilePath(const QUrl& url);
// The same for the text of one address, as a "text/uri-list" line holds it.
std::optional<std::filesystem::path> localFilePath(std::string_view urlText);

// "file://" and the absolute path with every byte percent-encoded that an address's path may not
// hold as it is: plain ASCII whatever the name holds, so no layer on the way can decode it into
// another name.
std::string fileURLText(const std::filesystem::path& path);
// The same as the toolkit's address, for drags, clipboards and D-Bus calls.
QUrl fileURL(const std::filesystem::path& path);

}  // namespace wharfside::platform
