/*
 * Builds the panel that explains notification badges and carries out the answer the user gives on
 * it. The widget itself only turns clicks and keys into the two callbacks it was constructed with.
 * The static handlers need no instance, so they can serve as those callbacks and go on after the
 * window has closed. Enabling runs in two stages: handleEnable records the choice and asks for
 * permission, and a delayed finishEnable reads the result, then either reports success or shows an
 * alert. Accepting that alert asks for permission once more and ends there, without another timed
 * check.
 */
#include "BadgeExplanationModal.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "controls/Legibility.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

using SettingsStyle::TextStyle;

namespace {

// Stacks a tinted heading, one row for each bullet and a closing paragraph. Bullets and text are
// independent, and an empty one simply adds nothing. The parent is dereferenced for its background
// colour, so it must not be null.
QWidget* group(const QString& title, QColor tint, const QStringList& bullets, const QString& text,
               QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The group's colour, as dark (or light) as the panel needs to read it.
    const QColor legibleTint = legibleOn(tint, SettingsStyle::controlBackground(*parent));
    auto* heading = SettingsStyle::label(title, TextStyle::title3, QFont::DemiBold, legibleTint, widget);
    layout->addWidget(heading);
    for (const QString& line : bullets) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(8, 0, 0, 0);
        row->setSpacing(8);
        // The bullet sits at the top of its row, so it stays beside the first line when the text
        // next to it is taller. The text has the stretch and takes the remaining width.
        row->addWidget(SettingsStyle::label(QString::fromUtf8("\u2022"), TextStyle::callout, QFont::Normal,
                                            SettingsStyle::secondary(*widget), widget),
                       0, Qt::AlignTop);
        row->addWidget(SettingsStyle::label(line, TextStyle::callout, QFont::Normal,
                                            SettingsStyle::primary(*widget), widget),
                       1);
        layout->addLayout(row);
    }
    // An empty label would still take up a line's height and the 8 pixels of spacing, so none is
    // created.
    if (!text.isEmpty())
        layout->addWidget(SettingsStyle::label(text, TextStyle::callout, QFont::Normal,
                                               SettingsStyle::secondary(*widget), widget));
    return widget;
}

QWidget* line(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    return frame;
}

}  // namespace

