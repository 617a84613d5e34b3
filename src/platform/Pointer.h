#pragma once

#include <cstdint>

#include "platform/Geometry.h"

namespace wharfside::platform {

// The bits of pressedButtons(), one for each button held down.
inline constexpr std::uint32_t kLeftMouseButton = 1u << 0;
inline constexpr std::uint32_t kRightMouseButton = 1u << 1;
inline constexpr std::uint32_t kMiddleMouseButton = 1u << 2;

class PointerEvents;

// The pointer wherever it is on the desktop, not only over our windows.
class Pointer {
  public:
    virtual ~Pointer();
    // Global, y up.
    virtual Point location() const = 0;
    virtual std::uint32_t pressedButtons() const = 0;
    // The pointer's crossings of our windows and the shared poll.
    virtual PointerEvents& events() const = 0;
};

}  // namespace wharfside::platform
