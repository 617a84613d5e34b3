#pragma once

#include "Date.h"

namespace wharfside::platform {

// The source of "now"; services take one so tests can fix the time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;

    static Clock& system();
};

}  // namespace wharfside::platform
