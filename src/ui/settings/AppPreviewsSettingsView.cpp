/*
 * Builds the App Previews settings page with its four tabs and keeps it in step with the settings.
 * User input goes from a control straight to a setter of AppSettings; the resulting didChange
 * signal leads to refresh(), which sets visibility and runs the stored refreshers that load values
 * back into the controls. Refreshers block the control's signals, so loading a value does not
 * store it again. Permission states are cached in two flags, and refreshPermissions() is what
 * reads them anew. The constructor creates the tab columns before the build methods fill them, and
 * refreshes last.
 */
#include "AppPreviewsSettingsView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "controls/SettingsRow.h"
#include "model/AppSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "platform/ScreenRecordingPermission.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {

using Tab = AppPreviewsSettingsView::AppPreviewsTab;
using SettingsStyle::TextStyle;

namespace AppPreviewsSubtitles {

namespace {

// The value as C's printf writes it (0.25 with one decimal is "0.2").
QString printf(const char* format, double value) {
    char text[64];
    // snprintf writes at most 64 bytes including the closing null, so an extremely large value is
    // cut short rather than overrunning the buffer.
    std::snprintf(text, sizeof text, format, value);
    return QString::fromUtf8(text);
}

// A number of points as a whole number; a value no control can make (infinite, not a number) as
// printf writes it.
QString whole(double points) {
    // Converting an infinite value or a NaN to an integer is undefined, so these must leave before
    // the cast below. Others lose their fraction without rounding: 239.9 gives "239".
    if (!std::isfinite(points)) return printf("%f", points);
    return QString::number(static_cast<long long>(std::trunc(points)));
}

}  // namespace

QString previewWidth(double points) {
    return "Width of each preview card (" + whole(points) + "px)";
}
QString previewHeight(double points) {
    return "Height of each preview card (" + whole(points) + "px)";
}
QString previewDistance(double points) {
    return "Space between icon and preview (" + whole(points) + "px)";
}
QString compactThreshold(std::int64_t windows) {
    return "Switch to compact when window count reaches this (0 = disabled, current: " +
           QString::number(windows) + ")";
}
QString maxColumns(std::int64_t columns) {
    return "Maximum number of preview columns (" + QString::number(columns) + ")";
}
QString maxRows(std::int64_t rows) {
    return "Maximum number of preview rows (" + QString::number(rows) + ")";
}
// Two decimals are enough to tell apart the 0.05 second steps of the slider for this value.
QString hoverDelay(double seconds) {
    return "Delay before showing preview (" + printf("%.2f", seconds) + "s)";
}
QString inactivityTimeout(double seconds) {
    return "Delay before hiding preview after the mouse leaves (" + printf("%.1f", seconds) + "s)";
}
QString fadeOutDuration(double seconds) {
    return "Animation duration when preview hides (" + printf("%.1f", seconds) + "s)";
}

}  // namespace AppPreviewsSubtitles

namespace {

// This order is the order of the tab buttons from left to right, and the loops that build and
// refresh the tabs run over it.
constexpr std::array<Tab, 4> kTabs{Tab::general, Tab::display, Tab::timing, Tab::filters};

// The tab's numeric value is its place in the arrays of buttons, contents, placeholders and
// advanced groups. A new tab needs a value that fits those arrays and an entry in kTabs.
std::size_t index(Tab tab) {
    return static_cast<std::size_t>(tab);
}

// The container must already have a layout, since it is used without a check. Sections take their
// rows through addContent() instead.
void add(QWidget* container, QWidget* child) {
    child->setParent(container);
    container->layout()->addWidget(child);
}

}  // namespace

// The title is also part of the tab button's object name and of the placeholder's heading, so
// rewording it changes those too.
QString AppPreviewsSettingsView::title(AppPreviewsTab tab) {
    switch (tab) {
        case Tab::general:
            return "General";
        case Tab::display:
            return "Display";
        case Tab::timing:
            return "Timing";
        case Tab::filters:
            return "Filters";
    }
    return {};
}

