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

}  // namespace DerivationLabels

}  // namespace wharfside::parley
