/*
 * Builds the settings pane for the companion and the other connected applications, and puts the
 * service's state into words. The pane holds little itself: the two permission choices, the row
 * being edited or removed, and the dialog on screen; the rest is read from the service at each
 * refresh. The service's signals lead to refresh(), refreshRows() or pendingRequestChanged(), and
 * clicks lead back to the service. Static functions derive the texts from their arguments, and the
 * members of the same name supply the service's current values. Dialogs open without blocking, so
 * their results arrive through signals.
 */
#include "integrations/ParleyIntegrationSettingsContent.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "integrations/ParleyCompanionCard.h"
#include "integrations/ParleyIntegrationRowView.h"
#include "integrations/ParleyPaneLayout.h"
#include "integrations/ParleyPermissionsSheet.h"
#include "integrations/WharfsideParleyProviderService.h"
#include "parley/contracts/WharfsideParley.h"
#include "platform/VisibleName.h"
#include "ui/settings/InfoCard.h"

namespace wharfside {

using namespace ParleyPaneLayout;
using parley::contracts::WharfsideDocks::WharfsideParley;

// ---- Derived values ----

QString ParleyIntegrationSettingsContent::scopeDescription(const std::string& scope) {
    if (scope == WharfsideParley::readScope()) return "See your docks and whether they’re showing";
    if (scope == WharfsideParley::controlScope()) return "Show and hide your docks";
    if (scope == WharfsideParley::observeScope()) return "Get updates when docks change";
    // A scope outside the contract's three is shown by its identifier, so the user still sees that
    // it was granted.
    return QString::fromStdString(scope);
}

std::vector<std::string> ParleyIntegrationSettingsContent::displayOrder(std::vector<std::string> scopes) {
    // The identifiers' own text order puts "observe" before "read": the words follow the contract.
    const auto rank = [](const std::string& scope) {
        if (scope == WharfsideParley::readScope()) return 0;
        if (scope == WharfsideParley::controlScope()) return 1;
        if (scope == WharfsideParley::observeScope()) return 2;
        return 3;
    };
    // Scopes of rank 3 compare equal, and the stable sort leaves them in the order they came in.
    // For example observe, read and an unfamiliar scope have ranks 2, 0 and 3 and come out as
    // read, observe, unfamiliar.
    std::stable_sort(scopes.begin(), scopes.end(),
                     [&rank](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return scopes;
}

QString ParleyIntegrationSettingsContent::scopeLine(const std::vector<std::string>& scopes) {
    QStringList words;
    // Sorting comes before translation, as the ranks are found by identifier. An empty list gives
    // an empty line.
    for (const auto& scope : displayOrder(scopes)) words << scopeDescription(scope);
    return words.join(" · ");
}

QString ParleyIntegrationSettingsContent::availabilityGuidance(ParleyLibraryAvailability availability) {
    // There is no default case, so a compiler can warn when a new availability has no text here.
    // The return after the switch covers a value outside the enumeration.
    switch (availability) {
        case ParleyLibraryAvailability::checking:
            return "Looking for Tidewalk on this computer…";
        case ParleyLibraryAvailability::available:
            return {};
        case ParleyLibraryAvailability::notInstalled:
            return "Install Tidewalk on this computer to use this integration.";
        case ParleyLibraryAvailability::updateRequired:
            return "Update Tidewalk to a version with the new Parley connection flow.";
        case ParleyLibraryAvailability::ambiguousInstallation:
            return "Keep one installed copy of Tidewalk, then check again.";
        case ParleyLibraryAvailability::unverified:
            return "This copy of Tidewalk couldn’t be verified. Install a signed version from Brindle.";
    }
    return {};
}

QString ParleyIntegrationSettingsContent::refusalGuidance(const ParleyCompanionRefusal& refusal) {
    constexpr const char* kThen = " then start Tidewalk again and choose Check Again.";
    // Code from elsewhere, where Tidewalk seems to have been started with loader variables naming it:
    // the variables are what to remove.
    const bool namedByVariables =
        refusal.why == platform::ForeignCode::mappedCode && !refusal.variables.empty();
    // Mapped code with LD_PRELOAD among the variables is explained as loader variables; mapped
    // code with no variables keeps its own text below.
    switch (namedByVariables ? platform::ForeignCode::loaderVariables : refusal.why) {
        case platform::ForeignCode::loaderVariables: {
            QStringList names;
            for (const auto& name : refusal.variables) names << QString::fromStdString(name);
            // One name is followed by "it", two are joined by "and" and followed by "them". With
            // no names the general words stand in, and as the size is then 0 and not 1 they take
            // "them" too.
            const QString list = names.isEmpty() ? QStringLiteral("loader variables") : names.join(" and ");
            return "Tidewalk was started with " + list +
                   " naming libraries or folders that you can change, so Wharfside can’t prove that Tidewalk "
                   "runs unchanged. Remove " +
                   (names.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                   " from your session’s environment (for example from ~/.profile), log out and back in," +
                   kThen;
        }
        case platform::ForeignCode::mappedCode:
            return QString(
                       "Tidewalk runs code from outside its own installation and the system’s library "
                       "folders "
                       "(such as a library loaded with LD_PRELOAD), so Wharfside can’t prove that it runs "
                       "unchanged. Stop whatever adds that library,") +
                   kThen;
        case platform::ForeignCode::compiledCode:
            return "Tidewalk runs code it made in memory, as apps that draw with OpenGL without a graphics "
                   "card do. Wharfside accepts that only from a Tidewalk it started itself, as code added "
                   "when something else started Tidewalk could hide there. Quit Tidewalk, choose Check "
                   "Again and then Connect, or open Tidewalk from one of your docks.";
        case platform::ForeignCode::tracer:
            return QString(
                       "Tidewalk is being traced or debugged, so Wharfside can’t prove that it runs "
                       "unchanged. "
                       "Stop the debugger,") +
                   kThen;
        // Both values leave the switch for the general text below, so a refusal without a specific
        // cause still gets instructions.
        case platform::ForeignCode::none:
        case platform::ForeignCode::unknown:
            break;
    }
    return QString(
               "Wharfside couldn’t read how Tidewalk was started, so it can’t prove that Tidewalk runs "
               "unchanged. Quit Tidewalk,") +
           kThen;
}

QString ParleyIntegrationSettingsContent::refusalLabel(const ParleyCompanionRefusal& refusal) {
    // The same reclassification as in refusalGuidance(). The two have to stay in step, because a
    // row shows this label with that guidance as its tooltip and both should name the same cause.
    const bool namedByVariables =
        refusal.why == platform::ForeignCode::mappedCode && !refusal.variables.empty();
    switch (namedByVariables ? platform::ForeignCode::loaderVariables : refusal.why) {
        case platform::ForeignCode::loaderVariables: {
            QStringList names;
            for (const auto& name : refusal.variables) names << QString::fromStdString(name);
            return "Refused: started with " +
                   (names.isEmpty() ? QStringLiteral("loader variables") : names.join(", "));
        }
        case platform::ForeignCode::mappedCode:
            return "Refused: runs outside code";
        case platform::ForeignCode::compiledCode:
            return "Refused: started elsewhere";
        case platform::ForeignCode::tracer:
            return "Refused: being debugged";
        case platform::ForeignCode::none:
        case platform::ForeignCode::unknown:
            break;
    }
    return "Cannot verify app";
}

bool ParleyIntegrationSettingsContent::hasTidewalkRow(const std::vector<ParleyIntegrationRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const ParleyIntegrationRow& row) { return row.isTidewalk; });
}

QString ParleyIntegrationSettingsContent::tideWalkStatusLabel(const std::vector<ParleyIntegrationRow>& rows,
                                                              ParleyLibraryAvailability availability) {
    // A saved grant outranks the availability: with a ready companion row the label is "Access
    // saved" even if the companion is not installed. One ready row among several is enough; "Needs
    // attention" means that none of them is served.
    if (hasTidewalkRow(rows)) {
        const bool served = std::any_of(rows.begin(), rows.end(), [](const ParleyIntegrationRow& row) {
            return row.isTidewalk && row.state == ParleyIntegrationRowState::ready;
        });
        return served ? "Access saved" : "Needs attention";
    }
    switch (availability) {
        case ParleyLibraryAvailability::checking:
            return "Checking…";
        case ParleyLibraryAvailability::available:
            return "Available";
        case ParleyLibraryAvailability::notInstalled:
            return "Not installed";
        case ParleyLibraryAvailability::updateRequired:
            return "Update needed";
        case ParleyLibraryAvailability::ambiguousInstallation:
            return "Multiple copies";
        case ParleyLibraryAvailability::unverified:
            return "Cannot verify app";
    }
    return {};
}

QString ParleyIntegrationSettingsContent::rowDisplayName(const ParleyIntegrationRow& row,
                                                         std::size_t position) {
    // An empty label counts as a label and is shown empty. Without one the name comes from the
    // place in the list, so position 2 gives "App connection 3", and the number can change when an
    // earlier row goes.
    if (row.label) return QString::fromStdString(*row.label);
    return "App connection " + QString::number(position + 1);
}

QString ParleyIntegrationSettingsContent::availabilityGuidance() const {
    // The refusal goes first, since the companion can be installed and available and still be
    // refused.
    if (const auto& refusal = provider_.companionRefusal()) return refusalGuidance(*refusal);
    return availabilityGuidance(provider_.tideWalkAvailability());
}

QString ParleyIntegrationSettingsContent::tideWalkStatusLabel() const {
    // A refused companion gets nothing of its saved access: the header says why.
    if (const auto& refusal = provider_.companionRefusal()) return refusalLabel(*refusal);
    return tideWalkStatusLabel(provider_.integrations(), provider_.tideWalkAvailability());
}

bool ParleyIntegrationSettingsContent::hasTidewalkRow() const {
    return hasTidewalkRow(provider_.integrations());
}

bool ParleyIntegrationSettingsContent::canConnect() const {
    // Connecting needs a started service, a companion that can be used, a free place among the
    // grants and no other operation or question under way.
    return provider_.started() && !provider_.startupError() &&
           provider_.tideWalkAvailability() == ParleyLibraryAvailability::available && !provider_.busy() &&
           !provider_.connecting() && !provider_.approvalPending() && !provider_.grantsFull();
}

bool ParleyIntegrationSettingsContent::rowActionsEnabled() const {
    // Unlike canConnect(), this asks neither for an available companion nor for a free place:
    // grants must stay removable when the list is full or the companion is gone.
    return !provider_.busy() && !provider_.connecting() && !provider_.approvalPending() &&
           !provider_.startupError();
}

// ---- The pane ----

ParleyIntegrationSettingsContent::ParleyIntegrationSettingsContent(WharfsideParleyProviderService& provider,
                                                                   QWidget* parent)
    : QWidget(parent), provider_(provider) {
    setObjectName("parley.settings");
    // The order in which children join this column is their order on screen. Most of them are
    // hidden or shown later by refresh(), so their places are fixed here once.
    auto* column = boxOn<QVBoxLayout>(this, 16);

    warning_ = new InfoCard("exclamationmark.triangle.fill", "Saved connections couldn’t be read.",
                            "Reload saved connections to try again. Your existing access is kept.",
                            InfoCard::Style::warning, this);
    warning_->setObjectName("parley.settings.warning");
    column->addWidget(warning_);
    reloadRow_ = new QWidget(this);
    auto* reloadLayout = boxOn<QHBoxLayout>(reloadRow_, 8);
    reloadLayout->addStretch(1);
    reload_ = new QPushButton("Reload Connections", reloadRow_);
    reload_->setObjectName("parley.settings.reload");
    reloadLayout->addWidget(reload_, 0, Qt::AlignVCenter);
    connect(reload_, &QPushButton::clicked, this, [this] { provider_.reloadConnections(); });
    column->addWidget(reloadRow_);

    card_ = new ParleyCompanionCard(*this, provider_, this);
    column->addWidget(card_);

    full_ = new InfoCard("exclamationmark.triangle.fill", "All 16 app connections are in use.",
                         "Wharfside keeps at most 16. No other app can connect until you remove connections "
                         "you no longer use under Apps with access.",
                         InfoCard::Style::warning, this);
    full_->setObjectName("parley.settings.full");
    column->addWidget(full_);
    removeOlderRow_ = new QWidget(this);
    auto* removeOlderLayout = boxOn<QHBoxLayout>(removeOlderRow_, 8);
    removeOlderLayout->addStretch(1);
    removeOlder_ = new QPushButton(removeOlderRow_);
    removeOlder_->setObjectName("parley.settings.removeOlder");
    removeOlderLayout->addWidget(removeOlder_, 0, Qt::AlignVCenter);
    connect(removeOlder_, &QPushButton::clicked, this, [this] { confirmOlderRemoval(); });
    column->addWidget(removeOlderRow_);

    progress_ = new QWidget(this);
    progress_->setObjectName("parley.settings.progress");
    auto* progressLayout = boxOn<QHBoxLayout>(progress_, 8);
    progressIndicator_ = new QProgressBar(progress_);
    // An empty range makes the bar show activity without a percentage, as there is no measure of
    // how far the connection has come.
    progressIndicator_->setRange(0, 0);
    progressIndicator_->setTextVisible(false);
    progressIndicator_->setFixedSize(48, 8);
    progressIndicator_->setAccessibleName("Connecting to Tidewalk");
    progressLayout->addWidget(progressIndicator_, 0, Qt::AlignVCenter);
    progressLayout->addWidget(text("Connecting to Tidewalk…", TextStyle::callout, progress_), 0,
                              Qt::AlignVCenter);
    progressLayout->addStretch(1);
    cancel_ = new QPushButton("Cancel", progress_);
    cancel_->setObjectName("parley.settings.cancel");
    progressLayout->addWidget(cancel_, 0, Qt::AlignVCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelConnecting(); });
    column->addWidget(progress_);

    // The heading and the rows stand 16 points apart, as the pane's other children do.
    access_ = new QWidget(this);
    accessLayout_ = boxOn<QVBoxLayout>(access_, 16);
    heading_ = text("Apps with access", TextStyle::headline, access_);
    heading_->setObjectName("parley.settings.heading");
    heading_->setAccessibleName("Apps with access");
    heading_->setAccessibleDescription("Heading");
    // The heading takes index 0 of this layout. refreshRows() counts on that when it inserts the
    // rows from index 1.
    accessLayout_->addWidget(heading_);
    column->addWidget(access_);

    status_ = text(QString(), TextStyle::callout, this, true);
    status_->setObjectName("parley.settings.status");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status_);

