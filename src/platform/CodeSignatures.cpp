/*
 * Defines the destructor of CodeSignatures, which adds no steps of its own.
 */
#include "CodeSignatures.h"

namespace wharfside::platform {

CodeSignatures::~CodeSignatures() = default;

}  // namespace wharfside::platform
