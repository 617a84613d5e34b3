/*
 * Runs the calling end of one connection: callers block in their requests while a detached reader
 * thread takes the incoming messages and hands a response to the caller waiting under its id. Both
 * sides meet in the core, whose lock guards the table of waiting requests, the agreed requirement
 * and the connected flag. Connecting comes first, since a request without a connection fails with
 * disconnected. Errors that end the client go through failLocked, which resets that state, fails
 * the waiting callers and finishes the event stream under one hold of the lock.
 */
#include "parley/messaging/ParleyClient.h"

#include <future>
#include <map>
#include <thread>

#include "bridge/MCPHostError.h"
#include "parley/messaging/ParleyServer.h"
#include "parley/transport/Completion.h"
#include "parley/transport/ParleyConnection.h"

namespace wharfside::parley {

namespace {

std::exception_ptr failure(ParleyError error) {
    return std::make_exception_ptr(makeError(error));
}

// Rethrows the error to sort it by type: a cancellation, or a host error that maps to timedOut,
// counts; a refusal or a broken connection does not.
bool isTimeOutOrCancellation(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (const MCPHostError& thrown) {
        return parleyErrorOf(thrown) == ParleyError::timedOut;
    } catch (...) {
        return false;
    }
}

// One line per finding, in the order found.
ContractDiagnostic joinedFindings(const std::vector<ContractDiagnostic>& findings) {
    // The line break goes in front of every finding but the first, so "a" and "b" give "a\nb" with
    // no break at the end.
    std::string text;
    for (const auto& finding : findings) text += (text.empty() ? "" : "\n") + finding.message();
    return ContractDiagnostic(text);
}

}  // namespace

struct ParleyClient::Core : std::enable_shared_from_this<ParleyClient::Core> {
    // Held by the core and by the reader thread, so the connection stays valid for the thread
    // after the core is gone.
    struct Link {
        explicit Link(ParleyConnection made) : connection(std::move(made)) {}
        ParleyConnection connection;
        std::stop_source reader;
    };
    struct Pending {
        std::string action;
        std::shared_ptr<Completion<ParleyMessage>> channel;
    };
    // One requirement being agreed with the provider; callers that ask for the same one meanwhile
    // wait on its shared future.
    struct Negotiation {
        explicit Negotiation(ContractRequirement wanted)
            : requirement(std::move(wanted)), done(outcome.get_future()) {}
        ContractRequirement requirement;
        std::promise<void> outcome;
        // Must stay declared after outcome: members are initialised in declaration order, and this
        // one takes its future from the promise.
        std::shared_future<void> done;
        std::stop_source stop;
    };

    Core(ParleyConnection connection, std::shared_ptr<TimerSource> timers)
        : link(std::make_shared<Link>(std::move(connection))), timers(std::move(timers)) {}

    const std::shared_ptr<Link> link;
    const std::shared_ptr<TimerSource> timers;
    const std::shared_ptr<EventStream> events = std::make_shared<EventStream>(kMaximumUnreadEvents);

    // Guards the fields below; the pointers above are const and are read without it.
    mutable std::mutex lock;
    // A copy of the link's stop source, which shares its state, so stopping this one stops the
    // reader thread. It is set only while the client is connected.
    std::optional<std::stop_source> reader;
    std::map<Uuid, Pending> pending;
    bool connected = false;
    std::optional<ContractRequirement> negotiated;
    std::shared_ptr<Negotiation> negotiation;

    void connect(const std::optional<ContractRequirement>& requirement) {
        {
            std::lock_guard guard(lock);
            if (reader) parley::fail(ParleyError::busy);
        }
        // Runs without the lock, because it can block for as long as kConnectSeconds.
        link->connection.start(kConnectSeconds);
        {
            std::lock_guard guard(lock);
            // The flag, the stop source and the thread are set up under one lock. A reader that
            // fails at once has to wait for it, so its failure comes after connected is set and
            // cannot be overwritten.
            connected = true;
            reader = link->reader;
            startReader();
        }
        if (!requirement) return;
        try {
            negotiate(*requirement);
        } catch (...) {
            // Negotiate closes the connection only when its own exchange fails. Here a requirement
            // refused before any exchange has to end the client too.
            failAndClose(failure(ParleyError::disconnected));
            throw;
        }
    }

