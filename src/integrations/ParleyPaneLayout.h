#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>

#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside::ParleyPaneLayout {

using SettingsStyle::TextStyle;

// A wrapping text in the style, in the primary or the secondary colour.
inline QLabel* text(const QString& value, TextStyle style, QWidget* parent, bool secondary = false,
                    QFont::Weight weight = QFont::Normal) {
    auto* label = SettingsStyle::label(
        value, style, weight, secondary ? SettingsStyle::secondary(*parent) : SettingsStyle::primary(*parent),
        parent);
    label->setWordWrap(true);
    return label;
}

// A symbol before a text, as a label of the design draws them: "checkmark" before a permission.
inline QWidget* symbolLabel(const std::string& symbol, const QString& value, TextStyle style, QWidget* parent,
                            QFont::Weight weight = QFont::Normal, QLabel** made = nullptr) {
    auto* holder = new QWidget(parent);
    auto* layout = boxOn<QHBoxLayout>(holder, 6);
    const int size = SettingsStyle::font(*parent, style).pixelSize();
    layout->addWidget(new SymbolView(symbol, size, SettingsStyle::primary(*parent), size + 4, holder, weight),
                      0, Qt::AlignTop);
    auto* label = text(value, style, holder, false, weight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label, 1);
    holder->setAccessibleName(value);
    if (made) *made = label;
    return holder;
}

}  // namespace wharfside::ParleyPaneLayout
