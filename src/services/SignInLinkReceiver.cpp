#include "SignInLinkReceiver.h"

#include <QUrl>

#include "BrindleServicesCoordinator.h"

namespace wharfside {

namespace {

// A "wharfside" link among the arguments; options and other text are not links.
std::optional<QUrl> linkOf(const std::string& argument) {
    if (argument.rfind("wharfside:", 0) != 0) return std::nullopt;
    QUrl url(QString::fromStdString(argument), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "wharfside") return std::nullopt;
    return url;
}

}  // namespace

bool SignInLinkReceiver::receive(const std::vector<std::string>& arguments,
                                 BrindleServicesCoordinator& coordinator) {
    bool anyLink = false;
    // The first argument is the program.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const auto url = linkOf(arguments[i]);
        if (!url) continue;
        anyLink = true;
        if (url->host() != "auth") continue;
        coordinator.logAuthEvent("callback.open_url", parseAuthCallback(*url));
        coordinator.completeSignIn(*url);
        break;
    }
    return anyLink;
}

std::string SignInLinkReceiver::loggable(const std::string& argument) {
    const auto query = argument.find('?');
    if (argument.find("://") == std::string::npos || query == std::string::npos) return argument;
    return argument.substr(0, query) + "?…";
}

}  // namespace wharfside
