// The Behavior, Shortcuts, Effects and Actions sections of the Properties tab, and the collapse
// button's icon picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "PropertiesTestSupport.h"
#include "controls/ColorWell.h"
#include "dock/layout/NotchLayout.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockNotifications.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Notification.h"
#include "ui/properties/CollapseIconPickerView.h"
#include "ui/properties/HotkeyRecorderView.h"

namespace wharfside::testing {
namespace {

using Labels = std::vector<QString>;

// The Properties tab with the harness's shortcut store and a settings clipboard on the simulated one.
class BehaviorHarness : public PropertiesHarness {
  public:
    // The shortcut store and the clipboard are handed over first and reopen() comes last, so the
    // tab under test is opened with both already in place.
    BehaviorHarness() {
        app.dock.services.keyboardShortcuts = &app.shortcuts;
        clipboard.summary = [](CustomWindow& window) {
            return "Summary of " + window.dockState().customName();
        };
        app.dock.settings().setClipboard(&clipboard);
        reopen({});
    }
    // Runs before the clipboard member is destroyed. The tab goes first, while what it was opened
    // with is still set, and then the pointers are taken back, so the app in the base class is not
    // left pointing at a clipboard that is gone.
    ~BehaviorHarness() {
        tab.reset();
        app.dock.settings().setClipboard(nullptr);
        app.dock.services.keyboardShortcuts = nullptr;
    }

    // The rows and sub-headings of a section in the order shown; a sub-heading in brackets.
    Labels lines(const QString& section) {
        // Walks the layout by index, so the result has the order on screen. Items of another kind,
        // such as captions, are skipped, and so is a spacer: its widget() is null and qobject_cast
        // of null gives null. Comparing the whole list therefore checks missing, extra and
        // misplaced rows at once.
        Labels shown;
        QVBoxLayout* layout = content().section(section)->contentLayout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (auto* row = qobject_cast<SettingsRow*>(widget))
                shown.push_back(row->label());
            else if (auto* header = qobject_cast<SubsectionHeader*>(widget))
                shown.push_back("[" + header->text() + "]");
            else if (auto* group = qobject_cast<SettingsSection*>(widget))
                shown.push_back("group " + group->title());
        }
        return shown;
    }
    Labels sectionTitles() {
        Labels titles;
        for (auto* section : content().sections()) titles.push_back(section->title());
        return titles;
    }
    // Lets the test's time pass, then runs what became due.
    void pass(double seconds) {
        // Events already posted run before the clock moves, so timers they start count from the
        // old time. The time is the scheduler's own, so no test waits for it in reality.
        QCoreApplication::processEvents();
        app.scheduler.advance(seconds);
        settle();
    }
    // Searches anew on each call, because a settle may have rebuilt the editor and replaced the
    // view. Gives null while the dock has no collapse mode.
    CollapseIconPickerView* picker() { return content().findChild<CollapseIconPickerView*>(); }
    PresetSliderRow* slider(const QString& label) { return control<PresetSliderRow>("Behavior", label); }
    QPushButton* action(const char* name) { return content().findChild<QPushButton*>(name); }
    // What a user's edit of the character field does: the text as typed or pasted, then the edit signal.
    void edit(const QString& text) {
        // QLineEdit sends textEdited for a user's typing but not for setText, so the signal is
        // sent by hand. It carries the raw text, even if a handler has already shortened what the
        // field holds.
        QLineEdit* field = picker()->characterField();
        field->setFocus();
        field->setText(text);
        emit field->textEdited(text);
    }

    platform::SimClipboard& simClipboard() { return *app.sim.clipboard; }
    // Built on the app's simulated clipboard and settings. The app belongs to the base class, so
    // it exists before this member and outlives it.
    DockSettingsClipboard clipboard{*app.sim.clipboard, app.dock.settings()};
};

// Goes through one dock's states in sequence, each step starting from what the last one left: no
// auto-hide, auto-hide, a collapse mode, then the three idle modes of a notch.
TEST(DockPropertiesBehavior, TheRowsFollowTheLayoutAutoHideAndTheIdleMode) {
    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::none);
    h.state().setAutohideEnabled(false);
    h.settle();
    EXPECT_EQ(h.lines("Behavior"), (Labels{"Hide on Window Hover", "Auto-hide", "Hide on Fullscreen",
                                           "Desktop Widget Mode", "[Collapse]", "Mode", "Color"}));

