/*
 * Shows the account page of Brindle Services and exports its diagnostics. The page keeps almost no
 * state: the coordinator holds it all, and render() rebuilds the pill and every block from what
 * the coordinator reports at that moment. Buttons call the coordinator, whose changed signal
 * starts a zero-length timer that leads back to render(). Widgets inside the body therefore live
 * only until the next render, so pointers to them must not be kept. The diagnostics export stands
 * apart from this cycle and gets its dialogs, clock and log from a struct of replaceable functions
 * and objects.
 */
#include "BrindleServicesSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "services/BrindleServicesCoordinator.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsPageHeader.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

// The bytes are read as UTF-8, which is what std::string values from the coordinator need to hold.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Clears the margins because a layout set on a widget otherwise starts with those of the style.
// Callers that want some, such as actionButton, set them afterwards.
QHBoxLayout* rowLayout(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A button whose symbol gives way to a small running bar while its work is under way.
QPushButton* actionButton(const QString& label, std::string_view symbol, bool busy, bool prominent,
                          QWidget* parent) {
    // The button gets no text of its own; the labels placed in its layout draw the face, which is
    // what allows a progress bar in place of the symbol.
    auto* button = new QPushButton(parent);
    auto* layout = rowLayout(button, 6);
    layout->setContentsMargins(12, 4, 12, 4);
    if (busy) {
        auto* progress = new QProgressBar(button);
        progress->setObjectName("brindle.progress");
        // A range of 0 to 0 makes QProgressBar show continuous motion instead of a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(16, 6);
        layout->addWidget(progress);
    } else if (const QIcon icon = SettingsStyle::symbolIcon(symbol); !icon.isNull()) {
        // Reached only when the symbol has an icon. An unknown symbol leaves just the caption,
        // without an empty gap.
        auto* glyph = new QLabel(button);
        glyph->setPixmap(icon.pixmap(14, 14));
        layout->addWidget(glyph);
    }
    auto* caption = new QLabel(label, button);
    caption->setFont(SettingsStyle::font(*button, TextStyle::body, QFont::Medium));
    // Mouse events pass through the caption, so pressing or hovering over the text acts on the
    // button beneath it.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(caption);
    // The text is the button's own as well, for assistive tools and tests.
    button->setAccessibleName(label);
    // The name follows the visible label, so "brindle.button.Refresh" becomes
    // "brindle.button.Refreshing" while a refresh runs. The sign-in and cancel buttons replace it
    // with fixed names.
    button->setObjectName("brindle.button." + label);
    button->setDefault(prominent);
    // QPushButton works out its size from its own text, which is empty here, and takes no account
    // of a layout inside it. Without this minimum the caption could be cut off.
    button->setMinimumSize(layout->sizeHint());
    return button;
}

// "Label" in a 90-point column, then its value.
QWidget* infoRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 12);
    auto* name = SettingsStyle::label(label, TextStyle::callout, QFont::Normal,
                                      SettingsStyle::secondary(*parent), row);
    name->setFixedWidth(90);
    layout->addWidget(name, 0, Qt::AlignTop);
    auto* shown =
        SettingsStyle::label(value, TextStyle::callout, QFont::Normal, SettingsStyle::primary(*parent), row);
    // Gives each value a name built from its row label, such as "brindle.row.Email", by which it
    // can be found after a rebuild.
    shown->setObjectName("brindle.row." + label);
    layout->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

}  // namespace

// Supplies the real dialogs and the system clock. The warning box is modal, so the export returns
// only after the user has dismissed it. Members not assigned here keep the struct's defaults.
BrindleServicesDiagnosticsDownload BrindleServicesDiagnosticsDownload::standard() {
    BrindleServicesDiagnosticsDownload download;
    download.chooser = fileDialogSaveChooser();
    download.warn = [](const QString& message, const QString& informativeText) {
        QMessageBox box(QMessageBox::Warning, "Wharfside", message, QMessageBox::Ok);
        box.setInformativeText(informativeText);
        box.exec();
    };
    download.now = [] { return platform::Clock::system().now(); };
    return download;
}