AppPreviewsSettingsView::AppPreviewsSettingsView(Collaborators c, QWidget* parent)
    : SettingsPage("App Previews", "Configure dock hover previews and related behaviors.", std::nullopt,
                   parent),
      settings_(c.settings),
      accessibility_(c.accessibility),
      screenRecording_(c.screenRecording),
      scheduler_(c.scheduler),
      chooser_(std::move(c.chooseApplications)) {
    // Both flags must be read before the pill is made, because pageStatus() decides from them.
    isScreenRecordingEnabled_ = screenRecording_.hasPermission();
    isAccessibilityEnabled_ = accessibility_.isTrusted();

    pill_ = new SettingsStatusPill(pageStatus());
    setHeaderAccessory(pill_);

    auto* bar = new QWidget();
    bar->setObjectName("settings.appPreviews.tabs");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(10);
    for (const Tab tab : kTabs) {
        auto* button = new QPushButton(title(tab), bar);
        button->setObjectName("settings.appPreviews.tab." + title(tab));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, tab] { selectTab(tab); });
        barLayout->addWidget(button, 0, Qt::AlignVCenter);
        tabButtons_[index(tab)] = button;
    }
    barLayout->addStretch(1);
    addBlock(bar);

    for (const Tab tab : kTabs) {
        tabContents_[index(tab)] = column(nullptr, 24);
        addBlock(tabContents_[index(tab)]);
        // The General tab holds the switch that turns previews on, so it stays usable while they
        // are off and gets no placeholder. refresh() tests for the missing entry.
        if (tab == Tab::general) continue;
        auto* placeholder =
            new SettingsSection(title(tab) + " Settings", "Enable App Previews first to configure this tab.");
        placeholder->addContent(new InfoCard(
            "rectangle.on.rectangle", "Turn On App Previews First",
            "Enable hover window previews in the General tab before configuring filters, display, or timing.",
            InfoCard::Style::info));
        placeholders_[index(tab)] = placeholder;
        addBlock(placeholder);
    }
    // Each build method looks up its tab's column, so the loop above must have run. They also
    // append to refreshers_, which refresh() later works through in the same order.
    buildGeneral();
    buildDisplay();
    buildTiming();
    buildFilters();

    connect(&settings_, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        // Turning previews on or off makes the permissions matter, so they are read again, but
        // just while the page is visible; a hidden page catches up in showEvent(). Any other
        // setting needs no more than the cached flags.
        if (setting == AppSettings::Setting::enableDockHoverWindowPreviews && isVisible())
            refreshPermissions();
        else
            refresh();
    });
    permissionChanged_ = platform::ObserverRegistration(
        c.notifications,
        c.notifications.addObserver(platform::ScreenRecordingPermissionManager::kPermissionChanged,
                                    [this](const platform::Notification&) {
                                        // A notification that arrives while the page is hidden can
                                        // be dropped, because showEvent() reads both permissions
                                        // anyway.
                                        if (isVisible()) refreshPermissions();
                                    }));
    // refresh() uses the pill, cards, prompts and sections without checking them, so it must not
    // run before all tabs are built.
    refresh();
}

SettingsStatusPill::Status AppPreviewsSettingsView::pageStatus() const {
    using Status = SettingsStatusPill::Status;
    // Off takes precedence: with previews disabled, a missing permission is not reported. Active
    // requires the switch and both permissions, so one missing permission is enough for
    // needsPermission.
    if (!settings_.enableDockHoverWindowPreviews()) return Status::off;
    if (!isScreenRecordingEnabled_) return Status::needsPermission;
    return isAccessibilityEnabled_ ? Status::active : Status::needsPermission;
}

// Use this when the system's answer may have changed and refresh() when just a setting or the
// selected tab has. Both flags are updated before the redraw, so pill, prompts and refresh row
// agree.
void AppPreviewsSettingsView::refreshPermissions() {
    isScreenRecordingEnabled_ = screenRecording_.hasPermission();
    isAccessibilityEnabled_ = accessibility_.isTrusted();
    refresh();
}

void AppPreviewsSettingsView::requestScreenRecordingPermission() {
    (void)screenRecording_.requestAccess();
    // The result of the request is ignored and the state is read again after the delay. QPointer
    // turns null when the page is destroyed, so a late callback does nothing.
    scheduler_.after(kRecheckDelay, [self = QPointer(this)] {
        if (self) self->refreshPermissions();
    });
}

void AppPreviewsSettingsView::requestAccessibilityPermission() {
    (void)accessibility_.requestPermission();
    // As with screen recording, the delayed reading decides, and the guarded pointer covers a page
    // closed in the meantime. Both permissions are read again, not just this one.
    scheduler_.after(kRecheckDelay, [self = QPointer(this)] {
        if (self) self->refreshPermissions();
    });
}

