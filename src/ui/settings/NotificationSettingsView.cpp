/*
 * Shows and edits the notification badge settings, moving between three states: not opted in,
 * opted in without permission, and ready with its switches. The constructor builds the widgets
 * once; refresh() then decides which are visible and copies the settings into the switches. User
 * toggles go the other way, straight into the settings, whose didChange leads back to refresh().
 * The permission flag and the list of running applications are the page's own snapshots, renewed
 * by checkPermissionStatus() and loadRunningApps(). The switches pair with that list by index, so
 * rebuildRows() has to follow each change of the list and come before refresh().
 */
#include "NotificationSettingsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

#include "controls/ButtonStyleCompat.h"
#include "controls/SettingsRow.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {

using SettingsStyle::TextStyle;

NotificationSettingsView::NotificationSettingsView(Collaborators c, QWidget* parent)
    : SettingsPage("Notifications", "Configure notification badge display for dock icons.", std::nullopt,
                   parent),
      settings_(c.settings),
      accessibility_(c.accessibility),
      scheduler_(c.scheduler),
      applications_(c.applications),
      windowList_(c.windowList),
      runAlert_(std::move(c.runPermissionRequiredAlert)) {
    // Read before the pill is made, because badgeStatus() depends on this flag.
    isPermissionGranted_ = accessibility_.isTrusted();
    pill_ = new SettingsStatusPill(badgeStatus());
    setHeaderAccessory(pill_);

    auto* section = addSection("Notification Badges", "Show badge counts on app icons in Wharfside.");
    auto* sectionContent = section->content()->parentWidget();

    notOptedIn_ = new QWidget(sectionContent);
    auto* notOptedInLayout = new QVBoxLayout(notOptedIn_);
    notOptedInLayout->setContentsMargins(0, 0, 0, 0);
    notOptedInLayout->setSpacing(12);
    notOptedInLayout->addWidget(
        new InfoCard("bell.badge", "Notification Badges Disabled",
                     "Show notification counts on dock icons only after you explicitly opt in.",
                     InfoCard::Style::info, notOptedIn_));
    enable_ = new QPushButton("Enable Notification Badges", notOptedIn_);
    ProminentButtonStyleCompat::apply(*enable_);
    notOptedInLayout->addWidget(enable_, 0, Qt::AlignLeft);
    section->addContent(notOptedIn_);
    // The button opts nobody in by itself: it opens the explanation window, whose own Enable
    // button starts the flow.
    connect(enable_, &QPushButton::clicked, this, [this] { showBadgeExplanation(); });

    // The two buttons differ in timing: "Check Again" rereads the permission at once, while the
    // primary one requests it first and rereads it after kRecheckDelay.
    prompt_ = new PermissionPromptView(
        {.icon = "lock.shield",
         .title = "Window Access Needed",
         .message =
             "Wharfside reads badge counts from running apps once the window manager lists their windows.",
         .primaryTitle = "Check Window Access",
         .secondaryTitle = std::nullopt,
         .checkAgainTitle = QString("Check Again"),
         .onPrimary = [this] { requestAccessibilityPermission(); },
         .onSecondary = {},
         .onCheckAgain = [this] { checkPermissionStatus(); }},
        sectionContent);
    section->addContent(prompt_);

    switches_ = new QWidget(sectionContent);
    auto* switchesLayout = new QVBoxLayout(switches_);
    switchesLayout->setContentsMargins(0, 0, 0, 0);
    switchesLayout->setSpacing(16);
    badges_ = new SettingsSwitch();
    switchesLayout->addWidget(new SettingsRow("Show Notification Badges", std::nullopt,
                                              "Display badge counts on dock icons", badges_, switches_));
    switchesLayout->addWidget(divider(switches_));
    fullNumber_ = new SettingsSwitch();
    switchesLayout->addWidget(new SettingsRow("Show Full Number", std::nullopt,
                                              "If disabled, counts above 99 are shown as 99+", fullNumber_,
                                              switches_));
    section->addContent(switches_);
    // These handlers write to the settings and leave the widgets alone. refresh() sets the same
    // switches under signal blockers, so a value copied from the settings is not written back as
    // if the user had chosen it.
    connect(badges_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setGlobalBadgesEnabled(on); });
    connect(fullNumber_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setShowFullNumber(on); });

    perApp_ = new QWidget();
    auto* perAppLayout = new QVBoxLayout(perApp_);
    perAppLayout->setContentsMargins(0, 0, 0, 0);
    perAppLayout->setSpacing(12);
    auto* header = new QHBoxLayout();
    auto* headerText = new QVBoxLayout();
    headerText->addWidget(SettingsStyle::label("Per-App Settings", TextStyle::title2, QFont::Bold,
                                               SettingsStyle::primary(*perApp_), perApp_));
    headerText->addWidget(
        SettingsStyle::label("Toggle badges off for apps you don't want to show counts for.", TextStyle::body,
                             QFont::Normal, SettingsStyle::secondary(*perApp_), perApp_));
    header->addLayout(headerText, 1);
    refresh_ = new QPushButton(SettingsStyle::symbolIcon("arrow.clockwise"), "Refresh", perApp_);
    refresh_->setFont(SettingsStyle::font(*refresh_, TextStyle::caption));
    header->addWidget(refresh_, 0, Qt::AlignTop);
    perAppLayout->addLayout(header);
    rowsPanel_ = new RoundedPlate(12, SettingsStyle::controlBackground(*perApp_), Qt::transparent, perApp_);
    auto* rowsLayout = new QVBoxLayout(rowsPanel_);
    rowsLayout->setContentsMargins(20, 20, 20, 20);
    rowsLayout->setSpacing(12);
    perAppLayout->addWidget(rowsPanel_);
    addBlock(perApp_);
    connect(refresh_, &QPushButton::clicked, this, [this] { loadRunningApps(); });

    // A hidden page ignores launches and exits, since showEvent() reloads the list anyway. With no
    // applications object the list stays empty.
    if (applications_) {
        connect(applications_, &platform::Applications::applicationLaunched, this, [this] {
            if (isVisible()) loadRunningApps();
        });
        connect(applications_, &platform::Applications::applicationTerminated, this, [this] {
            if (isVisible()) loadRunningApps();
        });
    }
    connect(&settings_, &NotificationSettings::didChange, this, [this] { refresh(); });
    // No applications are loaded yet, so this puts up the "No Running Apps" card; the real list
    // arrives with the first showEvent().
    rebuildRows();
    refresh();
}

