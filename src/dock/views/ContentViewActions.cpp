// What the content view does when it is used: expanding, adding and removing items, the pointer and
// the keyboard, reordering, menus and drops.
#include "dock/views/ContentView.h"

#include <QDragEnterEvent>
#include <QMimeData>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/motion/CollapseExpandController.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/FileDropAnswer.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/VisibleName.h"

namespace wharfside {

// Operations.

void ContentView::expandFromPill() {
    // While the notch is being repositioned the request is dropped before any hover flag changes.
    if (dockState_.isRepositioningNotch) return;
    // The hover flags are written before the collapsed state, so code that runs on that change or
    // on the notification already finds the dock marked as expanded by hover and the pending hover
    // collapse cancelled.
    dockState_.isMouseOverCollapsed = true;
    dockState_.cancelHoverCollapse();
    dockState_.isHoverExpanded = true;
    dockState_.setIsCollapsed(false);
    platform::NotificationCenter::shared().post(DockNotifications::dockCollapsedStateChanged, &dockState_);
}

void ContentView::showAddItemsPanel() {
    dragDropHandler_.showAddItemsPanel();
}

bool ContentView::handleDrop(const std::vector<QUrl>& urls) {
    return dragDropHandler_.loadURL(urls);
}

void ContentView::presentPendingRemoval() {
    if (!drag_.pendingRemovalItem) return;
    // A copy is taken because confirmRemoval works on a reference, and clearing the pending item
    // destroys the value it would refer to. Clearing comes before the question, so a second call
    // while the alert is open finds nothing pending and returns.
    const DockItem item = *drag_.pendingRemovalItem;
    setPendingRemovalItem(std::nullopt);
    confirmRemoval(item);
}

namespace {

// Works on its own copy of the list, so the model changes only when the result is handed to
// setElements. An id that isn't in the list leaves it as it was; if several elements carried the
// id, all of them would go.
std::vector<DockElement> without(std::vector<DockElement> elements, const Uuid& id) {
    std::erase_if(elements, [&id](const DockElement& element) { return element.id() == id; });
    return elements;
}

}  // namespace

void ContentView::confirmRemoval(const DockItem& item) {
    // The answer is compared with 0, the index of "Remove", the one button named here. Without an
    // alert service the answer is -1, which counts as a refusal, so nothing is removed unasked.
    const int answer = services_.alerts ? services_.alerts->runModal(DockAlert::destructive(
                                              "Remove from Dock?",
                                              "Are you sure you want to remove \"" +
                                                  visibleName(item.displayLabel()) + "\" from this dock?",
                                              {"Remove"}))
                                        : -1;
    if (answer != 0) {
        platform::Log("ReorderMode").info("User cancelled removal of: " + item.name);
        return;
    }
    platform::Log("ReorderMode").info("User confirmed removal of: " + item.name);
    // The model comes first, since the delegate is handed that same model next and must find the
    // item gone. The flush stays last, after the delegate and the itemsDidChange callback have
    // run. When the window has expired, updateDockData is skipped but the callback and the flush
    // still happen.
    itemsModel_.setElements(without(itemsModel_.elements(), item.id));
    DockAppDelegate* delegate = context_.delegate;
    if (delegate && !dockState_.window.expired()) delegate->updateDockData(itemsModel_, dockState_.id());
    if (itemsModel_.itemsDidChange) itemsModel_.itemsDidChange();
    if (delegate) delegate->flushPendingSave();
}

// Removes at once, without asking. Unlike confirmRemoval it neither calls itemsDidChange nor
// flushes the save; with no delegate or no live window the change to the model is all that
// happens.
void ContentView::removeItem(const DockItem& item) {
    itemsModel_.setElements(without(itemsModel_.elements(), item.id));
    DockAppDelegate* delegate = context_.delegate;
    if (!delegate || dockState_.window.expired()) return;
    platform::Log("REMOVE").info("Syncing with AppDelegate after removing item from dock " +
                                 dockState_.id().toString());
    delegate->updateDockData(itemsModel_, dockState_.id());
}

void ContentView::toggleCollapse() {
    // Null when the window is gone or is of another class. The state pointer made below then
    // shares its count with lentStateLifetime_ while pointing at dockState_, so releasing it never
    // deletes the state.
    auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
    // The window shares its dock state; a view without one lends the controller its state for as
    // long as the view lives, so steps still due after that find it gone.
    std::shared_ptr<DockState> state =
        window ? window->sharedDockState() : std::shared_ptr<DockState>(lentStateLifetime_, &dockState_);
    // The binding can be called after the view is destroyed. Reading then gives false and writing
    // does nothing.
    const QPointer<ContentView> view(this);
    BoolBinding animating{[view] { return view && view->isAnimating_; },
                          [view](bool value) {
                              if (view) view->isAnimating_ = value;
                          }};
    // No member keeps the controller: this temporary is the only reference held here, and it ends
    // with the statement.
    std::make_shared<CollapseExpandController>(context_, window, std::move(state), itemsModel_,
                                               std::move(animating))
        ->toggleCollapse();
}

// Pointer and keyboard.

void ContentView::enterEvent(QEnterEvent*) {
    setHoveringDock(true);
}

void ContentView::leaveEvent(QEvent*) {
    setHoveringDock(false);
}

void ContentView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragStart_ = event->position();
}

