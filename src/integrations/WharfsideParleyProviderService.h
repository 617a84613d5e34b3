#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "integrations/ParleyCompanionRefusal.h"
#include "integrations/ParleyConnectionOffer.h"
#include "integrations/ParleyConnectionRequest.h"
#include "integrations/ParleyConsentRequest.h"
#include "integrations/ParleyIntegrationRow.h"
#include "integrations/ParleyLibraryAvailability.h"
#include "integrations/ParleyLinkReceiving.h"
#include "integrations/ParleySnapshotCache.h"
#include "parley/apps/ParleyApplications.h"
#include "parley/contracts/WharfsideParley.h"
#include "parley/messaging/ParleyProvider.h"
#include "parley/pairing/IntegrationStore.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"

namespace wharfside {

struct DockContext;
namespace platform {
class Applications;
class Clock;
class MountEvents;
}  // namespace platform

// The program's one owner of everything Parley: the saved pairings, the provider that serves the
// docks contract to them, the host of the handshake through which a consumer asks for a new pairing,
// and the state the integrations page and the consent window show. It connects the companion
// application, approves (asking the user for anyone but the companion), removes and reloads access,
// answers the docks contract and publishes a snapshot shortly after the docks change.
//
// Main thread. The provider, the store and the host block their callers, so each such call runs
// through `BlockingWork` and the service takes the outcome back on the main thread; every step that
// resumes checks that the service has not begun to stop and that its lifecycle generation is the
// one it started under, and otherwise gives up without changing anything. Outcomes reach the page
// only as state, chiefly `status`; every change of the state is signalled.
class WharfsideParleyProviderService final : public QObject, public ParleyLinkReceiving {
    Q_OBJECT

  public:
    static constexpr const char* kKeychainService = "corvane.wharfSide.parley.provider";
    // The provider identity written into new pairings when the program names none of its own.
    static constexpr const char* kDefaultBundleID = "corvane.wharfSide";
    static constexpr std::size_t kMaximumQueuedMessages = 4;
    static constexpr double kOfferLifetimeSeconds = 30;
    // Saved grants before a request that replaces none is refused.
    static constexpr std::size_t kMaximumSavedGrants = 16;
    static constexpr std::size_t kMaximumLabelBytes = 120;
    static constexpr const char* kDefaultLabel = "App connection";
    static constexpr const char* kCompanionLabel = "Tidewalk";
    static constexpr double kPublishDelaySeconds = 0.25;
    static constexpr std::size_t kMaximumVisibilityChanges = 64;
    static constexpr const char* kUnnamedDock = "Unnamed Dock";
    static constexpr const char* kDockNotFound = "That dock no longer exists in Wharfside.";
    static constexpr const char* kDockMoving = "Dock is being moved";

    // The value or the error of a step that ran elsewhere.
    template <class T>
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    // Where the calls that block run: `job` off the main thread, then `then` back on it. `then` may
    // never run when the program ends first.
    class BlockingWork {
      public:
        virtual ~BlockingWork() = default;
        virtual void run(std::function<void()> job, std::function<void()> then) = 0;
        // A thread of its own for each job, and the main queue for `then`.
        static BlockingWork& background();
    };

