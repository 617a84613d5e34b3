/*
 * Builds the responses to a request, turns caught failures into the error cases sent on the wire
 * and tests a message's size by encoding it.
 */
#include "parley/messaging/ParleyReplies.h"

#include "bridge/MCPHostError.h"
#include "parley/core/FrameCodec.h"

namespace wharfside::parley {

ParleyMessage successReply(const ParleyMessage& request, JSONValue result) {
    return ParleyMessage(ParleyMessage::Kind::response, request.id(), request.action(), std::move(result));
}

ParleyMessage errorReply(const ParleyMessage& request, ParleyError error) {
    return ParleyMessage(ParleyMessage::Kind::response, request.id(), request.action(), JSONValue::null(),
                         error);
}

ParleyError errorCodeOf(std::exception_ptr failure, ParleyError otherwise) {
    try {
        // Rethrowing is how the type behind the pointer is found, so the pointer must not be null.
        // An MCPHostError that has no Parley case ends like any other type, with the fallback.
        std::rethrow_exception(failure);
    } catch (const MCPHostError& error) {
        if (const auto code = parleyErrorOf(error)) return *code;
    } catch (...) {
    }
    return otherwise;
}

bool fitsInFrame(const ParleyMessage& message) {
    try {
        FrameCodec::encode(message);
        return true;
    } catch (...) {
        return false;
    }
}

std::shared_ptr<TimerSource> systemTimers() {
    // Not owned: the system source lives for the whole process.
    return std::shared_ptr<TimerSource>(std::shared_ptr<TimerSource>(), &TimerSource::system());
}

}  // namespace wharfside::parley
