/*
 * Lays out the Behavior page and keeps its controls in step with the application's settings. Data
 * goes round in one direction: a control writes to AppSettings, the didChange signal comes back,
 * and refresh() copies the stored values into the widgets. The permission state is cached in one
 * flag that refreshAccessibilityStatus() renews, and refresh() combines it with the settings to
 * decide which prompts show. Because refresh() touches every control, it may run only once the
 * constructor has created them all.
 */
#include "BehaviorSettingsView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/SettingsRow.h"
#include "model/AppSettings.h"
#include "platform/AccessibilityManager.h"
#include "platform/Scheduler.h"
#include "ui/items/FolderOpenerAppPicker.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

// Any behaviour other than toggleMinimize reads "Open", so a new enum value needs its own case
// here.
QString title(LeftClickBehavior behavior) {
    return behavior == LeftClickBehavior::toggleMinimize ? "Minimize" : "Open";
}

}  // namespace

// The flag passed in serves only the first refresh(); showing the page replaces it with a fresh
// reading. The list of behaviours decides which segments exist and in what order.
BehaviorSettingsView::BehaviorSettingsView(AppSettings& settings,
                                           platform::AccessibilityManager& accessibility,
                                           platform::Scheduler& scheduler, bool isAccessibilityEnabled,
                                           std::vector<LeftClickBehavior> visibleLeftClickBehaviors,
                                           QWidget* parent)
    : SettingsPage("Behavior",
                   "Configure click actions, item opening, drag behavior, and window interactions.",
                   std::nullopt, parent),
      settings_(settings),
      accessibility_(accessibility),
      scheduler_(scheduler),
      isAccessibilityEnabled_(isAccessibilityEnabled) {
    auto* click =
        addSection("Click Behavior", "Choose what happens when you interact with running app icons.");
    auto* clickContent = click->content()->parentWidget();
    auto* segments = new QWidget();
    segments->setAccessibleName("Left click behavior");
    segments->setFixedWidth(190);
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    leftClick_ = new QButtonGroup(this);
    leftClick_->setExclusive(true);
    for (const LeftClickBehavior behavior : visibleLeftClickBehaviors) {
        auto* segment = new QPushButton(title(behavior), segments);
        segment->setCheckable(true);
        segment->setObjectName(QString("settings.leftClick.") + QString::fromUtf8(toRaw(behavior).data()));
        segmentsLayout->addWidget(segment);
        // The enum's integer value becomes the button id, which idClicked casts back and which
        // refresh() and leftClickSegment() use for lookup. Qt takes an id of -1 as a request to
        // assign one, so no behaviour may have that value.
        leftClick_->addButton(segment, static_cast<int>(behavior));
    }
    click->addContent(new SettingsRow("Left click behavior", std::nullopt,
                                      "Choose whether running apps open their windows or minimize them.",
                                      segments, clickContent));
    clickPrompt_ = makePrompt(
        "Toggle Minimize needs a window manager that lists app windows to control them. Without "
        "one, "
        "clicks fall back to normal open and activate behavior.",
        clickContent);
    click->addContent(clickPrompt_);

    auto* opening = addSection("Item Opening", "Choose how Wharfside opens dock items.");
    // The picker reaches the preference through these two functions and needs no knowledge of
    // AppSettings. They capture the page, so they must not be called after it is gone.
    folderOpener_ = new FolderOpenerAppPicker({[this] { return settings_.folderOpenerPreference(); },
                                               [this](const FolderOpenerPreference& preference) {
                                                   settings_.setFolderOpenerPreference(preference);
                                               }});
    auto* opener = folderOpener_;
    opening->addContent(new SettingsRow("Open folders with", std::nullopt,
                                        "Choose the application used when folder dock items are clicked.",
                                        opener, opening->content()->parentWidget()));

    auto* snappingSection =
        addSection("Edge Snapping", "Control what happens when you move docks close to screen edges.");
    snapping_ = new SettingsSwitch();
    snappingSection->addContent(
        new SettingsRow("Disable magnetic snapping", std::nullopt,
                        "Prevent floating docks from snapping to screen edges when dragged nearby", snapping_,
                        snappingSection->content()->parentWidget()));

    auto* space =
        addSection("Dock Space", "Keep fixed dock areas clear when app windows expand or overlap them.",
                   SettingsSection::LabelBadge{"Fixed docks only", Color{0.10, 0.63, 0.90, 0.18},
                                               Color{0.42, 0.88, 1.00, 1.0}});
    auto* spaceContent = space->content()->parentWidget();
    reserve_ = new SettingsSwitch();
    space->addContent(new SettingsRow(
        "Reserve Dock Space", std::nullopt,
        "Keep expanded app windows outside fixed dock areas. Docks using Hide on Window Hover are excluded.",
        reserve_, spaceContent));
    space->addContent(divider(spaceContent));
    activeOnDrag_ = new SettingsSwitch();
    space->addContent(new SettingsRow("Active on Drag", std::nullopt,
                                      "Also adjust windows after drag or manual resize, not only on expand",
                                      activeOnDrag_, spaceContent));
    dockSpacePrompt_ = makePrompt(
        "Reserve Dock Space needs a window manager that lists app windows to move overlapping ones. "
        "Without one, windows will not be adjusted.",
        spaceContent);
    space->addContent(dockSpacePrompt_);

    // idClicked answers clicks and not setChecked(), so selecting a segment in refresh() does not
    // write the setting again.
    connect(leftClick_, &QButtonGroup::idClicked, this,
            [this](int id) { settings_.setLeftClickBehavior(static_cast<LeftClickBehavior>(id)); });
    // The switches report through toggled, so refresh() has to block their signals while it sets
    // them. Otherwise loading a value would come back here as a write.
    connect(snapping_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setDisableMagneticSnapping(on); });
    connect(reserve_, &SettingsSwitch::toggled, this, [this](bool on) { settings_.setRespectDockSpace(on); });
    connect(activeOnDrag_, &SettingsSwitch::toggled, this,
            [this](bool on) { settings_.setRespectDockSpaceActiveOnDrag(on); });
    connect(&settings_, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        // A choice that needs the permission reads it anew, so its prompt shows the trust of now.
        if (setting == AppSettings::Setting::leftClickBehavior ||
            setting == AppSettings::Setting::respectDockSpace)
            refreshAccessibilityStatus();
        else
            refresh();
    });
    // Fills the controls for the first time without querying the permission; the constructor
    // argument stands in until the page is shown.
    refresh();
}

