/*
 * Packs files into zip archives and unpacks archives under limits; libzip handles the format,
 * while this code decides what may go in or come out. For packing, collect and collectItem call
 * each other to flatten a tree into a list of entries, which writeArchive turns into a temporary
 * archive and renames into place. Unpacking first makes a plan from the archive's directory,
 * checking names, types and stated sizes, and then writes the planned entries while counting the
 * real bytes against the same limits. File system errors met while collecting, and libzip's own
 * errors, come out as ZipArchiveError.
 */
#include "ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/FileCallPath.h"
#include "platform/ReadableFile.h"
#include "platform/Uuid.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    // Discarding drops pending changes, where zip_close would write them. An archive abandoned by
    // an exception is therefore never saved half built.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A failed open leaves no archive to ask, only a number. The text is copied before zip_error_fini
// because it belongs to the error object.
std::string openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The entries of the folder with their names inside the archive, parents before children, in a
// stable order. A link is kept as a link (its target is its content) when the packing keeps links.
struct PackEntry {
    std::string name;
    fs::path file;
    bool folder = false;
    // libzip gets a pointer to this text, not a copy, and reads it in zip_close. The list of
    // entries must stay alive and unchanged until then.
    std::optional<std::string> linkTarget;
};

// What a packing takes: links, or not; what it left out (by name in the archive) is noted.
struct PackRules {
    bool keepLinks = false;
    std::vector<std::string>* leftOut = nullptr;
};

void collect(const fs::path& folder, const std::string& prefix, std::vector<PackEntry>& entries,
             const PackRules& rules);

// One item under its name: a folder with what it holds, a regular file, or a link kept as a link;
// anything else stays out.
void collectItem(const fs::path& item, const std::string& name, std::vector<PackEntry>& entries,
                 const PackRules& rules) {
    // symlink_status does not follow links, so a link to a folder is seen as a link and the walk
    // cannot run in circles through it.
    const auto status = fs::symlink_status(item);
    if (fs::is_directory(status)) {
        // The folder gets an entry of its own, so an empty one survives the packing. "a" gives
        // "a/" first and then names such as "a/b.txt".
        entries.push_back({name + "/", item, true, std::nullopt});
        collect(item, name + "/", entries, rules);
    } else if (fs::is_regular_file(status)) {
        entries.push_back({name, item, false, std::nullopt});
    } else if (fs::is_symlink(status) && rules.keepLinks) {
        entries.push_back({name, item, false, fs::read_symlink(item).string()});
    } else if (rules.leftOut) {
        // With packFolder leftOut is null, and links, pipes and sockets drop out without a note.
        rules.leftOut->push_back(name);
    }
}

void collect(const fs::path& folder, const std::string& prefix, std::vector<PackEntry>& entries,
             const PackRules& rules) {
    // directory_iterator promises no order, so the children are gathered and sorted first. The
    // same tree then gives the same sequence of entries.
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(folder)) children.push_back(entry.path());
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    for (const auto& child : children) collectItem(child, prefix + child.filename().string(), entries, rules);
}

void setUnixMode(zip_t* archive, zip_int64_t index, mode_t mode) {
    // Zip keeps a Unix mode in the upper 16 bits of the attributes: S_IFREG | 0644 is 0x81A4 and
    // is stored as 0x81A40000. unpackArchive shifts it back to find the type.
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(mode) << 16);
}

// The checked, relative path of an entry name; throws for a name that leaves the folder.
fs::path safeRelativePath(std::string_view name) {
    // An empty name is refused here as well, which is what lets unpackArchive call name.back()
    // without a test.
    if (name.empty() || name.front() == '/')
        throw ZipArchiveError("The archive contains an entry with an absolute path: " + std::string(name));
    fs::path relative;
    std::size_t start = 0;
    // The last part has no slash after it, so min() ends it at the end of the name. "a//./b" gives
    // "a/b", and "./" gives an empty path, which the caller must handle. A ".." is refused even
    // where it would stay inside, as in "a/../b".
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, end - start);
        if (part == "..")
            throw ZipArchiveError("The archive contains an entry outside its folder: " + std::string(name));
        if (!part.empty() && part != ".") relative /= std::string(part);
        start = end + 1;
    }
    return relative;
}

}  // namespace

