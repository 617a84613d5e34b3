#pragma once

#include <string>
#include <vector>

#include "parley/pairing/Crypto.h"
#include "parley/pairing/PairingCredential.h"
#include "platform/Bytes.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// Agreeing a pairing credential instead of carrying it: an ephemeral X25519 agreement, a transcript
// of everything both sides must agree on, its SHA-256 digest as the salt of HKDF-SHA256 with the
// fixed labels of DerivationLabels.h. Pure functions; nothing is kept.
namespace PairingKeyExchange {

// An X25519 private key, made fresh for every attempt and never stored.
class PrivateKey {
  public:
    static constexpr std::size_t kRawBytes = 32;

    // A new key from the system's random source; the CryptoError of OpenSSL when it fails.
    static PrivateKey generate();
    // The key of 32 raw bytes; a CryptoError for another length.
    static PrivateKey fromRaw(const Bytes& raw);

    // The 32 raw bytes of the public key, as they travel.
    Bytes publicKey() const;
    // The 32-byte X25519 result with the peer's raw public key. A CryptoError for a key that is not
    // 32 bytes or an agreement that gives nothing usable (a low-order point).
    Bytes sharedSecret(const Bytes& peerPublicKey) const;

  private:
    explicit PrivateKey(PrivateKeyHandle key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

// The discoverable pairing's outcome: the credential and the code both users compare.
struct Result {
    PairingCredential credential;
    std::string verificationCode;

    friend bool operator==(const Result&, const Result&) = default;
};

// Each field preceded by its length as 4 big-endian bytes; nothing else.
Bytes transcript(const std::vector<Bytes>& fields);
// HKDF-SHA256 of the shared secret, salted with the transcript's digest, under the TLS-credential
// label: 32 bytes. invalidInvitation unless the shared secret is 32 bytes.
PairingCredential deriveCredential(const Bytes& sharedSecret, const Bytes& transcript,
                                   const Uuid& credentialID);
// Six bytes of HKDF-SHA256 under the verification label, as "XXXX-XXXX-XXXX" in upper-case hex.
std::string deriveVerificationCode(const Bytes& sharedSecret, const Bytes& transcript);
// Both derivations over the agreement with the peer's key and the transcript of `fields`. The
// agreement's CryptoError comes before anything is derived.
Result derive(const PrivateKey& privateKey, const Bytes& peerPublicKey, const std::vector<Bytes>& fields,
              const Uuid& credentialID);

}  // namespace PairingKeyExchange

// Upper-case hexadecimal, two digits per byte, no separator.
std::string hexDigits(const Bytes& bytes);

}  // namespace wharfside::parley
