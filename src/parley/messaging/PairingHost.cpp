#include "parley/messaging/PairingHost.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "parley/transport/ParleyConnection.h"
#include "parley/transport/ParleyListener.h"
#include "platform/PoolPlaces.h"

namespace wharfside::parley {

namespace {

bool isPairingRequest(const ParleyMessage& message) {
    return message.kind() == ParleyMessage::Kind::request && message.action() == PairingHost::kPairAction &&
           message.payload().isNull();
}

// Runs the handler and sends its answer, or the refusal of its failure: a ParleyError's case, else
// permissionDenied, so the consumer learns nothing of the provider's own failures. Nothing is sent
// once `cancellation` is stopped.
void answer(ParleyConnection& connection, const ParleyMessage& request, const PairingHost::Handler& handler,
            std::stop_token cancellation) {
    std::optional<ParleyMessage> reply;
    try {
        auto record = handler(cancellation);
        if (cancellation.stop_requested()) return;
        reply = successReply(request, JSONValue::encoding(record));
    } catch (...) {
        if (cancellation.stop_requested()) return;
        reply = errorReply(request, errorCodeOf(std::current_exception(), ParleyError::permissionDenied));
    }
    try {
        connection.send(*reply, cancellation);
    } catch (...) {
        if (cancellation.stop_requested() || reply->error()) return;
        try {
            connection.send(
                errorReply(request, errorCodeOf(std::current_exception(), ParleyError::permissionDenied)),
                cancellation);
        } catch (...) {
            // The connection is gone; the host finishes all the same.
        }
    }
}

// The answer and a watch on the consumer side by side: whichever ends first stops the other, so a
// consumer that goes away or sends anything more cancels the handler. Returns when both ended.
void exchange(ParleyConnection& connection, const ParleyMessage& request, const PairingHost::Handler& handler,
              std::stop_token cancellation) {
    std::stop_source children;
    const std::stop_callback forward(cancellation, [&children] { children.request_stop(); });
    std::thread answering([&] {
        answer(connection, request, handler, children.get_token());
        children.request_stop();
    });
    try {
        connection.receive(children.get_token());
    } catch (...) {
        // Gone, a bad frame, or stopped because the answer is out: the exchange is over either way.
    }
    children.request_stop();
    answering.join();
}

}  // namespace

struct PairingHost::Core : std::enable_shared_from_this<PairingHost::Core> {
    Core(std::shared_ptr<TimerSource> timers, const platform::Clock& clock)
        : timers(std::move(timers)),
          clock(clock),
          listener(clock, AcceptedConnections::Crowding::holdBack, ParleyListener::Admission::onceSpoken) {}

    const std::shared_ptr<TimerSource> timers;
    const platform::Clock& clock;
    ParleyListener listener;

    // A connection whose TLS handshake runs: it has not yet proved that it holds the credential.
    struct Handshake {
        std::uint64_t serial = 0;
        std::shared_ptr<ParleyConnection> connection;
        std::stop_source stop;
        platform::PoolInstant arrived;
    };

    mutable std::mutex lock;
    // Told when a handshake's place frees or the offer ends.
    std::condition_variable_any placesChanged;
    std::optional<std::stop_source> acceptTask;
    std::optional<std::stop_source> expiryTask;
    std::optional<std::stop_source> worker;
    std::deque<Handshake> handshakes;
    std::uint64_t handshakeSerial = 0;
    std::shared_ptr<ParleyConnection> connection;
    bool consumed = false;
    bool started = false;
    Date expiresAt{-std::numeric_limits<double>::infinity()};
    Handler handler;
    Completion completion;

    bool offerOpenLocked() const { return !consumed && clock.now() < expiresAt; }

    PairingInvitation start(const PairingCredential& credential, const std::string& providerBundleID,
                            double lifetime, Handler given, Completion then, std::stop_token cancellation) {
        {
            std::lock_guard guard(lock);
            if (started) fail(ParleyError::busy);
            if (!(lifetime > 0 && lifetime <= kMaximumLifetime)) fail(ParleyError::invalidInvitation);
            started = true;
            handler = std::move(given);
            completion = std::move(then);
            expiresAt = clock.now().addingSeconds(lifetime);
        }
        // A failure here leaves the host started; its owner stops it.
        const auto listening = listener.start(credential, cancellation);
        {
            std::lock_guard guard(lock);
            if (offerOpenLocked() && !cancellation.stop_requested()) {
                acceptTask.emplace();
                expiryTask.emplace();
                startAccepting(listening.incoming, acceptTask->get_token());
                startExpiry(lifetime, expiryTask->get_token());
                return PairingInvitation(credential, listening.port, providerBundleID, expiresAt);
            }
        }
        listener.stop();
        fail(ParleyError::invitationExpired);
    }