    // A connect request the handshake host proved: who asks (its identity from its proved
    // signature), for what, replacing which pairing, answering which offer.
    struct ConnectRequest {
        parley::AppIdentity consumer;
        std::set<std::string> scopes;
        std::optional<Uuid> replacesID;
        std::optional<Uuid> originRequestID;
    };
    // The service's answer to a connect request: the record to hand over, or why not. Given on the
    // main thread; `cancellation` stopped means the host gave up on the request.
    using Approve = std::function<void(ConnectRequest request, std::stop_token cancellation,
                                       std::function<void(Outcome<parley::PairingRecord>)> done)>;
    // The host of the handshake: it answers the connect requests of proved senders, asking `approve`
    // for each record. Main thread.
    class ConnectionHost {
      public:
        virtual ~ConnectionHost() = default;
        virtual void handle(const parley::AuthenticatedAppMessage& message) = 0;
        virtual void stop() = 0;
    };
    using ConnectionHostFactory =
        std::function<std::unique_ptr<ConnectionHost>(const std::string& providerBundleID, Approve approve)>;
    // Answers an endpoint request for one served pairing, to `replyTo` only and only when the request
    // names one of `allowedCallbacks`; any other message gets nothing.
    using EndpointAnswer = std::function<void(
        const std::string& url, const Uuid& pairingID, std::uint16_t port,
        const std::set<std::string>& allowedCallbacks, const parley::VerifiedApplication& replyTo)>;
    // The offer sent to the companion when the user connects it.
    struct CompanionOffer {
        std::filesystem::path application;
        parley::AppIdentity identity;
        std::string providerBundleID;
        std::set<std::string> scopes;
        std::optional<Uuid> replacing;
        Uuid requestID;
    };
    // Hands the offer to the companion (starting it when it does not run); blocks, throws why not.
    using OfferSender = std::function<void(const CompanionOffer& offer, std::stop_token cancellation)>;
    // Where the companion is installed and whether it can be connected.
    struct CompanionInstallation {
        ParleyLibraryAvailability availability = ParleyLibraryAvailability::notInstalled;
        std::optional<std::filesystem::path> applicationURL;
    };
    using CompanionLookup = std::function<CompanionInstallation()>;
    using CompanionRefusal = ParleyCompanionRefusal;
    // The refusal of a refused sender that runs the companion's program; none for any other.
    using CompanionRefusalCheck =
        std::function<std::optional<CompanionRefusal>(const platform::ProcessHandle&)>;
    // The refusal of the companion as it runs now; none when it runs unchanged or not at all. Blocks
    // on the processes' files: run off the main thread.
    using CompanionRecheck = std::function<std::optional<CompanionRefusal>()>;
    // The consent window.
    class ConsentPresenting {
      public:
        virtual ~ConsentPresenting() = default;
        virtual void show(WharfsideParleyProviderService& service) = 0;
        virtual void close() = 0;
    };

    struct Collaborators {
        std::shared_ptr<parley::IntegrationStore> store;
        parley::ParleyProvider::ServerFactory servers;
        DockContext& dock;
        platform::NotificationCenter& notifications;
        // The publication's wait, the offer's lifetime and the consent's later turns.
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        BlockingWork& work;
        // Launches and quits of applications, and mounts, make the companion be looked up again.
        platform::Applications* applications = nullptr;
        platform::MountEvents* mounts = nullptr;
        // None: the companion is never available.
        CompanionLookup companion = {};
        // None: a refused companion goes without a word on its card.
        CompanionRefusalCheck companionRefusal = {};
        // None: "Check Again" leaves a refusal shown until the companion's next message, and an offer
        // the running companion was refused shows no reason.
        CompanionRecheck companionRecheck = {};
        // None: no host, so connect requests go unanswered.
        ConnectionHostFactory connectionHosts = {};
        // None: endpoint requests go unanswered.
        EndpointAnswer endpoints = {};
        // None: an offer fails unavailable.
        OfferSender offers = {};
        ConsentPresenting* consent = nullptr;
        // The provider identity of new pairings; empty for kDefaultBundleID.
        std::string bundleID = {};
        // The program's version in snapshots; empty for "0".
        std::string appVersion = {};
    };

    explicit WharfsideParleyProviderService(Collaborators collaborators);
    // Stops, unless it stopped already.
    ~WharfsideParleyProviderService() override;
    WharfsideParleyProviderService(const WharfsideParleyProviderService&) = delete;
    WharfsideParleyProviderService& operator=(const WharfsideParleyProviderService&) = delete;

    // ---- The observable state ----

