#pragma once

#include "platform/WindowListChanges.h"

namespace wharfside::platform {

// Changes of the window lists when a test says so.
class SimWindowListChanges final : public WindowListChanges {
  public:
    using WindowListChanges::WindowListChanges;

    void changeList() { emit listChanged(); }
    void moveWindow() { emit windowMoved(); }
};

}  // namespace wharfside::platform
