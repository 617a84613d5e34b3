#pragma once

#include <string_view>

namespace wharfside::parley {

// The fixed ASCII labels of the pairing layer's key derivations. Every application that pairs with
// this one uses the same bytes, so a label never changes once released; a new scheme gets a new label.
namespace DerivationLabels {

// The info prefix of the loopback TLS role keys, followed directly by the role word ("server" or
// "client"). 23 bytes, ending with a space.
inline constexpr std::string_view kLoopbackTLS = "parley-loopback-tls-v1 ";
static_assert(kLoopbackTLS.size() == 23);

// The first transcript field of discoverable pairing, where the users compare a code.
inline constexpr std::string_view kDiscoverablePairing = "parley-discovered-pairing-v1";
static_assert(kDiscoverablePairing.size() == 28);

// The first transcript field of the connection handshake between two verified applications.
inline constexpr std::string_view kConnection = "parley-integration-connection-key-v1";
static_assert(kConnection.size() == 36);

// The HKDF info of an agreed pairing credential's secret, in both flows.
inline constexpr std::string_view kTLSCredential = "parley-tls-secret-v1";
static_assert(kTLSCredential.size() == 20);

// The HKDF info of the verification code the users compare.
inline constexpr std::string_view kVerification = "parley-verifycode-v1";
static_assert(kVerification.size() == 20);

}  // namespace DerivationLabels

}  // namespace wharfside::parley
