/*
 * Builds a TLS key and a self-signed certificate from a pairing credential and a role.
 * makeTLSIdentity derives the private key with HKDF, assembles the certificate body as DER by
 * hand, signs it, and has OpenSSL parse the result and match it against the key. The key depends
 * on the credential and the role alone, so whoever holds the credential can derive the key of
 * either role; the certificate also depends on the clock. Key derivation failures surface as
 * CryptoError, an unusable finished certificate as credentialStorage.
 */
#include "parley/pairing/TLSIdentity.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <stdexcept>

#include "parley/core/ParleyError.h"
#include "parley/pairing/DerivationLabels.h"

namespace wharfside::parley {

namespace {

// Starting in the past lets a peer whose clock runs up to a day behind accept a new certificate.
constexpr double kValidBeforeSeconds = 86400;   // one day
constexpr double kValidAfterSeconds = 2592000;  // 30 days

// The fixed parts of the certificate: ecdsa-with-SHA256, id-ecPublicKey on prime256v1, and the three
// extensions (not a CA; digitalSignature only; server or client authentication).
const Bytes kSignatureAlgorithm = {0x30, 0x0A, 0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
const Bytes kPublicKeyAlgorithm = {0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01,
                                   0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
const Bytes kBasicConstraints = {0x30, 0x0C, 0x06, 0x03, 0x55, 0x1D, 0x13,
                                 0x01, 0x01, 0xFF, 0x04, 0x02, 0x30, 0x00};
const Bytes kKeyUsage = {0x30, 0x0E, 0x06, 0x03, 0x55, 0x1D, 0x0F, 0x01,
                         0x01, 0xFF, 0x04, 0x04, 0x03, 0x02, 0x07, 0x80};
const Bytes kExtendedKeyUsagePrefix = {0x30, 0x13, 0x06, 0x03, 0x55, 0x1D, 0x25, 0x04, 0x0C, 0x30,
                                       0x0A, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03};
const Bytes kCommonNameType = {0x06, 0x03, 0x55, 0x04, 0x03};

// Thrown directly where this code itself refuses a scalar, since no OpenSSL call has failed there.
constexpr unsigned long kInvalidPrivateKey = ERR_PACK(ERR_LIB_EC, 0, EC_R_INVALID_PRIVATE_KEY);
constexpr unsigned long kECFailure = ERR_PACK(ERR_LIB_EC, 0, ERR_R_EC_LIB);

// Takes pointers so that the parts are copied once, into the result; each must stay alive during
// the call.
Bytes concatenate(std::initializer_list<const Bytes*> parts) {
    Bytes joined;
    for (const Bytes* part : parts) joined.insert(joined.end(), part->begin(), part->end());
    return joined;
}

std::string_view commonName(TLSRole role) {
    return role == TLSRole::server ? "Parley server" : "Parley client";
}

// A Name of one relative distinguished name: commonName as a UTF8String.
Bytes distinguishedName(TLSRole role) {
    const Bytes value = derEncode(0x0C, bytesFromString(commonName(role)));
    const Bytes attribute = derEncode(0x30, concatenate({&kCommonNameType, &value}));
    return derEncode(0x30, derEncode(0x31, attribute));
}

// "yyyyMMddHHmmssZ" in UTC as a GeneralizedTime.
Bytes generalizedTime(Date date) {
    // Rounds down to a whole second before the cast, which alone would round towards zero: -0.5
    // becomes -1, not 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return derEncode(0x18, Bytes(text, text + length));
}

// The content octets of a DER INTEGER holding the big-endian unsigned number.
Bytes positiveInteger(Bytes magnitude) {
    // Drops a leading zero only while the next byte is below 0x80, because a set top bit would
    // make the number negative. 00 00 7F becomes 7F, 00 80 stays, 80 becomes 00 80 and an empty
    // input becomes 00. At least one byte is left by the loop.
    std::size_t start = 0;
    while (start + 1 < magnitude.size() && magnitude[start] == 0 && magnitude[start + 1] < 0x80) ++start;
    magnitude.erase(magnitude.begin(), magnitude.begin() + static_cast<std::ptrdiff_t>(start));
    if (magnitude.empty() || magnitude.front() >= 0x80) magnitude.insert(magnitude.begin(), 0x00);
    return magnitude;
}

// Works from the inside out, because each DER element starts with the length of its finished
// content. Every part is held in a named local, as concatenate receives its address.
Bytes toBeSigned(const TLSPrivateKey& key, TLSRole role, const platform::Clock& clock) {
    const Bytes version = {0xA0, 0x03, 0x02, 0x01, 0x02};
    // The serial is the first 16 bytes of the key's digest as a positive number, in the shortest form
    // DER allows: a zero byte in front only when the top bit is set, as strict readers refuse any other
    // padding (and would refuse the certificate with it).
    const Bytes digest = sha256(key.publicKey());
    const Bytes serial = derEncode(0x02, positiveInteger(Bytes(digest.begin(), digest.begin() + 16)));
    const Bytes name = distinguishedName(role);

    const Bytes notBefore = generalizedTime(clock.now().addingSeconds(-kValidBeforeSeconds));
    const Bytes notAfter = generalizedTime(clock.now().addingSeconds(kValidAfterSeconds));
    const Bytes validity = derEncode(0x30, concatenate({&notBefore, &notAfter}));

    // A BIT STRING begins with the number of unused bits in its last byte, here none.
    Bytes bitString = {0x00};
    bitString.insert(bitString.end(), key.publicKey().begin(), key.publicKey().end());
    const Bytes publicKeyBits = derEncode(0x03, bitString);
    const Bytes publicKeyInfo = derEncode(0x30, concatenate({&kPublicKeyAlgorithm, &publicKeyBits}));

    Bytes extendedKeyUsage = kExtendedKeyUsagePrefix;
    // The prefix lacks its last byte, but the lengths inside it already count that byte. Exactly
    // one must follow, chosen by the role.
    extendedKeyUsage.push_back(role == TLSRole::server ? 0x01 : 0x02);
    const Bytes extensions =
        derEncode(0xA3, derEncode(0x30, concatenate({&kBasicConstraints, &kKeyUsage, &extendedKeyUsage})));

    // X.509 fixes this order. The name appears twice, as issuer and as subject, which makes the
    // certificate self-issued. The signature algorithm must be the same as the one makeTLSIdentity
    // puts beside the signature.
    return derEncode(0x30, concatenate({&version, &serial, &kSignatureAlgorithm, &name, &validity, &name,
                                        &publicKeyInfo, &extensions}));
}

// ECDSA with SHA-256; the signature in its DER form.
Bytes sign(const TLSPrivateKey& key, const Bytes& data) {
    const auto fallback = ERR_PACK(ERR_LIB_EVP, 0, ERR_R_EVP_LIB);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    // With no output buffer, EVP_DigestSign signs nothing and only reports the largest size the
    // signature can take.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.handle()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, data.data(), data.size()) != 1)
        throw CryptoError::fromQueue(fallback);
    Bytes signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, data.data(), data.size()) != 1)
        throw CryptoError::fromQueue(fallback);
    // A DER signature varies in length, as its two integers may need fewer or more bytes, so the
    // buffer is cut to what was written. Leftover bytes would become part of the certificate.
    signature.resize(length);
    return signature;
}

}  // namespace

// The words also enter the key derivation in deriveTLSPrivateKey; changing one changes every key
// derived for that role, and both sides would have to change together.
std::string_view roleWord(TLSRole role) {
    return role == TLSRole::server ? "server" : "client";
}

TLSRole peerRole(TLSRole role) {
    return role == TLSRole::server ? TLSRole::client : TLSRole::server;
}

TLSPrivateKey TLSPrivateKey::fromScalar(const Bytes& scalar) {
    if (scalar.size() != kScalarBytes) throw CryptoError(kInvalidPrivateKey);
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(
        EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), EC_GROUP_free);
    // BN_clear_free overwrites the number when it is released, on the throwing paths too.
    std::unique_ptr<BIGNUM, decltype(&BN_clear_free)> secret(
        BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), BN_secure_new()), BN_clear_free);
    if (!group || !secret) throw CryptoError::fromQueue(kECFailure);
    // A P-256 private key lies between 1 and the group order minus 1. Zero would give the point at
    // infinity, which has no usable public key.
    if (BN_is_zero(secret.get()) || BN_cmp(secret.get(), EC_GROUP_get0_order(group.get())) >= 0)
        throw CryptoError(kInvalidPrivateKey);

    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> point(EC_POINT_new(group.get()), EC_POINT_free);
    Bytes publicKey(kPublicKeyBytes);
    // Multiplies the curve's generator by the scalar. The public half is computed here because the
    // import below is given both halves, and because the TLSPrivateKey keeps its raw bytes.
    if (!point || EC_POINT_mul(group.get(), point.get(), secret.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, publicKey.data(),
                           publicKey.size(), nullptr) != kPublicKeyBytes)
        throw CryptoError::fromQueue(kECFailure);

    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(),
                                                                            OSSL_PARAM_BLD_free);
    // The builder keeps pointers to the number and the key bytes, not copies, so `secret` and
    // `publicKey` must stay alive and unchanged until OSSL_PARAM_BLD_to_param has run.
    if (!builder ||
        OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_X9_62_prime256v1, 0) !=
            1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, secret.get()) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.data(),
                                         publicKey.size()) != 1)
        throw CryptoError::fromQueue(kECFailure);
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> parameters(OSSL_PARAM_BLD_to_param(builder.get()),
                                                                       OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!parameters || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, parameters.get()) != 1)
        throw CryptoError::fromQueue(kECFailure);
    // The shared pointer takes over the key. `publicKey` can be moved only now, after the import
    // has used it.
    return TLSPrivateKey(std::shared_ptr<EVP_PKEY>(key, OpenSSLDeleter{}), std::move(publicKey));
}

