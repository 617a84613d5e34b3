#pragma once

#include <QPointer>
#include <QWidget>
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/context/DockAppDelegate.h"
#include "model/DockElement.h"
#include "model/DockItem.h"
#include "ui/management/DockInfo.h"
#include "ui/management/ManagementContext.h"

class QLabel;
class QListWidget;
class QPushButton;
class QListWidgetItem;
class QStackedWidget;

namespace wharfside {

class DockItemsModel;
struct DroppedPath;
class FolderConfigWindowController;
class ItemConfigWindowController;
struct FolderConfigValues;
struct ItemConfigValues;

// The "Dock Items" tab of a dock's pane: the dock's elements in its order, read from its model and
// redrawn when the model changes, with the bar that adds applications, files and folders. Every
// change is a whole new element list handed to the application delegate. Main thread.
class DockItemsTab : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kURLWidgetIdentifier = "com.wharfside.widget.url";

    DockItemsTab(ManagementContext& context, DockInfo dock, DockItemsModel& model, QWidget* parent = nullptr);
    // Settings windows still open close with the tab, putting back what they had not saved.
    ~DockItemsTab() override;

    // What the pane found: loading shows the loading state, then an error its text, else the list
    // or the empty state.
    void setLoadState(bool loading, std::optional<std::string> error);
    // Shows the model the dock has now: a rebuild of every dock gives it a new one.
    void followModel(DockItemsModel& model);
    // The error pane's "Retry": shows the loading state, announces the change without naming a dock
    // and asks the pane to load again (`retryRequested`), which ends with its new state.
    void retryLoading();

    // Reorders as the list's drag reports it: the dragged rows' offsets and the gap they were dropped
    // in, both counted before the move. Saved at once, also when the order stays.
    void moveElements(const std::vector<int>& offsets, int destination);
    // Drops every element with this element's id from the dock and saves at once.
    void removeElement(const DockElement& element);
    // Drops a widget of a type this version cannot read, which the dock keeps as stored, and saves.
    void removeUnreadWidget(const Uuid& widget);
    void copyToDock(const DockElement& element, const Uuid& dock);
    void copyToAllDocks(const DockElement& element);
    void moveToDock(const DockElement& element, const Uuid& dock);
    // The management window's other docks, in its order: where a row can copy or move its element.
    std::vector<DockInfo> destinationDocks() const;

    // The chooser of applications, files and folders; what is chosen is added at once.
    void presentAddItemPanel();
    // The widget picker, over the management window; the chosen type is added by `addWidget`.
    void presentWidgetPicker();
    // The picker open now; none once it closed.
    class WidgetPickerSheet* widgetPickerSheet() const;
    // Appends a new widget of the type, with its default configuration, and saves at once.
    void addWidget(const WidgetMetadata& metadata);
    // Widget settings. `openWidgetConfigWindow` opens the application's one widget settings window
    // on the next turn (`presentWidgetConfigWindow`); widgets of `liveUpdateWidgetIdentifiers`
    // follow each edit there, the others change only when saved. Every applied configuration
    // rebuilds the widget under its id through the registry and hands the dock's list on.
    void openWidgetConfigWindow(const AnyDockWidget& widget);
    void presentWidgetConfigWindow(const AnyDockWidget& widget);
    static const std::set<std::string>& liveUpdateWidgetIdentifiers();
    void widgetConfigChanged(const std::any& configuration, bool liveUpdate, const AnyDockWidget& widget);
    void widgetConfigSaved(const std::any& configuration, const AnyDockWidget& widget);
    void updateWidgetConfig(const AnyDockWidget& widget, const std::any& newConfig);
    std::optional<Bytes> encodeWidgetConfiguration(const std::any& configuration,
                                                   const std::string& identifier) const;
    // The open stack panel that must follow a widget's change.
    struct WidgetPanelUpdateTarget {
        enum class Kind { folderStack, dockFolder };
        Kind kind;
        Uuid widgetId;
        void refreshPanel(const std::any& configuration, WidgetPanels* panels) const;
        friend bool operator==(const WidgetPanelUpdateTarget&, const WidgetPanelUpdateTarget&) = default;
    };
    static std::optional<WidgetPanelUpdateTarget> panelUpdateTarget(const std::string& identifier,
                                                                    const Uuid& widgetId);
    // A copy of a URL widget with the source's look, an empty address and title, at the end of the
    // dock, saved at once; its settings window opens 0.3 s later.
    void duplicateURLWidget(const AnyDockWidget& widget);

    // The rows of items. `configureItem` opens the folder window for a folder, the item window for
    // anything else, one per item: a window of the item still on screen is brought to the front.
    void configureItem(const DockItem& item);
    void openFolderConfigWindow(const DockItem& item);
    void openItemConfigWindow(const DockItem& item);
    FolderConfigWindowController* folderConfigWindow(const Uuid& item) const;
    ItemConfigWindowController* itemConfigWindow(const Uuid& item) const;
    // Starts a desktop entry's application, opens anything else with its default application.
    void openApplication(const DockItem& item);
    // Asks the running application the item stands for to quit, as the dock's "Quit" does.
    void quitApplication(const DockItem& item);
    void showInFinder(const DockItem& item);

