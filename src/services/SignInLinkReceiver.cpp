#include "SignInLinkReceiver.h"

#include <QUrl>

#include "BrindleServicesCoordinator.h"

namespace wharfside {

void SignInLinkReceiver::receive(const QUrl& callback, BrindleServicesCoordinator& coordinator) {
    // A link no sign-in of this run waits for is one line in the log and nothing more.
    if (coordinator.callbackFate(callback) == BrindleServicesCoordinator::CallbackFate::ignore) {
        coordinator.logAuthEvent("callback.unknown_flow_ignored", parseAuthCallback(callback));
        return;
    }
    coordinator.logAuthEvent("callback.open_url", parseAuthCallback(callback));
    coordinator.completeSignIn(callback);
}

std::string SignInLinkReceiver::loggable(const std::string& argument) {
    const auto query = argument.find('?');
    if (argument.find("://") == std::string::npos || query == std::string::npos) return argument;
    return argument.substr(0, query) + "?…";
}

}  // namespace wharfside
