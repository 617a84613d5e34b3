#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "dock/views/DockAlerts.h"

namespace wharfside {
namespace {

// Presses a key in whatever modal box is up next, as soon as it is.
void pressInNextAlert(int key) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    });
    timer->start();
}

TEST(QtDockAlertPresenter, ReturnAndEscapeOnADestructiveQuestionChooseCancel) {
    struct Case {
        const char* name;
        DockAlert alert;
        int key;
        int chosen;
    };
    const Case cases[] = {
        {"Return deletes nothing", DockAlert::destructive("Delete Dock", "Sure?", {"Delete"}), Qt::Key_Return,
         1},
        {"Enter deletes nothing", DockAlert::destructive("Delete Dock", "Sure?", {"Delete"}), Qt::Key_Enter,
         1},
        {"Escape cancels", DockAlert::destructive("Delete Dock", "Sure?", {"Delete"}), Qt::Key_Escape, 1},
        {"three buttons", DockAlert::destructive("File Already Exists", "?", {"Replace", "Keep Both"}),
         Qt::Key_Return, 2},
        {"an ordinary question keeps its first button", DockAlert{"Import?", "", {"Import", "Cancel"}},
         Qt::Key_Return, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDockAlertPresenter presenter;
        pressInNextAlert(c.key);
        EXPECT_EQ(presenter.runModal(c.alert), c.chosen);
    }
}

TEST(DockAlert, ADestructiveQuestionEndsWithCancelAndNamesItForBothKeys) {
    const DockAlert alert = DockAlert::destructive("Remove Dock?", "Gone for good.", {"Remove"});
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    EXPECT_EQ(alert.defaultButton, 1);
    EXPECT_EQ(alert.cancelButton, 1);
    EXPECT_EQ(alert.style, DockAlert::Style::warning);
}

}  // namespace
}  // namespace wharfside
