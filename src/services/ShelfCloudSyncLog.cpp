#include "ShelfCloudSyncLog.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringDecoder>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <system_error>
#include <typeinfo>

#include "AuthDebugLog.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DecodeError.h"
#include "platform/FileCallPath.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "services/kit/BrindleError.h"

namespace wharfside {

namespace {

// A time stamp with fractional seconds: its whole seconds go through the one date reader.
std::optional<Date> stampOf(std::string_view text) {
    // Never destroyed: the log's worker reads stamps while the process's statics are torn down.
    static const std::regex& kStamp =
        *new std::regex(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2})$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, kStamp)) return std::nullopt;
    const auto whole = Date::parseIso8601(match[1].str() + match[3].str());
    if (!whole) return std::nullopt;
    const auto fraction = readNumber("0." + match[2].str());
    if (!fraction) return std::nullopt;
    return whole->addingSeconds(*fraction);
}

// A line's time stamp; a line without one counts as the earliest.
Date lineStamp(std::string_view line) {
    return stampOf(line.substr(0, line.find(' '))).value_or(Date{-INFINITY});
}

// The lines of one file and whether any was dropped; nothing when the file is missing, unreadable
// or not UTF-8.
struct FileLines {
    std::vector<std::string> kept;
    bool dropped = false;
};

std::optional<FileLines> readLines(const std::filesystem::path& file, Date since) {
    const auto text = platform::readWholeFile(file);
    if (!text) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(QByteArray::fromStdString(*text)));
    if (utf8.hasError()) return std::nullopt;
    FileLines lines;
    std::size_t start = 0;
    while (start <= text->size()) {
        auto end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (ShelfCloudSyncLog::keeps(line, since))
            lines.kept.push_back(std::move(line));
        else
            lines.dropped = true;
    }
    return lines;
}

void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::error_code ignored;
    if (lines.empty()) {
        std::filesystem::remove(file, ignored);
        return;
    }
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    try {
        platform::writeFileAtomically(file, text, 0600);
    } catch (const std::exception&) {
        // The entries stay as they were; the next pass tries again.
    }
}

// Drops the entries stamped before `since` from both files, which are given back, rotated file
// first. Called with the lock held. A file is rewritten only when it lost an entry.
std::vector<std::string> pruneFiles(const std::filesystem::path& rotated,
                                    const std::filesystem::path& current, Date since) {
    std::vector<std::string> entries;
    for (const auto& file : {rotated, current}) {
        auto lines = readLines(file, since);
        if (!lines) continue;
        if (lines->dropped || lines->kept.empty()) writeLines(file, lines->kept);
        entries.insert(entries.end(), lines->kept.begin(), lines->kept.end());
    }
    return entries;
}

// One worker writes every entry, in the order they were logged.
QThreadPool& logWorker() {
    (void)ShelfCloudSyncLog::lock();  // made first, so it outlives the worker's last write
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(5000);
        return true;
    }();
    (void)configured;
    return pool;
}

const platform::Log& syncLogger() {
    static const platform::Log log{std::string(ShelfCloudSyncLog::kCategory)};
    return log;
}

// Appends with O_APPEND: what is there already is never rewritten. A last line torn by an earlier
// crash gets its end first, so the new entry starts a line of its own.
void appendBytes(const std::filesystem::path& file, std::string bytes) {
    const int descriptor = ::open(platform::fileCallPath(file), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "open");
    struct stat info {};
    char last = '\n';
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0 &&
        ::pread(descriptor, &last, 1, info.st_size - 1) == 1 && last != '\n')
        bytes.insert(bytes.begin(), '\n');
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(descriptor);
            throw std::system_error(error, std::generic_category(), "write");
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(descriptor);
}

std::string demangledName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto cut = name.rfind("::", name.find('<'));
    if (cut != std::string::npos) name.erase(0, cut + 2);
    return name;
}

// Addresses keep their scheme, host and path: the user part and the query (where a presigned
// address carries its signature) and the fragment go.
std::string withoutAddressSecrets(const std::string& text) {
    // Never destroyed, as the stamp's pattern above.
    static const std::regex& kAddress = *new std::regex(
        R"(([A-Za-z][A-Za-z0-9+.\-]*://)(?:[^/\s"?#@]*@)?([^\s"?#]*)(?:\?[^\s"#]*)?(?:#[^\s"]*)?)");
    return std::regex_replace(text, kAddress, "$1$2");
}

}  // namespace

ShelfCloudSyncLog::ShelfCloudSyncLog() : ShelfCloudSyncLog(platform::Paths::stateFolder()) {}