    // The saved access grants, in the provider's order.
    const std::vector<ParleyIntegrationRow>& integrations() const { return integrations_; }
    // The last outcome shown under the integrations page.
    const std::string& status() const { return status_; }
    void setStatus(std::string status);
    // Set when the saved pairings are not served or an operation left them in doubt; connecting,
    // approving and removing wait for a successful reload.
    const std::optional<std::string>& startupError() const { return startupError_; }
    bool started() const { return started_; }
    bool busy() const { return busy_; }
    ParleyLibraryAvailability tideWalkAvailability() const { return tideWalkAvailability_; }
    // Why the companion's last message was refused, until one of it is proved.
    const std::optional<CompanionRefusal>& companionRefusal() const { return companionRefusal_; }
    bool connecting() const { return connecting_; }
    bool approvalPending() const { return approvalPending_; }
    const std::optional<ParleyConsentRequest>& consentRequest() const { return consentRequest_; }
    // A settings-link request the page has not taken up yet; the page clears it.
    const std::optional<ParleyConnectionRequest>& pendingConnectionRequest() const {
        return pendingConnectionRequest_;
    }
    void setPendingConnectionRequest(std::optional<ParleyConnectionRequest> request);
    std::int64_t callCount() const { return calls_->count.load(); }

    const std::string& bundleID() const { return bundleID_; }
    const std::shared_ptr<parley::ParleyProvider>& provider() const { return provider_; }
    const std::map<Uuid, std::uint16_t>& endpoints() const { return endpoints_; }
    bool hasConnectionHost() const { return connectionHost_ != nullptr; }
    const std::optional<ParleyConnectionOffer>& pendingOffer() const { return pendingOffer_; }
    const std::optional<std::filesystem::path>& tideWalkApplicationURL() const {
        return tideWalkApplicationURL_;
    }
    bool isReady() const { return ready_; }
    bool isStopping() const { return stopping_; }
    std::size_t queuedMessageCount() const { return queuedURLs_.size(); }
    const Uuid& sessionID() const { return sessionID_; }
    std::int64_t revision() const { return revision_; }

    // ---- Lifecycle and routing ----

    // Loads and serves the saved pairings, then routes what arrived meanwhile. Once; never after
    // stop().
    void start();
    // For good: ends the connect attempt, the operation, the publication and a pending consent
    // (refused), then stops the host and the provider (waiting while their servers close).
    void stop();
    // A "parley-spike-provider" message, with its proved sender when another application wrote it
    // into the program's inbox. Up to four wait for the end of the start.
    void handleIncomingURL(const std::string& url,
                           const std::optional<parley::AuthenticatedAppMessage>& message) override;
    void noteRefusedSender(const platform::ProcessHandle& sender) override;
    // Rebuilds the rows and the served pairings' ports; `done` runs on the main thread either way.
    void refreshIntegrations(std::function<void()> done = {});
    void refreshTidewalkAvailability();
    // "Check Again": looks for the companion's installation and, while a refusal is shown, at the
    // running companion again, which ends the refusal once it runs unchanged (or no longer runs).
    void checkCompanionAgain();
    void cancelConnectionFlow();
    // The user's decision on the pending consent; without one it only clears the question.
    void resolveApproval(bool allowed);
    // The docks contract: "wharfside.docks.read" and "wharfside.docks.observe" with a null payload
    // give a snapshot, "wharfside.docks.visibility" applies a request. Every call is counted.
    parley::JSONValue handleContractCall(const std::string& action, const parley::JSONValue& payload,
                                         std::stop_token cancellation = {});

    // ---- Granting and removing access ----

    // Offers the companion access (read, and control and observe as chosen), replacing its grant
    // `replacing`; the companion answers with a connect request within 30 s.
    void connect(bool allowControl, bool allowObserve, std::optional<Uuid> replacing);
    // Keeps a settings-link request for the page.
    void receiveConnectionRequest(const ParleyConnectionRequest& request) override;
    // The record for a connect request: the companion's without asking, anyone else's once the user
    // allows it; saved and served before it is given.
    void approveConnection(ConnectRequest request, std::stop_token cancellation,
                           std::function<void(Outcome<parley::PairingRecord>)> done);
    // An approval asked from a thread other than the main one: hands it to the main thread and waits
    // for the record, or until `cancellation` (then CancellationError).
    static parley::PairingRecord approveFromAnyThread(const Approve& approve, ConnectRequest request,
                                                      std::stop_token cancellation);
    void revoke(const Uuid& id);
    // Several grants in one operation, one after the other; the first failure ends it.
    void revokeAll(const std::vector<Uuid>& ids);
    void reloadConnections();
    // As many grants are saved as the provider keeps: an application that replaces none is refused.
    bool grantsFull() const { return integrations_.size() >= kMaximumSavedGrants; }
    // The companion's grants but its newest served one (its newest when none is served), newest as
    // saved: what a list filled by earlier pairings of the companion can give up.
    std::vector<Uuid> olderCompanionGrants() const;

