// The Behavior, Shortcuts, Effects and Actions sections of the properties editor.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "controls/NamedSymbol.h"
#include "controls/StyledButton.h"
#include "controls/TextStyle.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/layout/NotchLayout.h"
#include "dock/settings/DockSettingsService.h"
#include "model/DockState.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Scheduler.h"
#include "ui/management/DockManager.h"
#include "ui/properties/CollapseIconPickerView.h"
#include "ui/properties/DockPropertiesContent.h"
#include "ui/properties/HotkeyRecorderView.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

// Pairs a mode with its menu text. The mode itself is stored as the item's data, so the order of
// the table below sets only the order in the menu.
struct CollapseModeChoice {
    CollapseMode mode;
    const char* label;
};
constexpr CollapseModeChoice kCollapseModes[] = {{CollapseMode::none, "None"},
                                                 {CollapseMode::leftToRight, "Left to Right"},
                                                 {CollapseMode::rightToLeft, "Right to Left"},
                                                 {CollapseMode::topToBottom, "Top to Bottom"},
                                                 {CollapseMode::bottomToTop, "Bottom to Top"}};

// The presets, range and value text of the delay sliders.
struct DelayRow {
    std::vector<PresetValue> presets;
    PresetSliderRow::Range range;
    // A printf format that must take exactly one double, as it is handed to QString::asprintf with
    // the slider's value.
    const char* format;
};
const DelayRow kHideDelay{{{"Instant", 0.2}, {"Quick", 0.5}, {"Normal", 1.0}}, {0.1, 5.0, 0.1}, "%.1f s"};
const DelayRow kRevealDelay{{{"Instant", 0.16}, {"Careful", 0.5}, {"Hold", 1.0}}, {0.1, 2.0, 0.1}, "%.1f s"};
// Two decimals, because the "Quick" preset of 0.05 would read "0.1 s" with one.
const DelayRow kExpandDelay{
    {{"Instant", 0.0}, {"Quick", 0.05}, {"Deliberate", 0.3}}, {0.0, 1.0, 0.05}, "%.2f s"};
const DelayRow kFoldDelay{{{"Quick", 0.2}, {"Relaxed", 0.5}, {"Patient", 1.5}}, {0.0, 3.0, 0.1}, "%.1f s"};

}  // namespace

// The values are seconds, with 0 standing for never. The menu finds its current entry by looking
// up the stored delay among them.
std::vector<PresetValue> DockPropertiesContent::hotkeyAutoHideOptions() {
    return {{"Never", 0},       {"3 seconds", 3},   {"5 seconds", 5},  {"10 seconds", 10},
            {"15 seconds", 15}, {"30 seconds", 30}, {"60 seconds", 60}};
}

// Builds a labelled switch from a reader and a writer. The reader is used twice, now for the first
// state and later by the refresher, so it is copied, while the writer moves into the connection.
void DockPropertiesContent::addSwitchRow(QVBoxLayout* rows, const QString& label,
                                         const std::optional<QString>& help, std::function<bool()> read,
                                         std::function<void(bool)> write) {
    auto* toggle = makeSwitch(label);
    toggle->setChecked(read());
    // clicked fires for the user's action but not for setChecked(), so a refresh that updates the
    // switch does not write the setting again.
    connect(toggle, &QCheckBox::clicked, this, std::move(write));
    // The refresher holds a plain pointer to the switch, so it must not run once the row is
    // deleted.
    refreshers_.push_back([toggle, read] { toggle->setChecked(read()); });
    addRow(rows, label, help, toggle);
}

