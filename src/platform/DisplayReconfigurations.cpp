/*
 * Defines the destructor out of line; moc generates the signal's body.
 */
#include "DisplayReconfigurations.h"

namespace wharfside::platform {

DisplayReconfigurations::~DisplayReconfigurations() = default;

}  // namespace wharfside::platform
