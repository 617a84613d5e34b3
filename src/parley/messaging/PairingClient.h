#pragma once

#include <memory>
#include <stop_token>

#include "parley/core/Deadline.h"
#include "parley/messaging/ParleyReplies.h"
#include "parley/pairing/PairingInvitation.h"
#include "parley/pairing/PairingRecord.h"
#include "platform/Clock.h"

namespace wharfside::parley {

// The consumer's half of invitation-code pairing (PairingHost is the provider's).
namespace PairingClient {

// Connects to the invitation's port with its credential, asks once (120 s) and returns the checked
// record. invitationExpired without opening anything when the offer is over; the connection's and
// the request's failures, a refusal's case, the record's reading and check errors; invalidMessage
// when the record names another provider or carries the invitation's own credential id. The client
// is ended and closed in every case once it connected.
PairingRecord pair(const PairingInvitation& invitation, std::stop_token cancellation = {},
                   std::shared_ptr<TimerSource> timers = systemTimers(),
                   const platform::Clock& clock = platform::Clock::system());

}  // namespace PairingClient

}  // namespace wharfside::parley
