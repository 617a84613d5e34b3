/*
 * Shows one widget's applications as a row of item views and keeps that row in step with the data
 * source. The source's itemsChanged, the dock model's elementsChanged and showEvent() lead to
 * publish(), which filters the current desktop's list, compares it with shown_, rebuilds the row
 * if needed and stores the list back under the widget's id. Clicks run the other way: a view's
 * callback reaches afterClick() or refreshLater(), which asks the source for a refresh. onScreen_
 * pairs widgetDidAppear() with widgetDidDisappear() and decides whether publish() may store
 * anything.
 */
#include "widgets/spaces/SpaceAwarenessViews.h"

#include <QBoxLayout>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "model/NotificationSettings.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/livedock/LiveDockViewRules.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"

namespace wharfside {

namespace {

const platform::Log spaceRowLog{"SpaceAwarenessWidgetView"};

}  // namespace

// Carries over what the live dock's view draws. The preferred window and the minimized state are
// not part of it; they travel in options(), so a caller that needs a click on the right window has
// to use both.
LiveDockItem SpaceAwarenessItemView::liveItem(const SpaceAwarenessItem& item) {
    LiveDockItem live;
    live.id = item.id;
    live.stableID = item.stableID;
    live.name = item.name;
    live.path = item.path;
    live.bundleID = item.bundleID;
    live.processIdentifier = item.processIdentifier;
    live.icon = item.icon;
    live.type = LiveDockItemType::application;
    live.isRunning = item.processIdentifier.has_value();
    live.notificationCount = item.notificationCount;
    return live;
}

// The view's row and the assistant's live_click both take their click settings from here, so a
// change reaches both. The result callbacks stay unset; rebuildRow() adds them.
LiveDockItemView::Options SpaceAwarenessItemView::options(const SpaceAwarenessItem& item,
                                                          const SpaceAwarenessConfiguration& configuration,
                                                          bool showBadge, DockEdge pinnedEdge) {
    LiveDockItemView::Options options;
    options.showBadge = showBadge;
    options.pinnedEdge = pinnedEdge;
    options.minimizedLook = configuration.showMinimizedAppOverlay && item.isMinimized;
    options.hideTitle = "Hide from This Widget";
    options.activation.source = DockItemActivationSource::spaceAwareness;
    options.activation.behavior =
        configuration.leftClickAction == SpaceAwarenessLeftClickAction::moveWindowToFront
            ? DockItemActivationBehavior::moveWindowToFront
            : DockItemActivationBehavior::toggleMinimize;
    // An item without a preferred window leaves the option unset, so the request names no window.
    if (item.preferredWindowNumber)
        options.activation.preferredWindowNumber = static_cast<int>(*item.preferredWindowNumber);
    options.activation.spacePolicy = DockItemSpacePolicy::preserveCurrentSpace;
    return options;
}

// With toggleWindowState, a toggledWindow result that names no window gives {true, 0.2}; the same
// result naming its window gives {false, 0.2}; a failed one gives {false, 0}, which still leads to
// a refresh, only without the delay.
SpaceAwarenessItemView::ClickFollowUp SpaceAwarenessItemView::followUp(const DockItemActivationResult& result,
                                                                       SpaceAwarenessLeftClickAction action) {
    using Kind = DockItemActivationResult::Kind;
    if (result.kind == Kind::failed) return {false, 0};
    return {action == SpaceAwarenessLeftClickAction::toggleWindowState &&
                result.kind == Kind::toggledWindow && !result.window,
            kRefreshAfterWindowAction};
}

// Works on its own copy, so the caller's configuration is unchanged until the result is stored. An
// application already hidden, matched by stable id alone, keeps its first stored name.
SpaceAwarenessConfiguration spaceAwarenessHiding(SpaceAwarenessConfiguration configuration,
                                                 const std::string& stableID, const std::string& name) {
    const auto& hidden = configuration.hiddenItems;
    if (std::none_of(hidden.begin(), hidden.end(), [&](const auto& h) { return h.stableID == stableID; }))
        configuration.hiddenItems.push_back({stableID, name});
    return configuration;
}

double spaceAwarenessWidth(std::size_t count, double iconSize, double spacing) {
    // The empty case has to come first: count is unsigned, so count - 1 would wrap to a huge
    // number. Three icons of 48 with a spacing of 4 give 144 + 8 = 152; none gives 48.
    if (count == 0) return iconSize;
    return iconSize * static_cast<double>(count) + spacing * static_cast<double>(count - 1);
}

SpaceAwarenessWidgetView::SpaceAwarenessWidgetView(Uuid widgetId, SpaceAwarenessConfiguration configuration,
                                                   DockState& dockState, SpaceAwarenessDataSource& dataSource,
                                                   LiveDockItemView::ContextSource context, QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      configuration_(std::move(configuration)),
      dockState_(dockState),
      dataSource_(&dataSource),
      context_(std::move(context)) {
    // The layout must exist before rebuildRow() runs below, since that begins by emptying it.
    layout_ =
        makeWidgetIconRow(*this, "spaceAwareness.widget." + QString::fromStdString(widgetId_.toString()),
                          dockState_.orientation(), configuration_.iconSpacing);
    connect(&dataSource, &SpaceAwarenessDataSource::itemsChanged, this, &SpaceAwarenessWidgetView::publish);
    // Builds a first row without storing it: onScreen_ is still false, and the list goes to the
    // data source from the publish() in showEvent(). If the context answers null this early, the
    // dock's own applications are not filtered out until a later publish().
    shown_ = computeVisibleItems();
    rebuildRow();
}

// Balances widgetDidAppear() for a view destroyed while on screen. The base destructor can no
// longer reach this class's hideEvent(), so the count has to be settled here.
SpaceAwarenessWidgetView::~SpaceAwarenessWidgetView() {
    // The stored list stays: the widget's next view starts from its length.
    if (onScreen_ && dataSource_) dataSource_->widgetDidDisappear();
}

std::vector<SpaceAwarenessItem> SpaceAwarenessWidgetView::computeVisibleItems() const {
    if (!dataSource_) return {};
    const auto& byContext = dataSource_->itemsByContext();
    const auto found = byContext.find(dataSource_->contextKey(dockState_));
    // No list under this desktop's key gives an empty row, the same as a data source that is gone.
    if (found == byContext.end()) return {};
    std::set<std::string> hidden;
    for (const auto& item : configuration_.hiddenItems) hidden.insert(item.stableID);
    std::set<std::string> dockIdentifiers;
    // Without a context, delegate or model the set stays empty, and only the widget's own hidden
    // items are left out.
    if (DockContext* dock = context(); dock && dock->delegate)
        if (DockItemsModel* model = dock->delegate->itemsModel(dockState_.id()))
            dockIdentifiers = dockApplicationIdentifiers(model->items(), dataSource_->pathResolver());
    return filterSpaceAwarenessItems(found->second, hidden, dockIdentifiers, dataSource_->pathResolver());
}

std::vector<LiveDockItemView*> SpaceAwarenessWidgetView::itemViews() const {
    return views_;
}

// Makes the whole row anew from shown_; no view is reused. Deleting a layout entry does not delete
// its widget, which is why the cells are dealt with separately.
void SpaceAwarenessWidgetView::rebuildRow() {
    while (QLayoutItem* entry = layout_->takeAt(0)) delete entry;
    // hide() takes the old cell away at once, while deleteLater() keeps it alive until control is
    // back in the event loop, so a rebuild reached from one of its own handlers does not destroy
    // it midway.
    for (QWidget* cell : cells_) {
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    views_.clear();
    DockContext* dock = context();
    const bool showBadge = dock && dock->services.notificationSettings &&
                           dock->services.notificationSettings->globalBadgesEnabled();
    const DockEdge edge = LiveDockViewRules::pinnedEdge(dockState_.pinnedEdge(), dockState_.orientation());
    const bool horizontal = dockState_.orientation() == DockOrientation::horizontal;
    // The callbacks below can outlive this view; the guard turns null when it is destroyed and
    // they then do nothing.
    const QPointer<SpaceAwarenessWidgetView> guard(this);
    for (const SpaceAwarenessItem& item : shown_) {
        auto options = SpaceAwarenessItemView::options(item, configuration_, showBadge, edge);
        // The item is captured by value because publish() may replace shown_ before the result
        // arrives.
        options.activation.onResult = [guard, item](const DockItemActivationResult& result) {
            if (guard) guard->afterClick(item, result);
        };
        options.activation.onWindowAction = [guard] {
            if (guard) guard->refreshLater(0);
        };
        auto* view = new LiveDockItemView(
            SpaceAwarenessItemView::liveItem(item), dockState_, std::move(options),
            [guard](const LiveDockItem& hidden) {
                if (guard) guard->hideItem(hidden.stableID, hidden.name);
            },
            context_);
        QWidget* cell = magnificationParticipant(view, "space:" + QString::fromStdString(item.id.toString()),
                                                 DockMagnificationRole::icon);
        cell->setParent(this);
        layout_->addWidget(cell, 0, horizontal ? Qt::AlignVCenter : Qt::AlignHCenter);
        cell->show();
        cells_.push_back(cell);
        views_.push_back(view);
    }
}

void SpaceAwarenessWidgetView::afterClick(const SpaceAwarenessItem& item,
                                          const DockItemActivationResult& result) {
    const auto next = SpaceAwarenessItemView::followUp(result, configuration_.leftClickAction);
    // The context key is worked out when the result arrives, not when the click was made.
    // Retaining happens at once and the refresh comes through the scheduler, so the application is
    // already noted when the refresh is requested.
    if (next.retainAsMinimized && dataSource_)
        dataSource_->retainMinimizedApp(item, dataSource_->contextKey(dockState_));
    refreshLater(next.refreshAfter);
}

// View and data source are both checked again when the time comes, as either may be gone by then.
// The manual trigger matters: a later polling refresh does not make its result stale.
void SpaceAwarenessWidgetView::refreshLater(double seconds) {
    liveDockScheduler(context()).schedule(seconds, [guard = QPointer<SpaceAwarenessWidgetView>(this)] {
        if (guard && guard->dataSource_)
            guard->dataSource_->requestRefresh(SpaceAwarenessRefreshTrigger::manual);
    });
}

void SpaceAwarenessWidgetView::publish() {
    auto visible = computeVisibleItems();
    // Pictures alone change nothing shown: the items compare without them.
    const bool changed =
        !SpaceAwarenessApplications::itemListsMatch(visible, shown_) || visible.size() != shown_.size();
    // This std::equal takes no end for the second list, so it relies on !changed, which guarantees
    // equal lengths.
    const bool pictures =
        !changed && !std::equal(visible.begin(), visible.end(), shown_.begin(),
                                [](const auto& a, const auto& b) { return a.icon == b.icon; });
    // Has to follow both comparisons and precede rebuildRow(), which reads shown_. Item ids are
    // fresh in each snapshot, so when nothing is rebuilt shown_ may hold other ids than the cells
    // were made with.
    shown_ = std::move(visible);
    if (changed || pictures) rebuildRow();
    if (!onScreen_ || !dataSource_) return;
    // Stored before any layout is asked for, because SpaceAwarenessWidget::renderSize() measures
    // the widget by this list's length.
    dataSource_->setVisibleItems(widgetId_, shown_);
    // Only the length matters to the dock: swapping one application for another rebuilds the row
    // but asks for no layout, while going from 3 to 4 does.
    if (shown_.size() == laidOutCount_) return;
    laidOutCount_ = shown_.size();
    // The dock measures its widgets again after this update, whatever its kind.
    updateGeometry();
    DockContext* dock = context();
    if (!dock || !dock->delegate) return;
    const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
    if (!window) return;
    // The window follows at once, after the current update, never inside it.
    liveDockScheduler(dock).schedule(0, [dock, weak = std::weak_ptr<CustomWindow>(window)] {
        if (const auto w = weak.lock()) dock->lifecycle().applyLayout(*w, true);
    });
}

void SpaceAwarenessWidgetView::hideItem(const std::string& stableID, const std::string& name) {
    DockContext* dock = context();
    if (!dock || !dock->delegate) {
        spaceRowLog.info("\u26a0\ufe0f Unable to access AppDelegate for hide action");
        return;
    }
    // configuration_ itself is not changed here; the delegate gets an extended copy.
    dock->delegate->updateWidgetConfiguration(spaceAwarenessHiding(configuration_, stableID, name), widgetId_,
                                              dockState_.id());
}

QSize SpaceAwarenessWidgetView::sizeHint() const {
    const double across = dockState_.iconSize();
    const double along = spaceAwarenessWidth(shown_.size(), across, configuration_.iconSpacing);
    // Two icons of 48 with a spacing of 4.5 make 100.5, rounded to 101: 101 by 48 in a horizontal
    // dock, 48 by 101 in a vertical one.
    const int a = static_cast<int>(std::lround(along)), b = static_cast<int>(std::lround(across));
    return dockState_.orientation() == DockOrientation::horizontal ? QSize(a, b) : QSize(b, a);
}

void SpaceAwarenessWidgetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (onScreen_ || !dataSource_) return;
    // Must be set before the publish() below, which otherwise returns before storing the list.
    onScreen_ = true;
    dataSource_->widgetDidAppear();
    // The dock's own applications are left out: its changes show at once, not at the next snapshot.
    disconnect(dockElements_);
    if (DockContext* dock = context(); dock && dock->delegate)
        if (DockItemsModel* model = dock->delegate->itemsModel(dockState_.id()))
            dockElements_ =
                connect(model, &DockItemsModel::elementsChanged, this, &SpaceAwarenessWidgetView::publish);
    publish();
}

void SpaceAwarenessWidgetView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide the window system sends (the dock's window minimised) keeps it.
    if (event->spontaneous() || !onScreen_) return;
    // From here itemsChanged still updates the row, but publish() no longer stores it, and changes
    // to the dock's items go unheard until the next showEvent().
    onScreen_ = false;
    disconnect(dockElements_);
    if (dataSource_) dataSource_->widgetDidDisappear();
}

}  // namespace wharfside
