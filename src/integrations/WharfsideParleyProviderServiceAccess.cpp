// Granting and removing access: the companion's offer, the approval of connect requests, the
// settings link's request, and the one removal or reload that runs at a time.

#include <fmt/format.h>

#include <algorithm>

#include "bridge/MCPHostError.h"
#include "integrations/ParleyText.h"
#include "integrations/WharfsideParleyProviderService.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyError.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace wharfside {

using parley::ParleyError;
using parley::contracts::WharfsideDocks::WharfsideParley;

namespace {

std::exception_ptr errorOf(ParleyError error) {
    return std::make_exception_ptr(parley::makeError(error));
}

std::exception_ptr cancelledError() {
    return std::make_exception_ptr(parley::CancellationError());
}

// An exception_ptr can only have its type tested by rethrowing it, hence the throw and catch. The
// pointer must not be null, so callers test for an error first, as performOperation does.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const parley::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

constexpr const char* kSavedNote = ". You can remove access here at any time.";
// The count is written into this text, while runApproval compares against kMaximumSavedGrants.
// Changing the limit means changing both.
constexpr const char* kFullNote =
    "Wharfside already keeps 16 app connections, the most it can. Remove connections you no longer use "
    "under Apps with access, then connect again.";

}  // namespace

// One connect request on its way from the host's question to the record.
struct WharfsideParleyProviderService::Approval {
    ConnectRequest request;
    std::stop_token cancellation;
    // Runs at most once: finishApproval swaps it out before calling it.
    std::function<void(Outcome<parley::PairingRecord>)> done;
    // The value of lifecycleGeneration_ when the request was accepted. It is handed to abandoned()
    // after each asynchronous step, so that a step finishing late ends the approval instead of
    // acting on it.
    Uuid generation;
    // The companion's connect attempt this request took the offer of.
    std::optional<Uuid> offerGeneration;
    // What the store held when the approval began. Validation, the choice of a grant to supersede
    // and the limit check all work on this one snapshot.
    std::vector<parley::PairingRecord> records;
    bool isCompanion = false;
    // The companion's older grant that the new one takes the place of, when the request names none:
    // the store drops it, while the record handed to the companion replaces what it asked for.
    std::optional<Uuid> supersedes;
    std::string label;
    // While the consent window waits: a stopped request ends the wait refused.
    bool waitingForConsent = false;
    // Lives inside the approval it refers to, so its callback holds the approval weakly. A strong
    // pointer there would form a cycle and keep both alive.
    std::optional<std::stop_callback<std::function<void()>>> onCancel;

    bool cancelled() const { return cancellation.stop_requested(); }
};

// ---- The companion's offer ----