    // With the pane as context object, Qt drops these connections when the pane is destroyed, so a
    // service that lives longer does not call into it.
    connect(&provider_, &WharfsideParleyProviderService::changed, this, [this] { refresh(); });
    connect(&provider_, &WharfsideParleyProviderService::integrationsChanged, this,
            [this] { refreshRows(); });
    connect(&provider_, &WharfsideParleyProviderService::pendingConnectionRequestChanged, this,
            [this] { pendingRequestChanged(); });
    // Returning to the program looks for Tidewalk again: it may have been installed meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) provider_.refreshTidewalkAvailability();
    });
    // A request that is already waiting is noted as seen, so a later signal with the same id does
    // not open the card. It is taken up by showEvent() when the pane appears.
    if (const auto& pending = provider_.pendingConnectionRequest()) seenRequest_ = pending->id;
    // These calls come last because refresh() uses the widgets created above without checking for
    // null.
    refreshRows();
    refresh();
}

ParleyIntegrationSettingsContent::~ParleyIntegrationSettingsContent() = default;

void ParleyIntegrationSettingsContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. What follows is meant for the program showing the pane itself.
    if (event->spontaneous()) return;
    provider_.refreshTidewalkAvailability();
    consumePendingConnectionRequest();
}

void ParleyIntegrationSettingsContent::setShowsTidewalk(bool shows) {
    showsTidewalk_ = shows;
    // refresh() passes the change on to the card and to an open permissions sheet, here and in the
    // two setters below.
    refresh();
}