void AppPreviewsSettingsView::selectTab(AppPreviewsTab tab) {
    // The choice lives in this member and is not written to the settings. refresh() then swaps the
    // contents and recolours the buttons.
    selectedTab_ = tab;
    refresh();
}

QAbstractButton* AppPreviewsSettingsView::advancedToggle(AppPreviewsTab tab) const {
    // The Filters tab has no advanced group, so callers must expect null for it.
    return tab == Tab::filters ? nullptr : advanced_[index(tab)].toggle;
}

QWidget* AppPreviewsSettingsView::advancedContent(AppPreviewsTab tab) const {
    return tab == Tab::filters ? nullptr : advanced_[index(tab)].content;
}

// Finds the row by its title and the label by its object name. An unknown title and a row without
// such a label both give an empty string.
QString AppPreviewsSettingsView::subtitle(const QString& rowTitle) const {
    const auto* found = row(rowTitle);
    if (!found) return {};
    const auto* label = found->findChild<QLabel*>("settings.row.subtitle");
    return label ? label->text() : QString();
}

void AppPreviewsSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // Permissions may have changed while the page was hidden and changes were not followed, so
    // each showing starts with a fresh reading.
    refreshPermissions();
}

// The parent is either a section, which takes rows through addContent(), or a plain widget such as
// the content of an advanced group, which must have a layout. The row is returned so that
// followSubtitle() can be attached to it.
SettingsRow* AppPreviewsSettingsView::addRow(QWidget* parent, const QString& rowTitle,
                                             const QString& subtitle, QWidget* control) {
    auto* row = new SettingsRow(rowTitle, std::nullopt, subtitle, control, parent);
    if (auto* section = qobject_cast<SettingsSection*>(parent))
        section->addContent(row);
    else
        parent->layout()->addWidget(row);
    return row;
}

// Binds a switch to a getter and setter pair of AppSettings. A toggle by the user stores at once,
// and a refresher loads the value back, so changes made elsewhere show up too.
SettingsSwitch* AppPreviewsSettingsView::boolSwitch(bool (AppSettings::*read)() const,
                                                    void (AppSettings::*write)(bool)) {
    auto* control = new SettingsSwitch();
    AppSettings* settings = &settings_;
    std::function<void(bool)> store = [settings, write](bool on) { (settings->*write)(on); };
    std::function<bool()> load = [settings, read] { return (settings->*read)(); };
    connect(control, &QAbstractButton::toggled, this, [store](bool on) { store(on); });
    refreshers_.push_back([control, load] {
        // Without the blocker setChecked() would emit toggled, and the value just read would be
        // written back to the settings in the middle of a refresh.
        const QSignalBlocker blocker(control);
        control->setChecked(load());
    });
    return control;
}

// QSlider knows whole numbers only, so a position counts steps from the minimum. A range of 100 to
// 400 in steps of 10 gives positions 0 to 30, and position 14 writes 100 + 14 * 10 = 240. The step
// must not be zero.
QSlider* AppPreviewsSettingsView::slider(double minimum, double maximum, double step,
                                         std::function<double()> read, std::function<void(double)> write) {
    auto* control = new QSlider(Qt::Horizontal);
    control->setFixedWidth(200);
    // The quotient is rounded because floating-point division can land just below a whole number:
    // 0.3 / 0.1 gives 2.9999999999999996, and plain truncation would lose the last position.
    control->setRange(0, static_cast<int>(std::lround((maximum - minimum) / step)));
    control->setSingleStep(1);
    control->setPageStep(1);
    connect(control, &QSlider::valueChanged, this,
            [minimum, step, write](int position) { write(minimum + position * step); });
    refreshers_.push_back([control, minimum, step, read] {
        const QSignalBlocker blocker(control);
        const double value = read();
        // A stored value between two steps shows at the nearest position: with a minimum of 100
        // and steps of 10, 243 gives 14.3 and so 14. Signals are blocked, so the setting stays 243
        // until the user moves the slider. QSlider limits positions outside its range, and a value
        // that is not finite shows at the start.
        control->setValue(std::isfinite(value) ? static_cast<int>(std::lround((value - minimum) / step)) : 0);
    });
    return control;
}

