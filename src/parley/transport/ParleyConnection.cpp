#include "parley/transport/ParleyConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "bridge/MCPHostError.h"
#include "parley/core/FrameCodec.h"
#include "parley/core/TransportDiagnostics.h"
#include "parley/transport/Completion.h"
#include "parley/transport/LoopbackSocket.h"
#include "parley/transport/ParleyIOThread.h"

namespace wharfside::parley {

namespace {

using Done = std::monostate;

std::exception_ptr failure(ParleyError error) {
    return std::make_exception_ptr(makeError(error));
}

// What failed in a TLS call, as the diagnostic lines name it.
TransportError tlsFailure(int kind) {
    if (kind == SSL_ERROR_SYSCALL && errno != 0) return TransportError::posix(errno);
    const unsigned long code = ERR_peek_error();
    return TransportError::tls(static_cast<std::int64_t>(code));
}

}  // namespace

// Everything below is touched on the Parley I/O thread only.
struct ParleyConnection::Transport : std::enable_shared_from_this<ParleyConnection::Transport> {
    enum class Phase { idle, connecting, handshaking, ready, broken, cancelled };

    struct Write {
        Bytes frame;
        std::size_t offset = 0;
        std::shared_ptr<Completion<Done>> done;
    };
    struct Read {
        Bytes buffer;
        std::size_t wanted = FrameCodec::kHeaderBytes;
        bool body = false;
        std::shared_ptr<Completion<ParleyMessage>> done;
    };

    ParleyIOThread& io = ParleyIOThread::shared();
    std::shared_ptr<const LoopbackTLSParameters> tls;
    std::uint16_t port = 0;
    int socket = -1;
    SSL* session = nullptr;
    std::uint64_t id = 0;

    bool started = false;
    bool reading = false;
    int writes = 0;
    bool closed = false;
    // The handshake has read something of the peer.
    bool heard = false;
    // When the provider's handshake read the consumer's whole hello and answered it.
    std::optional<platform::PoolInstant> helloRead;

    Phase phase = Phase::idle;
    platform::PoolInstant readyAt{};
    bool watched = false;
    std::uint32_t handshakeWants = 0;
    std::uint32_t writeWants = 0;
    std::uint32_t readWants = 0;
    std::shared_ptr<Completion<Done>> readiness;
    std::deque<Write> pendingWrites;
    std::optional<Read> pendingRead;

    void record(const std::string& event) const {
        TransportDiagnostics::recordIfEnabled(
            [&] { return "connection=" + std::to_string(id) + " " + event; });
    }

    // The consumer connects; the provider's accepted socket goes straight to the handshake.
    void begin() {
        if (socket >= 0) {
            handshake();
            return;
        }
        int error = 0;
        socket = connectLoopback(port, error);
        if (socket < 0) {
            failStart("waiting=" + TransportDiagnostics::describe(TransportError::posix(error)));
            return;
        }
        phase = Phase::connecting;
        update();
    }

    void handshake() {
        if (!session) {
            session = SSL_new(tls->context());
            if (!session || SSL_set_fd(session, socket) != 1) {
                failStart("failed=" + TransportDiagnostics::describe(tlsFailure(SSL_ERROR_SSL)));
                return;
            }
            if (tls->role() == TLSRole::server)
                SSL_set_accept_state(session);
            else
                SSL_set_connect_state(session);
            phase = Phase::handshaking;
        }
        ERR_clear_error();
        errno = 0;
        const int result = SSL_do_handshake(session);
        if (!heard && BIO_number_read(SSL_get_rbio(session)) > 0) heard = true;
        if (!helloRead && tls->role() == TLSRole::server) {
            // The state moves past the hello only once OpenSSL parsed it and could answer it.
            const OSSL_HANDSHAKE_STATE state = SSL_get_state(session);
            if (state != TLS_ST_BEFORE && state != TLS_ST_SR_CLNT_HELLO)
                helloRead = std::chrono::steady_clock::now();
        }
        if (result == 1) {
            if (!LoopbackTLSParameters::agreedOnProtocol(session)) {
                failStart("failed=" + TransportDiagnostics::describe(TransportError{}));
                return;
            }
            phase = Phase::ready;
            readyAt = std::chrono::steady_clock::now();
            record("ready");
            readiness->succeed(Done{});
            drive();
            return;
        }
        const int kind = SSL_get_error(session, result);
        if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
            handshakeWants = kind == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
            update();
            return;
        }
        failStart("failed=" + TransportDiagnostics::describe(tlsFailure(kind)));
    }

    void failStart(const std::string& line) {
        record(line);
        phase = Phase::broken;
        ERR_clear_error();
        if (readiness) readiness->fail(failure(ParleyError::disconnected));
        failPending();
        update();
    }

