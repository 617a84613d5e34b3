#pragma once

#include <exception>
#include <memory>

#include "parley/core/Deadline.h"
#include "parley/core/ParleyMessage.h"

namespace wharfside::parley {

// The response to `request` that carries `result`.
ParleyMessage successReply(const ParleyMessage& request, JSONValue result);
// The response to `request` that fails with `error`; its payload is null.
ParleyMessage errorReply(const ParleyMessage& request, ParleyError error);
// The case a failure stands for on the wire: its own for a ParleyError, `otherwise` for anything else
// (a decoding error, a contract diagnostic, a cancellation, the application's own errors).
ParleyError errorCodeOf(std::exception_ptr failure, ParleyError otherwise = ParleyError::invalidMessage);
// Whether the message makes a valid frame of at most 65536 bytes.
bool fitsInFrame(const ParleyMessage& message);
// The process's timer thread, for owners that share their timers with threads they start.
std::shared_ptr<TimerSource> systemTimers();

}  // namespace wharfside::parley
