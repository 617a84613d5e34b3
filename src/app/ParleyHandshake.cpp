#include "app/ParleyHandshake.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "bridge/MCPHostError.h"
#include "parley/apps/EndpointResolver.h"
#include "parley/core/ParleyError.h"
#include "platform/ProcessHandle.h"

namespace wharfside {

using parley::ParleyError;

// What the handshake's functions share with the work they hand elsewhere: the collaborators while
// the object lives, and how many calls are under way through them.
struct ParleyHandshake::Gate {
    explicit Gate(Collaborators c) : c(std::move(c)) {}

    const Collaborators c;
    std::mutex lock;
    std::condition_variable idle;
    std::condition_variable closing;
    bool open = true;
    std::size_t users = 0;

    // Runs `use` unless the object went; unavailable then.
    template <class Use>
    decltype(auto) through(Use use) {
        {
            const std::lock_guard guard(lock);
            if (!open) parley::fail(ParleyError::unavailable);
            ++users;
        }
        struct Leave {
            Gate& gate;
            ~Leave() {
                const std::lock_guard guard(gate.lock);
                --gate.users;
                gate.idle.notify_all();
            }
        } leave{*this};
        return use();
    }

    // Tried again while the target runs but is not listed yet, until the listing wait is over or the
    // object goes.
    void send(const std::string& url, const parley::VerifiedApplication& target) {
        const auto until = std::chrono::steady_clock::now() + c.listingWait;
        for (;;) {
            try {
                through([&] { c.send(url, target); });
                return;
            } catch (const MCPHostError& error) {
                if (parley::parleyErrorOf(error) != ParleyError::unavailable || !target.process ||
                    !target.process->isAlive() || std::chrono::steady_clock::now() >= until)
                    throw;
            }
            std::unique_lock guard(lock);
            if (closing.wait_for(guard, std::chrono::milliseconds(50), [this] { return !open; }))
                parley::fail(ParleyError::unavailable);
        }
    }

    void close() {
        std::unique_lock guard(lock);
        open = false;
        closing.notify_all();
        idle.wait(guard, [this] { return users == 0; });
    }
};

namespace {

// The service's host: its messages are read and answered off the main thread, in the order they
// came as far as the work keeps it; a message that comes after the stop is dropped by the host.
class HandshakeHost final : public WharfsideParleyProviderService::ConnectionHost {
  public:
    HandshakeHost(std::shared_ptr<parley::IntegrationConnectionHost> host,
                  WharfsideParleyProviderService::BlockingWork& work)
        : host_(std::move(host)), work_(work) {}

    void handle(const parley::AuthenticatedAppMessage& message) override {
        work_.run([host = host_, message] { host->handle(message); }, {});
    }
    // Waits while the sessions under way end.
    void stop() override { host_->stop(); }

  private:
    std::shared_ptr<parley::IntegrationConnectionHost> host_;
    WharfsideParleyProviderService::BlockingWork& work_;
};

}  // namespace

ParleyHandshake::ParleyHandshake(parley::ParleyApplications& applications, Service::BlockingWork& work)
    : ParleyHandshake(
          Collaborators{[&applications](const std::filesystem::path& application,
                                        const parley::AppIdentity& identity, std::stop_token cancellation) {
                            return applications.resolve(application, identity, std::move(cancellation));
                        },
                        [&applications](const std::string& url, const parley::VerifiedApplication& target) {
                            applications.send(url, target);
                        },
                        work}) {}

ParleyHandshake::ParleyHandshake(Collaborators collaborators)
    : gate_(std::make_shared<Gate>(std::move(collaborators))) {}

ParleyHandshake::~ParleyHandshake() {
    gate_->close();
}

parley::IntegrationConnectionHost::Approve ParleyHandshake::hostApproval(Service::Approve approve) {
    return [approve = std::move(approve)](const parley::IntegrationConnectionHost::Request& request,
                                          std::stop_token cancellation) {
        // The identity is the one the sender's signature proved: only it can make the companion.
        return Service::approveFromAnyThread(
            approve, {request.consumer.identity, request.scopes, request.replacesID, request.originRequestID},
            std::move(cancellation));
    };
}

WharfsideParleyProviderService::ConnectionHostFactory ParleyHandshake::hosts() const {
    return [gate = gate_](const std::string& providerBundleID,
                          Service::Approve approve) -> std::unique_ptr<Service::ConnectionHost> {
        auto host = std::make_shared<parley::IntegrationConnectionHost>(
            providerBundleID, hostApproval(std::move(approve)),
            parley::IntegrationConnectionHost::Options{
                .send = [gate](const std::string& url, const parley::VerifiedApplication& target) {
                    gate->send(url, target);
                }});
        return std::make_unique<HandshakeHost>(std::move(host), gate->c.work);
    };
}

WharfsideParleyProviderService::EndpointAnswer ParleyHandshake::endpoints() const {
    return [gate = gate_](const std::string& url, const Uuid& pairingID, std::uint16_t port,
                          const std::set<std::string>& allowedCallbacks,
                          const parley::VerifiedApplication& replyTo) {
        auto reply = parley::EndpointResolver::makeReply(url, pairingID, port, allowedCallbacks);
        if (!reply || reply->callback != replyTo.identity.bundleID) return;
        gate->c.work.run(
            [gate, url = std::move(reply->url), replyTo] {
                // Like any endpoint answer, a failed delivery has no other effect: the consumer's
                // request times out.
                try {
                    gate->send(url, replyTo);
                } catch (const std::exception&) {
                }
            },
            {});
    };
}

WharfsideParleyProviderService::OfferSender ParleyHandshake::offers() const {
    return [gate = gate_](const Service::CompanionOffer& offer, std::stop_token cancellation) {
        gate->through([&] {
            parley::IntegrationConnection::open(gate->c.launch, gate->c.send, offer.application,
                                                offer.identity, offer.providerBundleID, offer.scopes,
                                                offer.replacing, offer.requestID, std::move(cancellation));
        });
    };
}

}  // namespace wharfside
