#include "DesktopEntries.h"
#include "DesktopExec.h"

#include <unistd.h>

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "AtomicFile.h"
#include "DetachedProcess.h"
#include "FileURLs.h"
#include "Paths.h"
#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string unescapeValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // Kept as it is: list values escape ";" this way and split on it later.
                out += '\\';
                out += text[i];
        }
    }
    return out;
}

// The key=value lines of one group of an ini-style file.
std::map<std::string, std::string> readGroup(const std::string& text, std::string_view group) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed.front() == '[') {
            inGroup = trimmed == "[" + std::string(group) + "]";
            continue;
        }
        if (!inGroup) continue;
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trim(std::string_view(trimmed).substr(0, equals));
        // The first occurrence of a key counts.
        values.emplace(key, unescapeValue(trim(std::string_view(trimmed).substr(equals + 1))));
    }
    return values;
}

std::vector<std::string> splitList(const std::string& value) {
    std::vector<std::string> items;
    std::string current;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (value[i] == ';') {
            if (!current.empty()) items.push_back(current);
            current.clear();
        } else {
            current += value[i];
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

std::vector<std::filesystem::path> environmentFolders(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    std::string text = value && *value ? value : fallback;
    std::vector<std::filesystem::path> folders;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ':'))
        if (!part.empty() && part[0] == '/') folders.emplace_back(part);
    return folders;
}

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(platform::fileCallPath(path), X_OK) == 0;
}

bool programExists(const std::string& program) {
    return programPath(program).has_value();
}

bool isInstalledApplication(const DesktopEntry& entry) {
    if (entry.value("Type") != "Application") return false;
    if (entry.value("Hidden") == "true") return false;
    const std::string tryExec = entry.value("TryExec");
    return tryExec.empty() || programExists(tryExec);
}

std::string fileUrl(const std::filesystem::path& file) {
    return fileURLText(file);
}

}  // namespace

std::optional<std::filesystem::path> programPath(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (isExecutableFile(program)) return std::filesystem::path(program);
        return std::nullopt;
    }
    for (const auto& folder : environmentFolders("PATH", "/usr/local/bin:/usr/bin:/bin"))
        if (isExecutableFile(folder / program)) return folder / program;
    return std::nullopt;
}

std::string DesktopEntry::value(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

std::vector<std::string> DesktopEntry::list(const std::string& key) const {
    return splitList(value(key));
}

bool DesktopEntry::handles(const std::string& mimeType) const {
    const auto types = list("MimeType");
    return std::find(types.begin(), types.end(), mimeType) != types.end();
}

std::optional<DesktopEntry> readDesktopEntryFile(const std::filesystem::path& file, std::string id) {
    const auto text = readWholeFile(file, kMaximumDesktopEntryBytes);
    if (!text) return std::nullopt;
    return parseDesktopEntry(*text, file, std::move(id));
}

std::optional<DesktopEntry> parseDesktopEntry(const std::string& text, const std::filesystem::path& file,
                                              std::string id) {
    if (text.find("[Desktop Entry]") == std::string::npos) return std::nullopt;
    DesktopEntry entry;
    entry.id = id.empty() ? file.filename().string() : std::move(id);
    entry.file = file;
    entry.values = readGroup(text, "Desktop Entry");
    return entry;
}

DesktopEntries::DesktopEntries(std::vector<std::filesystem::path> applicationFolders,
                               std::vector<std::filesystem::path> mimeappsLists)
    : mimeappsLists_(std::move(mimeappsLists)) {
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders) {
        std::vector<std::pair<std::string, std::filesystem::path>> found;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            // Files in subfolders get IDs with "-" for "/": "kde/app.desktop" is "kde-app.desktop".
            std::string id = std::filesystem::relative(it->path(), folder, ec).string();
            std::replace(id.begin(), id.end(), '/', '-');
            found.emplace_back(std::move(id), it->path());
        }
        std::sort(found.begin(), found.end());
        for (auto& [id, path] : found) {
            // An entry earlier in precedence hides the later ones of its ID, also when it hides itself.
            if (!seen.insert(id).second) continue;
            if (auto entry = readDesktopEntryFile(path, id); entry && isInstalledApplication(*entry))
                entries_.push_back(std::move(*entry));
        }
    }
}