void ParleyIntegrationSettingsContent::setAllowControl(bool allow) {
    allowControl_ = allow;
    refresh();
}

void ParleyIntegrationSettingsContent::setAllowObserve(bool allow) {
    allowObserve_ = allow;
    refresh();
}

void ParleyIntegrationSettingsContent::consumePendingConnectionRequest() {
    if (!provider_.pendingConnectionRequest()) return;
    // The card opens on its checkboxes as the user left them: the link's own choice is not taken.
    showsTidewalk_ = true;
    // Taking the request off the service makes it count once. If the service signals this,
    // pendingRequestChanged() runs inside this call, finds no id, and its own call to this method
    // returns at the first check.
    provider_.setPendingConnectionRequest(std::nullopt);
    refresh();
}

void ParleyIntegrationSettingsContent::pendingRequestChanged() {
    std::optional<Uuid> id;
    if (const auto& pending = provider_.pendingConnectionRequest()) id = pending->id;
    // Comparing ids keeps repeated signals for one request from opening the card again after the
    // user closed it. Once the request is gone the remembered id is empty too, so a later request
    // is new whatever its id.
    if (id == seenRequest_) return;
    seenRequest_ = id;
    consumePendingConnectionRequest();
}

void ParleyIntegrationSettingsContent::connectTidewalk() {
    // The empty last argument stands for a new connection; savePermissions() passes the id of the
    // grant to replace there.
    provider_.connect(allowControl_, allowObserve_, std::nullopt);
}

