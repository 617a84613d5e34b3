#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dock/context/DockManagementSelectionRequest.h"
#include "model/DockElement.h"
#include "platform/NotificationCenter.h"
#include "ui/management/DockInfo.h"
#include "ui/management/ManagementContext.h"

class QLabel;

namespace wharfside {
class ColorIndicatorView;
class IconSizeBadgeView;
class OrientationIndicatorView;
}  // namespace wharfside
class QPushButton;
class QStackedWidget;

namespace wharfside {

class DockItemsTab;

// The right-hand pane of the management window for one dock: its header (name, screen, position,
// visibility, rename), the "Dock Items" and "Properties" tabs and the chosen tab. It loads the dock's
// elements from the delegate's model and refreshes on "wharfSide.dockItemsChanged". Main thread.
class DockDetailView : public QWidget {
    Q_OBJECT

  public:
    DockDetailView(ManagementContext& context, DockInfo dock, DockManagementDestination initialTab,
                   std::function<void()> onConsumeInitialSelection = {}, QWidget* parent = nullptr);
    ~DockDetailView() override;

    const DockInfo& dock() const { return dock_; }
    // A newer snapshot of the same dock: the header follows, the tab and its state stay.
    void setDock(DockInfo dock);

    DockManagementDestination selectedTab() const { return selectedTab_; }
    void selectTab(DockManagementDestination tab);
    // "<count> items", the same wording for every count.
    QString subtitle() const;
    bool isLoading() const { return isLoading_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    std::size_t loadedElementCount() const { return dockElements_.size(); }
    DockItemsTab* itemsTab() const;

    // Asks for a new name in a modal dialog, then as `applyRename`.
    void showRenameAlert();
    // Renames the dock to the text without surrounding white space; nothing for an empty result.
    void applyRename(const QString& entered);

  private:
    void buildHeader();
    void showHeader();
    void loadDockData();
    void finishLoading();
    void handleDockItemsChanged(const platform::Notification& notification);
    void followRebuild();
    void showTabContent();

    ManagementContext& c_;
    DockInfo dock_;
    std::vector<DockItem> dockItems_;
    std::vector<DockElement> dockElements_;
    bool isLoading_ = true;
    std::optional<std::string> loadError_;
    DockManagementDestination selectedTab_;
    platform::ObserverRegistration itemsObserver_;
    platform::ObserverRegistration configurationObserver_;

    ColorIndicatorView* swatch_;
    QLabel* name_;
    QLabel* subtitle_;
    QLabel* status_;
    OrientationIndicatorView* orientationTag_;
    IconSizeBadgeView* sizeTag_;
    QPushButton* itemsTabButton_;
    QPushButton* propertiesTabButton_;
    QStackedWidget* content_;
    QPointer<DockItemsTab> itemsTab_;
    QWidget* propertiesPane_;
    QLabel* contentError_;
    std::shared_ptr<DockDetailView*> self_ = std::make_shared<DockDetailView*>(this);
};

}  // namespace wharfside
