/*
 * Opens icon pickers as independent top-level windows and remembers them through weak pointers. Qt
 * deletes a window after it is closed, which clears its pointer here.
 */
#include "dock/views/IconPicker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace wharfside {

void IconPickerWindows::present(IconPickerRequest request) {
    // The window lives on its own: closing it deletes it; nobody keeps it open.
    auto* window = new QWidget(
        nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Change Icon");
    window->resize(kWidth, kHeight);
    if (content_) {
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the content a child of the window, so it is deleted with it; a null
        // content leaves the window empty.
        if (QWidget* content = content_(request)) layout->addWidget(content);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Cleared pointers are dropped at each opening, so the list does not grow with closed pickers.
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    windows_.emplace_back(window);
}

std::vector<QWidget*> IconPickerWindows::openWindows() const {
    std::vector<QWidget*> open;
    // A closed window may be hidden but not yet deleted, hence both tests.
    for (const auto& window : windows_)
        if (window && window->isVisible()) open.push_back(window.data());
    return open;
}

}  // namespace wharfside
