#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "parley/pairing/Crypto.h"
#include "parley/pairing/PairingCredential.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// Which end of a paired loopback connection: the consumer connects as client, the provider listens
// as server. It picks the derivation's role word, the certificate's name and key usage, and which
// role's key the other end pins.
enum class TLSRole { client = 0, server = 1 };

// "client" or "server".
std::string_view roleWord(TLSRole role);
// The role of the other end.
TLSRole peerRole(TLSRole role);

// A P-256 signing key held in memory.
class TLSPrivateKey {
  public:
    static constexpr std::size_t kScalarBytes = 32;
    static constexpr std::size_t kPublicKeyBytes = 65;

    // The key of a 32-byte big-endian scalar. A scalar of 0, or one not below the group order, is not
    // a key: CryptoError.
    static TLSPrivateKey fromScalar(const Bytes& scalar);

    // The uncompressed X9.63 public key: 0x04, X, Y.
    const Bytes& publicKey() const { return publicKey_; }
    EVP_PKEY* handle() const { return key_.get(); }

  private:
    TLSPrivateKey(std::shared_ptr<EVP_PKEY> key, Bytes publicKey)
        : key_(std::move(key)), publicKey_(std::move(publicKey)) {}

    std::shared_ptr<EVP_PKEY> key_;
    Bytes publicKey_;
};

// What one end of a pairing presents: its role key and a self-signed certificate of it, both in
// memory only.
struct TLSIdentity {
    TLSPrivateKey privateKey;
    std::shared_ptr<X509> certificate;
    Bytes certificateDER;
};

// The role key of a credential: HKDF-SHA256 over the secret, salted with the id's upper-case text,
// with the loopback TLS label and the role word as info; the 32 bytes are the scalar. The secret's
// length is not checked here. Fails only with CryptoError.
TLSPrivateKey deriveTLSPrivateKey(const PairingCredential& credential, TLSRole role);

// The role key with its self-signed certificate, valid from one day before to 30 days after `clock`'s
// time (read once for each end). Fails with CryptoError, or credentialStorage when the certificate or
// the identity cannot be made of the bytes.
TLSIdentity makeTLSIdentity(const PairingCredential& credential, TLSRole role,
                            const platform::Clock& clock = platform::Clock::system());

// One DER value: the tag, the content's length (short form below 128, else 0x81 or 0x82 and one or
// two bytes) and the content. Content over 65535 bytes is a programming error: std::length_error.
Bytes derEncode(std::uint8_t tag, const Bytes& content);

}  // namespace wharfside::parley
