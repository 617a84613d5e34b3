#pragma once

#include "platform/Pointer.h"

namespace wharfside::platform {

class SimPointer final : public Pointer {
  public:
    Point location() const override { return location_; }
    std::uint32_t pressedButtons() const override { return buttons_; }

    void moveTo(Point location) { location_ = location; }
    void setPressedButtons(std::uint32_t buttons) { buttons_ = buttons; }

  private:
    Point location_;
    std::uint32_t buttons_ = 0;
};

}  // namespace wharfside::platform
