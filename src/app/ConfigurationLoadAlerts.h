#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BundleInfo.h"
#include "dock/views/DockAlerts.h"
#include "model/DockPersistenceManager.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace wharfside {

// The alerts shown when the dock configuration or the application's settings could not be loaded at
// launch, and the plain-text diagnostics reports they offer to copy for support. None of them holds
// the program: the docks, the other windows and the status icon answer while one is up. Main thread
// only.
class ConfigurationLoadAlerts {
  public:
    struct Collaborators {
        DockAlertPresenter& alerts;
        const DockPersistenceManager& persistence;
        const platform::Clock& clock;
        BundleInfo bundle;
        std::string supportAddress;
        std::string operatingSystemVersion;
        // Replaces the clipboard's contents with the text.
        std::function<void(const std::string&)> copyToClipboard;
        // Opens the settings window at its import and export page.
        std::function<void()> openImportExport;
    };

    explicit ConfigurationLoadAlerts(Collaborators collaborators) : c_(std::move(collaborators)) {}

    // After a load found no configuration at all and a fresh dock was created (and will be saved).
    void presentConfigurationNotFoundAlert(const std::exception& error);
    // The stored layout was past the bounds the program takes (`problem` says how, `cut` what was
    // left out) and only what fits was opened; the file keeps the rest. `keep` saves the layout as it
    // is open now, when the user chooses so.
    void presentLayoutTooLargeAlert(const std::string& problem, const std::string& cut,
                                    std::function<void()> keep);
    // Takes that alert down, unanswered, once the whole layout is open.
    void withdrawLayoutTooLargeAlert();
    static constexpr const char* kLayoutTooLargeTitle = "Dock Layout Too Large";
    // After any other load failure: a temporary dock, and saves go to the recovery side file.
    void presentConfigurationLoadFailureAlert(const std::exception& error);
    void presentDiagnosticsCopiedAlert();
    // After the settings file was found unreadable and moved aside: the program runs on defaults.
    void presentSettingsLoadFailureAlert(const platform::UserDefaults::LoadFailure& failure);

    // Lines joined by line feeds, none after the last.
    std::string configurationLoadDiagnostics(const std::exception& error, bool persistenceDisabled) const;
    std::string settingsLoadDiagnostics(const platform::UserDefaults::LoadFailure& failure) const;
    static std::vector<std::string> fileDiagnosticLines(const std::filesystem::path& file);

  private:
    void answer(int choice, const std::string& report);
    // Shows the alert; `answered` runs with the choice while this object lives.
    void present(DockAlert alert, std::function<void(ConfigurationLoadAlerts&, int)> answered);
    // The report's first lines: its title, when, whom to write to and which program on which system.
    std::vector<std::string> reportHeader(const std::string& title) const;

    Collaborators c_;
    std::shared_ptr<ConfigurationLoadAlerts*> self_ = std::make_shared<ConfigurationLoadAlerts*>(this);
};

// Byte counts as file sizes are shown: "Zero KB", "1 byte", "532 bytes", "12 KB", "1.2 MB", "3.45 GB".
std::string fileByteCountText(std::int64_t bytes);
// The error's type with its namespaces ("wharfside::PersistenceError").
std::string errorTypeName(const std::exception& error);

}  // namespace wharfside
