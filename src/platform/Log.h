#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside::platform {

enum class LogLevel { debug, info, notice, error, fault };

struct LogRecord {
    std::string subsystem;
    std::string category;
    LogLevel level;
    std::string message;
};

// Outside text as `oneLine` writes it, cut before it passes `limit` bytes (at a character's end)
// with a note of how much was left out.
std::string loggableText(std::string_view text, std::size_t limit);

// The application's log: one subsystem and category per component ("com.wharfSide", "Persistence").
// Lines go to a rotating file in the state folder and to standard error, and to any observers; the
// logger prefixes each line with "[subsystem:category]", so messages never carry a tag of their own.
// A message longer than `kMessageLimit` bytes is cut, with a note of how much was left out.
class Log {
  public:
    static constexpr std::string_view kSubsystem = "com.wharfSide";
    static constexpr std::size_t kMessageLimit = 4096;

    Log(std::string subsystem, std::string category);
    // A component of the application's own subsystem.
    explicit Log(std::string category);

    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void notice(std::string_view message) const { write(LogLevel::notice, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void fault(std::string_view message) const { write(LogLevel::fault, message); }
    void write(LogLevel level, std::string_view message) const;

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    // Adds the rotating file "wharfside.log" in the given folder. Called once by the application.
    // False, said once as an error, when the folder cannot be written: lines then reach the
    // terminal's log and the observers only.
    static bool startFileLogging(const std::filesystem::path& folder);

    using Observer = std::function<void(const LogRecord&)>;
    static std::size_t addObserver(Observer observer);
    static void removeObserver(std::size_t token);

  private:
    std::string subsystem_;
    std::string category_;
};

// Text from outside (names, ids, reasons) on one line: backslashes doubled, line feeds and carriage
// returns written "\n" and "\r", and every other control character but the tab "\xHH" (a C1
// control, two bytes in UTF-8, "\xc2\x9b"), so it sends no terminal codes either. Log lines (in the
// file and on standard error) and console traces are written this way.
std::string oneLine(std::string_view text);
// Writes a console trace ("[Tag] ...") on one line to the log file and, while traces are shown, to
// standard output.
void writeConsoleLine(std::string_view line);

// Records every line written while it lives; tests read the lines back.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // The messages written in this category (every category when empty), in order.
    std::vector<std::string> messages(std::string_view category = {}) const;
    // Whether a line with exactly this message was written (optionally in this category).
    bool contains(std::string_view message, std::string_view category = {}) const;
    // Whether a line containing this text was written (optionally in this category).
    bool mentions(std::string_view text, std::string_view category = {}) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::size_t token_;
};

}  // namespace wharfside::platform
