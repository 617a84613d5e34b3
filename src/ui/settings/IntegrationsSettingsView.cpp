/*
 * Shows whether a Stripe key is stored and lets the user save or delete it, between two panes
 * supplied from outside. The constructor builds the controls first and then calls refresh(), which
 * reads the settings and shows one of two blocks: the stored key's or the entry form's. Saving and
 * deleting hand their keychain call to perform(), and the result comes back to keySaved() or
 * keyDeleted(). On success these mark the settings, and the page redraws when the settings' change
 * signal arrives. The success and error cards are never shown together.
 */
#include "IntegrationsSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "controls/IconTitleLabel.h"
#include "controls/PastedKey.h"
#include "controls/RelativeDateText.h"
#include "model/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsStatusPill.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"
#include "widgets/core/KeychainService.h"

namespace wharfside {

using SettingsStyle::TextStyle;

namespace {

QLabel* headline(const QString& text, QWidget* parent) {
    return SettingsStyle::label(text, TextStyle::headline, QFont::DemiBold, SettingsStyle::primary(*parent),
                                parent);
}

// The keychain's errors carry no text of their own: the generic sentence of an error value, with
// the case and the keyring's status, which never hold the secret.
QString describe(const KeychainError& error) {
    QString detail = QString::fromStdString(error.what());
    // Only unhandledError adds its status: a text E with status 7 ends as "(E, status 7)", with
    // another code as "(E)".
    if (error.code() == KeychainError::Code::unhandledError)
        detail += QString(", status %1").arg(error.status());
    return QString("The desktop's keyring (Secret Service) could not complete the operation (%1).")
        .arg(detail);
}

// Runs a keychain call; the description of its failure, or nothing.
template <class Call>
std::optional<QString> failureOf(Call call) {
    // Handlers are tried in order, so KeychainError stands before std::exception: the general one
    // placed first would take any error derived from it, and the status would be lost. Both turn
    // the exception into text, so a failure travels back as a plain value and an empty optional
    // means success.
    try {
        call();
        return std::nullopt;
    } catch (const KeychainError& error) {
        return describe(error);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

}  // namespace

// The prefixes are written out here and not built from kStripeKeyPrefixes, so a change to that
// list needs one here too.
const QString IntegrationsSettingsView::kPrefixMessage =
    "API key must start with sk_live_, sk_test_, rk_live_, or rk_test_.";

// The services are moved into s_, so the body reads the pane makers from there and no longer from
// the parameter.
IntegrationsSettingsView::IntegrationsSettingsView(AppSettings& settings, platform::Scheduler& scheduler,
                                                   IntegrationsServices services, QWidget* parent)
    : SettingsPage("Integrations", "Manage connections to third-party services used by Wharfside.",
                   std::nullopt, parent),
      settings_(settings),
      scheduler_(scheduler),
      s_(std::move(services)) {
    setObjectName("settings.integrations");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pill_ = new SettingsStatusPill(SettingsStatusPill::Status::off);
    setHeaderAccessory(pill_);

    auto* parley =
        addSection("Parley Integrations", "Connect apps on this computer. You control their access.");
    parleyPane_ =
        pane(s_.parleyPane, "Parley integrations are not available yet.", parley->content()->parentWidget());
    parley->addContent(parleyPane_);

    auto* stripe = addSection(
        "Stripe", "Connect Wharfside to your Stripe account to show live revenue data in widgets.");
    stripe->addContent(buildStripeBlock(stripe->content()->parentWidget()));

    auto* assistants =
        addSection("AI Assistants", "Configure docks with a local Model Context Protocol (MCP) connection.");
    assistantPane_ = pane(s_.assistantPane, "AI assistant connections are not available in this build.",
                          assistants->content()->parentWidget());
    assistants->addContent(assistantPane_);

    // Saving and deleting do not call refresh() themselves; this connection is what swaps the
    // blocks after them. Both settings are watched, because the time of the key can change while
    // its presence stays the same. With the page as context object, the connection ends when the
    // page is destroyed.
    connect(&settings_, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        if (setting == AppSettings::Setting::hasStripeAPIKey ||
            setting == AppSettings::Setting::stripeAPIKeyLastUpdated)
            refresh();
    });
    // Has to come after the sections are built, since it dereferences the labels and blocks
    // created in buildStripeBlock().
    refresh();
}

// Returns the maker's widget, or a placeholder label in two cases: the maker is empty, or it
// returns null. The caller therefore gets a widget to add either way.
QWidget* IntegrationsSettingsView::pane(const IntegrationsServices::PaneMaker& make,
                                        const QString& placeholder, QWidget* parent) {
    if (make)
        if (QWidget* made = make(parent)) return made;
    auto* text = SettingsStyle::label(placeholder, TextStyle::body, QFont::Normal,
                                      SettingsStyle::secondary(*parent), parent);
    text->setObjectName("settings.integrations.placeholder");
    return text;
}

// Creates the status part and both blocks, stored_ and entry_, once; refresh() later changes only
// their texts and visibility. The notice cards sit in the status part, outside the two blocks, so
// "Saved to Keyring" stays in view when a save replaces the form with the stored key's block.
QWidget* IntegrationsSettingsView::buildStripeBlock(QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName("settings.integrations.stripe");
    auto* layout = boxOn<QVBoxLayout>(block, 20);

    // The status, and the two notices below it.
    auto* status = new QWidget(block);
    auto* statusLayout = boxOn<QVBoxLayout>(status, 12);
    auto* statusRow = new QWidget(status);
    auto* statusRowLayout = boxOn<QHBoxLayout>(statusRow, 10);
    statusSymbol_ = new SymbolView("xmark.shield.fill", 20, SettingsStyle::secondary(*this), 24, statusRow);
    statusRowLayout->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    auto* statusTexts = new QWidget(statusRow);
    auto* statusTextsLayout = boxOn<QVBoxLayout>(statusTexts, 4);
    statusTitle_ = headline(QString(), statusTexts);
    statusTitle_->setObjectName("settings.integrations.stripe.title");
    statusSubtitle_ = SettingsStyle::label(QString(), TextStyle::subheadline, QFont::Normal,
                                           SettingsStyle::secondary(*this), statusTexts);
    statusSubtitle_->setWordWrap(true);
    statusTextsLayout->addWidget(statusTitle_);
    statusTextsLayout->addWidget(statusSubtitle_);
    statusRowLayout->addWidget(statusTexts, 1);
    statusLayout->addWidget(statusRow);
    successCard_ = new InfoCard("checkmark.circle.fill", "Saved to Keyring",
                                "Your Stripe API key is stored securely in your keyring.",
                                InfoCard::Style::success, status);
    successCard_->setObjectName("settings.integrations.stripe.saved");
    // Hidden explicitly, because a child that is merely not yet shown would appear together with
    // its parent. The error card below needs the same.
    successCard_->hide();
    statusLayout->addWidget(successCard_);
    errorCard_ = new InfoCard("exclamationmark.triangle.fill", "Invalid API Key", QString(),
                              InfoCard::Style::warning, status);
    errorCard_->setObjectName("settings.integrations.stripe.error");
    errorCard_->hide();
    statusLayout->addWidget(errorCard_);
    layout->addWidget(status);

    // A key is stored: when it changed last, and its removal.
    stored_ = new QWidget(block);
    auto* storedLayout = boxOn<QVBoxLayout>(stored_, 20);
    auto* clockRow = new QWidget(stored_);
    auto* clockLayout = boxOn<QHBoxLayout>(clockRow, 6);
    clockLayout->addWidget(new SymbolView("clock.fill", 11, SettingsStyle::secondary(*this), 14, clockRow), 0,
                           Qt::AlignVCenter);
    lastUpdated_ = SettingsStyle::label(QString(), TextStyle::caption, QFont::Normal,
                                        SettingsStyle::secondary(*this), clockRow);
    lastUpdated_->setObjectName("settings.integrations.stripe.lastUpdated");
    clockLayout->addWidget(lastUpdated_, 1);
    storedLayout->addWidget(clockRow);
    storedLayout->addWidget(divider(stored_));
    auto* manage = new QWidget(stored_);
    auto* manageLayout = boxOn<QVBoxLayout>(manage, 12);
    manageLayout->addWidget(headline("Manage API Key", manage));
    deleteButton_ = new QPushButton(manage);
    makeIconTitleLabel("Delete Key", "trash").applyTo(*deleteButton_);
    BorderedButtonStyleCompat::apply(*deleteButton_);
    // The destructive role: its text in red.
    QPalette destructive = deleteButton_->palette();
    // The palette is copied after the button style is applied and only this role is changed, so
    // the other colours stay as they were.
    destructive.setColor(QPalette::ButtonText, QColor(Qt::red));
    deleteButton_->setPalette(destructive);
    connect(deleteButton_, &QPushButton::clicked, this, [this] { deleteAPIKey(); });
    manageLayout->addWidget(deleteButton_, 0, Qt::AlignLeft);
    storedLayout->addWidget(manage);
    layout->addWidget(stored_);

    // No key: where to make one, and the field to enter it.
    entry_ = new QWidget(block);
    auto* entryLayout = boxOn<QVBoxLayout>(entry_, 20);
    entryLayout->addWidget(divider(entry_));
    auto* get = new QWidget(entry_);
    auto* getLayout = boxOn<QVBoxLayout>(get, 12);
    getLayout->addWidget(headline("Get API Key", get));
    auto* hint =
        SettingsStyle::label("Open Stripe and create a restricted read-only key.", TextStyle::subheadline,
                             QFont::Normal, SettingsStyle::secondary(*this), get);
    hint->setWordWrap(true);
    getLayout->addWidget(hint);
    dashboardButton_ = new QPushButton(get);
    // The button has no text of its own, its title being a label inside it, so assistive tools
    // need the name set here.
    dashboardButton_->setAccessibleName("Open Stripe Dashboard");
    {
        auto* label = new QWidget(dashboardButton_);
        // Clicks on the symbols and the title pass through to the button; otherwise the label
        // widget lying over it would receive them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* labelLayout = boxOn<QHBoxLayout>(label, 6);
        labelLayout->setContentsMargins(16, 8, 16, 8);
        const QColor text = dashboardButton_->palette().color(QPalette::HighlightedText);
        labelLayout->addWidget(new SymbolView("link.circle.fill", 13, text, 16, label), 0, Qt::AlignVCenter);
        auto* title =
            SettingsStyle::label("Open Stripe Dashboard", TextStyle::body, QFont::Medium, text, label);
        title->setWordWrap(false);
        labelLayout->addWidget(title, 0, Qt::AlignVCenter);
        labelLayout->addWidget(new SymbolView("arrow.up.right", 10, text, 12, label), 0, Qt::AlignVCenter);
        auto* buttonLayout = boxOn<QHBoxLayout>(dashboardButton_, 0);
        buttonLayout->addWidget(label);
        // A push button's size hint counts its own text and icon, and this one has neither, so the
        // label's hint supplies the minimum size. It is read once the label is filled, as the hint
        // depends on what the label contains.
        dashboardButton_->setMinimumSize(label->sizeHint());
    }
    ProminentButtonStyleCompat::apply(*dashboardButton_);
    connect(dashboardButton_, &QPushButton::clicked, this, [this] { openStripeDashboard(); });
    getLayout->addWidget(dashboardButton_, 0, Qt::AlignLeft);
    entryLayout->addWidget(get);

    auto* enter = new QWidget(entry_);
    auto* enterLayout = boxOn<QVBoxLayout>(enter, 12);
    enterLayout->addWidget(headline("Stripe API Key", enter));
    keyField_ = new QLineEdit(enter);
    keyField_->setObjectName("settings.integrations.stripe.key");
    keyField_->setAccessibleName("Stripe API Key");
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setPlaceholderText("rk_live_... or rk_test_...");
    QFont mono = SettingsStyle::font(*keyField_, TextStyle::body);
    mono.setStyleHint(QFont::Monospace);
    // Where no family of this name exists, the style hint set above steers the font matching to a
    // fixed-width one.
    mono.setFamily("monospace");
    keyField_->setFont(mono);
    enterLayout->addWidget(keyField_);
    auto* buttons = new QWidget(enter);
    auto* buttonsLayout = boxOn<QHBoxLayout>(buttons, 12);
    saveButton_ = new QPushButton(buttons);
    makeIconTitleLabel("Save Key", "lock.fill").applyTo(*saveButton_);
    ProminentButtonStyleCompat::apply(*saveButton_);
    // The field starts empty and textChanged reports changes only, so the first disabled state has
    // to be set by hand.
    saveButton_->setEnabled(false);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveAPIKey(); });
    // Any text enables the button; the key itself is checked in saveAPIKey(). Clearing the field
    // in code emits this signal as well, so resetKeyForm(), keySaved() and keyDeleted() disable
    // the button without touching it.
    connect(keyField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { saveButton_->setEnabled(!text.isEmpty()); });
    buttonsLayout->addWidget(saveButton_);
    buttonsLayout->addStretch(1);
    enterLayout->addWidget(buttons);
    entryLayout->addWidget(enter);
    layout->addWidget(entry_);
    return block;
}