// Either callback may be empty. Neither button closes the window by itself: a caller that wants it
// closed does so in its callback, as handleEnable and handleCancel do.
BadgeExplanationModal::BadgeExplanationModal(std::function<void()> onEnable, std::function<void()> onCancel,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName("badgeExplanation");
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    layout->addWidget(new SymbolView("bell.badge.fill", 48, Qt::red, 56, this), 0, Qt::AlignHCenter);
    auto* title = SettingsStyle::label("Notification Badges", TextStyle::title2, QFont::DemiBold,
                                       SettingsStyle::primary(*this), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // The plate is filled with controlBackground, the same colour group() measures its heading
    // tints against. Giving the plate another fill would leave those headings adjusted for the
    // wrong background.
    auto* panel = new RoundedPlate(8, SettingsStyle::controlBackground(*this), Qt::transparent, this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setSpacing(16);
    panelLayout->addWidget(SettingsStyle::label(
        "This feature displays notification badge counts on dock icons, like a desktop panel does.",
        TextStyle::body, QFont::Normal, SettingsStyle::primary(*panel), panel));
    panelLayout->addWidget(line(panel));
    panelLayout->addWidget(
        group("What this feature does:", SettingsStyle::green(),
              {"Shows unread counts from mail, chat and other apps that announce them",
               "Updates in real-time as notifications arrive", "Respects your per-app visibility settings"},
              QString(), panel));
    panelLayout->addWidget(line(panel));
    panelLayout->addWidget(group("Why window access is needed:", SettingsStyle::blue(), {},
                                 "Apps send their counts over the session bus, as they do for desktop "
                                 "panels. Wharfside turns badges on once the window manager lists the "
                                 "open windows, which is how it knows which apps are running.",
                                 panel));
    panelLayout->addWidget(line(panel));
    panelLayout->addWidget(
        group("Privacy:", SettingsStyle::orange(),
              {"Wharfside only reads the badge counts apps announce", "No notification content is accessed",
               "No data is sent anywhere", "You can disable this anytime"},
              QString(), panel));
    layout->addWidget(panel);

    auto* optional =
        SettingsStyle::label("This feature is completely optional. Wharfside works great without it.",
                             TextStyle::caption, QFont::Normal, SettingsStyle::secondary(*this), this);
    optional->setAlignment(Qt::AlignCenter);
    layout->addWidget(optional);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    cancel_ = new QPushButton("Cancel", this);
    enable_ = new QPushButton("Enable Feature", this);
    ProminentButtonStyleCompat::apply(*enable_);
    // Qt lets a default button answer Return only inside a QDialog. This is a plain widget, so
    // keyPressEvent covers the key when it is hosted elsewhere.
    enable_->setDefault(true);
    enable_->setAutoDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(enable_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Any height to spare goes below the buttons.
    layout->addStretch(1);
    // Calling an empty std::function throws, so a missing callback makes the button do nothing
    // instead.
    connect(cancel_, &QPushButton::clicked, this, [onCancel] {
        if (onCancel) onCancel();
    });
    connect(enable_, &QPushButton::clicked, this, [onEnable] {
        if (onEnable) onEnable();
    });
    enable_->setFocus();
}

// Keys arrive here when the focused child has ignored them. Both shortcuts go through click(), so
// keyboard and mouse share one path and a disabled button stays silent.
void BadgeExplanationModal::keyPressEvent(QKeyEvent* event) {
    // Escape works as "Cancel" and Return as "Enable Feature" wherever the focus is inside.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel_->click();
        return;
    }
    // Enter on the numeric keypad carries KeypadModifier, which is masked out so that it counts as
    // plain Return. Shift+Return still has Shift left after the mask and falls through to the base
    // class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        enable_->click();
        return;
    }
    // The base class ignores the event, which lets the parent widget see it.
    QWidget::keyPressEvent(event);
}

// The window may be null. Nothing after the close touches a widget, so it does not matter if
// closing also destroys the modal.
void BadgeExplanationModal::handleEnable(QWidget* window, const Services& services,
                                         std::function<void()> onPermissionGranted) {
    PerformanceDiagnostics::logBadgeFlow("BadgeExplanationModal.onEnable.tapped");
    if (window) window->close();
    // The choice is stored before the permission is known, and nothing in this flow takes it back
    // when the permission turns out to be missing.
    services.settings.userRequestedEnable();
    (void)services.accessibility.requestPermission();
    // The capture copies Services, but its three references still point at the caller's objects,
    // so these must live at least until the delayed call has run.
    services.scheduler.after(kFinishDelay, [services, onPermissionGranted = std::move(onPermissionGranted)] {
        finishEnable(services, onPermissionGranted);
    });
}

// Asks isTrusted() afresh instead of relying on what the earlier request returned. The callback
// runs only on the trusted branch; the other branch leads to the alert.
void BadgeExplanationModal::finishEnable(const Services& services,
                                         std::function<void()> onPermissionGranted) {
    if (services.accessibility.isTrusted()) {
        PerformanceDiagnostics::logBadgeFlow("BadgeExplanationModal.onEnable.permissionGranted");
        platform::writeConsoleLine("[BadgeExplanationModal] Permission granted callback received");
        if (onPermissionGranted) onPermissionGranted();
        return;
    }
    PerformanceDiagnostics::logBadgeFlow("BadgeExplanationModal.onEnable.permissionMissing");
    showPermissionRequiredAlert(services);
}

// A function set in Services takes the place of the built-in message box, so the flow can be run
// without opening a real dialog.
void BadgeExplanationModal::showPermissionRequiredAlert(const Services& services) {
    const bool grant = services.runPermissionRequiredAlert ? services.runPermissionRequiredAlert()
                                                           : runPermissionRequiredAlert();
    if (grant) (void)services.accessibility.requestPermission();
}

// The window is closed first, so the completion already finds it closed. Both arguments may be
// null or empty.
void BadgeExplanationModal::handleCancel(QWidget* window, std::function<void()> completion) {
    if (window) window->close();
    if (completion) completion();
}

// Step 1 quotes the label of the accept button in runPermissionRequiredAlert, so the two texts
// must change together.
QString BadgeExplanationModal::permissionRequiredText() {
    return "To enable notification badges, Wharfside needs to see app windows:\n"
           "\n"
           "1. Click \"Check Window Access\" below\n"
           "2. Make sure your window manager lists app windows (most do)\n"
           "3. Come back to Wharfside\n"
           "\n"
           "The feature will be enabled automatically once the window manager lists app windows.";
}

// Blocks in a nested event loop until the box is answered. Escape or closing the box counts as
// "Cancel", its only reject button, and so gives false.
bool BadgeExplanationModal::runPermissionRequiredAlert(QWidget* parent) {
    QMessageBox alert(parent);
    alert.setIcon(QMessageBox::Information);
    alert.setText("Window List Needed");
    alert.setInformativeText(permissionRequiredText());
    auto* grant = alert.addButton("Check Window Access", QMessageBox::AcceptRole);
    alert.addButton("Cancel", QMessageBox::RejectRole);
    alert.setDefaultButton(grant);
    alert.exec();
    return alert.clickedButton() == grant;
}

}  // namespace wharfside
