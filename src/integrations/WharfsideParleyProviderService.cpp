/*
 * Runs the Parley provider for the docks contract and keeps, on the main thread, the state that
 * the settings pane shows. start() launches the provider through await(), loads the rows, installs
 * the connection host and lets finishStart() attach the observers and deliver queued links; stop()
 * takes this down again. Provider threads find the service through the weak `self_` handle: reads
 * are answered from the shared snapshot cache, other actions by handleContractCall() on the main
 * thread. Completions of slow work compare the lifecycle generation they began under, so a result
 * that arrives after stop() is dropped.
 */
#include "integrations/WharfsideParleyProviderService.h"

#include <fmt/format.h>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bridge/MCPHostError.h"
#include "model/DockNotifications.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyError.h"
#include "platform/Applications.h"
#include "platform/JsonCoding.h"
#include "platform/MainQueue.h"
#include "platform/MountEvents.h"

namespace wharfside {

namespace docks = parley::contracts::WharfsideDocks;
using parley::ParleyError;
using parley::contracts::WharfsideDocks::WharfsideParley;

namespace {

// Gives each job a thread of its own, so jobs handed over one after another may overlap and finish
// in any order.
class BackgroundWork final : public WharfsideParleyProviderService::BlockingWork {
  public:
    void run(std::function<void()> job, std::function<void()> then) override {
        // Detached: a keyring call may outlast the program's end, which does not wait for it.
        std::thread([job = std::move(job), then = std::move(then)]() mutable {
            // An exception that left the job here would end the whole program, so a job has to
            // catch and carry its own errors. `then` is queued only after the job has returned.
            job();
            if (then) platform::MainQueue::async(std::move(then));
        }).detach();
    }
};

// What a provider's call waits for on its own thread while the main thread answers it.
template <class T>
struct MainThreadAnswer {
    // Guards the fields below, which the main thread fills and the waiting thread reads.
    std::mutex lock;
    // The plain condition variable cannot wait on a stop token; this kind can, which lets a
    // cancelled call leave at once.
    std::condition_variable_any arrived;
    // Kept apart from `value`, because a call that failed is finished too and has no value.
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    // Takes either a result or a failure: wait() reads the value without a check when there is no
    // error, so one of the two must be given.
    void finish(std::optional<T> result, std::exception_ptr failure) {
        const std::lock_guard guard(lock);
        value = std::move(result);
        error = std::move(failure);
        finished = true;
        arrived.notify_all();
    }
    // The answer, or CancellationError once `cancellation` is stopped first.
    T wait(std::stop_token cancellation) {
        std::unique_lock guard(lock);
        // The wait reports the condition, not the stop: an answer that has already arrived is
        // returned even when cancellation was asked for as well.
        if (!arrived.wait(guard, cancellation, [this] { return finished; }))
            throw parley::CancellationError();
        if (error) std::rethrow_exception(error);
        // Moves the answer out, so it can be waited for only once.
        return std::move(*value);
    }
};

}  // namespace

WharfsideParleyProviderService::BlockingWork& WharfsideParleyProviderService::BlockingWork::background() {
    static BackgroundWork work;
    return work;
}

// `self_` is a shared cell holding the service's address. Callbacks keep weak references to it and
// test it before use, and the destructor's reset makes all of those tests fail at once.
WharfsideParleyProviderService::WharfsideParleyProviderService(Collaborators collaborators)
    : c_(std::move(collaborators)),
      bundleID_(c_.bundleID.empty() ? std::string(kDefaultBundleID) : c_.bundleID),
      self_(std::make_shared<WharfsideParleyProviderService*>(this)) {}

WharfsideParleyProviderService::~WharfsideParleyProviderService() {
    // The quit does not wait for the stop it asks for, so the end of the program may come first.
    stop();
    // Nothing handed elsewhere comes back to a service that is gone.
    self_.reset();
    // stop() returns at once when it has run before, so the operation is asked to end here too.
    if (operation_) operation_->request_stop();
}

// ---- State ----

template <class T>
void WharfsideParleyProviderService::assign(T& field, T value,
                                            void (WharfsideParleyProviderService::*signal)()) {
    // An equal value emits nothing, so setters can be called freely without repainting the pane.
    // The field changes before the signals go out, so a slot that reads it back sees the new
    // value; the field's own signal comes first, then the general one.
    if (field == value) return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void WharfsideParleyProviderService::setStatus(std::string status) {
    assign(status_, std::move(status), &WharfsideParleyProviderService::statusChanged);
}

void WharfsideParleyProviderService::setPendingConnectionRequest(
    std::optional<ParleyConnectionRequest> request) {
    assign(pendingConnectionRequest_, std::move(request),
           &WharfsideParleyProviderService::pendingConnectionRequestChanged);
}

void WharfsideParleyProviderService::setStartupError(std::optional<std::string> error) {
    assign(startupError_, std::move(error), &WharfsideParleyProviderService::startupErrorChanged);
}

void WharfsideParleyProviderService::setBusy(bool busy) {
    assign(busy_, busy, &WharfsideParleyProviderService::busyChanged);
}

void WharfsideParleyProviderService::setConnecting(bool connecting) {
    assign(connecting_, connecting, &WharfsideParleyProviderService::connectingChanged);
}

void WharfsideParleyProviderService::setApprovalPending(bool pending) {
    assign(approvalPending_, pending, &WharfsideParleyProviderService::approvalPendingChanged);
}

void WharfsideParleyProviderService::setConsentRequest(std::optional<ParleyConsentRequest> request) {
    assign(consentRequest_, std::move(request), &WharfsideParleyProviderService::consentRequestChanged);
}

// Turns an error into text for the pane. A known Parley case gives its sentence, or its raw name
// when it has none; other exceptions give their own message. `error` must not be null, since
// rethrowing a null pointer is undefined.
std::string WharfsideParleyProviderService::errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MCPHostError& failure) {
        if (const auto parleyCase = parley::parleyErrorOf(failure)) {
            const auto sentence = parley::errorDescription(*parleyCase);
            return std::string(sentence.empty() ? toRaw(*parleyCase) : sentence);
        }
        return failure.what();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown";
    }
}

