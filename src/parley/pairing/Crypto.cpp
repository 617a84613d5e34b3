/*
 * Wraps the OpenSSL calls of the pairing layer: HKDF, SHA-256, release of keys and certificates,
 * and errors. A failing call throws CryptoError::fromQueue, which takes the code from the thread's
 * error queue, so it must run before another OpenSSL call can change that queue.
 */
#include "parley/pairing/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/x509.h>

namespace wharfside::parley {

namespace {

std::string errorText(unsigned long code) {
    char text[256];
    // The _n form cuts the text to the buffer and ends it with a NUL, and it shares no static
    // buffer between threads.
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

CryptoError::CryptoError(unsigned long code) : std::runtime_error(errorText(code)), code_(code) {}

CryptoError CryptoError::fromQueue(unsigned long fallback) {
    // ERR_get_error removes only the oldest entry; the rest are cleared so that a later failure is
    // not reported with a stale code.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    return CryptoError(code != 0 ? code : fallback);
}

void OpenSSLDeleter::operator()(EVP_PKEY* key) const {
    EVP_PKEY_free(key);
}

void OpenSSLDeleter::operator()(X509* certificate) const {
    X509_free(certificate);
}

Bytes hkdfSHA256(const Bytes& inputKey, const Bytes& salt, const Bytes& info, std::size_t length) {
    const auto fallback = ERR_PACK(ERR_LIB_EVP, 0, ERR_R_EVP_LIB);
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr),
                                                          EVP_KDF_free);
    if (!kdf) throw CryptoError::fromQueue(fallback);
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()),
                                                                      EVP_KDF_CTX_free);
    if (!context) throw CryptoError::fromQueue(fallback);

    // OSSL_PARAM takes non-const pointers; nothing is written through them.
    char digest[] = "SHA256";
    auto* key = const_cast<std::uint8_t*>(inputKey.data());
    auto* saltBytes = const_cast<std::uint8_t*>(salt.data());
    auto* infoBytes = const_cast<std::uint8_t*>(info.data());
    // A length of 0 for the digest name makes OpenSSL measure the string itself. The array refers
    // to the callers' buffers without copying, so they must live until the derive call returns.
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key, inputKey.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltBytes, salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoBytes, info.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes output(length);
    // HKDF with SHA-256 yields at most 255 * 32 = 8160 bytes; a longer request fails here.
    if (EVP_KDF_derive(context.get(), output.data(), output.size(), parameters) != 1)
        throw CryptoError::fromQueue(fallback);
    return output;
}

Bytes sha256(const Bytes& data) {
    Bytes digest(32);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
        throw CryptoError::fromQueue(ERR_PACK(ERR_LIB_EVP, 0, ERR_R_EVP_LIB));
    return digest;
}

}  // namespace wharfside::parley