    // The user turns auto-hide on: the delays follow it directly.
    h.control<QCheckBox>("Behavior", "Auto-hide")->click();
    // Rows are read after settle(), once the editor has had its chance to follow the change in the
    // model.
    h.settle();
    ASSERT_TRUE(h.state().autohideEnabled());
    EXPECT_EQ(h.lines("Behavior"),
              (Labels{"Hide on Window Hover", "Auto-hide", "Hide Delay", "Reveal Delay", "Hide on Fullscreen",
                      "Desktop Widget Mode", "[Collapse]", "Mode", "Color"}));

    // A collapse mode brings hover-to-expand and the collapse button group.
    auto* mode = h.control<QComboBox>("Behavior", "Mode");
    // A null here would crash the lines below, so the test stops instead of going on.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->objectName(), "dockProperties.collapseModePicker");
    EXPECT_EQ(mode->count(), 5);
    EXPECT_EQ(mode->itemText(1), "Left to Right");
    // setCurrentIndex does not send activated, which Qt keeps for a user's choice, so both are
    // needed to play one: the box shows item 1 and the editor hears of it.
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    h.settle();
    EXPECT_EQ(h.state().collapseMode(), CollapseMode::leftToRight);
    EXPECT_EQ(h.lines("Behavior"),
              (Labels{"Hide on Window Hover", "Auto-hide", "Hide Delay", "Reveal Delay", "Hide on Fullscreen",
                      "Desktop Widget Mode", "Hover to Expand", "[Collapse]", "Mode", "Color",
                      "group Collapse Button"}));

    // A notch dock with auto-hide and a collapse mode rests hidden.
    h.state().setLayoutMode(DockLayoutMode::notch);
    // Both are set again after the change of layout, so this step does not depend on what the
    // change leaves of them.
    h.state().setAutohideEnabled(true);
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.settle();
    // In the notch layout the auto-hide switch, the widget mode, the mode picker and the button
    // group are gone, and the idle picker stands for them. Its two delays belong to the hidden
    // mode.
    EXPECT_EQ(h.lines("Behavior"), (Labels{"Hide on Window Hover", "Hide on Fullscreen", "[Collapse]", "Color",
                                           "[Notch]", "When idle", "Hide after", "Reveal after"}));
    auto* idle = h.control<SegmentedPicker>("Behavior", "When idle");
    // The options are 0 for "Show", 1 for "Pill" and 2 for hidden. Auto-hide together with a
    // collapse mode reads as 2.
    EXPECT_EQ(idle->current(), 2);

    // "Show" clears both; "Pill" brings the hover delays.
    idle->option(0)->click();
    h.settle();
    EXPECT_EQ(h.lines("Behavior"),
              (Labels{"Hide on Window Hover", "Hide on Fullscreen", "[Collapse]", "Color", "[Notch]", "When idle"}));
    // The picker is looked up again and `idle` is not reused, since the click on "Show" changed
    // the rows and may have replaced it.
    h.control<SegmentedPicker>("Behavior", "When idle")->option(1)->click();
    h.settle();
    // The idle mode is worked out from the dock's state, so this checks that the click reached the
    // model and not just the picker.
    EXPECT_EQ(notchIdleMode(h.state()), NotchIdleMode::pill);
    EXPECT_EQ(h.lines("Behavior"), (Labels{"Hide on Window Hover", "Hide on Fullscreen", "[Collapse]", "Color",
                                           "[Notch]", "When idle", "Expand after", "Fold after"}));
}

