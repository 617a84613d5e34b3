/*
 * Turns the handshake values into one byte string and derives the session credential from it:
 * credential() calls bytes(), which packs what fields() lists. Both ends must fill the struct
 * alike, since a difference in one field changes the salt and with it the secret.
 */
#include "parley/pairing/ConnectionTranscript.h"

#include "parley/pairing/DerivationLabels.h"

namespace wharfside::parley {

std::vector<Bytes> ConnectionTranscript::fields() const {
    const auto text = [](const std::optional<Uuid>& id) {
        return id ? bytesFromString(id->toString()) : Bytes();
    };
    // The provider's values stand before the consumer's on both ends, whichever of them is running
    // this.
    return {bytesFromString(DerivationLabels::kConnection),
            providerKey,
            consumerKey,
            bytesFromString(session.toString()),
            bytesFromString(request.toString()),
            bytesFromString(providerBundleID),
            bytesFromString(consumerBundleID),
            bytesFromString(scopes),
            text(replacing),
            text(origin)};
}

Bytes ConnectionTranscript::bytes() const {
    return PairingKeyExchange::transcript(fields());
}

PairingCredential ConnectionTranscript::credential(const PairingKeyExchange::PrivateKey& own,
                                                   const Bytes& peerKey) const {
    return PairingKeyExchange::deriveCredential(own.sharedSecret(peerKey), bytes(), request);
}

}  // namespace wharfside::parley
