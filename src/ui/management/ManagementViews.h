#pragma once

#include <QFrame>
#include <QLabel>

#include "platform/DockWindow.h"

namespace wharfside {

// A dock's name as a label, a row or a menu shows it: on one line, escaped and cut as window titles
// are.
inline QString shownName(const std::string& name) {
    return QString::fromStdString(platform::windowTitle(name));
}

// A text in the middle of the space it is given, wrapped where it is too long.
inline QLabel* centredLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A thin horizontal line between sections.
inline QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace wharfside