    // Whether the consumer is the companion. permissionDenied for scopes beyond the docks contract's
    // or without its read scope, and for a replacement of a record that is missing or not the
    // consumer's.
    static bool validateConnectionRequest(const parley::AppIdentity& consumer,
                                          const std::set<std::string>& scopes,
                                          const std::optional<Uuid>& replacesID,
                                          const std::vector<parley::PairingRecord>& records);
    // The proposed label cleaned and cut to 120 bytes ("App connection" when nothing is left), with
    // " 2", " 3", ... appended when it is in use.
    static std::string uniqueLabel(const std::optional<std::string>& proposed,
                                   const std::set<std::string>& existing);

    // ---- The docks contract ----

    struct VisibilityResult {
        std::int64_t revision = 0;
        std::vector<parley::contracts::WharfsideDocks::DockVisibilityOutcome> outcomes;
    };
    // One change after the other, so a later one sees an earlier one. invalidMessage for none or
    // more than 64.
    VisibilityResult applyVisibilityChanges(
        const std::vector<parley::contracts::WharfsideDocks::DockVisibilityChange>& changes,
        std::stop_token cancellation = {});
    parley::contracts::WharfsideDocks::WharfsidesSnapshot makeSnapshot() const;
    // Publishes a snapshot as "wharfside.docks.changed" 250 ms after the last call.
    void schedulePublish();

    // How an error is shown (a Parley case's sentence, else the error's own text) and logged (the
    // case name, else "unknown").
    static std::string errorText(const std::exception_ptr& error);
    static std::string errorName(const std::exception_ptr& error);

  signals:
    // Any change of the observable state, after its own signal.
    void changed();
    void integrationsChanged();
    void statusChanged();
    void startupErrorChanged();
    void startedChanged();
    void busyChanged();
    void tideWalkAvailabilityChanged();
    void connectingChanged();
    void approvalPendingChanged();
    void consentRequestChanged();
    void pendingConnectionRequestChanged();
    void callCountChanged();

  private:
    struct Approval;
    // Contract calls, counted on whichever thread answers them; the signal follows on the main one.
    struct CallCount {
        std::atomic<std::int64_t> count{0};
        std::atomic<bool> signalling{false};
    };

    template <class T, class Job, class Then>
    void await(Job job, Then then);
    // Whether work started under `generation` must give up.
    bool abandoned(const Uuid& generation) const { return stopping_ || lifecycleGeneration_ != generation; }

    template <class T>
    void assign(T& field, T value, void (WharfsideParleyProviderService::*signal)());
    void setStartupError(std::optional<std::string> error);
    void setBusy(bool busy);
    void setConnecting(bool connecting);
    void setApprovalPending(bool pending);
    void setConsentRequest(std::optional<ParleyConsentRequest> request);

    void finishStart();
    void installConnectionHost();
    // Shows the running companion's refusal, or ends the one shown when it runs unchanged.
    void lookAtRunningCompanion();
    // A refused companion: what the pane says of it, and no status line saying its access is saved.
    void noteCompanionRefused(CompanionRefusal refusal);
    // The status line of a companion whose access was saved.
    static std::string companionSavedStatus();
    void observeDockChanges();
    void observeWorkspace();
    Approve approveCallback();

    void runApproval(const std::shared_ptr<Approval>& approval);
    void askConsent(const std::shared_ptr<Approval>& approval);
    void saveApproved(const std::shared_ptr<Approval>& approval);
    void finishApproval(const std::shared_ptr<Approval>& approval, Outcome<parley::PairingRecord> outcome);
    void cancelApproval(const std::shared_ptr<Approval>& approval);

