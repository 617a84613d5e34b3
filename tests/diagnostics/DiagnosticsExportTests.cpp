/*
 * Tests the diagnostics exports from the settings page down to the bytes on disk. The model and
 * view tests feed in small actions that return a path, return nothing or throw, and check the
 * phase and text of the matching row. The file, dock, screen and log tests build reports from
 * fixed dates, sample data and temporary folders, then compare the text, the parsed JSON or the
 * saved file. Dialogs, clocks and most log sources are passed in as callables or objects, so a
 * test can count the questions asked and choose the answers. Failures are compared by their error
 * code through one shared helper.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/AllDocksDiagnostics.h"
#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/LogExport.h"
#include "diagnostics/ScreenDiagnostics.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "ui/settings/DiagnosticsSettingsView.h"

namespace wharfside {
namespace {

using Code = DiagnosticsExportError::Code;

// Only builds the path and creates nothing. The folder is deleted together with the QTemporaryDir,
// so that object must outlive each use of the path.
std::filesystem::path tempPath(const QTemporaryDir& dir, const std::string& name) {
    return std::filesystem::path(dir.path().toStdString()) / name;
}

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened reads as an empty
// string, so use exists() to tell a missing file from an empty one.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at line feeds and keeps blank lines between others, but a final line feed adds no empty
// last entry: "A\n\nB\n" gives "A", "", "B". Tests rely on this when they address header lines by
// index.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Runs the action and gives the code of the DiagnosticsExportError it threw, or nullopt when it
// threw nothing. An exception of another type passes through and fails the calling test, so it
// cannot be mistaken for success.
template <class Action>
std::optional<Code> exportErrorOf(Action&& action) {
    try {
        action();
    } catch (const DiagnosticsExportError& error) {
        return error.code();
    }
    return std::nullopt;
}

// ---- The page's model and its messages ----

TEST(DiagnosticsExportModel, EachRowKeepsItsOwnOutcome) {
    // The docks action captures this by reference, so changing it later changes the outcome of the
    // next run without building a new model.
    std::optional<std::filesystem::path> next = "/tmp/report.txt";
    int logsCalls = 0;
    // The actions stand in the order docks, screens, logs. The empty third one is a row that has
    // nothing to run.
    DiagnosticsExportModel model({[&] { return next; },
                                  [] () -> std::optional<std::filesystem::path> {
                                      throw DiagnosticsExportError(Code::fileWriteFailed);
                                  },
                                  {}});
    model.runAllDocksExport();
    EXPECT_EQ(model.docksPhase(), (DiagnosticsExportPhase{DiagnosticsExportPhase::Saved{"/tmp/report.txt"}}));
    // The exception does not leave the model: it ends up in the row's phase, and the status text
    // puts "Export failed: " before the message.
    model.runScreensExport();
    EXPECT_EQ(diagnosticsStatusText(model.screensPhase()).toStdString(),
              "Export failed: Wharfside could not save the diagnostics file. Choose another folder and try again.");
    // A run without an action, and a cancel after a success, leave their rows idle.
    model.runLogsExport();
    EXPECT_EQ(model.logsPhase(), DiagnosticsExportPhase{});
    EXPECT_EQ(logsCalls, 0);
    // An action that returns no path means the user cancelled. The row then drops its earlier
    // Saved phase and returns to the default one, which has no status text.
    next.reset();
    model.runAllDocksExport();
    EXPECT_EQ(model.docksPhase(), DiagnosticsExportPhase{});
    EXPECT_TRUE(diagnosticsStatusText(model.docksPhase()).isEmpty());
    // The screens row still shows its failure after the other two rows have run, so a run must
    // touch no phase but its own.
    EXPECT_TRUE(std::holds_alternative<DiagnosticsExportPhase::Failed>(model.screensPhase().value));
}

TEST(DiagnosticsExportModel, MessagesSkipPlaceholderTexts) {
    const std::string fallback = kDiagnosticsFallbackMessage;
    struct Case {
        ErrorTexts texts;
        std::string message;
    };
    // The three texts are tried in order and the first usable one wins, trimmed. In the third case
    // the first is blank and the second starts with "nil", so "  Disk is full \n" gives "Disk is
    // full". The first two cases differ in the apostrophe, curly and straight, and both count as
    // placeholders. The fourth shows that later texts do not matter once the first is usable.
    const Case cases[] = {
        {{std::nullopt, "The operation couldn\u2019t be completed. (Foundation error 4.)",
          "Error Domain=NSCocoaErrorDomain Code=4"},
         fallback},
        {{std::nullopt, "The operation couldn't be completed. (x)", "Optional(x)"}, fallback},
        {{"  \n", "nilError happened", "  Disk is full \n"}, "Disk is full"},
        {{" Own sentence.\n", "general", "textual"}, "Own sentence."},
        {{std::nullopt, std::nullopt, std::nullopt}, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(diagnosticsErrorMessage(c.texts), c.message);
    EXPECT_EQ(fallback.find("macOS"), std::string::npos);
    // An error of another kind than the standard ones still gives the fallback.
    EXPECT_EQ(diagnosticsErrorMessage(std::make_exception_ptr(42)), fallback);
    // For a standard exception the what() text is used, trimmed in the same way.
    EXPECT_EQ(diagnosticsErrorMessage(std::make_exception_ptr(std::runtime_error("  No space left  "))),
              "No space left");
}

TEST(DiagnosticsSettingsView, RowsFollowTheirActionsAndOutcomes) {
    // Only the docks action is given. A row without an action still has its button and label, but
    // the button stays disabled.
    DiagnosticsSettingsView view({[] { return std::optional<std::filesystem::path>("/home/u/a.txt"); }, {}, {}});
    const auto& docks = view.exportRow("Dock diagnostics");
    const auto& logs = view.exportRow("Logs");
    ASSERT_TRUE(docks.button && logs.button);
    EXPECT_TRUE(docks.button->isEnabled());
    EXPECT_EQ(docks.button->text(), QString::fromUtf8("Export All Dock Diagnostics\u2026"));
    EXPECT_FALSE(logs.button->isEnabled());
    EXPECT_EQ(logs.button->text(), QString::fromUtf8("Export Logs\u2026"));
    // The view is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the widget itself was hidden, which is what the row controls.
    EXPECT_TRUE(docks.status->isHidden());
    // click() runs the action before it returns, so the outcome can be read straight away without
    // an event loop.
    docks.button->click();
    EXPECT_FALSE(docks.status->isHidden());
    EXPECT_EQ(docks.statusText->text(), "Saved to /home/u/a.txt");
    EXPECT_EQ(docks.statusText->accessibleName(), "Export saved to /home/u/a.txt");
    EXPECT_TRUE(view.exportRow("Screen diagnostics").status->isHidden());
}

// ---- Shared values and the write ----

TEST(DiagnosticsFiles, VersionAndTimeStamps) {
    // A missing version or build number is replaced by "?", each on its own, so the form "version
    // (build)" stays the same.
    EXPECT_EQ(diagnosticsAppVersion("2.1", std::nullopt), "2.1 (?)");
    EXPECT_EQ(diagnosticsAppVersion(std::nullopt, std::nullopt), "? (?)");
    EXPECT_EQ(diagnosticsAppVersion("4.2.1", "4210"), "4.2.1 (4210)");
    const Date date = *Date::parseIso8601("2026-01-31T08:15:30Z");
    // The fraction has three digits even when it is zero: 0.25 s gives ".250" and a whole second
    // gives ".000".
    EXPECT_EQ(diagnosticsTimestamp(date.addingSeconds(0.25)), "2026-01-31T08:15:30.250Z");
    EXPECT_EQ(diagnosticsTimestamp(date), "2026-01-31T08:15:30.000Z");
    // The pattern admits the neighbouring days, so the check does not depend on the machine's time
    // zone: at UTC-12 this instant still falls on January 30.
    EXPECT_TRUE(std::regex_match(diagnosticsFileDateStamp(date), std::regex(R"(2026-01-3[01]|2026-02-01)")));
}

TEST(DiagnosticsFiles, WriteIsVerifiedByteForByte) {
    QTemporaryDir dir;
    const auto file = tempPath(dir, "out.txt");
    writeDiagnosticsFile("caf\xc3\xa9\n", file);
    EXPECT_EQ(readAll(file), "caf\xc3\xa9\n");

    // The byte 0xff never occurs in valid UTF-8. The text is rejected before the file is touched,
    // which is why the earlier content is still there afterwards.
    EXPECT_EQ(exportErrorOf([&] { writeDiagnosticsFile("bad \xff byte", file); }), Code::reportEncodingFailed);
    EXPECT_EQ(readAll(file), "caf\xc3\xa9\n");
    // Missing parent folders are not created; the write fails instead.
    EXPECT_EQ(exportErrorOf([&] { writeDiagnosticsFile("x", tempPath(dir, "missing/folder/out.txt")); }),
              Code::fileWriteFailed);

    // Another writer changes the file between the write and the read-back: the file stays.
    auto access = DiagnosticsFileAccess::standard();
    // Keeps the standard write before the member is replaced. The wrapper holds its own copy, as
    // calling access.write from inside it would call the wrapper again.
    const auto write = access.write;
    access.write = [write](const std::filesystem::path& path, std::string_view text) {
        write(path, text);
        std::ofstream(path, std::ios::app) << "tampered";
    };
    EXPECT_EQ(exportErrorOf([&] { writeDiagnosticsFile("report", file, access); }), Code::fileVerificationFailed);
    EXPECT_EQ(readAll(file), "reporttampered");
}

// ---- All docks ----

TEST(AllDocksDiagnostics, ReportLayout) {
    const Date at = *Date::parseIso8601("2026-01-31T08:15:30Z");
    // With no docks the body is a placeholder line, so the report never ends at the bare header.
    EXPECT_EQ(allDocksReportText("2.1 (?)", at, {}),
              "Wharfside All Dock Diagnostics\nVersion: 2.1 (?)\nExported: 2026-01-31T08:15:30.000Z\n"
              "Dock Count: 0\n----\n(no docks currently exist)\n");
    EXPECT_EQ(allDocksReportText("v", at, {"A\nB"}),
              "Wharfside All Dock Diagnostics\nVersion: v\nExported: 2026-01-31T08:15:30.000Z\nDock Count: 1\n----\nA\nB\n");
    // The separator stands only between docks, with a blank line on either side; there is none
    // before the first or after the last.
    const auto three = allDocksReportText("v", at, {"A", "B", "C"});
    EXPECT_NE(three.find("----\nA\n\n========================================\n\nB\n\n"
                         "========================================\n\nC\n"),
              std::string::npos);
}

TEST(AllDocksDiagnostics, ExportLeavesOutDocksThatVanishedAndSavesWhereChosen) {
    QTemporaryDir dir;
    const auto file = tempPath(dir, "all.txt");
    platform::sim::ManualClock clock(*Date::parseIso8601("2026-03-14T09:26:53Z"));
    std::vector<DiagnosticsSaveRequest> asked;
    std::optional<std::filesystem::path> choice = file;
    AllDocksDiagnosticsSources sources;
    // Three ids, of which the nil one plays the dock that vanished: it is listed, but its summary
    // comes back empty.
    sources.docks = [] { return std::optional<std::vector<Uuid>>({Uuid::generate(), Uuid(), Uuid::generate()}); };
    sources.troubleshootingSummary = [](const Uuid& id) -> std::optional<std::string> {
        if (id.isNil()) return std::nullopt;
        return "Wharfside Settings Summary";
    };
    sources.version = "2.1 (?)";
    sources.clock = &clock;
    sources.chooser = [&](const DiagnosticsSaveRequest& request) {
        // Recording each request lets the test count the dialogs as well as check their title and
        // proposed name.
        asked.push_back(request);
        return choice;
    };
    EXPECT_EQ(exportAllDocksDiagnostics(sources), file);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Export All Dock Diagnostics");
    // The day may be 13, 14 or 15, again to allow for the local time zone.
    EXPECT_TRUE(std::regex_match(asked[0].proposedName,
                                 std::regex(R"(Wharfside-all-docks-diagnostics-2026-03-1[345]\.txt)")));
    const auto lines = linesOf(readAll(file));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Wharfside All Dock Diagnostics");
    // The count is taken from the summaries obtained and not from the ids listed: three ids less
    // the nil one gives 2.
    EXPECT_EQ(lines[3], "Dock Count: 2");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Exported: .*\.\d{3}Z)")));

    // Cancelling writes nothing; without the application's state there is no dialog.
    std::filesystem::remove(file);
    choice.reset();
    EXPECT_EQ(exportAllDocksDiagnostics(sources), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    // An empty optional means the docks could not be determined and is an error. An empty list
    // would be a valid report of zero docks.
    sources.docks = [] { return std::optional<std::vector<Uuid>>(); };
    EXPECT_EQ(exportErrorOf([&] { exportAllDocksDiagnostics(sources); }), Code::appStateUnavailable);
    // The saved and the cancelled export asked once each; the third failed before it reached the
    // chooser.
    EXPECT_EQ(asked.size(), 2u);
}

// ---- Screens ----

ScreenDiagnosticsReport sampleReport() {
    ScreenDiagnosticsReport report;
    report.exportedAt = *Date::parseIso8601("2026-03-14T09:26:53Z");
    report.appVersion = "2.1 (?)";
    report.operatingSystemVersion = "Debian GNU/Linux 12 (bookworm), kernel 6.1";
    DisplayIdentitySnapshot screen;
    screen.stableID = "stable";
    screen.enhancedStableID = "enhanced/1";
    screen.uniqueName = "DP-1";
    screen.friendlyName = "Studio";
    screen.fingerprint = "edid-v1:abc";
    screen.fingerprintAliases = {"b", "a"};
    screen.alternateIDs = {"Studio"};
    screen.frame = {{0, 0}, {1920, 1080}};
    screen.visibleFrame = {{0, 0}, {1920, 1050.5}};
    screen.sourceConfidence = ScreenIdentityConfidence::authoritativeEDID;
    report.connectedScreens = {screen};
    ScreenIdentityRecord second;
    second.id = second.canonicalFingerprint = "heuristic-z";
    second.firstSeenAt = report.exportedAt;
    ScreenIdentityRecord first = second;
    first.id = first.canonicalFingerprint = "edid-v1:abc";
    // Stored in reverse: "edid-v1:abc" sorts before "heuristic-z", so the export has to reorder
    // the records for the registry checks to pass.
    report.registry = {second, first};
    ScreenAssignmentDiagnostic row;
    row.assignment.fingerprint = "edid-v1:abc";
    row.label = "Studio";
    row.status = ScreenAssignmentDiagnosticStatus::missing;
    report.docks = {{Uuid(), " \n", {row}}, {Uuid::generate(), "  Work  ", {}}};
    return report;
}

TEST(ScreenDiagnostics, JsonFormOfTheReport) {
    const auto text = screenDiagnosticsText(sampleReport());
    const Json json = parseJson(text);
    // Sorted keys at every level, no null anywhere.
    std::function<void(const Json&)> check = [&](const Json& value) {
        EXPECT_FALSE(value.is_null());
        if (value.is_object()) {
            std::string previous;
            for (const auto& [key, member] : value.items()) {
                // Starting from an empty string, each key must be strictly greater than the one
                // before, within its own object. The recursion gives nested objects a fresh start.
                EXPECT_LT(previous, key);
                previous = key;
                check(member);
            }
        } else if (value.is_array()) {
            for (const auto& member : value) check(member);
        }
    };
    check(json);
    EXPECT_EQ(json["schemaVersion"], 1);
    // The key keeps this name on Linux too, and carries whatever system description the report
    // holds.
    EXPECT_EQ(json["macOSVersion"], "Debian GNU/Linux 12 (bookworm), kernel 6.1");
    // Dates in this JSON have whole seconds, unlike the text reports, whose time stamps carry
    // milliseconds.
    EXPECT_EQ(json["exportedAt"], "2026-03-14T09:26:53Z");
    const auto& screen = json["connectedScreens"][0];
    // Values the sample leaves unset are omitted as keys; writing them as null would also break
    // the recursive check above.
    EXPECT_FALSE(screen.contains("runtimeID"));
    EXPECT_FALSE(screen.contains("topologyAnchor"));
    EXPECT_EQ(screen["fingerprintAliases"], Json({"a", "b"}));
    EXPECT_EQ(screen["sourceConfidence"], 100);
    // These checks look at the raw text because parsing hides the differences: line breaks inside
    // arrays, 1920 written without ".0", and a slash escaped as "\/".
    EXPECT_NE(text.find("[\n"), std::string::npos);
    EXPECT_NE(text.find("1920,"), std::string::npos);
    EXPECT_EQ(text.find("1920.0"), std::string::npos);
    EXPECT_NE(text.find("enhanced\\/1"), std::string::npos);
    EXPECT_EQ(json["registry"][0]["canonicalFingerprint"], "edid-v1:abc");
    EXPECT_EQ(json["registry"][1]["firstSeenAt"], "2026-03-14T09:26:53Z");
    EXPECT_EQ(json["docks"][0]["dockName"], "Unnamed Dock");
    EXPECT_EQ(json["docks"][1]["dockName"], "Work");
    // A dock without assignments still gets the key, with an empty array.
    EXPECT_EQ(json["docks"][1]["assignments"], Json::array());
    const auto& row = json["docks"][0]["assignments"][0];
    EXPECT_EQ(row["status"], "missing");
    EXPECT_FALSE(row.contains("reason"));
    EXPECT_FALSE(row.contains("detail"));
    EXPECT_EQ(json["docks"][0]["dockID"], "00000000-0000-0000-0000-000000000000");
}

TEST(ScreenDiagnostics, ANumberThatIsNotFiniteFailsBeforeAnyDialog) {
    auto report = sampleReport();
    // JSON has no form for NaN, so one such coordinate makes the whole report impossible to
    // encode.
    report.connectedScreens[0].frame.origin.x = std::nan("");
    int dialogs = 0;
    ScreenDiagnosticsSources sources;
    sources.report = [&](Date) { return std::optional(report); };
    sources.chooser = [&](const DiagnosticsSaveRequest&) {
        ++dialogs;
        return std::optional<std::filesystem::path>();
    };
    EXPECT_EQ(exportErrorOf([&] { exportScreenDiagnostics(sources); }), Code::reportEncodingFailed);
    // The report must be encoded before the chooser is called, so nobody picks a file for an
    // export that cannot succeed.
    EXPECT_EQ(dialogs, 0);
}

// ---- Logs ----

DiagnosticsLogLine line(double seconds, std::string level, std::string message,
                        std::string subsystem = "com.wharfSide", std::string category = "Test") {
    return {Date{seconds}, std::move(subsystem), std::move(level), std::move(category), std::move(message)};
}

TEST(LogExport, MergeDeduplicatesOrdersAndTrims) {
    const auto same = line(10, "info", "both");
    // The two limits are a number of lines and a number of bytes. The line found in both sources
    // is kept once, and its second copy does not count as omitted.
    auto merged = mergeLogLines({{same, line(5, "info", "old")}, {same}}, 10, 1 << 20);
    ASSERT_EQ(merged.lines.size(), 2u);
    EXPECT_EQ(merged.lines[1], same);
    EXPECT_EQ(merged.omittedLineCount, 0u);

    // At one instant the level name decides: "error" before "info".
    merged = mergeLogLines({{line(3, "info", "a"), line(3, "error", "z")}}, 10, 1 << 20);
    // The messages "a" and "z" would give the opposite order, so this shows that the level is
    // compared before the message.
    EXPECT_EQ(merged.lines[0].level, "error");

    std::vector<DiagnosticsLogLine> many;
    for (int i = 0; i < 12000; ++i) many.push_back(line(i, "info", std::to_string(i)));
    merged = mergeLogLines({many}, 10000, 5238784);
    // Trimming drops the oldest lines: of 12000, numbers 0 to 1999 go, so the first one kept is
    // "2000".
    EXPECT_EQ(merged.lines.size(), 10000u);
    EXPECT_EQ(merged.lines.front().message, "2000");
    EXPECT_EQ(merged.omittedLineCount, 2000u);

    // The newest line alone is over the byte limit: nothing is kept, an older short line neither.
    merged = mergeLogLines({{line(1, "info", "short"), line(2, "info", std::string(200, 'x'))}}, 10, 100);
    EXPECT_TRUE(merged.lines.empty());
    EXPECT_EQ(merged.omittedLineCount, 2u);
    // A limit of zero lines is allowed: it keeps nothing and counts each line as omitted.
    merged = mergeLogLines({{line(1, "info", "a")}}, 0, 100);
    EXPECT_TRUE(merged.lines.empty());
    EXPECT_EQ(merged.omittedLineCount, 1u);
}

TEST(LogExport, SubsystemsAndLevelNames) {
    std::vector<platform::TimedLogRecord> records;
    for (const char* subsystem : {"com.wharfSide", "com.wharfSide.performance", "com.wharfSideX",
                                  "com.yourcompany.Wharfside", "org.other"})
        records.push_back({std::chrono::system_clock::time_point{}, subsystem, "C", "info", "m"});
    std::vector<std::string> kept;
    for (const auto& l : logLines(records)) kept.push_back(l.subsystem);
    // A subsystem matches when it is equal or continues after a dot. "com.wharfSide.performance"
    // therefore stays, while "com.wharfSideX" only shares the first letters and is dropped.
    EXPECT_EQ(kept, (std::vector<std::string>{"com.wharfSide", "com.wharfSide.performance",
                                              "com.yourcompany.Wharfside"}));
    // A number without a name is shown as "level(n)", so unknown levels stay visible in the
    // export.
    EXPECT_EQ(diagnosticsLevelName(7), "level(7)");
    EXPECT_EQ(diagnosticsLevelName(0), "undefined");
    EXPECT_EQ(diagnosticsLevelName(3), "notice");
}

TEST(LogExport, CaptureReadsTheFileAndThisRunOnce) {
    QTemporaryDir dir;
    const auto folder = std::filesystem::path(dir.path().toStdString());
    // Cut to whole milliseconds, because the shared record must come back from the log file equal
    // to the one in memory. A finer fraction lost in the text would make them two different lines.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    platform::TimedLogRecord shared{now, "com.yourcompany.Wharfside", "AppDelegate", "info", "two\nlines"};
    // Six hours are 21600 seconds, outside the window of 18000 seconds passed to the capture
    // below.
    platform::TimedLogRecord old{now - std::chrono::hours(6), "com.wharfSide", "Old", "info", "too old"};
    platform::TimedLogRecord other{now, "com.wharfSideX", "X", "info", "not ours"};
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Its last line is no record and must be skipped without failing the source.
    std::ofstream(folder / "wharfside.log") << platform::logFileLine(old) << "\n"
                                            << platform::logFileLine(shared) << "\n"
                                            << platform::logFileLine(other) << "\nnot a record\n";
    const DiagnosticsLogSource process{"current process", [&](Date) { return std::vector{shared}; }};
    const Date exportTime = Date::fromUnixSeconds(
        std::chrono::duration<double>(now.time_since_epoch()).count());
    auto capture = captureRecentLogs({logFileHistorySource(folder), process}, exportTime, 10000, 5238784, 18000);
    EXPECT_EQ(capture.sourceNames, (std::vector<std::string>{"system history", "current process"}));
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].message, "two\nlines");
    // Lines outside the time window or from other subsystems are not counted as omitted; the count
    // is for lines dropped by the limits.
    EXPECT_EQ(capture.omittedLineCount, 0u);
    const auto text = logExportText("v", exportTime, capture);
    // A message keeps its line break in the export.
    const auto lines = linesOf(text);
    // Ten header lines, at index 0 to 9, plus two for the one message that contains a line break.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[11], "lines");
    EXPECT_EQ(lines[5], "Sources: system history, current process");
    EXPECT_EQ(lines[6], "Source Failures: none");
    EXPECT_EQ(lines[8], "Oldest Entries Omitted: 0");
    EXPECT_NE(lines[10].find("[info] [com.yourcompany.Wharfside] [AppDelegate] two"), std::string::npos);

    // Without the log file only this run is read; with neither the export fails.
    std::filesystem::remove(folder / "wharfside.log");
    capture = captureRecentLogs({logFileHistorySource(folder), process}, exportTime, 10, 1000, 18000);
    // One failing source is only noted by name as long as another can be read; the capture throws
    // when none is left.
    EXPECT_EQ(capture.sourceFailures, std::vector<std::string>{"system history"});
    EXPECT_EQ(linesOf(logExportText("v", exportTime, capture))[6], "Source Failures: system history");
    EXPECT_EQ(exportErrorOf([&] { captureRecentLogs({logFileHistorySource(folder)}, exportTime, 10, 10, 1); }),
              Code::logStoreUnavailable);
    EXPECT_EQ(linesOf(logExportText("v", exportTime, DiagnosticsLogCapture{}))[10],
              "(no Wharfside log entries available in the requested window)");
}

TEST(LogExport, ARecordOfThisRunIsReadOnceFromTheFileAndTheProcess) {
    QTemporaryDir dir;
    const auto folder = std::filesystem::path(dir.path().toStdString());
    // Created before anything is logged, and file logging starts before the first record too, so
    // the same record can reach both sources.
    ProcessLogHistory history;
    platform::Log::startFileLogging(folder);
    platform::Log("com.yourcompany.Wharfside", "AppDelegate").info("exported once\nwith a second line");
    platform::Log("com.wharfSideX", "Other").info("not ours");
    const auto capture = captureRecentLogs({logFileHistorySource(folder), history.source()},
                                           platform::Clock::system().now(), 10000, 5238784, 18000);
    std::vector<std::string> messages;
    // Other code in this process may log as well, so only the test's two categories are compared.
    // "Other" is included so that a record of the foreign subsystem would show up as an extra
    // message.
    for (const auto& l : capture.lines)
        if (l.category == "AppDelegate" || l.category == "Other") messages.push_back(l.message);
    // One entry with its line break intact: the copy read from the file must equal the one in
    // memory, or the message would appear twice.
    EXPECT_EQ(messages, std::vector<std::string>{"exported once\nwith a second line"});
    EXPECT_EQ(capture.omittedLineCount, 0u);
    EXPECT_TRUE(capture.sourceFailures.empty());
}

}  // namespace
}  // namespace wharfside
