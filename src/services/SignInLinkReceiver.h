#pragma once

#include <QUrl>
#include <string>
#include <vector>

namespace wharfside {

class BrindleServicesCoordinator;

// The account sign-in callback "wharfside://auth/..." the program was asked to open: it goes to the
// account coordinator, logged by its summary only; one that no sign-in waits for is only logged.
class SignInLinkReceiver {
  public:
    static void receive(const QUrl& callback, BrindleServicesCoordinator& coordinator);
    // The argument as it may be written to a log: a link without its query, which can hold a code.
    static std::string loggable(const std::string& argument);
};

}  // namespace wharfside
