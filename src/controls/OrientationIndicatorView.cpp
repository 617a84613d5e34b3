/*
 * Maps a dock orientation to an arrow symbol and a translated word; the constructor goes through
 * the setter, so a new tag has its content from the start.
 */
#include "controls/OrientationIndicatorView.h"

namespace wharfside {

OrientationIndicatorView::OrientationIndicatorView(DockOrientation orientation, QWidget* parent)
    : IndicatorTag(parent), orientation_(orientation) {
    setOrientation(orientation);
}

void OrientationIndicatorView::setOrientation(DockOrientation orientation) {
    orientation_ = orientation;
    if (orientation == DockOrientation::horizontal)
        setContent("arrow.left.and.right", tr("Horizontal"));
    else
        setContent("arrow.up.and.down", tr("Vertical"));
}

}  // namespace wharfside