std::vector<std::filesystem::path> DesktopEntries::applicationFolders() {
    std::vector<std::filesystem::path> applications{Paths::dataHome() / "applications"};
    for (const auto& folder : environmentFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        applications.push_back(folder / "applications");
    return applications;
}

DesktopEntries DesktopEntries::fromEnvironment() {
    auto applications = applicationFolders();
    std::vector<std::filesystem::path> lists{Paths::configHome() / "mimeapps.list"};
    for (const auto& folder : environmentFolders("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists.push_back(folder / "mimeapps.list");
    for (const auto& folder : applications) lists.push_back(folder / "mimeapps.list");
    return DesktopEntries(std::move(applications), std::move(lists));
}

std::optional<DesktopEntry> DesktopEntries::find(const std::string& id) const {
    const std::string fileId = id.ends_with(".desktop") ? id : id + ".desktop";
    for (const auto& entry : entries_)
        if (entry.id == fileId) return entry;
    return std::nullopt;
}

std::vector<DesktopEntry> DesktopEntries::applicationsFor(const std::string& mimeType) const {
    std::vector<DesktopEntry> result;
    for (const auto& entry : entries_)
        if (entry.handles(mimeType)) result.push_back(entry);
    return result;
}

std::optional<DesktopEntry> DesktopEntries::defaultApplicationFor(const std::string& mimeType) const {
    for (const auto& list : mimeappsLists_) {
        const auto text = readWholeFile(list, kMaximumDesktopEntryBytes);
        if (!text) continue;
        const auto defaults = readGroup(*text, "Default Applications");
        auto it = defaults.find(mimeType);
        if (it == defaults.end()) continue;
        for (const auto& id : splitList(it->second))
            if (auto entry = find(id)) return entry;
    }
    auto candidates = applicationsFor(mimeType);
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

std::optional<std::vector<std::string>> launchArguments(const DesktopEntry& entry,
                                                        const std::filesystem::path& file) {
    try {
        // The URL form serves both kinds of code: file codes turn it back into the path.
        auto commands = execCommands(entry, {fileUrl(file)});
        if (commands.size() != 1) return std::nullopt;
        auto arguments = std::move(commands.front());
        if (!execNamesTargets(entry)) arguments.push_back(file.string());
        return arguments;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> openWithSchemeHandler(const DesktopEntries& applications, const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "The address has no scheme";
    const std::string type =
        "x-scheme-handler/" + QString::fromStdString(url.substr(0, colon)).toLower().toStdString();
    const auto handler = applications.defaultApplicationFor(type);
    if (!handler) return "No application is set up to open " + url.substr(0, colon) + " addresses";
    try {
        auto commands = execCommands(*handler, {url});
        if (commands.size() != 1)
            return "The application " + handler->file.string() + " has no usable command line";
        auto arguments = std::move(commands.front());
        if (!execNamesTargets(*handler)) arguments.push_back(url);
        return launchDetached(arguments);
    } catch (const std::exception& error) {
        return error.what();
    }
}

// An Exec argument: quoted when it holds a character the Exec syntax reserves, with the
// characters that stay special inside quotes escaped; "%" doubled so it is no field code.
std::string desktopExecArgument(const std::string& text) {
    static constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
    static constexpr std::string_view kEscapedInQuotes = "\"`$\\";
    std::string quoted;
    bool needsQuotes = text.empty();
    for (char c : text) {
        if (kReserved.find(c) != std::string_view::npos) needsQuotes = true;
        if (kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    if (!needsQuotes) {
        std::string plain;
        for (char c : text) {
            plain += c;
            if (c == '%') plain += '%';
        }
        return plain;
    }
    return '"' + quoted + '"';
}

// The escapes of a string value in a desktop entry; applied after the Exec quoting.
std::string desktopEntryValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<std::string> launchDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::string("No program to start");
    try {
        startDetachedProcess({arguments, {}, std::nullopt});
        return std::nullopt;
    } catch (const std::system_error& error) {
        return error.code().message();
    }
}

}  // namespace wharfside::platform
