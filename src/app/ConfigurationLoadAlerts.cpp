/*
 * Builds the alerts for dock and settings loads that failed or were cut short, and the plain-text
 * reports that go with them. A load failure is first written out as a report; the alert then goes
 * through present(), which shows it and passes the index of the chosen button to a callback. That
 * callback copies the report, opens the import and export page or does nothing. Copying a dock
 * report leads to a second alert that offers the backups once more. The order of the buttons and
 * the indexes in the callbacks have to change together, since the index alone tells what was
 * chosen.
 */
#include "ConfigurationLoadAlerts.h"

#include <fmt/format.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <system_error>
#include <typeinfo>

#include "model/DockLayoutBounds.h"
#include "model/PersistenceError.h"
#include "platform/AsciiCase.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// The line feed goes in front of every line but the first, so the text ends without one, and an
// empty entry becomes an empty line between two sections. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\n";
        text += lines[i];
    }
    return text;
}

std::string withDecimals(double value, int decimals) {
    std::string result = fmt::format("{:.{}f}", value, decimals);
    // Only zeros behind a decimal point may go. With 0 decimals the text has no point, and
    // stripping "120" would turn it into "12".
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        // The loop stops at the point at the latest, so the digits before it are kept; a point
        // with nothing left behind it goes too.
        if (result.back() == '.') result.pop_back();
    }
    return result;
}

// The file clock may count from another epoch than the system clock, so the time is converted
// before its seconds are read as Unix seconds. The double keeps fractions of a second.
Date fileTimeToDate(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    const double seconds = std::chrono::duration<double>(system.time_since_epoch()).count();
    return Date::fromUnixSeconds(seconds);
}

// Writes the type name with dots and a capital first letter: "wharfside::PersistenceError" becomes
// "Wharfside.PersistenceError".
std::string errorDomain(const std::exception& error) {
    std::string name = errorTypeName(error);
    // Each replacement puts one character where two stood, so the search can go on from the same
    // place.
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
        name.replace(at, 2, ".");
    if (!name.empty()) name[0] = asciiUpper(name[0]);
    return name;
}

// The kind of a persistence error, the code value of a system error, otherwise 1. The casts look
// at the real type behind the reference, so derived errors are recognised too: a filesystem error
// is a system error, and one for a missing file gives 2 (ENOENT) on Linux.
long errorCode(const std::exception& error) {
    if (const auto* persistence = dynamic_cast<const PersistenceError*>(&error))
        return static_cast<long>(persistence->kind());
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().value();
    return 1;
}

}  // namespace

// Units are decimal, 1000 bytes to the KB. The tests run from small to large, so each needs only
// an upper limit: 532 stays in bytes, 12'300 gives "12 KB", 1'200'000 gives "1.2 MB" and
// 3'450'000'000 gives "3.45 GB".
std::string fileByteCountText(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    const double value = static_cast<double>(bytes);
    // std::round takes halves away from zero, so 2'500 bytes give "3 KB".
    if (bytes < 1'000'000) return withDecimals(std::round(value / 1e3), 0) + " KB";
    if (bytes < 1'000'000'000) return withDecimals(value / 1e6, 1) + " MB";
    return withDecimals(value / 1e9, 2) + " GB";
}

// typeid on a reference to a polymorphic class gives the type of the object itself, so a derived
// error is named as what it is and not as std::exception.
std::string errorTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If the name cannot be demangled, the raw one stands in, so the report still names a type.
    // The text is copied here, before the buffer is freed.
    std::string name = status == 0 && readable ? readable : mangled;
    // The demangler's buffer comes from malloc and belongs to the caller. After a failure the
    // pointer is null, which free accepts.
    std::free(readable);
    return name;
}

