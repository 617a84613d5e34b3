#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "platform/Clock.h"
#include "platform/Uuid.h"

namespace wharfside {

// The all-docks report: a short header and the troubleshooting summary of every dock.
// "Wharfside All Dock Diagnostics", "Version: ", "Exported: ", "Dock Count: ", "----", then the
// summaries separated by an empty line, forty "=" and an empty line; "(no docks currently exist)"
// without any. One line feed after the last line.
std::string allDocksReportText(const std::string& version, Date exportedAt, const std::vector<std::string>& summaries);

struct AllDocksDiagnosticsSources {
    // The docks in the application's order; none when the application's state cannot be reached.
    std::function<std::optional<std::vector<Uuid>>()> docks;
    // A dock's summary; none when the dock has gone meanwhile (it is then left out).
    std::function<std::optional<std::string>(const Uuid&)> troubleshootingSummary;
    std::string version;
    const platform::Clock* clock = &platform::Clock::system();
    DiagnosticsSaveChooser chooser;
    DiagnosticsFileAccess access = DiagnosticsFileAccess::standard();
};

// Gathers every summary, then asks where to save "Wharfside-all-docks-diagnostics-<date>.txt".
std::optional<std::filesystem::path> exportAllDocksDiagnostics(const AllDocksDiagnosticsSources& sources);

}  // namespace wharfside
