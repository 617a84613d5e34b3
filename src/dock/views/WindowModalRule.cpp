#include "dock/views/WindowModalRule.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace wharfside {

namespace {

QPointer<WindowModalRule>& installedModalRule() {
    static QPointer<WindowModalRule> rule;
    return rule;
}

}  // namespace

void WindowModalRule::install(QApplication& application) {
    if (installedModalRule()) return;
    auto* rule = new WindowModalRule(&application);
    installedModalRule() = rule;
    application.installEventFilter(rule);
}

bool WindowModalRule::isInstalled() {
    return !installedModalRule().isNull();
}

QWidget* WindowModalRule::ownerOf(QWidget* over) {
    if (over) return over->window();
    return QApplication::activeWindow();
}

namespace {

void makeWindowModal(QWidget& widget) {
    widget.setWindowModality(Qt::WindowModal);
    // A widget already marked modal does not pass the change on to a window it has made already.
    if (QWindow* window = widget.windowHandle()) window->setModality(Qt::WindowModal);
}

}  // namespace

void WindowModalRule::hold(QDialog& dialog) {
    makeWindowModal(dialog);
}

bool WindowModalRule::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes after the window was made and before it is mapped, which is when the
    // toolkit starts holding other windows by the window's modality.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget->windowModality() != Qt::ApplicationModal) return false;
    makeWindowModal(*widget);
    // One made without a parent stays above the window the user works in, and holds that one.
    QWindow* window = widget->windowHandle();
    if (window && !widget->parentWidget() && !window->transientParent())
        if (QWidget* owner = ownerOf(nullptr); owner && owner != widget && owner->windowHandle())
            window->setTransientParent(owner->windowHandle());
    return false;
}

}  // namespace wharfside