// Brings the status part and the two blocks in line with the settings. It can run at any time
// after construction: it leaves the key field and the notice cards alone, so a half-typed key
// survives a change signal.
void IntegrationsSettingsView::refresh() {
    const bool hasKey = settings_.hasStripeAPIKey();
    pill_->setStatus(hasKey ? SettingsStatusPill::Status::active : SettingsStatusPill::Status::off);
    statusSymbol_->setSymbol(hasKey ? "checkmark.shield.fill" : "xmark.shield.fill",
                             hasKey ? SettingsStyle::green() : SettingsStyle::secondary(*this));
    statusTitle_->setText(hasKey ? "Stripe is connected" : "Stripe is not configured");
    QPalette palette = statusTitle_->palette();
    palette.setColor(QPalette::WindowText, hasKey ? SettingsStyle::green() : SettingsStyle::primary(*this));
    statusTitle_->setPalette(palette);
    // A key behind a locked keyring is there all the same; a keyring that does not answer proves
    // no key missing.
    const auto presence = settings_.stripeAPIKeyPresence();
    // The order of the tests matters. A locked keyring is told first, whatever hasKey says. An
    // unavailable one is told only when hasKey is false: with hasKey true the text is "Widgets can
    // use your saved Stripe key.", with hasKey false it says that the keyring does not answer.
    statusSubtitle_->setText(presence == platform::KeychainPresence::locked
                                 ? "Your keyring is locked: widgets use the saved key once it is unlocked."
                             : hasKey ? "Widgets can use your saved Stripe key."
                             : presence == platform::KeychainPresence::unavailable
                                 ? "The desktop's keyring does not answer: a saved key shows once it does."
                                 : "Add a Stripe key to enable Stripe widgets.");
    lastUpdated_->setText(lastUpdatedText(settings_.stripeAPIKeyLastUpdated(), now()));
    // The two blocks take opposite values of the same flag, so exactly one of them is open, and a
    // new key can be entered only after the stored one is deleted.
    stored_->setVisible(hasKey);
    entry_->setVisible(!hasKey);
}

void IntegrationsSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // A window brought back from the task bar is no new showing of the page.
    if (event->spontaneous()) return;
    // Text typed during an earlier showing and notices left from it are dropped, so a key does not
    // linger in the field after the user leaves the page and returns.
    resetKeyForm();
    // The settings may be unchanged, but "Last updated" is relative to the present and is worked
    // out only in refresh().
    refresh();
}

void IntegrationsSettingsView::resetKeyForm() {
    keyField_->clear();
    setSuccessShown(false);
    errorCard_->hide();
}

// Compares at the very start of the key: rfind with position 0 tries no later place. With a prefix
// "ab", "abc" passes while "xabc" and " abc" do not. The comparison is case-sensitive, and the
// bare prefix passes too.
bool IntegrationsSettingsView::hasAcceptedPrefix(const std::string& key) {
    for (const char* prefix : kStripeKeyPrefixes)
        if (key.rfind(prefix, 0) == 0) return true;
    return false;
}

// Checks the key on the page, then saves it through the keychain. A key refused by either check
// never reaches the keychain and stays in the field for correction. A missing keychain goes
// through keySaved() as a failure, so it is worded like one that the keyring reports.
void IntegrationsSettingsView::saveAPIKey() {
    // As typed: a key is not trimmed, and the service is not asked whether it is valid.
    const std::string key = keyField_->text().toStdString();
    if (!hasAcceptedPrefix(key)) {
        showError(kPrefixMessage);
        return;
    }
    if (const auto problem = pastedKeyProblem(keyField_->text())) {
        showError(*problem);
        return;
    }
    if (!s_.keychain) {
        keySaved(QString("The keychain is not available."));
        return;
    }
    // The keyring may take its time, or ask the user to open it: the page goes on meanwhile.
    s_.keychain->perform<std::optional<QString>>(
        [key](const KeychainService& keychain) {
            // Works on its own copy of the key and touches nothing of the page, since the field
            // may have changed or the page may be gone when this runs.
            return failureOf([&] { keychain.save(key, AppSettings::kStripeKeychainAccount); });
        },
        [page = QPointer(this)](std::optional<QString> failure) {
            // The QPointer turns null when the page is destroyed, and a result arriving after that
            // is dropped.
            if (page) page->keySaved(failure);
        });
}