void ParleyIntegrationSettingsContent::cancelConnecting() {
    // The conditions match those under which refresh() shows and enables "Cancel", and they hold
    // for other callers as well.
    if (!provider_.connecting() || provider_.busy()) return;
    provider_.cancelConnectionFlow();
    // Set after the cancelling, so that this message replaces any status left by the flow.
    provider_.setStatus("Connection cancelled.");
}

void ParleyIntegrationSettingsContent::editPermissions(const ParleyIntegrationRow& row) {
    const auto holds = [&row](const std::string& scope) {
        return std::find(row.scopes.begin(), row.scopes.end(), scope) != row.scopes.end();
    };
    // The choices start from what the row holds: a row with read and observe gives control false
    // and observe true. connectTidewalk() sends the same two fields, so they are not private to
    // the sheet.
    allowControl_ = holds(WharfsideParley::controlScope());
    allowObserve_ = holds(WharfsideParley::observeScope());
    closeSheet();
    // A copy, because the argument can belong to a row view whose row is replaced while the sheet
    // is open.
    editing_ = row;
    sheet_ = new ParleyPermissionsSheet(*this, provider_, row, this);
    // The captured pointer tells sheets apart: when a sheet that has been replaced finishes, it no
    // longer equals sheet_ and must not close its successor.
    connect(sheet_, &QDialog::finished, this, [this, sheet = sheet_] {
        if (sheet == sheet_) closePermissions();
    });
    refresh();
    // open() returns at once, so the outcome comes through finished() or savePermissions() and not
    // from this call.
    sheet_->open();
}

