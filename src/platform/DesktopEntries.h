#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wharfside::platform {

// The [Desktop Entry] group of one .desktop file, its values with the escapes (\s \n \t \r \\)
// undone. Localised keys ("Name[de]") stay under their full names.
struct DesktopEntry {
    std::string id;  // the desktop file ID: "org.example.Files.desktop"
    std::filesystem::path file;
    std::map<std::string, std::string> values;

    // The value of a key; empty when missing.
    std::string value(const std::string& key) const;
    // A list value ("a;b;"), split at unescaped ";".
    std::vector<std::string> list(const std::string& key) const;
    std::string name() const { return value("Name"); }
    bool handles(const std::string& mimeType) const;
};

// What a desktop entry or mimeapps.list may hold: the largest, with every translation, are tens of
// kilobytes. A file past it is no entry and is refused by its size, unread.
inline constexpr std::int64_t kMaximumDesktopEntryBytes = 1024 * 1024;

// Reads a desktop entry file; nothing when it cannot be read, is not a regular file, is larger than
// an entry can be or has no [Desktop Entry] group. The ID defaults to the file's name.
std::optional<DesktopEntry> readDesktopEntryFile(const std::filesystem::path& file, std::string id = {});
// The same reading of a text already read from `file`.
std::optional<DesktopEntry> parseDesktopEntry(const std::string& text, const std::filesystem::path& file,
                                              std::string id = {});

// The installed applications, as the desktop's .desktop files describe them. A file ID found in
// several application folders is taken from the first folder; hidden entries, entries that are
// no applications and those whose TryExec program is missing count as not installed.
class DesktopEntries {
  public:
    // The applications folders in order of precedence, and the mimeapps.list files likewise.
    DesktopEntries(std::vector<std::filesystem::path> applicationFolders,
                   std::vector<std::filesystem::path> mimeappsLists);
    // The folders of the XDG base directories ($XDG_DATA_HOME, $XDG_DATA_DIRS, $XDG_CONFIG_*).
    static DesktopEntries fromEnvironment();
    // The applications folders of the XDG base directories, in order of precedence.
    static std::vector<std::filesystem::path> applicationFolders();

    // Every installed application, in order of precedence then ID.
    const std::vector<DesktopEntry>& entries() const { return entries_; }
    // By desktop file ID, with or without the ".desktop" ending.
    std::optional<DesktopEntry> find(const std::string& id) const;
    // The applications that declare the MIME type, in order of precedence then ID.
    std::vector<DesktopEntry> applicationsFor(const std::string& mimeType) const;
    // The first installed default of mimeapps.list for the type, else the first application for it.
    std::optional<DesktopEntry> defaultApplicationFor(const std::string& mimeType) const;

    static constexpr const char* kFolderType = "inode/directory";

  private:
    std::vector<DesktopEntry> entries_;
    std::vector<std::filesystem::path> mimeappsLists_;
};

// The program and arguments that open `file` (an absolute path) with the entry, from its Exec
// line: %f and %F become the path, %u and %U its file URL, and the path is added at the end when
// the line names no file. Nothing when the line is missing or malformed. The path always stays a
// single argument, whatever characters it holds.
std::optional<std::vector<std::string>> launchArguments(const DesktopEntry& entry,
                                                        const std::filesystem::path& file);

// The executable a program name of an Exec or TryExec line stands for: the path itself when it
// names a folder, else the first match on $PATH; none when it is no executable file.
std::optional<std::filesystem::path> programPath(const std::string& program);

// Starts a program detached from this process (no shell). Gives the error's description when it
// could not be started.
std::optional<std::string> launchDetached(const std::vector<std::string>& arguments);

// Opens a URL ("mailto:…") with the default application of its scheme ("x-scheme-handler/mailto"),
// the URL one argument of its Exec line. Gives the reason when no application takes the scheme or
// it could not be started, so callers can tell the user instead of assuming it opened.
std::optional<std::string> openWithSchemeHandler(const DesktopEntries& applications, const std::string& url);

// Writing entries: one argument of an Exec line, quoted when it holds a reserved character and
// with "%" doubled; and the escapes of any string value, applied after the Exec quoting.
std::string desktopExecArgument(const std::string& text);
std::string desktopEntryValue(const std::string& text);

}  // namespace wharfside::platform
