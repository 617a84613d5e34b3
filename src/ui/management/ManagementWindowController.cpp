/*
 * Creates the management window once, in the constructor, and fills it with a single list view
 * that takes the whole area. Showing it again reuses that view, and showWindow only adds an
 * announcement before the base class does the showing.
 */
#include "ManagementWindowController.h"

#include <QVBoxLayout>

#include "model/DockNotifications.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/management/DockListView.h"

namespace wharfside {

namespace {

const platform::Log windowLog{"ManagementWindowController"};

}  // namespace

ManagementWindowController::ManagementWindowController(ManagementContext context)
    : ReservedSpaceAwareWindowController(
          makeTitledWindow("Wharfside Manager", QSize(kWindowSize.width, kWindowSize.height))),
      context_(std::move(context)) {
    window()->setObjectName("management.window");
    windowLog.info("🏁 Initializing management window");
    // The view is given the member, because the constructor's parameter has already been moved
    // from here.
    listView_ = new DockListView(context_);
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listView_);
    window()->setMinimumSize(kWindowSize.width, kWindowSize.height);
    windowLog.info("✅ Window initialized");
}

void ManagementWindowController::showWindow() {
    windowLog.info("🚀 Showing window");
    // Posted on each call, also when the window is already open, and before the base class shows
    // it.
    context_.notifications.post(DockNotifications::managementUIOpened);
    WindowController::showWindow();
}

}  // namespace wharfside
