#include "OnboardingWindowController.h"

#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace wharfside {

OnboardingWindowController::OnboardingWindowController(platform::UserDefaults& defaults,
                                                       std::optional<std::string> shortVersion,
                                                       std::function<void()> onClosed)
    : WindowController(makeTitledWindow(
          QString::fromStdString("Welcome to Wharfside v" + shortVersion.value_or("4.0")), QSize(600, 700))),
      defaults_(defaults) {
    window()->setFixedSize(600, 700);
    window()->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    defaults_.set(kSeenKey, true);
    connect(this, &WindowController::windowClosed, this, [this, onClosed = std::move(onClosed)] {
        defaults_.set(kSeenKey, true);
        if (onClosed) platform::MainQueue::async(onClosed);
    });
}

}  // namespace wharfside
