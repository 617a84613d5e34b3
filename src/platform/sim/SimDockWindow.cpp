/*
 * Windows made by the factory are entered in a shared list of raw pointers and take themselves out
 * through a callback from their destructor. A window's widget is created lazily, with the title
 * kept until then.
 */
#include "SimDockWindow.h"

#include <algorithm>

namespace wharfside::platform {

SimDockWindow::~SimDockWindow() {
    if (onDestroyed_) onDestroyed_(this);
}

QWidget* SimDockWindow::widget() {
    if (!widget_) {
        widget_ = std::make_unique<QWidget>();
        widget_->setWindowTitle(QString::fromStdString(title_));
    }
    return widget_.get();
}

void SimDockWindow::setTitle(const std::string& title) {
    title_ = title;
    if (widget_) widget_->setWindowTitle(QString::fromStdString(title_));
}

std::unique_ptr<DockWindow> SimDockWindowFactory::create(const std::string& title) {
    // A window may outlive its factory; then there is no list to leave.
    std::weak_ptr<std::vector<SimDockWindow*>> list = windows_;
    auto window = std::make_unique<SimDockWindow>(title, [list](SimDockWindow* gone) {
        if (auto windows = list.lock()) std::erase(*windows, gone);
    });
    windows_->push_back(window.get());
    return window;
}

std::vector<SimDockWindow*> SimDockWindowFactory::windows() const {
    // Returns a copy, so a list fetched earlier keeps a dangling pointer once one of its windows
    // is destroyed.
    return *windows_;
}

}  // namespace wharfside::platform
