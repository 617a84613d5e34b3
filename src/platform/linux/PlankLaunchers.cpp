/*
 * Turns a Plank dock's folder into two lists of tiles held in memory. synchronize() puts the
 * launcher files in order, resolves their targets and swaps both lists in under the mutex; value()
 * copies one of them out under the same mutex. Until the first synchronize() both lists are empty.
 * watch() refreshes nothing itself, so whoever receives its callback has to call synchronize()
 * before value() shows the change.
 */
#include "platform/linux/PlankLaunchers.h"

#include <QFileSystemWatcher>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <map>

#include "platform/DesktopExec.h"
#include "platform/FileURLs.h"

namespace wharfside::platform {

namespace {

// A dock holds a few dozen launchers; files and folders beyond these bounds are not its own.
constexpr std::size_t kMaxLaunchers = 256;
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

std::string trimmed(std::string text) {
    // The carriage return is stripped as well, so a file with CRLF line ends gives the same names
    // and values. "\tab \r" has its first kept character at 1 and its last at 2, so "ab" is
    // returned. Blank text needs the early return, because substr throws for a start of npos.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of a key in an ini-style file's group; empty when missing, the file too large or
// unreadable.
std::string iniValue(const std::filesystem::path& file, const std::string& group, const std::string& key) {
    std::error_code ec;
    // When file_size fails it returns the largest uintmax_t, which is over the limit too, so that
    // error also ends here.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxFileBytes)
        return {};
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.starts_with('[')) {
            inGroup = line == "[" + group + "]";
            continue;
        }
        // Splitting at the first '=' keeps later ones inside the value. The first match in the
        // group wins, and a key with an empty value looks the same to the caller as a missing one.
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos && trimmed(line.substr(0, equals)) == key)
            return trimmed(line.substr(equals + 1));
    }
    return {};
}

// The launcher files by name, in the dock's order: those its setting names first, the rest after.
std::vector<std::filesystem::path> orderedLaunchers(const std::filesystem::path& dock) {
    std::map<std::string, std::filesystem::path> byName;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dock / "launchers", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dockitem" && byName.size() < kMaxLaunchers)
            byName.emplace(it->path().filename().string(), it->path());
    std::vector<std::filesystem::path> ordered;
    const std::string setting = iniValue(dock / "settings", "PlankDockPreferences", "DockItems");
    // "b.dockitem;;a.dockitem" gives end = 10 and start = 12, then end = 22 and start = 24, which
    // ends the loop. A name without a launcher file is passed over.
    for (std::size_t start = 0; start < setting.size();) {
        auto end = setting.find(";;", start);
        if (end == std::string::npos) end = setting.size();
        if (auto found = byName.find(setting.substr(start, end - start)); found != byName.end()) {
            ordered.push_back(found->second);
            // Taking the entry out makes a repeated name count once, and leaves the map holding
            // just the files the setting did not name.
            byName.erase(found);
        }
        start = end + 2;
    }
    for (auto& [name, path] : byName) ordered.push_back(std::move(path));
    return ordered;
}

}  // namespace

std::shared_ptr<PlankLaunchers> PlankLaunchers::find(const std::filesystem::path& configHome) {
    const auto plank = configHome / "plank";
    std::error_code ec;
    if (std::filesystem::is_directory(plank / "dock1" / "launchers", ec))
        return std::make_shared<PlankLaunchers>(plank / "dock1");
    std::vector<std::filesystem::path> docks;
    for (std::filesystem::directory_iterator it(plank, ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code inner; std::filesystem::is_directory(it->path() / "launchers", inner))
            docks.push_back(it->path());
    if (docks.empty()) return nullptr;
    // Directory iteration has no set order; taking the smallest path makes the choice the same
    // from one run to the next.
    return std::make_shared<PlankLaunchers>(*std::min_element(docks.begin(), docks.end()));
}

PlankLaunchers::PlankLaunchers(std::filesystem::path dockFolder) : folder_(std::move(dockFolder)) {}

bool PlankLaunchers::synchronize() {
    Json apps = Json::array(), others = Json::array();
    const std::string locale = messagesLocale();
    for (const auto& launcher : orderedLaunchers(folder_)) {
        const QUrl url(QString::fromStdString(iniValue(launcher, "PlankDockItemPreferences", "Launcher")));
        const auto local = localFilePath(url);
        if (!local) continue;
        const std::filesystem::path& target = *local;
        std::error_code ec;
        // A ".desktop" target that cannot be read or is not an application is dropped here; it
        // does not become a file tile instead.
        if (target.extension() == ".desktop") {
            auto entry = readDesktopEntryFile(target, target.filename().string());
            if (entry && entry->value("Type") == "Application")
                apps.push_back(
                    DesktopDockTiles::application(target, entry->id, localizedValue(*entry, "Name", locale)));
        } else if (std::filesystem::exists(target, ec)) {
            others.push_back(DesktopDockTiles::file(target, std::filesystem::is_directory(target, ec)));
        }
    }
    // The files were read before this point, so a value() call on another thread waits for two
    // moves and not for the disk.
    const std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
    others_ = std::move(others);
    return true;
}

std::optional<Json> PlankLaunchers::value(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    if (key == kPersistentApps) return apps_;
    if (key == kPersistentOthers) return others_;
    return std::nullopt;
}

std::string PlankLaunchers::description() const {
    return "the launchers of Plank's " + folder_.filename().string();
}

std::shared_ptr<void> PlankLaunchers::watch(std::function<void()> changed) {
    // The settings file is replaced when it is written: its folder tells of that.
    auto watcher = std::make_shared<QFileSystemWatcher>();
    watcher->addPaths(
        {QString::fromStdString(folder_.string()), QString::fromStdString((folder_ / "launchers").string())});
    // The watcher is its own context object, so the connection and the copied callback go away
    // with the returned pointer. Nothing here refers to this PlankLaunchers.
    QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(),
                     [changed] { changed(); });
    return watcher;
}

}  // namespace wharfside::platform
