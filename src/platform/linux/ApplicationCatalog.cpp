/*
 * Turns the desktop entries into a list of installed applications sorted by ID, and finds the
 * application that a running process belongs to. The constructor does the reading once and fills
 * entries_, applications_ and execArguments_ in step, so one index means the same application in
 * all three. Lookups scan these lists and return copies. matchProcess gives each application a bit
 * set of the keys it shares with the process, drops those with none and ranks the rest.
 */
#include "ApplicationCatalog.h"

#include <algorithm>
#include <bit>
#include <cctype>

#include "platform/AsciiCase.h"
#include "platform/DesktopExec.h"

namespace wharfside::platform {

namespace {

// 8 is the length of ".desktop": "org.example.Files.desktop" becomes "org.example.Files".
std::string withoutDesktopSuffix(const std::string& id) {
    return id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id;
}

// Lets callers leave the suffix out: IDs are compared whole, so "files" is looked up as
// "files.desktop".
std::string fileId(const std::string& id) {
    return id.ends_with(".desktop") ? id : id + ".desktop";
}

// The arguments an Exec line starts, its field codes dropped; wrappers such as "env" are not looked
// through. Empty for a line that cannot be used.
std::vector<std::string> execArguments(const DesktopEntry& entry, const std::string& locale) {
    try {
        return execCommands(entry, {}, locale).front();
    } catch (const LaunchError&) {
        // An unusable line gives an empty list instead of ending the constructor, so one bad entry
        // does not cost the whole catalog.
        return {};
    }
}

}  // namespace

ApplicationCatalog::ApplicationCatalog(const DesktopEntries& entries, std::string locale)
    : entries_(entries.entries()), locale_(std::move(locale)) {
    // Sorted before the loop, so that the two lists built from it take over the same order.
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
        // Pushed even when empty, since matchProcess pairs it with applications_ by index.
        execArguments_.push_back(execArguments(entry, locale_));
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
    const std::string instance = asciiLowercased(process.wmInstance);
    const std::string wmClass = asciiLowercased(process.wmClass);
    std::string program;
    if (!process.commandLine.empty()) program = std::filesystem::path(process.commandLine.front()).filename();
    const std::string executable = process.executable.filename();

    // The keys an entry can share with the process, strongest first.
    enum Key : unsigned {
        launchedFrom = 1u << 0,
        startupClassIsClass = 1u << 1,
        idIsClass = 1u << 2,
        startupClassIsInstance = 1u << 3,
        idIsInstance = 1u << 4,
        execProgram = 1u << 5,
    };
    // `wanted` must be in lower case already; only the entry's side is folded here. An empty one
    // never matches, or else an entry without StartupWMClass would match a process without a
    // class.
    auto sameName = [](const std::string& name, const std::string& wanted) {
        return !wanted.empty() && asciiLowercased(name) == wanted;
    };
    // Reverse-DNS IDs usually end in the class: "org.example.Files" for "Files".
    auto idNames = [&](const InstalledApplication& a, const std::string& wanted) {
        const std::string stem = withoutDesktopSuffix(a.id);
        const auto dot = stem.rfind('.');
        return sameName(stem, wanted) || (dot != std::string::npos && sameName(stem.substr(dot + 1), wanted));
    };
    struct Candidate {
        const InstalledApplication* application;
        unsigned keys;
        std::size_t sharedArguments;  // of the Exec line, in order, with the process's command line
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < applications_.size(); ++i) {
        const auto& a = applications_[i];
        const auto& arguments = execArguments_[i];
        const std::string start = arguments.empty()
                                      ? std::string()
                                      : std::string(std::filesystem::path(arguments.front()).filename());
        unsigned keys = 0;
        // The paths are compared as written: a symlink to the same file does not count as equal.
        if (!process.launchedDesktopFile.empty() && a.file == process.launchedDesktopFile)
            keys |= launchedFrom;
        if (sameName(a.startupWMClass, wmClass)) keys |= startupClassIsClass;
        if (idNames(a, wmClass)) keys |= idIsClass;
        if (sameName(a.startupWMClass, instance)) keys |= startupClassIsInstance;
        if (idNames(a, instance)) keys |= idIsInstance;
        // Either name will do: a program started through a symlink can have the link's name in its
        // command line and the target's as its executable. Case matters here, unlike in sameName.
        if (!start.empty() && (start == program || start == executable)) keys |= execProgram;
        // The ranking relies on this: strongest(0) is 0, which is below every real key and would
        // win.
        if (keys == 0) continue;
        std::size_t shared = 0;
        // Counting starts after the program, which is compared by file name above. Exec arguments
        // {app, --profile, work} against {/usr/bin/app, --profile, home} give 1, as the loop stops
        // at the first difference.
        while (shared + 1 < arguments.size() && shared + 1 < process.commandLine.size() &&
               arguments[shared + 1] == process.commandLine[shared + 1])
            ++shared;
        candidates.push_back({&a, keys, shared});
    }
    if (candidates.empty()) return std::nullopt;
    // The strongest key decides; among entries that share it the most specific wins: one shown in
    // menus, then one that shares more keys, then more of its Exec line. The ID order settles the
    // rest, so a window always gets the same application.
    const auto strongest = [](unsigned keys) { return keys & (~keys + 1); };
    const auto ones = [](unsigned keys) { return std::popcount(keys); };
    const auto better = [&](const Candidate& a, const Candidate& b) {
        // strongest() isolates the lowest set bit, and a lower bit is a stronger key: 0b101100
        // gives 0b000100, which beats 0b001000.
        if (strongest(a.keys) != strongest(b.keys)) return strongest(a.keys) < strongest(b.keys);
        if (a.application->noDisplay != b.application->noDisplay) return !a.application->noDisplay;
        if (ones(a.keys) != ones(b.keys)) return ones(a.keys) > ones(b.keys);
        if (a.sharedArguments != b.sharedArguments) return a.sharedArguments > b.sharedArguments;
        return a.application->id < b.application->id;
    };
    // better() orders the preferred candidate first, so the minimum is the match; the list is not
    // empty here.
    return std::min_element(candidates.begin(), candidates.end(), better)->application->id;
}

}  // namespace wharfside::platform
