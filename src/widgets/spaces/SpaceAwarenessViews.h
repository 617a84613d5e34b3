#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "widgets/livedock/LiveDockItemView.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

class QBoxLayout;

namespace wharfside {

class DockState;
class SpaceAwarenessDataSource;

// One application of a Space Awareness row: the Live Dock's item view, asked to act on the item's
// own window without leaving the desktop, dimmed when only minimized windows keep it there.
struct SpaceAwarenessItemView {
    // What a click's answer leads to: the application kept as minimized when a toggle changed a
    // window without naming it, and a refresh now or after a moment.
    struct ClickFollowUp {
        bool retainAsMinimized = false;
        double refreshAfter = 0;
    };
    static constexpr double kRefreshAfterWindowAction = 0.2;

    static LiveDockItem liveItem(const SpaceAwarenessItem& item);
    static LiveDockItemView::Options options(const SpaceAwarenessItem& item,
                                             const SpaceAwarenessConfiguration& configuration, bool showBadge,
                                             DockEdge pinnedEdge);
    static ClickFollowUp followUp(const DockItemActivationResult& result,
                                  SpaceAwarenessLeftClickAction action);
};

// What one Space Awareness widget shows in a dock: the applications with windows in the current
// desktop of the dock's screen, less those it hides and those the dock holds itself. While on screen
// it keeps the data source monitoring and stores its list there; the dock lays out again when the
// list's length changes. Main thread.
class SpaceAwarenessWidgetView final : public QWidget {
    Q_OBJECT

  public:
    SpaceAwarenessWidgetView(Uuid widgetId, SpaceAwarenessConfiguration configuration, DockState& dockState,
                             SpaceAwarenessDataSource& dataSource, LiveDockItemView::ContextSource context,
                             QWidget* parent = nullptr);
    ~SpaceAwarenessWidgetView() override;

    std::vector<SpaceAwarenessItem> computeVisibleItems() const;
    const std::vector<SpaceAwarenessItem>& shownItems() const { return shown_; }
    std::vector<LiveDockItemView*> itemViews() const;
    // Adds the application to the hidden ones (once) and hands the configuration to the delegate.
    void hideItem(const std::string& stableID, const std::string& name);
    void publish();
    QSize sizeHint() const override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void rebuildRow();
    void afterClick(const SpaceAwarenessItem& item, const DockItemActivationResult& result);
    void refreshLater(double seconds);
    DockContext* context() const { return context_ ? context_() : nullptr; }

    Uuid widgetId_;
    SpaceAwarenessConfiguration configuration_;
    DockState& dockState_;
    QPointer<SpaceAwarenessDataSource> dataSource_;
    LiveDockItemView::ContextSource context_;
    std::vector<SpaceAwarenessItem> shown_;
    std::size_t laidOutCount_ = 0;
    QBoxLayout* layout_ = nullptr;
    std::vector<QWidget*> cells_;
    std::vector<LiveDockItemView*> views_;
    bool onScreen_ = false;
    QMetaObject::Connection dockElements_;
};

// The configuration with the application among the hidden ones, once.
SpaceAwarenessConfiguration spaceAwarenessHiding(SpaceAwarenessConfiguration configuration,
                                                 const std::string& stableID, const std::string& name);
// The row's length: one icon before a list is stored or while it is empty.
double spaceAwarenessWidth(std::size_t count, double iconSize, double spacing);

}  // namespace wharfside
