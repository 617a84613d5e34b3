#include "parley/apps/IntegrationConnectionHost.h"

#include <openssl/crypto.h>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "parley/apps/IntegrationConnection.h"
#include "parley/core/ParleyError.h"
#include "parley/messaging/PairingHost.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/ConnectionTranscript.h"
#include "parley/pairing/IntegrationMessages.h"

namespace wharfside::parley {

namespace {

namespace Messages = IntegrationConnectionMessages;

const std::set<std::string> kConnectNames = {"consumer", "key", "origin", "replacing", "request", "scopes"};

// A session's task, which its host cancels and waits for.
struct SessionTask {
    std::stop_source cancellation;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;

    void finish() {
        std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    }
    void wait() {
        std::unique_lock guard(lock);
        ended.wait(guard, [this] { return done; });
    }
};

struct Session {
    // Tells this session from a later one under the same request id.
    std::uint64_t serial = 0;
    std::shared_ptr<PairingHost> host;
    std::shared_ptr<SessionTask> task;
    // The process that asked: only it can pair there.
    std::shared_ptr<const platform::ProcessHandle> consumer;
};

// What a session task is given when it starts.
struct SessionStart {
    PairingKeyExchange::PrivateKey key;
    Bytes hostKey;
    Uuid session;
    IntegrationConnectionHost::ConnectMessage connect;
    std::string providerBundleID;
    Date end;
    std::uint64_t serial = 0;
};

void sendError(const IntegrationConnectionHost::Send& send, ParleyError error, const Uuid& request,
               const VerifiedApplication& target) {
    try {
        send(messageURL(kConsumerScheme, Messages::kError,
                        std::vector<std::pair<std::string, std::string>>{{"error", std::string(toRaw(error))},
                                                                         {"request", request.toString()}}),
             target);
    } catch (...) {
        // The consumer learns of it by its own deadline.
    }
}

// Asks the application for the record and hands it over only when it fits the request: this
// provider's, for this consumer, no scope beyond those asked, replacing what the request replaces. It
// holds no reference to the host.
PairingHost::Handler recordHandler(IntegrationConnectionHost::Approve approve,
                                   IntegrationConnectionHost::Request request, std::string providerBundleID) {
    return [approve = std::move(approve), request = std::move(request),
            providerBundleID = std::move(providerBundleID)](std::stop_token cancellation) {
        if (cancellation.stop_requested()) throw CancellationError();
        PairingRecord record = approve(request, cancellation);
        record.validate();
        const bool fits = record.providerBundleID == providerBundleID &&
                          std::includes(request.scopes.begin(), request.scopes.end(), record.scopes.begin(),
                                        record.scopes.end()) &&
                          record.consumerIdentity && *record.consumerIdentity == request.consumer.identity &&
                          record.replacesID == request.replacesID;
        if (!fits) fail(ParleyError::permissionDenied);
        if (cancellation.stop_requested()) throw CancellationError();
        return record;
    };
}

}  // namespace

struct IntegrationConnectionHost::Core : std::enable_shared_from_this<IntegrationConnectionHost::Core> {
    Core(std::string providerBundleID, Approve approve, Options options)
        : providerBundleID(std::move(providerBundleID)),
          approve(std::move(approve)),
          options(std::move(options)) {}

    const std::string providerBundleID;
    const Approve approve;
    const Options options;

    mutable std::mutex lock;
    std::map<Uuid, Session> active;
    std::map<Uuid, Date> recent;
    bool stopped = false;
    std::uint64_t serials = 0;

    void handle(const AuthenticatedAppMessage& message) {
        const auto connect = readConnect(message, providerBundleID);
        std::optional<Session> replaced;
        std::vector<Session> over;
        // The sessions given up end once the lock is released: stopping a pairing host reaches its
        // completion, which takes the lock.
        struct Ending {
            std::vector<Session>& sessions;
            ~Ending() {
                for (auto& session : sessions) {
                    session.task->cancellation.request_stop();
                    session.host->stop();
                }
            }
        } ending{over};
        {
            std::lock_guard guard(lock);
            if (stopped || !connect) return;
            const Date now = options.clock.now();
            std::erase_if(recent, [&](const auto& entry) { return !(entry.second > now); });
            if (recent.contains(connect->requestID)) return;
            over = takeOverLocked();
            if (active.size() < kMaximumSessions && recent.size() < kMaximumRecentRequests) {
                try {
                    replaced = startSessionLocked(*connect, now);
                } catch (...) {
                    // No key or no thread to be had: as if the message never came.
                }
                return;
            }
        }
        // Nothing is recorded: the consumer may ask again with the same request.
        sendError(options.send, ParleyError::busy, connect->requestID, connect->request.consumer);
    }

