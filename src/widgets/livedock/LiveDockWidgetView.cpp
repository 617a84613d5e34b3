#include "widgets/livedock/LiveDockWidgetView.h"

#include <QBoxLayout>
#include <QShowEvent>
#include <cmath>
#include <memory>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "model/NotificationSettings.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockViewRules.h"

namespace wharfside {

namespace {

const platform::Log liveRowLog{"LiveDockWidgetView"};

}  // namespace

LiveDockWidgetView::LiveDockWidgetView(Uuid widgetId, LiveDockConfiguration configuration,
                                       DockState& dockState, LiveDockDataSource& dataSource,
                                       LiveDockItemView::ContextSource context, QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      configuration_(std::move(configuration)),
      dockState_(dockState),
      dataSource_(&dataSource),
      context_(std::move(context)) {
    layout_ = makeWidgetIconRow(*this, "liveDock.widget." + QString::fromStdString(widgetId_.toString()),
                                dockState_.orientation(), configuration_.iconSpacing);
    connect(&dataSource, &LiveDockDataSource::itemsChanged, this, &LiveDockWidgetView::dataSourceChanged);
    auto& notifications = platform::NotificationCenter::shared();
    dockItemsObserver_ = platform::ObserverRegistration(
        notifications, notifications.addObserver(
                           DockNotifications::dockItemsChanged,
                           [view = QPointer<LiveDockWidgetView>(this)](const platform::Notification& note) {
                               if (view && view->concernsThisDock(note)) view->publish();
                           }));
    shown_ = computeVisibleItems();
    rebuildRow(shown_);
}

LiveDockWidgetView::~LiveDockWidgetView() {
    disappear();
}

std::vector<LiveDockItem> LiveDockWidgetView::computeVisibleItems() const {
    if (!dataSource_) return {};
    std::set<std::string> hiddenKeys;
    for (const auto& hidden : configuration_.hiddenItems) hiddenKeys.insert(hidden.stableID);
    std::set<std::string> dockKeys;
    if (DockContext* context = context_ ? context_() : nullptr; context && context->delegate)
        if (DockItemsModel* model = context->delegate->itemsModel(dockState_.id()))
            dockKeys = dockItemMatchKeys(model->items());
    return visibleLiveDockItems(dataSource_->items(), hiddenKeys, dockKeys);
}

std::vector<LiveDockItemView*> LiveDockWidgetView::itemViews() const {
    std::vector<LiveDockItemView*> views;
    for (const auto& item : shown_)
        if (const auto found = itemViews_.find(item.id); found != itemViews_.end())
            views.push_back(found->second);
    return views;
}

std::vector<QWidget*> LiveDockWidgetView::spacerViews() const {
    std::vector<QWidget*> views;
    for (const auto& item : shown_)
        if (item.type == LiveDockItemType::spacer)
            if (const auto found = cells_.find(item.id); found != cells_.end())
                views.push_back(found->second);
    return views;
}

LiveDockItemView::Options LiveDockWidgetView::optionsFor(const LiveDockItem& item) const {
    LiveDockItemView::Options options;
    options.showRunningIndicator = LiveDockViewRules::showsRunningIndicator(configuration_, item);
    DockContext* context = context_ ? context_() : nullptr;
    options.showBadge = context && context->services.notificationSettings &&
                        context->services.notificationSettings->globalBadgesEnabled();
    options.pinnedEdge = LiveDockViewRules::pinnedEdge(dockState_.pinnedEdge(), dockState_.orientation());
    return options;
}

void LiveDockWidgetView::rebuildRow(const std::vector<LiveDockItem>& items) {
    std::map<Uuid, QWidget*> kept;
    std::map<Uuid, LiveDockItemView*> keptViews;
    const bool horizontal = dockState_.orientation() == DockOrientation::horizontal;
    while (QLayoutItem* entry = layout_->takeAt(0)) delete entry;
    for (const LiveDockItem& item : items) {
        if (kept.contains(item.id)) continue;
        QWidget* cell = nullptr;
        const auto old = cells_.find(item.id);
        const bool wasSpacer = old != cells_.end() && !itemViews_.contains(item.id);
        const bool isSpacer = item.type == LiveDockItemType::spacer;
        if (old != cells_.end() && wasSpacer == isSpacer) {
            cell = old->second;
            cells_.erase(old);
        }
        if (isSpacer) {
            // Empty room of its share of an icon: no pointer, no magnification, nothing to read aloud.
            if (!cell) {
                cell = new QWidget(this);
                cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            const Size size = LiveDockViewRules::spacerSize(item.spacerWidthMultiplier, dockState_.iconSize(),
                                                            dockState_.orientation());
            cell->setFixedSize(static_cast<int>(std::lround(size.width)),
                               static_cast<int>(std::lround(size.height)));
        } else if (cell) {
            LiveDockItemView* view = itemViews_.at(item.id);
            view->setItem(item, optionsFor(item));
            keptViews[item.id] = view;
        } else {
            auto* view = new LiveDockItemView(
                item, dockState_, optionsFor(item),
                [guard = QPointer<LiveDockWidgetView>(this)](const LiveDockItem& hidden) {
                    if (guard) guard->hideItem(hidden);
                },
                context_);
            cell = magnificationParticipant(view, "live:" + QString::fromStdString(item.id.toString()),
                                            DockMagnificationRole::icon);
            cell->setParent(this);
            keptViews[item.id] = view;
        }
        layout_->addWidget(cell, 0, horizontal ? Qt::AlignVCenter : Qt::AlignHCenter);
        cell->show();
        kept[item.id] = cell;
    }
    for (auto& [id, cell] : cells_) {
        cell->hide();
        cell->deleteLater();
    }
    cells_ = std::move(kept);
    itemViews_ = std::move(keptViews);
}

void LiveDockWidgetView::dataSourceChanged() {
    std::vector<LiveDockItem> visible = computeVisibleItems();
    // New pictures alone are shown but change nothing stored.
    rebuildRow(visible);
    const bool changed = visible != shown_;
    shown_ = std::move(visible);
    if (changed && onScreen_) {
        if (dataSource_) dataSource_->setVisibleItems(widgetId_, shown_);
        checkResize();
    }
}

void LiveDockWidgetView::publish() {
    std::vector<LiveDockItem> visible = computeVisibleItems();
    rebuildRow(visible);
    shown_ = std::move(visible);
    if (!onScreen_ || !dataSource_) return;
    dataSource_->setVisibleItems(widgetId_, shown_);
    checkResize();
}

void LiveDockWidgetView::checkResize() {
    auto signature = LiveDockViewRules::resizeSignature(shown_);
    if (signature == lastDockResizeSignature_) return;
    lastDockResizeSignature_ = std::move(signature);
    // The dock measures its widgets again after this update, whatever its kind: left alone, the row
    // would be squeezed into the room it had when the list was shorter.
    updateGeometry();
    DockContext* context = context_ ? context_() : nullptr;
    if (!context || !context->delegate) return;
    const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
    if (!window) return;
    // The window follows at once, after the current update, never inside it.
    liveDockScheduler(context).schedule(0, [context, weak = std::weak_ptr<CustomWindow>(window)] {
        if (const auto dock = weak.lock()) context->lifecycle().applyLayout(*dock, true);
    });
}

bool LiveDockWidgetView::concernsThisDock(const platform::Notification& notification) const {
    const auto& info = notification.userInfo();
    if (info.is_object())
        if (const auto dock = info.find("dockId"); dock != info.end() && dock->is_string())
            if (const auto id = Uuid::parse(dock->get<std::string>())) return *id == dockState_.id();
    if (notification.object) {
        DockContext* context = context_ ? context_() : nullptr;
        if (context && context->delegate)
            for (const auto& window : context->delegate->allDockWindows())
                if (static_cast<const void*>(window.get()) == notification.object)
                    return window->dockState().id() == dockState_.id();
    }
    return true;
}

void LiveDockWidgetView::hideItem(const LiveDockItem& item) {
    DockContext* context = context_ ? context_() : nullptr;
    if (!context || !context->delegate) {
        liveRowLog.info("\u26a0\ufe0f Unable to access AppDelegate for hide action");
        return;
    }
    // Handed on also when the item was hidden already.
    context->delegate->updateWidgetConfiguration(LiveDockViewRules::hiding(configuration_, item), widgetId_,
                                                 dockState_.id());
}

QSize LiveDockWidgetView::sizeHint() const {
    const double across = dockState_.iconSize();
    const double along = liveDockWidth(shown_, across, configuration_.iconSpacing);
    const int a = static_cast<int>(std::lround(along)), b = static_cast<int>(std::lround(across));
    return dockState_.orientation() == DockOrientation::horizontal ? QSize(a, b) : QSize(b, a);
}

void LiveDockWidgetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

void LiveDockWidgetView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide the window system sends (the dock's window minimised or on another desktop) keeps it.
    if (!event->spontaneous()) disappear();
}

void LiveDockWidgetView::appear() {
    if (onScreen_ || !dataSource_) return;
    onScreen_ = true;
    dataSource_->widgetAppeared(widgetId_, configuration_.mode);
    publish();
}

void LiveDockWidgetView::disappear() {
    if (!onScreen_) return;
    onScreen_ = false;
    if (dataSource_) dataSource_->widgetDisappeared(widgetId_);
}

}  // namespace wharfside