// Gives the log a fixed name: the Parley case, or "unknown" for everything else, so the text of an
// error message does not get into the log through here.
std::string WharfsideParleyProviderService::errorName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MCPHostError& failure) {
        if (const auto parleyCase = parley::parleyErrorOf(failure)) return std::string(toRaw(*parleyCase));
    } catch (...) {
    }
    return "unknown";
}

// ---- Start and stop ----

void WharfsideParleyProviderService::start() {
    // `started_` stays set when the provider fails to start, so a second call does not try again.
    if (started_ || stopping_) return;
    // stop() replaces the generation. The copy taken here lets the completions below tell that the
    // start they belong to has been given up.
    const Uuid generation = lifecycleGeneration_;
    assign(started_, true, &WharfsideParleyProviderService::startedChanged);
    // Each way out of the completions clears this again: the two abandoned returns directly, the
    // failed and the successful start through finishStart().
    setBusy(true);
    // The provider's calls come from its own threads and find the service, if it still exists, on
    // the main thread.
    provider_ = std::make_shared<parley::ParleyProvider>(
        c_.store, docks::WharfsideDocksAPI::schema(), std::string(docks::WharfsideDocksAPI::observe),
        [self = std::weak_ptr(self_), snapshots = snapshots_, calls = calls_](
            const std::string& action, const parley::JSONValue& payload,
            std::stop_token cancellation) -> parley::JSONValue {
            // Reads are answered here from the snapshot held: a consumer's reads, however many, cost
            // the main thread one snapshot per change of the docks.
            if (!platform::MainQueue::isMainThread() &&
                (action == docks::WharfsideDocksAPI::read || action == docks::WharfsideDocksAPI::observe)) {
                parley::checkCancellation(cancellation);
                // The lock shows only that the service still existed at this moment; it keeps the
                // cell alive, not the service. That is why the service itself is used on the main
                // thread only, and this path works on the captured cache and counter.
                if (!self.lock()) parley::fail(ParleyError::unavailable);
                countCall(calls, self);
                // Reading and observing take no payload. The call has been counted by now, so a
                // malformed one counts as well.
                if (!payload.isNull()) parley::fail(ParleyError::invalidMessage);
                return readSnapshot(snapshots, self, cancellation);
            }
            // Shared between both threads: a cancelled caller leaves wait() while the main thread
            // may still be working, and its late finish() must find the object alive. The action
            // and payload are copied into the call for the same reason.
            const auto answer = std::make_shared<MainThreadAnswer<parley::JSONValue>>();
            auto call = [self, answer, action, payload, cancellation] {
                try {
                    const auto service = self.lock();
                    if (!service) parley::fail(ParleyError::unavailable);
                    answer->finish((*service)->handleContractCall(action, payload, cancellation), nullptr);
                } catch (...) {
                    answer->finish(std::nullopt, std::current_exception());
                }
            };
            // On the main thread the call runs in place. Queued there, it could not begin until
            // this function returned, and the wait below would never end.
            if (platform::MainQueue::isMainThread())
                call();
            else
                platform::MainQueue::async(std::move(call));
            return answer->wait(cancellation);
        },
        c_.servers ? c_.servers : parley::ParleyProvider::loopbackServers());
    // The job holds its own reference to the provider, which keeps it alive on the other thread
    // even if the service goes away meanwhile.
    await<std::monostate>(
        [provider = provider_] { provider->start(); },
        [this, generation](Outcome<std::monostate> started) {
            if (abandoned(generation)) {
                setBusy(false);
                return;
            }
            if (started.error) {
                const std::string text = errorText(started.error);
                setStartupError(text);
                setStatus("Parley could not start: " + text);
                // Mostly a desktop without a keyring: the pane says why; the log keeps it.
                log_.notice("parley.provider.restoreFailed error=" + errorName(started.error));
                // Served again only by a reload: no host, no rows, no endpoints.
                finishStart();
                return;
            }
            // The rows and ports are loaded before the connection host is installed and the queued
            // links are handled, so those links find the endpoints already known.
            refreshIntegrations([this, generation] {
                if (abandoned(generation)) {
                    setBusy(false);
                    return;
                }
                setStartupError(std::nullopt);
                installConnectionHost();
                setStatus("");
                log_.notice(fmt::format("parley.provider.restored integrations={}", integrations_.size()));
                finishStart();
            });
        });
}

