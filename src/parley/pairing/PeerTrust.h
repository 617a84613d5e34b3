#pragma once

#include <openssl/x509.h>

#include "platform/Bytes.h"

namespace wharfside::parley {

// Whether a TLS peer presented the one certificate its pairing predicts: the chain holds exactly one
// certificate, its 65-byte uncompressed P-256 key equals `pinnedKey`, and it verifies as its own and
// only anchor (signature and dates against the current time; nothing is fetched, no other anchor is
// consulted). `chain` is the peer's chain as sent, leaf first; it may be null. Never throws; with the
// transport diagnostics on, a refusal records one "trust rejected ..." line.
bool evaluatePeerTrust(const STACK_OF(X509) * chain, const Bytes& pinnedKey);

}  // namespace wharfside::parley