// Binds a spin box to a 64-bit setting, with bounds that must fit in an int. Every change of the
// box's value is stored at once.
QSpinBox* AppPreviewsSettingsView::stepper(int minimum, int maximum, std::function<std::int64_t()> read,
                                           std::function<void(std::int64_t)> write) {
    auto* control = new QSpinBox();
    control->setRange(minimum, maximum);
    control->setSingleStep(1);
    connect(control, &QSpinBox::valueChanged, this, [write](int value) { write(value); });
    refreshers_.push_back([control, read] {
        // A stored value outside the bounds is limited by the box when shown. With signals blocked
        // that limited number is not written back, so merely opening the page changes no setting.
        const QSignalBlocker blocker(control);
        control->setValue(static_cast<int>(read()));
    });
    return control;
}

// Binds a drop-down to an enum setting. Each item carries its enum value as an int, so the order
// of the titles is free and need not match the order of the enumerators.
template <class E>
QComboBox* AppPreviewsSettingsView::picker(std::vector<std::pair<E, QString>> titles, int width,
                                           E (AppSettings::*read)() const, void (AppSettings::*write)(E)) {
    auto* control = new QComboBox();
    control->setFixedWidth(width);
    for (const auto& [value, text] : titles) control->addItem(text, static_cast<int>(value));
    AppSettings* settings = &settings_;
    std::function<void(E)> store = [settings, write](E value) { (settings->*write)(value); };
    std::function<E()> load = [settings, read] { return (settings->*read)(); };
    // Unlike currentIndexChanged, activated is emitted just for a choice by the user, not when the
    // refresher sets the index.
    connect(control, &QComboBox::activated, this,
            [control, store](int position) { store(static_cast<E>(control->itemData(position).toInt())); });
    refreshers_.push_back([control, load] {
        const QSignalBlocker blocker(control);
        // A stored value without an item makes findData() return -1, which leaves the box with
        // nothing selected instead of showing a wrong title.
        control->setCurrentIndex(control->findData(static_cast<int>(load())));
    });
    return control;
}

