#include "PermissionPromptView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "ui/settings/InfoCard.h"

namespace wharfside {

namespace {

QPushButton* addButton(QHBoxLayout* row, const QString& title, std::function<void()> action,
                       QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    QObject::connect(button, &QPushButton::clicked, parent, [action = std::move(action)] {
        if (action) action();
    });
    BorderedButtonStyleCompat::apply(*button);
    row->addWidget(button);
    return button;
}

}  // namespace

PermissionPromptView::PermissionPromptView(Fields fields, QWidget* parent) : QWidget(parent) {
    setObjectName("settings.permissionPrompt");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        new InfoCard(fields.icon, fields.title, fields.message, InfoCard::Style::warning, this));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    primary_ = addButton(buttons, fields.primaryTitle, std::move(fields.onPrimary), this);
    ProminentButtonStyleCompat::apply(*primary_);
    if (fields.secondaryTitle && fields.onSecondary)
        secondary_ = addButton(buttons, *fields.secondaryTitle, std::move(fields.onSecondary), this);
    if (fields.checkAgainTitle && fields.onCheckAgain)
        checkAgain_ = addButton(buttons, *fields.checkAgainTitle, std::move(fields.onCheckAgain), this);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

}  // namespace wharfside
