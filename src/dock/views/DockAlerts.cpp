#include "dock/views/DockAlerts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "dock/views/ItemChooserDialog.h"

namespace wharfside {

namespace {

// Qt's own dialog cannot return a folder while it lists files; this one accepts whatever is
// selected, files and folders alike, instead of entering a selected folder.
class FilesAndFoldersDialog final : public QFileDialog {
  public:
    FilesAndFoldersDialog(const QString& title, bool multiple) {
        setWindowTitle(title);
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        setDirectory(QDir::home());
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }

  protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && std::all_of(chosen.begin(), chosen.end(),
                                             [](const QString& path) { return QFileInfo::exists(path); }))
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

}  // namespace

DockAlert DockAlert::destructive(std::string message, std::string informativeText,
                                 std::vector<std::string> actions) {
    actions.emplace_back("Cancel");
    const int cancel = static_cast<int>(actions.size()) - 1;
    return {
        std::move(message), std::move(informativeText), std::move(actions), Style::warning, cancel, cancel};
}

int QtDockAlertPresenter::runModal(const DockAlert& alert) {
    const auto icon = alert.style == DockAlert::Style::critical        ? QMessageBox::Critical
                      : alert.style == DockAlert::Style::informational ? QMessageBox::Information
                                                                       : QMessageBox::Warning;
    QMessageBox box(icon, QString::fromStdString(alert.message), QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // Texts quote names from outside: "<b>" in a file's name is the name, never markup or a link.
    box.setTextFormat(Qt::PlainText);
    if (auto* informative = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
        informative->setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (alert.defaultButton >= 0 && alert.defaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<std::size_t>(alert.defaultButton)]);
    if (alert.cancelButton >= 0 && alert.cancelButton < static_cast<int>(buttons.size()))
        box.setEscapeButton(buttons[static_cast<std::size_t>(alert.cancelButton)]);
    box.activateWindow();
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> QtDockAlertPresenter::chooseLocation(const std::string& title,
                                                                const std::string& prompt) {
    FilesAndFoldersDialog dialog(QString::fromStdString(title), false);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::vector<std::string> QtDockAlertPresenter::chooseItems(const std::string& title) {
    ItemChooserDialog dialog(QString::fromStdString(title), installedApplications());
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.chosenPaths();
}

}  // namespace wharfside
