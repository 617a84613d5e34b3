#pragma once

#include <iosfwd>
#include <string>

#include "platform/Bytes.h"
#include "platform/JsonCoding.h"
#include "platform/Uuid.h"

namespace wharfside::parley {

// The shared secret of one pairing. Both applications hold the same value; whoever holds it can
// compute both ends' TLS identities. Its text form never shows the contents, so a record or a
// failing test that prints one does not leak the secret.
class PairingCredential {
  public:
    static constexpr std::size_t kSecretBytes = 32;

    // Throws invalidInvitation unless the secret is 32 bytes long.
    PairingCredential(Uuid id, Bytes secret);
    // A new random id and 32 bytes of the system's random source; credentialStorage when the
    // source fails.
    static PairingCredential random();
    // Takes the values as they are; what reads from outside uses this and checks with validate().
    static PairingCredential unchecked(Uuid id, Bytes secret);

    // Throws invalidInvitation unless the secret is 32 bytes long.
    void validate() const;

    const Uuid& id() const { return id_; }
    const Bytes& secret() const { return secret_; }

    // "PairingCredential(<redacted>)", whatever the values.
    std::string description() const;

    friend bool operator==(const PairingCredential&, const PairingCredential&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PairingCredential& credential);

  private:
    struct Unchecked {};
    PairingCredential(Unchecked, Uuid id, Bytes secret) : id_(id), secret_(std::move(secret)) {}

    Uuid id_;
    Bytes secret_;
};

}  // namespace wharfside::parley

namespace wharfside {

// {"id": upper-case UUID text, "secret": standard Base64}. Reading does not check the secret's length.
template <>
struct Coder<parley::PairingCredential> {
    static parley::PairingCredential decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::PairingCredential& credential);
};

}  // namespace wharfside