namespace {

// Writes the entries under a temporary name beside the archive, read from their files as the
// archive is written (never copied first), and renames it into place once complete.
void writeArchive(const std::vector<PackEntry>& entries, const fs::path& archive) {
    // Staying in the archive's own folder keeps the later rename within one file system. The UUID
    // and ZIP_EXCL keep it from touching a file that already exists.
    const fs::path temporary =
        archive.parent_path() / ("." + archive.filename().string() + ".tmp-" + Uuid::generate().toString());
    int code = 0;
    ZipHandle handle(zip_open(platform::fileCallPath(temporary), ZIP_CREATE | ZIP_EXCL, &code));
    if (!handle) throw ZipArchiveError(openErrorText(code) + ": " + temporary.string());
    // Always throws, so the code after a call to it is not reached. The archive is discarded
    // before the file is removed. Text from zip_strerror belongs to the archive, but it has become
    // a std::string by the time the handle is reset.
    auto fail = [&](const std::string& text) {
        handle.reset();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw ZipArchiveError(text);
    };
    for (const auto& entry : entries) {
        zip_int64_t index = -1;
        if (entry.folder) {
            index = zip_dir_add(handle.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            if (index >= 0) setUnixMode(handle.get(), index, S_IFDIR | 0755);
        } else if (entry.linkTarget) {
            // As unzip and the file managers read a link: its target as its stored content.
            zip_source_t* source =
                zip_source_buffer(handle.get(), entry.linkTarget->data(), entry.linkTarget->size(), 0);
            if (!source) fail("Could not read " + entry.file.string());
            index = zip_file_add(handle.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // On success the archive owns the source; on failure it is still ours to free.
            if (index < 0) zip_source_free(source);
            if (index >= 0) {
                zip_set_file_compression(handle.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
                setUnixMode(handle.get(), index, S_IFLNK | 0777);
            }
        } else {
            // Only a description of the file is made here; its content is read in zip_close. A
            // file that becomes unreadable in between makes the closing fail.
            zip_source_t* source = zip_source_file_create(platform::fileCallPath(entry.file), 0, -1, nullptr);
            if (!source) fail("Could not read " + entry.file.string());
            index = zip_file_add(handle.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) zip_source_free(source);
            // The modes are fixed, not taken from the file, so an executable is packed as 0644.
            if (index >= 0) setUnixMode(handle.get(), index, S_IFREG | 0644);
        }
        // libzip refuses a name that is already present. Given "a/x.txt" and "b/x.txt", packItems
        // names both "x.txt", and the second one ends the packing here.
        if (index < 0) fail(zip_strerror(handle.get()));
    }
    // zip_close frees the archive when it succeeds and leaves it alone when it fails. The handle
    // lets go first to avoid a double free, and takes the archive back on failure so that fail can
    // discard it.
    zip_t* raw = handle.release();
    if (zip_close(raw) != 0) {
        handle.reset(raw);
        fail(zip_strerror(raw));
    }
    std::error_code error;
    // An older archive at this path stays whole until this step replaces it.
    fs::rename(temporary, archive, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw ZipArchiveError(error.message() + ": " + archive.string());
    }
}

}  // namespace

void packFolder(const fs::path& folder, const fs::path& archive) {
    std::vector<PackEntry> entries;
    try {
        // The empty prefix makes names relative to the folder, which gets no entry itself.
        collect(folder, "", entries, {});
    } catch (const fs::filesystem_error& error) {
        throw ZipArchiveError(error.what());
    }
    writeArchive(entries, archive);
}

std::vector<std::string> packItems(const std::vector<fs::path>& items, const fs::path& archive) {
    std::vector<PackEntry> entries;
    std::vector<std::string> leftOut;
    try {
        for (const auto& item : items)
            collectItem(item, item.filename().string(), entries, {.keepLinks = true, .leftOut = &leftOut});
    } catch (const fs::filesystem_error& error) {
        throw ZipArchiveError(error.what());
    }
    // Reached for an empty list and also when everything in it was left out, for example a single
    // pipe. Nothing has been written by then.
    if (entries.empty()) throw ZipArchiveError("There is nothing to put in the archive.");
    writeArchive(entries, archive);
    return leftOut;
}

void unpackArchive(const fs::path& archive, const fs::path& folder, const ZipExtractionLimits& limits,
                   const std::function<bool(const fs::path&)>& wanted) {
    int code = 0;
    // Opened as a user's file: a pipe or a device named like a bundle is refused, never waited on.
    int fd = -1;
    try {
        fd = platform::ReadableFile(archive).release();
    } catch (const platform::UnreadableFileError& error) {
        throw ZipArchiveError(error.what());
    }
    // On success the archive takes over the descriptor; on failure it is still ours, hence the
    // close below. ZIP_CHECKCONS adds stricter consistency checks and refuses archives that fail
    // them.
    ZipHandle handle(zip_fdopen(fd, ZIP_CHECKCONS, &code));
    if (!handle) {
        ::close(fd);
        throw ZipArchiveError(openErrorText(code) + ": " + archive.string());
    }
    zip_t* zip = handle.get();
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // All entries count here, including those the caller will not want.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries)
        throw ZipArchiveError("The archive has too many entries.");

    // First every entry is checked, so a refused archive writes nothing.
    struct Planned {
        zip_uint64_t index;
        fs::path path;
        bool folder;
    };
    std::vector<Planned> plan;
    std::set<fs::path> seen;
    std::uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw ZipArchiveError(zip_strerror(zip));
        const std::string_view name = stat.name;
        const fs::path relative = safeRelativePath(name);
        bool folder = name.back() == '/';
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // A link has 0xA1FF in the upper half, and masking gives S_IFLNK, which is refused; so
            // an archive into which packItems put a link cannot be unpacked here. A type of 0
            // means the packer stated none, and the entry goes by its name alone.
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR) {
                folder = true;
            } else if (type != 0 && type != S_IFREG) {
                throw ZipArchiveError("The archive contains a link or special file: " + std::string(name));
            }
        }
        if (relative.empty()) {
            if (folder) continue;  // the root itself
            throw ZipArchiveError("The archive contains an entry without a name.");
        }
        // For a stated size of 6400 the bound is 6400 + 100 + 1024 = 7524 packed bytes. The
        // constant leaves room for tiny entries, where overhead outweighs content.
        if (!folder && (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE) &&
            stat.comp_size > stat.size + stat.size / 64 + 1024)
            // Stored or deflated data is never much larger than what it unpacks to: the stated size
            // is a lie, told to pass the limits below.
            throw ZipArchiveError("The archive misstates the size of an entry: " + std::string(name));
        // This comes after the name and type checks, so a bad entry refuses the archive even if
        // nobody wants it. Skipped entries do not count towards the size limits or as duplicates.
        if (wanted && !wanted(relative)) continue;
        if (!folder) {
            if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits.maxEntryBytes)
                throw ZipArchiveError("The archive contains an entry that is too large: " +
                                      std::string(name));
            // A missing size counts as 0 and is left to the writing pass. The total is tested
            // after each addition, so it never exceeds the two limits added together.
            declaredTotal += (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
            if (declaredTotal > limits.maxTotalBytes)
                throw ZipArchiveError("The archive is too large to unpack.");
        }
        // The cleaned path is compared, so "a//b" and "a/b" count as the same file. A folder may
        // be listed again, since making it twice does no harm.
        if (!seen.insert(relative).second && !folder)
            throw ZipArchiveError("The archive contains the same entry twice: " + std::string(name));
        plan.push_back({i, relative, folder});
    }