    void onEvents(std::uint32_t events) {
        if (phase == Phase::connecting) {
            if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                failStart("waiting=" + TransportDiagnostics::describe(TransportError::posix(error)));
                return;
            }
            handshake();
            return;
        }
        if (phase == Phase::handshaking) {
            handshake();
            return;
        }
        drive();
    }

    // Moves the queued writes and the pending read as far as the socket lets them.
    void drive() {
        if (phase == Phase::broken || phase == Phase::cancelled) {
            failPending();
            update();
            return;
        }
        if (phase != Phase::ready) return;
        while (!pendingWrites.empty()) {
            Write& write = pendingWrites.front();
            ERR_clear_error();
            errno = 0;
            const int written = SSL_write(session, write.frame.data() + write.offset,
                                          static_cast<int>(write.frame.size() - write.offset));
            if (written > 0) {
                write.offset += static_cast<std::size_t>(written);
                if (write.offset < write.frame.size()) continue;
                auto done = std::move(write.done);
                pendingWrites.pop_front();
                --writes;
                done->succeed(Done{});
                continue;
            }
            const int kind = SSL_get_error(session, written);
            if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
                writeWants = kind == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
                break;
            }
            breakTransport("failed=" + TransportDiagnostics::describe(tlsFailure(kind)));
            return;
        }
        while (pendingRead) {
            Read& read = *pendingRead;
            const std::size_t held = read.buffer.size();
            read.buffer.resize(read.wanted);
            ERR_clear_error();
            errno = 0;
            // Never more than the missing bytes, so a read never takes bytes of the next frame.
            const int count =
                SSL_read(session, read.buffer.data() + held, static_cast<int>(read.wanted - held));
            if (count <= 0) {
                read.buffer.resize(held);
                const int kind = SSL_get_error(session, count);
                if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
                    readWants = kind == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
                    break;
                }
                // A closed peer or a broken session: this receive and every later one fail.
                ERR_clear_error();
                finishRead(failure(ParleyError::disconnected));
                if (kind != SSL_ERROR_ZERO_RETURN)
                    breakTransport("failed=" + TransportDiagnostics::describe(tlsFailure(kind)));
                break;
            }
            read.buffer.resize(held + static_cast<std::size_t>(count));
            if (read.buffer.size() < read.wanted) continue;
            try {
                if (!read.body) {
                    read.wanted = FrameCodec::bodyLength(read.buffer);
                    read.body = true;
                    read.buffer.clear();
                    continue;
                }
                ParleyMessage message = FrameCodec::decode(read.buffer);
                auto done = std::move(read.done);
                pendingRead.reset();
                reading = false;
                done->succeed(std::move(message));
            } catch (...) {
                finishRead(std::current_exception());
            }
        }
        update();
    }

    void finishRead(std::exception_ptr error) {
        if (!pendingRead) return;
        auto done = std::move(pendingRead->done);
        pendingRead.reset();
        reading = false;
        done->fail(std::move(error));
    }

    void failPending() {
        while (!pendingWrites.empty()) {
            auto done = std::move(pendingWrites.front().done);
            pendingWrites.pop_front();
            --writes;
            done->fail(failure(ParleyError::disconnected));
        }
        finishRead(failure(ParleyError::disconnected));
    }

    void breakTransport(const std::string& line) {
        if (phase == Phase::broken || phase == Phase::cancelled) return;
        record(line);
        phase = Phase::broken;
        ERR_clear_error();
        failPending();
        update();
    }

    // The epoll interest that the current phase and the pending work need; none unwatches the socket,
    // so a peer's hang-up never wakes the loop while nothing waits.
    void update() {
        std::uint32_t wants = 0;
        if (phase == Phase::connecting) wants = EPOLLOUT;
        if (phase == Phase::handshaking) wants = handshakeWants;
        if (phase == Phase::ready) {
            if (!pendingWrites.empty()) wants |= writeWants;
            if (pendingRead) wants |= readWants;
        }
        if (socket < 0) return;
        if (wants == 0) {
            if (watched) io.unwatch(socket);
            watched = false;
        } else if (watched) {
            io.change(socket, wants);
        } else {
            io.watch(socket, wants, [weak = weak_from_this()](std::uint32_t events) {
                if (auto self = weak.lock()) self->onEvents(events);
            });
            watched = true;
        }
    }

    // Ends the transport: the socket and the session go, everything waiting fails with disconnected.
    void cancel(bool confirm) {
        const bool wasRunning = phase != Phase::idle && phase != Phase::cancelled;
        release();
        phase = Phase::cancelled;
        if (readiness) readiness->fail(failure(ParleyError::disconnected));
        failPending();
        if (confirm && wasRunning) record("cancelled");
    }

    platform::PlaceFacts place(platform::PoolInstant arrived) const {
        platform::PlaceFacts facts;
        facts.arrived = arrived;
        facts.progressed = phase == Phase::ready ? std::optional(readyAt) : helloRead;
        // Heard from and not ready: inside the hello, or between the flights the hello began.
        facts.partway = heard && phase != Phase::ready;
        return facts;
    }

    void release() {
        if (socket >= 0 && watched) io.unwatch(socket);
        watched = false;
        if (session) SSL_free(session);
        session = nullptr;
        if (socket >= 0) ::close(socket);
        socket = -1;
    }
};

