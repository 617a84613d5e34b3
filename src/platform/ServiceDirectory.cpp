/*
 * Defines the interface's one virtual function that is not pure.
 */
#include "ServiceDirectory.h"

namespace wharfside::platform {

ServiceDirectory::~ServiceDirectory() = default;

}  // namespace wharfside::platform