BrindleServicesSettingsView::BrindleServicesSettingsView(BrindleServicesCoordinator& brindle,
                                                         BrindleServicesDiagnosticsDownload download,
                                                         QWidget* parent)
    : SettingsPage("Brindle Services", "Manage your Brindle Services account and cloud sync.", std::nullopt,
                   parent),
      brindle_(brindle),
      download_(std::move(download)) {
    setObjectName("settings.brindleServices");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page's header gets the status pill beside it.
    auto* pageColumn = qobject_cast<QVBoxLayout*>(widget()->layout());
    // Relies on SettingsPage putting its header first in a vertical layout. If the base class
    // changes that order, this picks up the wrong widget.
    QWidget* header = pageColumn->itemAt(0)->widget();
    // The header has to leave the column before it joins the row, as a widget belongs in one
    // layout at a time. The row then goes back in at index 0, so the header stays on top.
    pageColumn->removeWidget(header);
    headerRow_ = new QWidget(widget());
    auto* headerLayout = rowLayout(headerRow_, 16);
    headerLayout->addWidget(header, 0, Qt::AlignTop);
    headerLayout->addStretch(1);
    pageColumn->insertWidget(0, headerRow_);

    auto* section =
        addSection("Account", "Connect your account to enable Brindle Services features in Wharfside.");
    // The body and its layout are created once and stay; render() replaces only what is inside
    // them.
    body_ = column(section, 20);
    bodyLayout_ = qobject_cast<QVBoxLayout*>(body_->layout());
    section->addContent(body_);

    // With an interval of 0 the timer fires once control is back in the event loop. Several
    // changes in a row restart it and so cost a single render, and a change caused by a button's
    // click does not rebuild the page while that click is still being handled.
    renderLater_.setSingleShot(true);
    renderLater_.setInterval(0);
    connect(&renderLater_, &QTimer::timeout, this, &BrindleServicesSettingsView::render);
    connect(&brindle_, &BrindleServicesCoordinator::changed, this, [this] { renderLater_.start(); });
    // The first render is direct, so the page has its content before the event loop runs.
    render();
}

// The order of the tests matters. A signed-in account is active even while the server is being
// switched or the key is missing. Signed out, any of the three conditions below gives a warning,
// and only a configured, idle service reads as off.
SettingsStatusPill::Status BrindleServicesSettingsView::pillStatus(
    const BrindleServicesCoordinator& brindle) {
    using Status = SettingsStatusPill::Status;
    if (brindle.isAuthenticated()) return Status::active;
    if (!brindle.isConfigured() || brindle.isAuthenticating() || brindle.isSwitchingServer())
        return Status::warning;
    return Status::off;
}

void BrindleServicesSettingsView::render() {
    // Drops a render that is still pending, since this one already shows the latest state.
    renderLater_.stop();
    // Deleting the pill also removes it from the header's layout. On the first call this relies on
    // the pointer being null, for which delete does nothing.
    delete pill_;
    pill_ = new SettingsStatusPill(pillStatus(brindle_), headerRow_);
    pill_->setObjectName("brindle.pill");
    headerRow_->layout()->addWidget(pill_);
    qobject_cast<QHBoxLayout*>(headerRow_->layout())->setAlignment(pill_, Qt::AlignTop);

    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // Dividers from the last render leave the same way.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // deleteLater() waits for the event loop, so without hiding them the old widgets would
            // stay visible among the new ones until then.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Connection and diagnostics frame the page in both states. Signed out there are three blocks
    // with two dividers between them; signed in there are five blocks with four.
    std::vector<QWidget*> blocks{connectionBlock(body_)};
    if (!brindle_.isAuthenticated()) {
        blocks.push_back(signInBlock(body_));
    } else {
        blocks.push_back(userBlock(body_));
        blocks.push_back(storageBlock(body_));
        blocks.push_back(actionsRow(body_));
    }
    blocks.push_back(diagnosticsRow(body_));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // A divider goes before every block but the first, so none is left at either end.
        if (i > 0) bodyLayout_->addWidget(divider(body_));
        bodyLayout_->addWidget(blocks[i]);
    }
}

