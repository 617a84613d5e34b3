/*
 * Defines the update checker's destructor outside the header.
 */
#include "SoftwareUpdater.h"

namespace wharfside::platform {

SoftwareUpdater::~SoftwareUpdater() = default;

}  // namespace wharfside::platform
