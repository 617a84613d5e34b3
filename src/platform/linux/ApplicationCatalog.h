#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Applications.h"
#include "platform/DesktopEntries.h"

namespace wharfside::platform {

// What is known of a process that shows windows, to find its installed application.
struct ProcessFacts {
    std::string wmInstance;  // the two parts of WM_CLASS
    std::string wmClass;
    std::filesystem::path executable;
    std::vector<std::string> commandLine;
    // The desktop file a launcher named in the process's environment (GIO_LAUNCHED_DESKTOP_FILE).
    std::filesystem::path launchedDesktopFile;
};

// The installed applications of the desktop entries, in the forms the dock uses.
class ApplicationCatalog {
  public:
    explicit ApplicationCatalog(const DesktopEntries& entries, std::string locale);
    // The XDG data folders and the locale of this process.
    static ApplicationCatalog fromEnvironment();

    // Ordered by ID.
    const std::vector<InstalledApplication>& applications() const { return applications_; }
    std::optional<InstalledApplication> find(const std::string& id) const;
    std::optional<DesktopEntry> entry(const std::string& id) const;
    const std::string& locale() const { return locale_; }

    // The installed application a process belongs to, by the strongest key an entry shares with it:
    // the desktop file it was launched from, then StartupWMClass equal to the WM_CLASS class, the ID
    // equal to the class, StartupWMClass equal to the instance, the ID equal to the instance, and
    // last the program of the Exec line equal to the process's. Several entries with that key: the
    // most specific (shown in menus, sharing more keys, more of its Exec line), then the first by ID.
    // Nothing only when no entry shares any key.
    std::optional<std::string> matchProcess(const ProcessFacts& process) const;

  private:
    std::vector<InstalledApplication> applications_;
    std::vector<std::vector<std::string>> execArguments_;  // of each application's Exec line, for matching
    std::vector<DesktopEntry> entries_;
    std::string locale_;
};

}  // namespace wharfside::platform
