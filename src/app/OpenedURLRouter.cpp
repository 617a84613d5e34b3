/*
 * Sorts the links the program is opened with and carries out what each asks for: a provider
 * message, a sign-in, a connection request or the import of a shared dock. `links` picks them out
 * of the command line, and `routeOpenedURLs` tries the kinds in a fixed order. An import runs in
 * stages, from the user's consent through the download to the importer and a result alert. Its
 * deferred steps hold a weak reference to `alive_` and check it before they touch the router.
 */
#include "OpenedURLRouter.h"

#include <fmt/format.h>
#include <QUrlQuery>

#include "app/AppDelegateLog.h"
#include "backup/WharfsideBackupBundleService.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"
#include "services/SignInLinkReceiver.h"

namespace wharfside {

namespace {

constexpr const char* kParleyScheme = "parley-spike-provider";

}  // namespace

OpenedURLRouter::OpenedURLRouter(Collaborators collaborators) : c_(std::move(collaborators)) {}

// Deferred callbacks test this flag as well as the weak pointer, since a callback holding the lock
// would keep the flag itself alive.
OpenedURLRouter::~OpenedURLRouter() {
    *alive_ = false;
}

// Keeps the links in their order and spelling. Other arguments, such as options and file paths,
// are dropped, as are links that `QUrl` rejects in strict mode.
std::vector<std::string> OpenedURLRouter::links(const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    // The first argument is the program.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        // Schemes are case-insensitive: the desktop hands "WHARFSIDE://..." to us as well, and the
        // routing decides what each form needs of its letters.
        const std::string scheme =
            QString::fromStdString(writtenSchemeAndHost(argument).first).toLower().toStdString();
        if (scheme != "wharfside" && scheme != kParleyScheme) continue;
        if (QUrl(QString::fromStdString(argument), QUrl::StrictMode).isValid()) result.push_back(argument);
    }
    return result;
}

std::pair<std::string, std::string> OpenedURLRouter::writtenSchemeAndHost(const std::string& link) {
    const auto colon = link.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = link.substr(0, colon);
    // A colon without two slashes, as in "mailto:x", gives a scheme and an empty host.
    if (link.compare(colon, 3, "://") != 0) return {scheme, {}};
    const auto start = colon + 3;
    const auto end = link.find_first_of("/?#", start);
    std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // An IPv6 literal in brackets has colons of its own, so it is not cut at the first one.
    if (!authority.starts_with('['))
        if (const auto port = authority.find(':'); port != std::string::npos) authority.erase(port);
    return {scheme, authority};
}

// Messages for the provider are all delivered, in order, as they are met. Of the remaining links
// at most one is acted on, chosen by kind before position: sign-in, then settings, then import.
// Given an import link followed by a settings link, only the settings link is handled.
void OpenedURLRouter::routeOpenedURLs(const std::vector<std::string>& links) {
    std::vector<std::string> kept;
    for (const auto& link : links) {
        if (writtenSchemeAndHost(link).first != kParleyScheme) {
            kept.push_back(link);
            continue;
        }
        // Opened by the desktop: nothing proves who asked for it.
        routeParleyMessage(link, std::nullopt);
    }
    for (const auto& link : kept) {
        // The first sign-in link ends the routing, even when there is no `signIn` to receive it.
        if (writtenSchemeAndHost(link) != std::pair<std::string, std::string>("wharfside", "auth")) continue;
        if (c_.signIn) SignInLinkReceiver::receive(QUrl(QString::fromStdString(link)), *c_.signIn);
        return;
    }
    for (const auto& link : kept)
        if (handleParleySettingsLink(link)) return;
    for (const auto& link : kept)
        if (handleImportDeepLink(link)) return;
}

void OpenedURLRouter::routeParleyMessage(const std::string& url,
                                         const std::optional<parley::AuthenticatedAppMessage>& message) {
    if (c_.parley)
        c_.parley->handleIncomingURL(url, message);
    else
        appDelegateLog().notice("A Parley message arrived before the provider runs; it was dropped");
}