void WharfsideParleyProviderService::connect(bool allowControl, bool allowObserve,
                                             std::optional<Uuid> replacing) {
    // A second attempt is ignored while one is running, and so is any attempt during an approval,
    // a removal or a reload. A startup error blocks it too, until reloadConnections clears it.
    if (!ready_ || !started_ || stopping_ || busy_ || connecting_ || approvalPending_ || startupError_)
        return;
    // Refreshed first, so that the test below and the URL dereferenced for the delivery reflect
    // what is installed now.
    refreshTidewalkAvailability();
    if (tideWalkAvailability_ != ParleyLibraryAvailability::available || !tideWalkApplicationURL_) {
        setStatus("Update or install Tidewalk, then try again.");
        return;
    }
    // A replacement must name a listed row that belongs to Tidewalk. The same id must come back in
    // the companion's request, where runApproval compares it with the offer.
    if (replacing &&
        std::none_of(integrations_.begin(), integrations_.end(), [&](const ParleyIntegrationRow& row) {
            return row.id == *replacing && row.isTidewalk;
        })) {
        setStatus("Remove this older connection, then connect Tidewalk again to change its permissions.");
        return;
    }
    // The read scope is in the offer whatever the flags say, because validateConnectionRequest
    // refuses a request without it. With control allowed and observe not, the offer holds two
    // scopes, and the answer must carry exactly those two.
    std::set<std::string> scopes{WharfsideParley::readScope()};
    if (allowControl) scopes.insert(WharfsideParley::controlScope());
    if (allowObserve) scopes.insert(WharfsideParley::observeScope());
    setConnecting(true);
    const ParleyConnectionOffer offer{Uuid::generate(), scopes, replacing,
                                      c_.clock.now().addingSeconds(kOfferLifetimeSeconds)};
    // Stored before the delivery starts, so that the companion's request finds an offer to match
    // however quickly it arrives.
    pendingOffer_ = offer;
    setPendingConnectionRequest(std::nullopt);
    // The callbacks below keep this copy and compare it with the member. Once a newer attempt or a
    // cancellation has changed the member, they do nothing.
    const Uuid attempt = connectionGeneration_ = Uuid::generate();
    setStatus("Connecting to Tidewalk…");

    // The previous attempt's delivery is left to end on its own; its generation is no longer current.
    offerTask_ = std::make_shared<std::stop_source>();
    const CompanionOffer delivery{*tideWalkApplicationURL_,
                                  {std::string(WharfsideParley::companionBundleIdentifier),
                                   std::string(WharfsideParley::companionTeamIdentifier)},
                                  bundleID_,
                                  scopes,
                                  replacing,
                                  offer.id};
    await<std::monostate>(
        [send = c_.offers, delivery, token = offerTask_->get_token()] {
            if (!send) parley::fail(ParleyError::unavailable);
            send(delivery, token);
        },
        [this, attempt](const Outcome<std::monostate>& sent) {
            // A successful delivery changes nothing here: the attempt stays open until a connect
            // request takes the offer or the timer ends it. Only a failure belonging to the
            // current attempt goes on.
            if (!sent.error || connectionGeneration_ != attempt) return;
            cancelConnectionFlow();
            setStatus("Couldn’t connect to Tidewalk. " + errorText(sent.error));
            // The offer goes only to a companion proved unchanged: one refused never asks, so the card
            // learns why from the running companion.
            if (errorName(sent.error) == toRaw(ParleyError::permissionDenied)) lookAtRunningCompanion();
        });

    expiryTask_.cancel();
    expiryTask_ = c_.scheduler.schedule(kOfferLifetimeSeconds, [self = std::weak_ptr(self_), attempt] {
        // The timer can outlive the service, so it holds a weak pointer to self_ and gives up when
        // that no longer locks. The double dereference goes through the shared pointer and then
        // the pointer it holds.
        const auto service = self.lock();
        if (!service) return;
        auto& s = **service;
        if (s.connectionGeneration_ != attempt || !s.connecting_) return;
        s.cancelConnectionFlow();
        s.setStatus("Tidewalk didn’t finish connecting. Try Connect again.");
    });
}

// Ends the attempt by giving connectionGeneration_ a fresh value, which makes the delivery and
// timer callbacks of the old attempt fail their comparison even if they are already on their way.
// It can be called with no attempt running, and it leaves busy_ and any approval alone.
void WharfsideParleyProviderService::cancelConnectionFlow() {
    connectionGeneration_ = Uuid::generate();
    setConnecting(false);
    pendingOffer_.reset();
    expiryTask_.cancel();
    expiryTask_ = {};
    // Asks the delivery to stop but doesn't wait for it. The delivery holds its own token, so the
    // source can be dropped right after.
    if (offerTask_) offerTask_->request_stop();
    offerTask_.reset();
}

void WharfsideParleyProviderService::receiveConnectionRequest(const ParleyConnectionRequest& request) {
    // Requests arriving during an attempt or a consent question are dropped, not queued. Otherwise
    // the latest request takes the place of the one before.
    if (stopping_ || connecting_ || approvalPending_) return;
    setPendingConnectionRequest(request);
    refreshTidewalkAvailability();
}

// ---- Approving a connect request ----