// Filters, removes duplicates, names and sorts, without touching the page's state. An empty
// isRegular lets every process through; entries without a desktop ID are dropped, since badge
// settings are stored under that ID.
std::vector<NotificationSettingsView::AppInfo> NotificationSettingsView::runningApps(
    const std::vector<platform::RunningApplication>& running, const std::function<bool(int pid)>& isRegular) {
    std::vector<AppInfo> apps;
    std::set<std::string> seen;
    for (const auto& application : running) {
        // Must come before the duplicate test. If processes 10 and 11 share a desktop ID and only
        // 11 has a normal window, 10 is skipped without claiming the ID, and 11 still gets its
        // entry.
        if (isRegular && !isRegular(application.pid)) continue;
        if (!application.desktopId || application.desktopId->empty()) continue;
        if (!seen.insert(*application.desktopId).second) continue;
        std::string name = application.name;
        // The name falls back to the executable's file name and then to the desktop ID, which is
        // known to be non-empty here, so no row goes without a label.
        if (name.empty()) name = application.executable.filename().string();
        if (name.empty()) name = *application.desktopId;
        apps.push_back({*application.desktopId, std::move(name), application.icon});
    }
    // Names that differ only in case, such as "Files" and "files", compare equal; the stable sort
    // keeps them in the order they were listed in.
    std::stable_sort(apps.begin(), apps.end(), [](const AppInfo& a, const AppInfo& b) {
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) <
               0;
    });
    return apps;
}

// The order of the tests matters: someone who has not opted in sees "off" rather than a demand for
// permission, and a missing permission is reported even when badges are switched on.
SettingsStatusPill::Status NotificationSettingsView::badgeStatus() const {
    using Status = SettingsStatusPill::Status;
    if (!settings_.userHasOptedIn()) return Status::off;
    if (!isPermissionGranted_) return Status::needsPermission;
    return settings_.globalBadgesEnabled() ? Status::active : Status::off;
}

