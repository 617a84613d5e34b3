/*
 * Checks the alert boxes a dock shows: which button a key chooses, how an alert is withdrawn, how
 * names are displayed and how many failures become one text. A modal alert blocks its caller in a
 * nested event loop, so the tests start a polling timer first and let it act on the box from
 * inside that loop. Alerts presented without blocking report through a callback instead, and
 * withdrawing them must not call it. The texts built for failed items are compared whole, without
 * a box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>

#include "dock/views/DockAlerts.h"
#include "dock/views/FailureAlert.h"

namespace wharfside {
namespace {

// Presses a key in whatever modal box is up next, as soon as it is.
void pressInNextAlert(int key) {
    // On the heap, since this function returns before the box is up; the timer deletes itself once
    // it has acted. For the same reason the callback captures by value.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Stopped before the keys go out, so that one call presses the key once, even if handling
        // it runs the event loop again.
        timer->stop();
        timer->deleteLater();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        // Keys go to the widget with the focus, as real ones would; the box itself stands in when
        // nothing has it.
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
        // The index of the chosen button in the alert's list.
        int chosen;
    };
    // The destructive alerts add Cancel after the buttons given, so with one button its index is 1
    // and with two it is 2. The last row has no such default, and Return takes index 0.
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
        // Has to be armed before runModal, which does not return until the box is answered.
        pressInNextAlert(c.key);
        EXPECT_EQ(presenter.runModal(c.alert), c.chosen);
    }
}

// An alert that no longer says what is true goes, unanswered; the others stay up.
TEST(QtDockAlertPresenter, WithdrawTakesDownTheAlertsOfItsMessageOnlyAndUnanswered) {
    QtDockAlertPresenter presenter;
    std::vector<int> answers;
    const auto answered = [&answers](int choice) { answers.push_back(choice); };
    presenter.present({"Dock Layout Too Large", "Part of it is left out.", {"OK"}}, answered);
    presenter.present({"Other", "Still true.", {"OK"}}, answered);
    const auto shown = [] {
        std::vector<std::string> texts;
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                texts.push_back(box->text().toStdString());
        // Qt promises no order for the top-level widgets, so the texts are sorted before they are
        // compared.
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    ASSERT_EQ(shown(), (std::vector<std::string>{"Dock Layout Too Large", "Other"}));
    presenter.withdraw("Dock Layout Too Large");
    // Carries out deletions put off with deleteLater. The box is then really gone, and a callback
    // fired by its destruction would show up in the answers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(), std::vector<std::string>{"Other"});
    EXPECT_TRUE(answers.empty());
}

TEST(DockAlert, ADestructiveQuestionEndsWithCancelAndNamesItForBothKeys) {
    const DockAlert alert = DockAlert::destructive("Remove Dock?", "Gone for good.", {"Remove"});
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    EXPECT_EQ(alert.defaultButton, 1);
    EXPECT_EQ(alert.cancelButton, 1);
    EXPECT_EQ(alert.style, DockAlert::Style::warning);
}

// A name that looks like markup is shown as the name it is, in the text and the informative text.
TEST(QtDockAlertPresenter, NamesThatLookLikeMarkupShowAsTheyAre) {
    QtDockAlertPresenter presenter;
    QString text, informative;
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Capturing the strings by reference is fine here, as runModal keeps this scope alive until
    // the box is closed. The timer pointer is copied.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        // Found by the object names Qt gives the labels inside its own message box.
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        auto* second = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        // Copied only from a label in plain text format. A label that could interpret markup
        // leaves the string empty, and the comparison below fails.
        if (label && label->textFormat() == Qt::PlainText) text = label->text();
        if (second && second->textFormat() == Qt::PlainText) informative = second->text();
        box->reject();
    });
    timer->start();
    presenter.runModal(
        {"<b>bold</b>", "'<a href=\"https://example.com\">x</a>.txt' could not be moved.", {"OK"}});
    EXPECT_EQ(text, "<b>bold</b>");
    EXPECT_EQ(informative, "'<a href=\"https://example.com\">x</a>.txt' could not be moved.");
}

// However many items an action failed for, one alert: how many, the first few names, each reason
// once (the most frequent first), with names and reasons escaped.
TEST(FailureAlert, OneAlertCountsTheItemsNamesTheFirstFewAndGivesEachReasonOnce) {
    const std::string denied = "Permission denied", full = "No space left on device";
    std::vector<ItemFailure> thousand;
    // Indices divisible by three get the first reason, 334 of them, and the other 666 the second.
    // The second must therefore be listed first, although f0.txt meets the other one earlier.
    for (int i = 0; i < 1000; ++i)
        thousand.push_back({"f" + std::to_string(i) + ".txt", i % 3 == 0 ? denied : full});
    // Control and direction characters appear as escapes, and a backslash in a name is doubled so
    // that it cannot pass for one. Five names are given: 1000 items leave 995 more, 7 leave 2. In
    // the last row "two" occurs twice and leads, the rest follow in order of first appearance, and
    // after four reasons the remaining two are merely counted.
    const struct {
        const char* name;
        std::vector<ItemFailure> failures;
        std::string text;
    } cases[] = {
        {"one",
         {{"photo\xe2\x80\xaegpj.sh", denied}},
         "'photo\\u202egpj.sh' could not be moved to the trash.\n\n" + denied},
        {"three, one reason",
         {{"a\nb", full}, {"c", full}, {"back\\nslash", full}},
         "3 items could not be moved to the trash: 'a\\nb', 'c', 'back\\\\nslash'.\n\n" + full},
        {"a thousand, two reasons", thousand,
         "1000 items could not be moved to the trash: 'f0.txt', 'f1.txt', 'f2.txt', 'f3.txt', 'f4.txt' and "
         "995 more.\n\n" +
             full + "\n" + denied},
        {"more reasons than are told",
         {{"a", "one"},
          {"b", "two"},
          {"c", "three"},
          {"d", "two"},
          {"e", "four"},
          {"f", "five\nlines"},
          {"g", "six"}},
         "7 items could not be moved to the trash: 'a', 'b', 'c', 'd', 'e' and 2 "
         "more.\n\ntwo\none\nthree\nfour\n"
         "and 2 other reasons"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DockAlert alert =
            failureAlert("Cannot Move to Trash", "could not be moved to the trash", c.failures);
        EXPECT_EQ(alert.message, "Cannot Move to Trash");
        EXPECT_EQ(alert.informativeText, c.text);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    }
}

}  // namespace
}  // namespace wharfside
