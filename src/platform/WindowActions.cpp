/*
 * Defines the abstract interface's defaulted virtual destructor outside its header.
 */
#include "platform/WindowActions.h"

namespace wharfside::platform {

WindowActions::~WindowActions() = default;

}  // namespace wharfside::platform
