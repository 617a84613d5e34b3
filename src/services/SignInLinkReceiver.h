#pragma once

#include <string>
#include <vector>

namespace wharfside {

class BrindleServicesCoordinator;

// The "wharfside" links the program is asked to open (its command line, or a later start's, handed
// over): the first sign-in callback "wharfside://auth/..." goes to the account coordinator, logged by
// its summary only; no later link of the same call is looked at.
class SignInLinkReceiver {
  public:
    // Whether any argument was a "wharfside" link, handled or not.
    static bool receive(const std::vector<std::string>& arguments, BrindleServicesCoordinator& coordinator);
    // The argument as it may be written to a log: a link without its query, which can hold a code.
    static std::string loggable(const std::string& argument);
};

}  // namespace wharfside