// Describes the connection in one row and puts cards below it for whatever needs saying. The cards
// do not exclude one another: a status, an error and a missing key can appear together, in that
// order.
QWidget* BrindleServicesSettingsView::connectionBlock(QWidget* parent) {
    const bool connected = brindle_.isAuthenticated();
    auto* block = column(parent, 12);
    auto* row = new QWidget(block);
    auto* layout = rowLayout(row, 10);
    layout->addWidget(new SymbolView(connected ? "checkmark.shield.fill" : "person.crop.circle.badge.plus",
                                     20, connected ? SettingsStyle::green() : SettingsStyle::accent(*this),
                                     24, row));
    auto* texts = column(row, 4);
    auto* title = SettingsStyle::label(
        connected ? "Brindle Services is connected" : "Brindle Services is not connected", TextStyle::body,
        QFont::DemiBold, connected ? SettingsStyle::green() : SettingsStyle::primary(*this), texts);
    title->setObjectName("brindle.connection");
    texts->layout()->addWidget(title);
    texts->layout()->addWidget(SettingsStyle::label(
        connected ? "Wharfside can access your Brindle Services account and storage service."
                  : "Use your browser to sign in or create a Brindle Services account.",
        TextStyle::subheadline, QFont::Normal, SettingsStyle::secondary(*this), texts));
    layout->addWidget(texts, 1);
    block->layout()->addWidget(row);

    // The object name is taken from the card's title, as in "brindle.card.Status", so rewording a
    // title also changes the name it is found by.
    const auto card = [&](const char* icon, const char* cardTitle, const std::string& message,
                          InfoCard::Style style) {
        auto* shown = new InfoCard(icon, cardTitle, text(message), style, block);
        shown->setObjectName(QString("brindle.card.") + cardTitle);
        block->layout()->addWidget(shown);
    };
    if (const auto& status = brindle_.statusMessage())
        card("checkmark.circle.fill", "Status", *status, InfoCard::Style::success);
    if (const auto& error = brindle_.errorMessage())
        card("exclamationmark.triangle.fill", "Brindle Services Error", *error, InfoCard::Style::warning);
    if (!brindle_.isConfigured())
        card("gear.badge.xmark", "Missing App Key",
             "Set BRINDLE_SERVICES_APP_KEY in the environment Wharfside starts in, or build Wharfside with "
             "its WHARFSIDE_BRINDLE_SERVICES_APP_KEY option, before signing in.",
             InfoCard::Style::warning);
    return block;
}

// Used only while signed out. The main button starts the sign-in and is disabled while one is
// under way or the server is being switched, so a second attempt cannot be started from here.
QWidget* BrindleServicesSettingsView::signInBlock(QWidget* parent) {
    auto* block = column(parent, 12);
    block->layout()->addWidget(SettingsStyle::label("Sign in or Create Account", TextStyle::body,
                                                    QFont::DemiBold, SettingsStyle::primary(*this), block));
    block->layout()->addWidget(
        SettingsStyle::label("Continue in your browser with Brindle Services. Wharfside receives only a "
                             "one-time callback code, then "
                             "stores the issued app token in your keyring.",
                             TextStyle::subheadline, QFont::Normal, SettingsStyle::secondary(*this), block));
    auto* row = new QWidget(block);
    auto* layout = rowLayout(row, 12);
    const bool waiting = brindle_.isAuthenticating();
    auto* button = actionButton(waiting ? "Waiting for Browser" : "Sign in / Create account",
                                "person.badge.key.fill", waiting, true, row);
    button->setObjectName("brindle.signIn");
    button->setEnabled(!waiting && !brindle_.isSwitchingServer());
    // The connection ends with the button, which is a descendant of this page, so the captured
    // pointer is not used after the page is gone.
    connect(button, &QPushButton::clicked, &brindle_, [this] { brindle_.startSignIn(); });
    layout->addWidget(button);
    // A login page the user abandons would otherwise keep the button waiting until it expires.
    if (brindle_.isWaitingForBrowser()) {
        // Offered only during the browser step. A sign-in that is still authenticating but no
        // longer waiting for the browser shows the disabled main button alone.
        auto* cancel = actionButton("Cancel", "xmark.circle.fill", false, false, row);
        cancel->setObjectName("brindle.cancelSignIn");
        connect(cancel, &QPushButton::clicked, &brindle_, [this] { brindle_.cancelSignIn(); });
        layout->addWidget(cancel);
    }
    layout->addStretch(1);
    block->layout()->addWidget(row);
    return block;
}