    // Then written: folders made as needed, files created new (never through something already there).
    std::uint64_t written = 0;
    std::vector<char> buffer(64 * 1024);
    for (const auto& entry : plan) {
        // Joining would drop the folder if the right side were absolute; safeRelativePath builds
        // its result from parts without slashes, so it is not.
        const fs::path target = folder / entry.path;
        std::error_code error;
        if (entry.folder) {
            fs::create_directories(target, error);
            if (error) throw ZipArchiveError(error.message() + ": " + entry.path.string());
            continue;
        }
        // An archive need not list the folders its files lie in.
        fs::create_directories(target.parent_path(), error);
        if (error) throw ZipArchiveError(error.message() + ": " + entry.path.string());
        std::unique_ptr<zip_file_t, ZipFileCloser> source(zip_fopen_index(zip, entry.index, 0));
        if (!source) throw ZipArchiveError(zip_strerror(zip));
        // O_EXCL makes an existing file an error, so unpacking over an earlier result fails. Files
        // are created for the owner alone; the archived permissions are not applied.
        const int fd = ::open(platform::fileCallPath(target),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw ZipArchiveError(std::error_code(errno, std::generic_category()).message() + ": " +
                                  entry.path.string());
        std::uint64_t entryBytes = 0;
        bool ok = true;
        std::string failure;
        for (;;) {
            const zip_int64_t n = zip_fread(source.get(), buffer.data(), buffer.size());
            if (n < 0) {
                failure = zip_file_strerror(source.get());
                ok = false;
                break;
            }
            if (n == 0) break;
            entryBytes += static_cast<std::uint64_t>(n);
            written += static_cast<std::uint64_t>(n);
            // Stated sizes can be missing or false, so the bytes actually unpacked are counted
            // too, and tested before they are written.
            if (entryBytes > limits.maxEntryBytes || written > limits.maxTotalBytes) {
                failure = "The archive is too large to unpack.";
                ok = false;
                break;
            }
            const char* data = buffer.data();
            auto left = static_cast<std::size_t>(n);
            while (left > 0) {
                // write may take fewer bytes than offered, so the loop goes on from where it
                // stopped. An interrupted call is repeated, and a result of 0 counts as failure to
                // avoid looping forever.
                const ssize_t w = ::write(fd, data, left);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    failure = std::error_code(errno, std::generic_category()).message();
                    ok = false;
                    break;
                }
                data += w;
                left -= static_cast<std::size_t>(w);
            }
            if (!ok) break;
        }
        ::close(fd);
        // Earlier files and the written part of this one stay in the folder; clearing them away is
        // left to the caller.
        if (!ok) throw ZipArchiveError(failure + ": " + entry.path.string());
    }
}

}  // namespace wharfside
