/*
 * Lays out the About view and keeps its window access part current. The view caches the last trust
 * reading in a flag, and refresh() derives symbol, message and button visibility from that flag
 * and the reminder setting. The flag is read again when the view is shown and a short time after
 * the user asks for access; a change of the reminder setting redraws without a new reading. The
 * collaborators are held by reference and must outlive the view.
 */
#include "AboutView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/AppLogo.h"
#include "controls/ButtonStyleCompat.h"
#include "model/AppSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

}  // namespace

// The trust is read through c_, so c_ has to be initialised first. Members are initialised in the
// order of their declaration, which must therefore keep c_ ahead of the flag.
AboutView::AboutView(Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      c_(std::move(collaborators)),
      hasAccessibilityPermission_(c_.accessibility.isTrusted()) {
    setObjectName("about.view");
    setFixedSize(380, 350);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 26, 16, 28);
    column->setSpacing(16);

    auto* logo = new QLabel(this);
    // The picture is made for the pixel ratio in force at construction, to cover 78 logical
    // pixels.
    logo->setPixmap(appLogo(78, devicePixelRatioF()));
    logo->setFixedSize(78, 78);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* name =
        SettingsStyle::label(kAppName, TextStyle::title2, QFont::Bold, SettingsStyle::primary(*this), this);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    auto* version =
        SettingsStyle::label(QString::fromStdString(aboutVersionText(c_.version)), TextStyle::subheadline,
                             QFont::Normal, SettingsStyle::secondary(*this), this);
    version->setObjectName("about.version");
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* block = new QVBoxLayout();
    block->setContentsMargins(4, 0, 4, 0);
    block->setSpacing(10);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    symbol_ = new SymbolView("accessibility", 15, SettingsStyle::accent(*this), 20, this, QFont::DemiBold);
    symbol_->setObjectName("about.accessibilitySymbol");
    heading->addWidget(symbol_, 0, Qt::AlignVCenter);
    heading->addWidget(SettingsStyle::label("Window Access", TextStyle::body, QFont::DemiBold,
                                            SettingsStyle::primary(*this), this),
                       1, Qt::AlignVCenter);
    block->addLayout(heading);
    // The text is left empty here; refresh() fills it in.
    message_ = SettingsStyle::label(QString(), TextStyle::caption, QFont::Normal,
                                    SettingsStyle::secondary(*this), this);
    message_->setObjectName("about.accessibilityMessage");
    block->addWidget(message_);
    showReminder_ = new QPushButton("Show Reminder Again", this);
    showReminder_->setObjectName("about.showReminderAgain");
    showReminder_->setFlat(true);
    showReminder_->setCursor(Qt::PointingHandCursor);
    showReminder_->setStyleSheet(
        "QPushButton { border: none; padding: 0; text-align: left; color: palette(link); }");
    // The click just changes the setting. The button disappears through the didChange connection
    // below, which also covers changes made elsewhere.
    connect(showReminder_, &QPushButton::clicked, this,
            [this] { c_.settings.setAccessibilityPermissionBannerSuppressed(false); });
    block->addWidget(showReminder_, 0, Qt::AlignLeft);
    column->addLayout(block);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("about.close");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        if (c_.closeWindow) c_.closeWindow();
    });
    buttons->addWidget(close);
    grant_ = new QPushButton("Check Again", this);
    grant_->setObjectName("about.grantAccessibility");
    ProminentButtonStyleCompat::apply(*grant_);
    connect(grant_, &QPushButton::clicked, this, [this] { requestAccessibilityPermission(); });
    buttons->addWidget(grant_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // No other setting affects what the view shows, so the rest are ignored.
    connect(&c_.settings, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        if (setting == AppSettings::Setting::accessibilityPermissionBannerSuppressed) refresh();
    });
    // refresh() uses the symbol, the message and both buttons, so it can run only after all of
    // them are made.
    refresh();
}

// Destroying the view releases self_, the sole strong reference to the shared cell, so weak
// pointers still held by scheduled checks expire.
AboutView::~AboutView() = default;

void AboutView::refreshAccessibilityStatus() {
    hasAccessibilityPermission_ = c_.accessibility.isTrusted();
    refresh();
}

void AboutView::requestAccessibilityPermission() {
    // The answer comes from the read a moment later, when a prompt may have been answered.
    (void)c_.accessibility.requestPermission();
    // The view may be gone when the delay ends. The callback therefore holds a weak pointer to the
    // cell with the view's address and does nothing once lock() fails; capturing this would leave
    // it with a dangling pointer.
    c_.scheduler.after(kRecheckDelay, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) (*alive)->refreshAccessibilityStatus();
    });
}

void AboutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Access can change while the view is hidden, so the value from construction or the last
    // showing is not relied on.
    refreshAccessibilityStatus();
}

// Works from the cached flag and asks nothing of the system; call refreshAccessibilityStatus()
// when the trust itself may have changed.
void AboutView::refresh() {
    if (hasAccessibilityPermission_) {
        symbol_->setSymbol("checkmark.circle.fill", SettingsStyle::green());
        message_->setText("Wharfside can see app windows.");
    } else {
        symbol_->setSymbol("accessibility", SettingsStyle::accent(*this));
        message_->setText(
            "Run a window manager that lists app windows (_NET_CLIENT_LIST) for better window switching and "
            "workspace-aware app activation.");
    }
    // The reminder can be brought back just while it is suppressed, and asking for access makes
    // sense just while it is lacking.
    showReminder_->setVisible(c_.settings.accessibilityPermissionBannerSuppressed());
    grant_->setVisible(!hasAccessibilityPermission_);
}

}  // namespace wharfside
