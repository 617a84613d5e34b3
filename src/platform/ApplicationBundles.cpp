/*
 * Defines the bundle interface's virtual destructor out of line.
 */
#include "ApplicationBundles.h"

namespace wharfside::platform {

ApplicationBundles::~ApplicationBundles() = default;

}  // namespace wharfside::platform