// Both prompts share the same actions and differ in their message and parent. The primary button
// asks for the permission and looks again later, while "Check Again" only reads the present state.
// Visibility is left to refresh().
PermissionPromptView* BehaviorSettingsView::makePrompt(const QString& message, QWidget* parent) {
    return new PermissionPromptView({.icon = "lock.shield",
                                     .title = "Window Access Needed",
                                     .message = message,
                                     .primaryTitle = "Check Window Access",
                                     .secondaryTitle = std::nullopt,
                                     .checkAgainTitle = QString("Check Again"),
                                     .onPrimary = [this] { requestAccessibilityPermission(); },
                                     .onSecondary = {},
                                     .onCheckAgain = [this] { refreshAccessibilityStatus(); }},
                                    parent);
}

// After construction this is the one place where the cached flag changes, and refresh() follows at
// once so that both prompts match it.
void BehaviorSettingsView::refreshAccessibilityStatus() {
    isAccessibilityEnabled_ = accessibility_.isTrusted();
    refresh();
}

void BehaviorSettingsView::requestAccessibilityPermission() {
    (void)accessibility_.requestPermission();
    // The page may be destroyed before the delay ends. The QPointer is null by then and the
    // callback does nothing. Repeated requests each schedule their own check, which merely reads
    // the state again.
    QPointer<BehaviorSettingsView> self(this);
    scheduler_.after(kRecheckDelay, [self] {
        if (self) self->refreshAccessibilityStatus();
    });
}

QLabel* BehaviorSettingsView::folderOpenerName() const {
    return folderOpener_->nameLabel();
}

QLabel* BehaviorSettingsView::folderOpenerCaption() const {
    return folderOpener_->statusLabel();
}

QAbstractButton* BehaviorSettingsView::leftClickSegment(LeftClickBehavior behavior) const {
    return leftClick_->button(static_cast<int>(behavior));
}

// The permission may have changed while the page was hidden. Spontaneous show events are not
// filtered out, so one sent when the window is restored also triggers a reading.
void BehaviorSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    refreshAccessibilityStatus();
}

// Copies from settings to widgets and writes nothing back, so it can be called at any time and any
// number of times once the page is built.
void BehaviorSettingsView::refresh() {
    const LeftClickBehavior behavior = settings_.leftClickBehavior();
    // In an exclusive group Qt refuses to uncheck the checked button directly; checking the
    // matching segment is what releases the old one. If the stored behaviour is not among those
    // offered, no id matches and this loop checks nothing.
    for (auto* segment : leftClick_->buttons()) {
        const QSignalBlocker blocker(segment);
        segment->setChecked(leftClick_->id(segment) == static_cast<int>(behavior));
    }
    folderOpener_->refresh();
    // The blockers last until the end of the function, so they cover the setChecked() calls and
    // the dimming below.
    const QSignalBlocker snappingBlocker(snapping_), reserveBlocker(reserve_), dragBlocker(activeOnDrag_);
    snapping_->setChecked(settings_.disableMagneticSnapping());
    reserve_->setChecked(settings_.respectDockSpace());
    activeOnDrag_->setChecked(settings_.respectDockSpaceActiveOnDrag());
    // Turning reservation off keeps the stored choice; the switch is only dimmed.
    activeOnDrag_->setEnabled(settings_.respectDockSpace());
    // The two prompts are judged separately. Without the permission, choosing "Minimize" and
    // reserving dock space shows both; going back to "Open" hides this one and leaves the other.
    clickPrompt_->setVisible(behavior == LeftClickBehavior::toggleMinimize && !isAccessibilityEnabled_);
    dockSpacePrompt_->setVisible(settings_.respectDockSpace() && !isAccessibilityEnabled_);
}

}  // namespace wharfside
