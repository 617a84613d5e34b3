#pragma once

#include <optional>
#include <string_view>

#include "platform/RawEnum.h"

namespace wharfside {

class MCPHostError;

namespace parley {

// Every failure of the Parley library. The case name is the raw value and the "error" member of a
// response on the wire, so a consumer fails with exactly the case its provider raised. Failures
// carry no detail beyond the case.
enum class ParleyError {
    ambiguousProvider,
    credentialLocked,
    credentialOperationPending,
    credentialConfiguration,
    invalidFrame,
    invalidMessage,
    invalidInvitation,
    invitationExpired,
    disconnected,
    timedOut,
    busy,
    permissionDenied,
    pairingRequired,
    unsupportedVersion,
    unknownAction,
    eventOverflow,
    unavailable,
    credentialStorage,
};

// The fixed sentence the applications show for a case.
std::string_view errorDescription(ParleyError error);

// Parley failures are thrown as the project's typed error: its code is the case name and its
// message the case's sentence.
MCPHostError makeError(ParleyError error);
[[noreturn]] void fail(ParleyError error);
// The case a thrown error stands for; nothing when its code names no case.
std::optional<ParleyError> parleyErrorOf(const MCPHostError& error);

}  // namespace parley

template <>
struct EnumTraits<parley::ParleyError> {
    using E = parley::ParleyError;
    static constexpr std::string_view name = "ParleyError";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::ambiguousProvider, "ambiguousProvider"},
        {E::credentialLocked, "credentialLocked"},
        {E::credentialOperationPending, "credentialOperationPending"},
        {E::credentialConfiguration, "credentialConfiguration"},
        {E::invalidFrame, "invalidFrame"},
        {E::invalidMessage, "invalidMessage"},
        {E::invalidInvitation, "invalidInvitation"},
        {E::invitationExpired, "invitationExpired"},
        {E::disconnected, "disconnected"},
        {E::timedOut, "timedOut"},
        {E::busy, "busy"},
        {E::permissionDenied, "permissionDenied"},
        {E::pairingRequired, "pairingRequired"},
        {E::unsupportedVersion, "unsupportedVersion"},
        {E::unknownAction, "unknownAction"},
        {E::eventOverflow, "eventOverflow"},
        {E::unavailable, "unavailable"},
        {E::credentialStorage, "credentialStorage"},
    };
};

}  // namespace wharfside