// Which rows exist is decided here, from the state at the time of the call; the refreshers only
// update the values of rows already built. A change of layout, collapse mode, auto-hide or idle
// mode therefore shows its rows only after the section is built again.
void DockPropertiesContent::buildBehaviorSection(QVBoxLayout* rows) {
    const Uuid id = state_.id();
    DockSettingsService& service = c_.dock.settings();
    // A lambda that captures this reference by reference refers to the dock state itself, not to
    // the local name, so it stays valid after this method returns for as long as the state lives.
    // The id is captured by value.
    DockState& s = state_;
    const bool dock = s.layoutMode() == DockLayoutMode::dock;
    const bool collapses = s.collapseMode() != CollapseMode::none;

    // This helper captures the locals by reference and is used only during this call. The
    // callbacks it leaves behind hold just the slider pointer, the format pointer and the reader
    // and writer moved into the slider.
    auto addDelayRow = [&](const QString& label, const QString& help, const DelayRow& row,
                           std::function<double()> read, std::function<void(double)> write) {
        auto* slider =
            new PresetSliderRow(row.presets, {std::move(read), std::move(write)}, row.range,
                                [format = row.format](double v) { return QString::asprintf(format, v); });
        slider->setAccessibleName(label);
        refreshers_.push_back([slider] { slider->refresh(); });
        addRow(rows, label, help, slider);
    };
    // Serves both the auto-hide rows of a dock and the "Hidden" idle mode of a notch: the labels
    // differ, but both edit the same two stored delays.
    auto addHideDelays = [&](const QString& hide, const QString& reveal) {
        addDelayRow(
            hide, "Time before hiding", kHideDelay, [&s] { return s.autohideDelay(); },
            [&service, id](double v) { service.setAutohideDelay(v, id); });
        addDelayRow(
            reveal, "Time the cursor must stay on the edge before showing", kRevealDelay,
            [&s] { return s.autohideRevealDelay(); },
            [&service, id](double v) { service.setAutohideRevealDelay(v, id); });
    };

    addSwitchRow(
        rows, "Hide on Window Hover", QString("Fade the dock out when another app window overlaps it."),
        [&s] { return s.hideOnWindowHover(); },
        [&service, id](bool on) { service.setHideOnWindowHover(on, id); });
    // The note is fixed when the section is built and has no refresher, so it appears or goes only
    // with a new build.
    if (s.hideOnWindowHover())
        rows->addWidget(
            makeCaption("Reserve Dock Space skips this dock and its screen copies. Other docks keep "
                        "their reserved space."));
    if (dock) {
        addSwitchRow(
            rows, "Auto-hide", QString("Hide the dock when not in use"), [&s] { return s.autohideEnabled(); },
            [&service, id](bool on) { service.setAutohide(on, std::nullopt, id); });
        if (s.autohideEnabled()) addHideDelays("Hide Delay", "Reveal Delay");
    }
    addSwitchRow(
        rows, "Hide on Fullscreen", QString("Hide when any app enters fullscreen"),
        [&s] { return s.hideOnFullscreen(); },
        [&service, id](bool on) { service.setHideOnFullscreen(on, id); });
    if (dock) {
        addSwitchRow(
            rows, "Desktop Widget Mode", QString("Keep the dock on the desktop behind app windows"),
            [&s] { return s.actAsDesktopWidget(); },
            [&service, id](bool on) { service.setActAsDesktopWidget(on, id); });
        // Offered only for a dock that has a collapse mode, since without one there is nothing to
        // expand.
        if (collapses)
            addSwitchRow(
                rows, "Hover to Expand", QString("Auto-expand a collapsed dock on hover"),
                [&s] { return s.hoverToExpand(); },
                [&service, id](bool on) { service.setHoverToExpand(on, id); });
    }

    rows->addWidget(new SubsectionHeader("Collapse"));
    if (dock) {
        auto* mode = new QComboBox;
        mode->setObjectName("dockProperties.collapseModePicker");
        mode->setAccessibleName("Collapse mode");
        turnPageWithWheel(mode);
        for (const auto& choice : kCollapseModes) mode->addItem(choice.label, static_cast<int>(choice.mode));
        // Looks the mode up by its stored data, not by position. The menu's activated signal comes
        // only from the user, so this does not write the setting; the blocker also silences the
        // index-change signals.
        auto showMode = [mode, &s] {
            const QSignalBlocker quiet(mode);
            mode->setCurrentIndex(mode->findData(static_cast<int>(s.collapseMode())));
        };
        showMode();
        refreshers_.push_back(showMode);
        // The item's data is the enum value stored as an int above, so the cast back is exact
        // whatever the order of the entries.
        connect(mode, &QComboBox::activated, this, [mode, &service, id](int index) {
            service.setCollapseMode(static_cast<CollapseMode>(mode->itemData(index).toInt()), id);
        });
        addRow(rows, "Mode", QString("Direction for collapse and expand"), mode);
    }
    // Sits outside the dock checks, so the notch layout gets this row too. The getter and setter
    // pair gives the row live access to the colour, and the refresher moves the selection when it
    // changes elsewhere.
    auto* accent = new ColorSwatchRow(
        backgroundColorOptions(),
        {[&s] { return s.color(); }, [&service, id](const Color& c) { service.setColor(c, id); }},
        "Icon color");
    refreshers_.push_back([accent] { accent->refresh(); });
    addRow(rows, "Color", QString("Accent tint for dock icons"), accent);

    if (dock && collapses) {
        // try_emplace adds "open" only when the group has no entry yet and otherwise returns what
        // is there. A group the user has folded stored false, so the next build keeps it folded.
        auto* group = new SettingsSection("Collapse Button", "",
                                          expanded_.try_emplace("Collapse Button", true).first->second,
                                          [this](bool open) { expanded_["Collapse Button"] = open; });
        group->setObjectName("dockProperties.collapseButtonGroup");
        auto* resetRow = new QWidget;
        auto* resetLayout = new QHBoxLayout(resetRow);
        resetLayout->setContentsMargins(0, 0, 0, 0);
        resetLayout->addStretch();
        auto* reset = new StyledButton("Reset to Default", ButtonStyle::compactSecondary);
        reset->setObjectName("dockProperties.collapseIconReset");
        // Asks only for the arrow type; this call passes no symbol, text or colour.
        connect(reset, &QPushButton::clicked, this,
                [&service, id] { service.setCollapseIconType(CollapseIconType::arrow, id); });
        resetLayout->addWidget(reset);
        group->contentLayout()->addWidget(resetRow);
        // The picker does not redraw itself after a write, so its refresh() has to be among the
        // refreshers.
        auto* picker = new CollapseIconPickerView(s, id, service);
        refreshers_.push_back([picker] { picker->refresh(); });
        group->contentLayout()->addWidget(picker);
        rows->addWidget(group);
    }

    // The rows from here on belong to the notch layout alone.
    if (dock) return;
    rows->addWidget(new SubsectionHeader("Notch"));
    // The index is cast to the enum, so the labels must keep the order of its values: "Show" is 0,
    // "Pill" 1 and "Hidden" 2. The cast in showIdle below relies on the same order.
    auto* idle = new SegmentedPicker({"Show", "Pill", "Hidden"}, "When idle", [&service, id](int index) {
        service.setNotchIdleMode(static_cast<NotchIdleMode>(index), id);
    });
    idle->setObjectName("dockProperties.notchIdleModePicker");
    auto showIdle = [idle, &s] { idle->setCurrent(static_cast<int>(notchIdleMode(s))); };
    showIdle();
    refreshers_.push_back(showIdle);
    addRow(rows, "When idle",
           QString(
               "Show keeps the notch open. Pill folds it to a small tab on the screen edge. Hidden slides it "
               "off the edge until the pointer touches that edge."),
           idle);
    // Each idle mode gets just the delays it uses: none while the notch stays open, expand and
    // fold times for the pill, hide and reveal times when it slides away.
    switch (notchIdleMode(s)) {
        case NotchIdleMode::show:
            break;
        case NotchIdleMode::pill:
            addDelayRow(
                "Expand after", "How long the pointer rests on the pill before the notch unfolds",
                kExpandDelay, [&s] { return s.hoverExpandDelay(); },
                [&service, id](double v) { service.setHoverExpandDelay(v, id); });
            addDelayRow(
                "Fold after", "How long after the pointer leaves before the notch folds", kFoldDelay,
                [&s] { return s.hoverCollapseDelay(); },
                [&service, id](double v) { service.setHoverCollapseDelay(v, id); });
            break;
        case NotchIdleMode::hidden:
            addHideDelays("Hide after", "Reveal after");
            break;
    }
}

