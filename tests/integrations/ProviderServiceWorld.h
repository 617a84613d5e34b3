#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../dock/DockWorld.h"
#include "../parley/IntegrationTestSupport.h"
#include "../parley/messaging/FakeServers.h"
#include "ManualWork.h"
#include "bridge/MCPHostError.h"
#include "integrations/WharfsideParleyProviderService.h"
#include "parley/core/ParleyError.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimMountEvents.h"

namespace wharfside::testing {

using Service = WharfsideParleyProviderService;

// The handshake host as the service drives it: remembers the messages and its approve callback,
// and counts its stops where the test can still read them once the service let it go.
class FakeConnectionHost final : public Service::ConnectionHost {
  public:
    FakeConnectionHost(Service::Approve approve, int& stops) : approve(std::move(approve)), stops_(stops) {}
    void handle(const parley::AuthenticatedAppMessage& message) override { handled.push_back(message.url); }
    void stop() override { ++stops_; }

    Service::Approve approve;
    std::vector<std::string> handled;

  private:
    int& stops_;
};

class FakeConsent final : public Service::ConsentPresenting {
  public:
    void show(Service&) override { ++shown; }
    void close() override { ++closed; }
    int shown = 0;
    int closed = 0;
};

// The outcome of one approval, once it came.
struct ApprovalResult {
    std::optional<Service::Outcome<parley::PairingRecord>> outcome;
    bool done() const { return outcome.has_value(); }
    // The refusal's case; none for a record or another error.
    std::optional<parley::ParleyError> failure() const {
        if (!outcome || !outcome->error) return std::nullopt;
        try {
            std::rethrow_exception(outcome->error);
        } catch (const MCPHostError& error) {
            return parley::parleyErrorOf(error);
        } catch (...) {
        }
        return std::nullopt;
    }
    bool cancelled() const {
        if (!outcome || !outcome->error) return false;
        try {
            std::rethrow_exception(outcome->error);
        } catch (const parley::CancellationError&) {
            return true;
        } catch (...) {
        }
        return false;
    }
    const parley::PairingRecord& record() const { return *outcome->value; }
};

// The Parley case a call fails with; none when it does not fail so.
inline std::optional<parley::ParleyError> failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const MCPHostError& error) {
        return parley::parleyErrorOf(error);
    }
    return std::nullopt;
}

inline parley::AppIdentity companionIdentity() {
    return {"com.brindle.Tidewalk", "TX4Q7LM2HZ"};
}

inline parley::AuthenticatedAppMessage provedMessage(const std::string& url,
                                                     const parley::AppIdentity& sender, int pid = 4242) {
    return {url, {sender, "/usr/share/applications/" + sender.bundleID + ".desktop", pid, nullptr}};
}

// A pairing record of a consumer as the service saves it, for the store.
inline parley::PairingRecord consumerRecord(int n, std::optional<parley::AppIdentity> consumer,
                                            std::optional<std::string> label,
                                            std::set<std::string> scopes = {"wharfside.docks.read"}) {
    auto record = numberedRecord(n, std::move(scopes));
    record.providerBundleID = "com.corvane.wharfSide";
    record.consumerIdentity = std::move(consumer);
    record.label = std::move(label);
    return record;
}

// One service over docks of a test world, the store in memory, servers that listen nowhere and fakes
// of everything outside: the host, the endpoint answers, the companion's lookup and offer, the
// consent window.
class ProviderServiceWorld {
  public:
    ProviderServiceWorld() { make(); }
    ~ProviderServiceWorld() {
        service.reset();
        world.scheduler.advance(0);
    }

    void make() {
        service.reset();
        Service::Collaborators c{store,
                                 servers.factory(),
                                 world.context,
                                 platform::NotificationCenter::shared(),
                                 world.scheduler.manual,
                                 clock,
                                 work};
        c.applications = &applications;
        c.mounts = &mounts;
        c.companion = [this] {
            ++companionLookups;
            return companion;
        };
        c.companionRefusal = [this](const platform::ProcessHandle&) { return companionRefusal; };
        c.companionRecheck = [this] {
            ++companionRechecks;
            return companionRefusal;
        };
        c.connectionHosts = [this](const std::string& providerBundleID, Service::Approve approve) {
            hostBundleIDs.push_back(providerBundleID);
            auto host = std::make_unique<FakeConnectionHost>(std::move(approve), hostStops);
            hosts.push_back(host.get());
            return host;
        };
        c.endpoints = [this](const std::string& url, const Uuid& pairing, std::uint16_t port,
                             const std::set<std::string>& allowed,
                             const parley::VerifiedApplication& replyTo) {
            endpointCalls.push_back({url, pairing, port, allowed, replyTo.identity.bundleID});
        };
        c.offers = [this](const Service::CompanionOffer& offer, std::stop_token) {
            offers.push_back(offer);
            if (offerFailure) parley::fail(*offerFailure);
        };
        c.consent = consentWindow ? consentWindow : &consent;
        c.bundleID = "com.corvane.wharfSide";
        c.appVersion = "4.2";
        service = std::make_unique<Service>(std::move(c));
    }

    // Started, with every blocking call done.
    Service& started() {
        service->start();
        work.finishAll();
        return *service;
    }
    FakeConnectionHost& host() { return *hosts.back(); }

    // Asks for approval through the host's callback; the result comes when it comes.
    std::shared_ptr<ApprovalResult> approve(Service::ConnectRequest request,
                                            std::stop_token cancellation = {}) {
        auto result = std::make_shared<ApprovalResult>();
        host().approve(std::move(request), cancellation,
                       [result](Service::Outcome<parley::PairingRecord> outcome) {
                           result->outcome = std::move(outcome);
                       });
        return result;
    }
    static Service::ConnectRequest request(parley::AppIdentity consumer,
                                           std::set<std::string> scopes = {"wharfside.docks.read"},
                                           std::optional<Uuid> replacesID = std::nullopt,
                                           std::optional<Uuid> origin = std::nullopt) {
        return {std::move(consumer), std::move(scopes), replacesID, origin};
    }

    struct EndpointCall {
        std::string url;
        Uuid pairing;
        std::uint16_t port;
        std::set<std::string> allowedCallbacks;
        std::string replyTo;
    };

    DockWorld world;
    platform::LogCapture log;
    ManualWork work;
    std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
    std::shared_ptr<parley::IntegrationStore> store = std::make_shared<parley::IntegrationStore>(persistence);
    FakeServers servers;
    platform::sim::ManualClock clock{Date::fromUnixSeconds(1'800'000'000)};
    platform::SimApplications applications;
    platform::SimMountEvents mounts;
    Service::CompanionInstallation companion{ParleyLibraryAvailability::available,
                                             "/usr/share/applications/com.brindle.Tidewalk.desktop"};
    int companionLookups = 0;
    // What the check of a refused sender finds; none: it did not run the companion's program.
    std::optional<Service::CompanionRefusal> companionRefusal;
    // How often "Check Again" looked at the running companion; it finds `companionRefusal`.
    int companionRechecks = 0;
    std::vector<std::string> hostBundleIDs;
    // Valid while the service keeps them.
    std::vector<FakeConnectionHost*> hosts;
    int hostStops = 0;
    std::vector<EndpointCall> endpointCalls;
    std::vector<Service::CompanionOffer> offers;
    std::optional<parley::ParleyError> offerFailure;
    FakeConsent consent;
    // The consent window the service is given instead of the fake, when set before make().
    Service::ConsentPresenting* consentWindow = nullptr;
    std::unique_ptr<Service> service;
};

}  // namespace wharfside::testing
