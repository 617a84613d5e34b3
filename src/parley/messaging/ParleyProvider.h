#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "parley/core/Deadline.h"
#include "parley/messaging/IntegrationStatus.h"
#include "parley/messaging/ParleyServer.h"
#include "parley/pairing/IntegrationStore.h"
#include "parley/schema/ContractSchema.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The provider application's one entry into Parley: one contract served to every paired consumer,
// each pairing by a server of its own on its own loopback port, with a status per pairing. It serves
// what the store holds when started (and again when started again), adds, replaces and revokes
// pairings, fans events out to every server and stops everything at the end. Only one start, add or
// revoke runs at a time; another is refused with busy, never queued. A stop is never refused: it
// overtakes them, and what they awaited across it fails with disconnected. Writes no log lines.
// Safe from any thread; the store and the servers are called without the provider's lock held.
class ParleyProvider {
  public:
    using Handler = ParleyServer::Handler;

    static constexpr double kIdleTimeoutSeconds = 300;
    static constexpr double kHandlerTimeoutSeconds = 30;
    // Each consumer's contract calls: 32 at once, then 16 a second; beyond, busy. No consumer keeps
    // the application's handler, and so its main thread, to itself.
    static constexpr ParleyServer::RequestRate kRequestRate{16, 32};

    // What the provider needs of one pairing's server.
    class Server {
      public:
        virtual ~Server() = default;
        // Listens and gives the port; fails as the server's start does.
        virtual std::uint16_t start() = 0;
        virtual void stop() = 0;
        virtual void publish(const std::string& event, const JSONValue& payload) = 0;
    };
    // Everything a pairing's server is made with.
    struct ServerSettings {
        PairingRecord record;
        std::map<std::string, std::string> actions;
        ContractSchema contract;
        std::optional<std::string> subscriptionAction;
        Handler handler;
        double idleTimeout;
        double handlerTimeout;
        std::optional<ParleyServer::RequestRate> requestRate;
    };
    using ServerFactory = std::function<std::shared_ptr<Server>(ServerSettings settings)>;
    // ParleyServers on loopback TLS; `timers` and `clock` must outlive them.
    static ServerFactory loopbackServers(std::shared_ptr<TimerSource> timers = systemTimers(),
                                         const platform::Clock& clock = platform::Clock::system());

    // Serves nothing until start(). `subscriptionAction` and `handler` are handed to every server.
    ParleyProvider(std::shared_ptr<IntegrationStore> store, ContractSchema contract,
                   std::optional<std::string> subscriptionAction, Handler handler,
                   ServerFactory servers = loopbackServers());
    ParleyProvider(const ParleyProvider&) = delete;
    ParleyProvider& operator=(const ParleyProvider&) = delete;

    // Every pairing's status, ordered by the text of its id.
    std::vector<IntegrationStatus> statusList() const;
    // The port of every pairing whose server listens.
    std::map<Uuid, std::uint16_t> listeningPorts() const;

    // Stops every server, loads the store afresh and starts a server per record; a record whose
    // server does not start is unavailable and the next one goes on. busy while a start, add or
    // revoke runs; the store's failure passes through, leaving the statuses as they were and
    // nothing served; disconnected when stopped meanwhile.
    void start();
    // Stores an approved pairing, replacing the one its replacesID names, and serves it. unavailable
    // when not serving; busy; the record's own check; permissionDenied for a scope no action of the
    // contract has, or a replaced pairing the store does not hold or whose consumer differs;
    // pairingRequired for replacing a pairing without a status or of another provider; the store's
    // failure; disconnected when stopped meanwhile; the server's failure, the record stored and its
    // status unavailable.
    void add(const PairingRecord& record);
    // Stops serving the pairing and removes its record from the store. The store is asked also when
    // the provider knows no such pairing: a record it never served may still be stored. busy; the
    // store's failure, the status then staying revocationPending.
    void revoke(const Uuid& id);
    // Hands the event to every server present now, one after the other.
    void publish(const std::string& event, const JSONValue& payload);
    // Stops every server; the statuses stay as they were. Never refused, never fails.
    void stop();

    bool isRunning() const;
    bool isBusy() const;
    // Raised by one at every stop.
    std::uint64_t generation() const;

  private:
    // Clears busy when the operation that set it ends, however it ends.
    class BusyScope;

    // Starts the record's server and serves it as ready; unavailable when not serving, the server's
    // failure, disconnected when stopped meanwhile (the new server then stopped).
    void startServer(const PairingRecord& record);
    void stopServers();
    // Takes the server and port of `id` out of the tables, under the lock.
    std::shared_ptr<Server> takeServer(const Uuid& id);

    const std::shared_ptr<IntegrationStore> store_;
    const ContractSchema contract_;
    const std::optional<std::string> subscriptionAction_;
    const Handler handler_;
    const ServerFactory makeServer_;

    mutable std::mutex lock_;
    std::map<Uuid, std::shared_ptr<Server>> servers_;
    std::map<Uuid, std::uint16_t> ports_;
    std::map<Uuid, IntegrationStatus> statuses_;
    bool busy_ = false;
    std::uint64_t generation_ = 0;
    bool running_ = false;
};

}  // namespace wharfside::parley
