/*
 * Builds one text report from the summaries of the docks and saves it through the shared
 * diagnostics steps. The export collects the summaries first, formats them and asks for a file
 * last, so a failure while gathering comes before the dialog.
 */
#include "diagnostics/AllDocksDiagnostics.h"

namespace wharfside {

std::string allDocksReportText(const std::string& version, Date exportedAt,
                               const std::vector<std::string>& summaries) {
    // The count is that of the summaries given, so a dock that vanished during gathering is not
    // counted.
    std::string text = "Wharfside All Dock Diagnostics\nVersion: " + version +
                       "\nExported: " + diagnosticsTimestamp(exportedAt) +
                       "\nDock Count: " + std::to_string(summaries.size()) + "\n----\n";
    if (summaries.empty()) return text + "(no docks currently exist)\n";
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (i > 0) text += "\n\n========================================\n\n";
        text += summaries[i];
    }
    return text + "\n";
}

std::optional<std::filesystem::path> exportAllDocksDiagnostics(const AllDocksDiagnosticsSources& sources) {
    // An unset source counts as unreachable state and throws; an empty list is a valid answer and
    // gives a report with count 0.
    const auto docks = sources.docks ? sources.docks() : std::nullopt;
    if (!docks) throw DiagnosticsExportError(DiagnosticsExportError::Code::appStateUnavailable);
    std::vector<std::string> summaries;
    for (const auto& dock : *docks)
        if (auto summary = sources.troubleshootingSummary ? sources.troubleshootingSummary(dock) : std::nullopt)
            summaries.push_back(std::move(*summary));
    // One moment serves both the header and the file name.
    const Date now = sources.clock->now();
    const std::string text = allDocksReportText(sources.version, now, summaries);
    return saveDiagnostics(sources.chooser,
                           {"Export All Dock Diagnostics",
                            "Wharfside-all-docks-diagnostics-" + diagnosticsFileDateStamp(now) + ".txt",
                            {"Text files (*.txt)"}},
                           text, sources.access);
}

}  // namespace wharfside
