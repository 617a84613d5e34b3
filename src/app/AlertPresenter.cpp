/*
 * Shows an Alert in a Qt message box, blocks until it closes and turns the clicked button back
 * into its position in the list.
 */
#include "AlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace wharfside {

int MessageBoxAlertPresenter::runModal(const Alert& alert) {
    QMessageBox box;
    switch (alert.style) {
        case Alert::Style::informational:
            box.setIcon(QMessageBox::Information);
            break;
        case Alert::Style::warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Alert::Style::critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    box.setWindowTitle("Wharfside");
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // An alert without buttons still gets one, and clicking it returns 0.
    const auto buttonTitles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < buttonTitles.size(); ++i) {
        // The last button also answers Escape; the first is the default.
        const auto role =
            i == 0 ? QMessageBox::AcceptRole
                   : (i + 1 == buttonTitles.size() ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        auto* button = box.addButton(QString::fromStdString(buttonTitles[i]), role);
        if (i == 0) box.setDefaultButton(button);
        buttons.push_back(button);
    }
    box.exec();
    // Buttons are matched by pointer, so two with the same title stay distinct. With "Download"
    // and "Maybe Later", Escape picks the second and gives 1.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    // The box closed without a click on one of the buttons added above.
    return -1;
}

}  // namespace wharfside
