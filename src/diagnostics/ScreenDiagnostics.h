#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "displays/DisplayIdentitySnapshot.h"
#include "displays/ScreenIdentityRecord.h"
#include "dock/screens/DockScreenAssignments.h"
#include "platform/Clock.h"
#include "platform/JsonFwd.h"
#include "platform/Uuid.h"

namespace wharfside {

// One dock as the screen report shows it.
struct DockScreenDiagnostics {
    Uuid dockID;
    std::string dockName;  // trimmed; "Unnamed Dock" when nothing is left
    std::vector<ScreenAssignmentDiagnostic> assignments;
};

// What the screen report is made of, read at the moment of the export.
struct ScreenDiagnosticsReport {
    Date exportedAt;
    std::string appVersion;
    std::string operatingSystemVersion;
    std::vector<DisplayIdentitySnapshot> connectedScreens;
    std::vector<ScreenIdentityRecord> registry;
    std::vector<DockScreenDiagnostics> docks;
};

// "Unnamed Dock" for a name that is empty once trimmed.
std::string dockReportName(const std::string& customName);

// The report as one JSON object (keys sorted when written, no nulls, dates in whole-second ISO 8601,
// frames as [[x, y], [width, height]]); the registry sorted by canonical fingerprint.
Json screenDiagnosticsJson(const ScreenDiagnosticsReport& report);
// Pretty, sorted JSON text; reportEncodingFailed when it cannot be written (a number not finite).
std::string screenDiagnosticsText(const ScreenDiagnosticsReport& report);

struct ScreenDiagnosticsSources {
    // The report of this moment, the docks in the application's order; none when the application's
    // state cannot be reached.
    std::function<std::optional<ScreenDiagnosticsReport>(Date now)> report;
    const platform::Clock* clock = &platform::Clock::system();
    DiagnosticsSaveChooser chooser;
    DiagnosticsFileAccess access = DiagnosticsFileAccess::standard();
};

// Builds and encodes the report, then asks where to save "Wharfside-screen-diagnostics-<date>.json".
std::optional<std::filesystem::path> exportScreenDiagnostics(const ScreenDiagnosticsSources& sources);

}  // namespace wharfside