TEST(DockPropertiesBehavior, HideOnWindowHoverShowsTheReservedSpaceCaption) {
    BehaviorHarness h;
    const QString caption =
        "Reserve Dock Space skips this dock and its screen copies. Other docks keep their reserved space.";
    // Reads the captions afresh on each call, so the same check serves before and after the click.
    auto has = [&] {
        const auto texts = h.captions("Behavior");
        return std::find(texts.begin(), texts.end(), caption) != texts.end();
    };
    EXPECT_FALSE(has());
    // The switch starts off, so one click turns it on. The caption has to come with the setting,
    // not stand there from the start.
    h.control<QCheckBox>("Behavior", "Hide on Window Hover")->click();
    h.settle();
    EXPECT_TRUE(h.state().hideOnWindowHover());
    EXPECT_TRUE(has());
}

// A delay equal to a preset shows that preset's name, and one between presets shows "Custom" with
// the slider. The value text gives the seconds in both cases.
TEST(DockPropertiesBehavior, DelaySlidersShowPresetsCustomValuesAndTheirTexts) {
    BehaviorHarness h;
    h.state().setAutohideEnabled(true);
    h.state().setAutohideDelay(0.5);
    h.state().setAutohideRevealDelay(0.16);
    h.settle();
    EXPECT_EQ(h.slider("Hide Delay")->selection(), "Quick");
    EXPECT_EQ(h.slider("Hide Delay")->valueText(), "0.5 s");
    EXPECT_EQ(h.slider("Reveal Delay")->selection(), "Instant");

    // 0.7 s matches no preset, unlike the 0.5 s above that reads "Quick", so the row falls back to
    // "Custom".
    h.state().setAutohideDelay(0.7);
    h.settle();
    EXPECT_EQ(h.slider("Hide Delay")->selection(), "Custom");
    // isVisibleTo asks whether the slider would show if its row did, which holds even when the tab
    // itself is not on the screen.
    EXPECT_TRUE(h.slider("Hide Delay")->slider()->isVisibleTo(h.slider("Hide Delay")));
    EXPECT_EQ(h.slider("Hide Delay")->valueText(), "0.7 s");

    // Picking a preset goes through the service.
    h.slider("Reveal Delay")->applySelection("Hold");
    h.settle();
    // "Hold" stands for 1.0 s. The value is read from the model, where the choice has to arrive.
    EXPECT_DOUBLE_EQ(h.state().autohideRevealDelay(), 1.0);

    // The notch's pill: "Expand after" reads two decimals and moves by 0.05.
    h.state().setLayoutMode(DockLayoutMode::notch);
    // Auto-hide off with a collapse mode set is the pill, the idle mode whose rows are "Expand
    // after" and "Fold after".
    h.state().setAutohideEnabled(false);
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.state().setHoverExpandDelay(0.0);
    h.settle();
    auto* expand = h.slider("Expand after");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->selection(), "Instant");
    EXPECT_EQ(expand->valueText(), "0.00 s");
    expand->applySelection("Custom");
    // One step up from wherever the slider stands. The delay was 0.0, so the model ends at 0.05,
    // which also shows that choosing "Custom" by itself kept the old value.
    expand->slider()->setValue(expand->slider()->value() + 1);
    h.settle();
    // Compared with a tolerance, because a value made from slider steps need not be the exact
    // double 0.05.
    EXPECT_NEAR(h.state().hoverExpandDelay(), 0.05, 1e-9);
    EXPECT_EQ(h.slider("Expand after")->valueText(), "0.05 s");
}

TEST(DockPropertiesBehavior, TheAccentSwatchesWriteTheDockColour) {
    BehaviorHarness h;
    auto* swatches = h.control<ColorSwatchRow>("Behavior", "Color");
    ASSERT_NE(swatches, nullptr);
    // Stops the test before index 3 is used on a shorter row.
    ASSERT_EQ(swatches->swatches().size(), 9u);
    ColorSwatchButton* pick = swatches->swatches()[3];
    pick->click();
    h.settle();
    // Compared with the button's own colour, so the test does not depend on which colours the
    // palette offers.
    EXPECT_EQ(h.state().color(), pick->color());
    // The row is fetched again, so the mark is checked on the swatches now shown and not on
    // `pick`, which a rebuild may have replaced.
    EXPECT_TRUE(h.control<ColorSwatchRow>("Behavior", "Color")->swatches()[3]->isSelected());
}