    // What the settings windows report. Previews write the item into the dock's model, which the
    // dock shows at once; saves hand the dock's list to the delegate. An item no longer in its dock
    // changes nothing; a save then tells the user.
    void saveFolderConfiguration(const Uuid& item, const FolderConfigValues& values);
    void previewFolderConfiguration(const Uuid& item, const FolderConfigValues& values);
    void folderConfigWindowClosed(const DockItem& item);
    void saveItemConfiguration(const Uuid& item, const ItemConfigValues& values);
    void previewItemConfiguration(const Uuid& item, const ItemConfigValues& values);
    void requestIconChange(const Uuid& item);
    void requestIconRevert(const Uuid& item);
    void itemConfigWindowClosed(const DockItem& item);

    // Turns each path into a new item at the end of the dock, leaving out what the dock holds or
    // the batch added before; `source` names the road in the log. Nothing for an empty list. Only as
    // many as the dock has room for are added, in one change; the user is told how many were left out.
    void addURLs(const std::vector<std::string>& paths, const std::string& source, bool saveImmediately);
    // The paths' items, once looked at away from the main thread.
    void addLookedAtPaths(const std::vector<DroppedPath>& paths, const std::string& source,
                          bool saveImmediately);
    // A new item for the path looked at; none when it leads to nothing that exists.
    std::optional<DockItem> makeDockItem(const DroppedPath& path) const;

    QListWidget* elementList() const;
    // The row widget shown for the list's row.
    QWidget* rowView(int row) const;
    QWidget* currentState() const;

    // Custom icons. `changeIcon` shows the icon library's picker for the item (while it is open,
    // `showIconPickerForItem` holds the item); what it hands back goes through `applyCustomIcon`,
    // which writes the library icon (none: the item's own icon) into the item as the dock holds it
    // now, clearing the tint and the always-shown name when a library icon is chosen.
    // `opener` is the window that asked (the item's settings window): the picker stays in front of
    // it and gives it back the keyboard when it closes; the management window when none.
    void changeIcon(const DockItem& item, QWidget* opener = nullptr);
    void revertToOriginalIcon(const DockItem& item);
    void applyCustomIcon(const std::optional<Uuid>& iconId, const DockItem& item);
    QWidget* iconPickerSheet(const DockItem& item, QWidget* opener = nullptr);
    const std::optional<DockItem>& showIconPickerForItem() const { return showIconPickerForItem_; }
    QWidget* iconPickerWindow() const { return iconPicker_; }
    // Items recorded as applications whose path is a plain folder become folder items; run one
    // turn after the tab appears, the paths looked at on a file reader. `repairFolderItems` makes
    // items of those `folders` (paths) folder items, `repairFolderElement` one element.
    void repairMisclassifiedFolderItems();
    void repairFolderItems(const std::set<std::string>& folders);
    DockElement repairFolderElement(const DockElement& element, const std::set<std::string>& folders,
                                    int& repairedCount) const;

  signals:
    void retryRequested();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // At the layout's bound: whether the dock takes one more element, the user told when not.
    bool hasRoom(const Uuid& dock, const char* refusal);
    void refuse(const std::string& title, const std::string& sentence);
    std::string dockName(const Uuid& dock) const;
    // The other docks the rows offer, as they were when the rows were made.
    std::vector<std::pair<Uuid, std::string>> destinationNames() const;
    std::vector<std::pair<Uuid, std::string>> offeredDestinations_;
    // The dock's list with the item at its index replaced by `edit` of it; none, silently, when the
    // dock or the item is gone.
    std::optional<std::vector<DockElement>> elementsWithItem(
        const Uuid& item, const std::function<void(DockItem&)>& edit) const;
    void reportItemGone(const Uuid& item);
    void showElements();
    std::vector<DockAppDelegate::UnreadWidget> unreadWidgets() const;
    // The model offset a list row shows; -1 for a widget this version cannot read.
    int modelOffset(int row) const;
    static constexpr int kModelOffsetRole = Qt::UserRole + 1;
    QWidget* makeRow(const DockElement& element);
    void showContent();

    ManagementContext& c_;
    DockInfo dock_;
    QPointer<DockItemsModel> model_;
    QMetaObject::Connection modelConnection_;
    bool isLoading_ = true;
    std::optional<std::string> loadError_;
    QPushButton* addItemButton_;
    QPushButton* addWidgetButton_;
    QPointer<class WidgetPickerSheet> widgetPicker_;
    QStackedWidget* states_;
    QWidget* loadingState_;
    QWidget* errorState_;
    QLabel* errorMessage_;
    QWidget* emptyState_;
    class ElementList;
    ElementList* list_;
    QWidget* listSection_;
    std::optional<DockItem> showIconPickerForItem_;
    QPointer<QWidget> iconPicker_;
    // One settings window per item, kept after it closed until the item is configured again.
    std::map<Uuid, std::unique_ptr<FolderConfigWindowController>> openFolderConfigWindows_;
    std::map<Uuid, std::unique_ptr<ItemConfigWindowController>> openItemConfigWindows_;
};

}  // namespace wharfside
