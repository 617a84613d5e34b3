/*
 * Defines the signal class's defaulted destructor outside its header.
 */
#include "WindowListChanges.h"

namespace wharfside::platform {

WindowListChanges::~WindowListChanges() = default;

}  // namespace wharfside::platform
