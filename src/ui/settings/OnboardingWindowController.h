#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/settings/WindowController.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The onboarding window: "Welcome to Wharfside v<version>", 600 x 700, fixed. Building it and
// closing it mark onboarding as seen ("hasSeenV4Onboarding"); after it closed, `onClosed` runs on a
// later turn of the main loop so the owner can let the controller go.
class OnboardingWindowController : public WindowController {
    Q_OBJECT

  public:
    static constexpr const char* kSeenKey = "hasSeenV4Onboarding";

    OnboardingWindowController(platform::UserDefaults& defaults, std::optional<std::string> shortVersion,
                               std::function<void()> onClosed);

  private:
    platform::UserDefaults& defaults_;
};

}  // namespace wharfside
