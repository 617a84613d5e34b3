// The load-failure alerts and the diagnostics report they copy for support.
#include <gtest/gtest.h>

#include <sstream>

#include "AppTestSupport.h"
#include "app/ConfigurationLoadAlerts.h"
#include "model/PersistenceError.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Splits at every line feed, so text with n line feeds gives n + 1 entries. "a\nb" gives two,
// "a\n" gives "a" and an empty one, and empty text gives a single empty entry. A line feed after a
// report's last line would therefore show up as an extra entry in the comparisons below.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Runs the alerts against a real store in the test's own folder, with the outside world replaced
// by records: the presenter keeps the alerts shown and answers them from a list, copied text lands
// in clipboard, and requests for the import and export page are counted.
class LoadAlerts : public ::testing::Test {
  protected:
    LoadAlerts() : store(fixture.makeStore()) {}

    // The version, address and system text are fixed so that whole reports can be compared word
    // for word. Both callbacks capture the test object, so clipboard and importExportOpened change
    // while an alert is being presented.
    ConfigurationLoadAlerts alertsFor(BundleInfo bundle = {"1.4.0", "77"}) {
        return ConfigurationLoadAlerts({alerts, store, fixture.clock, std::move(bundle), "help@example.org",
                                        "Debian GNU/Linux 12 (bookworm), kernel 6.1.0",
                                        [this](const std::string& text) { clipboard.push_back(text); },
                                        [this] { ++importExportOpened; }});
    }

    // Has to stay declared above store: members are initialised in the order of declaration, and
    // store is made from this one.
    StoreFixture fixture;
    DockPersistenceManager store;
    RecordingAlertPresenter alerts;
    std::vector<std::string> clipboard;
    int importExportOpened = 0;
    const PersistenceError error = PersistenceError::unrecoverableConfiguration("bad file");
};

// With nothing written beforehand, every section takes its shortest form: a missing primary file
// has no size or date lines, and no section for legacy candidates appears. The second argument,
// true, selects the recovery lines for a session whose saving is switched off.
TEST_F(LoadAlerts, TheReportWithNothingOnDiskReadsLineForLine) {
    const auto report = alertsFor().configurationLoadDiagnostics(error, true);
    EXPECT_EQ(report.back(), '0');  // no line feed after the last line
    const auto backups = store.backupService().backupDirectoryURL();
    EXPECT_EQ(linesOf(report),
              (std::vector<std::string>{
                  "Wharfside Dock Configuration Load Failure Diagnostics",
                  "Generated: 2024-05-01T10:00:00Z",
                  "Support: help@example.org",
                  "",
                  "App",
                  "- Version: 1.4.0 (build 77)",
                  "- System: Debian GNU/Linux 12 (bookworm), kernel 6.1.0",
                  "",
                  "Load Error",
                  "- Type: wharfside::PersistenceError",
                  "- Description: bad file",
                  "- Error Domain: Wharfside.PersistenceError",
                  "- Error Code: 2",
                  "",
                  "Recovery State",
                  "- Primary configuration was not overwritten: Yes",
                  "- Temporary starter dock opened for this session: Yes",
                  "- Persistence disabled until restore/import succeeds: Yes (session work is kept "
                  "in dockState.recovery.json)",
                  "- Emergency snapshot in user defaults: No",
                  "",
                  "Primary Configuration",
                  "- Path: " + fixture.primary().string(),
                  "- Exists: No",
                  "",
                  "Automatic Backups",
                  "- Directory: " + backups.string(),
                  "- Directory exists: No",
                  "- Files in directory: 0",
                  "- Available backups: 0",
              }));
}