// Both a successful and a failed start end here, so in either case the companion is watched and
// queued links are taken.
void WharfsideParleyProviderService::finishStart() {
    observeDockChanges();
    // What changed before the docks were watched is not in a snapshot held.
    snapshots_->invalidate();
    // Watching begins before the look at the companion, so an installation that changes between
    // the two is still noticed.
    observeWorkspace();
    refreshTidewalkAvailability();
    // Has to be set before the queue is handed over, or handleIncomingURL() would put each message
    // back. The queue is moved out first, so the loop runs over a list that nothing else changes.
    ready_ = true;
    auto queued = std::exchange(queuedURLs_, {});
    for (const auto& [url, message] : queued) handleIncomingURL(url, message);
    setBusy(false);
}

// The order matters: `stopping_` turns away new work and the new generation makes results under
// way stale before anything is taken down. A second call does nothing.
void WharfsideParleyProviderService::stop() {
    if (stopping_) return;
    stopping_ = true;
    lifecycleGeneration_ = Uuid::generate();
    ready_ = false;
    cancelConnectionFlow();
    if (operation_) operation_->request_stop();
    publishTask_.cancel();
    publishTask_ = {};
    resolveApproval(false);
    setPendingConnectionRequest(std::nullopt);
    // The member is emptied before the host is stopped, so anything that calls back during the
    // stop finds no host.
    if (auto host = std::exchange(connectionHost_, nullptr)) host->stop();
    // Blocks only while the servers close; a start or save under way fails on its own thread.
    if (provider_) provider_->stop();
    endpoints_.clear();
    observers_.clear();
    queuedURLs_.clear();
    // Dropping a Qt connection handle does not end the connection, so each one is disconnected
    // before the list is cleared.
    for (const auto& connection : workspaceObservers_) QObject::disconnect(connection);
    workspaceObservers_.clear();
    log_.notice("parley.provider.stopped");
}

// ---- Routing ----

void WharfsideParleyProviderService::handleIncomingURL(
    const std::string& url, const std::optional<parley::AuthenticatedAppMessage>& message) {
    if (stopping_) return;
    if (!ready_) {
        // Once the limit is reached, further messages are dropped and the earliest ones kept.
        if (queuedURLs_.size() >= kMaximumQueuedMessages) return;
        queuedURLs_.emplace_back(url, message);
        return;
    }
    // Only a proved sender may ask anything, and an endpoint goes only to the application that asked:
    // an unproved message, or one naming another application as its callback, would let anyone learn
    // a pairing's port or send the answer to an application that never asked.
    if (!message) return;
    // A proved message from the companion shows that it is accepted now, so an earlier refusal no
    // longer holds. Without one, nothing changes and no signal goes out.
    if (message->sender.identity.bundleID == WharfsideParley::companionBundleIdentifier)
        assign(companionRefusal_, std::optional<CompanionRefusal>(),
               &WharfsideParleyProviderService::tideWalkAvailabilityChanged);
    if (connectionHost_) connectionHost_->handle(*message);
    if (!c_.endpoints) return;
    // The set of allowed callbacks holds the proved sender alone, and it is offered with each
    // listening pairing in turn.
    const std::set<std::string> callback{message->sender.identity.bundleID};
    for (const auto& [pairing, port] : endpoints_)
        c_.endpoints(url, pairing, port, callback, message->sender);
}

