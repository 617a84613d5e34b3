/*
 * Follows log lines from Log and from Qt's message handler to the places they end up: a LogCapture
 * in memory, wharfside.log, and the console. A capture sees what is written while it lives, at
 * whatever level, whereas the console has a level of its own. The log folder, the console settings
 * and the Qt handler are set by calls that belong to no one object and outlast a test, so tests
 * set what they depend on. Text from outside is escaped so that one record stays one line and can
 * be read back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QLoggingCategory>
#include <QtGlobal>
#include "TestSupport.h"

#include "platform/Log.h"
#include "platform/LogConsole.h"
#include "platform/LogFileFormat.h"

namespace wharfside::platform {
namespace {

std::vector<std::string> messages(const LogCapture& capture) {
    std::vector<std::string> result;
    for (const auto& record : capture.records()) result.push_back(record.message);
    return result;
}

TEST(Log, CaptureRecordsSubsystemCategoryLevelAndMessage) {
    LogCapture capture;
    const Log log("com.wharfSide", "Persistence");
    log.debug("d");
    log.info("i");
    log.notice("n");
    log.error("e");
    log.fault("f");
    // The sixth record goes through write(), with the level as an argument, and has a different
    // subsystem; it is checked apart from the loop.
    Log("com.wharfSide.bridge", "Server").write(LogLevel::notice, "Listening on port 52001");

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 6u);
    const LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error,
                               LogLevel::fault};
    const char* texts[] = {"d", "i", "n", "e", "f"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].subsystem, "com.wharfSide");
        EXPECT_EQ(records[i].category, "Persistence");
        EXPECT_EQ(records[i].level, levels[i]);
        EXPECT_EQ(records[i].message, texts[i]);
    }
    EXPECT_EQ(records[5].subsystem, "com.wharfSide.bridge");
    EXPECT_EQ(records[5].category, "Server");
    EXPECT_EQ(records[5].level, LogLevel::notice);
    EXPECT_EQ(records[5].message, "Listening on port 52001");
}

TEST(Log, ContainsMatchesWholeMessagesAndOptionallyTheCategory) {
    LogCapture capture;
    Log("com.wharfSide", "Persistence").info("Saved 3 docks");
    // contains() compares the whole message, so a missing word or a trailing space is enough to
    // fail.
    EXPECT_TRUE(capture.contains("Saved 3 docks"));
    EXPECT_TRUE(capture.contains("Saved 3 docks", "Persistence"));
    EXPECT_FALSE(capture.contains("Saved 3 docks", "Migration"));
    EXPECT_FALSE(capture.contains("Saved 3"));
    EXPECT_FALSE(capture.contains("Saved 3 docks "));
}

TEST(Log, AComponentOfTheApplicationLogsUnderItsSubsystemAndIsReadBackByCategory) {
    LogCapture capture;
    const Log anchor("Anchor");
    EXPECT_EQ(anchor.subsystem(), "com.wharfSide");
    EXPECT_EQ(anchor.category(), "Anchor");
    anchor.info("Vertical topToBottom: preserving top edge, y from 100.0 to 345.0");
    Log("Drag").info("Ended dragging dock: A, moved: true");
    anchor.info("Skipping anchor logic during position update");
    EXPECT_EQ(capture.messages("Anchor"),
              (std::vector<std::string>{"Vertical topToBottom: preserving top edge, y from 100.0 to 345.0",
                                        "Skipping anchor logic during position update"}));
    EXPECT_EQ(capture.messages().size(), 3u);
    EXPECT_TRUE(capture.messages("Position").empty());

    struct Case {
        const char* text;
        const char* category;
        bool mentioned;
    };
    // mentions() looks for a part of the message. An empty category stands for any, and empty text
    // is found in any message but still needs one in that category: Anchor has some, Position
    // none.
    const Case cases[] = {
        {"moved: true", "Drag", true},    {"moved: true", "", true},
        {"moved: true", "Anchor", false}, {"Ended dragging dock: A, moved: true", "Drag", true},
        {"moved: false", "Drag", false},  {"", "Anchor", true},
        {"", "Position", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capture.mentions(c.text, c.category), c.mentioned) << c.text << " in " << c.category;
}

TEST(Log, MessagesKeepTheirExactText) {
    LogCapture capture;
    const Log log("com.wharfSide", "Text");
    // Braces and percent signs would be taken as placeholders if a message were used as a format
    // string; %n would even make printf write to memory.
    const std::vector<std::string> texts = {
        "{}", "{0} {:>10} %s %d %n", "", "line\nbreak", "\xC3\xBCnicode \xE2\x9C\x93", "[AppDelegate] tag"};
    for (const auto& text : texts) log.error(text);
    EXPECT_EQ(messages(capture), texts);
}

TEST(Log, CaptureSeesOnlyTheLinesWrittenWhileItLives) {
    const Log log("com.wharfSide", "Window");
    log.info("before");
    // Held in an optional so that it can be ended by reset() before the test is over.
    std::optional<LogCapture> outer(std::in_place);
    log.info("first");
    {
        LogCapture inner;
        log.info("second");
        EXPECT_EQ(messages(inner), std::vector<std::string>{"second"});
    }
    log.info("third");
    EXPECT_EQ(messages(*outer), (std::vector<std::string>{"first", "second", "third"}));
    outer.reset();
    LogCapture later;
    log.info("fourth");
    EXPECT_EQ(messages(later), std::vector<std::string>{"fourth"});
}

TEST(Log, LinesFromManyThreadsAreAllRecordedInTheirOrder) {
    LogCapture capture;
    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const Log log("com.wharfSide", "Thread" + std::to_string(t));
            for (int i = 0; i < kLines; ++i) log.debug(std::to_string(i));
        });
    for (auto& thread : threads) thread.join();

    // The number expected next from each thread. Threads may interleave freely, but within one
    // category the lines must run 0, 1, 2 up to 249.
    std::vector<int> next(kThreads, 0);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& record : records) {
        // Drops the six letters of Thread: Thread2 gives 2.
        const int t = std::stoi(record.category.substr(6));
        EXPECT_EQ(record.message, std::to_string(next[t]++)) << record.category;
    }
}

TEST(Log, FileLoggingWritesTheLinesToWharfsideLog) {
    testing::TempFolder temp;
    const auto folder = temp / "state" / "Wharfside";
    // Neither folder exists yet; starting the log has to create them.
    Log::startFileLogging(folder);
    Log("com.wharfSide", "FileTest").error("Written to the state folder");
    Log("com.wharfSide.performance", "FileTest").notice("two\nlines with a \\ and\r\nmore");
    Log("com.yourcompany.Wharfside", "AppDelegate").info("plain");
    // Read while logging is still on, so each line must have reached the file by the time its call
    // returns.
    const std::string text = testing::readText(folder / "wharfside.log");
    // One line per record: UTC time with milliseconds, the level (notice apart from info), subsystem,
    // category, and the message with its line breaks escaped.
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(\w+)\] \[([^\]]+)\] \[([^\]]+)\] (.*))");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        // The dot does not match a line break, and the pattern must cover the whole line, so a
        // record broken in two fails here.
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        lines.push_back(m[1].str() + "|" + m[2].str() + "|" + m[3].str() + "|" + m[4].str());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error|com.wharfSide|FileTest|Written to the state folder",
                         "notice|com.wharfSide.performance|FileTest|two\\nlines with a \\\\ and\\r\\nmore",
                         "info|com.yourcompany.Wharfside|AppDelegate|plain",
                     }));
    // What it records is the user's own.
    EXPECT_EQ(std::filesystem::status(folder / "wharfside.log").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The records of one file, read back.
std::vector<TimedLogRecord> fileRecords(const std::filesystem::path& file) {
    // Lines that do not parse are skipped, so a caller has to check the number of records as well.
    std::vector<TimedLogRecord> records;
    std::istringstream in(testing::readText(file));
    for (std::string line; std::getline(in, line);)
        if (auto record = parseLogFileLine(line)) records.push_back(*record);
    return records;
}

TEST(Log, AHiddenConsoleTraceReachesOnlyTheFileAndAShownOneStandardOutputToo) {
    testing::TempFolder temp;
    // A folder of its own keeps lines of other tests out of the count of two below.
    Log::startFileLogging(temp / "state");
    setConsoleTracesShown(false);
    ::testing::internal::CaptureStdout();
    writeConsoleLine("[Quiet] kept\nfor the file");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    setConsoleTracesShown(true);
    ::testing::internal::CaptureStdout();
    writeConsoleLine("[Loud] on the terminal");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Loud] on the terminal\n");
    const auto records = fileRecords(temp / "state" / "wharfside.log");
    ASSERT_EQ(records.size(), 2u);
    // Read back as written, escaped once only.
    EXPECT_EQ(records[0].message, "[Quiet] kept\nfor the file");
    EXPECT_EQ(records[0].category, "Console");
    EXPECT_EQ(records[0].level, "debug");
    EXPECT_EQ(records[1].message, "[Loud] on the terminal");
}

TEST(Log, TheToolkitsMessagesBecomeLogLinesOfTheirCategoryAndLevel) {
    routeToolkitMessagesToLog();
    static const QLoggingCategory category("qt.qpa.test");
    const auto emitMessages = [] {
        qWarning("a toolkit warning %d", 3);
        qCritical("a toolkit error");
        qCWarning(category) << "from a category";
    };
    // Outlives both rounds below, so it collects the three messages twice.
    LogCapture capture;
    // Standard error shows them as log lines, each once and tagged with its category, never in Qt's
    // own untagged way; below the console's level they stay off it. (The program's console shows
    // errors alone unless asked for more.)
    const struct {
        LogLevel console;
        std::vector<std::string> shown;
    } cases[] = {
        {LogLevel::info,
         {"[org.qt-project:toolkit] a toolkit warning 3", "[org.qt-project:toolkit] a toolkit error",
          "[org.qt-project:qt.qpa.test] from a category"}},
        {LogLevel::error, {"[org.qt-project:toolkit] a toolkit error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.console));
        // At info all three messages reach standard error; at error the two warnings are held
        // back.
        setLogConsoleLevel(c.console);
        ::testing::internal::CaptureStderr();
        emitMessages();
        std::istringstream lines(::testing::internal::GetCapturedStderr());
        std::vector<std::string> shown;
        for (std::string line; std::getline(lines, line);) {
            // Cuts off what comes before the tag. A line without a tag is kept whole, so output in
            // Qt's own form would show up as a mismatch.
            const auto tag = line.find("[org.qt-project:");
            shown.push_back(tag == std::string::npos ? line : line.substr(tag));
        }
        EXPECT_EQ(shown, c.shown);
    }
    // Null gives messages back to Qt's default handler; without it later tests would still have
    // them routed to the log.
    qInstallMessageHandler(nullptr);
    setLogConsoleLevel(LogLevel::debug);
    // Each entry is category, level number and message; a warning arrives as 2 and a critical
    // message as 3.
    std::vector<std::string> seen;
    for (const auto& record : capture.records())
        if (record.subsystem == "org.qt-project")
            seen.push_back(record.category + "|" + std::to_string(static_cast<int>(record.level)) + "|" +
                           record.message);
    // Every record reaches the log, whatever the console shows.
    const std::vector<std::string> once{"toolkit|2|a toolkit warning 3", "toolkit|3|a toolkit error",
                                        "qt.qpa.test|2|from a category"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(seen, twice);
}

TEST(Log, TextFromOutsideStaysOnOneLineAndReadsBack) {
    // The NUL case passes its length of 8 because the constructor would otherwise stop after nul.
    // The \x9B case is split into two literals because a hex escape takes in all hex digits that
    // follow, here 31.
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"plain \xC3\xBCnicode \xE2\x9C\x93", "plain \xC3\xBCnicode \xE2\x9C\x93"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"back\\slash \\x41", "back\\\\slash \\\\x41"},
        {"tab\tstays", "tab\tstays"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7f"},
        {"csi \xC2\x9B"
         "31m",
         "csi \\xc2\\x9b31m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oneLine(c.text), c.line) << c.line;
        const TimedLogRecord record{std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)),
                                    "com.wharfSide", "Text", "notice", c.text};
        const auto line = logFileLine(record);
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << c.line;
        // Escaping must be reversible. A backslash in the text is doubled, so the written text
        // \x41 comes back as those four characters and not as the letter A.
        const auto read = parseLogFileLine(line);
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(read->message, c.text) << c.line;
    }
}

TEST(Log, OutsideTextIsEscapedOntoOneLineAndCut) {
    // The limit counts bytes after escaping, the remainder bytes of the source. abc✓def is 9
    // bytes; 5 would fall inside the three-byte check mark, so 3 are kept and 6 remain. In ab\ncd
    // the escaped break needs two bytes where one is left, so 2 are kept and 3 remain. The note on
    // what was left out comes on top of the limit.
    const struct {
        std::string text;
        std::size_t limit;
        std::string loggable;
    } cases[] = {
        {"plain \xC3\xBC text", 100, "plain \xC3\xBC text"},
        {"two\nlines\r\tand\\", 100, "two\\nlines\\r\tand\\\\"},
        {"\x1b[2J\x07\x7f", 100, "\\x1b[2J\\x07\\x7f"},
        {"c1 \xC2\x9B"
         "31m \xC2\xA0",
         100, "c1 \\xc2\\x9b31m \xC2\xA0"},
        // Cut at a character's end, with what was left out.
        {"abc\xE2\x9C\x93"
         "def",
         5, "abc… (6 more bytes)"},
        {"ab\ncd", 3, "ab… (3 more bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(loggableText(c.text, c.limit), c.loggable) << c.text;
}

TEST(Log, ALongMessageIsCutInTheFileAndForObservers) {
    testing::TempFolder temp;
    const auto folder = temp / "state" / "Wharfside";
    Log::startFileLogging(folder);
    LogCapture capture;
    const std::string name(20 * 1024 * 1024, 'n');
    Log("com.wharfSide", "Long").info("Renamed the dock to " + name);
    ASSERT_EQ(capture.records().size(), 1u);
    const std::string kept = capture.records()[0].message;
    // The extra 32 bytes are room for the note at the end, which here takes 25: three for the
    // ellipsis and 22 for the rest.
    EXPECT_LE(kept.size(), Log::kMessageLimit + 32);
    EXPECT_EQ(kept.rfind("Renamed the dock to nnn", 0), 0u);
    // The text before the name is 20 bytes long, so the message has 20971540, of which 4096 are
    // kept and 20967444 reported.
    EXPECT_NE(kept.find("… (" + std::to_string(20 * 1024 * 1024 + 20 - 4096) + " more bytes)"),
              std::string::npos);
    EXPECT_LT(std::filesystem::file_size(folder / "wharfside.log"), 8192u);
}

}  // namespace
}  // namespace wharfside::platform