TEST(CollapseIconPicker, TheRowsFollowTheIconTypeAndResetBringsTheArrowBack) {
    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.settle();
    CollapseIconPickerView* picker = h.picker();
    ASSERT_NE(picker, nullptr);
    struct Case {
        int segment;
        CollapseIconType type;
        bool symbol, text, color;
        const char* description;
    };
    // One line for each segment, with the rows it should show. `text` covers both the character
    // row and the text size row, and `color` is true for symbols and text. The arrow comes last,
    // after text, so its click is a real change.
    const Case cases[] = {
        {0, CollapseIconType::none, false, false, false, "No icon will be shown"},
        {2, CollapseIconType::symbol, true, false, true, "Choose from the built-in symbols"},
        {3, CollapseIconType::text, false, true, true, "Enter up to 5 characters or emoji"},
        {1, CollapseIconType::arrow, false, false, false,
         "Chevron icon changes direction based on collapse state"},
    };
    for (const auto& c : cases) {
        picker->typePicker()->option(c.segment)->click();
        h.settle();
        // The old pointer may be stale once the icon type has changed and the editor has settled,
        // so the picker is fetched before anything is read from it.
        picker = h.picker();
        EXPECT_EQ(h.state().collapseIconType(), c.type) << c.segment;
        EXPECT_EQ(picker->typePicker()->current(), c.segment);
        EXPECT_EQ(picker->descriptionLabel()->text(), c.description);
        EXPECT_EQ(picker->symbolRow()->isVisibleTo(picker), c.symbol) << c.segment;
        EXPECT_EQ(picker->characterRow()->isVisibleTo(picker), c.text) << c.segment;
        EXPECT_EQ(picker->textSizeRow()->isVisibleTo(picker), c.text) << c.segment;
        EXPECT_EQ(picker->colorRow()->isVisibleTo(picker), c.color) << c.segment;
    }

    // Moves away from the arrow through the model, so that the reset has something to undo.
    h.state().setCollapseIconType(CollapseIconType::text);
    h.settle();
    h.content().findChild<QPushButton*>("dockProperties.collapseIconReset")->click();
    h.settle();
    EXPECT_EQ(h.state().collapseIconType(), CollapseIconType::arrow);
    EXPECT_EQ(h.picker()->typePicker()->current(), 1);

    // Setting the collapse mode back to none removes the group and hover-to-expand at once.
    auto* mode = h.control<QComboBox>("Behavior", "Mode");
    // The index travels in the signal and 0 is "none". The box itself is not moved first, as the
    // editor acts on the signal.
    emit mode->activated(0);
    h.settle();
    // With no collapse mode the picker is not merely hidden: the search through the editor finds
    // none.
    EXPECT_EQ(h.picker(), nullptr);
    EXPECT_EQ(h.control<QCheckBox>("Behavior", "Hover to Expand"), nullptr);
}

TEST(CollapseIconPicker, TheCharacterFieldKeepsFiveCharactersAndNeverStoresAnEmptyText) {
    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.state().setCollapseIconType(CollapseIconType::text);
    h.settle();
    ASSERT_NE(h.picker(), nullptr);
    // This pointer is used through the settles below, so the test also needs text edits to leave
    // the field alive. A rebuild on each edit would take it away from under the user's cursor.
    QLineEdit* field = h.picker()->characterField();
    ASSERT_TRUE(field->isVisibleTo(h.picker()));

    // Four emoji held together by three zero-width joiners: one character to the reader, but 11
    // UTF-16 units, 4 x 2 + 3.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // Five characters to the reader in 21 units: the family 11, two plain emoji 2 each, the heart
    // with its variation selector 2, the flag 4. A limit counted in units would cut this text in
    // the middle of an emoji.
    const QString fiveEmoji = family + QString::fromUtf8("\U0001F600\U0001F680\u2764\uFE0F\U0001F1EF\U0001F1F5");
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {"HELLO!", "HELLO"},                        // a sixth character typed
        {"ABCDEFGH", "ABCDE"},                      // eight pasted
        {fiveEmoji, fiveEmoji},                     // five emoji, one a ZWJ family
        {fiveEmoji + "x", fiveEmoji},               // and a sixth dropped
        {QString::fromUtf8("e\u0301tude"), QString::fromUtf8("e\u0301tude")},  // a combining mark counts once
    };
    for (const auto& c : cases) {
        h.edit(c.typed);
        // Checked before settle(): the field has to be cut to five characters while the edit is
        // handled, not on a later turn.
        EXPECT_EQ(field->text(), c.kept) << c.typed.toStdString();
        h.settle();
        // The model keeps the text as UTF-8 in a std::string, so it is turned back into a QString
        // for the comparison. It must hold the cut text, not the typed one.
        EXPECT_EQ(QString::fromStdString(h.state().collapseIconText()), c.kept) << c.typed.toStdString();
    }

    // Clearing the field: refused, logged, and the model keeps its text.
    h.state().setCollapseIconText("HELLO");
    h.settle();
    h.edit("");
    h.settle();
    // The refusal comes from the settings service, as the category of the trace shows, and the
    // reason is logged there.
    EXPECT_TRUE(h.app.traces.contains("Icon text cannot be empty", "DockSettingsService"));
    EXPECT_EQ(h.state().collapseIconText(), "HELLO");
    // Leaving the empty field shows the stored text again.
    emit field->editingFinished();
    // After the refused edit the field was empty while the model still had "HELLO". The end of
    // editing brings the two together again.
    EXPECT_EQ(field->text(), "HELLO");
}

