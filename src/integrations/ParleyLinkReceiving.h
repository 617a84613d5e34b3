#pragma once

#include <optional>
#include <string>

#include "integrations/ParleyConnectionRequest.h"
#include "parley/apps/ParleyApplications.h"

namespace wharfside {

// The Parley provider's side of the links: messages of the "parley-spike-provider" scheme and the
// companion connection requests of the settings link. A message's URL is the text as written; it
// comes with its proved sender when another application wrote it into the program's inbox, and
// without one when the desktop opened it (a start's argument).
class ParleyLinkReceiving {
  public:
    virtual ~ParleyLinkReceiving() = default;
    virtual void handleIncomingURL(const std::string& url,
                                   const std::optional<parley::AuthenticatedAppMessage>& message) = 0;
    virtual void receiveConnectionRequest(const ParleyConnectionRequest& request) = 0;
    // A process wrote into the program's inbox but could not be proved: the companion's card says
    // why when it runs the companion's program.
    virtual void noteRefusedSender(const platform::ProcessHandle& sender) { (void)sender; }
};

}  // namespace wharfside
