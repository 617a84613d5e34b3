/*
 * Builds a settings row in one of two layouts, picked by the constructor that is called. Both fill
 * the same label, help and fixed column members, so the getters work for either look; the help
 * label alone may be missing.
 */
#include "controls/SettingsRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"
#include "platform/Color.h"

namespace wharfside {

SettingsRow::SettingsRow(const QString& label, const std::optional<QString>& helpText, QWidget* control,
                         QWidget* parent)
    : QWidget(parent), look_(Look::labelColumn), control_(control) {
    setAccessibleName(label);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->setContentsMargins(0, 0, 0, 0);
    // The labels and the column start without a parent. setLayout gives the labels to the column,
    // and adding the column to the row's layout gives it to the row.
    label_ = new QLabel(label);
    label_->setObjectName("settings.row.title");
    label_->setFont(systemFont(13, QFont::Medium));
    names->addWidget(label_);
    if (helpText) {
        help_ = makeCaption(*helpText);
        help_->setObjectName("settings.row.subtitle");
        // A wrapped label reports the height of one line to the row; it needs all of its lines.
        help_->setMinimumHeight(help_->heightForWidth(kLabelColumnWidth));
        names->addWidget(help_);
    }
    // Takes up spare height below, so the names stay at the top.
    names->addStretch();
    fixedColumn_ = new QWidget;
    fixedColumn_->setFixedWidth(kLabelColumnWidth);
    fixedColumn_->setLayout(names);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(fixedColumn_, 0, Qt::AlignTop);
    // The control may be null in this look, which leaves the names alone in the row.
    if (control_) layout->addWidget(control_, 1, Qt::AlignTop | Qt::AlignLeft);
}

SettingsRow::SettingsRow(const QString& title, std::optional<QString> titleBadge, const QString& subtitle,
                         QWidget* control, QWidget* parent)
    : QWidget(parent), look_(Look::controlColumn), control_(control) {
    // The colours are read from the palette once, while the row is built.
    const ControlPalette colours{palette()};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    label_ = styledLabel(title, TextStyle::title3, QFont::DemiBold, colours.primary(), this);
    label_->setObjectName("settings.row.title");
    titleRow->addWidget(label_, 0, Qt::AlignVCenter);
    // The chip exists only when a badge is given. Its text and two tints come from one orange, at
    // 0.16 and 0.35, with black standing in if the system colour is not found.
    if (titleBadge) {
        auto* chip = new QLabel(*titleBadge, this);
        chip->setObjectName("settings.row.badge");
        const QColor orange = paintColor(Color::systemColor("orange").value_or(Color::black()));
        makeChip(*chip, TextStyle::caption, QFont::DemiBold, orange, ControlPalette::with(orange, 0.16),
                 ControlPalette::with(orange, 0.35), 8);
        titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, so the chip stays beside the title and does not drift to
    // the far edge.
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    help_ = styledLabel(subtitle, TextStyle::body, QFont::Normal, colours.secondary(), this);
    help_->setObjectName("settings.row.subtitle");
    text->addWidget(help_);
    layout->addLayout(text, 1);

    // The column has the same width in each row, so controls line up down a page; the stretch
    // inside it pushes a narrow control to the right edge.
    fixedColumn_ = new QWidget(this);
    fixedColumn_->setFixedWidth(kControlColumnWidth);
    auto* column = new QHBoxLayout(fixedColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    // This look needs a control: it is used without a null check, unlike in the other constructor.
    control->setParent(fixedColumn_);
    // Without this, a control that has no name of its own would be announced without the setting
    // it belongs to. A name already set stays.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
    column->addWidget(control, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(fixedColumn_, 0, Qt::AlignTop);
}

QString SettingsRow::label() const {
    return label_->text();
}

// The help label is null only for a label column row made without help text.
QString SettingsRow::helpText() const {
    return help_ ? help_->text() : QString();
}

}  // namespace wharfside
