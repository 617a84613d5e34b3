#pragma once

#include <memory>

#include "platform/Pointer.h"

namespace wharfside::platform {

class X11PointerEvents;

// The pointer as the X server has it; off X, as Qt last saw it. While the shared poll or a crossing
// hands out a sample, it answers from that sample instead of asking the server again.
class X11Pointer final : public Pointer {
  public:
    X11Pointer();
    ~X11Pointer() override;
    Point location() const override;
    std::uint32_t pressedButtons() const override;
    // Made on first use, on the main thread's event loop.
    PointerEvents& events() const override;

  private:
    mutable std::unique_ptr<X11PointerEvents> events_;
};

}  // namespace wharfside::platform
