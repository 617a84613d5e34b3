#include "ui/items/ConfigPreviewDebouncer.h"

namespace wharfside {

ConfigPreviewDebouncer::ConfigPreviewDebouncer(platform::Scheduler& scheduler, std::function<void()> deliver)
    : scheduler_(scheduler), deliver_(std::move(deliver)) {}

ConfigPreviewDebouncer::~ConfigPreviewDebouncer() {
    dropPending();
}

void ConfigPreviewDebouncer::changed() {
    pending_.cancel();
    // The task is cancelled before this object goes, so it may refer to it.
    pending_ = scheduler_.schedule(kDelay, [this] { deliver_(); });
}

void ConfigPreviewDebouncer::dropPending() {
    pending_.cancel();
}

}  // namespace wharfside
