#pragma once

#include <QIcon>
#include <functional>
#include <optional>
#include <string>

#include "ui/settings/OnboardingView.h"
#include "ui/settings/WindowController.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The onboarding window: "Welcome to Wharfside v<version>", 600 x 700, fixed, holding the first-run
// page. Building it and closing it mark onboarding as seen ("hasSeenV4Onboarding"); after it closed,
// `onClosed` runs on a later turn of the main loop so the owner can let the controller go.
class OnboardingWindowController : public WindowController {
    Q_OBJECT

  public:
    static constexpr const char* kSeenKey = "hasSeenV4Onboarding";

    struct Collaborators {
        platform::UserDefaults& defaults;
        AppSettings& settings;
        platform::Applications& applications;
        std::optional<std::string> shortVersion;
        OnboardingLinks links;
        QIcon appIcon;
        std::function<void()> onClosed;
    };

    explicit OnboardingWindowController(Collaborators collaborators);

    OnboardingView* view() const { return view_; }

  private:
    platform::UserDefaults& defaults_;
    OnboardingView* view_;
};

}  // namespace wharfside
