#include "parley/core/HandlerCapacity.h"

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

HandlerCapacity& HandlerCapacity::shared() {
    // Never destroyed: handler calls may still give their slot back while the process ends.
    static auto* capacity = new HandlerCapacity;
    return *capacity;
}

void HandlerCapacity::acquire() {
    std::lock_guard guard(lock_);
    if (retained_ >= kMaximumHandlers) fail(ParleyError::busy);
    ++retained_;
}

void HandlerCapacity::release() {
    std::lock_guard guard(lock_);
    if (retained_ > 0) --retained_;
}

std::int64_t HandlerCapacity::retained() const {
    std::lock_guard guard(lock_);
    return retained_;
}

}  // namespace wharfside::parley