// With the hot key off, the section is the single switch; the recorder and the delay menu are made
// only if it is on at the time of building.
void DockPropertiesContent::buildShortcutsSection(QVBoxLayout* rows) {
    const Uuid id = state_.id();
    DockState& s = state_;
    addSwitchRow(
        rows, "Enable Hotkey", QString("Toggle dock visibility with a global shortcut"),
        [&s] { return s.hotkeyEnabled(); }, [this](bool on) { setHotkeyEnabled(on); });
    if (!s.hotkeyEnabled()) return;
    // The recorder works under the shortcut name held in the dock state, the same name
    // setHotkeyEnabled() clears when the hot key is turned off.
    auto* recorder = new HotkeyRecorderView(c_.dock.services.keyboardShortcuts, s.hotkeyShortcutName());
    addRow(rows, "Shortcut", QString("Click to record a new shortcut"), recorder);

    auto* autoHide = new QComboBox;
    autoHide->setObjectName("dockProperties.hotkeyAutoHidePicker");
    autoHide->setAccessibleName("Auto Hide");
    turnPageWithWheel(autoHide);
    for (const auto& option : hotkeyAutoHideOptions()) autoHide->addItem(option.label, option.value);
    // Finds the entry whose value equals the stored delay: 10 seconds selects index 3. A delay
    // that is not in the list gives index -1, which leaves the menu with no selection.
    auto showAutoHide = [autoHide, &s] {
        const QSignalBlocker quiet(autoHide);
        autoHide->setCurrentIndex(autoHide->findData(s.hotkeyAutoHideDelay()));
    };
    showAutoHide();
    refreshers_.push_back(showAutoHide);
    // activated reports the user's choice only, so showing the stored delay does not save it
    // again.
    connect(autoHide, &QComboBox::activated, this, [this, autoHide, id](int index) {
        c_.dock.settings().setHotkeyAutoHideDelay(autoHide->itemData(index).toDouble(), id);
    });
    addRow(rows, "Auto Hide", QString("Automatically hide dock after showing via hotkey"), autoHide);
}

