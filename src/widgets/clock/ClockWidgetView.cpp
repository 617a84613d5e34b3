/*
 * Places the painted clock inside the widget's area and keeps it in step with the dock. Each
 * property the dock state writes renews the plate colours the clock is drawn against, while a new
 * icon size or orientation also resizes it. `clockFrame` is the one source of the geometry, used
 * at construction, on a resize, on a dock change and for the size hint. The menu joins the clock's
 * entries with the dock's each time it opens.
 */
#include "widgets/clock/ClockWidgetView.h"

#include <QMenu>
#include <cmath>

#include "dock/views/DockPlateInk.h"
#include "model/DockState.h"
#include "widgets/clock/ClockMenu.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockView.h"

namespace wharfside {

// The clock is built from the member `configuration_`, since the parameter has been moved from by
// then. This relies on `configuration_` being declared before `clock_`.
ClockWidgetView::ClockWidgetView(ClockConfiguration configuration, DockState& dockState,
                                 std::function<void()> onTap, std::function<void()> onOpenSettings,
                                 QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      dockState_(&dockState),
      onOpenSettings_(std::move(onOpenSettings)),
      clock_(new ClockView(configuration_, dockState.iconSize(), dockState.orientation(), std::move(onTap),
                           this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    clock_->setPlate(dockPlateGrounds(dockState));
    // With `this` as the context object, the connection ends with the view, so the handler cannot
    // run on a destroyed one.
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize || property == DockState::Property::orientation)
            dockChanged();
        // Renewed at every written property, not just the two above, and after the clock has its
        // new size.
        if (dockState_) clock_->setPlate(dockPlateGrounds(*dockState_));
    });
    clock_->setGeometry(clockFrame());
}

std::vector<MenuEntry> ClockWidgetView::menuEntries() const {
    return clockMenuEntries(onOpenSettings_,
                            dockMenuEntries_ ? dockMenuEntries_() : std::vector<MenuEntry>{});
}

void ClockWidgetView::popUpMenu(QPoint globalPosition) {
    const std::vector<MenuEntry> entries = menuEntries();
    // With nothing to offer, no empty popup is opened.
    if (entries.empty()) return;
    // A menu inside the translucent dock would be translucent too: it has no parent.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, entries);
    // Marked as the dock's own, so the dock stays in view while it is open.
    if (dockState_) markAsDockMenu(*menu, dockState_->id());
    menu->popup(globalPosition);
}

QRect ClockWidgetView::clockFrame() const {
    // Once the dock state is gone there is no icon size to measure by, and the clock fills the
    // view.
    if (!dockState_) return rect();
    const double iconSize = dockState_->iconSize();
    const DockOrientation orientation = dockState_->orientation();
    const Size size = clockRenderSize(configuration_, orientation, iconSize);
    const bool horizontal = orientation == DockOrientation::horizontal;
    // The clock's own length runs along the dock and the icon size across it. On a vertical dock
    // with icon size 48 and a render height of 60.4, the frame is 48 by 60; in a view 64 wide it
    // starts at x = 8. A frame larger than the view gets a negative offset and overhangs on both
    // sides.
    const QSize frame(static_cast<int>(std::lround(horizontal ? size.width : iconSize)),
                      static_cast<int>(std::lround(horizontal ? iconSize : size.height)));
    // Centred in what the host gives.
    return QRect(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

QSize ClockWidgetView::sizeHint() const {
    return clockFrame().size();
}

void ClockWidgetView::resizeEvent(QResizeEvent*) {
    clock_->setGeometry(clockFrame());
}

// The clock takes both new values before its frame is set; `updateGeometry` then tells the
// surrounding layout that the size hint has changed.
void ClockWidgetView::dockChanged() {
    if (!dockState_) return;
    clock_->updateIconSize(dockState_->iconSize());
    clock_->updateOrientation(dockState_->orientation());
    clock_->setGeometry(clockFrame());
    updateGeometry();
}

}  // namespace wharfside
