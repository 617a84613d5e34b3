#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "../model/ModelTestSupport.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WindowList.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimLoginItems.h"

namespace wharfside::testing {

// Application settings of their own (defaults file, login items, system dock), test time and an
// Accessibility stand-in that starts untrusted.
struct SettingsWorld {
    AppSettings& make() {
        if (!settings)
            settings = std::make_unique<AppSettings>(
                AppSettings::Collaborators{defaults, notifications, {}, nativeDock, loginItems});
        return *settings;
    }

    TempFolder temp;
    platform::UserDefaults defaults{temp / "defaults.json"};
    platform::NotificationCenter notifications;
    platform::sim::RecordingSystemDock dock{temp / "com.apple.dock.json"};
    NativeDockManager nativeDock{defaults, dock, dock};
    platform::SimLoginItems loginItems;
    platform::sim::ManualScheduler scheduler;
    platform::SimAccessibilityManager accessibility;
    std::unique_ptr<AppSettings> settings;
};

// A left click at a point of `top` (its coordinates), delivered to the widget the window system
// would give it: the deepest child there that takes mouse events.
inline void clickAt(QWidget& top, QPoint at) {
    QWidget* target = top.childAt(at);
    if (!target) target = &top;
    const QPointF local = target->mapFrom(&top, QPointF(at));
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// A click in the middle of the widget.
inline void click(QWidget& widget) {
    clickAt(widget, widget.rect().center());
}

// A window of the window manager's list.
inline platform::ListedWindow listed(platform::WindowHandle handle, std::optional<int> pid = std::nullopt,
                                     platform::WindowType type = platform::WindowType::normal) {
    platform::ListedWindow window;
    window.window = handle;
    window.pid = pid;
    window.type = type;
    return window;
}

// Shown within its window: not hidden itself nor by a parent up to the page.
inline bool shownIn(const QWidget* widget, const QWidget& top) {
    return widget && widget->isVisibleTo(&top);
}

}  // namespace wharfside::testing
