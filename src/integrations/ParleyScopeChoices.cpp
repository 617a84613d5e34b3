/*
 * Lays out the scope list and carries the choice both ways between its two checkboxes and the
 * pane. A change of a box goes through its toggled signal to the pane's setter, and refresh()
 * copies the pane's state back into the boxes with their signals blocked. The constructor reads no
 * choice from the pane, so both boxes stand unticked until refresh() is called.
 */
#include "integrations/ParleyScopeChoices.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPaneLayout.h"
#include "parley/contracts/WharfsideParley.h"

namespace wharfside {

using namespace ParleyPaneLayout;
using parley::contracts::WharfsideDocks::WharfsideParley;

ParleyScopeChoices::ParleyScopeChoices(ParleyIntegrationSettingsContent& pane, const std::string& names,
                                       int spacing, const QString& heading, QWidget* parent)
    : QWidget(parent), pane_(pane) {
    auto* column = boxOn<QVBoxLayout>(this, spacing);
    if (!heading.isEmpty()) column->addWidget(text(heading, TextStyle::callout, this, false, QFont::Medium));
    column->addWidget(symbolLabel(
        "checkmark",
        ParleyIntegrationSettingsContent::scopeDescription(WharfsideParley::readScope()) + " (required)",
        TextStyle::callout, this, QFont::Normal, &read_));
    const auto checkbox = [this, column, &names](const std::string& scope, const char* name) {
        auto* box = new QCheckBox(ParleyIntegrationSettingsContent::scopeDescription(scope), this);
        box->setObjectName(QString::fromStdString(names + "." + name));
        box->setFont(SettingsStyle::font(*this, TextStyle::callout));
        column->addWidget(box);
        return box;
    };
    control_ = checkbox(WharfsideParley::controlScope(), "control");
    observe_ = checkbox(WharfsideParley::observeScope(), "observe");
    connect(control_, &QCheckBox::toggled, this, [this](bool on) { pane_.setAllowControl(on); });
    connect(observe_, &QCheckBox::toggled, this, [this](bool on) { pane_.setAllowObserve(on); });
}

void ParleyScopeChoices::refresh() {
    // setChecked() emits toggled when it alters the box, which would call the pane's setter in the
    // middle of showing the pane's own state. The blocker holds until the end of the method.
    const QSignalBlocker blockControl(control_);
    control_->setChecked(pane_.allowControl());
    const QSignalBlocker blockObserve(observe_);
    observe_->setChecked(pane_.allowObserve());
}

}  // namespace wharfside
