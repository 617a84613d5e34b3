/*
 * Restores a window's stored geometry once, then watches its events through a filter and stores
 * the geometry again as it changes.
 */
#include "controls/WindowFrameAutosave.h"

#include <QEvent>

#include "platform/Bytes.h"
#include "platform/UserDefaults.h"

namespace wharfside {

WindowFrameAutosave::WindowFrameAutosave(QWidget& window, platform::UserDefaults& defaults, std::string name)
    : QObject(&window), window_(&window), defaults_(defaults), name_(std::move(name)) {
    if (const auto saved = defaults_.data(name_))
        window.restoreGeometry(
            QByteArray(reinterpret_cast<const char*>(saved->data()), qsizetype(saved->size())));
    // Installed after the restore, so the events restoring sends at once do not pass through the
    // filter and write the frame back.
    window.installEventFilter(this);
}

void WindowFrameAutosave::save() {
    const QByteArray state = window_->saveGeometry();
    Bytes bytes(state.begin(), state.end());
    // A missing entry also differs from the bytes and is written; an unchanged frame costs no
    // write.
    if (defaults_.data(name_) != bytes) defaults_.setData(name_, bytes);
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && window_->isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close))
        save();
    return QObject::eventFilter(watched, event);
}

}  // namespace wharfside