// Ends a save. On failure it returns before the settings are marked or the field is cleared, so
// the page does not claim a key that was not stored and the user can try again with the same text.
void IntegrationsSettingsView::keySaved(const std::optional<QString>& failure) {
    if (failure) {
        showError("Failed to save API key: " + *failure);
        return;
    }
    settings_.markStripeAPIKeyStored(now());
    keyField_->clear();
    errorCard_->hide();
    // Follows the hiding of the error card, which keeps the two cards from standing together.
    setSuccessShown(true);
    // Never cancelled: a card shown again within the 3 s goes with the earlier timer.
    scheduler_.after(kSuccessNoticeSeconds, [page = QPointer(this)] {
        if (page) page->setSuccessShown(false);
    });
}

// Removes the key from the keychain first; the settings change only in keyDeleted(), after the
// keyring has confirmed. Until then the page goes on showing the key as stored.
void IntegrationsSettingsView::deleteAPIKey() {
    if (!s_.keychain) {
        keyDeleted(QString("The keychain is not available."));
        return;
    }
    s_.keychain->perform<std::optional<QString>>(
        [](const KeychainService& keychain) {
            // The same account name as in saveAPIKey(); a different one would leave the saved key
            // in place.
            return failureOf([&] { keychain.delete_(AppSettings::kStripeKeychainAccount); });
        },
        [page = QPointer(this)](std::optional<QString> failure) {
            if (page) page->keyDeleted(failure);
        });
}

