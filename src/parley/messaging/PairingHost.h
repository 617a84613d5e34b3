#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingInvitation.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The provider's one-time pairing door: a TLS listener on 127.0.0.1 for the invitation's credential,
// open for at most 300 seconds and for one exchange. Any local program can connect to the port, so it
// takes every connection and lets each prove in its TLS handshake that it holds the credential, within
// a few seconds and a few at a time; one that stays silent, fails or is crowded out ends alone and the
// offer stays open. A place is held only while its peer gets on, by the pools' one rule
// (admitNewcomer): a newcomer has a moment to send a hello the handshake can answer, and as long again
// for each flight after; one that does not gives way to a newcomer, the first come first, and while
// every place gets on the newcomers wait their turn in the system's queue. The system keeps
// connections from the door until they have spoken (or stayed silent for a second). The first proved
// connection is served: the consumer sends one "parley.pair" request with a null payload; the handler
// decides and returns the new pairing record, which goes back as the answer (a failure goes back as a
// refusal). Whatever happens on that connection, the host finishes afterwards; others proved meanwhile
// are closed. Safe from any thread; start blocks its caller until the listener is ready.
class PairingHost {
  public:
    static constexpr double kMaximumLifetime = 300;
    // How long a connection has to prove the credential in its TLS handshake.
    static constexpr double kHandshakeSeconds = 3;
    // Handshakes at once.
    static constexpr std::size_t kMaximumHandshakes = 8;
    // The proved connection's first message gets this long.
    static constexpr double kConnectionSeconds = 10;
    static constexpr const char* kPairAction = "parley.pair";

    // The provider application's decision: builds, stores and returns the record with its own new
    // credential. It runs on a thread of its own; `cancellation` is stopped when the consumer goes
    // away, sends anything more or the offer ends, and nothing is sent after that. A ParleyError is
    // refused with its case, any other failure with permissionDenied.
    using Handler = std::function<PairingRecord(std::stop_token cancellation)>;
    // Called once when the host finishes, on the thread that ends it, which waits for it.
    using Completion = std::function<void()>;

    // `timers` run the offer's end and the connection's first wait; `clock` tells the time of the
    // offer and dates the listener's certificates. Both must outlive the host.
    explicit PairingHost(std::shared_ptr<TimerSource> timers = systemTimers(),
                         const platform::Clock& clock = platform::Clock::system());
    // Ends the host's tasks without calling the completion.
    ~PairingHost();
    PairingHost(const PairingHost&) = delete;
    PairingHost& operator=(const PairingHost&) = delete;

    // Opens the offer for `lifetime` seconds and returns its invitation (version 1, the listener's
    // port, the end of the offer). busy once started, also after stop; invalidInvitation for a
    // lifetime outside (0, 300]; the listener's failures; invitationExpired (the listener stopped
    // again) when the offer ended, the host stopped or `cancellation` was requested meanwhile.
    PairingInvitation start(const PairingCredential& credential, const std::string& providerBundleID,
                            double lifetime, Handler handler, Completion completion = nullptr,
                            std::stop_token cancellation = {});
    // The same with a new random credential (credentialStorage before anything else when the random
    // source fails) and no completion: the invitation is handed to the consumer as a code.
    PairingInvitation start(const std::string& providerBundleID, double lifetime, Handler handler);
    // Ends the offer and everything under way, then calls the completion. Never fails; any time, any
    // number of times.
    void stop();
    // Connections whose handshake is under way.
    std::size_t handshakes() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace wharfside::parley
