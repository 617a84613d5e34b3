#pragma once

#include <optional>
#include <string>
#include <vector>

#include "parley/pairing/PairingCredential.h"
#include "parley/pairing/PairingKeyExchange.h"
#include "platform/Bytes.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// What both ends of the connect handshake between two verified applications bind the one-time
// set-up credential to: the connection label, both ephemeral keys, the session and the request, both
// applications, the scopes exactly as the "scopes" item carried them, and the optional replaced
// pairing and answered offer. The consumer and the provider build the same value from their own
// sides of the exchange, so one derivation serves both.
struct ConnectionTranscript {
    Bytes providerKey;
    Bytes consumerKey;
    Uuid session;
    Uuid request;
    std::string providerBundleID;
    std::string consumerBundleID;
    std::string scopes;
    std::optional<Uuid> replacing;
    std::optional<Uuid> origin;

    // The ten fields in their order; UUIDs as upper-case text, an absent one as no bytes.
    std::vector<Bytes> fields() const;
    // Each field preceded by its length as 4 big-endian bytes.
    Bytes bytes() const;

    // The credential of the session: the request as its id, and 32 bytes of HKDF-SHA256 over the
    // agreement of `own` with the other end's key, salted with the transcript's SHA-256 digest, under
    // the TLS-credential label. The key agreement's CryptoError when the peer key is refused;
    // invalidInvitation for a secret of another length.
    PairingCredential credential(const PairingKeyExchange::PrivateKey& own, const Bytes& peerKey) const;
};

}  // namespace wharfside::parley