void WharfsideParleyProviderService::approveConnection(
    ConnectRequest request, std::stop_token cancellation,
    std::function<void(Outcome<parley::PairingRecord>)> done) {
    // Tested before the service's own state, so a request already given up reports cancellation
    // rather than unavailable or busy.
    if (cancellation.stop_requested()) return done({std::nullopt, cancelledError()});
    if (!ready_ || !started_ || stopping_ || startupError_ || !provider_)
        return done({std::nullopt, errorOf(ParleyError::unavailable)});
    // connecting_ is deliberately absent from this test: the companion's answer to an offer
    // arrives while it is true. runApproval turns away the other requests that come during an
    // attempt.
    if (busy_ || approvalPending_) return done({std::nullopt, errorOf(ParleyError::busy)});
    // From here on every ending has to go through finishApproval, which clears busy_ and calls
    // done. A path that returned without it would leave the service busy and the host waiting.
    setBusy(true);
    auto approval = std::make_shared<Approval>();
    approval->request = std::move(request);
    approval->cancellation = std::move(cancellation);
    approval->done = std::move(done);
    approval->generation = lifecycleGeneration_;
    await<std::vector<parley::PairingRecord>>(
        [store = c_.store] { return store->allRecords(); },
        [this, approval](Outcome<std::vector<parley::PairingRecord>> records) {
            if (records.error) return finishApproval(approval, {std::nullopt, records.error});
            if (abandoned(approval->generation))
                return finishApproval(approval, {std::nullopt, cancelledError()});
            approval->records = std::move(*records.value);
            runApproval(approval);
        });
}

void WharfsideParleyProviderService::runApproval(const std::shared_ptr<Approval>& approval) {
    const auto& request = approval->request;
    try {
        // Invalid requests are reported by throwing, so the returned bool says only whether the
        // consumer is the companion.
        approval->isCompanion = validateConnectionRequest(request.consumer, request.scopes,
                                                          request.replacesID, approval->records);
    } catch (...) {
        return finishApproval(approval, {std::nullopt, std::current_exception()});
    }
    // The companion pairing again on its own takes the place of its oldest grant still listed, so
    // that its pairings never fill the list.
    if (approval->isCompanion && !request.replacesID)
        for (const auto& record : approval->records)
            if (record.consumerIdentity && isCompanionIdentity(*record.consumerIdentity) &&
                std::any_of(integrations_.begin(), integrations_.end(), [&](const ParleyIntegrationRow& row) {
                    return row.id == record.credential.id();
                })) {
                // Stopping at the first match picks the oldest grant only because the records are
                // walked in the store's order. Sorting them differently would change which grant
                // is dropped.
                approval->supersedes = record.credential.id();
                break;
            }
    // A request that replaces or supersedes a grant passes even at the limit, since the new grant
    // takes the place of an old one and the number kept doesn't grow.
    if (approval->records.size() >= kMaximumSavedGrants && !request.replacesID && !approval->supersedes) {
        setStatus(kFullNote);
        return finishApproval(approval, {std::nullopt, errorOf(ParleyError::busy)});
    }
    std::optional<std::string> proposed;
    if (approval->isCompanion) {
        if (!request.originRequestID) {
            // A companion request without an origin id is one it started itself. It is refused
            // during an attempt, so that it can't be mistaken for the answer to the outstanding
            // offer.
            if (connecting_) return finishApproval(approval, {std::nullopt, errorOf(ParleyError::busy)});
        } else {
            // The answer must match the offer in id, in the exact set of scopes and in the grant
            // replaced, before the offer expires. An offer of read and control answered with read
            // alone is refused. A refusal here leaves the offer and its timer standing, because
            // offerGeneration isn't set yet.
            const bool answersOffer = pendingOffer_ && pendingOffer_->id == *request.originRequestID &&
                                      pendingOffer_->scopes == request.scopes &&
                                      pendingOffer_->replacing == request.replacesID &&
                                      pendingOffer_->expiresAt > c_.clock.now();
            if (!answersOffer)
                return finishApproval(approval, {std::nullopt, errorOf(ParleyError::permissionDenied)});
            // The approval takes over the attempt. Clearing the offer keeps a second request from
            // using it again, and cancelling the timer keeps the attempt from expiring during the
            // save. From now on finishApproval has to end the attempt, and this generation tells
            // it which one.
            approval->offerGeneration = connectionGeneration_;
            pendingOffer_.reset();
            expiryTask_.cancel();
            expiryTask_ = {};
        }
        proposed = kCompanionLabel;
    } else {
        if (connecting_) return finishApproval(approval, {std::nullopt, errorOf(ParleyError::busy)});
        proposed = request.consumer.bundleID;
    }
    // The grant being replaced gives its label up to its successor.
    std::set<std::string> inUse;
    // Leaving the replaced row out lets the new grant keep its name. If that row were labelled
    // "Notes" and still counted, its successor would become "Notes 2".
    const std::optional<Uuid> replaced = request.replacesID ? request.replacesID : approval->supersedes;
    for (const auto& row : integrations_)
        if (row.label && (!replaced || row.id != *replaced)) inUse.insert(*row.label);
    approval->label = uniqueLabel(proposed, inUse);
    // Only consumers other than the companion wait for an answer in the consent window. The
    // companion's request goes straight on to saving.
    if (approval->isCompanion)
        saveApproved(approval);
    else
        askConsent(approval);
}

