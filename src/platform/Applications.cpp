#include "Applications.h"

namespace wharfside::platform {

Applications::~Applications() = default;

}  // namespace wharfside::platform
