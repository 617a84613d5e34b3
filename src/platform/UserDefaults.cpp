#include "UserDefaults.h"

#include <cmath>
#include <limits>

#include "AtomicFile.h"
#include "DecodeError.h"
#include "Log.h"
#include "Paths.h"

namespace wharfside::platform {

namespace {

constexpr const char* kDataKey = "$data";
constexpr const char* kDateKey = "$date";

const Log& log() {
    static const Log instance("com.wharfSide", "UserDefaults");
    return instance;
}

bool isTagged(const Json& value, const char* tag) {
    return value.is_object() && value.size() == 1 && value.contains(tag);
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(Paths::configFolder() / "defaults.json");
    return defaults;
}

std::filesystem::path UserDefaults::domainFile(const std::string& domain) {
    return Paths::configFolder() / (domain + ".json");
}

void UserDefaults::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        values_ = Json::object();
        return;
    }
    auto text = readWholeFile(file_);
    if (!text) {
        // There but unreadable: keep it aside rather than write over it later.
        auto aside = moveAside(file_, ".unreadable-" + Date::fromUnixSeconds(std::time(nullptr)).iso8601());
        log().error("Unreadable settings file " + file_.string() + " moved to " +
                    (aside ? aside->string() : std::string("(could not move)")));
        values_ = Json::object();
        return;
    }
    try {
        Json parsed = parseJson(*text);
        if (!parsed.is_object()) throw DecodeError::typeMismatch({}, "Dictionary");
        values_ = std::move(parsed);
    } catch (const DecodeError& error) {
        // Keep the unreadable file for inspection and start from empty settings.
        auto aside = moveAside(file_, ".corrupt-" + Date::fromUnixSeconds(std::time(nullptr)).iso8601());
        log().error("Unreadable settings file " + file_.string() + " moved to " +
                    (aside ? aside->string() : std::string("(could not move)")) + ": " + error.what());
        values_ = Json::object();
    }
}

void UserDefaults::save() {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    try {
        writeFileAtomically(file_, writeJson(values_, {.pretty = true, .escapeSlashes = false}));
    } catch (const std::exception& error) {
        log().error(std::string("Failed to write settings: ") + error.what());
    }
}

void UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    load();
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
    values_[key] = std::move(value);
    save();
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
    if (!v || !isTagged(*v, kDataKey) || !(*v)[kDataKey].is_string()) return std::nullopt;
    return base64Decode((*v)[kDataKey].get<std::string>());
}

std::optional<Date> UserDefaults::date(const std::string& key) const {
    auto v = raw(key);
    if (!v || !isTagged(*v, kDateKey) || !(*v)[kDateKey].is_number()) return std::nullopt;
    return Date{(*v)[kDateKey].get<double>()};
}

std::optional<Json> UserDefaults::object(const std::string& key) const {
    return raw(key);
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
    store(key, Json{{kDataKey, base64Encode(value)}});
}
void UserDefaults::setDate(const std::string& key, Date value) {
    store(key, Json{{kDateKey, value.secondsSinceReferenceDate}});
}
void UserDefaults::setObject(const std::string& key, const Json& value) {
    store(key, value);
}

void UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) save();
}

}  // namespace wharfside::platform