void ParleyIntegrationSettingsContent::closeSheet() {
    // sheet_ is emptied before the sheet is hidden. A finished() signal caused by the hiding then
    // matches nothing, and refresh() no longer touches a sheet that is on its way out.
    if (!sheet_) return;
    // The sheet may be what asked to close: it goes once its event is handled.
    auto* sheet = std::exchange(sheet_, nullptr);
    sheet->hide();
    sheet->deleteLater();
}

void ParleyIntegrationSettingsContent::closePermissions() {
    editing_.reset();
    closeSheet();
    refresh();
}

void ParleyIntegrationSettingsContent::savePermissions() {
    if (!editing_) return;
    // The id is copied before the service is called, since closePermissions() resets editing_ and
    // signals from the service may run handlers of this pane in between.
    const Uuid replacing = editing_->id;
    provider_.connect(allowControl_, allowObserve_, replacing);
    closePermissions();
}

void ParleyIntegrationSettingsContent::confirmRemoval(const ParleyIntegrationRow& row) {
    // Keeps the whole row, so that the question and the later removal concern the same grant while
    // the list is free to change.
    revoking_ = row;
    showsRevokeConfirmation_ = true;
    // One confirmation is on screen at a time, and confirmOlderRemoval() shares the same pointer.
    // The old box is hidden and deleted later, and its finished() handler no longer matches once
    // the pointer is reassigned below.
    if (confirmation_) {
        confirmation_->hide();
        confirmation_->deleteLater();
    }
    // The place in the list is not known here, so a row without a label is named without the
    // number that rowDisplayName() would add.
    const QString name =
        row.label ? QString::fromStdString(visibleName(*row.label)) : QString("App connection");
    const QString title = "Remove “" + name + "”?";
    confirmation_ = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    confirmation_->setObjectName("parley.settings.removal");
    confirmation_->setInformativeText(
        "It will no longer be able to use your docks. You can connect it again at any time.");
    auto* remove = confirmation_->addButton("Remove Access", QMessageBox::DestructiveRole);
    remove->setObjectName("parley.settings.removal.remove");
    QPalette destructive = remove->palette();
    destructive.setColor(QPalette::ButtonText, SettingsStyle::red());
    remove->setPalette(destructive);
    auto* cancel = confirmation_->addButton("Cancel", QMessageBox::RejectRole);
    cancel->setObjectName("parley.settings.removal.cancel");
    // Return does not remove: only a click on "Remove Access" does.
    confirmation_->setDefaultButton(cancel);
    confirmation_->setEscapeButton(cancel);
    confirmation_->setWindowModality(Qt::WindowModal);
    // Anything other than "Remove Access" counts as a refusal. Both branches end the box
    // themselves through done().
    connect(confirmation_, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        if (clicked == remove)
            removeAccess();
        else
            dismissRemoval();
    });
    // A box can finish again after removeAccess() or dismissRemoval() ended it, or after a newer
    // one took its place. It then differs from confirmation_ and leaves the state alone. Otherwise
    // the pending removal is dropped, also when no button was clicked. The box is deleted later
    // because it is still emitting this signal.
    connect(confirmation_, &QDialog::finished, this, [this, box = confirmation_] {
        if (box != confirmation_) return;
        showsRevokeConfirmation_ = false;
        revoking_.reset();
        confirmation_ = nullptr;
        box->deleteLater();
    });
    confirmation_->open();
}

