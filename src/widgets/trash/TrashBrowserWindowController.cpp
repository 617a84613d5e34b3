/*
 * Builds the browser window around one view model, which the view shares by reference, and leaves
 * it hidden until showWindow. Each showWindow brings the same window forward and starts a new
 * load, so it may first appear with the previous list.
 */
#include "widgets/trash/TrashBrowserWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/WindowFrameAutosave.h"
#include "platform/Log.h"
#include "widgets/trash/TrashBrowserView.h"
#include "widgets/trash/TrashBrowserViewModel.h"

namespace wharfside {

namespace {

void trashBrowserWindowLine(const char* text) {
    platform::writeConsoleLine(std::string("[TrashBrowserWindowController] ") + text);
}

}  // namespace

TrashBrowserWindowController::TrashBrowserWindowController(TrashFileManager* fileManager,
                                                           TrashMetadataService* metadataService,
                                                           platform::UserDefaults& defaults)
    : viewModel_(std::make_unique<TrashBrowserViewModel>(fileManager, metadataService)) {
    window_ = new QWidget(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window_->setWindowTitle("Wharfside Trash");
    window_->setMinimumSize(600, 400);
    window_->resize(800, 600);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new TrashBrowserView(*viewModel_, window_);
    layout->addWidget(view_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_->size());
        // On an available area of 1920 x 1040 at the origin, the 800 x 600 window lands at about
        // 560, 220.
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    // A kept frame takes the place of the centred one.
    new WindowFrameAutosave(*window_, defaults, "TrashBrowserWindow");
    trashBrowserWindowLine("Window initialized");
}

TrashBrowserWindowController::~TrashBrowserWindowController() {
    // The window has no Qt parent to delete it. Its view goes with it here, while the view model,
    // a member destroyed only after this body, still exists.
    delete window_;
}

void TrashBrowserWindowController::showWindow() {
    trashBrowserWindowLine("Showing window");
    window_->show();
    window_->raise();
    window_->activateWindow();
    trashBrowserWindowLine("Refreshing file list");
    viewModel_->loadFiles();
}

}  // namespace wharfside
