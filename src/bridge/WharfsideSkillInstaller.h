#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RawEnum.h"

namespace wharfside::bridge {

// Renames one entry between two open folders, as renameat2 does: 0 on success, anything else a
// failure with errno set. The installer passes kRenameNoReplace or kRenameExchange.
using SkillRename = std::function<int(int fromDirectory, const char* fromName, int toDirectory,
                                      const char* toName, unsigned flags)>;

// Copies the assistant skill that ships with the application ("wharfside-assistant") into an AI
// client's skill folder, with a manifest of exactly what it wrote, and replaces an earlier copy in
// one exchange when the shipped version changed. It refuses a folder that the user made, owns
// otherwise or edited, and never touches anything beside its own folder, lock and staging folders.
//
// Every file-system step works on open folder descriptors with names relative to them and follows no
// symbolic link; a path is walked from the user's resolved home folder when it lies in it, else from
// the root. Each failure is one InstallError with a message for the user. Nothing is logged. The
// installer keeps no state: an installation runs on the calling thread, and installations into one
// folder, from any process, are kept apart by a lock that a second one fails on at once.
class WharfsideSkillInstaller {
  public:
    static constexpr const char* kSkillName = "wharfside-assistant";
    static constexpr const char* kManifestName = ".wharfside-managed.json";
    static constexpr const char* kLockName = ".wharfside-skill-install.lock";
    static constexpr const char* kStagingPrefix = ".wharfside-skill-staging-";
    static constexpr const char* kOwner = "com.brindleworks.WharfsideMCP";
    static constexpr int kManifestVersion = 1;
    // A tree read holds at most 256 items, 8 MB per file and in all, 16 folder levels below its top;
    // a shipped skill leaves room for its manifest within them.
    static constexpr std::size_t kMaxEntries = 255;
    static constexpr std::uint64_t kMaxContentBytes = 8'388'608;
    static constexpr int kMaxDepth = 16;
    // renameat2's flags: fail when the destination exists; exchange the two atomically.
    static constexpr unsigned kRenameNoReplace = 1;
    static constexpr unsigned kRenameExchange = 2;

    // A failure with a message for the user.
    class InstallError : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
        std::string message() const { return what(); }
    };
    // A folder on the way does not exist and was not to be made.
    class MissingDirectoryError : public std::runtime_error {
      public:
        MissingDirectoryError() : std::runtime_error("A folder of the skill path does not exist.") {}
    };

    // One path inside a skill folder. Files carry the SHA-256 of their bytes (64 lower-case hex
    // digits) and whether an execute bit is set; folders carry neither.
    struct Entry {
        std::string kind;  // "file" or "directory"
        std::optional<std::string> digest;
        std::optional<bool> executable;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // A folder read into memory: every path below it ("references/guide.md"), the bytes of each
    // file, and their total.
    struct Tree {
        std::map<std::string, Entry> entries;
        std::map<std::string, std::string> contents;
        std::uint64_t contentBytes = 0;
    };

    struct Result {
        enum class Outcome { installed, updated, unchanged, removed, notInstalled };
        Outcome outcome;
        // The destination folder with "wharfside-assistant" appended.
        std::filesystem::path destinationDirectory;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // renameat2 itself.
    static int systemRename(int fromDirectory, const char* fromName, int toDirectory, const char* toName,
                            unsigned flags);

    // `home` is where a walk may start from instead of the root: the current user's home folder.
    explicit WharfsideSkillInstaller(SkillRename rename = systemRename, std::filesystem::path home = {});

    // Installs the "wharfside-assistant" folder of `source` (the folder that holds it; none when the
    // application has none) into `destinationParent`, which is made, 0700, when missing. Throws
    // InstallError, and std::system_error when reading, writing or flushing a file fails.
    Result install(const std::optional<std::filesystem::path>& source,
                   const std::filesystem::path& destinationParent) const;

    // The folder of the application that holds the skill: "MCPSkills", else "Resources/MCPSkills",
    // in the application folder's "Resources" folder, the first with "wharfside-assistant/SKILL.md";
    // none without either.
    static std::optional<std::filesystem::path> bundledSkillsDirectory(
        const std::filesystem::path& applicationFolder);

    // "SKILL.md" opens with a "---" fence, closes it with another, and names exactly one
    // "name: wharfside-assistant" in between.
    static bool validFrontmatter(const std::string& text);

    // The steps the installation is made of. Every descriptor is close-on-exec; the caller closes the
    // descriptors it receives, and releases the lock by closing its descriptor.
    int openDirectory(const std::filesystem::path& path, bool create, bool requireOwnership) const;
    int childDirectory(int parent, const std::string& name, bool requireOwnership) const;
    // Every name but "." and "..", hidden ones too, sorted by their bytes.
    std::vector<std::string> names(int directory) const;
    void readTree(int directory, const std::string& prefix, int depth, bool requireOwnership,
                  Tree& result) const;
    // Into an empty folder, folders before what they hold, every file flushed before the next path.
    void writeTree(const Tree& tree, int root) const;
    // Removes a name and, for a folder, everything below it; a link is removed, never followed.
    void removeTree(int parent, const std::string& name) const;
    // Takes the installation lock of the folder, without waiting.
    int lock(int directory) const;

  private:
    std::optional<Tree> existingManagedTree(int parent) const;
    Tree verifiedManagedTree(int directory) const;

    SkillRename rename_;
    std::filesystem::path home_;
};

}  // namespace wharfside::bridge

namespace wharfside {
template <>
struct EnumTraits<bridge::WharfsideSkillInstaller::Result::Outcome> {
    using Outcome = bridge::WharfsideSkillInstaller::Result::Outcome;
    static constexpr std::string_view name = "WharfsideSkillInstaller.Result.Outcome";
    static constexpr std::pair<Outcome, std::string_view> cases[] = {{Outcome::installed, "installed"},
                                                                     {Outcome::updated, "updated"},
                                                                     {Outcome::unchanged, "unchanged"},
                                                                     {Outcome::removed, "removed"},
                                                                     {Outcome::notInstalled, "notInstalled"}};
};
}  // namespace wharfside
