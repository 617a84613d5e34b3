/*
 * Holds what the diagnostics exports share: their errors, the outcome of a run, date texts and the
 * way a report reaches the disk. A run calls its export, which normally ends in saveDiagnostics:
 * the chooser gives a path, and writeDiagnosticsFile checks, writes and rereads the text. Failures
 * travel as exceptions up to DiagnosticsExportModel::run, which turns them into one sentence for
 * the user. Cancelling is not a failure and travels as an empty optional.
 */
#include "diagnostics/DiagnosticsExport.h"

#include "dock/views/PathChooser.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "platform/AtomicFile.h"

namespace wharfside {

// ---- Errors ----

DiagnosticsExportError::DiagnosticsExportError(Code code)
    : std::runtime_error(description(code)), code_(code) {}

std::string DiagnosticsExportError::description(Code code) {
    switch (code) {
        case Code::appStateUnavailable:
            return "Wharfside could not read its current dock state. Quit and reopen Wharfside, then try "
                   "again.";
        case Code::reportEncodingFailed:
            return "Wharfside could not build the diagnostics report. Quit and reopen Wharfside, then try "
                   "again.";
        case Code::logStoreUnavailable:
            return "Wharfside could not access its recent logs. Quit and reopen Wharfside, then try again.";
        case Code::logReadFailed:
            return "Wharfside could not read its recent logs. Quit and reopen Wharfside, then try again.";
        case Code::fileWriteFailed:
            return "Wharfside could not save the diagnostics file. Choose another folder and try again.";
        case Code::fileVerificationFailed:
            return "Wharfside saved the diagnostics file, but could not verify it. Choose another folder and "
                   "try "
                   "again.";
    }
    // Reached just for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new code lacks its sentence.
    return {};
}

const char* const kDiagnosticsFallbackMessage =
    "Linux did not report why the export failed. Quit and reopen Wharfside, then try again.";

// Rethrows the stored error to learn its type. An empty pointer, or a thrown object of neither
// known type, leaves all three texts unset, and the message then becomes the fallback.
ErrorTexts errorTexts(const std::exception_ptr& error) {
    ErrorTexts texts;
    if (!error) return texts;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // UserFacingError does not derive from std::exception, so this cast goes across to the
        // other base of an object that has both.
        if (const auto* own = dynamic_cast<const UserFacingError*>(&e))
            texts.userFacing = own->userFacingDescription();
        texts.general = e.what();
        texts.textual = e.what();
    } catch (const UserFacingError& own) {
        // Reached by errors that carry a user sentence without being a std::exception.
        texts.userFacing = own.userFacingDescription();
    } catch (...) {
    }
    return texts;
}

namespace {

// Expects text already trimmed, since the prefixes are compared from the first character.
bool acceptable(const std::string& text) {
    if (text.empty()) return false;
    const QString lower = QString::fromStdString(text).toLower();
    if (lower.contains(QStringLiteral("nilerror"))) return false;
    if (text.starts_with("Optional(") || text.starts_with("Error Domain=")) return false;
    // The typographic apostrophe is made plain so that one comparison covers both spellings. The
    // opening bracket belongs to the test: the same sentence followed by a real reason in words is
    // accepted.
    QString generic = lower;
    generic.replace(QChar(0x2019), QChar('\''));
    return !generic.startsWith(QStringLiteral("the operation couldn't be completed. ("));
}

}  // namespace

std::string diagnosticsErrorMessage(const ErrorTexts& texts) {
    // The order is the preference: a later text is looked at just when the earlier ones are
    // missing or unacceptable.
    for (const auto* candidate : {&texts.userFacing, &texts.general, &texts.textual}) {
        if (!*candidate) continue;
        const std::string text = trimmedSpaces(**candidate);
        if (acceptable(text)) return text;
    }
    return kDiagnosticsFallbackMessage;
}

std::string diagnosticsErrorMessage(const std::exception_ptr& error) {
    return diagnosticsErrorMessage(errorTexts(error));
}

std::string trimmedSpaces(const std::string& text) {
    // Taken as unsigned char because std::isspace is undefined for negative values, which bytes of
    // UTF-8 can be where char is signed.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), space);
    // The backward search stops at begin, so text of nothing but spaces gives an empty string. For
    // two spaces, "ab" and one space, begin is at 2 and the end at 4.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), space).base();
    return std::string(begin, end);
}

// ---- The model ----

DiagnosticsExportModel::DiagnosticsExportModel(DiagnosticsExportActions actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)) {}

// Runs the export to its end on the calling thread and overwrites the row's phase, which is a
// reference to one of the model's members. Until the export returns, the phase still shows the
// previous outcome.
void DiagnosticsExportModel::run(const DiagnosticsExport& action, DiagnosticsExportPhase& phase) {
    if (!action) {
        phase = {DiagnosticsExportPhase::Idle{}};
    } else {
        try {
            // An empty result means the user cancelled, which also clears an earlier saved or
            // failed outcome.
            if (const auto file = action())
                phase = {DiagnosticsExportPhase::Saved{*file}};
            else
                phase = {DiagnosticsExportPhase::Idle{}};
        } catch (...) {
            phase = {DiagnosticsExportPhase::Failed{diagnosticsErrorMessage(std::current_exception())}};
        }
    }
    // Sent after every run, whatever the outcome and even if the phase is the same as before. It
    // does not say which row ran, so listeners read all three phases.
    emit phasesChanged();
}

