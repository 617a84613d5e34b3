#pragma once

#include <chrono>
#include <memory>

#include "integrations/WharfsideParleyProviderService.h"
#include "parley/apps/IntegrationConnection.h"
#include "parley/apps/IntegrationConnectionHost.h"
#include "parley/apps/ParleyApplications.h"

namespace wharfside {

// What the provider service's handshake seams do on this desktop, over its Parley applications: the
// host of the connect handshake, the endpoint answers and the companion's offer.
//
// Their calls block (a proof of the peer, a write into its inbox, a start of the companion), so none
// runs on the main thread: the host's messages and the endpoint answers go through the service's
// blocking work, the offer already runs there, and the host asks its approval from a thread of its
// own, waiting while the service decides on the main thread. Once this object goes nothing more is
// written through the applications (an offer then fails unavailable), and it waits for the writes
// under way, so it must go before the applications do.
class ParleyHandshake {
  public:
    using Service = WharfsideParleyProviderService;

    struct Collaborators {
        // Finds or starts an application and proves it (ParleyApplications::resolve).
        parley::IntegrationConnection::Launch launch;
        // Writes a URL into exactly the proved process (ParleyApplications::send).
        parley::IntegrationConnection::Send send;
        Service::BlockingWork& work;
        // How long a reply waits for its consumer to be listed among the running applications: a
        // consumer may write to us a moment before its announcement reaches our directory.
        std::chrono::milliseconds listingWait = std::chrono::seconds(3);
    };

    ParleyHandshake(parley::ParleyApplications& applications, Service::BlockingWork& work);
    explicit ParleyHandshake(Collaborators collaborators);
    // Waits for the writes under way; later ones do nothing.
    ~ParleyHandshake();
    ParleyHandshake(const ParleyHandshake&) = delete;
    ParleyHandshake& operator=(const ParleyHandshake&) = delete;

    // Hosts whose replies go to the proved senders and whose approval is the service's.
    Service::ConnectionHostFactory hosts() const;
    // The endpoint message for one served pairing, written into `replyTo` only, and only when it is
    // the application the request names as its callback.
    Service::EndpointAnswer endpoints() const;
    // The integration-offer, delivered to the proved companion (started first when it does not run).
    Service::OfferSender offers() const;

    // The host's approval as the service gives it: asked on the main thread with the identity the
    // sender's signature proved, waited for on the host's thread until the host gives the request up.
    static parley::IntegrationConnectionHost::Approve hostApproval(Service::Approve approve);

  private:
    struct Gate;
    std::shared_ptr<Gate> gate_;
};

}  // namespace wharfside
