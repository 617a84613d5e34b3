/*
 * Turns the docks' alerts into Qt message boxes and their path questions into file choosers. Both
 * ways of showing an alert build the box with the same helpers and report the answer as an index
 * into the alert's button list. A blocking alert lives on the stack, while a non-blocking one
 * deletes itself on closing and is tracked by a guarded pointer. Taking such a box down from the
 * program first cuts its finished signal, so that the callback is not run.
 */
#include "dock/views/DockAlerts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "dock/views/PathChooser.h"

namespace wharfside {

namespace {

// Where an item is found again (its file or folder), or where copies go: anything may be chosen.
const PathChoice& kLocationChoice =
    PathChoices::add({"location", "Choose", "Choose", PathChoice::Mode::openItem});
// What to add to a dock.
const PathChoice& kItemsChoice = PathChoices::add({"dockItems", "Add", "Add", PathChoice::Mode::itemsToAdd});

}  // namespace

// The index is taken after "Cancel" is appended and before the list is moved away: with one action
// the list has two buttons and both key choices are 1.
DockAlert DockAlert::destructive(std::string message, std::string informativeText,
                                 std::vector<std::string> actions) {
    actions.emplace_back("Cancel");
    const int cancel = static_cast<int>(actions.size()) - 1;
    return {
        std::move(message), std::move(informativeText), std::move(actions), Style::warning, cancel, cancel};
}

namespace {

// A message box of the alert; its buttons in order.
std::vector<QPushButton*> fill(QMessageBox& box, const DockAlert& alert) {
    // Comes before the label lookup below, because Qt creates the informative label when it gets a
    // text; with an empty text there is none, hence the null check.
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // Texts quote names from outside: "<b>" in a file's name is the name, never markup or a link.
    box.setTextFormat(Qt::PlainText);
    if (auto* informative = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
        informative->setTextFormat(Qt::PlainText);
    // Changing window flags hides a widget that is already visible, so this helper has to run
    // before the box is shown.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (alert.defaultButton >= 0 && alert.defaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<std::size_t>(alert.defaultButton)]);
    if (alert.cancelButton >= 0 && alert.cancelButton < static_cast<int>(buttons.size()))
        box.setEscapeButton(buttons[static_cast<std::size_t>(alert.cancelButton)]);
    return buttons;
}

QMessageBox::Icon iconOf(const DockAlert& alert) {
    return alert.style == DockAlert::Style::critical        ? QMessageBox::Critical
           : alert.style == DockAlert::Style::informational ? QMessageBox::Information
                                                            : QMessageBox::Warning;
}

// Compares pointers rather than roles, as the buttons all share one role. The box owns the
// buttons, so it must still be alive here.
int chosen(const QMessageBox& box, const std::vector<QPushButton*>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

int QtDockAlertPresenter::runModal(const DockAlert& alert) {
    QMessageBox box(iconOf(alert), QString::fromStdString(alert.message),
                    QString::fromStdString(alert.message));
    const auto buttons = fill(box, alert);
    box.activateWindow();
    box.exec();
    return chosen(box, buttons);
}

QtDockAlertPresenter::~QtDockAlertPresenter() {
    // Past the application object no widget may be touched; those still up went as it quit.
    if (!QCoreApplication::instance()) return;
    for (const auto& box : presented_)
        if (box) {
            QObject::disconnect(box, nullptr, nullptr, nullptr);
            delete box.data();
        }
}

// The message serves as title and as text; withdraw() later finds the box by that text.
void QtDockAlertPresenter::present(const DockAlert& alert, std::function<void(int)> answered) {
    auto* box = new QMessageBox(iconOf(alert), QString::fromStdString(alert.message),
                                QString::fromStdString(alert.message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box holds every window of the program by default.
    box->setWindowModality(Qt::NonModal);
    auto buttons = fill(*box, alert);
    // With the box as context the connection ends with it, so the captured button pointers are not
    // used after their owner is gone.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons = std::move(buttons), answered = std::move(answered)] {
                         if (answered) answered(chosen(*box, buttons));
                     });
    // One still up when the program quits goes unanswered with the windows, not after them.
    if (auto* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, box, [box] {
            QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
            box->deleteLater();
        });
    // Drops the entries of boxes deleted since, which keeps the list from growing with each alert.
    std::erase_if(presented_, [](const QPointer<QMessageBox>& shown) { return shown.isNull(); });
    presented_.emplace_back(box);
    box->show();
    box->raise();
    box->activateWindow();
}

void QtDockAlertPresenter::withdraw(const std::string& message) {
    const QString text = QString::fromStdString(message);
    for (const auto& box : presented_)
        if (box && box->text() == text) {
            // Closing a dialog emits finished, which would call the callback with an answer nobody
            // gave; the signal is therefore cut first.
            QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
            box->close();
        }
    std::erase_if(presented_, [](const QPointer<QMessageBox>& shown) { return shown.isNull(); });
}

std::optional<std::string> QtDockAlertPresenter::chooseLocation(const std::string& title,
                                                                const std::string& prompt) {
    // A copy takes the caller's wording; the shared choice stays as it was for the next call.
    PathChoice choice = kLocationChoice;
    choice.title = title;
    choice.prompt = prompt;
    const auto chosen = choosePaths(nullptr, choice);
    if (chosen.empty()) return std::nullopt;
    return chosen.front().string();
}

std::vector<std::string> QtDockAlertPresenter::chooseItems(const std::string& title) {
    PathChoice choice = kItemsChoice;
    choice.title = title;
    std::vector<std::string> chosen;
    for (const auto& path : choosePaths(nullptr, choice)) chosen.push_back(path.string());
    return chosen;
}

}  // namespace wharfside
