/*
 * Defines the destructor out of line; moc supplies the signals' bodies.
 */
#include "PowerEvents.h"

namespace wharfside::platform {

PowerEvents::~PowerEvents() = default;

}  // namespace wharfside::platform
