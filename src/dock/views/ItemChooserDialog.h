#pragma once

#include <QDialog>
#include <QModelIndex>
#include <filesystem>
#include <string>
#include <vector>

#include "dock/items/ApplicationEntries.h"

class QLineEdit;
class QListWidget;
class QTreeView;

namespace wharfside {

namespace platform {
class PathQuestions;
}

class PathBrowser;

// What the chooser offers: items to add, or one application to pick with a message above.
struct ItemChooserOptions {
    enum class Kind { itemsToAdd, oneApplication };
    Kind kind = Kind::itemsToAdd;
    QString message = {};
    QString prompt = "Add";
    // Where the file browser begins; the home folder when empty.
    std::filesystem::path start = {};
    // Where its folders are listed; the program's path questions when none.
    platform::PathQuestions* questions = nullptr;
};

// Chooses applications, files and folders to add to a dock: the installed applications, narrowed
// by a filter, beside a file browser that starts in the home folder, whose folders are listed where
// the disk is asked (one that does not answer says so in its row). Any number of either may be
// selected; the result lists the chosen applications' entry files first, then the chosen files.
// With `oneApplication` it offers only the applications, one at a time, under a message.
class ItemChooserDialog final : public QDialog {
    Q_OBJECT

  public:
    using Kind = ItemChooserOptions::Kind;
    using Options = ItemChooserOptions;

    explicit ItemChooserDialog(const QString& title, std::vector<ApplicationEntry> applications,
                               QWidget* parent = nullptr, Options options = {});

    std::vector<std::string> chosenPaths() const;

    QLineEdit* filterField() const { return filter_; }
    QListWidget* applicationList() const { return applicationList_; }
    QTreeView* fileBrowser() const;
    // The file browser's row of a path; invalid while the path is not listed.
    QModelIndex fileRow(const QString& path) const;

  private:
    void showApplications();

    std::vector<ApplicationEntry> applications_;
    QLineEdit* filter_;
    QListWidget* applicationList_;
    PathBrowser* files_;
};

}  // namespace wharfside