void ContentView::mouseMoveEvent(QMouseEvent* event) {
    // A move needs a press recorded by this view. After endDrag has cleared the start, further
    // moves with the button still down are ignored until the next press. The test uses buttons()
    // because button() is always NoButton in a move event.
    if (dragStart_ && (event->buttons() & Qt::LeftButton)) handleDragChanged(*dragStart_, event->position());
}

void ContentView::mouseReleaseEvent(QMouseEvent* event) {
    // A release whose drag was already ended through endDrag has no start left, so the drag isn't
    // ended twice.
    if (event->button() != Qt::LeftButton || !dragStart_) return;
    handleDragEnded(*dragStart_, event->position());
    dragStart_.reset();
}

namespace {

// The order is location, start, translation. A press at (10, 20) moved to (16, 17) gives a
// translation of (6, -3).
DockDragGestureValue gesture(QPointF start, QPointF location) {
    return {{location.x(), location.y()},
            {start.x(), start.y()},
            {location.x() - start.x(), location.y() - start.y()}};
}

// The dock window as the reorder controller moves it.
class ReorderWindow final : public IconReorderController::Window {
  public:
    // Holds the window weakly, so an adapter kept by the view doesn't keep a closed window alive.
    // Each call locks it anew; once it is gone, frame() is empty and the setters do nothing.
    explicit ReorderWindow(std::weak_ptr<CustomWindow> window) : window_(std::move(window)) {}
    Rect frame() const override {
        const auto w = window_.lock();
        return w ? w->frame() : Rect{};
    }
    void setFrameOrigin(Point origin) override {
        if (const auto w = window_.lock()) w->setFrameOrigin(origin);
    }
    void setMovable(bool movable) override {
        if (const auto w = window_.lock()) w->setMovable(movable);
    }
    void snapAfterDrag(double threshold) override {
        if (const auto w = window_.lock()) w->snapAfterDrag(threshold);
    }
    DockMagnification* magnification() const override {
        const auto w = window_.lock();
        auto* canvas = w ? dynamic_cast<DockCanvasController*>(w->canvasController()) : nullptr;
        return canvas ? &canvas->magnification() : nullptr;
    }
    bool hasContentView() const override { return true; }
    void updateScreenAssignmentAfterDrag(bool snap) override {
        const auto w = window_.lock();
        if (DockAppDelegate* delegate = w ? w->context().delegate : nullptr)
            delegate->updateScreenAssignmentAfterDrag(*w, snap);
    }
    // An expired window locks to null and so never equals a live one, which makes
    // makeReorderController replace the adapter.
    bool holds(const std::shared_ptr<CustomWindow>& window) const { return window_.lock() == window; }

  private:
    std::weak_ptr<CustomWindow> window_;
};

}  // namespace

// Gives one frame per entry of elementOrder_, in that order and in this view's coordinates.
std::vector<Rect> ContentView::elementFrames() const {
    std::vector<Rect> frames;
    for (const auto& id : elementOrder_) {
        auto it = elementViews_.find(id);
        QWidget* view = nullptr;
        // On a canvas the stage draws the element's view; its participant keeps the resting place here.
        if (it != elementViews_.end())
            view = it->second.slot && isAncestorOf(it->second.slot) ? it->second.slot.data()
                                                                    : it->second.view.data();
        // mapTo needs this view to be an ancestor. An element without such a view gets an empty
        // frame instead of being left out, so indexes keep matching: if the second of three is
        // missing, the third is still at index 2.
        if (!view || !isAncestorOf(view)) {
            frames.emplace_back();
            continue;
        }
        const QPoint at = view->mapTo(this, QPoint(0, 0));
        frames.emplace_back(at.x(), at.y(), view->width(), view->height());
    }
    return frames;
}

