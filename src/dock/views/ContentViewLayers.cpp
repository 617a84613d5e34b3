/*
 * Gives the content view two helpers: a host through which the dock's window reaches the view, and
 * an overlay that paints the icons' artwork. The host holds the view by a guarded pointer, so its
 * calls do nothing once the view is gone. The overlay keeps no picture state of its own: a paint
 * reads the view's element order, drag state and layout afresh.
 */
#include "dock/views/ContentViewLayers.h"

#include <QPainter>
#include <QPainterPath>

#include "dock/layout/NotchDockLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/IconView.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockState.h"

namespace wharfside {

ContentView::WindowHost::WindowHost(ContentView& view, std::weak_ptr<CustomWindow> window)
    : view_(&view), window_(std::move(window)) {}

// Clears the window's host only while it is still this one, so a host that another view has
// installed since stays in place.
void ContentView::WindowHost::detach() {
    if (const auto window = window_.lock(); window && window->contentHost() == this)
        window->setContentHost(nullptr);
}

bool ContentView::WindowHost::rebuildRootView(DockItemsModel& itemsModel) {
    // The view shows the dock's model; another model needs another view.
    if (!view_ || &view_->itemsModel_ != &itemsModel) return false;
    view_->rebuild();
    return true;
}

void ContentView::WindowHost::invalidateIntrinsicContentSize() {
    if (view_) view_->updateGeometry();
}

void ContentView::WindowHost::setNeedsDisplay() {
    if (view_) view_->update();
}

void ContentView::WindowHost::endDrag() {
    if (view_) view_->endDrag();
}

ContentView::ArtworkLayer::ArtworkLayer(ContentView& owner) : QWidget(&owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ContentView::ArtworkLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A notch dock's artwork stays within its surface, which clips its content as it folds.
    if (auto* notch = owner_.notchLayout_)
        painter.setClipPath(notch->outline().translated(notch->mapTo(&owner_, QPoint(0, 0))));
    for (const auto& id : owner_.elementOrder_) {
        // The owner must be an ancestor of the view, because QWidget::mapTo below works only
        // towards a widget further up the parent chain.
        auto* view = qobject_cast<IconView*>(owner_.elementViews_[id].view.data());
        // Under a magnification stage the stage draws the artwork.
        if (!view || !view->isVisible() || !owner_.isAncestorOf(view) || dockMagnification(view)) continue;
        if (owner_.drag_.draggedItem && owner_.drag_.draggedItem->id == id)
            continue;  // the floating copy stands in
        // A view without a layout slot counts as fully opaque.
        const auto* slot = participant(view);
        const double opacity = slot ? slot->opacity() : 1;
        if (opacity <= 0) continue;
        painter.save();
        painter.setOpacity(opacity);
        painter.translate(view->mapTo(&owner_, QPoint(0, 0)));
        view->paintArtwork(painter);
        painter.restore();
    }
    if (owner_.drag_.draggedItem && !owner_.dockState_.isCollapsed())
        if (auto* view = owner_.itemView(owner_.drag_.draggedItem->id)) {
            // The drag offset is where the copy's centre goes: at (100, 40) a 48 by 48 view is
            // painted from (76, 16).
            painter.save();
            painter.translate(QPointF(owner_.drag_.dragOffset.x, owner_.drag_.dragOffset.y) -
                              QPointF(view->width() / 2.0, view->height() / 2.0));
            view->paintArtwork(painter);
            painter.restore();
        }
    // Painted last, so the tint also covers the dragged copy.
    if (owner_.drag_.showRemovalIndicator) {
        painter.fillRect(rect(), QColor::fromRgbF(1, 0, 0, 0.2));
        const QRectF symbol(rect().center().x() - 16, rect().center().y() - 16, 32, 32);
        paintSymbol(painter, Symbol::trash, symbol, Qt::red);
    }
}

}  // namespace wharfside