ParleyConnection::ParleyConnection(std::uint16_t port, const PairingCredential& credential,
                                   const platform::Clock& clock)
    : transport_(std::make_shared<Transport>()) {
    transport_->id = TransportDiagnostics::nextIdentifier();
    if (port == 0) fail(ParleyError::unavailable);
    transport_->tls = makeLoopbackTLSParameters(credential, TLSRole::client, clock);
    transport_->port = port;
}

ParleyConnection::ParleyConnection(int acceptedSocket,
                                   std::shared_ptr<const LoopbackTLSParameters> parameters)
    : transport_(std::make_shared<Transport>()) {
    transport_->id = TransportDiagnostics::nextIdentifier();
    transport_->tls = std::move(parameters);
    transport_->socket = acceptedSocket;
}

ParleyConnection::~ParleyConnection() {
    if (!transport_) return;
    transport_->io.post([transport = std::move(transport_)] { transport->release(); });
}

ParleyConnection::ParleyConnection(ParleyConnection&&) noexcept = default;

ParleyConnection& ParleyConnection::operator=(ParleyConnection&& other) noexcept {
    if (this != &other) {
        if (transport_) transport_->io.post([transport = std::move(transport_)] { transport->release(); });
        transport_ = std::move(other.transport_);
    }
    return *this;
}

void ParleyConnection::start(double timeoutSeconds, std::stop_token cancellation) {
    auto transport = transport_;
    auto readiness = transport->io.run([&] {
        if (transport->started || transport->closed) fail(ParleyError::disconnected);
        transport->started = true;
        transport->record("start");
        transport->readiness = Completion<Done>::make();
        return transport->readiness;
    });
    try {
        checkTimeLimit(timeoutSeconds);
        transport->io.post([transport] {
            if (transport->phase == Transport::Phase::idle) transport->begin();
        });
        withTimeout(
            timeoutSeconds,
            [&](std::stop_token stop) {
                readiness->await(
                    stop, [transport] { transport->io.post([transport] { transport->cancel(true); }); });
            },
            std::move(cancellation));
    } catch (...) {
        close();
        throw;
    }
}

void ParleyConnection::send(const ParleyMessage& message, std::stop_token cancellation) {
    auto transport = transport_;
    auto done = transport->io.run([&] {
        if (!transport->started || transport->closed) fail(ParleyError::disconnected);
        if (transport->writes >= kMaximumWrites) fail(ParleyError::busy);
        Bytes frame = FrameCodec::encode(message);
        auto completion = Completion<Done>::make();
        ++transport->writes;
        transport->pendingWrites.push_back({std::move(frame), 0, completion});
        transport->drive();
        return completion;
    });
    done->await(cancellation, [transport] { transport->io.post([transport] { transport->cancel(true); }); });
}

ParleyMessage ParleyConnection::receive(std::stop_token cancellation) {
    auto transport = transport_;
    auto done = transport->io.run([&] {
        if (transport->reading || !transport->started || transport->closed) fail(ParleyError::disconnected);
        transport->reading = true;
        auto completion = Completion<ParleyMessage>::make();
        transport->pendingRead = Transport::Read{{}, FrameCodec::kHeaderBytes, false, completion};
        transport->drive();
        return completion;
    });
    return done->await(cancellation,
                       [transport] { transport->io.post([transport] { transport->cancel(true); }); });
}

void ParleyConnection::close() {
    auto transport = transport_;
    transport->io.run([&] {
        transport->record("close");
        transport->closed = true;
        transport->cancel(true);
    });
}

bool ParleyConnection::started() const {
    return transport_->io.run([this] { return transport_->started; });
}

platform::PlaceFacts ParleyConnection::handshakePlace(platform::PoolInstant arrived) const {
    if (!transport_) return {arrived};
    return transport_->io.run([&] { return transport_->place(arrived); });
}

bool ParleyConnection::reading() const {
    return transport_->io.run([this] { return transport_->reading; });
}

int ParleyConnection::writes() const {
    return transport_->io.run([this] { return transport_->writes; });
}

bool ParleyConnection::closed() const {
    return transport_->io.run([this] { return transport_->closed; });
}

std::uint64_t ParleyConnection::diagnosticID() const {
    return transport_->id;
}

}  // namespace wharfside::parley
