#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "widgets/trash/TrashMetadata.h"

class QLabel;
class QMenu;
class QMessageBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace wharfside {

class TrashBrowserViewModel;

// The theme's icon name for a trashed file's MIME type; "application-octet-stream" for a missing or
// unknown type.
std::string trashFileTypeIconName(const std::optional<std::string>& fileType);
// That icon, falling back on the type's generic icon and then on "application-octet-stream".
QIcon trashFileTypeIcon(const std::optional<std::string>& fileType);

// One trashed file: its type's icon, name, original path, when it was trashed and its size. Its
// context menu restores it or deletes it for good, neither asking first.
class TrashFileRow final : public QWidget {
  public:
    TrashFileRow(TrashedFileMetadata file, std::function<void()> onRestore, std::function<void()> onDelete,
                 QWidget* parent = nullptr);

    const TrashedFileMetadata& file() const { return file_; }
    // The row's menu: "Restore", "Delete Permanently".
    QMenu* makeContextMenu(QWidget* parent) const;
    QString dateText() const;
    QString sizeText() const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    TrashedFileMetadata file_;
    std::function<void()> onRestore_;
    std::function<void()> onDelete_;
    QLabel* dateLabel_ = nullptr;
};

// The browser's content: a header with the title, refresh and empty buttons, then "Loading...", the
// empty state, the list of rows, or, when the trash could not be read at all, why. Failures come up
// as an alert that clears the model's message; emptying asks first. Showing the view loads the list.
class TrashBrowserView final : public QWidget {
  public:
    explicit TrashBrowserView(TrashBrowserViewModel& viewModel, QWidget* parent = nullptr);

    enum class Content { loading, empty, list, unreadable };
    Content content() const;
    QToolButton* refreshButton() const { return refreshButton_; }
    QToolButton* emptyButton() const { return emptyButton_; }
    std::vector<TrashFileRow*> rows() const;
    // The alert on screen: the failure's, or the empty-trash question; none when neither is up.
    QMessageBox* errorAlert() const { return errorAlert_; }
    QMessageBox* emptyConfirmation() const { return emptyConfirmation_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void rebuildRows();
    void askToEmpty();

    TrashBrowserViewModel& viewModel_;
    QToolButton* refreshButton_ = nullptr;
    QToolButton* emptyButton_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* listPage_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* unreadableReason_ = nullptr;
    std::vector<TrashFileRow*> rows_;
    std::vector<TrashedFileMetadata> shownFiles_;
    QMessageBox* errorAlert_ = nullptr;
    QMessageBox* emptyConfirmation_ = nullptr;
};

}  // namespace wharfside
