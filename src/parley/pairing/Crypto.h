#pragma once

#include <openssl/types.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Bytes.h"

namespace wharfside::parley {

// A failure inside OpenSSL, passed to the caller as the library reported it: the packed error code
// of its queue (ERR_get_error) and its text. The queue is emptied when one is made.
class CryptoError : public std::runtime_error {
  public:
    explicit CryptoError(unsigned long code);
    // The oldest error on this thread's queue; `fallback` when the queue is empty.
    static CryptoError fromQueue(unsigned long fallback);

    unsigned long code() const { return code_; }

  private:
    unsigned long code_;
};

// Owning handles of the OpenSSL objects the pairing layer passes around.
struct OpenSSLDeleter {
    void operator()(EVP_PKEY* key) const;
    void operator()(X509* certificate) const;
};
using PrivateKeyHandle = std::unique_ptr<EVP_PKEY, OpenSSLDeleter>;
using CertificateHandle = std::unique_ptr<X509, OpenSSLDeleter>;

// HKDF with SHA-256 (RFC 5869): `length` bytes of output keying material.
Bytes hkdfSHA256(const Bytes& inputKey, const Bytes& salt, const Bytes& info, std::size_t length);
// SHA-256 of the bytes.
Bytes sha256(const Bytes& data);

}  // namespace wharfside::parley
