#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "model/DockItem.h"
#include "ui/management/DockInfo.h"
#include "ui/management/ManagementContext.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace wharfside {

class DockItemsModel;

// The "Dock Items" tab of a dock's pane: the dock's elements in its order, read from its model and
// redrawn when the model changes, with the bar that adds applications, files and folders. Every
// change is a whole new element list handed to the application delegate. Main thread.
class DockItemsTab : public QWidget {
    Q_OBJECT

  public:
    DockItemsTab(ManagementContext& context, DockInfo dock, DockItemsModel& model, QWidget* parent = nullptr);

    // What the pane found: loading shows the loading state, then an error its text, else the list
    // or the empty state.
    void setLoadState(bool loading, std::optional<std::string> error);

    // The chooser of applications, files and folders; what is chosen is added at once.
    void presentAddItemPanel();
    // Turns each path into a new item at the end of the dock, leaving out what the dock holds or
    // the batch added before; `source` names the road in the log. Nothing for an empty list.
    void addURLs(const std::vector<std::string>& paths, const std::string& source, bool saveImmediately);
    // A new item for the path (through symbolic links, else an installed application of the same
    // name); none when it leads to nothing that exists.
    std::optional<DockItem> makeDockItem(const std::string& path) const;

    QListWidget* elementList() const { return list_; }
    QWidget* currentState() const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void showElements();
    void showContent();

    ManagementContext& c_;
    DockInfo dock_;
    QPointer<DockItemsModel> model_;
    bool isLoading_ = true;
    std::optional<std::string> loadError_;
    QPushButton* addItemButton_;
    QPushButton* addWidgetButton_;
    QStackedWidget* states_;
    QLabel* loadingState_;
    QLabel* errorState_;
    QWidget* emptyState_;
    QListWidget* list_;
};

}  // namespace wharfside
