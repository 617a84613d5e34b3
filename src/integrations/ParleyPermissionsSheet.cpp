/*
 * Builds a dialog in one of two forms, fixed at construction by the row's isTidewalk: an editable
 * one with choices and a save button, or a plain list of scopes. The editable form passes its
 * choices widget the pane and leaves saving to it. refresh() copies the pane's current guidance
 * and readiness into the widgets, first at the end of construction and again whenever it is
 * called.
 */
#include "integrations/ParleyPermissionsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPaneLayout.h"
#include "integrations/ParleyScopeChoices.h"
#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside {

using namespace ParleyPaneLayout;

// The row is taken by value, so the title and the listed scopes stay as they were when the sheet
// was made.
ParleyPermissionsSheet::ParleyPermissionsSheet(ParleyIntegrationSettingsContent& pane,
                                               WharfsideParleyProviderService& provider,
                                               ParleyIntegrationRow row, QWidget* parent)
    : QDialog(parent), pane_(pane), provider_(provider), row_(std::move(row)) {
    setObjectName("parley.settings.permissions");
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);
    auto* column = boxOn<QVBoxLayout>(this, 18);
    column->setContentsMargins(24, 24, 24, 24);
    // As tall as its content at its fixed width.
    column->setSizeConstraint(QLayout::SetFixedSize);

    const QString title =
        "Permissions for " + (row_.label ? QString::fromStdString(*row_.label) : QString("this app"));
    setWindowTitle(title);
    title_ = text(title, TextStyle::title3, this, false, QFont::Bold);
    title_->setObjectName("parley.settings.permissions.title");
    // 48 is the left and right margins of 24 together, so the title fills the space between them.
    title_->setFixedWidth(kWidth - 48);
    column->addWidget(title_);

    const auto checkLine = [this](const QString& words, QWidget* holder) {
        QLabel* label = nullptr;
        QWidget* line = symbolLabel("checkmark", words, TextStyle::callout, holder, QFont::Normal, &label);
        scopeLabels_.push_back(label);
        return line;
    };
    auto* buttons = new QWidget(this);
    auto* buttonsLayout = boxOn<QHBoxLayout>(buttons, 8);
    buttonsLayout->addStretch(1);

    if (row_.isTidewalk) {
        column->addWidget(
            text("Update the access Tidewalk has to your docks.", TextStyle::callout, this, true));
        guidance_ = text(QString(), TextStyle::callout, this, true);
        guidance_->setObjectName("parley.settings.permissions.guidance");
        column->addWidget(guidance_);
        choices_ = new ParleyScopeChoices(pane_, "parley.settings.permissions", 10, QString(), this);
        // The choices' read label joins the same list that checkLine fills in the other form.
        scopeLabels_.push_back(choices_->readLabel());
        column->addWidget(choices_);

        cancel_ = new QPushButton("Cancel", buttons);
        cancel_->setObjectName("parley.settings.permissions.cancel");
        // Return stays with "Save Permissions" whichever button has the focus.
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        buttonsLayout->addWidget(cancel_);
        save_ = new QPushButton("Save Permissions", buttons);
        save_->setObjectName("parley.settings.permissions.save");
        ProminentButtonStyleCompat::apply(*save_);
        save_->setDefault(true);
        // Unlike Cancel and Done, this click does not end the dialog itself; it only calls the
        // pane.
        connect(save_, &QPushButton::clicked, this, [this] { pane_.savePermissions(); });
        buttonsLayout->addWidget(save_);
    } else {
        // Scopes given as observe, read are listed as read, then observe.
        for (const auto& scope : ParleyIntegrationSettingsContent::displayOrder(row_.scopes))
            column->addWidget(checkLine(ParleyIntegrationSettingsContent::scopeDescription(scope), this));
        column->addWidget(
            text("To change these permissions, remove this access and connect again from the "
                 "other app.",
                 TextStyle::callout, this, true));
        done_ = new QPushButton("Done", buttons);
        done_->setObjectName("parley.settings.permissions.done");
        done_->setDefault(true);
        connect(done_, &QPushButton::clicked, this, &QDialog::accept);
        buttonsLayout->addWidget(done_);
    }
    // Runs after both branches because findChildren sees only labels that already exist; it also
    // reaches those nested in holders.
    for (QLabel* label : findChildren<QLabel*>()) label->setMaximumWidth(kWidth - 48);
    column->addWidget(buttons);
    // Comes last, since it uses widgets created above.
    refresh();
}

// Null in the read-only form, which has no choices.
QCheckBox* ParleyPermissionsSheet::controlBox() const {
    return choices_ ? choices_->controlBox() : nullptr;
}

QCheckBox* ParleyPermissionsSheet::observeBox() const {
    return choices_ ? choices_->observeBox() : nullptr;
}

void ParleyPermissionsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window, and start no
    // new lookup.
    if (!event->spontaneous()) provider_.refreshTidewalkAvailability();
}

void ParleyPermissionsSheet::refresh() {
    // The widgets used below exist only in the Tidewalk form, so without this return they would be
    // null.
    if (!row_.isTidewalk) return;
    const QString guidance = pane_.availabilityGuidance();
    guidance_->setText(guidance);
    // A hidden label takes no room in the layout, so the sheet is shorter without guidance.
    guidance_->setVisible(!guidance.isEmpty());
    choices_->refresh();
    save_->setEnabled(pane_.canConnect());
}

}  // namespace wharfside
