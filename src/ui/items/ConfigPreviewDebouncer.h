#pragma once

#include <functional>

#include "platform/Scheduler.h"

namespace wharfside {

// Turns a burst of edits in a settings window into one live preview, delivered on the scheduler
// once `kDelay` seconds pass without a further edit. A preview still waiting can be dropped, as the
// windows do before they restore or save, so that it cannot reach the dock after them. Main thread.
class ConfigPreviewDebouncer {
  public:
    static constexpr double kDelay = 0.03;

    ConfigPreviewDebouncer(platform::Scheduler& scheduler, std::function<void()> deliver);
    ~ConfigPreviewDebouncer();
    ConfigPreviewDebouncer(const ConfigPreviewDebouncer&) = delete;
    ConfigPreviewDebouncer& operator=(const ConfigPreviewDebouncer&) = delete;

    // An edit: the waiting preview, if any, is replaced by one due `kDelay` from now.
    void changed();
    void dropPending();
    bool isPending() const { return pending_.isPending(); }

  private:
    platform::Scheduler& scheduler_;
    std::function<void()> deliver_;
    platform::Scheduler::Task pending_;
};

}  // namespace wharfside
