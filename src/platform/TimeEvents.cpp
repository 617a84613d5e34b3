/*
 * Defines the destructor out of line; it adds no cleanup to QObject's own.
 */
#include "TimeEvents.h"

namespace wharfside::platform {

TimeEvents::~TimeEvents() = default;

}  // namespace wharfside::platform