// Prefers the account record and falls back to the user record field by field. Either one may be
// absent, and with neither the rows read "Unknown" and "Not set".
QWidget* BrindleServicesSettingsView::userBlock(QWidget* parent) {
    const auto& account = brindle_.account();
    const auto& user = brindle_.user();
    auto* block = column(parent, 12);
    block->layout()->addWidget(SettingsStyle::label("User Information", TextStyle::body, QFont::DemiBold,
                                                    SettingsStyle::primary(*this), block));
    auto* rows = column(block, 10);
    const std::string email = account ? account->email : user ? user->email : "Unknown";
    std::string name = "Not set";
    // An account without a name does not end the search. The email can then come from the account
    // and the name from the user.
    if (account && account->name)
        name = *account->name;
    else if (user && user->name)
        name = *user->name;
    rows->layout()->addWidget(infoRow("Email", text(email), rows));
    rows->layout()->addWidget(infoRow("Name", text(name), rows));
    // There is no placeholder for a team: without a current one the row is left out.
    if (account && account->currentTeam)
        rows->layout()->addWidget(infoRow("Team", text(account->currentTeam->name), rows));
    block->layout()->addWidget(rows);
    return block;
}

// Shows the coordinator's own wording for status and plan. The packages button is added only when
// the coordinator says a package is required.
QWidget* BrindleServicesSettingsView::storageBlock(QWidget* parent) {
    auto* block = column(parent, 12);
    block->layout()->addWidget(SettingsStyle::label("Storage Service", TextStyle::body, QFont::DemiBold,
                                                    SettingsStyle::primary(*this), block));
    auto* rows = column(block, 10);
    rows->layout()->addWidget(infoRow("Status", text(brindle_.storageStatusText()), rows));
    rows->layout()->addWidget(infoRow("Active Plan", text(brindle_.storagePlanSummary()), rows));
    block->layout()->addWidget(rows);
    block->layout()->addWidget(
        new InfoCard("externaldrive.connected.to.line.below.fill", "Storage Opt-in",
                     "Wharfside uses Brindle Services storage to keep Shelf files available "
                     "across devices.",
                     InfoCard::Style::info, block));
    if (brindle_.storagePackageRequired()) {
        auto* button = actionButton("Open Storage Packages", "shippingbox.fill", false, true, block);
        // Uses the same four conditions that disable the buttons in actionsRow(), so both places
        // must change together. This button shows no progress bar, as it is merely disabled
        // meanwhile.
        button->setEnabled(!(brindle_.isOpeningDashboard() || brindle_.isRefreshingAccount() ||
                             brindle_.isAuthenticating() || brindle_.isSwitchingServer()));
        connect(button, &QPushButton::clicked, &brindle_,
                [this] { brindle_.openDashboard(kit::DashboardDestination::packages); });
        block->layout()->addWidget(button);
        // A column stretches its widgets to the full width; the alignment keeps the button at its
        // own size.
        qobject_cast<QVBoxLayout*>(block->layout())->setAlignment(button, Qt::AlignLeft);
    }
    return block;
}

// Any one of the four activities disables all three buttons, but only the action that is running
// changes its label and shows a bar. During a refresh the row reads "Open Dashboard", "Refreshing"
// and "Sign Out", with none of them clickable.
QWidget* BrindleServicesSettingsView::actionsRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 12);
    const bool busy = brindle_.isOpeningDashboard() || brindle_.isRefreshingAccount() ||
                      brindle_.isAuthenticating() || brindle_.isSwitchingServer();
    // The helper borrows its surroundings by reference and is called only within this function.
    // The action itself is moved into the connection, which keeps it for as long as the button
    // lives.
    const auto add = [&](QPushButton* button, std::function<void()> action) {
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, &brindle_, std::move(action));
        layout->addWidget(button);
    };
    const bool opening = brindle_.isOpeningDashboard();
    add(actionButton(opening ? "Opening" : "Open Dashboard", "safari", opening, true, row),
        [this] { brindle_.openDashboard(kit::DashboardDestination::dashboard); });
    const bool refreshing = brindle_.isRefreshingAccount();
    add(actionButton(refreshing ? "Refreshing" : "Refresh", "arrow.clockwise", refreshing, false, row),
        [this] { brindle_.refreshAccount(); });
    add(actionButton("Sign Out", "rectangle.portrait.and.arrow.right", false, false, row),
        [this] { brindle_.signOut(); });
    layout->addStretch(1);
    return row;
}

