#pragma once

#include <QUrl>
#include <functional>
#include <string>

class QNetworkAccessManager;

namespace wharfside {

class CustomIconManager;

namespace platform {
class Applications;
class Clipboard;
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

    static URLWidgetEnvironment& shared();
    QNetworkAccessManager& networkAccess();
    CustomIconManager& iconLibrary();
};

// How an address may leave for the desktop: web pages at once; another scheme (a file, a mail
// address, a handler some application registered) only after the user agreed, as imported layouts
// and assistants set addresses too; a desktop entry or an executable file never, as opening it
// would run a program.
enum class URLOpenRule { openAtOnce, askFirst, never };
URLOpenRule urlOpenRule(const QUrl& url);

// Hands the address to the desktop under its rule; false when it did not go (refused, declined, no
// opener, or the opener failed).
bool openWidgetURL(const QUrl& url, URLWidgetEnvironment& environment = URLWidgetEnvironment::shared());

// The favicon service's base address when the settings name none.
inline constexpr const char* kDefaultFaviconServiceBaseURL = "https://www.google.com";
// The favicon service's base address: the setting "faviconServiceBaseURL" when it is an https
// address (or plain http to this machine's loopback), else the default.
std::string faviconServiceBaseURL();

}  // namespace wharfside
