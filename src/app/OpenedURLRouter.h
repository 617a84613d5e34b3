#pragma once

#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dock/views/DockAlerts.h"
#include "integrations/ParleyConnectionRequest.h"
#include "integrations/ParleyLinkReceiving.h"
#include "parley/apps/ParleyApplications.h"
#include "platform/Clock.h"
#include "platform/ProcessHandle.h"
#include "platform/Scheduler.h"
#include "services/ImportPackageDownload.h"
#include "ui/settings/SettingsCategory.h"

namespace wharfside {

class BrindleServicesCoordinator;

// Adds the docks of a downloaded share package to the running program.
class SharedDockImporting {
  public:
    struct Result {
        int dockCount = 0;
        int elementCount = 0;
        int iconCount = 0;
        // What of the layout did not open, past its bounds; else empty.
        std::string notOpened = {};
    };
    virtual ~SharedDockImporting() = default;
    // Throws an exception whose text is fit for an alert.
    virtual Result importMoorpostPackage(const std::filesystem::path& file) = 0;
};

// The links the program is asked to open, from its command line or a later start's: Parley
// messages, the account sign-in callback, the companion's settings link and the import link of a
// shared dock, tried in that order. Main thread.
class OpenedURLRouter {
  public:
    struct Collaborators {
        DockAlertPresenter& alerts;
        ImportPackageDownloading& downloader;
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        BrindleServicesCoordinator* signIn = nullptr;
        // Absent until the provider runs: its links are logged and consumed.
        ParleyLinkReceiving* parley = nullptr;
        // Absent until share packages can be read: an import ends in "Import failed".
        SharedDockImporting* importer = nullptr;
        std::function<void(SettingsCategory)> showSettingsWindow = {};
        std::function<void()> showManagementWindow = {};
        // What else may run in a refused sender, as its proof judged it (with what its program
        // declares); the process's own judgement, nothing declared, without one.
        std::function<platform::ForeignCode(const platform::ProcessHandle&)> judgeSender = {};
    };

    static constexpr const char* kImportFailedTitle = "Import failed";

    explicit OpenedURLRouter(Collaborators collaborators);
    ~OpenedURLRouter();

    // The links among a start's arguments (the first is the program): "wharfside" and
    // "parley-spike-provider" addresses; options and other text are no links.
    static std::vector<std::string> links(const std::vector<std::string>& arguments);
    // A link's scheme and host exactly as written (parsed addresses lower-case both); empty when
    // the link has none.
    static std::pair<std::string, std::string> writtenSchemeAndHost(const std::string& link);

    // The links as they were written: schemes and hosts are compared as written.
    void routeOpenedURLs(const std::vector<std::string>& links);
    // A Parley message another application wrote into the program's inbox.
    void routeParleyMessage(const std::string& url,
                            const std::optional<parley::AuthenticatedAppMessage>& message);
    // A process wrote into the inbox but could not be proved: logged with why, once per process, so
    // a peer that keeps writing cannot fill the log.
    void noteRefusedParleySender(const platform::ProcessHandle& sender);
    // Why a sender could not be proved, as the log names it: "loaderVariables", "traced",
    // "mappedCode", "compiledCode", "unreadable" or "unsigned".
    static std::string_view refusalReason(platform::ForeignCode foreignCode);
    // Whether the link was the companion's settings link (then taken).
    bool handleParleySettingsLink(const std::string& link);
    // Whether the link was an import link, also a malformed one (then consumed); the import itself
    // runs later, on its own.
    bool handleImportDeepLink(const std::string& link);
    // The package address an import link names; none when it names no usable https address.
    static std::optional<QUrl> importPackageAddress(const QUrl& link);
    // The package's host as the import question names it: as written and, for an internationalised
    // name, beside its ASCII form ("bücher.example (xn--bcher-kva.example)").
    static std::string shownHost(const QUrl& package);

    // The import: the user's go-ahead, the download, the docks added, the result told. A package
    // whose address sends the download to another host is asked about again with that host, a few
    // times at most.
    bool confirmSharedDockImport(const QUrl& package);
    void importSharedPackage(const QUrl& package, int redirectsAsked = 0);
    static constexpr int kMaximumRedirectQuestions = 3;
    void showImportResultAlert(const std::string& title, const std::string& message);
    static std::string importedText(int dockCount);

  private:
    void importDownloaded(const std::filesystem::path& file);

    Collaborators c_;
    // The processes whose refusal was logged, by id.
    std::set<int> refusedSenders_;
    // Imports that outlive the router end quietly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