void ParleyIntegrationSettingsContent::confirmOlderRemoval() {
    // The ids are taken when the question opens and captured by the handler below. The number in
    // the title therefore matches what is revoked, even if another grant is added before the
    // answer.
    const std::vector<Uuid> older = provider_.olderCompanionGrants();
    if (older.empty()) return;
    if (confirmation_) {
        confirmation_->hide();
        confirmation_->deleteLater();
    }
    const QString count = QString::number(older.size());
    // One grant gives "connection" and three give "connections"; zero has returned above.
    const QString title =
        "Remove " + count + " older Tidewalk connection" + (older.size() == 1 ? "" : "s") + "?";
    confirmation_ = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    confirmation_->setObjectName("parley.settings.removeOlder.confirmation");
    confirmation_->setInformativeText(
        "Tidewalk keeps its newest connection. If it stops showing your docks, connect it again.");
    auto* remove = confirmation_->addButton("Remove", QMessageBox::DestructiveRole);
    remove->setObjectName("parley.settings.removeOlder.remove");
    QPalette destructive = remove->palette();
    destructive.setColor(QPalette::ButtonText, SettingsStyle::red());
    remove->setPalette(destructive);
    auto* cancel = confirmation_->addButton("Cancel", QMessageBox::RejectRole);
    confirmation_->setDefaultButton(cancel);
    confirmation_->setEscapeButton(cancel);
    confirmation_->setWindowModality(Qt::WindowModal);
    connect(confirmation_, &QMessageBox::buttonClicked, this,
            [this, remove, older](QAbstractButton* clicked) {
                // Cancelling needs no branch: nothing about this removal is stored outside the box
                // and its handlers.
                if (clicked == remove) provider_.revokeAll(older);
            });
    connect(confirmation_, &QDialog::finished, this, [this, box = confirmation_] {
        if (box != confirmation_) return;
        confirmation_ = nullptr;
        box->deleteLater();
    });
    confirmation_->open();
}

// The exchange empties revoking_ as it reads it, so a second call before another question revokes
// nothing.
void ParleyIntegrationSettingsContent::removeAccess() {
    // The row named in the title, captured when "Remove…" was pressed, even if the list changed since.
    if (const auto row = std::exchange(revoking_, std::nullopt)) provider_.revoke(row->id);
    showsRevokeConfirmation_ = false;
    // done() leads to the finished() handler, which clears confirmation_ and has the box deleted.
    // Nothing may use the pointer after this line.
    if (confirmation_ && confirmation_->isVisible()) confirmation_->done(QMessageBox::Ok);
}

