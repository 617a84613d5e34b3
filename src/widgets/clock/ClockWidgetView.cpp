#include "widgets/clock/ClockWidgetView.h"

#include <cmath>

#include "model/DockState.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockWebView.h"

namespace wharfside {

ClockWidgetView::ClockWidgetView(ClockConfiguration configuration, DockState& dockState,
                                 std::function<void()> onTap, std::function<void()> onOpenSettings,
                                 QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      dockState_(&dockState),
      webView_(new ClockWebView(configuration_, dockState.iconSize(), dockState.orientation(),
                                std::move(onTap), std::move(onOpenSettings), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize || property == DockState::Property::orientation)
            dockChanged();
    });
    webView_->setGeometry(clockFrame());
}

void ClockWidgetView::popUpMenu(QPoint globalPosition) {
    webView_->popUpMenu(globalPosition);
}

ClockPageHost& ClockWidgetView::pageHost() const {
    return webView_->host();
}

QRect ClockWidgetView::clockFrame() const {
    if (!dockState_) return rect();
    const double iconSize = dockState_->iconSize();
    const DockOrientation orientation = dockState_->orientation();
    const Size size = clockRenderSize(configuration_, orientation, iconSize);
    const bool horizontal = orientation == DockOrientation::horizontal;
    const QSize frame(static_cast<int>(std::lround(horizontal ? size.width : iconSize)),
                      static_cast<int>(std::lround(horizontal ? iconSize : size.height)));
    // Centred in what the host gives.
    return QRect(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

QSize ClockWidgetView::sizeHint() const {
    return clockFrame().size();
}

void ClockWidgetView::resizeEvent(QResizeEvent*) {
    webView_->setGeometry(clockFrame());
}

void ClockWidgetView::dockChanged() {
    if (!dockState_) return;
    webView_->updateDock(dockState_->iconSize(), dockState_->orientation());
    webView_->setGeometry(clockFrame());
    updateGeometry();
}

}  // namespace wharfside
