/*
 * Shows one saved grant as a header, a line of permissions and a strip of buttons. The constructor
 * builds the widgets with empty texts, so setRow() has to run before the view says anything.
 * setRow() stores the row and ends in refreshState(), which reads it together with the service's
 * current refusal. Checking again and retrying go straight to the service, while editing and
 * removing go to the pane, which owns those dialogs.
 */
#include "integrations/ParleyIntegrationRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPaneLayout.h"
#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside {

using namespace ParleyPaneLayout;

ParleyIntegrationRowView::ParleyIntegrationRowView(ParleyIntegrationSettingsContent& pane,
                                                   WharfsideParleyProviderService& provider, QWidget* parent)
    : QWidget(parent), pane_(pane), provider_(provider) {
    setObjectName("parley.settings.row");
    auto* column = boxOn<QVBoxLayout>(this, 8);

    auto* header = new QWidget(this);
    auto* headerLayout = boxOn<QHBoxLayout>(header, 8);
    // symbolLabel() fills in name_ through its last argument, so name_ can be used from here on.
    header->layout()->addWidget(symbolLabel("app.connected.to.app.below.fill", QString(), TextStyle::callout,
                                            header, QFont::DemiBold, &name_));
    name_->setObjectName("parley.settings.row.name");
    headerLayout->addStretch(1);
    state_ = text(QString(), TextStyle::caption, header, true);
    state_->setWordWrap(false);
    state_->setObjectName("parley.settings.row.state");
    headerLayout->addWidget(state_, 0, Qt::AlignVCenter);
    column->addWidget(header);

    scopes_ = text(QString(), TextStyle::caption, this, true);
    scopes_->setObjectName("parley.settings.row.scopes");
    column->addWidget(scopes_);

    actions_ = new QWidget(this);
    actions_->setObjectName("parley.settings.row.actions");
    auto* actionsLayout = boxOn<QHBoxLayout>(actions_, 8);
    checkAgain_ = new QPushButton("Check Again", actions_);
    checkAgain_->setObjectName("parley.settings.row.checkAgain");
    connect(checkAgain_, &QPushButton::clicked, this, [this] { provider_.checkCompanionAgain(); });
    actionsLayout->addWidget(checkAgain_);
    retry_ = new QPushButton("Retry", actions_);
    retry_->setObjectName("parley.settings.row.retry");
    connect(retry_, &QPushButton::clicked, this, [this] { provider_.reloadConnections(); });
    actionsLayout->addWidget(retry_);
    permissions_ = new QPushButton("Permissions…", actions_);
    permissions_->setObjectName("parley.settings.row.permissions");
    // The row is read at the moment of the click, so this button and "Remove…" act on what
    // setRow() stored last.
    connect(permissions_, &QPushButton::clicked, this, [this] { pane_.editPermissions(row_); });
    actionsLayout->addWidget(permissions_);
    remove_ = new QPushButton("Remove…", actions_);
    remove_->setObjectName("parley.settings.row.remove");
    // The destructive role: its text in red.
    QPalette destructive = remove_->palette();
    destructive.setColor(QPalette::ButtonText, SettingsStyle::red());
    remove_->setPalette(destructive);
    connect(remove_, &QPushButton::clicked, this, [this] { pane_.confirmRemoval(row_); });
    actionsLayout->addWidget(remove_);
    actionsLayout->addStretch(1);
    column->addWidget(actions_);
}

// The row is stored before refreshState() runs, as that reads row_. The position matters for the
// name of a row without a label.
void ParleyIntegrationRowView::setRow(const ParleyIntegrationRow& row, std::size_t position) {
    row_ = row;
    const QString name = ParleyIntegrationSettingsContent::rowDisplayName(row, position);
    name_->setText(name);
    name_->parentWidget()->setAccessibleName(name);
    setAccessibleName(name);
    scopes_->setText(ParleyIntegrationSettingsContent::scopeLine(row.scopes));
    refreshState();
}

void ParleyIntegrationRowView::refreshState() {
    const bool ready = row_.state == ParleyIntegrationRowState::ready;
    // A saved grant does the companion no good while the program it runs is refused.
    const auto& refusal = row_.isTidewalk ? provider_.companionRefusal() : std::nullopt;
    // A refusal outranks the saved state: a companion row that is ready but refused shows the
    // refusal in orange, with "Check Again" visible and "Retry" hidden. A row that is merely
    // unavailable shows "Needs attention" and "Retry".
    state_->setText(refusal ? ParleyIntegrationSettingsContent::refusalLabel(*refusal)
                    : ready ? QString("Access saved")
                            : QString("Needs attention"));
    // The empty string takes away the tooltip of an earlier refusal.
    state_->setToolTip(refusal ? ParleyIntegrationSettingsContent::refusalGuidance(*refusal) : QString());
    QPalette palette = state_->palette();
    palette.setColor(QPalette::WindowText,
                     ready && !refusal ? SettingsStyle::secondary(*this) : SettingsStyle::orange());
    state_->setPalette(palette);
    checkAgain_->setVisible(refusal.has_value());
    retry_->setVisible(!ready);
}

// Disabling the container disables the buttons in it together and leaves the texts above as they
// are.
void ParleyIntegrationRowView::setActionsEnabled(bool enabled) {
    actions_->setEnabled(enabled);
}

}  // namespace wharfside
