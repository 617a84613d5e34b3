#pragma once

#include <filesystem>

#include "diagnostics/DiagnosticsExport.h"

namespace wharfside {

class AppDelegate;
class DockSettingsClipboard;
class KnownScreenRegistry;
class ProcessLogHistory;
class ScreenRegistry;
class ScreenResolving;
struct DockContext;

// What the application's standard exports read, beside the delegate's docks.
struct DiagnosticsExportSetup {
    DockSettingsClipboard& summaries;
    DockContext& dock;
    const ScreenResolving& screens;
    const ScreenRegistry& registry;
    KnownScreenRegistry& knownScreens;
    const ProcessLogHistory& processLog;
    std::filesystem::path logFolder;
    DiagnosticsSaveChooser chooser;
};

// The Diagnostics page's three exports: every dock's summary, the screens and the recent logs.
DiagnosticsExportActions makeDiagnosticsExports(AppDelegate& delegate, const DiagnosticsExportSetup& setup);

}  // namespace wharfside
