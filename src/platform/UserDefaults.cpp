#include "UserDefaults.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "AtomicFile.h"
#include "DecodeError.h"
#include "Log.h"
#include "Paths.h"
#include "ReadableFile.h"
#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

constexpr const char* kDataKey = "$data";
constexpr const char* kDateKey = "$date";
constexpr const char* kDataFileKey = "$dataFile";
// Longer names are refused by the file systems we run on.
constexpr std::size_t kMaxFileNameLength = 255;

const Log& log() {
    static const Log instance("com.wharfSide", "UserDefaults");
    return instance;
}

bool isTagged(const Json& value, const char* tag) {
    return value.is_object() && value.size() == 1 && value.contains(tag);
}

std::string_view viewOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether the file holds exactly these bytes; read in pieces, so a large file costs no copy of it.
bool fileHolds(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(platform::fileCallPath(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uint64_t>(info.st_size) == bytes.size();
    std::array<char, 1 << 16> buffer;
    for (std::size_t offset = 0; same && offset < bytes.size();) {
        const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), bytes.size() - offset));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && std::memcmp(buffer.data(), bytes.data() + offset, static_cast<std::size_t>(n)) == 0;
        offset += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    ::close(fd);
    return same;
}

void removeSideFile(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Writes settings files on a thread of its own, one file at a time, each durably and atomically.
// A text for a file that has not been written yet is replaced by the newer one; the side files that
// the older texts no longer named go once the newer one is in place.
class SettingsWriter {
  public:
    static SettingsWriter& shared();

    void submit(const std::filesystem::path& file, std::string text,
                std::optional<std::filesystem::path> obsoleteSideFile) {
        std::lock_guard lock(mutex_);
        auto& pending = pending_[file];
        pending.text = std::move(text);
        if (obsoleteSideFile) pending.obsoleteSideFiles.push_back(std::move(*obsoleteSideFile));
        if (!started_) {
            // Detached: it outlives every instance, and what it holds is written before any of them is
            // gone (each flushes on destruction).
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        changed_.notify_all();
    }

    void flush(const std::filesystem::path& file) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_.contains(file) && !writing_.contains(file); });
    }

    void flushAll() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return pending_.empty() && writing_.empty(); });
    }

  private:
    struct Pending {
        std::string text;
        std::vector<std::filesystem::path> obsoleteSideFiles;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !pending_.empty(); });
            auto entry = pending_.extract(pending_.begin());
            const auto& file = entry.key();
            writing_.insert(file);
            lock.unlock();
            try {
                writeFileAtomically(file, entry.mapped().text);
                // Only settings that no longer name a side file let it go.
                for (const auto& side : entry.mapped().obsoleteSideFiles) removeSideFile(side);
            } catch (const std::exception& error) {
                log().error(std::string("Failed to write settings: ") + error.what());
            }
            lock.lock();
            writing_.erase(file);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::filesystem::path, Pending> pending_;
    std::set<std::filesystem::path> writing_;
    bool started_ = false;
};

std::atomic<SettingsWriter*> sharedWriter{nullptr};

SettingsWriter& SettingsWriter::shared() {
    // A forked child has no writer thread: it starts over with a writer of its own (the parent's
    // pending texts are the parent's to write).
    static const bool forkHandled = [] {
        ::pthread_atfork(nullptr, nullptr, [] { sharedWriter.store(nullptr); });
        return true;
    }();
    (void)forkHandled;
    SettingsWriter* writer = sharedWriter.load();
    if (writer != nullptr) return *writer;
    // Never deleted: its thread may still be waiting for work while the program exits.
    auto* fresh = new SettingsWriter();
    if (sharedWriter.compare_exchange_strong(writer, fresh)) return *fresh;
    delete fresh;
    return *writer;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // The log outlives every settings instance, also one that is flushed while the program exits.
    (void)log();
    load();
}

UserDefaults::~UserDefaults() {
    flush();
}

void UserDefaults::flush() const {
    SettingsWriter::shared().flush(file_);
}

void UserDefaults::flushAll() {
    SettingsWriter::shared().flushAll();
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(Paths::configFolder() / "defaults.json");
    return defaults;
}

