/*
 * Derives a pairing credential and a short comparison code from an X25519 agreement. derive() runs
 * the whole path: the private key and the peer's public key give the shared secret, the fields
 * become one transcript, and both results come from HKDF over that same pair under different
 * labels. Two sides reach equal results only with the same fields in the same order and the same
 * credential ID.
 */
#include "parley/pairing/PairingKeyExchange.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>

#include "parley/core/ParleyError.h"
#include "parley/pairing/DerivationLabels.h"

namespace wharfside::parley {

namespace {

const unsigned long kFallbackError = ERR_PACK(ERR_LIB_EVP, 0, ERR_R_EVP_LIB);

constexpr std::size_t kSecretBytes = 32;
// Six bytes make twelve hex digits, which deriveVerificationCode cuts into three groups of four;
// the two must change together.
constexpr std::size_t kCodeBytes = 6;

}  // namespace

namespace PairingKeyExchange {

PrivateKey PrivateKey::generate() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    // The conditions stop at the first failure, so key generation never runs on a missing or
    // unprepared context. On success the handle takes ownership of `key`.
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1)
        throw CryptoError::fromQueue(kFallbackError);
    return PrivateKey(PrivateKeyHandle(key));
}

PrivateKey PrivateKey::fromRaw(const Bytes& raw) {
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size());
    if (!key) throw CryptoError::fromQueue(kFallbackError);
    return PrivateKey(PrivateKeyHandle(key));
}

Bytes PrivateKey::publicKey() const {
    Bytes raw(kRawBytes);
    // `size` goes in as the room in the buffer and comes back as the number of bytes written,
    // hence the check afterwards.
    std::size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size) != 1 || size != kRawBytes)
        throw CryptoError::fromQueue(kFallbackError);
    return raw;
}

Bytes PrivateKey::sharedSecret(const Bytes& peerPublicKey) const {
    const PrivateKeyHandle peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), peerPublicKey.size()));
    if (!peer) throw CryptoError::fromQueue(kFallbackError);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
    Bytes secret(kSecretBytes);
    std::size_t size = secret.size();
    // OpenSSL refuses an all-zero result, which a low-order peer key forces.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(context.get(), secret.data(), &size) != 1 || size != kSecretBytes)
        throw CryptoError::fromQueue(kFallbackError);
    return secret;
}

Bytes transcript(const std::vector<Bytes>& fields) {
    Bytes bytes;
    for (const auto& field : fields) {
        // The length in front keeps field boundaries apart: "ab","c" and "a","bc" would otherwise
        // give the same bytes. A field of 300 bytes starts with 00 00 01 2C, and an empty field
        // still adds four zero bytes.
        const auto length = static_cast<std::uint32_t>(field.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(length >> shift));
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    return bytes;
}

PairingCredential deriveCredential(const Bytes& sharedSecret, const Bytes& transcript,
                                   const Uuid& credentialID) {
    if (sharedSecret.size() != kSecretBytes) fail(ParleyError::invalidInvitation);
    return PairingCredential(credentialID, hkdfSHA256(sharedSecret, sha256(transcript),
                                                      bytesFromString(DerivationLabels::kTLSCredential),
                                                      PairingCredential::kSecretBytes));
}

std::string deriveVerificationCode(const Bytes& sharedSecret, const Bytes& transcript) {
    const std::string digits = hexDigits(hkdfSHA256(
        sharedSecret, sha256(transcript), bytesFromString(DerivationLabels::kVerification), kCodeBytes));
    // The bytes 0A 1B 2C 3D 4E 5F become "0A1B-2C3D-4E5F".
    return digits.substr(0, 4) + "-" + digits.substr(4, 4) + "-" + digits.substr(8, 4);
}

Result derive(const PrivateKey& privateKey, const Bytes& peerPublicKey, const std::vector<Bytes>& fields,
              const Uuid& credentialID) {
    // The agreement comes first, so a refused peer key throws before any output exists.
    const Bytes secret = privateKey.sharedSecret(peerPublicKey);
    const Bytes bytes = transcript(fields);
    return Result{deriveCredential(secret, bytes, credentialID), deriveVerificationCode(secret, bytes)};
}

}  // namespace PairingKeyExchange

std::string hexDigits(const Bytes& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    // Two digits and the terminating zero that snprintf writes. The 02 in the format keeps a small
    // byte at two digits, 0x0A as "0A", which the fixed cuts of the verification code depend on.
    char pair[3];
    for (const auto byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

}  // namespace wharfside::parley
