/*
 * Shows one stack at a time in a single reusable floating panel and writes edits made there back
 * to the dock. Showing records the anchor, window and ids, which a refresh uses to show the same
 * stack again in place. Storing an edit can make the dock rebuild its icons, which looks like the
 * icon vanishing, so a one-time mark tells the next close request for that stack to do nothing.
 * Stores and closes are put off to a later turn of the event loop, so they don't run inside the
 * view that asked for them.
 */
#include "widgets/folders/DockFolderPanelController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/TooltipManager.h"
#include "dock/window/CustomWindow.h"
#include "platform/Log.h"
#include "platform/ScreenGeometry.h"
#include "platform/WindowActions.h"
#include "widgets/folders/DockFolderWidgetView.h"

namespace wharfside {

namespace {

// Returns a reference to the static pointer so that the setter and the destructor can assign
// through it. The pointer does not own the controller.
DockFolderPanelController*& sharedDockFolderPanel() {
    static DockFolderPanelController* controller = nullptr;
    return controller;
}

// The panel window: frameless, above the others, see-through around the card; Escape closes it.
class DockFolderKeyPanel final : public QWidget {
  public:
    explicit DockFolderKeyPanel(std::function<void()> onEscape)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          onEscape_(std::move(onEscape)) {
        setObjectName("dockFolderPanel");
        setAttribute(Qt::WA_TranslucentBackground);
        // Showing the panel leaves the keyboard where it was; taking it is a separate step, done
        // in takeKeyboard.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            // Escape stops here and is not passed on to the base class.
            if (onEscape_) onEscape_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    std::function<void()> onEscape_;
};

// A point outside all screens falls back to the primary one; without any screen there is no area.
std::optional<Rect> screenUsableAreaAt(Point point) {
    const auto geometry = platform::ScreenGeometry::current();
    QScreen* screen = QGuiApplication::screenAt(geometry.pixelAt(point));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return geometry.toGlobal(screen->availableGeometry());
}

const DockFolderConfiguration* dockFolderConfigurationOf(const std::any& configuration) {
    // The pointer form of any_cast gives null for another type instead of throwing. The result
    // points into the given any and is valid only as long as that lives unchanged.
    return std::any_cast<DockFolderConfiguration>(&configuration);
}

}  // namespace

DockFolderPanelController::DockFolderPanelController(DockFolderPanelServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (!services_.usableAreaAt) services_.usableAreaAt = screenUsableAreaAt;
}

DockFolderPanelController::~DockFolderPanelController() {
    // Cleared only if it still points here, so destroying an older controller does not unset a
    // newer one.
    if (sharedDockFolderPanel() == this) sharedDockFolderPanel() = nullptr;
    // Widgets must not be destroyed without the application object, so the panel is left alone
    // once that is gone.
    if (QCoreApplication::instance()) delete panel_.data();
}

DockFolderPanelController* DockFolderPanelController::shared() {
    return sharedDockFolderPanel();
}

void DockFolderPanelController::setShared(DockFolderPanelController* controller) {
    sharedDockFolderPanel() = controller;
}

QWidget* DockFolderPanelController::panel() const {
    return panel_.data();
}

void DockFolderPanelController::makePanel() {
    panel_ = new DockFolderKeyPanel([guard = QPointer(this)] {
        if (guard) guard->dismiss(std::nullopt);
    });
    markDockPanel(*panel_);
}

void DockFolderPanelController::show(const DockFolderConfiguration& configuration, const Uuid& widgetId,
                                     const std::shared_ptr<CustomWindow>& anchorWindow,
                                     DockOrientation orientation, const Uuid& dockId, Point anchor) {
    std::optional<Rect> dockFrame;
    std::optional<Rect> dockVisible;
    if (anchorWindow) {
        dockFrame = anchorWindow->frame();
        if (const auto screen = anchorWindow->screen()) dockVisible = screen->visibleFrame;
    }
    // The dock's own screen decides when it is known; the anchor point is looked up only without a
    // window or screen.
    const std::optional<Rect> usable = dockVisible ? dockVisible : services_.usableAreaAt(anchor);
    const Size card = dockFolderCardSize(configuration, usable);
    const Size window = dockFolderPanelWindowSize(card, orientation);
    // Kept for refresh, which shows the stack again with the same anchor, window and orientation.
    activeContentSize_ = card;
    activeAnchor_ = anchor;
    activeWindow_ = anchorWindow;
    activeOrientation_ = orientation;

    // Read before anything is created or shown: only a panel that was already visible is moved to
    // the current desktop further down.
    const bool wasShown = panel_ && panel_->isVisible();
    if (!panel_) makePanel();
    if (!panel_) return;
    const auto placement = floatingPanelFrame(window, anchor, orientation, dockFrame, dockVisible, usable);

    // The same stack keeps its content (a name being edited stays); another starts afresh.
    if (view_ && view_->widgetId() == widgetId && view_->dockId() == dockId) {
        view_->apply(configuration);
    } else {
        // Deleted at once, which also takes the old view out of the panel's layout before the new
        // one is added.
        delete view_.data();
        DockFolderPanelViewServices viewServices;
        viewServices.browser = services_.browser;
        viewServices.chooseFiles = services_.chooseFiles;
        // The ids are captured by value, so a save from this view reaches the stack it was made
        // for even if the panel has since turned to another.
        viewServices.save = [guard = QPointer(this), widgetId,
                             dockId](const DockFolderConfiguration& changed) {
            if (guard) guard->updateConfiguration(changed, widgetId, dockId);
        };
        viewServices.openSettings = [context = services_.dock, widgetId, dockId] {
            if (context && context->delegate) context->delegate->openWidgetSettings(widgetId, dockId);
        };
        // Passes the id, so a late close from this view cannot hide the panel of a different
        // stack.
        viewServices.onClose = [guard = QPointer(this), widgetId] {
            if (guard) guard->dismiss(widgetId);
        };
        view_ = new DockFolderPanelView(widgetId, dockId, configuration, std::move(viewServices));
        panel_->layout()->addWidget(view_);
    }
    // The view gets its edge and arrow first, then the panel its size and layout; the shape to cut
    // to is asked for only after that.
    view_->setPlacement(placement.edge, placement.arrowOffset, card);
    const QRect frame = platform::ScreenGeometry::current().toQRect(Rect(placement.origin, window));
    panel_->setFixedSize(frame.size());
    panel_->setGeometry(frame);
    layOutNow(*panel_);
    cutToShape(*panel_, view_->shape(), anchorWindow.get());
    if (wasShown && services_.windows)
        services_.windows->moveToCurrentDesktop(static_cast<platform::WindowHandle>(panel_->winId()));
    panel_->show();
    panel_->raise();
    activeWidgetId_ = widgetId;
    activeDockId_ = dockId;
    visible_ = true;
}

void DockFolderPanelController::takeKeyboard() {
    // Does nothing for a hidden panel, so call it after show.
    if (!panel_ || !panel_->isVisible()) return;
    panel_->activateWindow();
    if (view_ && view_->browser()) view_->browser()->setFocus(Qt::OtherFocusReason);
}

void DockFolderPanelController::refresh(const Uuid& widgetId, const DockFolderConfiguration& configuration) {
    if (!visible_ || activeWidgetId_ != widgetId || !activeDockId_) return;
    // Must come before show, while the stack is still the active one. The window is held weakly;
    // if it is gone, show gets null and falls back to the usable area at the anchor.
    ignoreNextDisappearCleanup(widgetId);
    show(configuration, widgetId, activeWindow_.lock(), activeOrientation_, *activeDockId_, activeAnchor_);
}

void DockFolderPanelController::ignoreNextDisappearCleanup(const Uuid& widgetId) {
    // Marks only the stack on display; for another one there is no panel to protect.
    if (visible_ && activeWidgetId_ == widgetId) ignoring_ = widgetId;
}

void DockFolderPanelController::clearDisappearMark(const Uuid& widgetId) {
    if (ignoring_ == widgetId) ignoring_.reset();
}

void DockFolderPanelController::close(const Uuid& widgetId) {
    // The mark is good for one call: the first close after it is swallowed, a second goes on to
    // the check below.
    if (ignoring_ == widgetId) {
        ignoring_.reset();
        return;
    }
    // The dock moves a widget's view between parents (its magnification), which hides and shows it
    // again within one rebuild: only a stack whose icon is still gone a turn later closes its panel.
    QTimer::singleShot(0, this, [this, widgetId] {
        // Looked up afresh in the later turn, as the icon may have been replaced by then. If the
        // panel has moved on to another stack meanwhile, dismiss ignores this id.
        const DockFolderWidgetView* icon = DockFolderWidgetView::shown(widgetId);
        if (!icon || !icon->isVisible()) dismiss(widgetId);
    });
}

// Without an id it closes whatever is shown; with one, only that stack. The panel and its view are
// hidden, not deleted, so showing the same stack again reuses them.
void DockFolderPanelController::dismiss(std::optional<Uuid> widgetId) {
    if (widgetId && widgetId != activeWidgetId_) return;
    if (panel_) panel_->hide();
    visible_ = false;
    activeWidgetId_.reset();
    activeDockId_.reset();
}

bool DockFolderPanelController::isAnchored(const CustomWindow& window) const {
    const auto anchor = activeWindow_.lock();
    // The weak pointer is locked first, so a dock window that no longer exists never matches.
    return visible_ && panel_ && panel_->isVisible() && anchor && anchor.get() == &window;
}

void DockFolderPanelController::updateConfiguration(const DockFolderConfiguration& configuration,
                                                    const Uuid& widgetId, const Uuid& dockId) {
    // A whole configuration is stored as a change that ignores its argument, so it replaces what
    // the dock holds at that time. Callers that alter only a part should pass a function instead.
    updateConfiguration([configuration](const DockFolderConfiguration&) { return configuration; }, widgetId,
                        dockId);
}

void DockFolderPanelController::updateConfiguration(
    std::function<DockFolderConfiguration(const DockFolderConfiguration&)> change, const Uuid& widgetId,
    const Uuid& dockId) {
    // Never while the caller runs: its view may be the one the store rebuilds.
    QTimer::singleShot(0, this, [this, change = std::move(change), widgetId, dockId] {
        // The timer is bound to this controller, so a pending store is dropped if the controller
        // is destroyed first.
        storeNow(change, widgetId, dockId);
    });
}

void DockFolderPanelController::storeNow(
    const std::function<DockFolderConfiguration(const DockFolderConfiguration&)>& change,
    const Uuid& widgetId, const Uuid& dockId) {
    // Set before the dock is updated, since the rebuild this causes may ask to close the panel.
    ignoreNextDisappearCleanup(widgetId);
    DockAppDelegate* delegate = services_.dock ? services_.dock->delegate : nullptr;
    if (!delegate) {
        platform::writeConsoleLine("[DockFolder] Unable to update configuration: missing AppDelegate");
        return;
    }
    // The change applies to the stack as the dock holds it now, so that two quick edits (a drop and
    // the panel's own save) both stay.
    const DockFolderConfiguration* current = nullptr;
    // Declared outside the loop because the pointer to the current configuration refers into it
    // and is used after the loop ends.
    std::any held;
    if (DockItemsModel* model = delegate->itemsModel(dockId)) {
        for (const DockElement& element : model->elements())
            if (const auto* widget = element.widget(); widget && widget->id() == widgetId) {
                held = widget->configuration();
                current = dockFolderConfigurationOf(held);
                break;
            }
    }
    // Also reached when the dock has no items model or the widget with this id holds another type
    // of configuration.
    if (!current) {
        platform::writeConsoleLine("[DockFolder] Unable to update configuration: stack " +
                                   widgetId.toString() + " is not in dock " + dockId.toString());
        // No rebuild follows, so the mark would keep a later removal from closing the panel.
        clearDisappearMark(widgetId);
        return;
    }
    const DockFolderConfiguration stored = change(*current);
    delegate->updateWidgetConfiguration(stored, widgetId, dockId);
    // Checked after the update, which may have closed the panel or changed its view; a view of
    // another stack must not receive this configuration.
    if (visible_ && activeWidgetId_ == widgetId && view_ && view_->widgetId() == widgetId)
        view_->apply(stored);
}

}  // namespace wharfside