TLSPrivateKey deriveTLSPrivateKey(const PairingCredential& credential, TLSRole role) {
    Bytes info = bytesFromString(DerivationLabels::kLoopbackTLS);
    const auto word = roleWord(role);
    info.insert(info.end(), word.begin(), word.end());
    // The credential's ID is the salt, and the label followed by the role word is the info, so
    // server and client get different keys from one secret. The same inputs give the same scalar
    // each time; one outside the valid range is not retried, and fromScalar's exception passes on.
    Bytes scalar = hkdfSHA256(credential.secret(), bytesFromString(credential.id().toString()), info,
                              TLSPrivateKey::kScalarBytes);
    // The scalar is overwritten on both ways out, since freeing a buffer does not erase it.
    // OPENSSL_cleanse is used because a compiler may drop an ordinary write to memory that is
    // about to be freed.
    try {
        auto key = TLSPrivateKey::fromScalar(scalar);
        OPENSSL_cleanse(scalar.data(), scalar.size());
        return key;
    } catch (...) {
        OPENSSL_cleanse(scalar.data(), scalar.size());
        throw;
    }
}

TLSIdentity makeTLSIdentity(const PairingCredential& credential, TLSRole role, const platform::Clock& clock) {
    TLSPrivateKey key = deriveTLSPrivateKey(credential, role);
    // The signature covers exactly these bytes, so the same buffer goes into the certificate
    // below; building it again could give other times and a signature that no longer fits.
    const Bytes tbs = toBeSigned(key, role, clock);
    Bytes signatureBits = {0x00};
    const Bytes signature = sign(key, tbs);
    signatureBits.insert(signatureBits.end(), signature.begin(), signature.end());
    const Bytes signatureValue = derEncode(0x03, signatureBits);
    Bytes der = derEncode(0x30, concatenate({&tbs, &kSignatureAlgorithm, &signatureValue}));

    // d2i_X509 moves the pointer past what it has read, so it gets a separate cursor. Unless the
    // cursor ends at the last byte, something trails the certificate and the result is refused.
    const std::uint8_t* cursor = der.data();
    std::shared_ptr<X509> certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())),
                                      OpenSSLDeleter{});
    if (!certificate || cursor != der.data() + der.size()) {
        // The error thrown here does not carry OpenSSL's own, so the thread's queue is emptied; a
        // later OpenSSL call could otherwise be blamed for an old entry.
        ERR_clear_error();
        fail(ParleyError::credentialStorage);
    }
    // The certificate and the key must make one identity.
    if (X509_check_private_key(certificate.get(), key.handle()) != 1) {
        ERR_clear_error();
        fail(ParleyError::credentialStorage);
    }
    // `der` is moved last, once nothing reads from it; the parsed certificate does not point into
    // it.
    return TLSIdentity{std::move(key), std::move(certificate), std::move(der)};
}

Bytes derEncode(std::uint8_t tag, const Bytes& content) {
    const std::size_t length = content.size();
    // The longest form written below has two length bytes, which end at 65535.
    if (length > 0xFFFF) throw std::length_error("DER content over 65535 bytes");
    Bytes encoded = {tag};
    // DER demands the shortest length form: 5 is written as 05, 200 as 81 C8 and 300 as 82 01 2C.
    // Below 0x80 the byte is the length itself; from there on, the first byte tells how many
    // length bytes follow.
    if (length < 0x80) {
        encoded.push_back(static_cast<std::uint8_t>(length));
    } else if (length <= 0xFF) {
        encoded.insert(encoded.end(), {0x81, static_cast<std::uint8_t>(length)});
    } else {
        encoded.insert(encoded.end(), {0x82, static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length & 0xFF)});
    }
    encoded.insert(encoded.end(), content.begin(), content.end());
    return encoded;
}

}  // namespace wharfside::parley