void ParleyIntegrationSettingsContent::dismissRemoval() {
    // Cleared first, so no later removeAccess() can act on a row that the user chose to keep.
    revoking_.reset();
    showsRevokeConfirmation_ = false;
    if (confirmation_ && confirmation_->isVisible()) confirmation_->done(QMessageBox::Cancel);
}

void ParleyIntegrationSettingsContent::refreshRows() {
    const auto& rows = provider_.integrations();
    // Views are kept by the row's id, so a row being clicked is never deleted under its own button.
    std::vector<ParleyIntegrationRowView*> kept;
    // Starts with all present views and loses each one that is matched. With views A, B, C and a
    // new list C, A, D, the views C and A are reused, D is made, and B is left over for removal.
    std::vector<ParleyIntegrationRowView*> spare = rows_;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const auto found = std::find_if(spare.begin(), spare.end(), [&](ParleyIntegrationRowView* view) {
            return view->row().id == rows[position].id;
        });
        ParleyIntegrationRowView* view = nullptr;
        if (found != spare.end()) {
            view = *found;
            spare.erase(found);
        } else {
            view = new ParleyIntegrationRowView(*this, provider_, access_);
        }
        // Reused views are set again too, since their state, scopes or place in the list may have
        // changed.
        view->setRow(rows[position], position);
        kept.push_back(view);
    }
    for (ParleyIntegrationRowView* gone : spare) {
        accessLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Taking each view out and inserting it at its position plus one puts them in list order below
    // the heading. With heading, A, C in the layout and C, A, D wanted, C goes to 1, A to 2 and D
    // to 3. The views remain children of access_ throughout.
    for (std::size_t position = 0; position < kept.size(); ++position) {
        accessLayout_->removeWidget(kept[position]);
        accessLayout_->insertWidget(static_cast<int>(position) + 1, kept[position]);
    }
    // The new list must be in place before refresh(), which walks rows_ and would otherwise reach
    // views that are waiting to be deleted.
    rows_ = std::move(kept);
    refresh();
}

// Brings the existing widgets in line with the service. It makes and deletes no widget in its own
// body, so the setters, dialog handlers and signals can call it repeatedly; rows that come or go
// need refreshRows().
void ParleyIntegrationSettingsContent::refresh() {
    const bool failed = provider_.startupError().has_value();
    warning_->setVisible(failed);
    reloadRow_->setVisible(failed);
    reload_->setEnabled(!provider_.busy());

    card_->refresh();

    const bool full = provider_.grantsFull();
    full_->setVisible(full);
    // Older companion grants are counted when the list is full, as that is when removing them in
    // one go is offered. With 2 of them the button speaks of "2 Older" connections in the plural;
    // with 0 its row is hidden.
    const std::size_t older = full ? provider_.olderCompanionGrants().size() : 0;
    removeOlderRow_->setVisible(older > 0);
    removeOlder_->setText("Remove " + QString::number(older) + " Older Tidewalk Connection" +
                          (older == 1 ? "" : "s") + "…");
    removeOlder_->setEnabled(rowActionsEnabled());

    progress_->setVisible(provider_.connecting());
    cancel_->setEnabled(!provider_.busy());

    // Hides the heading along with the rows, so an empty list leaves no title behind.
    access_->setVisible(!provider_.integrations().empty());
    const bool actions = rowActionsEnabled();
    for (ParleyIntegrationRowView* row : rows_) {
        row->setActionsEnabled(actions);
        // A refusal can change while the list stays the same, and this call carries it to rows
        // that are not set again.
        row->refreshState();
    }

    const QString status = QString::fromStdString(provider_.status());
    status_->setText(status);
    status_->setAccessibleName("Connection status: " + status);
    // An empty status is hidden so that it takes up no space in the column.
    status_->setVisible(!status.isEmpty());

    // An open sheet follows the service through this call, and sheet_ is null when none is open.
    if (sheet_) sheet_->refresh();
}

}  // namespace wharfside