// Describes the file as it is on disk at the moment of the call and stops when there is nothing
// more to ask: two lines for a missing file, three when its time cannot be read, otherwise five.
// The queries report through error codes, so a file that cannot be examined does not end the
// report with an exception.
std::vector<std::string> ConfigurationLoadAlerts::fileDiagnosticLines(const fs::path& file) {
    std::vector<std::string> lines{"- Path: " + file.string()};
    std::error_code error;
    const auto status = fs::status(file, error);
    if (!fs::exists(status)) {
        lines.push_back("- Exists: No");
        return lines;
    }
    lines.push_back("- Exists: Yes");
    // A success clears the error code, so the test below speaks of this call alone and not of the
    // status query before it.
    const auto modified = fs::last_write_time(file, error);
    if (error) {
        lines.push_back("- Metadata error: " + error.message());
        return lines;
    }
    const bool regular = fs::is_regular_file(status);
    lines.push_back(std::string("- Regular file: ") + (regular ? "Yes" : "No"));
    std::error_code sizeError;
    // Only a regular file has a size with a fixed meaning, so a directory or device is not
    // measured and shows "unknown". The separate error code keeps a failed measurement from being
    // printed: the failure value would come out as "-1 bytes".
    const auto size = regular ? fs::file_size(file, sizeError) : 0;
    lines.push_back("- Size: " + (regular && !sizeError ? fileByteCountText(static_cast<std::int64_t>(size))
                                                        : std::string("unknown")));
    lines.push_back("- Modified: " + fileTimeToDate(modified).iso8601());
    return lines;
}

// Ends with an empty line, so that the caller's first section can follow directly. A version or
// build number the bundle does not have is written as "unknown".
std::vector<std::string> ConfigurationLoadAlerts::reportHeader(const std::string& title) const {
    return {title,
            "Generated: " + c_.clock.now().iso8601(),
            "Support: " + c_.supportAddress,
            "",
            "App",
            "- Version: " + c_.bundle.shortVersion.value_or("unknown") + " (build " +
                c_.bundle.version.value_or("unknown") + ")",
            "- System: " + c_.operatingSystemVersion,
            ""};
}

// Puts the report together from the error and the state of the files at this moment.
// `persistenceDisabled` only chooses two of the Recovery State lines and does not itself change
// how docks are saved: the load failure alert passes true, the alert for a configuration that was
// not found passes false.
std::string ConfigurationLoadAlerts::configurationLoadDiagnostics(const std::exception& error,
                                                                  bool persistenceDisabled) const {
    const auto& store = c_.persistence;
    std::vector<std::string> lines = reportHeader("Wharfside Dock Configuration Load Failure Diagnostics");
    lines.insert(lines.end(),
                 {
                     "Load Error",
                     "- Type: " + errorTypeName(error),
                     std::string("- Description: ") + error.what(),
                     "- Error Domain: " + errorDomain(error),
                     "- Error Code: " + std::to_string(errorCode(error)),
                     "",
                     "Recovery State",
                     "- Primary configuration was not overwritten: Yes",
                     persistenceDisabled ? "- Temporary starter dock opened for this session: Yes"
                                         : "- Fresh starter dock created: Yes",
                     persistenceDisabled
                         ? "- Persistence disabled until restore/import succeeds: Yes (session work is "
                           "kept in dockState.recovery.json)"
                         : "- Persistence remains enabled (nothing on disk to overwrite): Yes",
                     std::string("- Emergency snapshot in user defaults: ") +
                         (store.hasEmergencySnapshot() ? "Yes" : "No"),
                     "",
                     "Primary Configuration",
                 });
    // The list exists only for this loop, so its lines can be moved out instead of copied.
    for (auto& line : fileDiagnosticLines(store.fileURL())) lines.push_back(std::move(line));
    // The section and its heading are left out when there are no candidates.
    if (const auto legacy = store.legacyStateFileURLs(); !legacy.empty()) {
        lines.push_back("");
        lines.push_back("Legacy Configuration Candidates");
        for (const auto& candidate : legacy)
            for (auto& line : fileDiagnosticLines(candidate)) lines.push_back(std::move(line));
    }
    lines.push_back("");
    lines.push_back("Automatic Backups");
    const auto& folder = store.backupService().backupDirectoryURL();
    lines.push_back("- Directory: " + folder.string());
    std::error_code ignored;
    lines.push_back(std::string("- Directory exists: ") + (fs::exists(folder, ignored) ? "Yes" : "No"));
    std::vector<std::string> names;
    std::error_code listError;
    // A folder that cannot be opened gives the end iterator at once, and a step that fails sets
    // the error code, which is tested before the next name is taken.
    for (fs::directory_iterator it(folder, listError), end; !listError && it != end; it.increment(listError))
        names.push_back(it->path().filename().string());
    // A listing that broke off is dropped whole, so the count reads 0 and not the part that was
    // reached.
    if (listError) names.clear();
    // Directory order is unspecified; sorting makes two reports comparable.
    std::sort(names.begin(), names.end());
    lines.push_back("- Files in directory: " + std::to_string(names.size()));
    for (const auto& name : names) lines.push_back("  - " + name);
    // The store's own view of the backups. Its count can differ from the one above, which takes in
    // every entry of the folder by name.
    const auto backups = store.listBackups();
    lines.push_back("- Available backups: " + std::to_string(backups.size()));
    for (const auto& backup : backups)
        lines.push_back("- " + backup.createdAt.iso8601() + ": " + std::to_string(backup.dockCount) +
                        " dock(s), " + std::to_string(backup.elementCount) + " item/widget(s), " +
                        fileByteCountText(backup.byteCount) + ", file " + backup.url.filename().string());
    return joined(lines);
}