    void startAccepting(std::shared_ptr<AcceptedConnections> incoming, std::stop_token token) {
        acceptOnThread(std::move(incoming), std::move(token),
                       [weak = weak_from_this()](ParleyConnection next) {
                           if (auto core = weak.lock())
                               core->accept(std::move(next));
                           else
                               next.close();
                       });
    }

    // The offer's end: everything stops, an exchange under way too.
    void startExpiry(double lifetime, std::stop_token token) {
        std::thread([weak = weak_from_this(), timers = timers, lifetime, token] {
            try {
                wait(lifetime, token, *timers);
            } catch (...) {
                return;
            }
            if (auto core = weak.lock()) core->stop();
        }).detach();
    }

    // Any local program can reach the port, so a connection counts only once its TLS handshake proved
    // that it holds the credential: until then it is one of a few handshakes, each with a short
    // deadline, and nothing it does ends the offer. A place is kept only while its peer gets on, by
    // the pools' one rule, so connections that stay silent or stop part of the way cannot keep the
    // consumer out, whose hello comes with its connection and whose handshake is over in moments;
    // while every place gets on, the newcomer and those behind it wait their turn.
    void accept(ParleyConnection accepted) {
        auto taken = std::make_shared<ParleyConnection>(std::move(accepted));
        for (;;) {
            std::vector<std::pair<std::uint64_t, platform::PoolInstant>> held;
            std::vector<std::shared_ptr<ParleyConnection>> connections;
            {
                std::lock_guard guard(lock);
                if (!offerOpenLocked() || !acceptTask) break;
                if (handshakes.size() < kMaximumHandshakes) {
                    startHandshakeLocked(std::move(taken));
                    return;
                }
                for (const auto& handshake : handshakes) {
                    held.emplace_back(handshake.serial, handshake.arrived);
                    connections.push_back(handshake.connection);
                }
            }
            // How far each has come is asked of the I/O thread, outside the lock.
            std::vector<platform::PlaceFacts> facts;
            for (std::size_t i = 0; i < held.size(); ++i)
                facts.push_back(connections[i]->handshakePlace(held[i].second));
            const auto admission =
                platform::admitNewcomer(platform::PoolKind::pairingHandshakes, facts, kMaximumHandshakes,
                                        std::chrono::steady_clock::now());
            std::optional<Handshake> dropped;
            {
                std::unique_lock guard(lock);
                if (!offerOpenLocked() || !acceptTask) break;
                if (handshakes.size() >= kMaximumHandshakes) {
                    if (admission.kind == platform::PoolAdmission::Kind::takePlaceOf) {
                        const std::uint64_t serial = held[admission.leaving].first;
                        const auto place =
                            std::find_if(handshakes.begin(), handshakes.end(),
                                         [serial](const Handshake& h) { return h.serial == serial; });
                        if (place == handshakes.end()) continue;
                        dropped = std::move(*place);
                        handshakes.erase(place);
                    } else if (admission.kind == platform::PoolAdmission::Kind::wait) {
                        const auto size = handshakes.size();
                        const auto stop = acceptTask->get_token();
                        placesChanged.wait_until(guard, stop, admission.askAgainAt, [&] {
                            return !offerOpenLocked() || handshakes.size() < size;
                        });
                        continue;
                    } else {
                        continue;
                    }
                }
                startHandshakeLocked(std::move(taken));
            }
            if (dropped) {
                dropped->stop.request_stop();
                dropped->connection->close();
            }
            return;
        }
        taken->close();
    }

    void startHandshakeLocked(std::shared_ptr<ParleyConnection> connection) {
        handshakes.push_back(
            {++handshakeSerial, std::move(connection), {}, std::chrono::steady_clock::now()});
        startHandshake(handshakes.back());
    }