TEST(CollapseIconPicker, ARefusedChangeLeavesTheModelAsItWas) {
    // A dock without a collapse mode: the service takes no icon change, so the model must not either.
    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::none);
    h.state().setCollapseIconType(CollapseIconType::text);
    h.state().setCollapseIconText("AB");
    h.settle();
    // The picker is made by hand, because the tab shows none for a dock without a collapse mode.
    // It writes through the same settings service.
    CollapseIconPickerView picker(h.state(), h.state().id(), h.app.dock.settings());
    // Option 2 is the symbol type, while the model holds text. The three edits here ask for a new
    // type, a new text and a new size, and each must be turned down.
    picker.typePicker()->option(2)->click();
    picker.characterField()->setText("XYZ");
    emit picker.characterField()->textEdited("XYZ");
    picker.textSizePicker()->option(1)->click();
    h.settle();
    EXPECT_EQ(h.state().collapseIconType(), CollapseIconType::text);
    EXPECT_EQ(h.state().collapseIconText(), "AB");
    EXPECT_EQ(h.state().collapseIconTextSize(), CollapseIconTextSize::normal);
    // A refused click can leave a control on the refused choice, so the view is told to read the
    // model again: segment 3 is text, size 0 is normal.
    picker.refresh();
    EXPECT_EQ(picker.typePicker()->current(), 3) << "the picker shows the model, not the refused choice";
    EXPECT_EQ(picker.textSizePicker()->current(), 0);
}

TEST(CollapseIconPicker, TheSymbolGridSearchesAndStoresTheChoice) {
    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.state().setCollapseIconType(CollapseIconType::symbol);
    h.settle();
    CollapseIconPickerView* picker = h.picker();
    EXPECT_FALSE(picker->isSymbolPickerPresented());
    picker->symbolButton()->click();
    ASSERT_TRUE(picker->isSymbolPickerPresented());
    CollapseSymbolPicker* grid = picker->symbolPicker();
    // With an empty search field the grid offers each known symbol.
    EXPECT_EQ(grid->shownSymbols().size(), symbolNames().size());
    // Typed in capitals although the names are in lower case, so the search has to ignore case.
    // The matches are expected in this order.
    grid->searchField()->setText("CHEVRON");
    EXPECT_EQ(grid->shownSymbols(), (std::vector<QString>{"chevron.left", "chevron.right", "chevron.up",
                                                          "chevron.down"}));
    // A search without a match gives an empty grid and does not fall back to the full list.
    grid->searchField()->setText("nothing like it");
    EXPECT_TRUE(grid->shownSymbols().empty());
    // "trash" does not match the last search, so the field is cleared before that symbol can be
    // picked.
    grid->searchField()->clear();
    grid->symbolButton("trash")->click();
    // The choice closes the picker within the click itself. The model is read after the settle
    // below.
    EXPECT_FALSE(picker->isSymbolPickerPresented());
    h.settle();
    EXPECT_EQ(h.state().collapseIconSymbol(), "trash");
}

