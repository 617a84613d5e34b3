#include "ApplicationCatalog.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/DesktopExec.h"

namespace wharfside::platform {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string withoutDesktopSuffix(const std::string& id) {
    return id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id;
}

std::string fileId(const std::string& id) {
    return id.ends_with(".desktop") ? id : id + ".desktop";
}

// The program an Exec line starts, without its folder; wrappers such as "env" are not looked
// through. Empty for a line that cannot be used.
std::string execProgram(const DesktopEntry& entry, const std::string& locale) {
    try {
        return std::filesystem::path(execCommands(entry, {}, locale).front().front()).filename();
    } catch (const LaunchError&) {
        return {};
    }
}

}  // namespace

ApplicationCatalog::ApplicationCatalog(const DesktopEntries& entries, std::string locale)
    : entries_(entries.entries()), locale_(std::move(locale)) {
    std::sort(entries_.begin(), entries_.end(),
              [](const DesktopEntry& a, const DesktopEntry& b) { return a.id < b.id; });
    for (const auto& entry : entries_) {
        InstalledApplication application;
        application.id = entry.id;
        application.name = localizedValue(entry, "Name", locale_);
        application.icon = localizedValue(entry, "Icon", locale_);
        application.exec = entry.value("Exec");
        application.startupWMClass = entry.value("StartupWMClass");
        application.mimeTypes = entry.list("MimeType");
        application.file = entry.file;
        application.noDisplay = entry.value("NoDisplay") == "true";
        application.terminal = entry.value("Terminal") == "true";
        applications_.push_back(std::move(application));
        programs_.push_back(execProgram(entry, locale_));
    }
}

ApplicationCatalog ApplicationCatalog::fromEnvironment() {
    return ApplicationCatalog(DesktopEntries::fromEnvironment(), messagesLocale());
}

std::optional<InstalledApplication> ApplicationCatalog::find(const std::string& id) const {
    const std::string wanted = fileId(id);
    for (const auto& application : applications_)
        if (application.id == wanted) return application;
    return std::nullopt;
}

std::optional<DesktopEntry> ApplicationCatalog::entry(const std::string& id) const {
    const std::string wanted = fileId(id);
    for (const auto& entry : entries_)
        if (entry.id == wanted) return entry;
    return std::nullopt;
}

std::optional<std::string> ApplicationCatalog::matchProcess(const ProcessFacts& process) const {
    using Test = std::function<bool(const InstalledApplication&)>;
    auto best = [&](const Test& test) -> std::optional<std::optional<std::string>> {
        std::vector<const InstalledApplication*> shown, hidden;
        for (const auto& application : applications_)
            if (test(application)) (application.noDisplay ? hidden : shown).push_back(&application);
        const auto& candidates = shown.empty() ? hidden : shown;
        if (candidates.empty()) return std::nullopt;  // on to the next step
        if (candidates.size() > 1) return std::optional<std::string>();
        return std::optional<std::string>(candidates.front()->id);
    };
    const std::string instance = lowercase(process.wmInstance);
    const std::string wmClass = lowercase(process.wmClass);
    auto sameClass = [&](const std::string& name) {
        const std::string lower = lowercase(name);
        return !lower.empty() && (lower == wmClass || lower == instance);
    };
    std::string program;
    if (!process.commandLine.empty()) program = std::filesystem::path(process.commandLine.front()).filename();
    const std::string executable = process.executable.filename();

    const Test steps[] = {
        [&](const InstalledApplication& a) {
            return !process.launchedDesktopFile.empty() && a.file == process.launchedDesktopFile;
        },
        [&](const InstalledApplication& a) { return sameClass(a.startupWMClass); },
        [&](const InstalledApplication& a) {
            // Reverse-DNS IDs usually end in the class: "org.example.Files" for "Files".
            const std::string stem = withoutDesktopSuffix(a.id);
            const auto dot = stem.rfind('.');
            return sameClass(stem) || (dot != std::string::npos && sameClass(stem.substr(dot + 1)));
        },
        [&](const InstalledApplication& a) {
            const std::string& start = programs_[&a - applications_.data()];
            return !start.empty() && (start == program || start == executable);
        },
    };
    for (const auto& step : steps)
        if (auto found = best(step)) return *found;
    return std::nullopt;
}

}  // namespace wharfside::platform