    void startReader() {
        // The thread owns the link but only a weak reference to the core, which it locks for one
        // message at a time, so a blocked receive does not keep the client alive.
        std::thread([weak = weak_from_this(), link = link] {
            for (;;) {
                if (link->reader.stop_requested()) break;
                std::optional<ParleyMessage> message;
                try {
                    message = link->connection.receive(link->reader.get_token());
                } catch (...) {
                    if (auto core = weak.lock()) core->fail(std::current_exception());
                    break;
                }
                if (auto core = weak.lock()) core->receive(*message);
            }
            // Reached on every way out of the loop, so whoever merely stops the reader can leave
            // the closing to this thread.
            link->connection.close();
        }).detach();
    }

    void negotiate(const ContractRequirement& requirement) {
        std::shared_ptr<Negotiation> running;
        bool joined = false;
        {
            std::lock_guard guard(lock);
            if (negotiated) {
                // Agreement is reached once per connection: the same requirement returns without
                // traffic, a different one is refused and the connection stays as it is.
                if (*negotiated == requirement) return;
                parley::fail(ParleyError::unsupportedVersion);
            }
            if (negotiation) {
                if (negotiation->requirement != requirement) parley::fail(ParleyError::unsupportedVersion);
                running = negotiation;
                joined = true;
            } else {
                running = std::make_shared<Negotiation>(requirement);
                negotiation = running;
            }
        }
        // One exchange per requirement: a joiner returns or fails as it does, and leaves the state
        // to the caller that started it.
        if (joined) {
            running->done.get();
            return;
        }
        std::exception_ptr error;
        try {
            exchange(requirement, running->stop.get_token());
            running->outcome.set_value();
        } catch (...) {
            error = std::current_exception();
            running->outcome.set_exception(error);
        }
        {
            std::lock_guard guard(lock);
            // failLocked may have cleared this entry during the exchange, so only the caller's own
            // negotiation is removed.
            if (negotiation == running) negotiation.reset();
            if (!error) {
                // The client may have ended after the reply arrived. The requirement is then not
                // recorded, as it would outlast the connection it was agreed on.
                if (connected) {
                    negotiated = requirement;
                    return;
                }
                error = failure(ParleyError::disconnected);
            }
        }
        failAndClose(failure(ParleyError::disconnected));
        std::rethrow_exception(error);
    }

    void exchange(const ContractRequirement& requirement, std::stop_token stop) {
        // No requirement is passed on here: request would call negotiate again, find this very
        // negotiation running and wait for itself.
        const auto reply = request(ParleyServer::kNegotiateAction, JSONValue::encoding(requirement),
                                   kNegotiationSeconds, std::nullopt, std::move(stop));
        const auto findings = requirement.check(decodeNegotiationReply(reply));
        if (!findings.empty()) throw joinedFindings(findings);
    }

    JSONValue request(const std::string& action, const JSONValue& payload, double timeout,
                      const std::optional<ContractRequirement>& requirement, std::stop_token cancellation) {
        // Comes before the timed part, so waiting for a negotiation neither uses up the timeout
        // nor ends on this call's cancellation.
        if (requirement) negotiate(*requirement);
        const ParleyMessage message(ParleyMessage::Kind::request, Uuid::generate(), action, payload);
        auto channel = Completion<ParleyMessage>::make();
        {
            std::lock_guard guard(lock);
            if (!connected) parley::fail(ParleyError::disconnected);
            // A negotiation's own request takes one of these places as well.
            if (pending.size() >= kMaximumPending) parley::fail(ParleyError::busy);
            // Entered before anything is sent, so the response always finds it.
            pending.emplace(message.id(), Pending{action, channel});
        }
        std::optional<ParleyMessage> response;
        try {
            // One limit covers sending and waiting together: with 120 seconds, a send that takes 5
            // leaves 115 for the response.
            response = withTimeout(
                timeout,
                [&](std::stop_token stop) {
                    link->connection.send(message, stop);
                    return channel->await(stop, nullptr);
                },
                std::move(cancellation), *timers);
        } catch (...) {
            const auto error = std::current_exception();
            // Whether the provider got the request is unknown: nothing more can be trusted.
            if (isTimeOutOrCancellation(error)) failAndClose(failure(ParleyError::disconnected));
            // Needed for failures that leave the client connected, such as a refused send;
            // otherwise the entry would hold its place for good. This caller still gets the first
            // error, not disconnected.
            forget(message.id());
            throw;
        }
        forget(message.id());
        // A refusal is an ordinary answer: it fails this call alone, and the connection stays open
        // for others.
        if (response->error()) parley::fail(*response->error());
        return response->payload();
    }