TEST(CollapseIconPicker, TheColourTextIsTheStoredColourInHex) {
    struct Case {
        Color color;
        const char* text;
    };
    // Eight digits, with alpha last. Half alpha is 0.5 x 255 = 127.5, rounded up to 128, which is
    // 80 in hex. A colour with a component that is not a number has no such text and gives the six
    // digits "#FFFFFF".
    const Case cases[] = {
        {Color::white(), "#FFFFFFFF"},
        {{1, 0, 0, 0.5}, "#FF000080"},
        {{std::nan(""), 0, 0, 1}, "#FFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(CollapseIconPickerView::colorHexText(c.color), c.text);

    BehaviorHarness h;
    h.state().setCollapseMode(CollapseMode::leftToRight);
    h.state().setCollapseIconType(CollapseIconType::text);
    h.settle();
    // The well writes through the service.
    h.picker()->colorWell()->openDialog();
    // Blue at 1 gives FF and half alpha gives 80, so the label reads "#0000FF80". Accepting the
    // dialog is what makes the colour count as chosen.
    h.picker()->colorWell()->dialog()->setCurrentColor(QColor::fromRgbF(0, 0, 1, 0.5));
    h.picker()->colorWell()->dialog()->accept();
    h.settle();
    EXPECT_EQ(h.picker()->colorLabel()->text(), "#0000FF80");
}

TEST(DockPropertiesShortcuts, TheHotKeySwitchRecordsRegistersAndClearsTheShortcut) {
    BehaviorHarness h;
    EXPECT_EQ(h.lines("Shortcuts"), (Labels{"Enable Hotkey"}));
    // The store keeps a dock's shortcut under "dock_" and its id. The recorder has to use the same
    // name, or the lookups below would find nothing.
    const std::string name = "dock_" + h.state().id().toString();

    h.control<QCheckBox>("Shortcuts", "Enable Hotkey")->click();
    h.settle();
    EXPECT_TRUE(h.state().hotkeyEnabled());
    EXPECT_TRUE(h.app.hotkeys.registeredDocks().contains(h.state().id()));
    EXPECT_EQ(h.lines("Shortcuts"), (Labels{"Enable Hotkey", "Shortcut", "Auto Hide"}));

    auto* recorder = h.control<HotkeyRecorderView>("Shortcuts", "Shortcut");
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->name(), name);
    EXPECT_EQ(recorder->recordButton()->text(), HotkeyRecorderView::kPlaceholder);
    recorder->startRecording();
    // The event goes straight to the record button and carries its modifiers, so no real keyboard
    // state is needed. One valid combination ends the recording.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "k");
    QApplication::sendEvent(recorder->recordButton(), &press);
    EXPECT_FALSE(recorder->isRecording());
    const auto stored = h.app.shortcuts.shortcut(name);
    ASSERT_TRUE(stored);
    // The stored code for K is 40. It is neither Qt's key value nor the 0x6b, the character code
    // of "k", that the simulated key press uses further down.
    EXPECT_EQ(stored->keyCode, 40);
    EXPECT_EQ(recorder->recordButton()->text(), QString("Ctrl+Alt+K"));

    // The key now asks for the dock to be shown or hidden.
    std::vector<std::string> triggered;
    auto& center = platform::NotificationCenter::shared();
    // Declared after `triggered`, so it is destroyed first and the observer cannot write to a
    // vector that is gone.
    platform::ObserverRegistration watch(
        center, center.addObserver(DockNotifications::dockHotkeyTriggered, [&](const platform::Notification& n) {
            triggered.push_back(n.userInfo().value("dockId", std::string()));
        }));
    // press() tells whether anyone holds the combination. Here it is true, and after the switch is
    // turned off the same press gives false.
    ASSERT_TRUE(h.app.sim.keyGrabs->press(0x6b, {.control = true, .option = true}));
    EXPECT_EQ(triggered, std::vector<std::string>{h.state().id().toString()});

    // Off clears the shortcut and stops listening; on again starts with an empty recorder.
    h.control<QCheckBox>("Shortcuts", "Enable Hotkey")->click();
    h.settle();
    EXPECT_FALSE(h.state().hotkeyEnabled());
    // Turning the switch off removes the stored shortcut itself, not just the listening. That is
    // why the recorder is empty when the switch comes on again.
    EXPECT_FALSE(h.app.shortcuts.shortcut(name));
    EXPECT_FALSE(h.app.hotkeys.registeredDocks().contains(h.state().id()));
    EXPECT_FALSE(h.app.sim.keyGrabs->press(0x6b, {.control = true, .option = true}));
    EXPECT_EQ(h.lines("Shortcuts"), (Labels{"Enable Hotkey"}));
    h.control<QCheckBox>("Shortcuts", "Enable Hotkey")->click();
    h.settle();
    EXPECT_EQ(h.control<HotkeyRecorderView>("Shortcuts", "Shortcut")->recordButton()->text(),
              HotkeyRecorderView::kPlaceholder);
}

TEST(DockPropertiesShortcuts, KeysMakeShortcutsOnlyWithACommandModifier) {
    using M = Qt::KeyboardModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> code;
    };
    // A letter, digit, space or arrow needs Ctrl, Alt or Meta, and Shift alone is not enough. F5
    // is taken with no modifier at all. A modifier key by itself gives nothing, and neither does a
    // key with no code, such as é.
    const Case cases[] = {
        {Qt::Key_K, M::ControlModifier | M::AltModifier, 40},
        {Qt::Key_1, M::MetaModifier, 18},
        {Qt::Key_Space, M::ControlModifier | M::ShiftModifier, 49},
        {Qt::Key_F5, M::NoModifier, 96},
        {Qt::Key_Left, M::AltModifier, 123},
        {Qt::Key_K, M::NoModifier, std::nullopt},
        {Qt::Key_K, M::ShiftModifier, std::nullopt},
        {Qt::Key_Control, M::ControlModifier, std::nullopt},
        {Qt::Key_Eacute, M::ControlModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto shortcut = HotkeyRecorderView::shortcutFor(c.key, c.modifiers);
        // Compared as optionals, so "no shortcut" and "a shortcut with another code" are both
        // caught without reading an empty result.
        EXPECT_EQ(shortcut ? std::optional(shortcut->keyCode) : std::nullopt, c.code) << c.key;
    }
    // All four modifiers at once: each must arrive in the result, as one dropped would leave a
    // false there.
    const auto full = HotkeyRecorderView::shortcutFor(Qt::Key_K, M::ControlModifier | M::AltModifier |
                                                                     M::ShiftModifier | M::MetaModifier);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->modifiers, (platform::ShortcutModifiers{true, true, true, true}));
}