// The same error is reported with the flag on and off. Whatever else the report says must not
// depend on that flag, so a new line that does depend on it has to be added to the expected
// numbers here.
TEST_F(LoadAlerts, TheTwoAlertsReportsDifferOnlyInTheRecoveryLines) {
    const auto disabled = linesOf(alertsFor().configurationLoadDiagnostics(error, true));
    const auto enabled = linesOf(alertsFor().configurationLoadDiagnostics(error, false));
    // Stops the test on unequal lengths, because the loop below uses one index for both lists.
    ASSERT_EQ(disabled.size(), enabled.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < disabled.size(); ++i)
        if (disabled[i] != enabled[i]) differing.push_back(i + 1);
    EXPECT_EQ(differing, (std::vector<std::size_t>{17, 18}));
    EXPECT_EQ(enabled[16], "- Fresh starter dock created: Yes");
    EXPECT_EQ(enabled[17], "- Persistence remains enabled (nothing on disk to overwrite): Yes");
}

// Covers the lines that appear only when there is something to describe. The primary file is just
// 1500 letters, not dock data, and the report still gives its attributes.
TEST_F(LoadAlerts, FilesBackupsAndLegacyCandidatesAreDescribed) {
    writeText(fixture.primary(), std::string(1500, 'x'));
    const auto folder = store.backupService().backupDirectoryURL();
    // Written in reverse alphabetical order, so the sorted listing expected further down cannot
    // come from the order of creation.
    writeText(folder / "zeta.txt", "z");
    writeText(folder / "alpha.txt", "a");
    const auto backupFile = folder / "dockState-20240430.json";
    // Holds no docks, which is where the "0 dock(s), 0 item/widget(s)" in the backup's line comes
    // from. The two text files beside it are listed as files but not counted as backups, hence
    // three files and one available backup.
    writeText(backupFile, encodeDockDataV5(DockDataV5{}));
    DockPersistenceManager::Options options;
    options.supportDirectory = fixture.support();
    options.legacySupportDirectories = {fixture.folder / "Old"};
    // A second store over the same support directory. It sees the primary file and the backup
    // folder filled through the first one, and adds a legacy directory that is never created.
    DockPersistenceManager withLegacy(options, fixture.defaults, fixture.clock);

    const auto lines = linesOf(ConfigurationLoadAlerts({alerts,
                                                        withLegacy,
                                                        fixture.clock,
                                                        BundleInfo{"1.0", std::nullopt},
                                                        "help@example.org",
                                                        "os",
                                                        {},
                                                        {}})
                                   .configurationLoadDiagnostics(error, false));
    // Gives the index of the first matching line, or lines.size() when there is none. The
    // neighbouring lines are then checked by their distance from it.
    const auto find = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_EQ(lines[5], "- Version: 1.0 (build unknown)");
    const auto primary = find("- Path: " + fixture.primary().string());
    // Guards the four lines read after the path. It also fails when the path line was not found,
    // since the index is then already lines.size().
    ASSERT_LT(primary + 4, static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_EQ(lines[primary + 1], "- Exists: Yes");
    EXPECT_EQ(lines[primary + 2], "- Regular file: Yes");
    // Sizes count in thousands: 1500 / 1000 is 1.5, which rounds up to 2. Dividing by 1024 would
    // give 1 KB.
    EXPECT_EQ(lines[primary + 3], "- Size: 2 KB");
    // Only the start is compared, because the time comes from the file just written to disk and
    // not from the test's clock.
    EXPECT_TRUE(lines[primary + 4].starts_with("- Modified: 20"));
    const auto legacy = find("Legacy Configuration Candidates");
    EXPECT_EQ(lines[legacy - 1], "");
    // A candidate is the file dockState.json inside a legacy directory, and it is listed even when
    // it does not exist.
    EXPECT_EQ(lines[legacy + 1], "- Path: " + (fixture.folder / "Old" / "dockState.json").string());
    EXPECT_EQ(lines[legacy + 2], "- Exists: No");
    const auto listed = find("- Files in directory: 3");
    EXPECT_EQ(lines[listed + 1], "  - alpha.txt");
    EXPECT_EQ(lines[listed + 2], "  - dockState-20240430.json");
    EXPECT_EQ(lines[listed + 3], "  - zeta.txt");
    EXPECT_EQ(lines[listed + 4], "- Available backups: 1");
    // The date agrees with the 20240430 in the file's name, not with the moment the test wrote the
    // file. The day is left out of the comparison.
    EXPECT_TRUE(lines[listed + 5].starts_with("- 2024-04-"));
    // The size is read back from the file and formatted by the same function, so a change in the
    // stored format does not break this line.
    EXPECT_TRUE(
        lines[listed + 5].ends_with(": 0 dock(s), 0 item/widget(s), " +
                                    fileByteCountText(static_cast<std::int64_t>(fs::file_size(backupFile))) +
                                    ", file dockState-20240430.json"));
}

// Covers each unit and its precision: whole bytes with a singular for 1, whole kilobytes, one
// decimal for megabytes and two for gigabytes. A zero decimal is dropped, so 2'000'000 is "2 MB",
// and 999'499 stays just below the point where it would round to 1000 KB.
TEST(FileByteCounts, AreWrittenAsFileSizesNeverAsRawNumbers) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Zero KB"},      {1, "1 byte"},         {532, "532 bytes"},  {1500, "2 KB"},
        {999'499, "999 KB"}, {1'234'567, "1.2 MB"}, {2'000'000, "2 MB"}, {3'456'000'000, "3.46 GB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(fileByteCountText(bytes), text) << bytes;
}

TEST_F(LoadAlerts, CopyingPutsExactlyTheReportOnTheClipboardThenOffersTheBackups) {
    // Each answer is the index of the button pressed, one per alert in order. The first 0 is Copy
    // Diagnostics, which brings up the second alert, where 0 is Open Backups.
    alerts.answers = {0, 0};
    auto loadAlerts = alertsFor();
    loadAlerts.presentConfigurationLoadFailureAlert(error);
    ASSERT_EQ(alerts.shown.size(), 2u);
    const DockAlert& failure = alerts.shown[0];
    EXPECT_EQ(failure.style, DockAlert::Style::critical);
    EXPECT_EQ(failure.message, "Failed to Load Dock Configuration");
    EXPECT_EQ(
        failure.informativeText,
        "Wharfside could not load your dock configuration, so it opened a temporary starter dock without "
        "saving "
        "it over your existing files.\n\nYou can try restoring a saved configuration from Settings > Import "
        "/ "
        "Export > Automatic Backups.\n\nPlease copy the diagnostics and email them to help@example.org so we "
        "can check what happened.\n\nError: bad file");
    EXPECT_EQ(failure.buttons, (std::vector<std::string>{"Copy Diagnostics", "Open Backups", "OK"}));
    ASSERT_EQ(clipboard.size(), 1u);
    // The report carries the time it was generated, so building it again matches only because the
    // time comes from the test's clock and nothing on disk has changed in between. The flag is
    // true, as this alert speaks of a temporary dock.
    EXPECT_EQ(clipboard[0], loadAlerts.configurationLoadDiagnostics(error, true));
    const DockAlert& copied = alerts.shown[1];
    EXPECT_EQ(copied.style, DockAlert::Style::informational);
    EXPECT_EQ(copied.message, "Diagnostics Copied");
    EXPECT_EQ(
        copied.informativeText,
        "The dock configuration diagnostics were copied to the clipboard. Please email them to "
        "help@example.org. You can also open Automatic Backups now and try restoring a saved configuration.");
    EXPECT_EQ(copied.buttons, (std::vector<std::string>{"Open Backups", "OK"}));
    EXPECT_EQ(importExportOpened, 1);
}

// Answer 1 opens the import and export page and answer 2 is OK, which does nothing. Two calls give
// exactly two alerts, so neither answer leads to a follow-up, and the clipboard stays empty. The
// error's own text, "nothing found", does not appear in the message.
TEST_F(LoadAlerts, TheNotFoundAlertOpensImportExportOrNothing) {
    const auto missing = PersistenceError::configurationMissing("nothing found");
    alerts.answers = {1, 2};
    auto loadAlerts = alertsFor();
    loadAlerts.presentConfigurationNotFoundAlert(missing);
    loadAlerts.presentConfigurationNotFoundAlert(missing);
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].style, DockAlert::Style::warning);
    EXPECT_EQ(alerts.shown[0].message, "Dock Configuration Not Found");
    EXPECT_EQ(
        alerts.shown[0].informativeText,
        "Wharfside could not find your saved dock configuration or any automatic backup, so it started a "
        "fresh "
        "dock. New changes WILL be saved from now on.\n\nIf you have an exported backup, you can import it "
        "from Settings > Import / Export.\n\nPlease copy the diagnostics and email them to help@example.org "
        "so "
        "we can check what happened.");
    EXPECT_EQ(alerts.shown[0].buttons,
              (std::vector<std::string>{"Copy Diagnostics", "Open Import / Export", "OK"}));
    EXPECT_EQ(importExportOpened, 1);
    EXPECT_TRUE(clipboard.empty());
}