std::filesystem::path UserDefaults::domainFile(const std::string& domain) {
    return Paths::configFolder() / (domain + ".json");
}

void UserDefaults::load(bool again) {
    // Changes still on their way to the file, from this instance or another, are read too.
    flush();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        values_ = Json::object();
        return;
    }
    std::optional<std::string> text;
    std::string unread;
    try {
        text = readFileWithin(file_, kMaximumFileBytes);
    } catch (const UnreadableFileError& error) {
        unread = error.what();
    }
    // There but unreadable: kept aside rather than written over later, and the settings start empty.
    // Read again, it is another process's file as it is now, perhaps half written: it stays.
    const auto keepAside = [this, again](const std::string& suffix, const std::string& reason) {
        if (again) {
            log().notice("Settings file " + file_.string() +
                         " does not read now; the values read before stay" +
                         (reason.empty() ? std::string() : ": " + reason));
            return;
        }
        auto aside = moveAside(file_, suffix + Date::fromUnixSeconds(std::time(nullptr)).iso8601());
        log().error("Unreadable settings file " + file_.string() + " moved to " +
                    (aside ? aside->string() : std::string("(could not move)")) +
                    (reason.empty() ? std::string() : ": " + reason));
        if (!loadFailure_) loadFailure_ = LoadFailure{file_, aside, reason};
        values_ = Json::object();
    };
    if (!text) return keepAside(".unreadable-", unread);
    try {
        Json parsed = parseJson(*text);
        if (!parsed.is_object()) throw DecodeError::typeMismatch({}, "Dictionary");
        values_ = std::move(parsed);
    } catch (const DecodeError& error) {
        keepAside(".corrupt-", error.what());
    }
}

void UserDefaults::save(std::optional<std::filesystem::path> obsoleteSideFile) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    moveLargeDataToSideFiles();
    std::string text;
    try {
        text = writeJson(values_, {.pretty = true, .escapeSlashes = false});
    } catch (const std::exception& error) {
        log().error(std::string("Failed to write settings: ") + error.what());
        return;
    }
    SettingsWriter::shared().submit(file_, std::move(text), std::move(obsoleteSideFile));
}

std::optional<std::filesystem::path> UserDefaults::sideFile(const std::string& key) const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name = file_.filename().string() + ".";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-') {
            name += c;
        } else {
            name += '%';
            name += hex[byte >> 4];
            name += hex[byte & 0xF];
        }
    }
    name += ".data";
    if (key.empty() || name.size() > kMaxFileNameLength) return std::nullopt;
    return file_.parent_path() / name;
}

// Only the one name that belongs to the key counts: an entry cannot lead the reader to another file.
bool UserDefaults::refersToSideFile(const std::string& key, const Json& value) const {
    if (!isTagged(value, kDataFileKey) || !value[kDataFileKey].is_string()) return false;
    const auto side = sideFile(key);
    return side && value[kDataFileKey].get_ref<const std::string&>() == side->filename().string();
}

// Settings files of earlier versions kept every value inline. The side file is on disk before the
// settings that name it, so an interruption loses neither.
void UserDefaults::moveLargeDataToSideFiles() {
    const std::size_t encodedThreshold = (kSideFileThreshold + 2) / 3 * 4;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        auto& value = it.value();
        if (!isTagged(value, kDataKey) || !value[kDataKey].is_string() ||
            value[kDataKey].get_ref<const std::string&>().size() < encodedThreshold)
            continue;
        const auto side = sideFile(it.key());
        const auto bytes = base64Decode(value[kDataKey].get_ref<const std::string&>());
        if (!side || !bytes || bytes->size() < kSideFileThreshold) continue;
        // A removal of this side file still on its way would take the new one with it.
        flush();
        try {
            std::error_code ec;
            std::filesystem::create_directories(side->parent_path(), ec);
            writeFileAtomically(*side, viewOf(*bytes));
            value = Json{{kDataFileKey, side->filename().string()}};
        } catch (const std::exception& error) {
            log().error("Kept " + it.key() + " inline: " + error.what());
        }
    }
}

void UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    load(true);
}

std::optional<UserDefaults::LoadFailure> UserDefaults::loadFailure() const {
    std::lock_guard lock(mutex_);
    return loadFailure_;
}

std::optional<Json> UserDefaults::raw(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void UserDefaults::store(const std::string& key, Json value) {
    // A value without a JSON text (a number that is not finite, anywhere inside it) is refused,
    // so it can never block the writing of later changes.
    try {
        (void)writeJson(value);
    } catch (const EncodeError& error) {
        log().error("Refused to store " + key + ": " + error.what());
        return;
    }
    std::lock_guard lock(mutex_);
    auto& entry = values_[key];
    const bool hadSideFile = refersToSideFile(key, entry);
    entry = std::move(value);
    save(hadSideFile && !refersToSideFile(key, entry) ? sideFile(key) : std::nullopt);
}

bool UserDefaults::storeInSideFile(const std::string& key, std::string_view value) {
    const auto side = sideFile(key);
    if (!side) return false;
    const Json reference{{kDataFileKey, side->filename().string()}};
    std::lock_guard lock(mutex_);
    // A removal of this side file still on its way would take the new one with it.
    flush();
    const auto it = values_.find(key);
    const bool referenced = it != values_.end() && *it == reference;
    if (referenced && fileHolds(*side, value)) return true;
    try {
        std::error_code ec;
        std::filesystem::create_directories(side->parent_path(), ec);
        writeFileAtomically(*side, value);
    } catch (const std::exception& error) {
        log().error("Failed to write the data of " + key + ": " + error.what());
        return false;
    }
    // The settings already name the side file: they stay as they are.
    if (!referenced) {
        values_[key] = reference;
        save();
    }
    return true;
}

bool UserDefaults::contains(const std::string& key) const {
    return raw(key).has_value();
}

std::vector<std::string> UserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (auto it = values_.begin(); it != values_.end(); ++it) result.push_back(it.key());
    return result;
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    auto v = raw(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
    auto v = raw(key);
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    auto v = raw(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto v = raw(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<Bytes> UserDefaults::data(const std::string& key) const {
    auto v = raw(key);
    if (!v) return std::nullopt;
    if (refersToSideFile(key, *v)) {
        auto bytes = readWholeFile(*sideFile(key), kMaximumSideFileBytes);
        if (!bytes) return std::nullopt;
        return bytesFromString(*bytes);
    }
    if (!isTagged(*v, kDataKey) || !(*v)[kDataKey].is_string()) return std::nullopt;
    return base64Decode((*v)[kDataKey].get<std::string>());
}

std::optional<Date> UserDefaults::date(const std::string& key) const {
    auto v = raw(key);
    if (!v || !isTagged(*v, kDateKey) || !(*v)[kDateKey].is_number()) return std::nullopt;
    return Date{(*v)[kDateKey].get<double>()};
}

std::optional<Json> UserDefaults::object(const std::string& key) const {
    auto v = raw(key);
    // Data in a side file reads as it would inline.
    if (v && refersToSideFile(key, *v))
        if (const auto bytes = data(key)) return Json{{kDataKey, base64Encode(*bytes)}};
    return v;
}

void UserDefaults::set(const std::string& key, bool value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, std::int64_t value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, double value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, const std::string& value) {
    store(key, value);
}
void UserDefaults::setData(const std::string& key, const Bytes& value) {
    setData(key, viewOf(value));
}
void UserDefaults::setData(const std::string& key, std::string_view value) {
    if (value.size() >= kSideFileThreshold && storeInSideFile(key, value)) return;
    store(key, Json{{kDataKey, base64Encode(bytesFromString(value))}});
}
void UserDefaults::setDate(const std::string& key, Date value) {
    store(key, Json{{kDateKey, value.secondsSinceReferenceDate}});
}
void UserDefaults::setObject(const std::string& key, const Json& value) {
    store(key, value);
}

void UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    const bool hadSideFile = refersToSideFile(key, *it);
    values_.erase(it);
    save(hadSideFile ? sideFile(key) : std::nullopt);
}

}  // namespace wharfside::platform
