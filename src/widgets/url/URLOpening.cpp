/*
 * Decides whether an address may leave for the desktop, hands it over, and picks the base address
 * of the favicon service. openWidgetURL first tries urlOpenRuleOfAddress, which needs only the
 * address; for a local file it sends urlOpenRule through the path questions instead, since that
 * one reads the disk. Both ways meet in openWidgetURLUnder, which refuses, asks the user or calls
 * the opener. The environment carries the replaceable parts, and its getters fall back to shared
 * ones where a field is unset.
 */
#include "widgets/url/URLOpening.h"

#include <sys/stat.h>

#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "model/CustomIconManager.h"
#include "platform/Applications.h"
#include "platform/AsciiCase.h"
#include "platform/FileCallPath.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/UserDefaults.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log& urlWidgetLog() {
    static const platform::Log log("URLWidget");
    return log;
}

// Blocks in a nested event loop until the user answers, so it belongs on the main thread.
bool confirmOpeningAddress(const std::string& address) {
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QObject::tr("Open Link"));
    box.setText(QObject::tr("Open “%1”?").arg(QString::fromStdString(visibleName(address))));
    box.setInformativeText(
        QObject::tr("This address is not a web page. The application that handles it will open it."));
    QPushButton* open = box.addButton(QObject::tr("Open"), QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is the last button in the list, so pressing Enter declines.
    box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().last()));
    box.exec();
    // Only a click on Open agrees; Cancel, Escape and closing the box all count as a no.
    return box.clickedButton() == open;
}

// A desktop entry, or a regular file someone may execute, wherever its links lead.
bool runsAProgram(const fs::path& path) {
    // Passing an error code keeps weakly_canonical from throwing; on failure it gives an empty
    // path, which has no extension and so does not match.
    std::error_code error;
    // Both names count: a link "notes.txt" leading to "tool.desktop" is caught by its resolved
    // path, and a link itself called "tool.desktop" by the given one.
    for (const fs::path& candidate : {path, fs::weakly_canonical(path, error)}) {
        if (asciiLowercased(candidate.extension().string()) == ".desktop") return true;
    }
    struct stat target {};
    // `stat` follows links, so the mode is the target's. A file that cannot be examined is not
    // taken for a program, which leaves it under askFirst.
    if (::stat(platform::fileCallPath(path), &target) != 0) return false;
    // Directories carry execute bits too, hence the test for a regular file. Any one of the three
    // bits is enough: mode 0755 matches, 0644 does not.
    return S_ISREG(target.st_mode) && (target.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

URLWidgetEnvironment& URLWidgetEnvironment::shared() {
    static URLWidgetEnvironment environment;
    return environment;
}

// A `network` function that returns null is treated like none at all.
QNetworkAccessManager& URLWidgetEnvironment::networkAccess() {
    if (network)
        if (QNetworkAccessManager* given = network()) return *given;
    // Left at exit: the program's network outlives every view.
    static QNetworkAccessManager* const own = new QNetworkAccessManager;
    return *own;
}

CustomIconManager& URLWidgetEnvironment::iconLibrary() {
    return icons ? *icons : CustomIconManager::shared();
}

platform::PathQuestions& URLWidgetEnvironment::pathQuestions() {
    return paths ? *paths : platform::PathQuestions::shared();
}

// An empty result promises that localFilePath gives a non-empty path for this address; urlOpenRule
// and openWidgetURL dereference it without a check on that ground. A file address with no usable
// local path is therefore answered with `never` here.
std::optional<URLOpenRule> urlOpenRuleOfAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") return URLOpenRule::openAtOnce;
    if (scheme == "file" || url.isLocalFile()) {
        const auto local = platform::localFilePath(url);
        if (!local || local->empty()) return URLOpenRule::never;
        return std::nullopt;
    }
    return URLOpenRule::askFirst;
}

URLOpenRule urlOpenRule(const QUrl& url) {
    if (const auto rule = urlOpenRuleOfAddress(url)) return *rule;
    return runsAProgram(*platform::localFilePath(url)) ? URLOpenRule::never : URLOpenRule::askFirst;
}

// When the address alone settles the rule, `done` runs before this function returns. Otherwise it
// runs from one of the two callbacks below, so `environment`, captured by reference, must live
// until then.
void openWidgetURL(const QUrl& url, URLWidgetEnvironment& environment, QObject* context,
                   std::function<void(bool)> done) {
    if (const auto rule = urlOpenRuleOfAddress(url)) {
        const bool went = openWidgetURLUnder(url, *rule, environment);
        if (done) done(went);
        return;
    }
    const std::string path = platform::localFilePath(url)->string();
    // Both callbacks need `done`, which can be moved only once, so they share it.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    platform::askAboutPath<URLOpenRule>(
        environment.pathQuestions(), context, platform::joining("address", path),
        [url] { return urlOpenRule(url); },
        [url, &environment, once](URLOpenRule rule) {
            const bool went = openWidgetURLUnder(url, rule, environment);
            if (*once) (*once)(went);
        },
        [path, &environment, once] {
            urlWidgetLog().notice("'" + path + "' does not answer");
            if (environment.notAnswering) environment.notAnswering(path);
            if (*once) (*once)(false);
        });
}

// The same fully encoded text is logged, shown in the question and given to the opener, so the
// user agrees to exactly what is opened.
bool openWidgetURLUnder(const QUrl& url, URLOpenRule rule, URLWidgetEnvironment& environment) {
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    switch (rule) {
        case URLOpenRule::never:
            // Noted at once in the log file (a console trace waits there for the next line that matters).
            urlWidgetLog().notice("Refusing to open a program: " + address);
            return false;
        case URLOpenRule::askFirst: {
            const bool agreed =
                environment.confirmOpen ? environment.confirmOpen(address) : confirmOpeningAddress(address);
            if (!agreed) return false;
            break;
        }
        case URLOpenRule::openAtOnce:
            break;
    }
    if (!environment.applications) return false;
    try {
        // A LaunchError ends as a console line and false; other exceptions pass on to the caller.
        environment.applications->open({address});
    } catch (const platform::LaunchError& error) {
        platform::writeConsoleLine("[URLWidget] Could not open " + address + ": " + error.what());
        return false;
    }
    return true;
}

// A setting that fails the checks is replaced by the default as a whole, not repaired.
std::string faviconServiceBaseURL() {
    const auto setting = platform::UserDefaults::standard().string("faviconServiceBaseURL");
    if (!setting) return kDefaultFaviconServiceBaseURL;
    const QUrl base(QString::fromStdString(*setting), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    // Plain http is accepted only for loopback, where the request does not leave the machine. A
    // host is required because QUrl also calls an address without one valid.
    const bool allowed = base.isValid() && !base.host().isEmpty() &&
                         (scheme == "https" || (scheme == "http" && isLoopbackHost(base.host())));
    if (!allowed) return kDefaultFaviconServiceBaseURL;
    // Trailing slashes are dropped from the setting's own text, so neither it nor the default ends
    // in one.
    std::string text = *setting;
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace wharfside