void WharfsideParleyProviderService::askConsent(const std::shared_ptr<Approval>& approval) {
    const auto& request = approval->request;
    approval->waitingForConsent = true;
    // The rest of the approval is parked here until resolveApproval or cancelApproval takes it out
    // and runs it. Both empty the member first, so it runs once, and the nested
    // resolveApproval(false) finds no answer to call and merely closes the question. The lambda
    // also keeps the approval alive during the wait.
    approvalAnswer_ = [this, approval](bool allowed) {
        approval->waitingForConsent = false;
        approval->onCancel.reset();
        // Ended by the host rather than by the user: the question goes too.
        if (approvalPending_) resolveApproval(false);
        // Cancellation is tested before the answer, so a user's yes that comes after the host gave
        // up saves nothing.
        if (approval->cancelled()) return finishApproval(approval, {std::nullopt, cancelledError()});
        if (!allowed) return finishApproval(approval, {std::nullopt, errorOf(ParleyError::permissionDenied)});
        saveApproved(approval);
    };
    // The answer is already in place at this point, so a reply given as soon as the question
    // appears has something to run.
    setApprovalPending(true);
    setConsentRequest(ParleyConsentRequest{
        Uuid::generate(), approval->label, request.consumer.bundleID, request.consumer.teamID,
        std::vector<std::string>(request.scopes.begin(), request.scopes.end()),
        request.replacesID.has_value()});
    if (c_.consent) c_.consent->show(*this);
    // The host giving up on the request ends the wait as a refusal, on a later turn of the main
    // thread (the callback may come from any thread, or at once when it gave up already).
    approval->onCancel.emplace(
        approval->cancellation,
        [self = std::weak_ptr(self_), approval = std::weak_ptr(approval), &scheduler = c_.scheduler] {
            // Posted rather than run directly because a stop callback made on an already stopped
            // token fires inside its own constructor. Running the answer there would reset
            // onCancel while it is still being built.
            auto end = [self, approval] {
                const auto service = self.lock();
                const auto waiting = approval.lock();
                if (service && waiting) (*service)->cancelApproval(waiting);
            };
            // The scheduler is used only from the main thread; a stop coming from another thread
            // goes through MainQueue instead.
            if (platform::MainQueue::isMainThread())
                scheduler.after(0, std::move(end));
            else
                platform::MainQueue::async(std::move(end));
        });
}

void WharfsideParleyProviderService::cancelApproval(const std::shared_ptr<Approval>& approval) {
    // The posted cancellation may arrive after the user has answered. By then approvalAnswer_
    // could belong to a different request, and this flag keeps it from being refused by mistake.
    if (!approval->waitingForConsent) return;
    if (auto answer = std::exchange(approvalAnswer_, {})) answer(false);
}

// The pending flag is cleared and the window closed before the answer runs. The answer tests that
// flag to tell a user's reply from a host's cancellation, and it may go straight on to saving.
// With no answer parked, the call just clears the question.
void WharfsideParleyProviderService::resolveApproval(bool allowed) {
    auto answer = std::exchange(approvalAnswer_, {});
    setApprovalPending(false);
    setConsentRequest(std::nullopt);
    if (c_.consent) c_.consent->close();
    if (answer) answer(allowed);
}