std::string_view OpenedURLRouter::refusalReason(platform::ForeignCode foreignCode) {
    switch (foreignCode) {
        case platform::ForeignCode::loaderVariables:
            return "loaderVariables";
        case platform::ForeignCode::tracer:
            return "traced";
        case platform::ForeignCode::mappedCode:
            return "mappedCode";
        case platform::ForeignCode::compiledCode:
            return "compiledCode";
        case platform::ForeignCode::unknown:
            return "unreadable";
        // The sender has been refused by the time a reason is sought, so when no foreign code is
        // found the reason given is "unsigned".
        case platform::ForeignCode::none:
            break;
    }
    return "unsigned";
}

// Logs and reports a process once, however often it sends. The memory is bounded: when a 65th
// process id arrives the 64 remembered ones are forgotten, and any of those may be logged again.
void OpenedURLRouter::noteRefusedParleySender(const platform::ProcessHandle& sender) {
    constexpr std::size_t kRemembered = 64;
    if (refusedSenders_.contains(sender.pid())) return;
    if (refusedSenders_.size() >= kRemembered) refusedSenders_.clear();
    refusedSenders_.insert(sender.pid());
    static const platform::Log log("Parley");
    // The variables of its start that name what could change its code are what the user removes.
    std::string variables;
    // Joined by commas with none in front: A and B become "A,B".
    for (const auto& name : sender.foreignLoaderVariables())
        variables += (variables.empty() ? "" : ",") + name;
    log.notice(fmt::format("parley.inbox.senderRefused pid={} reason={}{}", sender.pid(),
                           refusalReason(c_.judgeSender ? c_.judgeSender(sender) : sender.foreignCode()),
                           variables.empty() ? "" : " variables=" + variables));
    if (c_.parley) c_.parley->noteRefusedSender(sender);
}

// False means the link is of another kind and the next one may be tried. A recognised request
// returns true and opens the integrations settings even when no provider is there to keep it.
bool OpenedURLRouter::handleParleySettingsLink(const std::string& link) {
    const auto request = ParleyConnectionRequest::fromURL(QUrl(QString::fromStdString(link)), c_.clock.now());
    if (!request) return false;
    appDelegateLog().info(fmt::format("Parley settings link received (control: {}, observe: {})",
                                      int(request->allowControl), int(request->allowObserve)));
    if (c_.parley)
        c_.parley->receiveConnectionRequest(*request);
    else
        appDelegateLog().notice("The Parley provider does not run; the connection request was not kept");
    if (c_.showSettingsWindow) c_.showSettingsWindow(SettingsCategory::integrations);
    return true;
}

// Takes the package's address from the link's "url" parameter, undoing its percent-encoding, so
// "https%3A" reads "https:" again. A missing or empty parameter, a malformed address, another
// scheme or an empty host gives none.
std::optional<QUrl> OpenedURLRouter::importPackageAddress(const QUrl& link) {
    const auto value = QUrlQuery(link).queryItemValue("url", QUrl::FullyDecoded);
    if (value.isEmpty()) return std::nullopt;
    QUrl package(value, QUrl::StrictMode);
    // Only an encrypted download from a named host: a page cannot send the program elsewhere.
    if (!package.isValid() || package.scheme() != "https" || package.host().isEmpty()) return std::nullopt;
    return package;
}

// Returns true for every import link, also one without a usable address, so that the routing stops
// there. False is for links of another kind.
bool OpenedURLRouter::handleImportDeepLink(const std::string& link) {
    if (writtenSchemeAndHost(link) != std::pair<std::string, std::string>("wharfside", "import"))
        return false;
    const auto package = importPackageAddress(QUrl(QString::fromStdString(link)));
    if (!package) {
        appDelegateLog().error("Wharfside import deep link missing package URL");
        return true;
    }
    // Asking is put off through the scheduler, so the modal question does not hold up the caller.
    // The address is copied, as the local one is gone by then.
    c_.scheduler.after(0, [this, alive = std::weak_ptr(alive_), package = *package] {
        const auto guard = alive.lock();
        if (!guard || !*guard) return;
        if (confirmSharedDockImport(package)) importSharedPackage(package);
    });
    return true;
}