// Called for each event of a drag. The window adapter is kept between calls while the window stays
// the same, and is dropped when there is none, so the controller then gets a null window.
std::unique_ptr<IconReorderController> ContentView::makeReorderController() {
    const auto window = std::dynamic_pointer_cast<CustomWindow>(dockState_.window.lock());
    auto* current = dynamic_cast<ReorderWindow*>(reorderWindow_.get());
    if (!window)
        reorderWindow_.reset();
    else if (!current || !current->holds(window))
        reorderWindow_ = std::make_shared<ReorderWindow>(window);
    // The callbacks hold the view through a guarded pointer: after its destruction they answer
    // with no frames or false.
    const QPointer<ContentView> view(this);
    auto controller = std::make_unique<IconReorderController>(
        reorderWindow_, context_, dockState_, itemsModel_, drag_,
        [view](bool, bool, bool) { return view ? view->elementFrames() : std::vector<Rect>{}; },
        shouldShowDragHandle(), [view] { return view && view->shouldShowDragHandleFirst(); },
        [view] { return view && view->shouldShowButtonFirst(); });
    controller->stateChanged = [view] {
        if (view) view->dragStateChanged();
    };
    return controller;
}

void ContentView::handleDragChanged(QPointF start, QPointF location) {
    makeReorderController()->handleDragChanged(gesture(start, location));
}

void ContentView::handleDragEnded(QPointF start, QPointF location) {
    makeReorderController()->handleDragEnded(gesture(start, location));
}

void ContentView::endDrag() {
    // Cleared even when no reorder or move is under way, so a press that hasn't become a drag
    // can't start one later.
    dragStart_.reset();
    if (!drag_.isReorderMode && !drag_.isMovingDock) return;
    // Let go inside the dock: a moved item keeps its new place and nothing is offered for removal.
    const auto controller = makeReorderController();
    // The middle of the drop zone serves as both start and location, with zero translation. A zone
    // 200 wide and 60 high at the origin gives (100, 30).
    const Rect zone = controller->dockDropZone();
    const Point inside{zone.midX(), zone.midY()};
    controller->handleDragEnded({inside, inside, {}});
}

bool ContentView::requestWidgetMenu(QPoint globalPosition) {
    // Views that are destroyed or aren't widget views fail the cast and are passed over. The
    // rectangle is built in global coordinates to match the position, and the first visible match
    // ends the search.
    for (auto& [id, element] : elementViews_)
        if (auto* host = qobject_cast<WidgetView*>(element.view.data());
            host && host->isVisible() &&
            QRect(host->mapToGlobal(QPoint(0, 0)), host->size()).contains(globalPosition)) {
            openWidgetMenu(*host, globalPosition);
            return true;
        }
    return false;
}

void ContentView::openWidgetMenu(const WidgetView& host, QPoint globalPosition) {
    // Widgets with menus of their own get none from the dock.
    if (!DockContentRules::widgetHasDockContextMenu(host.widget())) return;
    // Content that implements WidgetContentMenu shows its menu itself; otherwise the request
    // leaves through the signal.
    if (auto* own = dynamic_cast<WidgetContentMenu*>(host.content()))
        own->popUpMenu(globalPosition);
    else
        emit widgetMenuRequested(host.widget(), globalPosition);
}

void ContentView::contextMenuEvent(QContextMenuEvent* event) {
    // A widget's own area opens its menu; the rest of the dock the quick menu.
    if (!requestWidgetMenu(event->globalPos())) emit quickMenuRequested(event->globalPos());
}

void ContentView::keyPressEvent(QKeyEvent* event) {
    // Only the Control bit is tested, so Ctrl+Shift+A opens the panel too. Other keys go to the
    // base class, which lets them travel on to the parent.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        showAddItemsPanel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs isn't accepted here, and Qt sends no drop to a widget that didn't accept
    // the drag.
    if (event->mimeData()->hasUrls()) platform::answerFileDrop(*event, true);
}

void ContentView::dropEvent(QDropEvent* event) {
    std::vector<QUrl> urls;
    for (const QUrl& url : event->mimeData()->urls()) urls.push_back(url);
    // The files are loaded first, because the answer to the drag's source is whether handleDrop
    // took them.
    platform::answerFileDrop(*event, handleDrop(urls));
}

}  // namespace wharfside
