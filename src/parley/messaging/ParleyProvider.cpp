/*
 * Serves one contract to many paired consumers through one server per pairing, and keeps servers,
 * ports and statuses in tables keyed by the pairing's id. start() and add() both end in
 * startServer(), which makes a server, starts it and enters it; takeServer() is the way out of the
 * tables for revoking, replacing and stopping. One mutex guards the tables and flags, but it is
 * released around calls to the store and the servers, so the state may change meanwhile. BusyScope
 * therefore admits one start, add or revoke at a time, and start() and add() compare the
 * generation, which stop() raises, again after such calls.
 */
#include "parley/messaging/ParleyProvider.h"

#include <algorithm>

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

namespace {

// Fits a ParleyServer to the interface the provider works with, by plain forwarding. The settings
// arrive by value, so each part can be moved into the server.
class LoopbackServer final : public ParleyProvider::Server {
  public:
    LoopbackServer(ParleyProvider::ServerSettings settings, std::shared_ptr<TimerSource> timers,
                   const platform::Clock& clock)
        : server_(std::move(settings.record), std::move(settings.actions), std::move(settings.contract),
                  std::move(settings.subscriptionAction), std::move(settings.handler), settings.idleTimeout,
                  settings.handlerTimeout, std::move(timers), clock, settings.requestRate) {}

    std::uint16_t start() override { return server_.start(); }
    void stop() override { server_.stop(); }
    void publish(const std::string& event, const JSONValue& payload) override {
        server_.publish(event, payload);
    }

  private:
    ParleyServer server_;
};

// Two absent identities count as the same consumer; one absent and one present do not. Two present
// ones must agree in both parts, so the same bundleID under another teamID is a different
// consumer.
bool sameConsumer(const std::optional<AppIdentity>& one, const std::optional<AppIdentity>& other) {
    if (!one || !other) return !one && !other;
    return one->bundleID == other->bundleID && one->teamID == other->teamID;
}

}  // namespace

