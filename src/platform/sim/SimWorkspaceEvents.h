#pragma once

#include "platform/WorkspaceEvents.h"

namespace wharfside::platform {

// Workspace switches when a test says so.
class SimWorkspaceEvents final : public WorkspaceEvents {
  public:
    using WorkspaceEvents::WorkspaceEvents;

    void switchWorkspace() { emit activeWorkspaceChanged(); }
};

}  // namespace wharfside::platform
