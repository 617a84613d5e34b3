#include "ShelfCloudSyncLog.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <regex>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace wharfside {

namespace {

// A time stamp with fractional seconds: its whole seconds go through the one date reader.
std::optional<Date> stampOf(std::string_view text) {
    static const std::regex kStamp(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2})$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, kStamp)) return std::nullopt;
    const auto whole = Date::parseIso8601(match[1].str() + match[3].str());
    if (!whole) return std::nullopt;
    return whole->addingSeconds(std::stod("0." + match[2].str()));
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

}  // namespace

ShelfCloudSyncLog::ShelfCloudSyncLog() : ShelfCloudSyncLog(platform::Paths::stateFolder()) {}

ShelfCloudSyncLog::ShelfCloudSyncLog(std::filesystem::path folder) : folder_(std::move(folder)) {}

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
    std::vector<std::string> entries;
    for (const auto& file : {rotatedLogFile(), logFile()}) {
        auto lines = readLines(file, since);
        if (!lines) continue;
        if (lines->dropped || lines->kept.empty()) writeLines(file, lines->kept);
        entries.insert(entries.end(), lines->kept.begin(), lines->kept.end());
    }
    std::stable_sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace wharfside
