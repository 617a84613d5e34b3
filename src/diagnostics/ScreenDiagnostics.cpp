#include "diagnostics/ScreenDiagnostics.h"

#include <algorithm>
#include <cctype>

#include "platform/DecodeError.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/RawEnum.h"

namespace wharfside {

namespace {

Json rect(const Rect& r) {
    return Coder<Rect>::encode(r);
}

Json sorted(const std::set<std::string>& values) {
    // A std::set is in ascending byte order already.
    return Json(std::vector<std::string>(values.begin(), values.end()));
}

// The registry's own form writes dates as seconds since 2001; the report writes them as text.
void datesAsText(Json& value) {
    static const std::set<std::string> dateKeys = {"firstSeenAt", "lastSeenAt", "observedAt", "capturedAt",
                                                   "userConfirmedAt"};
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (dateKeys.count(key) && member.is_number())
                member = Date{member.get<double>()}.iso8601();
            else
                datesAsText(member);
        }
    } else if (value.is_array()) {
        for (auto& member : value) datesAsText(member);
    }
}

Json screenJson(const DisplayIdentitySnapshot& s) {
    Json screen = Json::object();
    if (s.runtimeID) screen["runtimeID"] = *s.runtimeID;
    screen["stableID"] = s.stableID;
    screen["enhancedStableID"] = s.enhancedStableID;
    screen["uniqueName"] = s.uniqueName;
    screen["friendlyName"] = s.friendlyName;
    if (s.fingerprint) screen["fingerprint"] = *s.fingerprint;
    screen["fingerprintAliases"] = sorted(s.fingerprintAliases);
    if (s.baseFingerprint) screen["baseFingerprint"] = *s.baseFingerprint;
    if (s.instanceKey) screen["instanceKey"] = *s.instanceKey;
    if (s.topologyAnchor) screen["topologyAnchor"] = encodeTopologyAnchor(*s.topologyAnchor, AnchorDateForm::iso8601);
    screen["alternateIDs"] = sorted(s.alternateIDs);
    screen["frame"] = rect(s.frame);
    screen["visibleFrame"] = rect(s.visibleFrame);
    screen["isBuiltIn"] = s.isBuiltIn;
    screen["isVirtualOrMirrored"] = s.isVirtualOrMirrored;
    screen["sourceConfidence"] = static_cast<int>(s.sourceConfidence);
    return screen;
}

Json assignmentJson(const ScreenAssignmentDiagnostic& row) {
    Json result = Json::object();
    result["assignment"] = Coder<ScreenAssignment>::encode(row.assignment);
    result["label"] = row.label;
    result["status"] = std::string(toRaw(row.status));
    if (row.reason) result["reason"] = std::string(toRaw(*row.reason));
    if (row.detail) result["detail"] = *row.detail;
    return result;
}

}  // namespace

std::string dockReportName(const std::string& customName) {
    const std::string name = trimmedSpaces(customName);
    return name.empty() ? "Unnamed Dock" : name;
}

Json screenDiagnosticsJson(const ScreenDiagnosticsReport& report) {
    Json screens = Json::array();
    for (const auto& snapshot : report.connectedScreens) screens.push_back(screenJson(snapshot));
    auto records = report.registry;
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.canonicalFingerprint < b.canonicalFingerprint; });
    Json registry = Json::array();
    for (const auto& record : records) registry.push_back(Coder<ScreenIdentityRecord>::encode(record));
    Json docks = Json::array();
    for (const auto& dock : report.docks) {
        Json assignments = Json::array();
        for (const auto& row : dock.assignments) assignments.push_back(assignmentJson(row));
        docks.push_back({{"dockID", dock.dockID.toString()},
                         {"dockName", dockReportName(dock.dockName)},
                         {"assignments", std::move(assignments)}});
    }
    Json result = {{"schemaVersion", 1},
                   {"exportedAt", report.exportedAt.iso8601()},
                   {"appVersion", report.appVersion},
                   {"macOSVersion", report.operatingSystemVersion},
                   {"connectedScreens", std::move(screens)},
                   {"registry", std::move(registry)},
                   {"docks", std::move(docks)}};
    datesAsText(result);
    return result;
}

std::string screenDiagnosticsText(const ScreenDiagnosticsReport& report) {
    try {
        return writeJson(screenDiagnosticsJson(report), {.pretty = true, .escapeSlashes = true});
    } catch (...) {
        throw DiagnosticsExportError(DiagnosticsExportError::Code::reportEncodingFailed);
    }
}

std::optional<std::filesystem::path> exportScreenDiagnostics(const ScreenDiagnosticsSources& sources) {
    const Date now = sources.clock->now();
    const auto report = sources.report ? sources.report(now) : std::nullopt;
    if (!report) throw DiagnosticsExportError(DiagnosticsExportError::Code::appStateUnavailable);
    const std::string text = screenDiagnosticsText(*report);
    return saveDiagnostics(sources.chooser,
                           {"Export Screen Diagnostics",
                            "Wharfside-screen-diagnostics-" + diagnosticsFileDateStamp(now) + ".json",
                            {"JSON files (*.json)"}},
                           text, sources.access);
}

}  // namespace wharfside
