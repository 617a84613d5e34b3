/*
 * Lays one setting out as two columns in a single constructor: the text column has the stretch and
 * takes the spare width, while the control column keeps its fixed width. Afterwards the row only
 * hands out the control and its column through the accessors.
 */
#include "SettingsRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

using SettingsStyle::TextStyle;

SettingsRow::SettingsRow(const QString& title, std::optional<QString> titleBadge, const QString& subtitle,
                         QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto* titleLabel =
        SettingsStyle::label(title, TextStyle::title3, QFont::DemiBold, SettingsStyle::primary(*this), this);
    titleLabel->setObjectName("settings.row.title");
    titleRow->addWidget(titleLabel, 0, Qt::AlignVCenter);
    if (titleBadge) {
        auto* chip = new QLabel(*titleBadge, this);
        chip->setObjectName("settings.row.badge");
        const QColor orange = SettingsStyle::orange();
        SettingsStyle::makeChip(*chip, TextStyle::caption, QFont::DemiBold, orange,
                                SettingsStyle::withOpacity(orange, 0.16),
                                SettingsStyle::withOpacity(orange, 0.35), 8);
        titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // The stretch at the end takes the spare width, which keeps the chip next to the title instead
    // of letting the two drift apart.
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    auto* subtitleLabel =
        SettingsStyle::label(subtitle, TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), this);
    subtitleLabel->setObjectName("settings.row.subtitle");
    text->addWidget(subtitleLabel);
    layout->addLayout(text, 1);

    controlColumn_ = new QWidget(this);
    controlColumn_->setFixedWidth(kControlColumnWidth);
    auto* column = new QHBoxLayout(controlColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    // The control must not be null, since it is used here without a test. Its new parent is the
    // column, so it is deleted together with the row.
    control->setParent(controlColumn_);
    if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
    // The stretch before it pushes the control to the right edge: a SettingsSwitch, 38 wide,
    // covers 222 to 260 of the column.
    column->addWidget(control, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(controlColumn_, 0, Qt::AlignTop);
}

}  // namespace wharfside
