#pragma once

#include "platform/MountEvents.h"

namespace wharfside::platform {

// Mount table changes when a test says so.
class SimMountEvents final : public MountEvents {
  public:
    using MountEvents::MountEvents;

    void changeMounts() { emit mountsChanged(); }
};

}  // namespace wharfside::platform
