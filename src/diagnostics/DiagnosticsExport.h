#pragma once

#include <QObject>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Date.h"

class QWidget;

namespace wharfside {

// ---- Errors ----

// An error that carries a sentence written for the user.
class UserFacingError {
  public:
    virtual ~UserFacingError() = default;
    virtual std::string userFacingDescription() const = 0;
};

// Why a diagnostics export failed; each case has the sentence the page shows.
class DiagnosticsExportError : public std::runtime_error, public UserFacingError {
  public:
    enum class Code {
        appStateUnavailable,
        reportEncodingFailed,
        logStoreUnavailable,
        logReadFailed,
        fileWriteFailed,
        fileVerificationFailed,
    };
    explicit DiagnosticsExportError(Code code);
    Code code() const { return code_; }
    std::string userFacingDescription() const override { return what(); }
    static std::string description(Code code);

  private:
    Code code_;
};

// The texts an error offers, in the order the page tries them: its sentence for the user, its
// general description, its plain textual form.
struct ErrorTexts {
    std::optional<std::string> userFacing;
    std::optional<std::string> general;
    std::optional<std::string> textual;
};
ErrorTexts errorTexts(const std::exception_ptr& error);

// The first acceptable text, trimmed; a text that is empty, mentions "nilError", begins with
// "Optional(" or "Error Domain=", or is the generic "The operation couldn't be completed. (" sentence
// is skipped, and when nothing is left the fixed fallback sentence is given.
std::string diagnosticsErrorMessage(const ErrorTexts& texts);
std::string diagnosticsErrorMessage(const std::exception_ptr& error);
extern const char* const kDiagnosticsFallbackMessage;

// ---- The page's model ----

// One export: writes its file after asking where, and gives the file written, or nothing when the
// user cancelled. Fails with an exception (a DiagnosticsExportError for its own failures).
using DiagnosticsExport = std::function<std::optional<std::filesystem::path>()>;

// The exports the Diagnostics page offers; a missing one shows its row disabled.
struct DiagnosticsExportActions {
    DiagnosticsExport exportAllDocks;
    DiagnosticsExport exportScreens;
    DiagnosticsExport exportLogs;
};

// The visible outcome of one export.
struct DiagnosticsExportPhase {
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Saved {
        std::filesystem::path file;
        friend bool operator==(const Saved&, const Saved&) = default;
    };
    struct Failed {
        std::string message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    std::variant<Idle, Saved, Failed> value;
    friend bool operator==(const DiagnosticsExportPhase&, const DiagnosticsExportPhase&) = default;
};

// Runs the page's exports on the main thread and keeps each row's outcome.
class DiagnosticsExportModel : public QObject {
    Q_OBJECT

  public:
    explicit DiagnosticsExportModel(DiagnosticsExportActions actions, QObject* parent = nullptr);

    const DiagnosticsExportActions& actions() const { return actions_; }
    const DiagnosticsExportPhase& docksPhase() const { return docks_; }
    const DiagnosticsExportPhase& screensPhase() const { return screens_; }
    const DiagnosticsExportPhase& logsPhase() const { return logs_; }

    void runAllDocksExport() { run(actions_.exportAllDocks, docks_); }
    void runScreensExport() { run(actions_.exportScreens, screens_); }
    void runLogsExport() { run(actions_.exportLogs, logs_); }

  signals:
    void phasesChanged();

  private:
    void run(const DiagnosticsExport& action, DiagnosticsExportPhase& phase);

    DiagnosticsExportActions actions_;
    DiagnosticsExportPhase docks_, screens_, logs_;
};

// ---- What the exports share ----

// The text without white space and line breaks at either end.
std::string trimmedSpaces(const std::string& text);

// "<short version> (<build>)", "?" for each that is missing.
std::string diagnosticsAppVersion(const std::optional<std::string>& shortVersion,
                                  const std::optional<std::string>& build);
// The local date of the moment, "yyyy-MM-dd", for file names.
std::string diagnosticsFileDateStamp(Date date);
// "2026-01-31T08:15:30.250Z": UTC with milliseconds.
std::string diagnosticsTimestamp(Date date);

// Where to save: the dialog's title, the proposed file name and the name filters offered.
struct DiagnosticsSaveRequest {
    std::string title;
    std::string proposedName;
    std::vector<std::string> nameFilters;
    // The folder the dialog starts in; the home folder when absent.
    std::optional<std::filesystem::path> directory = std::nullopt;
};
// Asks the user for the file to write; nothing when cancelled.
using DiagnosticsSaveChooser =
    std::function<std::optional<std::filesystem::path>(const DiagnosticsSaveRequest& request)>;
// A modal file dialog over the application, starting in the request's folder.
DiagnosticsSaveChooser fileDialogSaveChooser();

// How a diagnostics file reaches the disk and is read back.
struct DiagnosticsFileAccess {
    // Throws on failure.
    std::function<void(const std::filesystem::path&, std::string_view)> write;
    std::function<std::optional<std::string>(const std::filesystem::path&)> read;
    static DiagnosticsFileAccess standard();
};

// Writes the text atomically and reads it back byte for byte: reportEncodingFailed for text that
// is not UTF-8, fileWriteFailed when writing fails, fileVerificationFailed when the file cannot be
// read back or differs (it stays where it is).
void writeDiagnosticsFile(std::string_view text, const std::filesystem::path& file,
                          const DiagnosticsFileAccess& access = DiagnosticsFileAccess::standard());

// The save steps: asks where, and writes there; nothing when the user cancelled.
std::optional<std::filesystem::path> saveDiagnostics(const DiagnosticsSaveChooser& chooser,
                                                     const DiagnosticsSaveRequest& request, std::string_view text,
                                                     const DiagnosticsFileAccess& access);

}  // namespace wharfside