// Settings that could not be read are told of as a dock file is: what happened, where the file was
// kept, and a report to copy.
TEST_F(LoadAlerts, UnreadableSettingsAreToldOfWithWhereTheyWereKeptAndAReport) {
    const fs::path settings = fixture.primary().parent_path() / "defaults.json";
    const fs::path kept = fixture.primary().parent_path() / "defaults.json.corrupt-2024-05-01T10:00:00Z";
    fs::create_directories(kept.parent_path());
    writeText(kept, "{,}");
    // Put together by hand, so no settings are actually loaded. The file at the original path is
    // never written, which gives "Exists: No", while the kept copy holds three characters, which
    // gives "3 bytes".
    const platform::UserDefaults::LoadFailure failure{settings, kept, "The given data was not valid JSON."};
    alerts.answers = {0};
    auto loadAlerts = alertsFor();
    loadAlerts.presentSettingsLoadFailureAlert(failure);
    ASSERT_EQ(alerts.shown.size(), 1u) << "nothing about backups follows";
    const DockAlert& alert = alerts.shown[0];
    EXPECT_EQ(alert.style, DockAlert::Style::warning);
    EXPECT_EQ(alert.message, "Failed to Load Settings");
    EXPECT_EQ(
        alert.informativeText,
        "Wharfside could not read its settings file, so it started with its default settings. Your docks "
        "are not affected.\n\nThe unreadable file was kept as " +
            kept.string() +
            ", so you can look at it or put settings back from it.\n\nPlease copy the diagnostics and "
            "email them to help@example.org so we can check what happened.\n\nError: The given data was "
            "not valid JSON.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Copy Diagnostics", "OK"}));
    ASSERT_EQ(clipboard.size(), 1u);
    const auto report = linesOf(clipboard[0]);
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + 2),
              (std::vector<std::string>{"Wharfside Settings Load Failure Diagnostics",
                                        "Generated: 2024-05-01T10:00:00Z"}));
    // Starts at the ninth line, leaving out the support, version and system lines. The last
    // expected entry is the report's own last line, because its time varies; that still fixes the
    // number of lines, and the next check covers how it begins.
    EXPECT_EQ(std::vector<std::string>(report.begin() + 8, report.end()),
              (std::vector<std::string>{"Load Error", "- Description: The given data was not valid JSON.", "",
                                        "Settings File", "- Path: " + settings.string(), "- Exists: No", "",
                                        "Kept Copy", "- Path: " + kept.string(), "- Exists: Yes",
                                        "- Regular file: Yes", "- Size: 3 bytes", report.back()}));
    EXPECT_EQ(report.back().rfind("- Modified: ", 0), 0u);

    // A file that could not be moved aside is named where it lies.
    loadAlerts.presentSettingsLoadFailureAlert({settings, std::nullopt, ""});
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].informativeText.find("The unreadable file " + settings.string() +
                                                   " could not be moved aside."),
              std::string::npos);
    // The reason passed in was empty, and then the whole closing paragraph is left out rather than
    // shown with nothing after its label.
    EXPECT_EQ(alerts.shown[1].informativeText.find("Error:"), std::string::npos);
}

}  // namespace
}  // namespace wharfside::testing