TEST(DockPropertiesShortcuts, AutoHideOffersItsDelaysAndNeverStoresZero) {
    BehaviorHarness h;
    // The "Auto Hide" row is shown while the hotkey is on, so the switch has to be set before the
    // picker can be found.
    h.state().setHotkeyEnabled(true);
    h.state().setHotkeyAutoHideDelay(5);
    h.settle();
    auto* picker = h.control<QComboBox>("Shortcuts", "Auto Hide");
    ASSERT_NE(picker, nullptr);
    Labels offered;
    for (int i = 0; i < picker->count(); ++i) offered.push_back(picker->itemText(i));
    EXPECT_EQ(offered, (Labels{"Never", "3 seconds", "5 seconds", "10 seconds", "15 seconds", "30 seconds",
                               "60 seconds"}));
    EXPECT_EQ(picker->currentText(), "5 seconds");
    // "Never" is the first item and is stored as a delay of 0 seconds, so 0 in the model means
    // that the dock stays.
    picker->setCurrentIndex(0);
    emit picker->activated(0);
    h.settle();
    EXPECT_EQ(h.state().hotkeyAutoHideDelay(), 0.0);
    EXPECT_EQ(h.control<QComboBox>("Shortcuts", "Auto Hide")->currentText(), "Never");
}

