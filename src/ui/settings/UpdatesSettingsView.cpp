/*
 * Builds the Updates page from the services handed in: the version text, a check button and a card
 * worded after the kind of checks the updater does. The updater is fetched once, in the page's
 * constructor; with one, the page holds a CheckForUpdatesButton bound to it, without one a plain
 * disabled button. In the bound case the view model drives the enabled state, while a press goes
 * straight to the updater.
 */
#include "UpdatesSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/IconTitleLabel.h"
#include "ui/settings/CheckForUpdatesViewModel.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

constexpr const char* kCheckSymbol = "arrow.triangle.2.circlepath";

// The symbol and "Check for Updates".
QPushButton* makeCheckButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName("settings.updates.check");
    makeIconTitleLabel("Check for Updates", kCheckSymbol).applyTo(*button);
    // The themed symbol is a fallback for when the label helper has set no icon.
    if (button->icon().isNull()) button->setIcon(SettingsStyle::symbolIcon(kCheckSymbol));
    return button;
}

}  // namespace

UpdateChecksNote updateChecksNote(platform::SoftwareUpdater::Checks checks) {
    using Checks = platform::SoftwareUpdater::Checks;
    // There is no default case, so a compiler can warn when an enumerator is added. Checks::none
    // and a value outside the enumeration both reach the last return.
    switch (checks) {
        case Checks::automatic:
            return {"Automatic Updates",
                    "Wharfside will check for updates automatically and notify you when a new version is "
                    "available."};
        case Checks::onRequest:
            return {"Automatic Updates Off",
                    "Wharfside looks for a new version only when you choose Check for Updates."};
        case Checks::none:
            break;
    }
    return {"No Update Checks",
            "This build of Wharfside has no update feed, so it does not check for updates. New versions "
            "come the way this one came, for example with your distribution's packages."};
}

CheckForUpdatesButton::CheckForUpdatesButton(platform::SoftwareUpdater& updater, QWidget* parent)
    : QWidget(parent), updater_(&updater), viewModel_(new CheckForUpdatesViewModel(updater, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = makeCheckButton(this);
    button_->setMinimumWidth(kMinimumWidth);
    // The signal reports later changes, so the present answer has to be set by hand first.
    button_->setEnabled(viewModel_->canCheckForUpdates());
    connect(viewModel_, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, button_,
            &QPushButton::setEnabled);
    connect(button_, &QPushButton::clicked, this, [this] {
        // updater_ is a QPointer and turns null when the updater is destroyed before this widget;
        // the press then does nothing.
        if (updater_) updater_->checkForUpdates();
    });
    row->addWidget(button_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

UpdatesSettingsView::UpdatesSettingsView(const UpdatesServices& services, QWidget* parent)
    : SettingsPage("Updates", "Keep Wharfside up to date with the latest features and improvements.",
                   std::nullopt, parent) {
    auto* section = addSection("Software Updates", "Check for the latest version of Wharfside", std::nullopt);
    auto* content = section->content()->parentWidget();

    auto* versionRow = new QWidget(content);
    auto* versionLayout = new QHBoxLayout(versionRow);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(SettingsStyle::label("Current Version", TextStyle::body, QFont::DemiBold,
                                          SettingsStyle::primary(*this), versionRow));
    version_ =
        SettingsStyle::label(QString::fromStdString(updatesVersionText(services.version)), TextStyle::body,
                             QFont::Normal, SettingsStyle::secondary(*this), versionRow);
    version_->setObjectName("settings.updates.version");
    texts->addWidget(version_);
    // The texts take the row's width, so the version stays on one line.
    versionLayout->addLayout(texts, 1);
    section->addContent(versionRow);
    section->addContent(divider(content));

    // Both an empty function, which would throw if called, and a function that returns null end up
    // as no updater.
    platform::SoftwareUpdater* updater = services.updater ? services.updater() : nullptr;
    if (updater) {
        checkForUpdates_ = new CheckForUpdatesButton(*updater, content);
        // Points at the inner button, so checkButton() answers in both branches.
        checkButton_ = checkForUpdates_->button();
        section->addContent(checkForUpdates_);
    } else {
        checkButton_ = makeCheckButton(content);
        checkButton_->setEnabled(false);
        // Goes into the layout directly to be centred; the other branch's widget holds its button
        // at the left with a stretch.
        section->content()->addWidget(checkButton_, 0, Qt::AlignHCenter);
    }

    // A missing updater reads as Checks::none, so the card and the disabled button agree.
    const auto note = updateChecksNote(updater ? updater->checks() : platform::SoftwareUpdater::Checks::none);
    checksCard_ = new InfoCard("info.circle.fill", note.title, note.message, InfoCard::Style::info);
    addBlock(checksCard_);
}

QString UpdatesSettingsView::versionText() const {
    return version_->text();
}

}  // namespace wharfside