void WharfsideParleyProviderService::saveApproved(const std::shared_ptr<Approval>& approval) {
    // The last check before the store is changed. The consent window may have stood open for a
    // long time, during which the host or the service may have stopped.
    if (approval->cancelled() || abandoned(approval->generation))
        return finishApproval(approval, {std::nullopt, cancelledError()});
    const auto& request = approval->request;
    std::optional<parley::PairingCredential> credential;
    try {
        credential = parley::PairingCredential::random();
    } catch (...) {
        return finishApproval(approval, {std::nullopt, std::current_exception()});
    }
    // Two versions of the grant are made. If the companion pairs on its own while older grant A is
    // listed, the stored copy names A in replacesID, while the record returned to the companion
    // leaves it empty, as requested.
    const parley::PairingRecord record{.credential = std::move(*credential),
                                       .providerBundleID = bundleID_,
                                       .label = approval->label,
                                       .replacesID = request.replacesID,
                                       .scopes = request.scopes,
                                       .consumerIdentity = request.consumer};
    parley::PairingRecord stored = record;
    if (approval->supersedes) stored.replacesID = approval->supersedes;
    await<std::monostate>(
        [provider = provider_, stored] { provider->add(stored); },
        [this, approval, record](const Outcome<std::monostate>& added) {
            if (abandoned(approval->generation))
                return finishApproval(approval, {std::nullopt, cancelledError()});
            if (!added.error) {
                // The rows are reread before success is reported, so that the list already
                // reflects the store when the status changes and the host gets its record. The
                // reread is asynchronous too, hence the second abandoned check.
                refreshIntegrations([this, approval, record] {
                    if (abandoned(approval->generation))
                        return finishApproval(approval, {std::nullopt, cancelledError()});
                    // Must come before finishApproval: the new generation no longer equals
                    // offerGeneration, so finishApproval doesn't replace the success status with
                    // its "Couldn’t finish connecting" text.
                    if (approval->isCompanion) cancelConnectionFlow();
                    setStatus(approval->isCompanion ? companionSavedStatus()
                                                    : std::string("Access saved") + kSavedNote);
                    log_.notice(fmt::format("parley.integration.approved scopes={}", record.scopes.size()));
                    finishApproval(approval, {record, nullptr});
                });
                return;
            }
            // What the store holds is now in doubt: shown, and left to a reload.
            refreshIntegrations([this, approval, error = added.error] {
                if (abandoned(approval->generation))
                    return finishApproval(approval, {std::nullopt, cancelledError()});
                // Besides being shown, this error makes connect, approveConnection, revoke and
                // revokeAll refuse until reloadConnections succeeds.
                setStartupError(errorText(error));
                cancelConnectionFlow();
                setStatus("Couldn’t save access. Reload saved connections to try again.");
                finishApproval(approval, {std::nullopt, error});
            });
        });
}

std::string WharfsideParleyProviderService::companionSavedStatus() {
    return std::string("Tidewalk access is saved") + kSavedNote;
}

void WharfsideParleyProviderService::finishApproval(const std::shared_ptr<Approval>& approval,
                                                    Outcome<parley::PairingRecord> outcome) {
    // Cleared before done runs, so the host's callback finds the service free for another request.
    setBusy(false);
    // An approval that took the companion's offer and ended short of saving ends the attempt too.
    if (approval->offerGeneration && *approval->offerGeneration == connectionGeneration_) {
        cancelConnectionFlow();
        if (!stopping_)
            setStatus(approval->cancelled() ? "Connection cancelled."
                                            : "Couldn’t finish connecting. Try Connect again.");
    }
    if (auto done = std::exchange(approval->done, {})) done(std::move(outcome));
}

