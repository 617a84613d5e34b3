/*
 * Ties each ParleyError case to the exception that carries it and to the English text that
 * describes it. fail throws what makeError builds, and parleyErrorOf recovers the case from a
 * caught exception, so code can throw by case and still branch on it later.
 */
#include "parley/core/ParleyError.h"

#include <string>

#include "bridge/MCPHostError.h"

namespace wharfside::parley {

// The views point at string literals, so they stay valid for the whole run.
std::string_view errorDescription(ParleyError error) {
    switch (error) {
        case ParleyError::ambiguousProvider:
            return "Multiple provider installations were found. Keep one registered installation before "
                   "reconnecting.";
        case ParleyError::credentialLocked:
            return "The desktop's keyring (Secret Service) is locked. Unlock it, then try again.";
        case ParleyError::credentialOperationPending:
            return "A keyring operation is unresolved. Do not repeat pairing or assume revocation "
                   "completed; reload after it finishes.";
        case ParleyError::credentialConfiguration:
            return "The program's identity or its keyring storage settings are invalid.";
        case ParleyError::invalidFrame:
            return "The peer sent an invalid or oversized frame.";
        case ParleyError::invalidMessage:
            return "The peer sent an invalid message.";
        case ParleyError::invalidInvitation:
            return "This pairing code is invalid.";
        case ParleyError::invitationExpired:
            return "This pairing code expired. Create a new one in the provider.";
        case ParleyError::disconnected:
            return "The connection closed. A pending action may already have completed.";
        case ParleyError::timedOut:
            return "The operation timed out. A pending action may already have completed.";
        case ParleyError::busy:
            return "The connection has reached its work limit.";
        case ParleyError::permissionDenied:
            return "This integration does not have permission.";
        case ParleyError::pairingRequired:
            return "Pair the apps before connecting.";
        case ParleyError::unsupportedVersion:
            return "The peer uses an unsupported Parley protocol version.";
        case ParleyError::unknownAction:
            return "The provider does not support this action.";
        case ParleyError::eventOverflow:
            return "Events were missed. Reconnect to obtain a fresh snapshot.";
        case ParleyError::unavailable:
            return "The provider is unavailable.";
        case ParleyError::credentialStorage:
            return "Credentials could not be accessed securely in the desktop's keyring (Secret Service).";
    }
    // Reached only by a value that is none of the cases above; its description is empty.
    return {};
}

MCPHostError makeError(ParleyError error) {
    // The code is the case's raw text, which parleyErrorOf turns back into the case; the message
    // is for people and is not read back.
    return MCPHostError(std::string(toRaw(error)), std::string(errorDescription(error)));
}

// Does not return. Callers such as bodyLength and decode put no return behind the call and rely on
// the throw to stop them.
void fail(ParleyError error) {
    throw makeError(error);
}

// Looks at the code alone, so the wording of a message can change without affecting it.
std::optional<ParleyError> parleyErrorOf(const MCPHostError& error) {
    return fromRaw<ParleyError>(error.code());
}

}  // namespace wharfside::parley
