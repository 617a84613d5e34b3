/*
 * Installs the bundled skill by building a complete copy under a staging name beside the target
 * and renaming it into place. Each copy carries a manifest of its entries, and a later run
 * compares the folder with that record, so a folder that is foreign or edited by the user is
 * refused instead of overwritten. The order is fixed: check the bundle, lock the parent folder,
 * inspect what is there, stage and flush, rename, and after an update inspect the displaced
 * version again. Folders are reached through open descriptors, so the steps keep acting on the
 * same parent.
 */
#include "bridge/WharfsideSkillInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <exception>
#include <system_error>

#include "bridge/SkillDescriptor.h"
#include "platform/FileCallPath.h"
#include "platform/JsonText.h"
#include "platform/Paths.h"
#include "platform/ReleasedAtForcedEnd.h"
#include "platform/Uuid.h"

namespace wharfside::bridge {

namespace fs = std::filesystem;
using skill::Descriptor;
using skill::systemError;

namespace {

constexpr const char* kUnmanagedMessage =
    "An unmanaged Wharfside Assistant skill already exists here. It was left unchanged.";
constexpr const char* kModifiedMessage =
    "The installed Wharfside Assistant skill has user modifications. It was left unchanged; move your custom "
    "copy "
    "before installing or removing the managed version.";

bool isUTF8(const std::string& bytes) {
    // Stateless makes a sequence cut off at the end count as an error too. The decoder works only
    // when its result is converted, so the unused QString is what makes hasError meaningful.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    return !utf8.hasError();
}

// The lines of a text, split at every line break character of Unicode.
std::vector<std::u32string> lines(const std::string& text) {
    const std::u32string scalars =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
    // Starts with one empty line, so the result is never empty, even for an empty text. CR and LF
    // each split: "a\r\nb" gives "a", "" and "b".
    std::vector<std::u32string> result(1);
    for (const char32_t c : scalars) {
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            result.emplace_back();
        else
            result.back().push_back(c);
    }
    return result;
}

// White space other than line breaks: spaces, tabs and the other space separators.
bool isBlank(char32_t c) {
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Absent fields are left out, and manifestEntries reads a missing field as absent, so an entry is
// equal to itself after a round trip. The comparison with the installed tree depends on this.
Json encode(const WharfsideSkillInstaller::Entry& entry) {
    Json object{{"kind", entry.kind}};
    if (entry.digest) object["digest"] = *entry.digest;
    if (entry.executable) object["executable"] = *entry.executable;
    return object;
}

// Lists the entries passed in and not the manifest itself, whose digest could not be known before
// it is written.
std::string manifestText(const std::map<std::string, WharfsideSkillInstaller::Entry>& entries) {
    Json encoded = Json::object();
    for (const auto& [path, entry] : entries) encoded[path] = encode(entry);
    return writeJson(Json{{"version", WharfsideSkillInstaller::kManifestVersion},
                          {"owner", WharfsideSkillInstaller::kOwner},
                          {"skill", WharfsideSkillInstaller::kSkillName},
                          {"entries", std::move(encoded)}});
}

// The entries of a manifest of this owner and skill in version 1; none for any other text.
std::optional<std::map<std::string, WharfsideSkillInstaller::Entry>> manifestEntries(
    const std::string& text) {
    Json manifest;
    try {
        manifest = parseJson(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!manifest.is_object()) return std::nullopt;
    const auto version = manifest.find("version");
    const auto owner = manifest.find("owner");
    const auto skill = manifest.find("skill");
    const auto entries = manifest.find("entries");
    // The types are checked before the values are fetched, since get throws on a wrong type. A
    // version written as 1.0 is not an integer and is rejected.
    if (version == manifest.end() || !version->is_number_integer() || owner == manifest.end() ||
        !owner->is_string() || skill == manifest.end() || !skill->is_string() || entries == manifest.end() ||
        !entries->is_object())
        return std::nullopt;
    if (version->get<long long>() != WharfsideSkillInstaller::kManifestVersion ||
        owner->get<std::string>() != WharfsideSkillInstaller::kOwner ||
        skill->get<std::string>() != WharfsideSkillInstaller::kSkillName)
        return std::nullopt;
    std::map<std::string, WharfsideSkillInstaller::Entry> result;
    // One malformed entry rejects the whole manifest, so a partly readable record is never
    // compared with a folder. Members with other names are ignored.
    for (const auto& [path, value] : entries->items()) {
        if (!value.is_object()) return std::nullopt;
        const auto kind = value.find("kind");
        if (kind == value.end() || !kind->is_string()) return std::nullopt;
        WharfsideSkillInstaller::Entry entry{kind->get<std::string>(), std::nullopt, std::nullopt};
        // An explicit null counts as absent, the same as a missing member.
        if (const auto digest = value.find("digest"); digest != value.end() && !digest->is_null()) {
            if (!digest->is_string()) return std::nullopt;
            entry.digest = digest->get<std::string>();
        }
        if (const auto executable = value.find("executable");
            executable != value.end() && !executable->is_null()) {
            if (!executable->is_boolean()) return std::nullopt;
            entry.executable = executable->get<bool>();
        }
        result[path] = std::move(entry);
    }
    return result;
}

// Runs `work` and keeps what it threw.
template <class Work>
std::exception_ptr failureOf(Work work) {
    try {
        work();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

WharfsideSkillInstaller::WharfsideSkillInstaller(SkillRename rename, fs::path home)
    : rename_(std::move(rename)), home_(home.empty() ? platform::Paths::home() : std::move(home)) {}

// Accepts a text whose first line is "---", with a later "---" line, and between them exactly one
// line starting with "name:" whose value is the skill's name. "name:  wharfside-assistant" passes
// because blanks around the value are trimmed; the same name in quotes fails, and an indented
// "name:" is not seen as the key.
bool WharfsideSkillInstaller::validFrontmatter(const std::string& text) {
    const auto all = lines(text);
    if (all.empty() || all.front() != U"---") return false;
    std::size_t close = 1;
    while (close < all.size() && all[close] != U"---") ++close;
    // The search ran past the last line, so the block was never closed.
    if (close == all.size()) return false;
    const std::u32string key = U"name:";
    std::optional<std::u32string> name;
    for (std::size_t i = 1; i < close; ++i) {
        if (all[i].compare(0, key.size(), key) != 0) continue;
        // A second name line is refused even if both agree.
        if (name) return false;
        name = all[i].substr(key.size());
    }
    if (!name) return false;
    std::size_t begin = 0, end = name->size();
    while (begin < end && isBlank((*name)[begin])) ++begin;
    while (end > begin && isBlank((*name)[end - 1])) --end;
    return name->substr(begin, end - begin) == U"wharfside-assistant";
}

// Returns the first candidate that really holds the skill's SKILL.md, so an empty MCPSkills folder
// does not hide the other place. File system errors go to `ec` and count as not found instead of
// throwing.
std::optional<fs::path> WharfsideSkillInstaller::bundledSkillsDirectory(const fs::path& applicationFolder) {
    if (applicationFolder.empty()) return std::nullopt;
    const fs::path resources = applicationFolder / "Resources";
    std::error_code ec;
    if (!fs::is_directory(resources, ec)) return std::nullopt;
    for (const fs::path& candidate : {resources / "MCPSkills", resources / "Resources" / "MCPSkills"})
        if (fs::exists(candidate / kSkillName / "SKILL.md", ec)) return candidate;
    return std::nullopt;
}

// Reads the folder and returns its tree only if it matches the manifest inside it. Without a
// readable manifest the folder counts as unmanaged; with one that differs, as modified by the
// user.
WharfsideSkillInstaller::Tree WharfsideSkillInstaller::verifiedManagedTree(int directory) const {
    Tree tree;
    readTree(directory, "", 0, true, tree);
    const auto manifest = tree.contents.find(kManifestName);
    if (manifest == tree.contents.end()) throw InstallError(kUnmanagedMessage);
    const auto recorded = manifestEntries(manifest->second);
    if (!recorded) throw InstallError(kUnmanagedMessage);
    // The manifest does not list itself, so it is taken out before the comparison. Its text stays
    // in `contents`.
    tree.entries.erase(kManifestName);
    // Compares the whole maps, so an added, missing or changed entry each counts as a
    // modification. One extra notes.md is enough.
    if (tree.entries != *recorded) throw InstallError(kModifiedMessage);
    return tree;
}

std::optional<WharfsideSkillInstaller::Tree> WharfsideSkillInstaller::existingManagedTree(int parent) const {
    struct stat status {};
    // The link itself is examined, not its target, so a link under the skill's name fails the
    // folder test below. Only ENOENT means not installed; other errors throw, so an unreadable
    // place is not taken for a free one.
    if (::fstatat(parent, kSkillName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw systemError("Inspect installed skill", errno);
    }
    if (!S_ISDIR(status.st_mode))
        throw InstallError(
            "The existing Wharfside skill path is not a regular directory. It was left unchanged.");
    Descriptor installed(childDirectory(parent, kSkillName, true));
    return verifiedManagedTree(installed.get());
}

// Returns installed, updated or unchanged, and throws otherwise. Until the exchange an existing
// skill is only read; if the check after the exchange fails, a second exchange puts the old
// version back before the error is thrown.
WharfsideSkillInstaller::Result WharfsideSkillInstaller::install(const std::optional<fs::path>& source,
                                                                 const fs::path& destinationParent) const {
    if (!source)
        throw InstallError("Wharfside's bundled skill is missing. Reinstall Wharfside and try again.");
    Tree shipped;
    {
        Descriptor folder(openDirectory(*source / kSkillName, false, false));
        readTree(folder.get(), "", 0, false, shipped);
    }
    const auto skillText = shipped.contents.find("SKILL.md");
    // A bundle with its own manifest is refused because that name is reserved for the one written
    // during staging. UTF-8 is tested before the frontmatter, as the line splitter would replace
    // bad bytes without reporting them.
    if (shipped.contents.count(kManifestName) || skillText == shipped.contents.end() ||
        !isUTF8(skillText->second) || !validFrontmatter(skillText->second))
        throw InstallError("The bundled Wharfside Assistant skill is invalid.");
    const std::string manifest = manifestText(shipped.entries);
    // The manifest is counted with the content because it will be part of the installed tree. A
    // package too large is refused before the destination is opened.
    if (shipped.entries.size() > kMaxEntries || manifest.size() + shipped.contentBytes > kMaxContentBytes)
        throw InstallError(
            "The bundled skill plus its management manifest exceeds the supported package limits.");

    Descriptor parent(openDirectory(destinationParent, true, true));
    // Held until the function returns, so another installer taking this lock cannot act between
    // the inspection and the rename. Locals are destroyed in reverse order, so the staging folder
    // is cleaned up while the lock and the parent descriptor are still open.
    const Descriptor held(lock(parent.get()));
    const auto releasedAtForcedEnd =
        platform::ReleasedAtForcedEnd::lockDescriptor("the skill installation lock", held.get());
    const Result done{Result::Outcome::installed, destinationParent / kSkillName};

    // Throws for a foreign or edited folder, at a point where no staging folder exists yet.
    const std::optional<Tree> existing = existingManagedTree(parent.get());
    if (existing && existing->entries == shipped.entries)
        return {Result::Outcome::unchanged, done.destinationDirectory};

    // Lies in the same parent as the final name, so that a rename is enough to move it. The fresh
    // identifier keeps it apart from a staging folder left by another run.
    const std::string staging = kStagingPrefix + Uuid::generate().toString();
    if (::mkdirat(parent.get(), platform::fileCallPath(staging), 0700) != 0)
        throw systemError("Create skill staging directory", errno);
    // From here on every way out removes the staging folder, save the one that keeps the user's
    // previous files in it.
    bool keepStaging = false;
    // Holds references, so it sees the value keepStaging has at the time of leaving. Exceptions
    // are swallowed because one escaping a destructor would end the program.
    struct Cleanup {
        const WharfsideSkillInstaller& installer;
        int parent;
        const std::string& staging;
        const bool& keep;
        ~Cleanup() {
            if (keep) return;
            try {
                installer.removeTree(parent, staging);
            } catch (const std::exception&) {
            }
        }
    } cleanup{*this, parent.get(), staging, keepStaging};

    {
        // The block closes the staging descriptors before the folder is renamed.
        Descriptor stage(childDirectory(parent.get(), staging, true));
        writeTree(shipped, stage.get());
        // The manifest comes after the files, so a copy interrupted earlier has none and would not
        // pass as managed. O_EXCL requires that the name is not taken yet.
        Descriptor file(
            ::openat(stage.get(), kManifestName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file) throw systemError("Create private staged skill file", errno);
        skill::writeAll(file.get(), manifest, "Write skill manifest");
        file.reset();
        // Flushes the folder's own entries before the rename makes the copy visible under the
        // final name.
        if (::fsync(stage.get()) != 0)
            throw std::system_error(errno, std::generic_category(), "Flush staged skill");
    }

    if (!existing) {
        // kRenameNoReplace makes the rename fail if something has appeared under the skill's name
        // since the inspection, instead of replacing it.
        if (rename_(parent.get(), platform::fileCallPath(staging), parent.get(), kSkillName,
                    kRenameNoReplace) != 0)
            throw systemError("Install skill without overwriting an existing directory", errno);
        ::fsync(parent.get());
        return done;
    }

    // The exchange swaps both folders in one step, so the skill's name is never without a folder,
    // and the old version survives until it has been checked.
    if (rename_(parent.get(), platform::fileCallPath(staging), parent.get(), kSkillName, kRenameExchange) !=
        0)
        throw systemError("Replace managed skill", errno);
    // The previous version now lies under the staging name: it must still be what was inspected.
    std::exception_ptr conflict = failureOf([&] {
        // The lock does not stop an editor or another program from writing into the skill, so a
        // change made between the inspection and the exchange shows up only here.
        const Descriptor previous(childDirectory(parent.get(), staging, true));
        // Matching its own manifest is not enough: another managed version put there meanwhile
        // would do so too, hence the comparison with the entries seen before.
        if (verifiedManagedTree(previous.get()).entries != existing->entries)
            throw InstallError(
                "The installed skill changed during the update. Its previous content will be restored.");
    });
    if (!conflict) {
        // Done here and not left to Cleanup, so that a failure to remove the old version reaches
        // the caller.
        removeTree(parent.get(), staging);
        ::fsync(parent.get());
        return {Result::Outcome::updated, done.destinationDirectory};
    }
    // The same exchange again puts the previous version back under the skill's name and the new
    // copy under the staging name, where Cleanup removes it.
    if (rename_(parent.get(), platform::fileCallPath(staging), parent.get(), kSkillName, kRenameExchange) !=
        0) {
        // The staging folder now holds the user's files. The flag must be set before the throw, as
        // Cleanup runs while the exception leaves the function.
        keepStaging = true;
        throw InstallError(
            "Could not restore the previous skill after an update conflict. Your previous files are "
            "preserved at " +
            (destinationParent / staging).string() + ". Do not remove that recovery directory.");
    }
    // The previous version is back in place, and the caller learns what the check found.
    std::rethrow_exception(conflict);
}

}  // namespace wharfside::bridge
