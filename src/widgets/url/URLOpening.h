#pragma once

#include <QUrl>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QObject;

namespace wharfside {

class CustomIconManager;

namespace platform {
class Applications;
class Clipboard;
class PathQuestions;
}  // namespace platform

// What the URL widgets reach beyond themselves. The program fills it at start; tests put their own
// network, opener and question in.
struct URLWidgetEnvironment {
    platform::Applications* applications = nullptr;
    platform::Clipboard* clipboard = nullptr;
    // The network the site icons come through; none: one of the widgets' own.
    std::function<QNetworkAccessManager*()> network;
    // Whether to hand an address that is no web page to the desktop; none: a question box.
    std::function<bool(const std::string& address)> confirmOpen;
    // The custom icon library; none: the user's.
    CustomIconManager* icons = nullptr;
    // Where a file address's file is asked about; none: the program's path questions.
    platform::PathQuestions* paths = nullptr;
    // Tells the user that the disk of a file address does not answer; none: an alert beside the docks.
    std::function<void(const std::string& path)> notAnswering;

    static URLWidgetEnvironment& shared();
    QNetworkAccessManager& networkAccess();
    CustomIconManager& iconLibrary();
    platform::PathQuestions& pathQuestions();
};

// How an address may leave for the desktop: web pages at once; another scheme (a file, a mail
// address, a handler some application registered) only after the user agreed, as imported layouts
// and assistants set addresses too; a desktop entry or an executable file never, as opening it
// would run a program.
enum class URLOpenRule { openAtOnce, askFirst, never };
// The rule of any address; for a file's address, what its file is decides, which reads the disk:
// never on the main thread.
URLOpenRule urlOpenRule(const QUrl& url);
// The rule where the address alone decides it; none for a file's address.
std::optional<URLOpenRule> urlOpenRuleOfAddress(const QUrl& url);

// Hands the address to the desktop under its rule; a file's address waits for a question thread of
// its volume to look at the file, and the user is told when its disk does not answer. `done` gets
// whether it went (false: refused, declined, its disk not answering, no opener, or the opener failed),
// at once or later on the main thread; nothing follows once `context` is gone. Main thread.
void openWidgetURL(const QUrl& url, URLWidgetEnvironment& environment = URLWidgetEnvironment::shared(),
                   QObject* context = nullptr, std::function<void(bool)> done = {});
// The same under a rule already known.
bool openWidgetURLUnder(const QUrl& url, URLOpenRule rule, URLWidgetEnvironment& environment);

// The favicon service's base address when the settings name none.
inline constexpr const char* kDefaultFaviconServiceBaseURL = "https://www.google.com";
// The favicon service's base address: the setting "faviconServiceBaseURL" when it is an https
// address (or plain http to this machine's loopback), else the default.
std::string faviconServiceBaseURL();

}  // namespace wharfside
