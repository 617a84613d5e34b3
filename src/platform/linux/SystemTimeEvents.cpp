#include "SystemTimeEvents.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>

namespace wharfside::platform {

namespace {

// A zone's name is a few words: anything longer is no zone file of this kind.
constexpr std::size_t kZoneNameLimit = 256;

bool isZoneName(const std::string& name) {
    if (name.empty() || name.size() > kZoneNameLimit || name.front() == '/') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+';
    });
}

// The first line of a small regular file that names a zone ("Europe/Berlin\n").
std::optional<std::string> zoneNameInFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kZoneNameLimit)
        return std::nullopt;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // A zone's own data (a copy of it in place of the link) begins with its magic.
    if (line.starts_with("TZif") || !isZoneName(line)) return std::nullopt;
    return line;
}

// A zone's data is a few kilobytes; the database holds some two thousand files in a few levels.
constexpr std::uintmax_t kZoneDataLimit = 64 * 1024;
constexpr int kDatabaseDepth = 4;
constexpr int kDatabaseEntries = 20000;

// The bytes of a small regular file (a link followed); none for anything else.
std::optional<std::string> smallFileData(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string data(size, '\0');
    if (!in.read(data.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    // Grown since its size was read: not the file it was.
    if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
    return data;
}

}  // namespace

std::optional<std::string> zoneNameOfData(const std::string& data, const std::filesystem::path& database,
                                          const std::optional<std::string>& hint,
                                          const std::filesystem::path& excluded) {
    namespace fs = std::filesystem;
    if (!data.starts_with("TZif") || data.size() > kZoneDataLimit) return std::nullopt;
    const auto holdsData = [&](const fs::path& file, std::uintmax_t size) {
        if (size != data.size()) return false;
        return smallFileData(file, kZoneDataLimit) == data;
    };
    std::error_code ec;
    const FileState left = excluded.empty() ? FileState{} : FileState::of(excluded);
    const auto isExcluded = [&](const fs::path& file) {
        if (!left.exists) return false;
        const FileState state = FileState::of(file);
        return state.device == left.device && state.inode == left.inode;
    };
    if (hint && isZoneName(*hint) && !isExcluded(database / *hint) &&
        holdsData(database / *hint, fs::file_size(database / *hint, ec)))
        return hint;
    // Every zone is one file; the other names of a zone are links to it, which are not followed,
    // and the "posix" and "right" variants are the same zones again. Of two files alike, the name
    // first in order is taken, so that the answer does not hang on the folder's order.
    std::optional<std::string> found;
    int entries = 0;
    for (fs::recursive_directory_iterator it(database, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end && ++entries <= kDatabaseEntries; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (entry.is_symlink(ec)) continue;
        if (entry.is_directory(ec)) {
            const std::string folder = entry.path().filename().string();
            if (it.depth() + 1 >= kDatabaseDepth ||
                (it.depth() == 0 && (folder == "posix" || folder == "right")))
                it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(ec) || !holdsData(entry.path(), entry.file_size(ec)) ||
            isExcluded(entry.path()))
            continue;
        const std::string name = entry.path().lexically_relative(database).generic_string();
        if (isZoneName(name) && (!found || name < *found)) found = name;
    }
    return found;
}

std::optional<std::string> zoneNameOfLinkTarget(const std::string& target) {
    const std::string path = std::filesystem::path(target).lexically_normal().generic_string();
    const auto at = path.rfind("zoneinfo/");
    if (at == std::string::npos || (at > 0 && path[at - 1] != '/')) return std::nullopt;
    std::string name = path.substr(at + std::string_view("zoneinfo/").size());
    for (const std::string_view variant : {"posix/", "right/"})
        if (name.starts_with(variant)) name.erase(0, variant.size());
    if (!isZoneName(name)) return std::nullopt;
    return name;
}

QStringList SystemTimeEvents::zoneFilesOfEnvironment() {
    if (!qEnvironmentVariableIsSet("TZ")) return {"/etc/localtime", "/etc/timezone"};
    QString zone = qEnvironmentVariable("TZ");
    if (zone.startsWith(':')) zone.remove(0, 1);
    // A zone by name, or a rule of its own, is the process's for its whole life.
    if (!zone.startsWith('/')) return {};
    return {zone};
}

std::filesystem::path SystemTimeEvents::zoneDatabaseOfEnvironment() {
    const std::filesystem::path named = qEnvironmentVariable("TZDIR").toStdString();
    return named.is_absolute() ? named : std::filesystem::path("/usr/share/zoneinfo");
}

SystemTimeEvents::SystemTimeEvents(QStringList zoneFiles, std::filesystem::path zoneDatabase, QObject* parent)
    : TimeEvents(parent), zoneFiles_(std::move(zoneFiles)), zoneDatabase_(std::move(zoneDatabase)) {
    armClockWatch();
    zoneWatch_ = new QFileSystemWatcher(this);
    connect(zoneWatch_, &QFileSystemWatcher::fileChanged, this, [this] { zoneMayHaveChanged(true); });
    connect(zoneWatch_, &QFileSystemWatcher::directoryChanged, this, [this] { zoneMayHaveChanged(false); });
    watchZoneFiles();
    zoneState_ = zoneState();
    midnight_ = new QTimer(this);
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::CoarseTimer);
    connect(midnight_, &QTimer::timeout, this, [this] {
        const QDate before = day_;
        armMidnight();
        if (day_ != before) emit dayChanged();
    });
    armMidnight();
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

SystemTimeEvents::~SystemTimeEvents() {
    if (clockFd_ >= 0) ::close(clockFd_);
}

void SystemTimeEvents::armClockWatch() {
    if (clockFd_ < 0) {
        clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (clockFd_ < 0) return;
        clockNotifier_ = new QSocketNotifier(clockFd_, QSocketNotifier::Read, this);
        connect(clockNotifier_, &QSocketNotifier::activated, this, &SystemTimeEvents::clockWatchFired);
    }
    // An absolute timer far in the future that the kernel cancels whenever the clock is set.
    itimerspec deadline{};
    deadline.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr);
}

void SystemTimeEvents::clockWatchFired() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(clockFd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        armClockWatch();
        armMidnight();
        emit clockChanged();
    }
}

