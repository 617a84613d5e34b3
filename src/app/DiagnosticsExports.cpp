/*
 * Builds three export actions out of closures that ask for the docks and screens when an export
 * runs, so each export shows the state of that moment. The version text is worked out once, up
 * front, and copied into all three. Every action owns its sources by value, but those still refer
 * to the delegate and to the objects behind the setup's references, which must outlive the
 * actions.
 */
#include "app/DiagnosticsExports.h"

#include "app/AppDelegate.h"
#include "app/BundleInfo.h"
#include "diagnostics/AllDocksDiagnostics.h"
#include "diagnostics/LogExport.h"
#include "diagnostics/ScreenDiagnostics.h"
#include "displays/ScreenRegistry.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "dock/window/CustomWindow.h"
#include "platform/PlatformInfo.h"

namespace wharfside {

DiagnosticsExportActions makeDiagnosticsExports(AppDelegate& delegate, const DiagnosticsExportSetup& setup) {
    const auto bundle = BundleInfo::main();
    const std::string version = diagnosticsAppVersion(bundle.shortVersion, bundle.version);
    DiagnosticsExportActions actions;

    AllDocksDiagnosticsSources docks;
    docks.docks = [&delegate]() -> std::optional<std::vector<Uuid>> {
        // Without docks this is an empty list, never an absent one.
        std::vector<Uuid> ids;
        for (const auto& window : delegate.docks()) ids.push_back(window->dockState().id());
        return ids;
    };
    // The capture binds to the object that the setup refers to, not to the setup, which may be
    // gone when an export runs.
    docks.troubleshootingSummary = [&summaries = setup.summaries](const Uuid& dock) {
        return summaries.troubleshootingSummary(dock);
    };
    docks.version = version;
    docks.chooser = setup.chooser;
    actions.exportAllDocks = [docks] { return exportAllDocksDiagnostics(docks); };

    ScreenDiagnosticsSources screens;
    // Here the setup is copied whole. Its reference members still name the same registries, while
    // the chooser and folder become the closure's own.
    screens.report = [&delegate, setup, version](Date now) -> std::optional<ScreenDiagnosticsReport> {
        ScreenDiagnosticsReport report;
        report.exportedAt = now;
        report.appVersion = version;
        report.operatingSystemVersion = platform::PlatformInfo::operatingSystemVersionString();
        report.connectedScreens = setup.screens.makeDisplayIdentitySnapshots(setup.screens.connectedScreens());
        for (const auto& [key, record] : setup.registry.identityRecords()) report.registry.push_back(record);
        // Made anew for each report and then shared by all docks in it.
        const DockScreenAssignments assignments(setup.dock, setup.screens, setup.knownScreens);
        for (const auto& window : delegate.docks()) {
            const DockState& state = window->dockState();
            report.docks.push_back({state.id(), state.customName(), assignments.diagnostics(state)});
        }
        return report;
    };
    screens.chooser = setup.chooser;
    actions.exportScreens = [screens] { return exportScreenDiagnostics(screens); };

    LogExportSources logs;
    logs.sources = {logFileHistorySource(setup.logFolder), setup.processLog.source()};
    logs.version = version;
    logs.chooser = setup.chooser;
    actions.exportLogs = [logs] { return exportLogs(logs); };
    return actions;
}

}  // namespace wharfside
