#pragma once

#include <functional>
#include <string>

#include "app/AppServices.h"
#include "platform/Scheduler.h"

namespace wharfside {

// The post-launch schedule: validation passes at 0.3, 0.8, 1.6 and 2.4 s, then, 0.05 s after the
// last, the end of the start-up deferral. Once per run. Stands in for the position validation
// service until that service is there; its passes then do the checking.
class PostLaunchRevealSchedule final : public PostLaunchValidation {
  public:
    static constexpr double kPassDelays[] = {0.3, 0.8, 1.6, 2.4};

    // `pass` gets the reason ("post-launch 0.3s"); `reveal` ends the deferral.
    PostLaunchRevealSchedule(platform::Scheduler& scheduler, std::function<void(const std::string&)> pass,
                             std::function<void()> reveal)
        : scheduler_(scheduler), pass_(std::move(pass)), reveal_(std::move(reveal)) {}

    void schedulePostLaunchValidation() override;

  private:
    platform::Scheduler& scheduler_;
    std::function<void(const std::string&)> pass_;
    std::function<void()> reveal_;
    bool hasScheduled_ = false;
};

}  // namespace wharfside
