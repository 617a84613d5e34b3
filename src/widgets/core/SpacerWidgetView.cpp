/*
 * Keeps the lengths it is built with and rounds them to whole pixels for its size hint.
 */
#include "widgets/core/SpacerWidgetView.h"

#include <cmath>

namespace wharfside {

SpacerWidgetView::SpacerWidgetView(double size, DockOrientation orientation, double iconSize, QWidget* parent)
    : QWidget(parent), size_(size), orientation_(orientation), iconSize_(iconSize) {}

QSize SpacerWidgetView::sizeHint() const {
    const int along = static_cast<int>(std::lround(size_));
    const int across = static_cast<int>(std::lround(iconSize_));
    // Length 12 at icon size 48 asks for 12×48 horizontally, otherwise 48×12.
    return orientation_ == DockOrientation::horizontal ? QSize(along, across) : QSize(across, along);
}

}  // namespace wharfside
