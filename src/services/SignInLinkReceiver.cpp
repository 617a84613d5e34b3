#include "SignInLinkReceiver.h"

#include <QUrl>

#include "BrindleServicesCoordinator.h"

namespace wharfside {

void SignInLinkReceiver::receive(const QUrl& callback, BrindleServicesCoordinator& coordinator) {
    coordinator.logAuthEvent("callback.open_url", parseAuthCallback(callback));
    coordinator.completeSignIn(callback);
}

std::string SignInLinkReceiver::loggable(const std::string& argument) {
    const auto query = argument.find('?');
    if (argument.find("://") == std::string::npos || query == std::string::npos) return argument;
    return argument.substr(0, query) + "?…";
}

}  // namespace wharfside
