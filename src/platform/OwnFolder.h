#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace wharfside::platform {

// A folder the program keeps for itself (its own trash, a shelf's files, a staging folder) that is
// not what it should be: a link to another place, something else than a folder, or another user's.
// Nothing in it was touched.
class UnsafeFolderError : public std::runtime_error {
  public:
    enum class Kind { link, notFolder, foreignOwner };
    UnsafeFolderError(Kind kind, const std::filesystem::path& folder);

    Kind kind() const { return kind_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    Kind kind_;
    std::filesystem::path folder_;
};

// A folder of the program's own, opened once and then worked on through its descriptor, so a link
// put in its place, or in place of anything below it, never leads an emptying, a removal or a move
// elsewhere. The last component is opened without following a link; the folder must be a real
// folder of this user, and is kept private (0700). Movable, not copyable; any thread.
class OwnFolder {
  public:
    // Opens the folder; with `create`, first makes it and its missing parents (0700). Throws
    // UnsafeFolderError for a link, a non-folder or another owner, std::system_error otherwise.
    static OwnFolder open(const std::filesystem::path& folder, bool create = false);

    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    ~OwnFolder();

    int descriptor() const { return descriptor_; }
    const std::filesystem::path& path() const { return path_; }

    // The names of the entries directly in it, in no particular order. Throws std::system_error.
    std::vector<std::string> entryNames() const;
    // Whether it holds an entry of that name (a link counts by itself).
    bool hasEntry(const std::string& name) const;
    // Removes the entry and, for a folder, everything in it; a link goes, never what it leads to.
    // Throws std::system_error (ENOENT for a missing entry); what it removed before stays removed.
    void removeEntry(const std::string& name) const;

  private:
    OwnFolder(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}
    int descriptor_ = -1;
    std::filesystem::path path_;
};

// Removes `name` in the folder open as `directory` with everything below it, opening each subfolder
// relative to its parent without following links. Throws std::system_error.
void removeTreeAt(int directory, const std::string& name);

// The names in the folder open as `directory`, "." and ".." aside; the descriptor stays usable.
std::vector<std::string> entryNamesAt(int directory);

}  // namespace wharfside::platform