void SystemTimeEvents::armMidnight() {
    const QDateTime now = QDateTime::currentDateTime();
    day_ = now.date();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    const qint64 ms = now.msecsTo(next);
    // Never later than an hour: a time-zone change the files did not show is caught up with.
    midnight_->start(int(std::clamp<qint64>(ms, 1000, 3600 * 1000)));
}

void SystemTimeEvents::watchZoneFiles() {
    std::set<QString> folders;
    for (const QString& file : zoneFiles_) {
        const std::filesystem::path path = file.toStdString();
        folders.insert(QFileInfo(file).absolutePath());
        // The watch of a file is on what it names: a link replaced by another (or by a file) names a
        // new one, whose watch is set up again, as is that of a file replaced. Its folder too, where a
        // link points into the database: the zone's own file may be replaced there.
        const FileState named = FileState::of(path, true);
        auto& watched = watchedZoneFiles_[file];
        if (zoneWatch_->files().contains(file) &&
            (named.device != watched.device || named.inode != watched.inode))
            zoneWatch_->removePath(file);
        watched = named;
        if (named.exists && !zoneWatch_->files().contains(file)) zoneWatch_->addPath(file);
        std::error_code ec;
        if (std::filesystem::is_symlink(path, ec)) {
            const auto target = path.parent_path() / std::filesystem::read_symlink(path, ec);
            if (ec) continue;
            folders.insert(QString::fromStdString(target.parent_path().lexically_normal().string()));
            // What the zone's file held when the link first named it: written over in place since
            // (`cp` onto the link writes through it), it holds another zone's rules.
            // A few zones' data at most: the links a session sets.
            if (linkedZoneData_.size() >= 16) linkedZoneData_.erase(linkedZoneData_.begin());
            if (const auto data = smallFileData(target, kZoneDataLimit))
                linkedZoneData_.try_emplace(target.lexically_normal().string(), *data);
        }
    }
    for (const QString& folder : folders)
        if (!zoneWatch_->directories().contains(folder) && QFileInfo::exists(folder))
            zoneWatch_->addPath(folder);
}

std::vector<FileState> SystemTimeEvents::zoneState() const {
    std::vector<FileState> state;
    for (const QString& file : zoneFiles_) {
        const std::filesystem::path path = file.toStdString();
        state.push_back(FileState::of(path, false));
        state.push_back(FileState::of(path, true));
    }
    return state;
}

void SystemTimeEvents::zoneMayHaveChanged(bool certainly) {
    watchZoneFiles();
    // The folders' other entries change as well (/etc holds much): only these files count.
    auto state = zoneState();
    if (!certainly && state == zoneState_) return;
    zoneState_ = std::move(state);
    armMidnight();
    emit timeZoneChanged();
}

std::optional<std::string> SystemTimeEvents::zoneOfData(const std::filesystem::path& file) const {
    const FileState state = FileState::of(file, true);
    for (const auto& [known, zone] : zonesOfData_)
        if (known == state) return zone;
    const auto data = smallFileData(file, kZoneDataLimit);
    if (!data) return std::nullopt;
    // A zone the other files name (Debian's /etc/timezone) is the likely one: tried first.
    std::optional<std::string> hint;
    for (const QString& other : zoneFiles_)
        if (std::filesystem::path(other.toStdString()) != file)
            if ((hint = zoneNameInFile(other.toStdString()))) break;
    auto zone = zoneNameOfData(*data, zoneDatabase_, hint);
    if (zonesOfData_.size() >= 8) zonesOfData_.erase(zonesOfData_.begin());
    zonesOfData_.emplace_back(state, zone);
    return zone;
}

std::optional<std::string> SystemTimeEvents::systemZone() const {
    for (const QString& file : zoneFiles_) {
        const std::filesystem::path path = file.toStdString();
        std::error_code ec;
        if (std::filesystem::is_symlink(path, ec)) {
            const auto target =
                (path.parent_path() / std::filesystem::read_symlink(path, ec)).lexically_normal();
            if (ec) continue;
            if (auto name = zoneNameOfLinkTarget(target.string())) {
                // The zone's file rewritten with another zone's data is that zone, by its data: the
                // name the link gives now stands for rules it no longer holds.
                const auto first = linkedZoneData_.find(target.string());
                const auto data = smallFileData(target, kZoneDataLimit);
                if (first != linkedZoneData_.end() && data && *data != first->second)
                    if (auto byData = zoneNameOfData(*data, zoneDatabase_, std::nullopt, target))
                        return byData;
                return name;
            }
        }
        // The C library reads the data, whatever another file still names: a copy of a zone's data
        // (or a link to one outside the database) is that zone.
        if (auto name = zoneOfData(path)) return name;
        if (auto name = zoneNameInFile(path)) return name;
    }
    return std::nullopt;
}

bool SystemTimeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        emit localeChanged();
    return TimeEvents::eventFilter(watched, event);
}

}  // namespace wharfside::platform