bool WharfsideParleyProviderService::validateConnectionRequest(
    const parley::AppIdentity& consumer, const std::set<std::string>& scopes,
    const std::optional<Uuid>& replacesID, const std::vector<parley::PairingRecord>& records) {
    // A single scope outside this set refuses the whole request; unknown scopes aren't silently
    // left out of the grant.
    const std::set<std::string> known{WharfsideParley::readScope(), WharfsideParley::controlScope(),
                                      WharfsideParley::observeScope()};
    if (!scopes.contains(WharfsideParley::readScope())) parley::fail(ParleyError::permissionDenied);
    for (const auto& scope : scopes)
        if (!known.contains(scope)) parley::fail(ParleyError::permissionDenied);
    if (replacesID) {
        const auto replaced = std::find_if(
            records.begin(), records.end(),
            [&](const parley::PairingRecord& record) { return record.credential.id() == *replacesID; });
        // The grant to be replaced must exist and belong to the same identity as the requester, so
        // one app can't displace another's grant by naming its id.
        if (replaced == records.end() || replaced->consumerIdentity != consumer)
            parley::fail(ParleyError::permissionDenied);
    }
    return isCompanionIdentity(consumer);
}

std::string WharfsideParleyProviderService::uniqueLabel(const std::optional<std::string>& proposed,
                                                        const std::set<std::string>& existing) {
    // Characters are filtered before trimming and the empty check, so a name made up only of
    // control characters or spaces gets the default label.
    QString text = withoutControlAndFormatCharacters(QString::fromStdString(proposed.value_or(""))).trimmed();
    if (text.isEmpty()) text = kDefaultLabel;
    // The limit counts UTF-8 bytes, but whole user characters are removed, so a character of
    // several bytes is never cut in half. A four-byte character at the end goes as a unit.
    while (static_cast<std::size_t>(text.toUtf8().size()) > kMaximumLabelBytes)
        text = droppingLastUserCharacter(text);
    // Shortening can use up the whole text when a single user character is longer than the limit.
    if (text.isEmpty()) text = kDefaultLabel;
    const std::string label = text.toStdString();
    // A free label is used as it is; otherwise numbering starts at 2. With "Notes" and "Notes 2"
    // taken, the result is "Notes 3". The search ends because the set of taken labels is finite.
    if (!existing.contains(label)) return label;
    for (int number = 2;; ++number)
        if (auto numbered = label + " " + std::to_string(number); !existing.contains(numbered))
            return numbered;
}

// ---- Removing and reloading ----

void WharfsideParleyProviderService::performOperation(OperationStep step) {
    // Shares busy_ with approvals, so a removal or reload never overlaps one. When busy, the call
    // is dropped without a status. The step must call its callback on every path, because nothing
    // else here clears busy_.
    if (!ready_ || stopping_ || busy_) return;
    setBusy(true);
    const Uuid generation = lifecycleGeneration_;
    operation_ = std::make_shared<std::stop_source>();
    step([this, generation, token = operation_->get_token()](std::exception_ptr error) {
        // A failure is shown only if it still matters: cancellations, stopped operations and
        // abandoned generations end quietly. busy_ is cleared in all these cases.
        if (error && !isCancellation(error) && !token.stop_requested() && !abandoned(generation)) {
            setStatus(errorText(error));
            log_.error("parley.operation.failed error=" + errorName(error));
        }
        setBusy(false);
    });
}

void WharfsideParleyProviderService::revoke(const Uuid& id) {
    // Removal is also refused during an attempt, since the outstanding offer may name the very
    // grant to be removed.
    if (stopping_ || startupError_ || connecting_) return;
    performOperation([this, id](std::function<void(std::exception_ptr)> done) {
        if (!provider_) return done(errorOf(ParleyError::unavailable));
        await<std::monostate>(
            [provider = provider_, id] { provider->revoke(id); },
            [this, done](const Outcome<std::monostate>& revoked) {
                // Passing null ends the operation without touching the list or the status while
                // the service stops.
                if (stopping_) return done(nullptr);
                // The rows are reread after a failure as well, so that the list shows what the
                // store holds now. The error is looked at only afterwards.
                refreshIntegrations([this, done, error = revoked.error] {
                    if (stopping_) return done(nullptr);
                    if (error) {
                        setStartupError(errorText(error));
                        return done(error);
                    }
                    setStatus("Removed.");
                    log_.notice(fmt::format("parley.integration.revoked remaining={}", integrations_.size()));
                    done(nullptr);
                });
            });
    });
}