// Does not look at the sign-in state or at running work, so diagnostics can still be exported when
// signing in fails or hangs.
QWidget* BrindleServicesSettingsView::diagnosticsRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 16);
    auto* texts = column(row, 4);
    texts->layout()->addWidget(SettingsStyle::label("Diagnostics", TextStyle::body, QFont::DemiBold,
                                                    SettingsStyle::primary(*this), texts));
    texts->layout()->addWidget(
        SettingsStyle::label("Export the latest Brindle Services and Shelf cloud sync diagnostics.",
                             TextStyle::subheadline, QFont::Normal, SettingsStyle::secondary(*this), texts));
    layout->addWidget(texts, 1);
    auto* button = actionButton("Download Diagnostics", "square.and.arrow.down", false, false, row);
    connect(button, &QPushButton::clicked, this, [this] { downloadDiagnostics(brindle_, download_); });
    layout->addWidget(button);
    return row;
}

// Works entirely from its arguments. The chooser and the clock are called unchecked and must be
// set, while warn and reveal may be empty.
void BrindleServicesSettingsView::downloadDiagnostics(const BrindleServicesCoordinator& coordinator,
                                                      const BrindleServicesDiagnosticsDownload& download) {
    const auto file = download.chooser({BrindleServicesDiagnosticsDownload::kTitle,
                                        BrindleServicesDiagnosticsDownload::kProposedName,
                                        {"Plain text (*.txt)"}});
    // No file or an empty path means the user cancelled, which ends the export without a message.
    // The sync log has not been read or pruned at that point.
    if (!file || file->empty()) return;
    std::vector<std::string> lines;
    for (const auto& event : coordinator.authDebugEvents()) lines.push_back(event.displayText);
    const std::string report = diagnosticsReport(lines, download.now(), download.syncLog);
    try {
        writeDiagnosticsFile(report, *file, download.access);
    } catch (...) {
        // current_exception() is available because the handler is still active, and it lets the
        // message depend on what was thrown. The return below keeps a file that failed to save
        // from being revealed.
        if (download.warn)
            download.warn("Could not save diagnostics",
                          text(diagnosticsErrorMessage(std::current_exception())));
        return;
    }
    if (download.reveal) download.reveal(*file);
}

// Puts the whole report together as one string. The same time serves as the "Generated" stamp and
// as the end of the log window, so the two cannot disagree.
std::string BrindleServicesSettingsView::diagnosticsReport(const std::vector<std::string>& authEventLines,
                                                           Date now, const ShelfCloudSyncLog& syncLog) {
    // In seconds: 48 hours of 3600 make 172800. The "48 hours" in the heading and in the fallback
    // sentence are plain text and must be changed along with it.
    constexpr double kWindow = 172800;
    std::string log;
    // The cutoff is the report's time minus the window. Newlines go between lines and not after
    // them, so "a" and "b" give "a\nb".
    for (const auto& line : syncLog.pruneAndRead(now.addingSeconds(-kWindow)))
        log += (log.empty() ? "" : "\n") + line;
    std::string events;
    for (const auto& line : authEventLines) events += (events.empty() ? "" : "\n") + line;
    // The fallback depends on the list having no entries, whereas the one for the sync log below
    // depends on the joined text being empty.
    if (authEventLines.empty()) events = "No Brindle Services auth events recorded.";
    return "Wharfside Brindle Services Diagnostics\nGenerated: " + diagnosticsTimestamp(now) +
           "\nWindow: Latest 48 hours\n\n== Brindle Services Auth Events ==\n" + events +
           "\n\n== Shelf Cloud Sync Log ==\n" +
           (log.empty() ? std::string("No Shelf cloud sync log entries recorded in the last 48 hours.")
                        : log);
}

}  // namespace wharfside