void WharfsideParleyProviderService::noteRefusedSender(const platform::ProcessHandle& sender) {
    if (stopping_ || !c_.companionRefusal) return;
    if (auto refusal = c_.companionRefusal(sender)) noteCompanionRefused(std::move(*refusal));
}

void WharfsideParleyProviderService::noteCompanionRefused(CompanionRefusal refusal) {
    assign(companionRefusal_, std::optional<CompanionRefusal>(std::move(refusal)),
           &WharfsideParleyProviderService::tideWalkAvailabilityChanged);
    // A status saying that the companion's connection is saved would contradict the refusal. Only
    // that text is cleared; another message stays.
    if (status_ == companionSavedStatus()) setStatus({});
}

// ---- Rows and the companion ----

void WharfsideParleyProviderService::refreshIntegrations(std::function<void()> done) {
    // `done` is called on every path, also when the service is stopping or the read failed, so
    // that a caller's next step is never lost. The caller must therefore check for itself whether
    // its work is still wanted, as start() does.
    const auto finish = [done] {
        if (done) done();
    };
    if (stopping_) {
        finish();
        return;
    }
    const Uuid generation = lifecycleGeneration_;
    // What one pass off the main thread collects, so that rows, records and ports are replaced
    // together.
    struct Read {
        std::vector<parley::IntegrationStatus> statuses;
        std::vector<parley::PairingRecord> records;
        std::map<Uuid, std::uint16_t> ports;
    };
    await<Read>(
        [provider = provider_, store = c_.store] {
            Read read;
            if (provider) read.statuses = provider->statusList();
            // Unloaded or unresolved: rows without records, none of them the companion's.
            try {
                read.records = store->allRecords();
            } catch (const std::exception&) {
            }
            if (provider) read.ports = provider->listeningPorts();
            return read;
        },
        [this, generation, finish](Outcome<Read> read) {
            // A failed read leaves the present rows, ports and order as they were.
            if (abandoned(generation) || !read.value) {
                finish();
                return;
            }
            std::vector<ParleyIntegrationRow> rows;
            for (const auto& status : read.value->statuses)
                rows.push_back(ParleyIntegrationRow::of(status, read.value->records));
            endpoints_ = std::move(read.value->ports);
            // The order and the ports are replaced before the rows, because assigning the rows
            // emits the signal and a listener may look at all three.
            savedOrder_.clear();
            for (const auto& record : read.value->records) savedOrder_.push_back(record.credential.id());
            assign(integrations_, std::move(rows), &WharfsideParleyProviderService::integrationsChanged);
            finish();
        });
}

void WharfsideParleyProviderService::refreshTidewalkAvailability() {
    if (stopping_) return;
    const auto installation = c_.companion ? c_.companion() : CompanionInstallation{};
    // Set before the availability, whose signal may lead a listener to read the address too.
    tideWalkApplicationURL_ = installation.applicationURL;
    assign(tideWalkAvailability_, installation.availability,
           &WharfsideParleyProviderService::tideWalkAvailabilityChanged);
}

void WharfsideParleyProviderService::checkCompanionAgain() {
    refreshTidewalkAvailability();
    // The running companion is looked at only while a refusal stands, since the outcome of that
    // look can lift it.
    if (companionRefusal_) lookAtRunningCompanion();
}

void WharfsideParleyProviderService::lookAtRunningCompanion() {
    if (stopping_ || !c_.companionRecheck) return;
    const Uuid generation = lifecycleGeneration_;
    await<std::optional<CompanionRefusal>>(
        [recheck = c_.companionRecheck] { return recheck(); },
        [this, generation](Outcome<std::optional<CompanionRefusal>> found) {
            // Two levels of optional: no outer value means the look itself failed and the known
            // refusal stays, while an outer value that is empty means nothing was refused and
            // clears it.
            if (abandoned(generation) || !found.value) return;
            if (*found.value)
                noteCompanionRefused(std::move(**found.value));
            else
                assign(companionRefusal_, std::optional<CompanionRefusal>(),
                       &WharfsideParleyProviderService::tideWalkAvailabilityChanged);
        });
}

void WharfsideParleyProviderService::installConnectionHost() {
    // A host already installed is kept, and without a factory the service runs without one.
    if (stopping_ || connectionHost_ || !c_.connectionHosts) return;
    connectionHost_ = c_.connectionHosts(bundleID_, approveCallback());
}

