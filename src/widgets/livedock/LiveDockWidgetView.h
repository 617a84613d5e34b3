#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "widgets/livedock/LiveDockItemView.h"
#include "widgets/livedock/LiveDockModel.h"

class QBoxLayout;

namespace wharfside {

class DockState;
class LiveDockDataSource;
class MagnificationSlot;

// What one Live Dock widget shows in a dock: a row (a column in a vertical dock) of the data source's
// items, less those the widget hides and the applications the dock holds itself. While on screen it
// keeps the data source monitoring, stores its list there (its width and the assistant read it),
// asks its dock to lay out again when that list's size changes, and carries out the items' hide
// requests through the application delegate. Main thread.
class LiveDockWidgetView final : public QWidget {
    Q_OBJECT

  public:
    LiveDockWidgetView(Uuid widgetId, LiveDockConfiguration configuration, DockState& dockState,
                       LiveDockDataSource& dataSource, LiveDockItemView::ContextSource context,
                       QWidget* parent = nullptr);
    ~LiveDockWidgetView() override;

    const Uuid& widgetId() const { return widgetId_; }
    const LiveDockConfiguration& configuration() const { return configuration_; }
    // The list as the data source and the dock hold it now: hidden entries and the dock's own
    // applications left out.
    std::vector<LiveDockItem> computeVisibleItems() const;
    // The list this view shows and last stored.
    const std::vector<LiveDockItem>& shownItems() const { return shown_; }
    const std::vector<std::string>& lastDockResizeSignature() const { return lastDockResizeSignature_; }
    // The view of each non-spacer item, in order.
    std::vector<LiveDockItemView*> itemViews() const;
    // The placeholder of each spacer, in order.
    std::vector<QWidget*> spacerViews() const;

    // Adds the item to the widget's hidden entries (once per stable id) and hands the configuration to
    // the application delegate, which stores it and makes the widget's view again.
    void hideItem(const LiveDockItem& item);
    // Stores the visible list in the data source and asks for a new layout when its size changed.
    void publish();
    // The dock's elements changed: the notification concerns this view's dock.
    bool concernsThisDock(const platform::Notification& notification) const;

    QSize sizeHint() const override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void appear();
    void disappear();
    void dataSourceChanged();
    void rebuildRow(const std::vector<LiveDockItem>& items);
    void checkResize();
    LiveDockItemView::Options optionsFor(const LiveDockItem& item) const;

    Uuid widgetId_;
    LiveDockConfiguration configuration_;
    DockState& dockState_;
    QPointer<LiveDockDataSource> dataSource_;
    LiveDockItemView::ContextSource context_;
    std::vector<LiveDockItem> shown_;
    std::vector<std::string> lastDockResizeSignature_;
    QBoxLayout* layout_ = nullptr;
    // Each item's place in the row by its id: its magnification slot, or a spacer's placeholder.
    std::map<Uuid, QWidget*> cells_;
    std::map<Uuid, LiveDockItemView*> itemViews_;
    bool onScreen_ = false;
    platform::ObserverRegistration dockItemsObserver_;
};

}  // namespace wharfside