    void forget(const Uuid& id) {
        std::lock_guard guard(lock);
        pending.erase(id);
    }

    // Runs on the reader thread. Cases that return leave the client running; those that break set
    // the error that ends it. A request from the provider is one of these, as this end serves
    // none.
    void receive(const ParleyMessage& message) {
        std::exception_ptr ending;
        {
            std::lock_guard guard(lock);
            switch (message.kind()) {
                case ParleyMessage::Kind::request:
                    ending = failure(ParleyError::invalidMessage);
                    break;
                case ParleyMessage::Kind::response: {
                    const auto found = pending.find(message.id());
                    // Nobody waits under this id, for instance because the caller has given up, so
                    // the response is dropped.
                    if (found == pending.end()) return;
                    const auto entry = std::move(found->second);
                    // Removed before it is answered, so failLocked below cannot fail the same
                    // channel a second time.
                    pending.erase(found);
                    if (entry.action == message.action()) {
                        entry.channel->succeed(message);
                        return;
                    }
                    // The caller whose action does not match learns of the invalid message; the
                    // other waiting callers get disconnected.
                    entry.channel->fail(failure(ParleyError::invalidMessage));
                    ending = failure(ParleyError::disconnected);
                    break;
                }
                case ParleyMessage::Kind::event:
                    // Events are not dropped silently: when the stream has no room for one more,
                    // the client ends with eventOverflow.
                    if (events->offer(message) != EventStream::Offer::full) return;
                    ending = failure(ParleyError::eventOverflow);
                    break;
            }
            failLocked(ending);
        }
        link->connection.close();
    }

    void fail(std::exception_ptr error) {
        std::lock_guard guard(lock);
        failLocked(std::move(error));
    }

    void failAndClose(std::exception_ptr error) {
        fail(std::move(error));
        link->connection.close();
    }

    // Needs the lock held. Clearing connected in the same step as the table keeps a new request
    // from entering after the waiting ones were failed, where nothing would wake it before its
    // timeout.
    void failLocked(std::exception_ptr error) {
        connected = false;
        if (negotiation) negotiation->stop.request_stop();
        negotiation.reset();
        negotiated.reset();
        if (reader) reader->request_stop();
        reader.reset();
        for (auto& [id, entry] : pending) entry.channel->fail(error);
        pending.clear();
        events->finish(error);
    }

    // Used when the owner lets go: events finish without an error, and a running reader thread,
    // once stopped, closes the connection.
    void abandon() {
        link->reader.request_stop();
        events->finish();
    }
};

ParleyClient::ParleyClient(std::uint16_t port, const PairingCredential& credential,
                           std::shared_ptr<TimerSource> timers, const platform::Clock& clock)
    : core_(std::make_shared<Core>(ParleyConnection(port, credential, clock), std::move(timers))) {}

ParleyClient::~ParleyClient() {
    core_->abandon();
}

void ParleyClient::connect(const std::optional<ContractRequirement>& requirement) {
    core_->connect(requirement);
}

void ParleyClient::negotiate(const ContractRequirement& requirement) {
    core_->negotiate(requirement);
}

JSONValue ParleyClient::request(const std::string& action, const JSONValue& payload, double timeout,
                                const std::optional<ContractRequirement>& requirement,
                                std::stop_token cancellation) {
    return core_->request(action, payload, timeout, requirement, std::move(cancellation));
}

void ParleyClient::close() {
    core_->failAndClose(failure(ParleyError::disconnected));
}

// Ends the client's state without closing the connection on this thread; the stopped reader does
// that.
void ParleyClient::fail(std::exception_ptr error) {
    core_->fail(std::move(error));
}

// The stream is shared, so a caller may keep it and read on after the client is destroyed.
std::shared_ptr<ParleyClient::EventStream> ParleyClient::events() const {
    return core_->events;
}

bool ParleyClient::connected() const {
    std::lock_guard guard(core_->lock);
    return core_->connected;
}

std::size_t ParleyClient::pending() const {
    std::lock_guard guard(core_->lock);
    return core_->pending.size();
}

}  // namespace wharfside::parley