// Makes a collapsible group that starts closed, and returns its toggle and content. Rows go into
// the content, not into the group. The open state lives in the toggle alone; refresh() does not
// touch it, so it survives changes of settings and tabs.
AppPreviewsSettingsView::Advanced AppPreviewsSettingsView::advancedGroup(QWidget* parent) {
    auto* group = column(nullptr, 0);
    auto* toggle = new QToolButton(group);
    toggle->setObjectName("settings.advanced");
    toggle->setText("Advanced");
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setFont(SettingsStyle::font(*toggle, TextStyle::body, QFont::DemiBold));
    group->layout()->addWidget(toggle);
    auto* content = column(group, 16, QMargins(0, 12, 0, 0));
    // The hidden content has to match the toggle, which starts unchecked with its arrow to the
    // right; the handler below runs just when that state changes.
    content->setVisible(false);
    group->layout()->addWidget(content);
    // With content as the receiver, the connection ends when the content is destroyed.
    connect(toggle, &QToolButton::toggled, content, [toggle, content](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    if (auto* section = qobject_cast<SettingsSection*>(parent))
        section->addContent(group);
    else
        add(parent, group);
    return {toggle, content};
}

// Keeps a row's subtitle equal to text() by setting it again on every refresh. The row must have a
// subtitle label, because the refresher uses it unchecked; rows made by addRow() with a subtitle
// are meant for this.
void AppPreviewsSettingsView::followSubtitle(SettingsRow* row, std::function<QString()> text) {
    auto* label = row->findChild<QLabel*>("settings.row.subtitle");
    refreshers_.push_back([label, text = std::move(text)] { label->setText(text()); });
}

// Fills the one tab that works while previews are off. The card, the refresh row, the two prompts
// and the sources section are kept in members because refresh() shows or hides them by switch and
// permissions.
void AppPreviewsSettingsView::buildGeneral() {
    QWidget* tab = tabContents_[index(Tab::general)];
    auto* hover = new SettingsSection("Hover Window Previews",
                                      "Preview app windows when hovering running app icons in Wharfside.");
    hover->content()->setSpacing(16);
    add(tab, hover);
    addRow(hover, "Enable hover window previews", "Show a preview panel for open windows on icon hover",
           boolSwitch(&AppSettings::enableDockHoverWindowPreviews,
                      &AppSettings::setEnableDockHoverWindowPreviews));
    // Shown while previews are off, to tell the user what they need before turning them on; the
    // prompts below take over afterwards.
    permissionsCard_ =
        new InfoCard("info.circle", "What Previews Need",
                     "Live pictures of covered and minimized windows need a compositing manager; without "
                     "one they show the last picture taken. Focusing, minimizing, maximizing and closing "
                     "windows need a window manager that sets the _NET_WM window properties.",
                     InfoCard::Style::info);
    hover->addContent(permissionsCard_);
    auto* refreshButton = new QPushButton(SettingsStyle::symbolIcon("arrow.clockwise"), "Refresh");
    // Reads both permissions at once without requesting anything, unlike the buttons of the two
    // prompts below.
    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshPermissions(); });
    refreshRow_ =
        addRow(hover, "Check the window manager", "Check again after starting or changing it", refreshButton);
    screenRecordingPrompt_ =
        new PermissionPromptView({.icon = "eye",
                                  .title = "Window Pictures Unavailable",
                                  .message = "The window manager does not list its windows "
                                             "(_NET_CLIENT_LIST), so previews show no window pictures. "
                                             "Window managers that set the _NET_WM properties, such as "
                                             "Openbox, Xfwm, KWin or Mutter, list them.",
                                  .primaryTitle = "Check Again",
                                  .secondaryTitle = std::nullopt,
                                  .checkAgainTitle = std::nullopt,
                                  .onPrimary = [this] { requestScreenRecordingPermission(); },
                                  .onSecondary = {},
                                  .onCheckAgain = {}});
    hover->addContent(screenRecordingPrompt_);
    accessibilityPrompt_ = new PermissionPromptView(
        {.icon = "accessibility",
         .title = "Window Access Needed",
         .message =
             "Wharfside focuses windows and offers preview controls like minimize, maximize, and close "
             "once the window manager lists app windows.",
         .primaryTitle = "Check Window Access",
         .secondaryTitle = std::nullopt,
         .checkAgainTitle = std::nullopt,
         .onPrimary = [this] { requestAccessibilityPermission(); },
         .onSecondary = {},
         .onCheckAgain = {}});
    hover->addContent(accessibilityPrompt_);

    auto* sources =
        new SettingsSection("Window Sources", "Choose which windows are eligible to appear in previews.");
    sources->content()->setSpacing(16);
    add(tab, sources);
    // Kept so that refresh() can hide the whole section while previews are off.
    windowSources_ = sources;
    addRow(
        sources, "Preview the current workspace only", "Only show windows on the workspace you are on",
        boolSwitch(&AppSettings::previewShowCurrentSpaceOnly, &AppSettings::setPreviewShowCurrentSpaceOnly));
    sources->addContent(divider(sources));
    addRow(sources, "Include minimized windows", "Show windows that are minimized",
           boolSwitch(&AppSettings::previewIncludeMinimizedWindows,
                      &AppSettings::setPreviewIncludeMinimizedWindows));
    sources->addContent(divider(sources));
    // The group must be stored before the next row is added, as that row goes into its content.
    advanced_[index(Tab::general)] = advancedGroup(sources);
    addRow(
        advanced_[index(Tab::general)].content, "Include hidden windows", "Show windows that are hidden",
        boolSwitch(&AppSettings::previewIncludeHiddenWindows, &AppSettings::setPreviewIncludeHiddenWindows));
}