// Holds busy_ for its lifetime. The destructor takes the lock itself and the mutex is not
// recursive, so a scope must end after its thread has released every guard on that lock; callers
// declare it before or outside their guards.
class ParleyProvider::BusyScope {
  public:
    // busy when another operation holds it.
    explicit BusyScope(ParleyProvider& provider) : provider_(provider) {
        const std::lock_guard guard(provider_.lock_);
        take();
    }
    // For a caller that already holds the lock.
    BusyScope(ParleyProvider& provider, const std::lock_guard<std::mutex>&) : provider_(provider) { take(); }
    ~BusyScope() {
        const std::lock_guard guard(provider_.lock_);
        provider_.busy_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    // A refused scope throws from its constructor, so its destructor does not run and the flag
    // stays set for the operation that really holds it.
    void take() {
        if (provider_.busy_) fail(ParleyError::busy);
        provider_.busy_ = true;
    }
    ParleyProvider& provider_;
};

ParleyProvider::ServerFactory ParleyProvider::loopbackServers(std::shared_ptr<TimerSource> timers,
                                                              const platform::Clock& clock) {
    // The factory shares ownership of the timers and gives each server a copy of the pointer. The
    // clock is captured by reference and is not kept alive by it.
    return [timers = std::move(timers), &clock](ServerSettings settings) -> std::shared_ptr<Server> {
        return std::make_shared<LoopbackServer>(std::move(settings), timers, clock);
    };
}

ParleyProvider::ParleyProvider(std::shared_ptr<IntegrationStore> store, ContractSchema contract,
                               std::optional<std::string> subscriptionAction, Handler handler,
                               ServerFactory servers)
    : store_(std::move(store)),
      contract_(std::move(contract)),
      subscriptionAction_(std::move(subscriptionAction)),
      handler_(std::move(handler)),
      makeServer_(std::move(servers)) {}

std::vector<IntegrationStatus> ParleyProvider::statusList() const {
    std::vector<IntegrationStatus> list;
    {
        const std::lock_guard guard(lock_);
        for (const auto& [id, status] : statuses_) list.push_back(status);
    }
    // The map is in the order of Uuid's own comparison, so the copies are sorted by text here,
    // once the lock is free again.
    std::sort(list.begin(), list.end(), [](const IntegrationStatus& one, const IntegrationStatus& other) {
        return one.id.toString() < other.id.toString();
    });
    return list;
}

std::map<Uuid, std::uint16_t> ParleyProvider::listeningPorts() const {
    const std::lock_guard guard(lock_);
    return ports_;
}

bool ParleyProvider::isRunning() const {
    const std::lock_guard guard(lock_);
    return running_;
}

bool ParleyProvider::isBusy() const {
    const std::lock_guard guard(lock_);
    return busy_;
}

std::uint64_t ParleyProvider::generation() const {
    const std::lock_guard guard(lock_);
    return generation_;
}

// Only detaches: the caller stops the returned server after releasing the lock. Null when the id
// has no server, as for a pairing served for the first time.
std::shared_ptr<ParleyProvider::Server> ParleyProvider::takeServer(const Uuid& id) {
    ports_.erase(id);
    const auto found = servers_.find(id);
    if (found == servers_.end()) return nullptr;
    auto server = std::move(found->second);
    servers_.erase(found);
    return server;
}

void ParleyProvider::start() {
    std::uint64_t generation = 0;
    // Declared outside the block so that busy is taken and the generation read under one lock,
    // while the scope ends long after that guard is gone.
    std::optional<BusyScope> busy;
    {
        const std::lock_guard guard(lock_);
        busy.emplace(*this, guard);
        generation = generation_;
    }
    // Stopping comes before loading, so a store that fails leaves no server running; the old
    // statuses survive that failure because they are cleared only after the load.
    stopServers();
    const auto records = store_->load();
    {
        const std::lock_guard guard(lock_);
        // A stop during the load has raised the generation, say from 4 to 5. Setting running_ now
        // would undo that stop.
        if (generation_ != generation) fail(ParleyError::disconnected);
        running_ = true;
        statuses_.clear();
    }
    for (const auto& record : records) {
        {
            const std::lock_guard guard(lock_);
            if (generation_ != generation) fail(ParleyError::disconnected);
        }
        try {
            startServer(record);
        } catch (const std::exception&) {
            // One pairing that cannot be served keeps none of the others from being served.
            const std::lock_guard guard(lock_);
            statuses_.insert_or_assign(record.credential.id(),
                                       IntegrationStatus::of(record, IntegrationStatus::State::unavailable));
        }
    }
}

// Notes the generation under the lock, makes and starts the server without it, then enters the
// server only if the generation is still the same. A stop before that last step makes the newcomer
// be refused; a stop after it finds the newcomer in the table and stops it.
void ParleyProvider::startServer(const PairingRecord& record) {
    std::uint64_t generation = 0;
    {
        const std::lock_guard guard(lock_);
        if (!running_) fail(ParleyError::unavailable);
        generation = generation_;
    }
    std::map<std::string, std::string> actions;
    // The table of scopes is derived from the contract because ParleyServer refuses to start when
    // the two differ.
    for (const auto& action : contract_.actions) actions.emplace(action.id, action.scope);
    auto server = makeServer_({record, std::move(actions), contract_, subscriptionAction_, handler_,
                               kIdleTimeoutSeconds, kHandlerTimeoutSeconds, kRequestRate});
    if (!server) fail(ParleyError::unavailable);
    const auto port = server->start();
    std::shared_ptr<Server> replaced;
    {
        const std::lock_guard guard(lock_);
        if (generation_ == generation) {
            const auto& id = record.credential.id();
            replaced = takeServer(id);
            servers_.emplace(id, server);
            ports_.emplace(id, port);
            statuses_.insert_or_assign(id, IntegrationStatus::of(record, IntegrationStatus::State::ready));
            // Null now means that the server was entered; the table has its own pointer. A server
            // still set after this block came too late and is stopped below.
            server = nullptr;
        }
    }
    if (replaced) replaced->stop();
    if (!server) return;
    server->stop();
    fail(ParleyError::disconnected);
}

// The record and what it replaces are checked first, then the old server is stopped, the record
// stored and the new server started. A refused check leaves the old pairing served; a failing
// store leaves it out of service and revocationPending.
void ParleyProvider::add(const PairingRecord& record) {
    std::uint64_t generation = 0;
    std::optional<BusyScope> busy;
    {
        const std::lock_guard guard(lock_);
        if (!running_) fail(ParleyError::unavailable);
        generation = generation_;
        busy.emplace(*this, guard);
    }
    record.validate();
    // Every scope of the record must belong to some action. With the contract's scopes being read
    // and write, a record with read and admin is refused as a whole.
    for (const auto& scope : record.scopes)
        if (std::none_of(contract_.actions.begin(), contract_.actions.end(),
                         [&](const ContractSchema::Action& action) { return action.scope == scope; }))
            fail(ParleyError::permissionDenied);

    const auto stillServing = [&] {
        const std::lock_guard guard(lock_);
        if (!running_ || generation_ != generation) fail(ParleyError::disconnected);
    };
    const std::optional<Uuid> replaced = record.replacesID;
    if (replaced) {
        {
            const std::lock_guard guard(lock_);
            const auto status = statuses_.find(*replaced);
            if (status == statuses_.end() || status->second.providerBundleID != record.providerBundleID)
                fail(ParleyError::pairingRequired);
        }
        // The check above covers the provider's side only. The consumer is compared with the
        // stored record, so one consumer's new pairing cannot replace another's.
        const auto stored = store_->allRecords();
        const auto old = std::find_if(stored.begin(), stored.end(), [&](const PairingRecord& held) {
            return held.credential.id() == *replaced;
        });
        if (old == stored.end() || !sameConsumer(old->consumerIdentity, record.consumerIdentity))
            fail(ParleyError::permissionDenied);
        std::shared_ptr<Server> server;
        {
            const std::lock_guard guard(lock_);
            if (!running_ || generation_ != generation) fail(ParleyError::disconnected);
            server = takeServer(*replaced);
        }
        if (server) server->stop();
        const std::lock_guard guard(lock_);
        if (const auto status = statuses_.find(*replaced); status != statuses_.end())
            status->second.state = IntegrationStatus::State::revocationPending;
    }
    // The last look before the store is written: a stop since the beginning of this call ends it
    // with nothing stored.
    stillServing();
    store_->add(record);
    {
        const std::lock_guard guard(lock_);
        // The record is in the store by now and stays there, although this call fails with
        // disconnected.
        if (generation_ != generation) fail(ParleyError::disconnected);
        if (replaced) statuses_.erase(*replaced);
    }
    try {
        startServer(record);
    } catch (...) {
        // The record is stored; the caller learns that it is not served.
        const std::lock_guard guard(lock_);
        statuses_.insert_or_assign(record.credential.id(),
                                   IntegrationStatus::of(record, IntegrationStatus::State::unavailable));
        throw;
    }
}

// The status is erased only after the store has removed the record, so when the store fails the
// pairing is still listed and can be revoked again. The busy scope is declared first and so ends
// last, after the final guard has released the lock.
void ParleyProvider::revoke(const Uuid& id) {
    const BusyScope busy(*this);
    bool known = false;
    std::shared_ptr<Server> server;
    {
        const std::lock_guard guard(lock_);
        known = statuses_.contains(id);
        if (known) server = takeServer(id);
    }
    if (server) server->stop();
    if (known) {
        const std::lock_guard guard(lock_);
        if (const auto status = statuses_.find(id); status != statuses_.end())
            status->second.state = IntegrationStatus::State::revocationPending;
    }
    // Asked even for a pairing without a status: its record may be stored all the same (one whose
    // server was never started this run), and would be served again at the next start.
    store_->remove(id);
    const std::lock_guard guard(lock_);
    statuses_.erase(id);
}

void ParleyProvider::publish(const std::string& event, const JSONValue& payload) {
    // The copied pointers keep a server alive through its publish even if a revoke takes it out of
    // the table meanwhile. A server entered after the copy misses the event.
    std::vector<std::shared_ptr<Server>> servers;
    {
        const std::lock_guard guard(lock_);
        for (const auto& [id, server] : servers_) servers.push_back(server);
    }
    for (const auto& server : servers) server->publish(event, payload);
}

void ParleyProvider::stop() {
    {
        // No BusyScope is taken, so a stop gets through while another operation runs. The
        // generation rises before the servers are stopped, so an operation still under way cannot
        // enter a server behind the back of stopServers().
        const std::lock_guard guard(lock_);
        ++generation_;
        running_ = false;
    }
    stopServers();
}

void ParleyProvider::stopServers() {
    std::vector<Uuid> ids;
    {
        const std::lock_guard guard(lock_);
        for (const auto& [id, server] : servers_) ids.push_back(id);
    }
    // Servers are taken one at a time and the lock is free while each one stops. An id whose
    // server was taken by another operation meanwhile gives null and is passed over.
    for (const auto& id : ids) {
        std::shared_ptr<Server> server;
        {
            const std::lock_guard guard(lock_);
            server = takeServer(id);
        }
        if (server) server->stop();
    }
}

}  // namespace wharfside::parley
