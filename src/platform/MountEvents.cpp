/*
 * Defines the destructor out of line; it has nothing of its own to release.
 */
#include "MountEvents.h"

namespace wharfside::platform {

MountEvents::~MountEvents() = default;

}  // namespace wharfside::platform