void AppPreviewsSettingsView::buildDisplay() {
    namespace Sub = AppPreviewsSubtitles;
    QWidget* tab = tabContents_[index(Tab::display)];
    // This names the settings object itself and not a local copy, so the lambdas that capture it
    // by reference remain valid after the method returns. The settings must outlive the page.
    auto& s = settings_;

    auto* size = new SettingsSection("Preview Size", "Control the size of preview cards.");
    size->content()->setSpacing(16);
    add(tab, size);
    // The subtitle shows the current number. It is passed once to create the label and then
    // rebuilt by followSubtitle(), so it changes as the slider moves: the move stores a value,
    // didChange follows, and refresh() rewrites the text.
    followSubtitle(
        addRow(size, "Preview width", Sub::previewWidth(s.previewWidth()),
               slider(
                   AppSettings::kPreviewWidthRange.minimum, AppSettings::kPreviewWidthRange.maximum, 10,
                   [&s] { return s.previewWidth(); }, [&s](double v) { s.setPreviewWidth(v); })),
        [&s] { return Sub::previewWidth(s.previewWidth()); });
    size->addContent(divider(size));
    followSubtitle(
        addRow(size, "Preview height", Sub::previewHeight(s.previewHeight()),
               slider(
                   AppSettings::kPreviewHeightRange.minimum, AppSettings::kPreviewHeightRange.maximum, 10,
                   [&s] { return s.previewHeight(); }, [&s](double v) { s.setPreviewHeight(v); })),
        [&s] { return Sub::previewHeight(s.previewHeight()); });

    auto* appearance =
        new SettingsSection("Appearance", "Customize how preview cards look and what text they show.");
    appearance->content()->setSpacing(16);
    add(tab, appearance);
    addRow(appearance, "Show app name", "Display the application name above previews",
           boolSwitch(&AppSettings::showAppName, &AppSettings::setShowAppName));
    appearance->addContent(divider(appearance));
    addRow(appearance, "Show window titles", "Display title text below each preview card",
           boolSwitch(&AppSettings::showWindowTitle, &AppSettings::setShowWindowTitle));

    auto* mode =
        new SettingsSection("Preview Mode", "Choose when previews switch into a simplified compact list.");
    mode->content()->setSpacing(16);
    add(tab, mode);
    addRow(mode, "Force compact mode", "Always use compact list view with no image previews",
           boolSwitch(&AppSettings::disableImagePreview, &AppSettings::setDisableImagePreview));
    mode->addContent(divider(mode));
    // Zero is a meaningful value here and turns automatic switching off, as the subtitle says; the
    // other numbers are window counts.
    followSubtitle(
        addRow(mode, "Auto-compact threshold", Sub::compactThreshold(s.dockPreviewCompactThreshold()),
               stepper(
                   int(AppSettings::kCompactThresholdRange.minimum),
                   int(AppSettings::kCompactThresholdRange.maximum),
                   [&s] { return s.dockPreviewCompactThreshold(); },
                   [&s](std::int64_t v) { s.setDockPreviewCompactThreshold(v); })),
        [&s] { return Sub::compactThreshold(s.dockPreviewCompactThreshold()); });

    auto* advancedSection =
        new SettingsSection("Advanced Display", "Fine-tune layout, image quality, and compact mode details.");
    advancedSection->content()->setSpacing(16);
    add(tab, advancedSection);
    advanced_[index(Tab::display)] = advancedGroup(advancedSection);
    // From here on rows go into a plain column, so the dividers are added with add() and not with
    // a section's addContent().
    QWidget* advanced = advanced_[index(Tab::display)].content;
    addRow(advanced, "Lock aspect ratio", "Maintain width and height ratio when adjusting",
           boolSwitch(&AppSettings::lockAspectRatio, &AppSettings::setLockAspectRatio));
    add(advanced, divider(advanced));
    // Columns and rows share one range, so a change of kPreviewGridRange affects both steppers.
    followSubtitle(
        addRow(
            advanced, "Max columns", Sub::maxColumns(s.previewMaxColumns()),
            stepper(
                int(AppSettings::kPreviewGridRange.minimum), int(AppSettings::kPreviewGridRange.maximum),
                [&s] { return s.previewMaxColumns(); }, [&s](std::int64_t v) { s.setPreviewMaxColumns(v); })),
        [&s] { return Sub::maxColumns(s.previewMaxColumns()); });
    add(advanced, divider(advanced));
    followSubtitle(
        addRow(advanced, "Max rows", Sub::maxRows(s.previewMaxRows()),
               stepper(
                   int(AppSettings::kPreviewGridRange.minimum), int(AppSettings::kPreviewGridRange.maximum),
                   [&s] { return s.previewMaxRows(); }, [&s](std::int64_t v) { s.setPreviewMaxRows(v); })),
        [&s] { return Sub::maxRows(s.previewMaxRows()); });
    add(advanced, divider(advanced));
    // The picker is kept in a variable because a refresher below enables it according to another
    // setting; the same goes for the title visibility picker.
    auto* nameStyle = picker<AppNameStyle>({{AppNameStyle::defaultStyle, "Default"},
                                            {AppNameStyle::shadowed, "Shadowed"},
                                            {AppNameStyle::popover, "Popover"}},
                                           160, &AppSettings::appNameStyle, &AppSettings::setAppNameStyle);
    addRow(advanced, "App name style", "Visual style for the app name header", nameStyle);
    add(advanced, divider(advanced));
    auto* titleVisibility = picker<WindowTitleVisibility>(
        {{WindowTitleVisibility::whenHoveringPreview, "When Hovering Preview"},
         {WindowTitleVisibility::alwaysVisible, "Always Visible"}},
        200, &AppSettings::windowTitleVisibility, &AppSettings::setWindowTitleVisibility);
    addRow(advanced, "Window title visibility", "When to show window titles on cards", titleVisibility);
    // Turning the text off keeps the chosen style; the picker is only dimmed.
    refreshers_.push_back([this, nameStyle, titleVisibility] {
        nameStyle->setEnabled(settings_.showAppName());
        titleVisibility->setEnabled(settings_.showWindowTitle());
    });
    add(advanced, divider(advanced));
    addRow(advanced, "Capture quality", "Image quality for window screenshots",
           picker<WindowImageCaptureQuality>(
               {{WindowImageCaptureQuality::nominal, "Improved performance (nominal)"},
                {WindowImageCaptureQuality::best, "Best quality (full resolution)"}},
               260, &AppSettings::windowImageCaptureQuality, &AppSettings::setWindowImageCaptureQuality));
    add(advanced, divider(advanced));
    addRow(advanced, "Compact title format", "What text to show in compact rows",
           picker<CompactModeTitleFormat>({{CompactModeTitleFormat::appNameAndTitle, "App Name and Title"},
                                           {CompactModeTitleFormat::titleOnly, "Title Only"},
                                           {CompactModeTitleFormat::appNameOnly, "App Name Only"}},
                                          200, &AppSettings::compactModeTitleFormat,
                                          &AppSettings::setCompactModeTitleFormat));
    add(advanced, divider(advanced));
    addRow(advanced, "Compact item size", "Row height in compact mode",
           picker<CompactModeItemSize>({{CompactModeItemSize::xSmall, "Extra Small"},
                                        {CompactModeItemSize::small, "Small"},
                                        {CompactModeItemSize::medium, "Medium"},
                                        {CompactModeItemSize::large, "Large"},
                                        {CompactModeItemSize::xLarge, "Extra Large"}},
                                       160, &AppSettings::compactModeItemSize,
                                       &AppSettings::setCompactModeItemSize));
}