void WharfsideParleyProviderService::revokeAll(const std::vector<Uuid>& ids) {
    if (stopping_ || startupError_ || connecting_ || ids.empty()) return;
    performOperation([this, ids](std::function<void(std::exception_ptr)> done) {
        if (!provider_) return done(errorOf(ParleyError::unavailable));
        await<std::monostate>(
            [provider = provider_, ids] {
                // Removal runs in the given order and ends at the first throw. If the second of
                // three fails, the first is already gone and the third remains, which the refresh
                // below then shows.
                for (const auto& id : ids) provider->revoke(id);
            },
            [this, done, count = ids.size()](const Outcome<std::monostate>& revoked) {
                if (stopping_) return done(nullptr);
                refreshIntegrations([this, done, count, error = revoked.error] {
                    if (stopping_) return done(nullptr);
                    if (error) {
                        setStartupError(errorText(error));
                        return done(error);
                    }
                    setStatus(count == 1 ? std::string("Removed 1 older connection.")
                                         : fmt::format("Removed {} older connections.", count));
                    log_.notice(fmt::format("parley.integration.revoked remaining={}", integrations_.size()));
                    done(nullptr);
                });
            });
    });
}

// Lists the companion grants that can go, keeping the newest ready one, or the newest of all when
// none is ready. With A and B ready and C, the latest, not ready, B is kept and A and C are
// returned. With none ready, C is kept and A and B are returned.
std::vector<Uuid> WharfsideParleyProviderService::olderCompanionGrants() const {
    // Oldest first as saved: the rows' own order is that of their ids, which says nothing of age.
    std::vector<const ParleyIntegrationRow*> companion;
    for (const auto& id : savedOrder_) {
        const auto row = std::find_if(integrations_.begin(), integrations_.end(),
                                      [&id](const ParleyIntegrationRow& row) { return row.id == id; });
        // Ids in savedOrder_ with no row in integrations_ are skipped. The pointers collected here
        // refer into integrations_, which must not change while they are in use.
        if (row != integrations_.end() && row->isTidewalk) companion.push_back(&*row);
    }
    if (companion.size() < 2) return {};
    // Searching from the back finds the most recently saved grant that is ready.
    const auto kept = std::find_if(companion.rbegin(), companion.rend(), [](const ParleyIntegrationRow* row) {
        return row->state == ParleyIntegrationRowState::ready;
    });
    const ParleyIntegrationRow* keep = kept == companion.rend() ? companion.back() : *kept;
    std::vector<Uuid> older;
    for (const auto* row : companion)
        if (row != keep) older.push_back(row->id);
    return older;
}

// The way out of a startup error, so unlike revoke it doesn't refuse when one is set.
void WharfsideParleyProviderService::reloadConnections() {
    performOperation([this](std::function<void(std::exception_ptr)> done) {
        const Uuid generation = lifecycleGeneration_;
        if (!provider_) return done(errorOf(ParleyError::unavailable));
        await<std::monostate>([provider = provider_] { provider->start(); },
                              [this, generation, done](const Outcome<std::monostate>& started) {
                                  // Returning here leaves any earlier startup error in place, so
                                  // the other operations stay blocked; performOperation shows the
                                  // new error.
                                  if (started.error) return done(started.error);
                                  if (abandoned(generation)) return done(nullptr);
                                  refreshIntegrations([this, generation, done] {
                                      if (abandoned(generation)) return done(nullptr);
                                      // Cleared only once the provider has started and the rows
                                      // have been reread, so connecting and removing open up again
                                      // on a current list.
                                      setStartupError(std::nullopt);
                                      installConnectionHost();
                                      setStatus("Connections reloaded.");
                                      log_.notice(fmt::format("parley.provider.reloaded integrations={}",
                                                              integrations_.size()));
                                      done(nullptr);
                                  });
                              });
    });
}

}  // namespace wharfside
