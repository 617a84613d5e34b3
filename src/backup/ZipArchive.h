#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wharfside {

// Why an archive could not be written or read, in the words shown to the user.
class ZipArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Limits on what an archive may unpack to; anything larger is refused before it fills the disk. A
// dock configuration is a few megabytes and its icons a few hundred kilobytes each: the caps leave
// room for a large library and refuse an archive that lied about its sizes within a fraction of a
// second, since the stored sizes are checked again against the bytes really unpacked.
struct ZipExtractionLimits {
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxEntryBytes = 32ull << 20;
    std::uint64_t maxTotalBytes = 256ull << 20;
};

// Packs the contents of a folder into a zip archive whose root is that folder: folders and regular
// files only (symbolic links and other special files stay behind). The archive is written under a
// temporary name beside `archive` and renamed over it only once it is complete, so a failure leaves
// whatever file was there before. Throws ZipArchiveError.
void packFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
// The items themselves, each at the archive's top under its own name, folders with what they hold;
// a link is kept as a link (its target is its stored content, never followed). The files are read
// while the archive is written: nothing is copied anywhere first. Gives the names (inside the
// archive) of what stayed out: pipes, sockets and devices. Throws ZipArchiveError, also when nothing
// would go in.
std::vector<std::string> packItems(const std::vector<std::filesystem::path>& items,
                                   const std::filesystem::path& archive);

// Unpacks a zip archive into an existing, private folder. Every entry is checked before anything
// is written: an absolute name, a ".." component, a symbolic link or any entry that is neither a
// folder nor a regular file, a repeated name, a stated size the compressed data contradicts, and
// archives beyond the limits are refused. With `wanted`, only the entries it accepts (by relative
// path) are unpacked and counted against the limits; the others are never read. Files are created
// new: an entry whose file exists already is refused. Throws ZipArchiveError; the caller removes
// the folder.
void unpackArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const ZipExtractionLimits& limits = {},
                   const std::function<bool(const std::filesystem::path&)>& wanted = {});

}  // namespace wharfside
