#include "OnboardingWindowController.h"

#include <QPointer>
#include <QVBoxLayout>

#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "ui/settings/AppVersionText.h"

namespace wharfside {

OnboardingWindowController::OnboardingWindowController(Collaborators c)
    : WindowController(makeTitledWindow(
          QString::fromStdString("Welcome to Wharfside " + onboardingVersionLabel(c.shortVersion)),
          QSize(600, 700))),
      defaults_(c.defaults) {
    window()->setObjectName("onboarding.window");
    window()->setFixedSize(600, 700);
    window()->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPointer<QWidget> window = this->window();
    view_ = new OnboardingView({c.settings, c.applications,
                                QString::fromStdString(onboardingVersionLabel(c.shortVersion)),
                                std::move(c.links), std::move(c.appIcon), [window] {
                                    if (window) window->close();
                                }});
    auto* layout = new QVBoxLayout(this->window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    defaults_.set(kSeenKey, true);
    connect(this, &WindowController::windowClosed, this, [this, onClosed = std::move(c.onClosed)] {
        defaults_.set(kSeenKey, true);
        if (onClosed) platform::MainQueue::async(onClosed);
    });
}

}  // namespace wharfside