std::string OpenedURLRouter::shownHost(const QUrl& package) {
    // An internationalised name may pass for another host's; its ASCII form, which the download
    // goes to, shows beside it.
    const QByteArray ace = package.host(QUrl::FullyEncoded).toLatin1();
    const std::string ascii = ace.toStdString();
    // The option makes Qt decode names under every top-level domain, not just those on its own
    // list. A label "xn--bcher-kva" is thus shown as "bücher" with the ASCII form in brackets; a
    // plain ASCII host that reads the same both ways is shown once.
    const std::string decoded = visibleName(QUrl::fromAce(ace, QUrl::IgnoreIDNWhitelist).toStdString());
    return decoded == ascii ? ascii : decoded + " (" + ascii + ")";
}

// Blocks until the user answers; 0 stands for the first button, and any other result counts as a
// refusal.
bool OpenedURLRouter::confirmSharedDockImport(const QUrl& package) {
    return c_.alerts.runModal(
               {.message = "Import this dock into Wharfside?",
                .informativeText = "Wharfside will download the shared Moorpost package from " +
                                   shownHost(package) + " and add it to your docks.",
                .buttons = {"Import to Wharfside", "Cancel"},
                .style = DockAlert::Style::informational}) == 0;
}

// Each redirect to a new address is put to the user before it is followed. `redirectsAsked` counts
// those questions along the chain and goes up by one with each download started from a redirect.
void OpenedURLRouter::importSharedPackage(const QUrl& package, int redirectsAsked) {
    c_.downloader.download(package, [this, alive = std::weak_ptr(alive_),
                                     redirectsAsked](ImportPackageDownloading::Outcome outcome) {
        const auto guard = alive.lock();
        // A finished file is dealt with before the check for a living router: if the router is
        // gone, nobody else would delete the download.
        if (const auto* file = std::get_if<std::filesystem::path>(&outcome)) {
            if (guard && *guard)
                importDownloaded(*file);
            else
                deleteItem(*file);
            return;
        }
        if (!guard || !*guard) return;
        if (const auto* redirect = std::get_if<ImportPackageDownloading::Redirected>(&outcome)) {
            if (redirectsAsked < kMaximumRedirectQuestions) {
                if (confirmSharedDockImport(redirect->address))
                    importSharedPackage(redirect->address, redirectsAsked + 1);
                // A declined redirect ends the import without an alert, as the user has just
                // chosen it.
                return;
            }
            // Replacing the outcome by text sends this case through the error report below.
            // `redirect` points into the old value and must not be used after this.
            outcome = std::string("The shared package's address sends the download on too many times.");
        }
        const auto& error = std::get<std::string>(outcome);
        appDelegateLog().error("Failed to import Moorpost package from deep link: " + error);
        showImportResultAlert(kImportFailedTitle, error);
    });
}

void OpenedURLRouter::importDownloaded(const std::filesystem::path& file) {
    try {
        // Thrown inside the `try`, so a missing importer takes the same path as a failed import:
        // the file is deleted and the user is told.
        if (!c_.importer)
            throw std::runtime_error("This version of Wharfside cannot import shared docks yet.");
        const auto result = c_.importer->importMoorpostPackage(file);
        appDelegateLog().info(fmt::format("Imported Moorpost package from deep link: docks={} elements={}",
                                          result.dockCount, result.elementCount));
        if (c_.showManagementWindow) c_.showManagementWindow();
        showImportResultAlert("Dock imported", importedText(result.dockCount) +
                                                   (result.notOpened.empty() ? "" : " " + result.notOpened));
        deleteItem(file);
    } catch (const std::exception& error) {
        // Deleted before the alert, which blocks until it is closed.
        deleteItem(file);
        appDelegateLog().error(std::string("Failed to import Moorpost package from deep link: ") +
                               error.what());
        showImportResultAlert(kImportFailedTitle, error.what());
    }
}

std::string OpenedURLRouter::importedText(int dockCount) {
    if (dockCount == 1) return "The shared dock was added to Wharfside.";
    return std::to_string(dockCount) + " shared docks were added to Wharfside.";
}

// The title decides the style: a failure must be passed with `kImportFailedTitle` itself, or it
// appears as plain information.
void OpenedURLRouter::showImportResultAlert(const std::string& title, const std::string& message) {
    c_.alerts.runModal(
        {.message = title,
         .informativeText = message,
         .buttons = {"OK"},
         .style = title == kImportFailedTitle ? DockAlert::Style::warning : DockAlert::Style::informational});
}

}  // namespace wharfside
