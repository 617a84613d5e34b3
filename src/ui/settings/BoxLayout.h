#pragma once

#include <QMargins>
#include <QWidget>

namespace wharfside {

// A box layout of this kind on the widget (none for a nested one), with this spacing and margins
// (none unless given).
template <class Box>
Box* boxOn(QWidget* widget, int spacing, const QMargins& margins = {}) {
    auto* box = new Box(widget);
    box->setContentsMargins(margins);
    box->setSpacing(spacing);
    return box;
}

}  // namespace wharfside