// Takes a new snapshot, then rebuilds the rows and fills them in. rebuildRows() creates switches
// without a state, so refresh() has to come last.
void NotificationSettingsView::loadRunningApps() {
    std::vector<platform::RunningApplication> running;
    if (applications_) running = applications_->runningApplications();
    std::function<bool(int)> isRegular;
    if (windowList_) {
        // An unavailable window list leaves isRegular empty, and every process is listed. A list
        // that is available but has no normal windows is different: the filter then rejects every
        // process.
        if (const auto windows = windowList_->onScreenWindows()) {
            // The set is shared with the filter below, which is used after this block has ended;
            // the captured pointer keeps it alive.
            auto pids = std::make_shared<std::set<int>>();
            for (const auto& window : *windows)
                if (window.pid && window.type == platform::WindowType::normal) pids->insert(*window.pid);
            isRegular = [pids](int pid) { return pids->contains(pid); };
        }
    }
    runningApps_ = runningApps(running, isRegular);
    rebuildRows();
    refresh();
}

// Rereads the permission and, when an enable request was waiting for it, finishes that request.
// The page is refreshed in either case.
void NotificationSettingsView::checkPermissionStatus() {
    isPermissionGranted_ = accessibility_.isTrusted();
    PerformanceDiagnostics::logBadgeFlow("NotificationSettingsView.checkPermissionStatus",
                                         {{"permission", isPermissionGranted_ ? "granted" : "missing"},
                                          {"optedIn", settings_.userHasOptedIn() ? "true" : "false"},
                                          {"enabled", settings_.globalBadgesEnabled() ? "true" : "false"}});
    // Badges come on by themselves only to finish the user's own "Enable Feature": a user who turned
    // them off keeps them off.
    if (isPermissionGranted_ && settings_.userHasOptedIn() && !settings_.globalBadgesEnabled() &&
        settings_.takePendingEnableRequest()) {
        // The switch-on runs from the scheduler rather than inside this call, and tests the
        // setting again because it may have changed by then. It captures the settings and not the
        // page, so it still works if the page is gone, but the settings must outlive it.
        scheduler_.after(0, [&settings = settings_] {
            if (!settings.globalBadgesEnabled()) settings.enableAfterPermissionGranted();
        });
    }
    refresh();
}

// The request's immediate result is ignored; what counts is the state read after the delay. The
// page may be destroyed during the wait, hence the guarded pointer.
void NotificationSettingsView::requestAccessibilityPermission() {
    PerformanceDiagnostics::logBadgeFlow("NotificationSettingsView.requestAccessibilityPermission");
    (void)accessibility_.requestPermission();
    scheduler_.after(kRecheckDelay, [self = QPointer(this)] {
        if (self) self->checkPermissionStatus();
    });
}

// The values are matched to the fields by position, so their order has to follow the declaration
// of Services.
BadgeExplanationModal::Services NotificationSettingsView::services() {
    return {settings_, accessibility_, scheduler_, runAlert_};
}

