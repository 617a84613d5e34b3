/*
 * Anchors the abstract pointer interface with its out-of-line virtual destructor.
 */
#include "Pointer.h"

namespace wharfside::platform {

Pointer::~Pointer() = default;

}  // namespace wharfside::platform