ShelfCloudSyncLog::ShelfCloudSyncLog(std::filesystem::path folder, const platform::Clock* clock)
    : folder_(std::move(folder)), clock_(clock ? clock : &platform::Clock::system()) {}

const ShelfCloudSyncLog& ShelfCloudSyncLog::standard() {
    static const ShelfCloudSyncLog log;
    return log;
}

std::mutex& ShelfCloudSyncLog::lock() {
    static std::mutex mutex;
    return mutex;
}

bool ShelfCloudSyncLog::keeps(std::string_view line, Date since) {
    const auto stamp = stampOf(line.substr(0, line.find(' ')));
    return !stamp || *stamp >= since;
}

std::vector<std::string> ShelfCloudSyncLog::pruneAndRead(Date since) const {
    const std::lock_guard guard(lock());
    std::vector<std::string> entries = pruneFiles(rotatedLogFile(), logFile(), since);
    // File order is the order of the appends, not of the stamps; equal stamps keep the rotated
    // file's lines first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return lineStamp(a) < lineStamp(b); });
    return entries;
}

std::string ShelfCloudSyncLog::timeStamp(Date date) {
    const auto milliseconds = static_cast<long long>(std::llround(date.unixSeconds() * 1000.0));
    long long seconds = milliseconds / 1000;
    long long fraction = milliseconds % 1000;
    if (fraction < 0) {
        fraction += 1000;
        seconds -= 1;
    }
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

void ShelfCloudSyncLog::log(std::string_view event, std::string_view details) const {
    std::string line = timeStamp(clock_->now());
    line.append(" ").append(event).append(" ").append(details);
    syncLogger().info(line);
    platform::writeConsoleLine(kConsoleTag + line);
    logWorker().start([log = *this, line = std::move(line)] { log.append(line); });
}

void ShelfCloudSyncLog::waitForWrites() {
    logWorker().waitForDone();
}

void ShelfCloudSyncLog::append(const std::string& line) const {
    const std::lock_guard guard(lock());
    try {
        std::filesystem::create_directories(folder_);
        pruneFiles(rotatedLogFile(), logFile(), clock_->now().addingSeconds(-kKeptSeconds));
        const std::string bytes = line + "\n";
        std::error_code ec;
        if (std::filesystem::exists(logFile(), ec)) {
            const auto size = std::filesystem::file_size(logFile(), ec);
            if (!ec && size >= kRotationBytes) {
                std::filesystem::remove(rotatedLogFile(), ec);
                std::filesystem::rename(logFile(), rotatedLogFile(), ec);
            }
        }
        if (std::filesystem::exists(logFile(), ec))
            appendBytes(logFile(), bytes);
        else
            platform::writeFileAtomically(logFile(), bytes, 0600);
    } catch (const std::exception& error) {
        syncLogger().error("failed_to_write_file_log " + describe(error));
    }
}

std::string ShelfCloudSyncLog::nameHash(std::string_view name) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(name.data(), static_cast<qsizetype>(name.size())), QCryptographicHash::Sha256);
    return digest.left(6).toHex().toStdString();
}

std::string ShelfCloudSyncLog::nameDescriptor(std::string_view name) {
    const std::string extension = std::filesystem::path(std::string(name)).extension().string();
    const std::string lowered =
        extension.size() > 1 ? QString::fromStdString(extension.substr(1)).toLower().toStdString() : "";
    return "nameHash=" + nameHash(name) + " ext=" + (lowered.empty() ? "none" : lowered);
}

std::string ShelfCloudSyncLog::describe(const std::exception& error) {
    std::string text;
    if (const auto* brindle = dynamic_cast<const kit::BrindleError*>(&error)) {
        text = "brindleError=" + debugDescription(error) + " description=\"" + brindle->errorDescription() +
               "\"";
    } else if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // A file system error's text names its paths: the code alone says what went wrong.
        const std::string domain = system->code().category().name();
        const std::string code = std::to_string(system->code().value());
        text = "domain=" + domain + " code=" + code + " description=\"" + system->code().message() +
               "\" reflected=" + demangledName(typeid(error)) + "(" + domain + ", " + code + ")";
    } else {
        const auto* decoding = dynamic_cast<const DecodeError*>(&error);
        const int code = decoding ? static_cast<int>(decoding->kind()) : 0;
        text = "domain=" + demangledName(typeid(error)) + " code=" + std::to_string(code) +
               " description=\"" + error.what() + "\" reflected=" + debugDescription(error);
    }
    return withoutAddressSecrets(text);
}

}  // namespace wharfside