// ---- Shared values ----

std::string diagnosticsAppVersion(const std::optional<std::string>& shortVersion,
                                  const std::optional<std::string>& build) {
    return shortVersion.value_or("?") + " (" + build.value_or("?") + ")";
}

namespace {

// Rounds to the nearest millisecond: the product can fall a hair below a whole number, and cutting
// it off would lose one.
QDateTime dateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date.unixSeconds() * 1000)),
                                          Qt::UTC);
}

}  // namespace

// Local, unlike the timestamp inside the report. Two hours ahead of UTC, 23:30 UTC on 2026-01-31
// is stamped 2026-02-01.
std::string diagnosticsFileDateStamp(Date date) {
    return dateTime(date).toLocalTime().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The final Z is literal text in the format and holds true because dateTime gives UTC.
std::string diagnosticsTimestamp(Date date) {
    return dateTime(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// ---- Saving ----

namespace {

// Where an export is saved; the request gives its title, name and kinds of file.
const PathChoice& kSaveChoice = PathChoices::add({"saveExport", "Save", "Save", PathChoice::Mode::saveFile});

// The extensions of name filters as file dialogs write them: "Backups (*.wharfsidebackup)".
std::vector<std::string> filterExtensions(const std::vector<std::string>& filters) {
    std::vector<std::string> extensions;
    for (const auto& filter : filters)
        for (std::size_t at = filter.find("*."); at != std::string::npos; at = filter.find("*.", at + 2)) {
            // The star is dropped and the dot kept: "Text files (*.txt)" gives ".txt". A space
            // also ends a pattern, so "(*.log *.txt)" gives both, and a bare "*" gives nothing.
            const std::size_t end = filter.find_first_of(" )", at);
            extensions.push_back(
                filter.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
        }
    return extensions;
}

}  // namespace

DiagnosticsSaveChooser fileDialogSaveChooser() {
    return [](const DiagnosticsSaveRequest& request) -> std::optional<std::filesystem::path> {
        // A copy, because the registered choice is shared by all exports and must not keep one
        // request's title or name.
        PathChoice choice = kSaveChoice;
        choice.title = request.title;
        choice.proposedName = request.proposedName;
        choice.extensions = filterExtensions(request.nameFilters);
        if (request.directory) choice.start = *request.directory;
        const auto chosen = choosePaths(QApplication::activeWindow(), choice);
        // An empty path counts as cancelled too.
        if (chosen.empty() || chosen.front().empty()) return std::nullopt;
        return chosen.front();
    };
}

DiagnosticsFileAccess DiagnosticsFileAccess::standard() {
    return {[](const std::filesystem::path& file, std::string_view text) {
                platform::writeFileAtomically(file, text, 0644);
            },
            [](const std::filesystem::path& file) { return platform::readWholeFile(file); }};
}

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isUtf8(std::string_view text) {
    // Each round decodes one character: the lead byte gives the length and the top bits, and each
    // following byte adds six bits. E2 82 AC starts with 2 and becomes 0x82, then 0x20AC.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            value = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            value = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            value = byte & 0x07;
        } else {
            // A continuation byte in lead position, or a byte from F8 up.
            return false;
        }
        // Checked before the loop below, which would otherwise read past the end of a sequence cut
        // short.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by length; entries 0 and 1 only fill the places, as ASCII never gets here. C0 AF
        // decodes to 0x2F, below the 0x80 that two bytes need, and is refused as overlong.
        static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < minimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

void writeDiagnosticsFile(std::string_view text, const std::filesystem::path& file,
                          const DiagnosticsFileAccess& access) {
    // Checked before writing, so text that is refused leaves the chosen file untouched.
    if (!isUtf8(text)) throw DiagnosticsExportError(DiagnosticsExportError::Code::reportEncodingFailed);
    try {
        access.write(file, text);
    } catch (...) {
        // Whatever the writer threw is replaced, so the page shows the advice to choose another
        // folder.
        throw DiagnosticsExportError(DiagnosticsExportError::Code::fileWriteFailed);
    }
    // A read that throws leaves this empty and is reported together with a mismatch below.
    std::optional<std::string> read;
    try {
        read = access.read(file);
    } catch (...) {
    }
    if (!read || *read != text)
        throw DiagnosticsExportError(DiagnosticsExportError::Code::fileVerificationFailed);
}

std::optional<std::filesystem::path> saveDiagnostics(const DiagnosticsSaveChooser& chooser,
                                                     const DiagnosticsSaveRequest& request,
                                                     std::string_view text,
                                                     const DiagnosticsFileAccess& access) {
    // An unset chooser acts like a cancelled dialog: nothing is written and nothing is thrown.
    const auto file = chooser ? chooser(request) : std::nullopt;
    if (!file || file->empty()) return std::nullopt;
    writeDiagnosticsFile(text, *file, access);
    return file;
}

}  // namespace wharfside