    // The sessions that can no longer pair, as their consumer has ended: they give up their places at
    // once rather than at the end of their lifetime.
    std::vector<Session> takeOverLocked() {
        std::vector<Session> over;
        for (auto it = active.begin(); it != active.end();) {
            const auto& consumer = it->second.consumer;
            if (consumer && !consumer->isAlive()) {
                over.push_back(std::move(it->second));
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        return over;
    }

    // Returns a session this one displaced, for the caller to let go of outside the lock.
    std::optional<Session> startSessionLocked(const ConnectMessage& connect, Date now) {
        auto key =
            options.ephemeralKeys ? options.ephemeralKeys() : PairingKeyExchange::PrivateKey::generate();
        SessionStart start{.key = key,
                           .hostKey = key.publicKey(),
                           .session = Uuid::generate(),
                           .connect = connect,
                           .providerBundleID = providerBundleID,
                           .end = now.addingSeconds(options.lifetime),
                           .serial = ++serials};
        Session session{start.serial, std::make_shared<PairingHost>(options.timers, options.clock),
                        std::make_shared<SessionTask>(), connect.request.consumer.process};
        // The task waits for the lock before it looks at the session, so it finds the session entered.
        std::thread(runSession, weak_from_this(), std::move(start), session.host, session.task, approve,
                    options.send, std::cref(options.clock))
            .detach();
        recent[connect.requestID] = now.addingSeconds(options.lifetime);
        std::optional<Session> replaced;
        if (const auto it = active.find(connect.requestID); it != active.end()) {
            replaced = std::move(it->second);
            replaced->task->cancellation.request_stop();
            active.erase(it);
        }
        active.emplace(connect.requestID, std::move(session));
        return replaced;
    }

    // Whether the session still counts: the host runs and holds it.
    bool holds(const Uuid& request, std::uint64_t serial) const {
        std::lock_guard guard(lock);
        const auto it = active.find(request);
        return !stopped && it != active.end() && it->second.serial == serial;
    }

    void remove(const Uuid& request, std::uint64_t serial) {
        std::optional<Session> removed;
        {
            std::lock_guard guard(lock);
            const auto it = active.find(request);
            if (it == active.end() || it->second.serial != serial) return;
            removed = std::move(it->second);
            active.erase(it);
        }
    }

    // Derives the credential, opens the pairing host and answers integration-ready; on any failure
    // answers integration-error with its case (unavailable for what is no case), stops the pairing
    // host and ends the session.
    static void runSession(std::weak_ptr<Core> weak, SessionStart start, std::shared_ptr<PairingHost> pairing,
                           std::shared_ptr<SessionTask> task, Approve approve, Send send,
                           const platform::Clock& clock) {
        // The session's OpenSSL thread state (its error queue) is freed before the session counts as
        // finished: a host that waited for it may end the process before this thread gets to exit.
        struct Finished {
            SessionTask& task;
            ~Finished() {
                OPENSSL_thread_stop();
                task.finish();
            }
        } finished{*task};
        const auto cancellation = task->cancellation.get_token();
        const auto& connect = start.connect;
        const Uuid request = connect.requestID;
        try {
            const ConnectionTranscript transcript{
                .providerKey = start.hostKey,
                .consumerKey = connect.consumerKey,
                .session = start.session,
                .request = request,
                .providerBundleID = start.providerBundleID,
                .consumerBundleID = connect.request.consumer.identity.bundleID,
                .scopes = connect.scopesText,
                .replacing = connect.request.replacesID,
                .origin = connect.request.originRequestID};
            const PairingCredential credential = transcript.credential(start.key, connect.consumerKey);
            const double remaining =
                start.end.secondsSinceReferenceDate - clock.now().secondsSinceReferenceDate;
            const auto invitation = pairing->start(
                credential, start.providerBundleID, std::max(remaining, 0.001),
                recordHandler(std::move(approve), connect.request, start.providerBundleID),
                [weak, request, serial = start.serial] {
                    if (auto core = weak.lock()) core->remove(request, serial);
                },
                cancellation);
            if (cancellation.stop_requested()) throw CancellationError();
            {
                const auto core = weak.lock();
                if (!core || !core->holds(request, start.serial)) {
                    pairing->stop();
                    return;
                }
            }
            send(messageURL(
                     kConsumerScheme, Messages::kReady,
                     std::map<std::string, std::string>{{"expires", secondsText(start.end.unixSeconds())},
                                                        {"key", base64Encode(start.hostKey)},
                                                        {"port", std::to_string(invitation.port)},
                                                        {"request", request.toString()},
                                                        {"session", start.session.toString()}}),
                 connect.request.consumer);
        } catch (...) {
            const ParleyError error = errorCodeOf(std::current_exception(), ParleyError::unavailable);
            if (weak.lock()) sendError(send, error, request, connect.request.consumer);
            pairing->stop();
            if (auto core = weak.lock()) core->remove(request, start.serial);
        }
    }

    void stop() {
        std::map<Uuid, Session> taken;
        {
            std::lock_guard guard(lock);
            stopped = true;
            taken.swap(active);
        }
        for (auto& [request, session] : taken) {
            session.task->cancellation.request_stop();
            session.host->stop();
            session.task->wait();
        }
    }

    // The host let go: the tasks are cancelled, and nothing of the host is done for them any more.
    std::map<Uuid, Session> release() {
        std::map<Uuid, Session> taken;
        std::lock_guard guard(lock);
        taken.swap(active);
        for (auto& [request, session] : taken) session.task->cancellation.request_stop();
        return taken;
    }
};

std::optional<IntegrationConnectionHost::ConnectMessage> IntegrationConnectionHost::readConnect(
    const AuthenticatedAppMessage& message, std::string_view providerBundleID) {
    if (!isValidBundleIdentifier(providerBundleID)) return std::nullopt;
    const auto fields = messageFields(message.url, kProviderScheme, Messages::kConnect, kConnectNames);
    if (!fields) return std::nullopt;
    const auto request = Uuid::parse(fields->at("request"));
    if (!request || fields->at("consumer") != message.sender.identity.bundleID) return std::nullopt;
    auto key = base64Decode(fields->at("key"));
    if (!key || key->size() != PairingKeyExchange::PrivateKey::kRawBytes) return std::nullopt;
    auto scopes = decodeScopes(fields->at("scopes"));
    const auto replacing = optionalUUID(fields->at("replacing"));
    const auto origin = optionalUUID(fields->at("origin"));
    if (!scopes || !replacing || !origin) return std::nullopt;
    return ConnectMessage{*request, std::move(*key), fields->at("scopes"),
                          Request{message.sender, std::move(*scopes), *replacing, *origin}};
}

IntegrationConnectionHost::IntegrationConnectionHost(std::string providerBundleID, Approve approve,
                                                     ParleyApplications& applications)
    : IntegrationConnectionHost(
          std::move(providerBundleID), std::move(approve),
          Options{.send = [&applications](const std::string& url, const VerifiedApplication& target) {
              applications.sendMessage(url, target);
          }}) {}

IntegrationConnectionHost::IntegrationConnectionHost(std::string providerBundleID, Approve approve,
                                                     Options options)
    : core_(std::make_shared<Core>(std::move(providerBundleID), std::move(approve), std::move(options))) {}

IntegrationConnectionHost::~IntegrationConnectionHost() {
    auto taken = core_->release();
    // The tasks find the host gone from here on.
    core_.reset();
    for (auto& [request, session] : taken) session.task->wait();
}

void IntegrationConnectionHost::handle(const AuthenticatedAppMessage& message) {
    core_->handle(message);
}

void IntegrationConnectionHost::stop() {
    core_->stop();
}

std::size_t IntegrationConnectionHost::activeSessions() const {
    std::lock_guard guard(core_->lock);
    return core_->active.size();
}

std::size_t IntegrationConnectionHost::recentRequests() const {
    std::lock_guard guard(core_->lock);
    return core_->recent.size();
}

bool IntegrationConnectionHost::stopped() const {
    std::lock_guard guard(core_->lock);
    return core_->stopped;
}

}  // namespace wharfside::parley