// Writes the dock state directly instead of going through the settings service, so it has to ask
// for the registration update and the save itself. The state and the shortcut are changed first,
// so that the delegate acts on the final values.
void DockPropertiesContent::setHotkeyEnabled(bool enabled) {
    state_.setHotkeyEnabled(enabled);
    // Turning the hot key on again starts with no shortcut recorded.
    if (!enabled)
        if (platform::KeyboardShortcuts* shortcuts = c_.dock.services.keyboardShortcuts)
            shortcuts->setShortcut(state_.hotkeyShortcutName(), std::nullopt);
    // With no delegate the state still changes, but this method requests neither a registration
    // update nor a save.
    if (DockAppDelegate* delegate = c_.dock.delegate) {
        delegate->updateHotkeyRegistration(state_.id());
        delegate->scheduleSaveDocks(true);
    }
}

void DockPropertiesContent::buildEffectsSection(QVBoxLayout* rows) {
    const Uuid id = state_.id();
    DockSettingsService& service = c_.dock.settings();
    DockState& s = state_;
    addSwitchRow(
        rows, "Snow Effect", std::nullopt, [&s] { return s.snowEffectEnabled(); },
        [&service, id](bool on) { service.setSnowEffectEnabled(on, id); });
    // The label says rays, but the setting behind it is the aurora effect.
    addSwitchRow(
        rows, "Rays Effect", std::nullopt, [&s] { return s.auroraEffectEnabled(); },
        [&service, id](bool on) { service.setAuroraEffectEnabled(on, id); });
    addSwitchRow(
        rows, "Fireworks Effect", std::nullopt, [&s] { return s.fireworksEffectEnabled(); },
        [&service, id](bool on) { service.setFireworksEffectEnabled(on, id); });
}