// The callback uses the service directly, so it belongs on the main thread; approveFromAnyThread()
// takes it there. When the service is gone it still calls `done`, with an error, so the asker is
// not left waiting.
WharfsideParleyProviderService::Approve WharfsideParleyProviderService::approveCallback() {
    return [self = std::weak_ptr(self_)](ConnectRequest request, std::stop_token cancellation,
                                         std::function<void(Outcome<parley::PairingRecord>)> done) {
        const auto service = self.lock();
        if (!service) {
            done({std::nullopt, std::make_exception_ptr(parley::makeError(ParleyError::unavailable))});
            return;
        }
        (*service)->approveConnection(std::move(request), std::move(cancellation), std::move(done));
    };
}

// Turns the approval, which answers through a callback, into a call that blocks until the answer
// or a cancellation. The answer may come long after `approve` has returned; it is shared, so one
// that comes after a cancelled wait still has a place to go.
parley::PairingRecord WharfsideParleyProviderService::approveFromAnyThread(const Approve& approve,
                                                                           ConnectRequest request,
                                                                           std::stop_token cancellation) {
    const auto answer = std::make_shared<MainThreadAnswer<parley::PairingRecord>>();
    auto ask = [approve, answer, request = std::move(request), cancellation]() mutable {
        approve(std::move(request), cancellation, [answer](Outcome<parley::PairingRecord> outcome) {
            answer->finish(std::move(outcome.value), outcome.error);
        });
    };
    if (platform::MainQueue::isMainThread())
        ask();
    else
        platform::MainQueue::async(std::move(ask));
    return answer->wait(cancellation);
}

// ---- Observers ----

void WharfsideParleyProviderService::observeDockChanges() {
    // A second registration would invalidate and publish twice for each change.
    if (stopping_ || !observers_.empty()) return;
    for (const char* name : {DockNotifications::dockAdded, DockNotifications::dockRemoved,
                             DockNotifications::dockConfigurationChanged,
                             DockNotifications::dockVisibilityChanged, DockNotifications::dockItemsChanged}) {
        const auto token = c_.notifications.addObserver(
            name, [self = std::weak_ptr(self_), snapshots = snapshots_](const platform::Notification&) {
                // Done at once on the notifying thread, ahead of the hop to the main thread. Left
                // until the hop, a read in between would still be answered with the old snapshot.
                snapshots->invalidate();
                const auto publish = [self] {
                    if (const auto service = self.lock()) (*service)->schedulePublish();
                };
                if (platform::MainQueue::isMainThread())
                    publish();
                else
                    platform::MainQueue::async(publish);
            });
        observers_.emplace_back(c_.notifications, token);
    }
}

void WharfsideParleyProviderService::observeWorkspace() {
    if (stopping_ || !workspaceObservers_.empty()) return;
    // The plain `this` is tied to the connections below, which name the service as their context
    // object: Qt ends them when it is destroyed.
    const auto lookAgain = [this] { refreshTidewalkAvailability(); };
    if (c_.applications) {
        workspaceObservers_.push_back(
            QObject::connect(c_.applications, &platform::Applications::applicationLaunched, this, lookAgain));
        workspaceObservers_.push_back(QObject::connect(
            c_.applications, &platform::Applications::applicationTerminated, this, lookAgain));
    }
    if (c_.mounts)
        workspaceObservers_.push_back(
            QObject::connect(c_.mounts, &platform::MountEvents::mountsChanged, this, lookAgain));
}

// ---- The contract ----

parley::JSONValue WharfsideParleyProviderService::handleContractCall(const std::string& action,
                                                                     const parley::JSONValue& payload,
                                                                     std::stop_token cancellation) {
    // A call cancelled while it waited for the main thread ends here, before it is counted or
    // changes a dock.
    if (cancellation.stop_requested()) throw parley::CancellationError();
    countCall(calls_, self_);
    if (action == docks::WharfsideDocksAPI::read || action == docks::WharfsideDocksAPI::observe) {
        if (!payload.isNull()) parley::fail(ParleyError::invalidMessage);
        // Reads made on the main thread come this way and share the cache with those answered on
        // the provider's threads.
        return readSnapshot(snapshots_, self_, cancellation);
    }
    if (action == docks::WharfsideDocksAPI::setVisibility) {
        const auto request = payload.decode<docks::SetDockVisibilityRequest>();
        // The stop token goes along, so the changes can also be cancelled after they have begun.
        auto result = applyVisibilityChanges(request.changes, cancellation);
        return parley::JSONValue::encoding(
            docks::SetDockVisibilityResult(result.revision, std::move(result.outcomes)));
    }
    // Reached for an action outside the contract's three, whatever its payload holds.
    parley::fail(ParleyError::unknownAction);
}

}  // namespace wharfside
