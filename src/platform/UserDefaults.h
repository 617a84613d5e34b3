#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Bytes.h"
#include "Date.h"
#include "JsonText.h"

namespace wharfside::platform {

// Typed settings kept in one JSON file, written whole and atomically after every change. The file is
// written on a thread of its own: a change costs its caller the encoding, not the wait for the disk,
// and a newer text replaces one not yet written. Every change is in the file before an instance for
// the same file loads it, before `synchronize` and `flush` return, and before the instance is gone.
// Texts, numbers, booleans, lists and dictionaries are stored as plain JSON; binary data and
// dates as one-key objects ({"$data": Base64} and {"$date": seconds since 2001}).
// Binary data of kSideFileThreshold bytes or more lives in a side file beside the settings file
// ("defaults.json.<key>.data"), which the entry names ({"$dataFile": name}): a change of another
// setting then does not rewrite it, and storing the same bytes again writes nothing. Large data
// written inline by earlier versions is moved to its side file at the next write.
// A getter returns nothing when the key is missing or holds a value of another kind.
class UserDefaults {
  public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's own settings: "defaults.json" in the config folder.
    static UserDefaults& standard();
    // The settings of another domain, kept beside the application's ("com.apple.dock.json").
    static std::filesystem::path domainFile(const std::string& domain);

    const std::filesystem::path& file() const { return file_; }
    // Where the data of `key` is kept when it is large; nothing for a key that cannot name a file.
    std::optional<std::filesystem::path> sideFile(const std::string& key) const;

    static constexpr std::size_t kSideFileThreshold = 32 * 1024;
    // What the files may hold when read: large data lives in side files, so the settings file is
    // small; a side file holds at most a copy of the dock file. Past these a file is refused by its
    // size, unread.
    static constexpr std::int64_t kMaximumFileBytes = 16 * 1024 * 1024;
    static constexpr std::int64_t kMaximumSideFileBytes = 64 * 1024 * 1024;

    bool contains(const std::string& key) const;
    std::vector<std::string> keys() const;

    std::optional<bool> boolValue(const std::string& key) const;
    // Integers; also a double that holds a whole number.
    std::optional<std::int64_t> integer(const std::string& key) const;
    // Any number.
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<Bytes> data(const std::string& key) const;
    std::optional<Date> date(const std::string& key) const;
    // The stored JSON as it is (lists, dictionaries, anything).
    std::optional<Json> object(const std::string& key) const;

    void set(const std::string& key, bool value);
    void set(const std::string& key, std::int64_t value);
    void set(const std::string& key, int value) { set(key, static_cast<std::int64_t>(value)); }
    void set(const std::string& key, double value);
    void set(const std::string& key, const std::string& value);
    void set(const std::string& key, const char* value) { set(key, std::string(value)); }
    void setData(const std::string& key, const Bytes& value);
    void setData(const std::string& key, std::string_view value);
    void setDate(const std::string& key, Date value);
    void setObject(const std::string& key, const Json& value);
    void remove(const std::string& key);

    // Reads the file again, taking changes made by another process. A file that does not read now (the
    // other process is still writing it, or left it broken) is left where it is, and the values read
    // before stay.
    void synchronize();

    // A file found unreadable when it was read: moved aside (to `keptAs`, none when it could not be
    // moved) and the settings started empty.
    struct LoadFailure {
        std::filesystem::path file;
        std::optional<std::filesystem::path> keptAs;
        std::string reason;
    };
    // The first such failure of this instance, for the user to be told; none while the file read well.
    std::optional<LoadFailure> loadFailure() const;
    // Waits until every change made so far is in the file.
    void flush() const;
    // Waits until every settings file of the program is written (a quit's last step before the
    // process may end without its destructors).
    static void flushAll();

  private:
    std::optional<Json> raw(const std::string& key) const;
    void store(const std::string& key, Json value);
    bool storeInSideFile(const std::string& key, std::string_view value);
    bool refersToSideFile(const std::string& key, const Json& value) const;
    void moveLargeDataToSideFiles();
    // `again`: a read after the first, which never moves the file.
    void load(bool again = false);
    // Hands the settings to the writer; `obsoleteSideFile` goes once they are in the file.
    void save(std::optional<std::filesystem::path> obsoleteSideFile = std::nullopt);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Json values_ = Json::object();
    std::optional<LoadFailure> loadFailure_;
};

}  // namespace wharfside::platform
