#pragma once

#include "platform/Pointer.h"

namespace wharfside::platform {

// The pointer as the X server has it; off X, as Qt last saw it.
class X11Pointer final : public Pointer {
  public:
    Point location() const override;
    std::uint32_t pressedButtons() const override;
};

}  // namespace wharfside::platform
