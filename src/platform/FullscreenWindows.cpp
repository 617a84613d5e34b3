/*
 * Defines the interface's virtual destructor out of line, apart from its header.
 */
#include "FullscreenWindows.h"

namespace wharfside::platform {

FullscreenWindows::~FullscreenWindows() = default;

}  // namespace wharfside::platform
