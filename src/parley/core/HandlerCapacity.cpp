#include "parley/core/HandlerCapacity.h"

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

HandlerCapacity& HandlerCapacity::shared() {
    static HandlerCapacity capacity;
    return capacity;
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