// Serves the two alerts whose buttons are copy, open and OK in that order. Index 2 matches neither
// branch, so OK just closes the alert.
void ConfigurationLoadAlerts::answer(int choice, const std::string& report) {
    if (choice == 0) {
        if (c_.copyToClipboard) c_.copyToClipboard(report);
        presentDiagnosticsCopiedAlert();
    } else if (choice == 1 && c_.openImportExport) {
        c_.openImportExport();
    }
}

void ConfigurationLoadAlerts::present(DockAlert alert,
                                      std::function<void(ConfigurationLoadAlerts&, int)> answered) {
    // The choice can arrive after this object is gone. The weak pointer watches self_, which goes
    // with the object, so a late choice is dropped. What self_ holds is itself a pointer to the
    // object, hence the double dereference.
    c_.alerts.present(alert, [weak = std::weak_ptr(self_), answered = std::move(answered)](int choice) {
        if (const auto self = weak.lock()) answered(**self, choice);
    });
}

void ConfigurationLoadAlerts::presentConfigurationNotFoundAlert(const std::exception& error) {
    // Written out now and captured as text, because the choice comes later, when the error may no
    // longer exist.
    const auto report = configurationLoadDiagnostics(error, false);
    const std::string text =
        "Wharfside could not find your saved dock configuration or any automatic backup, so it started a "
        "fresh "
        "dock. New changes WILL be saved from now on.\n\n"
        "If you have an exported backup, you can import it from Settings > Import / Export.\n\n"
        "Please copy the diagnostics and email them to " +
        c_.supportAddress + " so we can check what happened.";
    present({.message = "Dock Configuration Not Found",
             .informativeText = text,
             .buttons = {"Copy Diagnostics", "Open Import / Export", "OK"},
             .style = DockAlert::Style::warning},
            [report](ConfigurationLoadAlerts& self, int choice) { self.answer(choice, report); });
}

// `cut` follows `problem` after a space, and an empty `cut` adds nothing, not even the space. This
// alert has no report to copy, so it reads its choice itself and does not use answer().
void ConfigurationLoadAlerts::presentLayoutTooLargeAlert(const std::string& problem, const std::string& cut,
                                                         std::function<void()> keep) {
    const std::string text =
        problem + (cut.empty() ? "" : " " + cut) +
        "\n\nWhat was left out stays in your dock configuration file: your changes to the open docks are "
        "saved to it, with what was left out kept in its place. A dock you delete takes what was left "
        "out of it along, and a copy of the file as it was is kept beside it then. Once you have removed "
        "enough docks or items, what was left out opens again.\n\n"
        "Choose Keep These Docks to save only the docks as they are open now; a copy of the file is "
        "kept. Until the whole layout fits, Keep These Docks is also in the Wharfside menu of the "
        "Manager.";
    // OK, at index 2, is both the default and the cancel button, so neither of these chooses Keep
    // These Docks, which gives up what was left out.
    present({.message = kLayoutTooLargeTitle,
             .informativeText = text,
             .buttons = {"Keep These Docks", "Open Import / Export", "OK"},
             .style = DockAlert::Style::warning,
             .cancelButton = 2,
             .defaultButton = 2},
            [keep = std::move(keep)](ConfigurationLoadAlerts& self, int choice) {
                // Calling an empty std::function throws, so without a `keep` this button only
                // closes the alert.
                if (choice == 0 && keep)
                    keep();
                else if (choice == 1 && self.c_.openImportExport)
                    self.c_.openImportExport();
            });
}

