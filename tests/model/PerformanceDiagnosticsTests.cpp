/*
 * Checks the diagnostics switch, the text and sampling of the log lines, and the crash reports
 * written when the process dies. The switch and the occurrence counts belong to the whole process,
 * so tests use event names of their own, and those that need the switch off run in a newly started
 * process. Reporting tests capture the log, make calls and compare whole lines. Crash tests
 * install the reporter and die in a child process; the parent then reads the report from a folder
 * that both find through XDG_DATA_HOME.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DockStateTestSupport.h"
#include "ModelTestSupport.h"
#include "model/CrashSymbols.h"
#include "model/DockState.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Applications.h"
#include "platform/Geometry.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

namespace PD = PerformanceDiagnostics;
using platform::LogCapture;
using testing::readText;
using testing::TempFolder;

// The switch is read once per process: these tests run with it on, and the ones about it being
// off (or about how it is read) run in a fresh process of their own.
const bool switchedOnForThisProgram = [] {
    ::setenv("WHARFSIDE_PERF_DIAGNOSTICS", "1", 1);
    // The value carries nothing; the variable exists so that its initializer runs before main and
    // thus before a test can ask for the switch. It runs again in each freshly started copy, so a
    // test there has to change the environment before its first diagnostics call.
    return true;
}();

// Badge trace lines go to another subsystem and therefore stay out of this list.
std::vector<std::string> diagnosticsLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.subsystem == "com.wharfSide.performance" && record.category == "Diagnostics")
            lines.push_back(record.message);
    return lines;
}

// The count= of each line, in order.
std::vector<long> counts(const std::vector<std::string>& lines) {
    std::vector<long> result;
    // The leading space ties the match to the start of a field, so a key that merely ends in
    // "count" is not taken. Lines without the field add nothing to the result.
    static const std::regex count(" count=([0-9]+)");
    for (const auto& line : lines)
        if (std::smatch m; std::regex_search(line, m, count)) result.push_back(std::stol(m[1]));
    return result;
}

// Runs the statement in a newly started copy of this program (not a fork), so that nothing this
// process has read or installed is carried over.
void inFreshProcess(const std::function<void()>& statement, int expectedCode,
                    const char* expectedOutput = "") {
    // In this style the child starts the program anew and runs the test up to the statement, where
    // the fast style would fork and inherit the switch as already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(statement(), ::testing::ExitedWithCode(expectedCode), expectedOutput);
}

TEST(PerformanceSwitch, EnvironmentDecidesAloneAndTheStoredKeyOtherwise) {
    struct Case {
        const char* environment;
        std::optional<bool> stored;
        bool on;
    };
    // A variable that is present decides even when it is empty, which means off despite a stored
    // true. The accepted words ignore case but not spaces, so " on" is off. The stored value
    // counts when the variable is absent, and with neither the switch is off.
    const Case cases[] = {
        {"TRUE", std::nullopt, true},
        {"Yes", false, true},
        {"ON", std::nullopt, true},
        {"1", false, true},
        {"0", true, false},
        {"false", true, false},
        {"no", true, false},
        {"", true, false},
        {" on", true, false},
        {"on ", true, false},
        {nullptr, true, true},
        {nullptr, false, false},
        {nullptr, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PD::computeEnabled(c.environment, c.stored), c.on)
            << (c.environment ? c.environment : "(absent)") << " stored " << c.stored.value_or(false);
}

TEST(PerformanceSwitch, TheStoredKeyAloneTurnsItOnAndLaterChangesAreNotSeen) {
    inFreshProcess(
        [] {
            ::unsetenv("WHARFSIDE_PERF_DIAGNOSTICS");
            auto& defaults = platform::UserDefaults::standard();
            defaults.set("WharfsidePerformanceDiagnosticsEnabled", true);
            // The first call fixes the answer for the process. Afterwards both sources are turned
            // to off, and the second call must still say on.
            const bool first = PD::isEnabled();
            defaults.set("WharfsidePerformanceDiagnosticsEnabled", false);
            ::setenv("WHARFSIDE_PERF_DIAGNOSTICS", "0", 1);
            const bool later = PD::isEnabled();
            // The standard defaults outlive this process, so the key is taken out again before
            // leaving.
            defaults.remove("WharfsidePerformanceDiagnosticsEnabled");
            // A failed expectation in the child would not reach the parent, so the outcome travels
            // as the exit code.
            std::exit(first && later ? 0 : 1);
        },
        0);
}

TEST(PerformanceSwitch, OffBuildsNoDetailsCountsNothingButStillTracesBadges) {
    inFreshProcess(
        [] {
            ::setenv("WHARFSIDE_PERF_DIAGNOSTICS", "0", 1);
            LogCapture log;
            // Counts how often the details are built, which can be costly and must not happen
            // while the switch is off.
            int produced = 0;
            const PD::Details producer = [&produced] {
                ++produced;
                return std::string("x=1");
            };
            // With an interval of 1 each of these calls would write a line if the switch were on,
            // so silence here comes from the switch and not from sampling.
            for (int i = 0; i < 100; ++i) {
                PD::logCount("off.counted", "Test", 1, producer);
                PD::recordDuration("off.timed", "Test", 1, 0.5, producer);
                PD::logEvent("off.plain", "Test", producer);
            }
            // The badge trace does not depend on the switch, so this must be the single record.
            PD::logBadgeFlow("S", {{"b", "2"}, {"a", "1"}});
            const auto records = log.records();
            const bool onlyTheBadgeFlow = records.size() == 1 && records[0].category == "BadgeFlow" &&
                                          records[0].subsystem == "com.wharfSide" &&
                                          records[0].message == "[BadgeFlow] S a=1 b=2";
            std::exit(produced == 0 && onlyTheBadgeFlow ? 0 : 1);
        },
        0);
}

TEST(PerformanceDiagnostics, LineFormatsOfTheThreeKinds) {
    LogCapture log;
    PD::logEvent("plain.without", "Test", {});
    PD::logEvent("plain.with", "Test", [] { return std::string("a=1 b=2"); });
    PD::logCount("counted.once", "Test", 10, [] { return std::string("k=v"); });
    for (const double seconds : {0.010, 0.030, 0.020})
        PD::recordDuration("timed.three", "Test", 1, seconds, [] { return std::string("d=1"); });
    // An event without details still ends in a space. The timed lines carry running statistics:
    // after 10, 30 and 20 ms the averages are 10, (10+30)/2 = 20 and (10+30+20)/3 = 20, while the
    // maximum stays at 30.
    EXPECT_EQ(diagnosticsLines(log),
              (std::vector<std::string>{
                  "[Test] plain.without ",
                  "[Test] plain.with a=1 b=2",
                  "[Test] counted.once count=1 k=v",
                  "[Test] timed.three count=1 latestMs=10.000000 avgMs=10.000000 maxMs=10.000000 d=1",
                  "[Test] timed.three count=2 latestMs=30.000000 avgMs=20.000000 maxMs=30.000000 d=1",
                  "[Test] timed.three count=3 latestMs=20.000000 avgMs=20.000000 maxMs=30.000000 d=1",
              }));
    for (const auto& record : log.records()) {
        if (record.category == "Diagnostics") {
            // Diagnostics are written at info level, below the notice level of the badge trace.
            EXPECT_EQ(record.level, platform::LogLevel::info);
        }
    }
}

TEST(PerformanceDiagnostics, SamplingWritesTheFirstOccurrenceAndEveryMultiple) {
    struct Case {
        const char* event;
        std::int64_t every;
        int reports;
        std::vector<long> written;
    };
    // With an interval of 10, 25 reports write occurrences 1, 10 and 20. An interval of zero or
    // less acts like 1 and must not lead to a division by zero.
    const Case cases[] = {
        {"sampled.ten", 10, 25, {1, 10, 20}},
        {"sampled.one", 1, 3, {1, 2, 3}},
        {"sampled.zero", 0, 3, {1, 2, 3}},
        {"sampled.negative", -5, 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        int produced = 0;
        for (int i = 0; i < c.reports; ++i)
            PD::logCount(c.event, "Test", c.every, [&produced] {
                ++produced;
                return std::string();
            });
        EXPECT_EQ(counts(diagnosticsLines(log)), c.written) << c.event;
        // The details are built for written lines alone: 3 times for the 25 reports of the first
        // case.
        EXPECT_EQ(produced, static_cast<int>(c.written.size())) << c.event;
    }
    // Timed events sample the same way, and the skipped occurrences still count in the statistics.
    LogCapture log;
    // The third duration writes no line but still enters the average: (1+2+3+4)/4 = 2.5 ms at the
    // fourth.
    for (int i = 1; i <= 4; ++i) PD::recordDuration("sampled.timed", "Test", 2, i * 0.001, {});
    EXPECT_EQ(diagnosticsLines(log),
              (std::vector<std::string>{
                  "[Test] sampled.timed count=1 latestMs=1.000000 avgMs=1.000000 maxMs=1.000000 ",
                  "[Test] sampled.timed count=2 latestMs=2.000000 avgMs=1.500000 maxMs=2.000000 ",
                  "[Test] sampled.timed count=4 latestMs=4.000000 avgMs=2.500000 maxMs=4.000000 ",
              }));
}

TEST(PerformanceDiagnostics, ConcurrentReportersWriteOneLinePerMultiple) {
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            // Eight threads times 1000 calls make 8000 occurrences of one event. A lost or doubled
            // count would leave out or repeat a multiple of 50.
            for (int i = 0; i < 1000; ++i) PD::logCount("concurrent.count", "Test", 50, {});
        });
    for (auto& thread : threads) thread.join();
    auto written = counts(diagnosticsLines(log));
    // Counting and writing need not happen in the same order across threads, so the lines are
    // compared as a sorted set of counts.
    std::sort(written.begin(), written.end());
    std::vector<long> expected{1};
    for (long n = 50; n <= 8000; n += 50) expected.push_back(n);
    EXPECT_EQ(written, expected);
}

TEST(PerformanceDiagnostics, ValueTexts) {
    // Whole numbers keep one decimal place, and other values get enough digits to be read back
    // exactly, as the sum of 0.1 and 0.2 shows.
    const std::pair<double, const char*> doubles[] = {
        {0.25, "0.25"},   {1.0, "1.0"}, {3.5, "3.5"},
        {-52.0, "-52.0"}, {0.0, "0.0"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, text] : doubles) EXPECT_EQ(PD::doubleText(value), text);
    // Lists are sorted before they are written, so equal sets give equal text.
    EXPECT_EQ(PD::listText({7, 3}), "[3, 7]");
    EXPECT_EQ(PD::listText({}), "[]");
    EXPECT_EQ(PD::pointText({0, -52}), "(0.0, -52.0)");
    EXPECT_EQ(PD::edgeText(std::nullopt), "nil");
    EXPECT_EQ(PD::edgeText(DockEdge::bottom), "Optional(Wharfside.DockEdge.bottom)");
    EXPECT_EQ(PD::optionalText(std::nullopt), "nil");
    const auto id = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    ASSERT_TRUE(id);
    EXPECT_EQ(PD::uuidText(*id), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST(PerformanceEvents, CatalogueLines) {
    // The state keeps the dock alive; the reference and the lambdas below are valid as long as it
    // is.
    const auto state = testing::makeDockState();
    DockState& dock = *state;
    const Uuid id = dock.id();
    dock.setAutohideEnabled(true);
    dock.setHotkeyAutoHideDelay(1.5);
    dock.setAutohideRevealDelay(0.25);
    platform::RunningApplication app;
    app.pid = 42;
    app.name = "Editor";
    // Left without a name to show that lines then say Unknown.
    platform::RunningApplication nameless;
    nameless.pid = 7;

    struct Case {
        std::function<void()> report;
        std::string line;
    };
    const std::string d = id.toString();
    // The counted and timed events here expect count=1, so each must be reported for the first
    // time in this process. Another report of the same event elsewhere in the program would change
    // these lines.
    const Case cases[] = {
        {[&] {
             PD::logSpaceSwitch(app, 812, {7, 3}, std::nullopt);
         },
         "[Activation] activation.spaceSwitch pid=42 app=Editor window=812 targetSpaces=[3, 7] "
         "currentSpace=nil "
         "selected=nil switched=false reason=noSwitchNeededOrNoTargetSpace"},
        {[&] { PD::logSpaceSwitchResult(nameless, 5, {}); },
         "[Activation] activation.spaceSwitch pid=7 app=Unknown window=5 targetSpaces=[] currentSpace=nil "
         "selected=nil switched=false reason=noTargetScreen"},
        {[&] { PD::logActivationAXError(0, -25204); },
         "[Activation] activation.axWindowsAttributeError pid=unknown axError=-25204"},
        {[&] { PD::logFocusedAnyWindow(app, 3, std::nullopt); },
         "[Activation] activation.focusedAnyWindow pid=42 requested=3 raised=nil"},
        {[&] {
             // Durations are passed in seconds and written in milliseconds, so 0.5 becomes 500.
             // Delays and intervals in other lines stay in seconds.
             PD::logAutohideAnimation("catalogue.animation", dock, 4, {0, -52}, 0.5);
         },
         "[Autohide] catalogue.animation count=1 latestMs=500.000000 avgMs=500.000000 maxMs=500.000000 "
         "dock=" +
             d + " generation=4 edge=nil offset=(0.0, -52.0)"},
        {[&] { PD::logAutohideVisibilityRequest("visibility.showRequested", dock, 9); },
         "[Autohide] visibility.showRequested dock=" + d + " generation=9"},
        {[&] { PD::logAutohideCompletion("hide.completionSkipped", 2); },
         "[Autohide] hide.completionSkipped generation=2"},
        {[&] { PD::logBackupPollingTick(dock); },
         "[MouseTracking] backupPolling.tick count=1 dock=" + d +
             " autohide=true autoHidden=false hover=false hotkeyDelay=1.5"},
        {[&] { PD::logBackupPollingEvent("backupPolling.start", nullptr, 0.25); },
         "[MouseTracking] backupPolling.start dock=unknown interval=0.25"},
        {[&] { PD::logMouseTrackingEvent("fixedRevealTimer.cancel", &dock); },
         "[MouseTracking] fixedRevealTimer.cancel dock=" + d},
        {[&] { PD::logFixedRevealTimerStart(dock); },
         "[MouseTracking] fixedRevealTimer.start dock=" + d + " delay=0.25"},
        {[&] { PD::logBadgeObservationStart(3, 2.5); },
         "[Badges] observation.start bundleIds=3 interval=2.5"},
        {[&] { PD::logBadgePollCycle(3, 2, true, 0.002); },
         "[Badges] poll.cycle count=1 latestMs=2.000000 avgMs=2.000000 maxMs=2.000000 bundleIds=3 results=2 "
         "changed=true"},
        {[&] { PD::logPreviewAXObserverCreated(42, nameless, 2); },
         "[PreviewCache] axObserver.created pid=42 app=Unknown totalObservers=2"},
        {[&] { PD::logLiveDockRefresh("refresh.coalesced", "Running Apps"); },
         "[LiveDock] refresh.coalesced count=1 mode=Running Apps"},
    };
    for (const auto& c : cases) {
        // A capture for each case, so that the comparison also proves that one call writes exactly
        // one line.
        LogCapture log;
        c.report();
        EXPECT_EQ(diagnosticsLines(log), std::vector<std::string>{c.line});
    }
}

TEST(PerformanceEvents, IntervalsAndSharedCounters) {
    LogCapture log;
    // The interval of this event is 20, so 45 calls write occurrences 1, 20 and 40.
    for (int i = 0; i < 45; ++i) PD::logLSAppInfoFallback(true);
    EXPECT_EQ(counts(diagnosticsLines(log)), (std::vector<long>{1, 20, 40}));
    EXPECT_EQ(diagnosticsLines(log).front(), "[Badges] fallback.cache.hit count=1 result=badge");

    LogCapture skipped;
    // The same event name is counted separately for each category: PreviewCache starts again at 1
    // after 120 DockSpace occurrences. With an interval of 50, its second and third calls write
    // nothing.
    for (int i = 0; i < 120; ++i) PD::logAXNotificationRegistrationSkipped(9, "AXWindowCreated", "DockSpace");
    for (int i = 0; i < 3; ++i)
        PD::logAXNotificationRegistrationSkipped(9, "AXWindowCreated", "PreviewCache");
    EXPECT_EQ(
        diagnosticsLines(skipped),
        (std::vector<std::string>{
            "[DockSpace] axNotification.registrationSkipped count=1 pid=9 notification=AXWindowCreated",
            "[DockSpace] axNotification.registrationSkipped count=50 pid=9 notification=AXWindowCreated",
            "[DockSpace] axNotification.registrationSkipped count=100 pid=9 notification=AXWindowCreated",
            "[PreviewCache] axNotification.registrationSkipped count=1 pid=9 notification=AXWindowCreated",
        }));

    // The success and the failure of one fetch share its statistics.
    LogCapture fetch;
    PD::recordShareableRefreshFetch(2, 5, 0.004);
    PD::recordShareableRefreshFailure(0.002);
    const auto lines = diagnosticsLines(fetch);
    ASSERT_EQ(lines.size(), 1u);  // every 10: the failure is the second occurrence
    EXPECT_EQ(lines[0],
              "[PreviewCache] shareableRefresh.fetch count=1 latestMs=4.000000 avgMs=4.000000 maxMs=4.000000 "
              "success=true pids=2 windows=5");
    // Eight more failures bring the shared count to 10, the next one written. The average covers
    // the success as well: (4 + 9*2)/10 = 2.2 ms, and the maximum of 4 ms comes from it.
    for (int i = 0; i < 8; ++i) PD::recordShareableRefreshFailure(0.002);
    EXPECT_TRUE(
        fetch.mentions("shareableRefresh.fetch count=10 latestMs=2.000000 avgMs=2.200000 maxMs=4.000000 "
                       "success=false"));
}

// ---- The crash reporter, each case in a child process ----

struct ReportFile {
    std::vector<std::string> lines;
    bool endsWithLineFeed = false;
};

// Splits by hand so that empty lines are kept and an unfinished last line can be told from a
// finished one: "a\n\nb" gives a, an empty line and b, with endsWithLineFeed false.
ReportFile readReport(const std::filesystem::path& file) {
    ReportFile report;
    const std::string text = readText(file);
    report.endsWithLineFeed = !text.empty() && text.back() == '\n';
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            report.lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!text.empty() && !report.endsWithLineFeed) report.lines.push_back(line);
    return report;
}

void expectReport(const ReportFile& report, const std::string& name, const std::string& reason) {
    // Six header fields and the callStack line come before the frames, so 8 lines mean at least
    // one frame. A failure here leaves this function but not the calling test.
    ASSERT_GE(report.lines.size(), 8u);
    EXPECT_EQ(report.lines[0], "Wharfside uncaught exception");
    EXPECT_TRUE(std::regex_match(report.lines[1],
                                 std::regex("timestamp: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
        << report.lines[1];
    EXPECT_TRUE(report.lines[2].starts_with("os: ") && report.lines[2].size() > 4) << report.lines[2];
    EXPECT_EQ(report.lines[3], "name: " + name);
    EXPECT_EQ(report.lines[4], "reason: " + reason);
    EXPECT_EQ(report.lines[5], "userInfo: none");
    EXPECT_EQ(report.lines[6], "callStack:");
    // Blank lines among the frames would point to a frame that was written without text.
    for (std::size_t i = 7; i < report.lines.size(); ++i) EXPECT_FALSE(report.lines[i].empty()) << i;
    EXPECT_FALSE(report.endsWithLineFeed);
}

class CrashReporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A forked child shares this fixture's temporary path and environment, so the parent can
        // find the report it leaves. A child started anew would build a fixture with a folder of
        // its own.
        GTEST_FLAG_SET(death_test_style, "fast");
        // Copied into a string because setenv may invalidate the pointer that getenv returned. An
        // absent variable is kept apart from an empty one, so that TearDown can restore either.
        previous_ = std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME"))
                                                 : std::nullopt;
        // The support folder does not exist yet: the report makes it.
        ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
    }
    void TearDown() override {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::path reportFile() const {
        return temp.path() / "data" / "Wharfside" / "last-uncaught-exception.log";
    }

    TempFolder temp;

  private:
    std::optional<std::string> previous_;
};

// An exception that leaves a thread's function ends in std::terminate. Thrown directly in the
// death test statement, it would be caught by the test framework instead.
void throwOnAThread() {
    std::thread([] { throw std::runtime_error("boom"); }).join();
}

TEST_F(CrashReporterTest, UncaughtExceptionIsReportedBeforeTheEarlierTerminateHandlerRuns) {
    EXPECT_EXIT(
        {
            std::set_terminate([] {
                // This handler is set before the reporter is installed, so that the reporter finds
                // it and passes control on. The text and exit code 7 show that it ran.
                const char text[] = "earlier terminate handler ran\n";
                (void)!::write(STDERR_FILENO, text, sizeof text - 1);
                std::_Exit(7);
            });
            PD::installUncaughtExceptionReporter();
            throwOnAThread();
        },
        ::testing::ExitedWithCode(7), "earlier terminate handler ran");
    expectReport(readReport(reportFile()), "std::runtime_error", "boom");
}

TEST_F(CrashReporterTest, TheAbortAfterTerminateKeepsTheExceptionsReport) {
    EXPECT_EXIT(
        {
            ::signal(SIGABRT, SIG_DFL);
            PD::installUncaughtExceptionReporter();
            throwOnAThread();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The abort raises SIGABRT, which is itself a reported signal. The file must still name the
    // exception, because a second report would hide the cause of the crash.
    expectReport(readReport(reportFile()), "std::runtime_error", "boom");
}

TEST_F(CrashReporterTest, FatalSignalsAreReportedAndEndTheProcessByTheSignal) {
    const std::pair<int, const char*> fatal[] = {{SIGSEGV, "SIGSEGV"},
                                                 {SIGBUS, "SIGBUS"},
                                                 {SIGFPE, "SIGFPE"},
                                                 {SIGILL, "SIGILL"},
                                                 {SIGABRT, "SIGABRT"}};
    for (const auto& [number, name] : fatal) {
        // Without this the report of the previous signal could be read as the one expected now.
        std::filesystem::remove(reportFile());
        EXPECT_EXIT(
            {
                // The default disposition, whatever the sanitizers put there.
                ::signal(number, SIG_DFL);
                PD::installUncaughtExceptionReporter();
                ::raise(number);
            },
            ::testing::KilledBySignal(number), "")
            << name;
        // A signal brings no message, so its name stands in the name field and the reason is a
        // fixed text.
        expectReport(readReport(reportFile()), name, "<no reason>");
    }
}

TEST_F(CrashReporterTest, AnEarlierSignalHandlerRunsAfterTheReport) {
    const auto file = reportFile();
    // A signal handler is a plain function pointer and its lambda cannot capture, so the path has
    // static storage. It is filled in before the child starts, which leaves the handler nothing to
    // build.
    static std::string reportPath;
    reportPath = file.string();
    EXPECT_EXIT(
        {
            struct sigaction earlier {};
            earlier.sa_flags = SA_SIGINFO;
            earlier.sa_sigaction = [](int, siginfo_t*, void*) {
                // The report is there already when the earlier handler runs.
                const bool written = ::access(reportPath.c_str(), F_OK) == 0;
                // Exit code 9 means the report was already on disk and 10 that it was not, which
                // the parent would see as a failure.
                std::_Exit(written ? 9 : 10);
            };
            sigemptyset(&earlier.sa_mask);
            ::sigaction(SIGSEGV, &earlier, nullptr);
            PD::installUncaughtExceptionReporter();
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(9), "");
    expectReport(readReport(file), "SIGSEGV", "<no reason>");
}

TEST_F(CrashReporterTest, InstallsOnceAndSaysWhetherItChained) {
    // Two calls must leave exactly one log line. A second installation could otherwise take the
    // reporter itself for the earlier handler and chain to it.
    EXPECT_EXIT(
        {
            LogCapture log;
            PD::installUncaughtExceptionReporter();
            PD::installUncaughtExceptionReporter();
            const auto lines = log.messages("UncaughtException");
            std::_Exit(
                lines == std::vector<std::string>{"Uncaught exception reporter installed (chained=true)"}
                    ? 0
                    : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Never false: the compiler cannot see that the recursion has no end.
volatile bool keepRecursing = true;

int overflowTheStack(int depth) {
    // Being volatile, the padding keeps its 512 bytes in each frame, so the stack fills quickly.
    volatile char padding[512];
    padding[0] = static_cast<char>(depth);
    if (!keepRecursing) return padding[0];
    // Reading the padding after the call keeps this from being a tail call, which could be turned
    // into a loop that never overflows.
    return overflowTheStack(depth + 1) + padding[0];
}

// Takes away whatever alternate stack the thread was given (the sanitizers give theirs).
void withoutAnAlternateStack() {
    // This affects the calling thread alone, so it has to run on the thread under test.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
}

TEST_F(CrashReporterTest, AStackOverflowOnAWorkerThreadLeavesAReportNamingItsFunctions) {
    EXPECT_EXIT(
        {
            ::signal(SIGSEGV, SIG_DFL);
            PD::installUncaughtExceptionReporter();
            std::thread([] {
                withoutAnAlternateStack();
                // After an overflow the normal stack has no room for a signal handler, so it needs
                // an alternate one. Such stacks belong to a single thread, which is why the worker
                // asks for its own before it recurses.
                CrashSymbols::ensureThreadSignalStack();
                overflowTheStack(0);
            }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const auto report = readReport(reportFile());
    expectReport(report, "SIGSEGV", "<no reason>");
    // The frames name the function that overflowed, private to this file as it is.
    const auto named = std::count_if(report.lines.begin(), report.lines.end(), [](const std::string& line) {
        // A resolved frame holds both the function name and a hexadecimal offset into it; a bare
        // address would not count.
        return line.find("overflowTheStack") != std::string::npos && line.find("+0x") != std::string::npos;
    });
    // The recursion fills nearly the whole stack, so a report that listed just a few frames would
    // fail here.
    EXPECT_GT(named, 100) << (report.lines.size() > 8 ? report.lines[8] : std::string());
}

TEST(CrashSymbolsStacks, AThreadWithoutAnAlternateStackGetsItsOwnOnceAndOneWithAStackKeepsIt) {
    EXPECT_EXIT(
        {
            bool ok = true;
            std::thread([&ok] {
                withoutAnAlternateStack();
                CrashSymbols::ensureThreadSignalStack();
                stack_t given{};
                ::sigaltstack(nullptr, &given);
                // The stack must be enabled and hold at least 64 KiB. The flag ok needs no lock,
                // since each thread is joined before the next one starts.
                ok = ok && !(given.ss_flags & SS_DISABLE) && given.ss_size >= 64 * 1024;
                CrashSymbols::ensureThreadSignalStack();
                stack_t again{};
                ::sigaltstack(nullptr, &again);
                // The same address after the second call shows that the first stack was kept and
                // no other was set up.
                ok = ok && again.ss_sp == given.ss_sp;
            }).join();
            std::thread([&ok] {
                // Static storage keeps the buffer valid for as long as the system may use it as a
                // signal stack.
                static char theirs[128 * 1024];
                stack_t stack{};
                stack.ss_sp = theirs;
                stack.ss_size = sizeof theirs;
                ::sigaltstack(&stack, nullptr);
                CrashSymbols::ensureThreadSignalStack();
                stack_t after{};
                ::sigaltstack(nullptr, &after);
                // A thread that already has a stack keeps it, since whoever set it up still counts
                // on it.
                ok = ok && after.ss_sp == theirs;
                withoutAnAlternateStack();
            }).join();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CrashReporterTest, AReportReplacesTheLastOneWhole) {
    // The first report is the longer one, with 10 lines against 8, so a tail left from it would
    // show in the line count.
    PD::writeUncaughtExceptionLog("First", "a longer first reason", "{a = 1;}", "frame 1\nframe 2\nframe 3");
    PD::writeUncaughtExceptionLog("Second", "<no reason>", "nil", "frame");
    const auto report = readReport(reportFile());
    ASSERT_EQ(report.lines.size(), 8u);
    EXPECT_EQ(report.lines[3], "name: Second");
    EXPECT_EQ(report.lines[7], "frame");
    EXPECT_FALSE(report.endsWithLineFeed);
    // No temporary file may remain beside the finished report.
    EXPECT_FALSE(std::filesystem::exists(reportFile().string() + ".tmp"));
}

}  // namespace
}  // namespace wharfside