void AppPreviewsSettingsView::buildTiming() {
    namespace Sub = AppPreviewsSubtitles;
    QWidget* tab = tabContents_[index(Tab::timing)];
    auto& s = settings_;

    auto* timing = new SettingsSection("Preview Timing", "Control how previews appear and sort.");
    timing->content()->setSpacing(16);
    add(tab, timing);
    // The text of an item can be reworded freely, since the setting is stored by the enum value
    // beside it.
    addRow(timing, "Window sort order", "How to order windows in the preview",
           picker<PreviewSortOrder>({{PreviewSortOrder::mostRecentFirst, "Most Recent First"},
                                     {PreviewSortOrder::alphabetical, "Alphabetical"},
                                     {PreviewSortOrder::byCreationTime, "By Creation Time"},
                                     {PreviewSortOrder::byScreenPosition, "By Screen Position"}},
                                    200, &AppSettings::previewSortOrder, &AppSettings::setPreviewSortOrder));
    timing->addContent(divider(timing));
    // Steps of 0.05 seconds: from a minimum of 0, position 6 would write 0.3 seconds. The range
    // itself comes from AppSettings, so the limits are changed there.
    followSubtitle(
        addRow(
            timing, "Hover delay", Sub::hoverDelay(s.previewHoverDelay()),
            slider(
                AppSettings::kPreviewHoverDelayRange.minimum, AppSettings::kPreviewHoverDelayRange.maximum,
                0.05, [&s] { return s.previewHoverDelay(); }, [&s](double v) { s.setPreviewHoverDelay(v); })),
        [&s] { return Sub::hoverDelay(s.previewHoverDelay()); });

    auto* advancedSection =
        new SettingsSection("Advanced Timing", "Adjust spacing and hide timing for the preview panel.");
    advancedSection->content()->setSpacing(16);
    add(tab, advancedSection);
    advanced_[index(Tab::timing)] = advancedGroup(advancedSection);
    QWidget* advanced = advanced_[index(Tab::timing)].content;
    // Moves in steps of 2 points, so a stored odd distance over an even minimum shows at a
    // neighbouring position until the slider is moved.
    followSubtitle(
        addRow(advanced, "Preview distance", Sub::previewDistance(s.previewBufferDistance()),
               slider(
                   AppSettings::kPreviewDistanceRange.minimum, AppSettings::kPreviewDistanceRange.maximum, 2,
                   [&s] { return s.previewBufferDistance(); },
                   [&s](double v) { s.setPreviewBufferDistance(v); })),
        [&s] { return Sub::previewDistance(s.previewBufferDistance()); });
    add(advanced, divider(advanced));
    followSubtitle(
        addRow(
            advanced, "Inactivity timeout", Sub::inactivityTimeout(s.inactivityTimeout()),
            slider(
                AppSettings::kInactivityTimeoutRange.minimum, AppSettings::kInactivityTimeoutRange.maximum,
                0.05, [&s] { return s.inactivityTimeout(); }, [&s](double v) { s.setInactivityTimeout(v); })),
        [&s] { return Sub::inactivityTimeout(s.inactivityTimeout()); });
    add(advanced, divider(advanced));
    followSubtitle(
        addRow(advanced, "Fade out duration", Sub::fadeOutDuration(s.fadeOutDuration()),
               slider(
                   AppSettings::kFadeOutDurationRange.minimum, AppSettings::kFadeOutDurationRange.maximum,
                   0.1, [&s] { return s.fadeOutDuration(); }, [&s](double v) { s.setFadeOutDuration(v); })),
        [&s] { return Sub::fadeOutDuration(s.fadeOutDuration()); });
}

