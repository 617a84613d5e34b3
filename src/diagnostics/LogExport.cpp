/*
 * Collects recent log lines from several sources, merges them within a line and byte limit and
 * saves them as one text. exportLogs leads through captureRecentLogs, mergeLogLines and
 * logExportText to saveDiagnostics. Two kinds of source are made here: the log files in a folder,
 * and a ring in memory that a log observer fills. They can hold the same line, which is why
 * merging removes duplicates. One failing source is noted in the report, and the export fails just
 * when none could be read.
 */
#include "diagnostics/LogExport.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <set>
#include <tuple>

namespace wharfside {

namespace {

// Cuts to whole milliseconds, the precision of the exported timestamp, so finer differences play
// no part in ordering, duplicates or the window's start.
Date dateOf(std::chrono::system_clock::time_point time) {
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return Date::fromUnixSeconds(static_cast<double>(millis) / 1000.0);
}

// Texts compared by their code points in canonical form.
std::u32string canonical(const std::string& text) {
    // Composed form makes an accented letter equal whether stored as one code point or as letter
    // and accent.
    const auto ucs4 = QString::fromStdString(text).normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

}  // namespace

// Orders by time, then level, subsystem, category and message. Lines that differ only in how
// characters are composed precede neither way, though their bytes are unequal.
bool DiagnosticsLogLine::precedes(const DiagnosticsLogLine& other) const {
    if (date.secondsSinceReferenceDate != other.date.secondsSinceReferenceDate)
        return date.secondsSinceReferenceDate < other.date.secondsSinceReferenceDate;
    const std::pair<const std::string*, const std::string*> fields[] = {{&level, &other.level},
                                                                        {&subsystem, &other.subsystem},
                                                                        {&category, &other.category},
                                                                        {&message, &other.message}};
    for (const auto& [mine, theirs] : fields) {
        // Equal bytes need no normalising, which spares the costly conversion for the usual
        // repeated levels and subsystems.
        if (*mine == *theirs) continue;
        const auto a = canonical(*mine), b = canonical(*theirs);
        if (a != b) return a < b;
    }
    return false;
}

std::string DiagnosticsLogLine::exportText() const {
    return diagnosticsTimestamp(date) + " [" + level + "] [" + subsystem + "] [" + category + "] " + message;
}

// A number outside the table stays visible: 7 gives "level(7)".
std::string diagnosticsLevelName(int level) {
    static const char* const names[] = {"undefined", "debug", "info", "notice", "error", "fault"};
    if (level >= 0 && level <= 5) return names[level];
    return "level(" + std::to_string(level) + ")";
}

bool isApplicationLogSubsystem(const std::string& subsystem) {
    // The application delegate's lines of earlier versions carry a subsystem of their own.
    return subsystem == "com.wharfSide" || subsystem.starts_with("com.wharfSide.") ||
           subsystem == "com.yourcompany.Wharfside";
}

std::vector<DiagnosticsLogLine> logLines(const std::vector<platform::TimedLogRecord>& records) {
    std::vector<DiagnosticsLogLine> lines;
    for (const auto& record : records)
        if (isApplicationLogSubsystem(record.subsystem))
            lines.push_back(
                {dateOf(record.time), record.subsystem, record.level, record.category, record.message});
    return lines;
}

// Keeps the newest lines that fit both limits and returns them oldest first, with the number of
// distinct lines left out.
MergedLogLines mergeLogLines(const std::vector<std::vector<DiagnosticsLogLine>>& sources, long maxLines,
                             long maxBytes) {
    std::vector<DiagnosticsLogLine> distinct;
    for (const auto& source : sources) distinct.insert(distinct.end(), source.begin(), source.end());
    // Covers every field byte for byte, so identical lines end up side by side, as std::unique
    // needs to remove them all.
    const auto key = [](const DiagnosticsLogLine& l) {
        return std::tie(l.date.secondsSinceReferenceDate, l.subsystem, l.level, l.category, l.message);
    };
    std::sort(distinct.begin(), distinct.end(),
              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Stable, so lines that precede neither way keep the byte order from the first sort, and the
    // result does not depend on the order of the sources.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const auto& a, const auto& b) { return a.precedes(b); });

    // Negative limits count as 0; cast directly they would become huge.
    const std::size_t lineLimit = static_cast<std::size_t>(std::max(maxLines, 0L));
    std::size_t budget = static_cast<std::size_t>(std::max(maxBytes, 0L));
    const std::size_t first = distinct.size() > lineLimit ? distinct.size() - lineLimit : 0;
    std::size_t kept = 0;
    // Walks from the newest line back and stops at the first that does not fit, even if an older,
    // shorter one would, so the kept lines have no gap. With 5 lines costing 40 each, 3 lines and
    // 100 bytes allowed, first is 2, two lines are kept and 3 omitted.
    for (std::size_t i = distinct.size(); i > first; --i) {
        // The extra byte is the line feed logExportText adds. The report's header is not counted
        // against the budget.
        const std::size_t cost = distinct[i - 1].exportText().size() + 1;
        if (cost > budget) break;
        budget -= cost;
        ++kept;
    }
    MergedLogLines result;
    result.lines.assign(distinct.end() - static_cast<std::ptrdiff_t>(kept), distinct.end());
    result.omittedLineCount = distinct.size() - kept;
    return result;
}

DiagnosticsLogCapture captureRecentLogs(const std::vector<DiagnosticsLogSource>& sources, Date now,
                                        long maxLines, long maxBytes, double window) {
    DiagnosticsLogCapture capture;
    capture.requestedStartDate = now.addingSeconds(-window);
    std::vector<std::vector<DiagnosticsLogLine>> read;
    std::exception_ptr firstFailure;
    for (const auto& source : sources) {
        try {
            // The name is added after the read succeeds, so a source that throws is listed among
            // the failures alone.
            read.push_back(logLines(source.read(capture.requestedStartDate)));
            capture.sourceNames.push_back(source.name);
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
            capture.sourceFailures.push_back(source.name);
        }
    }
    // A source that was read but had no lines still counts as a success. When none succeeded, the
    // first failure is passed on; with no sources at all there is none, so an error is made here.
    if (capture.sourceNames.empty()) {
        if (firstFailure) std::rethrow_exception(firstFailure);
        throw DiagnosticsExportError(DiagnosticsExportError::Code::logStoreUnavailable);
    }
    auto merged = mergeLogLines(read, maxLines, maxBytes);
    capture.lines = std::move(merged.lines);
    capture.omittedLineCount = merged.omittedLineCount;
    return capture;
}

std::string logExportText(const std::string& version, Date exportedAt, const DiagnosticsLogCapture& capture) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string text =
        "Wharfside log export\nSubsystems: com.wharfSide, com.wharfSide.*, com.yourcompany.Wharfside";
    text += "\nVersion: " + version;
    text += "\nWindow Start: " + diagnosticsTimestamp(capture.requestedStartDate);
    text += "\nExported: " + diagnosticsTimestamp(exportedAt);
    text += "\nSources: " + joined(capture.sourceNames);
    text += "\nSource Failures: " +
            (capture.sourceFailures.empty() ? std::string("none") : joined(capture.sourceFailures));
    text += "\nEntries: " + std::to_string(capture.lines.size());
    text += "\nOldest Entries Omitted: " + std::to_string(capture.omittedLineCount);
    text += "\n----\n";
    // Still a complete report: the header above shows which sources were read and which failed.
    if (capture.lines.empty()) return text + "(no Wharfside log entries available in the requested window)\n";
    for (const auto& line : capture.lines) text += line.exportText() + "\n";
    return text;
}

DiagnosticsLogSource logFileHistorySource(std::filesystem::path folder) {
    return {"system history", [folder = std::move(folder)](Date since) {
                const auto current = folder / "wharfside.log";
                std::error_code error;
                // The current file must exist even when rotated ones do; without it the source
                // counts as unavailable.
                if (!std::filesystem::is_regular_file(current, error))
                    throw DiagnosticsExportError(DiagnosticsExportError::Code::logStoreUnavailable);
                // The rotated files hold older lines, the highest number the oldest.
                std::vector<std::filesystem::path> files;
                // Gaps in the numbering are passed over, and numbers above 9 are not looked for.
                for (int i = 9; i >= 1; --i) {
                    const auto rotated = folder / ("wharfside." + std::to_string(i) + ".log");
                    if (std::filesystem::is_regular_file(rotated, error)) files.push_back(rotated);
                }
                files.push_back(current);
                std::vector<platform::TimedLogRecord> records;
                // Lines that do not parse as a record are skipped, while a file that cannot be
                // opened fails the whole source.
                for (const auto& file : files) {
                    std::ifstream in(file, std::ios::binary);
                    if (!in) throw DiagnosticsExportError(DiagnosticsExportError::Code::logReadFailed);
                    for (std::string line; std::getline(in, line);)
                        if (auto record = platform::parseLogFileLine(line);
                            record && !(dateOf(record->time).secondsSinceReferenceDate <
                                        since.secondsSinceReferenceDate))
                            records.push_back(std::move(*record));
                    // std::getline ends the loop both at the end of the file and on an error;
                    // bad() tells a real read error apart.
                    if (in.bad()) throw DiagnosticsExportError(DiagnosticsExportError::Code::logReadFailed);
                }
                return records;
            }};
}

namespace {

// The byte limit of the page's log export, and twice that for the whole ring.
constexpr std::size_t kMaximumRecordBytes = 5238784;
// Since one message may take at most half of this, the byte limit alone never drops the record
// just added.
constexpr std::size_t kMaximumHistoryBytes = 2 * kMaximumRecordBytes;

}  // namespace

ProcessLogHistory::ProcessLogHistory(std::size_t capacity) : state_(std::make_shared<State>()) {
    // Set before the observer is registered, because records may arrive from then on. The observer
    // holds the shared state and not this object.
    state_->capacity = capacity;
    token_ = platform::addTimedLogObserver([state = state_](const platform::TimedLogRecord& record) {
        // A message longer than an export can hold is not kept; the ring stays within its bytes.
        if (record.message.size() > kMaximumRecordBytes) return;
        // Guards the ring against a reader copying it in recent while a record is being added.
        std::lock_guard lock(state->mutex);
        state->records.push_back(record);
        // Counts message bytes alone; the other fields are left to the capacity limit.
        state->bytes += record.message.size();
        // Drops the oldest until both limits hold. An empty ring has size 0 and 0 bytes, so the
        // loop ends before front() could be called on it.
        while (state->records.size() > state->capacity || state->bytes > kMaximumHistoryBytes) {
            state->bytes -= state->records.front().message.size();
            state->records.pop_front();
        }
    });
}

ProcessLogHistory::~ProcessLogHistory() {
    // Ends the recording. Sources handed out earlier share the state and go on giving the records
    // it holds.
    platform::removeTimedLogObserver(token_);
}

// Takes the state as an argument so that a source can use it after the history object is gone. The
// records are copied under the lock.
std::vector<platform::TimedLogRecord> ProcessLogHistory::recent(const State& state, Date since) {
    std::lock_guard lock(state.mutex);
    std::vector<platform::TimedLogRecord> result;
    // A record exactly at the given moment is included.
    for (const auto& record : state.records)
        if (!(dateOf(record.time).secondsSinceReferenceDate < since.secondsSinceReferenceDate))
            result.push_back(record);
    return result;
}

std::vector<platform::TimedLogRecord> ProcessLogHistory::records(Date since) const {
    return recent(*state_, since);
}

DiagnosticsLogSource ProcessLogHistory::source() const {
    // The lambda owns a share of the state, which keeps the ring alive as long as the source.
    return {"current process", [state = state_](Date since) { return recent(*state, since); }};
}

std::optional<std::filesystem::path> exportLogs(const LogExportSources& sources, long maxLines, long maxBytes,
                                                double window) {
    // The same moment ends the window, stands in the header and dates the file name. Capturing
    // comes before the dialog, so a user is not asked for a place when no log could be read.
    const Date now = sources.clock->now();
    const auto capture = captureRecentLogs(sources.sources, now, maxLines, maxBytes, window);
    const std::string text = logExportText(sources.version, now, capture);
    return saveDiagnostics(sources.chooser,
                           {"Export Wharfside Logs",
                            "Wharfside-logs-" + diagnosticsFileDateStamp(now) + ".log",
                            {"Log files (*.log)", "Text files (*.txt)"}},
                           text, sources.access);
}

}  // namespace wharfside