    // One removal or reload at a time; `step` reports its end with the error, if any.
    using OperationStep = std::function<void(std::function<void(std::exception_ptr)> done)>;
    void performOperation(OperationStep step);

    parley::contracts::WharfsideDocks::WharfsideSummary makeDockSummary(
        const class CustomWindow& window) const;
    void publishNow();
    // Counts a contract call from any thread; `callCountChanged` follows on the main thread.
    static void countCall(const std::shared_ptr<CallCount>& calls,
                          const std::weak_ptr<WharfsideParleyProviderService*>& service);
    // The snapshot that reads get, from the cache; `service` builds it on the main thread when the
    // docks changed. unavailable once the service is gone.
    static parley::JSONValue readSnapshot(const std::shared_ptr<ParleySnapshotCache>& snapshots,
                                          const std::weak_ptr<WharfsideParleyProviderService*>& service,
                                          std::stop_token cancellation);

    Collaborators c_;
    platform::Log log_{"com.wharfSide", "Parley"};

    std::vector<ParleyIntegrationRow> integrations_;
    std::string status_;
    std::optional<std::string> startupError_;
    bool started_ = false;
    bool busy_ = false;
    ParleyLibraryAvailability tideWalkAvailability_ = ParleyLibraryAvailability::checking;
    std::optional<CompanionRefusal> companionRefusal_;
    bool connecting_ = false;
    bool approvalPending_ = false;
    std::optional<ParleyConsentRequest> consentRequest_;
    std::optional<ParleyConnectionRequest> pendingConnectionRequest_;
    std::shared_ptr<CallCount> calls_ = std::make_shared<CallCount>();

    std::string bundleID_;
    std::shared_ptr<parley::ParleyProvider> provider_;
    std::map<Uuid, std::uint16_t> endpoints_;
    // The saved grants' ids oldest first, as the store keeps them: the rows go in the order of their ids.
    std::vector<Uuid> savedOrder_;
    std::unique_ptr<ConnectionHost> connectionHost_;
    Uuid connectionGeneration_ = Uuid::generate();
    // The waiting approval's answer; resolveApproval calls it once.
    std::function<void(bool)> approvalAnswer_;
    std::optional<ParleyConnectionOffer> pendingOffer_;
    platform::Scheduler::Task expiryTask_;
    std::shared_ptr<std::stop_source> offerTask_;
    std::vector<QMetaObject::Connection> workspaceObservers_;
    std::optional<std::filesystem::path> tideWalkApplicationURL_;
    std::shared_ptr<std::stop_source> operation_;
    bool ready_ = false;
    bool stopping_ = false;
    Uuid lifecycleGeneration_ = Uuid::generate();
    std::deque<std::pair<std::string, std::optional<parley::AuthenticatedAppMessage>>> queuedURLs_;
    platform::Scheduler::Task publishTask_;
    std::vector<platform::ObserverRegistration> observers_;
    const Uuid sessionID_ = Uuid::generate();
    std::int64_t revision_ = 0;
    // What reads are answered with until the docks or the revision change.
    std::shared_ptr<ParleySnapshotCache> snapshots_ = std::make_shared<ParleySnapshotCache>();

    // What work handed elsewhere finds again on the main thread, until the service is gone.
    std::shared_ptr<WharfsideParleyProviderService*> self_;
};

// Runs `job` through the blocking work and hands its outcome to `then` on the main thread, unless
// the service is gone by then.
template <class T, class Job, class Then>
void WharfsideParleyProviderService::await(Job job, Then then) {
    auto outcome = std::make_shared<Outcome<T>>();
    c_.work.run(
        [outcome, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
                    job();
                    outcome->value.emplace();
                } else {
                    outcome->value.emplace(job());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
        },
        [outcome, then = std::move(then), self = std::weak_ptr(self_)]() mutable {
            if (self.lock()) then(std::move(*outcome));
        });
}

}  // namespace wharfside
