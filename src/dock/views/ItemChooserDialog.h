#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "dock/items/ApplicationEntries.h"

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QTreeView;

namespace wharfside {

// Chooses applications, files and folders to add to a dock: the installed applications, narrowed
// by a filter, beside a file browser that starts in the home folder. Any number of either may be
// selected; the result lists the chosen applications' entry files first, then the chosen files.
class ItemChooserDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit ItemChooserDialog(const QString& title, std::vector<ApplicationEntry> applications,
                               QWidget* parent = nullptr);

    std::vector<std::string> chosenPaths() const;

    QLineEdit* filterField() const { return filter_; }
    QListWidget* applicationList() const { return applicationList_; }
    QTreeView* fileBrowser() const { return files_; }

  private:
    void showApplications();

    std::vector<ApplicationEntry> applications_;
    QLineEdit* filter_;
    QListWidget* applicationList_;
    QFileSystemModel* fileModel_;
    QTreeView* files_;
};

}  // namespace wharfside