TEST(DockPropertiesEffects, EffectsExistForTheDockLayoutOnly) {
    BehaviorHarness h;
    EXPECT_EQ(h.sectionTitles(),
              (Labels{"Layout", "Appearance", "Position", "Behavior", "Shortcuts", "Effects", "Actions"}));
    EXPECT_EQ(h.lines("Effects"), (Labels{"Snow Effect", "Rays Effect", "Fireworks Effect"}));
    // The switch labelled "Rays Effect" writes the model's aurora setting. The snow setting is
    // read as well, to show that its neighbour was not touched.
    h.control<QCheckBox>("Effects", "Rays Effect")->click();
    h.settle();
    EXPECT_TRUE(h.state().auroraEffectEnabled());
    EXPECT_FALSE(h.state().snowEffectEnabled());

    h.state().setLayoutMode(DockLayoutMode::notch);
    h.settle();
    // For a notch the whole section is gone, heading included, not just emptied of its rows.
    EXPECT_EQ(h.sectionTitles(), (Labels{"Layout", "Appearance", "Position", "Behavior", "Shortcuts", "Actions"}));
}

TEST(DockPropertiesActions, CopyDebugInfoShowsCopiedForAWhileOrSignalsAFailure) {
    BehaviorHarness h;
    QPushButton* copy = h.action("dockProperties.copyDebugInfoButton");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy Debug Info");
    copy->click();
    // Read straight after the click, without a settle: the label changes while the click is
    // handled.
    EXPECT_EQ(copy->text(), "Copied!");
    const auto text = h.simClipboard().data(platform::Clipboard::kTextType);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), "Summary of Edited");
    // One copy puts two forms on the clipboard: the readable summary and the settings in the
    // clipboard's own type.
    EXPECT_TRUE(h.simClipboard().data(DockSettingsClipboard::kClipboardType));
    // The label still stands after 1.5 s and is back at 1.61 s in all, so it is reset somewhere
    // between the two.
    h.pass(1.5);
    EXPECT_EQ(copy->text(), "Copied!");
    h.pass(0.11);
    EXPECT_EQ(copy->text(), "Copy Debug Info");

    // With the clipboard refusing the write, the button must not claim "Copied!", and the flag
    // behind the label stays false.
    h.simClipboard().refusesWrites = true;
    copy->click();
    EXPECT_EQ(copy->text(), "Copy Debug Info");
    EXPECT_FALSE(h.content().didCopySettingsSummary());
}

TEST(DockPropertiesActions, HideShowDuplicateAndRemoveGoThroughTheManagementWindow) {
    BehaviorHarness h;
    auto title = [](bool visible) { return QString(visible ? "Hide Dock" : "Show Dock"); };
    // The starting visibility is read and not assumed, and the test then expects its opposite.
    const bool visible = h.window.isEffectivelyVisible();
    EXPECT_EQ(h.action("dockProperties.hideShowButton")->text(), title(visible));
    h.action("dockProperties.hideShowButton")->click();
    // Gives work that the click put off 0.2 s of the scheduler's time to run before the result is
    // read.
    h.pass(0.2);
    EXPECT_EQ(h.window.isDockVisible, !visible);
    EXPECT_EQ(h.action("dockProperties.hideShowButton")->text(), title(h.window.isEffectivelyVisible()));

    h.action("dockProperties.duplicateButton")->click();
    h.pass(0.2);
    // The copy must be known to the delegate that owns the docks and to the management window's
    // list, so both are counted.
    EXPECT_EQ(h.delegate->docks().size(), 2u);
    EXPECT_EQ(h.manager.docks().size(), 2u);

    // Cancelling the confirmation removes nothing.
    h.app.alerts.answers.push_back(1);
    h.action("dockProperties.removeDockButton")->click();
    h.pass(0.2);
    // back() on an empty vector is undefined, so the test stops here if no alert came up.
    ASSERT_FALSE(h.app.alerts.shown.empty());
    EXPECT_EQ(h.app.alerts.shown.back().message, "Remove Dock?");
    EXPECT_EQ(h.delegate->docks().size(), 2u);
    ASSERT_NE(h.tab->content(), nullptr);
}

}  // namespace
}  // namespace wharfside::testing
