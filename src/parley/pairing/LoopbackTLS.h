#pragma once

#include <openssl/types.h>

#include <memory>
#include <string_view>

#include "parley/pairing/PairingCredential.h"
#include "parley/pairing/TLSIdentity.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// How one end of a paired loopback connection speaks TLS: 1.3 only, the application protocol
// "parley-spike/1" required both ways, no tickets and no session cache, a certificate demanded of the
// peer and accepted only when it is the one certificate the pairing predicts for the other role.
// Each handshake presents a certificate made for it, so a listener that runs for months never shows
// an ended one. Sockets are the caller's: TCP without delay, bound and connected to 127.0.0.1 only.
class LoopbackTLSParameters {
  public:
    static constexpr std::string_view kApplicationProtocol = "parley-spike/1";

    ~LoopbackTLSParameters();
    LoopbackTLSParameters(const LoopbackTLSParameters&) = delete;
    LoopbackTLSParameters& operator=(const LoopbackTLSParameters&) = delete;

    // The context every connection of this end is made from.
    SSL_CTX* context() const { return context_; }
    TLSRole role() const { return role_; }
    // The other role's 65-byte public key.
    const Bytes& pinnedKey() const { return pinnedKey_; }

    // Whether a finished handshake agreed on "parley-spike/1".
    static bool agreedOnProtocol(const SSL* connection);

  private:
    friend std::shared_ptr<const LoopbackTLSParameters> makeLoopbackTLSParameters(const PairingCredential&,
                                                                                  TLSRole,
                                                                                  const platform::Clock&);
    LoopbackTLSParameters(PairingCredential credential, TLSRole role, const platform::Clock& clock);

    static int presentIdentity(SSL* connection, void* parameters);
    static int verifyPeer(X509_STORE_CTX* store, void* parameters);
    static int requireProtocolOffer(SSL* connection, int* alert, void* parameters);
    static int selectProtocol(SSL* connection, const unsigned char** selected, unsigned char* selectedLength,
                              const unsigned char* offered, unsigned int offeredLength, void* parameters);

    PairingCredential credential_;
    TLSRole role_;
    const platform::Clock& clock_;
    Bytes pinnedKey_;
    SSL_CTX* context_ = nullptr;
};

// The parameters of this end of a pairing. invalidInvitation unless the secret is 32 bytes, before
// anything is made; then the failures of making this role's identity and the other role's key.
// `clock` dates each handshake's certificate and must outlive the result: a certificate made once
// would expire 30 days after the program started and cut off every peer of a long run.
std::shared_ptr<const LoopbackTLSParameters> makeLoopbackTLSParameters(
    const PairingCredential& credential, TLSRole role,
    const platform::Clock& clock = platform::Clock::system());

}  // namespace wharfside::parley