// Ends a deletion. A failure leaves the settings as they are, so the stored block with its Delete
// button remains for another attempt. Success also withdraws a "Saved to Keyring" card that its
// timer has not yet hidden.
void IntegrationsSettingsView::keyDeleted(const std::optional<QString>& failure) {
    if (failure) {
        showError("Failed to delete API key: " + *failure);
        return;
    }
    settings_.markStripeAPIKeyRemoved();
    keyField_->clear();
    setSuccessShown(false);
    errorCard_->hide();
}

std::optional<std::string> IntegrationsSettingsView::stripeDashboardURL(const std::string& host) {
    // The three-argument form of arg() fills the markers in one pass, so a percent sequence inside
    // the host or the query is not mistaken for a marker.
    const QString text = QString("https://%1%2?%3")
                             .arg(QString::fromStdString(host), kDashboardPath, QString(kDashboardQuery));
    // A host that brings a path or a query of its own gives no address.
    const QUrl url(text, QUrl::TolerantMode);
    // The path check catches a host that is more than a host: "h/x" makes the parsed path begin
    // with "/x", and "h?x" moves the dashboard path into the query, so neither equals
    // kDashboardPath. A port is not part of the path and passes.
    if (host.empty() || !url.isValid() || url.host().isEmpty() || url.path() != kDashboardPath)
        return std::nullopt;
    return text.toStdString();
}

// The click does nothing when the host gives no address or when no opener was supplied.
void IntegrationsSettingsView::openStripeDashboard() {
    const auto url = stripeDashboardURL(s_.stripeDashboardHost);
    if (url && s_.openURL) s_.openURL(*url);
}

// A key can be present without a recorded time; the text then says "recently" instead of naming a
// time.
QString IntegrationsSettingsView::lastUpdatedText(const std::optional<Date>& lastUpdated, Date now) {
    if (!lastUpdated) return "Last updated recently";
    return "Last updated " + relativeDateFullText(*lastUpdated, now);
}

// Shows the message in the error card and takes down the success card, whose timer may still be
// running. That timer only hides the success card, so it cannot remove the error.
void IntegrationsSettingsView::showError(const QString& message) {
    errorCard_->setMessage(message);
    errorCard_->show();
    setSuccessShown(false);
}

void IntegrationsSettingsView::setSuccessShown(bool shown) {
    successCard_->setVisible(shown);
}

// Both the time stamped on a saved key and the reference for its age come from here, so the two
// are measured by the same clock.
Date IntegrationsSettingsView::now() const {
    return (s_.clock ? *s_.clock : platform::Clock::system()).now();
}

}  // namespace wharfside
