/*
 * Creates the fixed-size About window, fills it with an AboutView and gives that view a callback
 * that closes the window.
 */
#include "AboutWindowController.h"

#include <QVBoxLayout>

namespace wharfside {

AboutWindowController::AboutWindowController(AppSettings& settings,
                                             platform::AccessibilityManager& accessibility,
                                             platform::Scheduler& scheduler,
                                             std::optional<VersionEntries> version)
    : WindowController(makeTitledWindow("About Wharfside", QSize(380, 350))) {
    window()->setObjectName("about.window");
    window()->setFixedSize(380, 350);
    window()->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    view_ = new AboutView(
        {settings, accessibility, scheduler, std::move(version), [this] { window()->close(); }});
    // The layout makes the window the view's parent, so the view is deleted with it and needs no
    // delete here.
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

}  // namespace wharfside
