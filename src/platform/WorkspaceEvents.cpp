/*
 * Defines the signal class's defaulted destructor outside its header.
 */
#include "WorkspaceEvents.h"

namespace wharfside::platform {

WorkspaceEvents::~WorkspaceEvents() = default;

}  // namespace wharfside::platform
