/*
 * Creates, checks, prints and JSON-codes the secret shared by the two ends of a pairing. Values
 * read from JSON enter unchecked, so a wrong length surfaces only when validate runs, as
 * makeLoopbackTLSParameters does first.
 */
#include "parley/pairing/PairingCredential.h"

#include <sys/random.h>

#include <cerrno>
#include <ostream>

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

namespace {

constexpr std::string_view kRedacted = "PairingCredential(<redacted>)";

// Fills the whole buffer from the kernel's random source; false when it cannot.
bool fillRandom(Bytes& buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // The kernel may return fewer bytes than asked: after 20 of 32, the next round asks for 12
        // at offset 20. A call interrupted by a signal is simply repeated.
        const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

PairingCredential::PairingCredential(Uuid id, Bytes secret) : id_(id), secret_(std::move(secret)) {
    validate();
}

PairingCredential PairingCredential::unchecked(Uuid id, Bytes secret) {
    return PairingCredential(Unchecked{}, id, std::move(secret));
}

PairingCredential PairingCredential::random() {
    Bytes secret(kSecretBytes, 0);
    if (!fillRandom(secret)) fail(ParleyError::credentialStorage);
    // The length check can be skipped because the buffer was made with exactly kSecretBytes.
    return PairingCredential(Unchecked{}, Uuid::generate(), std::move(secret));
}

void PairingCredential::validate() const {
    if (secret_.size() != kSecretBytes) fail(ParleyError::invalidInvitation);
}

std::string PairingCredential::description() const {
    return std::string(kRedacted);
}

std::ostream& operator<<(std::ostream& out, const PairingCredential&) {
    return out << kRedacted;
}

}  // namespace wharfside::parley

namespace wharfside {

parley::PairingCredential Coder<parley::PairingCredential>::decode(JsonView value, const CodingPath& path) {
    const ObjectReader reader(value, path);
    // A 16-byte secret decodes without error here and fails later in validate with
    // invalidInvitation.
    return parley::PairingCredential::unchecked(reader.required<Uuid>("id"),
                                                reader.required<Bytes>("secret"));
}

// Unlike the printed form, this JSON carries the real secret, so it must not go into logs.
Json Coder<parley::PairingCredential>::encode(const parley::PairingCredential& credential) {
    return JsonObject().set("id", credential.id()).set("secret", credential.secret());
}

}  // namespace wharfside
