#pragma once

#include <QMargins>
#include <QVBoxLayout>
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

// A new widget in the parent holding a column with this spacing and margins.
inline QWidget* column(QWidget* parent, int spacing, const QMargins& margins = {}) {
    auto* widget = new QWidget(parent);
    boxOn<QVBoxLayout>(widget, spacing, margins);
    return widget;
}

}  // namespace wharfside