    void startHandshake(const Handshake& handshake) {
        std::thread([weak = weak_from_this(), handshake, timers = timers] {
            bool proved = false;
            try {
                withTimeout(
                    kHandshakeSeconds,
                    [&](std::stop_token stop) { handshake.connection->start(kConnectionSeconds, stop); },
                    handshake.stop.get_token(), *timers);
                proved = true;
            } catch (...) {
                // Silent, another credential, or dropped: only this connection ends.
            }
            std::optional<std::stop_token> token;
            Handler handler;
            if (auto core = weak.lock()) {
                token = core->takeProved(handshake.serial, proved);
                handler = core->handler;
            }
            if (!token) {
                handshake.connection->close();
                return;
            }
            serve(weak, handshake.connection, *token, *timers, handler);
        }).detach();
    }

    // The handshake ends: a proved connection is the one served while none is and the offer is open;
    // the stop token of its service, none when it is not served.
    std::optional<std::stop_token> takeProved(std::uint64_t serial, bool proved) {
        std::lock_guard guard(lock);
        const auto found = std::find_if(handshakes.begin(), handshakes.end(),
                                        [serial](const Handshake& h) { return h.serial == serial; });
        if (found == handshakes.end()) return std::nullopt;
        auto served = found->connection;
        handshakes.erase(found);
        placesChanged.notify_all();
        if (!proved || connection || !offerOpenLocked()) return std::nullopt;
        connection = std::move(served);
        worker.emplace();
        return worker->get_token();
    }

    // The proved connection: its first message within 10 s, the exchange, and the offer's end. It holds
    // the host only while it looks at it.
    static void serve(const std::weak_ptr<Core>& weak, const std::shared_ptr<ParleyConnection>& served,
                      std::stop_token token, TimerSource& timers, const Handler& handler) {
        try {
            const auto request = withTimeout(
                kConnectionSeconds, [&](std::stop_token stop) { return served->receive(stop); }, token,
                timers);
            bool admitted = false;
            if (isPairingRequest(request))
                if (auto core = weak.lock()) admitted = core->admit();
            if (admitted) exchange(*served, request, handler, token);
        } catch (...) {
            // Silence, a bad frame or the end of the offer: nothing is sent.
        }
        served->close();
        if (auto core = weak.lock()) core->stop();
    }

    // Takes the one exchange of the offer, while it is open.
    bool admit() {
        std::lock_guard guard(lock);
        if (!offerOpenLocked()) return false;
        consumed = true;
        return true;
    }

    // Ends the offer and takes the tasks' stop sources; their stop callbacks reach the I/O thread, so
    // they are stopped once the lock is released.
    std::vector<std::stop_source> endLocked() {
        consumed = true;
        std::vector<std::stop_source> tasks;
        for (auto* task : {&acceptTask, &expiryTask, &worker})
            if (*task) tasks.push_back(*std::exchange(*task, std::nullopt));
        for (auto& handshake : handshakes) tasks.push_back(handshake.stop);
        handshakes.clear();
        placesChanged.notify_all();
        return tasks;
    }

    void stop() {
        std::vector<std::stop_source> tasks;
        std::shared_ptr<ParleyConnection> taken;
        Completion then;
        {
            std::lock_guard guard(lock);
            tasks = endLocked();
            taken = std::move(connection);
            then = std::exchange(completion, nullptr);
        }
        for (auto& task : tasks) task.request_stop();
        listener.stop();
        if (taken) taken->close();
        if (then) then();
    }

    // The owner let go: the tasks end, the completion is not called.
    void abandon() {
        std::vector<std::stop_source> tasks;
        {
            std::lock_guard guard(lock);
            tasks = endLocked();
            completion = nullptr;
        }
        for (auto& task : tasks) task.request_stop();
    }
};

PairingHost::PairingHost(std::shared_ptr<TimerSource> timers, const platform::Clock& clock)
    : core_(std::make_shared<Core>(std::move(timers), clock)) {}

PairingHost::~PairingHost() {
    core_->abandon();
}

PairingInvitation PairingHost::start(const PairingCredential& credential, const std::string& providerBundleID,
                                     double lifetime, Handler handler, Completion completion,
                                     std::stop_token cancellation) {
    return core_->start(credential, providerBundleID, lifetime, std::move(handler), std::move(completion),
                        std::move(cancellation));
}

PairingInvitation PairingHost::start(const std::string& providerBundleID, double lifetime, Handler handler) {
    const auto credential = PairingCredential::random();
    return core_->start(credential, providerBundleID, lifetime, std::move(handler), nullptr, {});
}

void PairingHost::stop() {
    core_->stop();
}

std::size_t PairingHost::handshakes() const {
    std::lock_guard guard(core_->lock);
    return core_->handshakes.size();
}

}  // namespace wharfside::parley
