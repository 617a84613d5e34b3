#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>

#include "parley/core/ParleyMessage.h"
#include "parley/pairing/LoopbackTLS.h"
#include "parley/pairing/PairingCredential.h"
#include "platform/Clock.h"
#include "platform/PoolPlaces.h"

namespace wharfside::parley {

// One Parley connection: mutually authenticated TLS 1.3 over TCP on 127.0.0.1, carrying frames both
// ways. Used once: start, then sends (up to 16 at a time) and one receive at a time, then close. Its
// flags and its socket live on the Parley I/O thread; the calls block their caller until the I/O
// thread completes them, and a stop requested through a call's token cancels the transport, fails
// that call with CancellationError and leaves a connection that carries nothing more.
class ParleyConnection {
  public:
    static constexpr int kMaximumWrites = 16;

    // The consumer's end to a provider's port. unavailable for port 0; the failures of the loopback
    // TLS parameters. Touches no socket.
    ParleyConnection(std::uint16_t port, const PairingCredential& credential,
                     const platform::Clock& clock = platform::Clock::system());
    // The provider's end of a connection its listener accepted; not started.
    ParleyConnection(int acceptedSocket, std::shared_ptr<const LoopbackTLSParameters> parameters);
    // Releases the socket without the close line; owners call close().
    ~ParleyConnection();
    ParleyConnection(ParleyConnection&&) noexcept;
    ParleyConnection& operator=(ParleyConnection&&) noexcept;

    // Connects (consumer) and completes the handshake within `timeoutSeconds`. disconnected when
    // started before or closed, when nothing listens or the handshake fails; timedOut; invalidMessage
    // for a limit outside (0, 86400]. Any failure closes the connection.
    void start(double timeoutSeconds, std::stop_token cancellation = {});
    // Returns once the whole frame of `message` is handed to the socket. disconnected before start,
    // after close or on a transport error; busy with 16 sends in flight; the codec's failures.
    void send(const ParleyMessage& message, std::stop_token cancellation = {});
    // The next message. disconnected before start, after close, while another receive runs, or when
    // the peer closed; invalidFrame, invalidMessage or unsupportedVersion for a bad frame.
    ParleyMessage receive(std::stop_token cancellation = {});
    // Closes; never fails, any number of times.
    void close();

    bool started() const;
    // What the handshake of an accepted connection the pool took at `arrived` has reached, for the
    // pools' rule: the hello it answered and when, or only part of one. Bytes not read yet count for
    // nothing. Any thread but the I/O thread, which it waits for.
    platform::PlaceFacts handshakePlace(platform::PoolInstant arrived) const;
    bool reading() const;
    int writes() const;
    bool closed() const;
    // The number naming this connection in the transport diagnostics; 0 while they are off.
    std::uint64_t diagnosticID() const;

    struct Transport;

  private:
    std::shared_ptr<Transport> transport_;
};

}  // namespace wharfside::parley