// The alert is found by its title, so the one shown and the one withdrawn have to use the same
// constant.
void ConfigurationLoadAlerts::withdrawLayoutTooLargeAlert() {
    c_.alerts.withdraw(kLayoutTooLargeTitle);
}

// The second button reads Open Backups here, but goes through answer() to the same import and
// export page; the text tells the user where the backups are on it.
void ConfigurationLoadAlerts::presentConfigurationLoadFailureAlert(const std::exception& error) {
    const auto report = configurationLoadDiagnostics(error, true);
    const std::string text =
        "Wharfside could not load your dock configuration, so it opened a temporary starter dock without "
        "saving "
        "it over your existing files.\n\n"
        "You can try restoring a saved configuration from Settings > Import / Export > Automatic Backups.\n\n"
        "Please copy the diagnostics and email them to " +
        c_.supportAddress + " so we can check what happened.\n\nError: " + error.what();
    present({.message = "Failed to Load Dock Configuration",
             .informativeText = text,
             .buttons = {"Copy Diagnostics", "Open Backups", "OK"},
             .style = DockAlert::Style::critical},
            [report](ConfigurationLoadAlerts& self, int choice) { self.answer(choice, report); });
}

// Lists the settings file under its own path and then the copy that was kept, or a single line
// when there is none.
std::string ConfigurationLoadAlerts::settingsLoadDiagnostics(
    const platform::UserDefaults::LoadFailure& failure) const {
    std::vector<std::string> lines = reportHeader("Wharfside Settings Load Failure Diagnostics");
    lines.insert(lines.end(),
                 {"Load Error", "- Description: " + (failure.reason.empty() ? "unreadable" : failure.reason),
                  "", "Settings File"});
    for (auto& line : fileDiagnosticLines(failure.file)) lines.push_back(std::move(line));
    lines.insert(lines.end(), {"", "Kept Copy"});
    if (failure.keptAs)
        for (auto& line : fileDiagnosticLines(*failure.keptAs)) lines.push_back(std::move(line));
    else
        lines.push_back("- Moved aside: No");
    return joined(lines);
}

void ConfigurationLoadAlerts::presentSettingsLoadFailureAlert(
    const platform::UserDefaults::LoadFailure& failure) {
    const auto report = settingsLoadDiagnostics(failure);
    std::string text =
        "Wharfside could not read its settings file, so it started with its default settings. Your docks "
        "are not affected.\n\n";
    // Names the copy when there is one, else the file that is still in its place.
    text += failure.keptAs ? "The unreadable file was kept as " + failure.keptAs->string() +
                                 ", so you can look at it or put settings back from it."
                           : "The unreadable file " + failure.file.string() + " could not be moved aside.";
    text += "\n\nPlease copy the diagnostics and email them to " + c_.supportAddress +
            " so we can check what happened.";
    if (!failure.reason.empty()) text += "\n\nError: " + failure.reason;
    present({.message = "Failed to Load Settings",
             .informativeText = text,
             .buttons = {"Copy Diagnostics", "OK"},
             .style = DockAlert::Style::warning},
            [report](ConfigurationLoadAlerts& self, int choice) {
                // Does not use answer(): OK is index 1 here, and answer() would open the import
                // and export page for it. No second alert follows the copying either.
                if (choice == 0 && self.c_.copyToClipboard) self.c_.copyToClipboard(report);
            });
}

// Follows a copy made in answer(). The first button opens the page here, so the index is read in
// place; handing 0 to answer() would copy again and bring this alert back.
void ConfigurationLoadAlerts::presentDiagnosticsCopiedAlert() {
    present({.message = "Diagnostics Copied",
             .informativeText =
                 "The dock configuration diagnostics were copied to the clipboard. Please email them to " +
                 c_.supportAddress +
                 ". You can also open Automatic Backups now and try restoring a saved configuration.",
             .buttons = {"Open Backups", "OK"},
             .style = DockAlert::Style::informational},
            [](ConfigurationLoadAlerts& self, int choice) {
                if (choice == 0 && self.c_.openImportExport) self.c_.openImportExport();
            });
}

}  // namespace wharfside