// Builds a separate top-level window on each call. It has no parent that would delete it, so the
// destroyed connection below is what ties its lifetime to the page.
QWidget* NotificationSettingsView::showBadgeExplanation() {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    window->setObjectName("badgeExplanation.window");
    window->setWindowTitle("Enable Notification Badges");
    window->setFixedSize(480, 600);
    // Kept when closed, like the page's other windows; gone with the page.
    QObject::connect(this, &QObject::destroyed, window, &QObject::deleteLater);
    // Both callbacks can run after the window or the page has gone, so they hold guarded pointers.
    // The services are captured as their own object, which lets the enable flow go on without the
    // page; just the final permission check is skipped.
    QPointer<QWidget> target(window);
    QPointer<NotificationSettingsView> self(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The text is taller than the window with larger fonts: it scrolls rather than squeezes.
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
    auto services = this->services();
    auto* modal = new BadgeExplanationModal(
        [target, self, services] {
            BadgeExplanationModal::handleEnable(target, services, [self] {
                if (self) self->checkPermissionStatus();
            });
        },
        [target] { BadgeExplanationModal::handleCancel(target, {}); });
    // The scroll area takes ownership of the modal, which was created without a parent.
    scroll->setWidget(modal);
    // Wherever the focus is in the window, even nowhere: Escape cancels, Return enables.
    const auto shortcut = [window](QKeySequence keys, QPushButton* button) {
        // Going through click() gives the key the same effect as the mouse, and a disabled button
        // ignores both.
        auto* action = new QShortcut(keys, window);
        action->setContext(Qt::WindowShortcut);
        QObject::connect(action, &QShortcut::activated, button, &QPushButton::click);
    };
    shortcut(QKeySequence(Qt::Key_Escape), modal->cancelButton());
    shortcut(QKeySequence(Qt::Key_Return), modal->enableButton());
    // Qt reports the keypad's Enter as a key of its own, so binding Return alone would miss it.
    shortcut(QKeySequence(Qt::Key_Enter), modal->enableButton());
    if (const auto* screen = window->screen()) {
        // Centres the window in the area left free by panels. With 1920 by 1040 available from (0,
        // 0), a 480 by 600 window lands at (720, 220).
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Returns a copy of the list, but the pointers in it last only until the next rebuildRows().
std::vector<SettingsSwitch*> NotificationSettingsView::appSwitches() const {
    return appSwitches_;
}

// The page does not follow the list or the permission while hidden, so both are renewed here.
void NotificationSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    loadRunningApps();
    checkPermissionStatus();
}

// Replaces the contents of the panel with one row per application, or with a card when there are
// none. The new switches have no meaningful state until refresh() runs.
void NotificationSettingsView::rebuildRows() {
    auto* layout = rowsPanel_->layout();
    // takeAt() hands the layout item to the caller, so it is deleted here, while its widget goes
    // once control is back in the event loop.
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The old switches and card are about to be destroyed, so no pointer to them may remain.
    appSwitches_.clear();
    noApps_ = nullptr;
    if (runningApps_.empty()) {
        noApps_ = new InfoCard("app.dashed", "No Running Apps",
                               "Launch an app to configure badge visibility for it here.",
                               InfoCard::Style::info, rowsPanel_);
        layout->addWidget(noApps_);
        return;
    }
    for (std::size_t i = 0; i < runningApps_.size(); ++i) {
        const AppInfo& app = runningApps_[i];
        auto* row = new QWidget(rowsPanel_);
        row->setObjectName("notifications.app");
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setFixedSize(30, 30);
        QIcon image = QIcon::fromTheme(QString::fromStdString(app.icon));
        // With no icon in the theme or among the symbols, the label stays blank but keeps its 30
        // by 30 box, so the names still line up.
        if (image.isNull()) image = SettingsStyle::symbolIcon("app");
        if (!image.isNull()) icon->setPixmap(image.pixmap(30, 30));
        rowLayout->addWidget(icon);
        rowLayout->addWidget(SettingsStyle::label(QString::fromStdString(app.name), TextStyle::title3,
                                                  QFont::Medium, SettingsStyle::primary(*row), row),
                             1);
        auto* toggle = new SettingsSwitch(row);
        toggle->setAccessibleName(QString::fromStdString(app.name));
        rowLayout->addWidget(toggle);
        // Copied for the handler, because app refers into runningApps_, which the next load
        // replaces while the row may still exist.
        const std::string bundleId = app.bundleId;
        connect(toggle, &SettingsSwitch::toggled, this,
                [this, bundleId](bool on) { settings_.setBadgeEnabled(on, bundleId); });
        // Appended in list order: refresh() relies on switch i belonging to runningApps_[i].
        appSwitches_.push_back(toggle);
        layout->addWidget(row);
        // Dividers go between rows only: three applications get two.
        if (i + 1 < runningApps_.size()) layout->addWidget(divider(rowsPanel_));
    }
}

// Brings the widgets in line with the settings and the permission flag. It changes neither, so it
// can be called at any time after construction.
void NotificationSettingsView::refresh() {
    const bool optedIn = settings_.userHasOptedIn();
    const bool enabled = settings_.globalBadgesEnabled();
    pill_->setStatus(badgeStatus());
    // Exactly one of these three blocks is visible for any combination of opt-in and permission.
    notOptedIn_->setVisible(!optedIn);
    prompt_->setVisible(optedIn && !isPermissionGranted_);
    switches_->setVisible(optedIn && isPermissionGranted_);
    {
        // Without the blockers, setChecked() would emit toggled and the handlers would write to
        // the settings from inside a refresh. The braces end the blocking as soon as both switches
        // are set.
        const QSignalBlocker a(badges_), b(fullNumber_);
        badges_->setChecked(enabled);
        fullNumber_->setChecked(settings_.showFullNumber());
    }
    fullNumber_->setEnabled(enabled);
    perApp_->setVisible(enabled && isPermissionGranted_);
    for (std::size_t i = 0; i < appSwitches_.size() && i < runningApps_.size(); ++i) {
        const QSignalBlocker blocker(appSwitches_[i]);
        const auto& entries = settings_.perAppSettings();
        const auto found = entries.find(runningApps_[i].bundleId);
        // An application without an entry counts as on, so only a stored false turns it off. With
        // badges off globally each switch shows off, while its stored entry stays as it was.
        appSwitches_[i]->setChecked(enabled && (found == entries.end() || found->second));
    }
}

}  // namespace wharfside