// Lays out the dock's buttons in one strip, with the stretch at the end keeping them to the left.
// The visibility and copy buttons start blank, as their text and icon depend on state and are
// filled in by showTitles.
void DockPropertiesContent::buildActionsSection(QVBoxLayout* rows) {
    auto* strip = new QWidget;
    strip->setObjectName("dockProperties.actions");
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto button = [&](ButtonStyle style, const char* name) {
        auto* made = new StyledButton({}, style);
        made->setObjectName(name);
        made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(made);
        return made;
    };
    auto* visibility = button(ButtonStyle::primary, "dockProperties.hideShowButton");
    // The dock is read from the member at the time of the click, not captured when the strip is
    // built.
    connect(visibility, &QPushButton::clicked, this,
            [this] { c_.dockManager.toggleVisibility(currentDock_); });
    auto* duplicate = button(ButtonStyle::secondary, "dockProperties.duplicateButton");
    duplicate->setText("Duplicate");
    duplicate->setIcon(namedSymbolIcon("doc.on.doc", duplicate));
    connect(duplicate, &QPushButton::clicked, this, [this] { c_.dockManager.duplicateDock(currentDock_); });
    auto* copy = button(ButtonStyle::secondary, "dockProperties.copyDebugInfoButton");
    copy->setToolTip("Copy dock debug information for email or troubleshooting");
    connect(copy, &QPushButton::clicked, this, &DockPropertiesContent::copyDebugInfo);
    auto* remove = button(ButtonStyle::secondary, "dockProperties.removeDockButton");
    remove->setText("Remove Dock");
    remove->setIcon(namedSymbolIcon("trash", remove));
    // Changes a copy of the button's palette, so only this button's text turns red and its other
    // colours stay as they were.
    QPalette red = remove->palette();
    red.setColor(QPalette::ButtonText, QColor(Qt::red));
    remove->setPalette(red);
    connect(remove, &QPushButton::clicked, this, &DockPropertiesContent::requestRemoveDock);
    layout->addStretch();

    // Sets the two captions that change. The buttons are held by guarded pointers, which become
    // null when the buttons are deleted, so a late call returns at the first check.
    auto showTitles = [this, visibility = QPointer<StyledButton>(visibility),
                       copy = QPointer<StyledButton>(copy)] {
        if (!visibility || !copy) return;
        const bool visible = currentDock_.isVisible;
        visibility->setText(visible ? "Hide Dock" : "Show Dock");
        visibility->setIcon(namedSymbolIcon(visible ? "eye.slash" : "eye", visibility));
        copy->setText(didCopySettingsSummary_ ? "Copied!" : "Copy Debug Info");
        copy->setIcon(namedSymbolIcon(didCopySettingsSummary_ ? "checkmark" : "doc.on.clipboard", copy));
    };
    // Called once by hand for the first captions, then kept as a refresher for later changes of
    // visibility or of the copied flag.
    showTitles();
    refreshers_.push_back(showTitles);
    rows->addWidget(strip);
}

// A failed copy only beeps and leaves the caption alone. A successful one sets the flag that turns
// the caption into "Copied!", then schedules the return to "Copy Debug Info".
void DockPropertiesContent::copyDebugInfo() {
    if (!c_.dock.settings().copyTroubleshootingSummary(state_.id())) {
        QApplication::beep();
        return;
    }
    didCopySettingsSummary_ = true;
    refreshControls();
    // Each copy schedules its own reset.
    c_.dock.scheduler().schedule(kCopiedFeedbackSeconds, [self = QPointer<DockPropertiesContent>(this)] {
        // The editor may be gone before the delay ends; the guarded pointer is then null and no
        // member is touched.
        if (!self) return;
        self->didCopySettingsSummary_ = false;
        // Clearing the flag does not change the button by itself; the controls have to be
        // refreshed after it, in this order.
        self->refreshControls();
    });
}

}  // namespace wharfside