void AppPreviewsSettingsView::buildFilters() {
    QWidget* tab = tabContents_[index(Tab::filters)];
    auto* filters =
        new SettingsSection("Preview Filters", "Choose which apps should be excluded from previews.");
    filters->content()->setSpacing(16);
    add(tab, filters);
    // The row gets a reader and a writer instead of the settings object. The reader fetches the
    // names anew at each call, and the writer replaces the whole list.
    excludedApps_ = new ExcludedAppsPickerRow(
        "Excluded Apps", "Apps that won't show window previews (choose their applications)",
        {[this] { return settings_.excludedAppNames(); },
         [this](std::vector<std::string> names) { settings_.setExcludedAppNames(std::move(names)); }},
        chooser_);
    filters->addContent(excludedApps_);
    // The list is loaded again on every refresh, so exclusions changed elsewhere appear without
    // reopening the page.
    refreshers_.push_back([this] { excludedApps_->reload(); });
}

// Brings the whole page in line with the settings, the cached permissions and the selected tab. It
// computes everything from those and keeps no state of its own, so it may be called repeatedly.
void AppPreviewsSettingsView::refresh() {
    const bool on = settings_.enableDockHoverWindowPreviews();
    pill_->setStatus(pageStatus());
    for (const Tab tab : kTabs) {
        const bool selected = tab == selectedTab_;
        // One tab shows at a time, as its content or its placeholder. With Display selected and
        // previews off, the content is hidden and the placeholder shown; turning previews on swaps
        // them. General shows its content in both cases.
        tabContents_[index(tab)]->setVisible(selected && (on || tab == Tab::general));
        if (placeholders_[index(tab)]) placeholders_[index(tab)]->setVisible(selected && !on);
        auto* button = tabButtons_[index(tab)];
        const QColor fill =
            selected ? SettingsStyle::accentFill(*this) : SettingsStyle::controlBackground(*this);
        const QColor text = selected ? QColor(Qt::white) : SettingsStyle::primary(*this);
        // HexArgb keeps the alpha of the theme colours, which may be translucent. The style is
        // rebuilt here so that selection and colours are taken afresh on each refresh.
        button->setStyleSheet(QString("QPushButton { padding: 8px 14px; border: none; border-radius: 15px; "
                                      "background: %1; color: %2; }")
                                  .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb)));
    }
    permissionsCard_->setVisible(!on);
    // The refresh row appears when previews are on and at least one permission is missing. Each
    // prompt depends on its own permission, so both can show together with the row.
    refreshRow_->setVisible(on && (!isScreenRecordingEnabled_ || !isAccessibilityEnabled_));
    screenRecordingPrompt_->setVisible(on && !isScreenRecordingEnabled_);
    accessibilityPrompt_->setVisible(on && !isAccessibilityEnabled_);
    windowSources_->setVisible(on);
    // Controls on hidden tabs are updated too, so switching tabs never shows an old value. The
    // refreshers hold plain pointers to controls, which must therefore live as long as the page.
    for (const auto& refresher : refreshers_) refresher();
}

}  // namespace wharfside
