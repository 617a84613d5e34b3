/*
 * Checks how the Properties tab turns a dock's state into sections, rows, captions and enabled
 * controls, and how a click or typed value travels back to that state. Most tests follow one
 * pattern: set the state, let the harness settle, find a control by section and row label, act on
 * it, settle and read again. Controls are looked up anew after a settle, since a change of state
 * may rebuild the rows. Tables of cases cover the static helpers for titles, names and blur
 * materials. The last test removes the dock itself and leaves the tab with its placeholder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "PropertiesTestSupport.h"
#include "controls/EdgePickerView.h"
#include "dock/views/DockGlassViews.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "platform/Notification.h"
#include "ui/properties/FixedEdgePaddingInputs.h"

namespace wharfside::testing {
namespace {

using Labels = std::vector<QString>;

// An exact match of a whole caption or label, so a text that merely contains the wanted one does
// not count.
bool contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(DockPropertiesTab, ADockMissingFromTheListShowsThePlaceholder) {
    PropertiesHarness h;
    // A fresh id belongs to no dock in the list, so this tab has nothing to edit from the start.
    DockPropertiesTab unknown(Uuid::generate(), h.context);
    EXPECT_EQ(unknown.content(), nullptr);
    EXPECT_TRUE(unknown.placeholder()->isVisibleTo(&unknown));
    EXPECT_EQ(unknown.placeholder()->text(), "No dock selected");
    ASSERT_NE(h.tab->content(), nullptr);
    // Exactly one of the two is shown: content for a known dock, the placeholder otherwise.
    EXPECT_FALSE(h.tab->placeholder()->isVisibleTo(h.tab.get()));
    Labels titles;
    for (auto* section : h.content().sections()) {
        titles.push_back(section->title());
        EXPECT_TRUE(section->isExpanded()) << section->title().toStdString();
    }
    EXPECT_EQ(titles,
              (Labels{"Layout", "Appearance", "Position", "Behavior", "Shortcuts", "Effects", "Actions"}));
}

// An import or a restore replaces every dock's state: the editor of the old one must not read it.
TEST(DockPropertiesTab, FollowsTheDockThroughARebuildOfEveryDock) {
    // Both ways a rebuild can look from outside: once the list of docks changes with it, once it
    // stays the same and just the states behind it are new.
    for (const bool listChanges : {false, true}) {
        PropertiesHarness h;
        // Starts from the docks as they are, so the edited dock keeps its id. The copy added in
        // the first way gets a new id, as two docks with one id could not be told apart.
        auto imported = h.delegate->makeDockConfigurations();
        // An import that adds a dock changes the list at once; a restore of the same docks does not.
        if (listChanges)
            imported.docks.push_back(imported.docks.front()), imported.docks.back().id = Uuid::generate();
        h.delegate->applyImportedConfiguration(imported);
        h.manager.updateDocksList();
        h.settle();
        ASSERT_NE(h.tab->content(), nullptr) << listChanges;
        // Compares addresses, not values. The old state and the new one hold the same settings, so
        // equal values would not show that the editor moved on to the new object.
        EXPECT_EQ(&h.tab->content()->state(), &h.delegate->docks().front()->dockState()) << listChanges;
        EXPECT_EQ(h.tab->content()->state().customName(), "Edited") << listChanges;
    }
}

TEST(DockPropertiesPosition, TheRowsFollowTheModeAndTheLayoutAndSectionsKeepTheirOpenState) {
    PropertiesHarness h;
    h.state().setMode(DockMode::fixed);
    h.state().setPinnedEdge(DockEdge::bottom);
    h.settle();
    EXPECT_EQ(h.rowLabels("Position"),
              (Labels{"Orientation", "Mode", "Pinned Edge", "Alignment", "Edge Padding",
                      "Show on All Screens", "Allowed Screens", "Space from Edges", "Full Width"}));
    // "Full Width" can be used for a fixed dock. Further down the row stays in place for a
    // floating one but is disabled.
    EXPECT_TRUE(h.control<QCheckBox>("Position", "Full Width")->isEnabled());
    // Closes one section by hand before the rows change, so that the rebuild has an open state to
    // preserve.
    h.content().section("Appearance")->disclosureButton()->click();

    // The user picks "Floating".
    h.control<SegmentedPicker>("Position", "Mode")->option(0)->click();
    h.settle();
    EXPECT_EQ(h.state().mode(), DockMode::floating);
    EXPECT_EQ(h.rowLabels("Position"),
              (Labels{"Orientation", "Mode", "Show Drag Handle", "Drag Handle Side", "Show on All Screens",
                      "Allowed Screens", "Space from Edges", "Full Width"}));
    EXPECT_FALSE(h.control<QCheckBox>("Position", "Full Width")->isEnabled());
    EXPECT_FALSE(h.content().section("Appearance")->isExpanded())
        << "a rebuild keeps a closed section closed";

    // And then "Notch".
    h.control<SegmentedPicker>("Layout", "Layout")->option(1)->click();
    h.settle();
    ASSERT_EQ(h.state().layoutMode(), DockLayoutMode::notch);
    EXPECT_EQ(h.rowLabels("Position"),
              (Labels{"Notch Edge", "Alignment", "Show on All Screens", "Allowed Screens"}));
    EXPECT_EQ(h.rowLabels("Appearance"), (Labels{"Size", "App Spacing"}));
    // Sub-headings are not rows and do not show up in rowLabels, so they are counted separately.
    // For a notch just the "Icon" group is left.
    const auto headers = h.content().section("Appearance")->content()->findChildren<SubsectionHeader*>();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->text(), "Icon");
    EXPECT_TRUE(
        contains(h.captions("Layout"),
                 "Notch turns this dock into a black shape welded to a screen edge that folds to a small "
                 "pill and unfolds when you reach it. Position, collapse and auto-hide settings that don't "
                 "apply are set aside."));
}

// A click as the pointer makes it: the control takes the focus (as a press from the window system
// gives it), then acts.
void clickAsUser(QWidget* widget) {
    // An event sent straight to a widget does not move the focus as a press from the window system
    // does. Without this call the focus checks of the next test would start from the wrong widget.
    widget->setFocus(Qt::MouseFocusReason);
    const QPointF centre = QRectF(widget->rect()).center();
    // The press names the left button both as the cause and as held. The release further down
    // names it as the cause with none held, as Qt reports a real click.
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Each case puts a row in the middle of the view, clicks its control and compares where the row
// stands and what has the focus before and after.
TEST(DockPropertiesEditor, AControlThatAddsOrRemovesRowsStaysWhereItWasAndKeepsTheFocus) {
    struct Case {
        const char* section;
        const char* row;
        int option;  // the picker's option to click; -1 for a switch
        // Puts the dock in a state from which the click is a real change, for example fixed before
        // "Floating" is picked.
        std::function<void(DockState&)> before;
        // False for "Full Width", which keeps the same rows. That case checks that place and focus
        // survive a change without new rows too.
        bool changesRows = true;
    };
    const Case cases[] = {
        {"Position", "Mode", 1, [](DockState& s) { s.setMode(DockMode::floating); }},
        {"Position", "Mode", 0,
         [](DockState& s) {
             s.setMode(DockMode::fixed);
             s.setPinnedEdge(DockEdge::bottom);
         }},
        {"Behavior", "Auto-hide", -1, [](DockState& s) { s.setAutohideEnabled(false); }},
        {"Appearance", "Style", 2, [](DockState& s) { s.setBlurEnabled(true); }},
        {"Position", "Full Width", -1,
         [](DockState& s) {
             s.setMode(DockMode::fixed);
             s.setPinnedEdge(DockEdge::bottom);
         },
         false},
        {"Shortcuts", "Enable Hotkey", -1, [](DockState& s) { s.setHotkeyEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.row + " " + std::to_string(c.option));
        // A new harness for each case, so no scroll position, focus or setting is carried over
        // from the last one.
        PropertiesHarness h;
        c.before(h.state());
        h.settle();
        // A limited height leaves the editor something to scroll, and the tab is shown so that
        // rows get real positions and the focus can move.
        h.tab->resize(640, 620);
        h.tab->show();
        h.settle();
        DockPropertiesContent& editor = h.content();
        // Finds the row by its label each time it is called, as the click may replace the widgets
        // of the whole section.
        const auto rowOf = [&] {
            for (auto* row : h.rows(c.section))
                if (row->label() == c.row) return row;
            // The cast gives both returns the same type. A bare nullptr would have another one,
            // and the lambda's return type could not be deduced.
            return static_cast<SettingsRow*>(nullptr);
        };
        SettingsRow* row = rowOf();
        ASSERT_TRUE(row);
        // Scrolled until the row is in the middle of the view.
        const int rowTop = row->mapTo(editor.widget(), QPoint(0, 0)).y();
        // Half a view above the row leaves room to scroll both ways. The scroll bar holds the
        // value to its range, so a row near an end may stand off the middle.
        editor.verticalScrollBar()->setValue(rowTop - editor.viewport()->height() / 2);
        h.settle();
        // Measured against the tab and not the scrolled content, so this is the height at which
        // the user sees the row.
        const int shownAt = row->mapTo(h.tab.get(), QPoint(0, 0)).y();
        const auto before = h.rowLabels(c.section);
        // The labels joined into one string, so that any added, removed or moved row makes a
        // difference.
        const QString shape = QStringList(before.begin(), before.end()).join(',');
        // A picker is clicked on one of its options, and a switch is itself the target.
        QWidget* target =
            c.option >= 0
                ? static_cast<QWidget*>(qobject_cast<SegmentedPicker*>(row->control())->option(c.option))
                : row->control();
        ASSERT_TRUE(target);
        clickAsUser(target);
        h.settle();
        const auto labels = h.rowLabels(c.section);
        if (c.changesRows) {
            ASSERT_NE(QStringList(labels.begin(), labels.end()).join(','), shape)
                << "the click changes the rows";
        }
        // From here on the new row is used. `row` may have been deleted by the rebuild.
        SettingsRow* after = rowOf();
        ASSERT_TRUE(after);
        // A shift of less than 5 pixels is allowed, so the check does not depend on rounding in
        // the layout.
        EXPECT_LT(std::abs(after->mapTo(h.tab.get(), QPoint(0, 0)).y() - shownAt), 5);
        // Asks the window which widget holds its focus, which has an answer even if the window is
        // not the active one on the desktop.
        QWidget* focus = h.tab->window()->focusWidget();
        ASSERT_TRUE(focus);
        // The focus has to sit inside the row now shown, on whichever part of the control took it
        // over, so the user can go on with the keyboard.
        EXPECT_TRUE(after->isAncestorOf(focus)) << focus->metaObject()->className();
        h.tab->hide();
    }
}

TEST(DockPropertiesPosition, AlignmentAndDragHandleTitlesFollowTheEdgeFullWidthAndOrientation) {
    using A = DockEdgeAlignment;
    // Full width is looked at first: with it, even the left edge gives "Start" and "End". Without
    // it the sides give "Top" and "Bottom", while the top edge and no edge at all give "Left" and
    // "Right".
    struct Case {
        bool fullWidth;
        std::optional<DockEdge> edge;
        Labels titles;
    } cases[] = {{true, DockEdge::left, {"Start", "Center", "End"}},
                 {false, DockEdge::right, {"Top", "Center", "Bottom"}},
                 {false, DockEdge::top, {"Left", "Center", "Right"}},
                 {false, std::nullopt, {"Left", "Center", "Right"}}};
    for (const auto& c : cases) {
        Labels titles;
        for (const auto a : {A::leading, A::center, A::trailing})
            titles.push_back(DockPropertiesContent::edgeAlignmentTitle(a, c.fullWidth, c.edge));
        EXPECT_EQ(titles, c.titles);
    }
    // The handle's sides are named by the dock's orientation: a vertical dock has its leading side
    // at the top.
    EXPECT_EQ(
        DockPropertiesContent::dragHandleSideTitle(DockDragHandleSide::leading, DockOrientation::vertical),
        "Top");
    EXPECT_EQ(
        DockPropertiesContent::dragHandleSideTitle(DockDragHandleSide::trailing, DockOrientation::vertical),
        "Bottom");
    EXPECT_EQ(
        DockPropertiesContent::dragHandleSideTitle(DockDragHandleSide::trailing, DockOrientation::horizontal),
        "Right");

    PropertiesHarness h;
    h.state().setMode(DockMode::fixed);
    h.state().setPinnedEdge(DockEdge::left);
    h.state().setFullWidthEnabled(true);
    h.settle();
    // The row's label stays "Alignment" in both states, so the control can be found by it. What
    // changes is the name given to assistive tools and the option titles.
    auto* alignment = h.control<SegmentedPicker>("Position", "Alignment");
    EXPECT_EQ(alignment->accessibleName(), "Content Alignment");
    EXPECT_EQ(alignment->options(), (QStringList{"Start", "Center", "End"}));
    h.state().setFullWidthEnabled(false);
    h.settle();
    alignment = h.control<SegmentedPicker>("Position", "Alignment");
    EXPECT_EQ(alignment->accessibleName(), "Edge Alignment");
    EXPECT_EQ(alignment->options(), (QStringList{"Top", "Center", "Bottom"}));
}

TEST(DockPropertiesPosition, TypedPaddingWritesOneSideAndIsHeldToTheVisibleScreen) {
    PropertiesHarness h;
    h.state().setMode(DockMode::fixed);
    h.state().setPinnedEdge(DockEdge::bottom);
    // The four numbers are top, right, bottom and left. Four different values show at once if a
    // side is mixed up with another.
    h.state().setFixedEdgePadding({10, 20, 30, 40});
    h.settle();
    auto* padding = h.control<FixedEdgePaddingInputs>("Position", "Edge Padding");
    ASSERT_NE(padding, nullptr);
    // The field is fetched for each entry because the settle after the last one may have replaced
    // it. Selecting all first makes the typed text replace the old number and not join it.
    auto type = [&](FixedEdgePaddingInputs::Side side, const QString& text) {
        QLineEdit* field = h.control<FixedEdgePaddingInputs>("Position", "Edge Padding")->field(side);
        field->selectAll();
        typeText(field, text);
        h.settle();
    };
    type(FixedEdgePaddingInputs::Side::left, "-3");
    // -3 is raised to 0 on the left, the last of the four. The other three keep 10, 20 and 30.
    EXPECT_EQ(h.state().fixedEdgePadding(), (DockEdgePadding{10, 20, 30, 0}));

    const auto screen = h.window.screen();
    ASSERT_TRUE(screen);
    // Accepted as a number in exponent form and then held to the screen: the top to the visible
    // height, the right side to the visible width.
    type(FixedEdgePaddingInputs::Side::top, "1e9");
    type(FixedEdgePaddingInputs::Side::right, "1e9");
    EXPECT_EQ(h.state().fixedEdgePadding(),
              (DockEdgePadding{screen->visibleFrame.size.height, screen->visibleFrame.size.width, 30, 0}));
    // The bottom was not typed into, so it still shows its own 30 after three edits of its
    // neighbours.
    EXPECT_EQ(h.control<FixedEdgePaddingInputs>("Position", "Edge Padding")
                  ->field(FixedEdgePaddingInputs::Side::bottom)
                  ->text(),
              "30");
}

TEST(DockPropertiesPosition, NotchRowsNameTheOtherNotchDocksOnTheSameScreen) {
    // Commas between names and "and" before the last one, with no comma in front of it. An empty
    // list gives an empty text.
    EXPECT_EQ(DockPropertiesContent::joinedNameList({}), "");
    EXPECT_EQ(DockPropertiesContent::joinedNameList({"A"}), "A");
    EXPECT_EQ(DockPropertiesContent::joinedNameList({"A", "B"}), "A and B");
    EXPECT_EQ(DockPropertiesContent::joinedNameList({"A", "B", "C"}), "A, B and C");

    PropertiesHarness h;
    // Puts a dock on the top edge as a notch, so the three docks below differ just in their
    // alignment.
    auto notch = [](DockState& s, DockEdgeAlignment alignment) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setPinnedEdge(DockEdge::top);
        s.setEdgeAlignment(alignment);
    };
    // A takes the left and B the right, and the edited dock sits between them. Both neighbours
    // therefore share its edge without sharing its place.
    notch(h.addDock("A").dockState(), DockEdgeAlignment::leading);
    notch(h.addDock("B").dockState(), DockEdgeAlignment::trailing);
    notch(h.state(), DockEdgeAlignment::center);
    h.settle();

    auto* edges = h.control<EdgePickerView>("Position", "Notch Edge");
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->currentEdge(), DockEdge::top);
    // A mark means that another notch dock uses the edge. The top is both the current edge and a
    // marked one.
    EXPECT_TRUE(edges->button(DockEdge::top)->isMarked());
    EXPECT_FALSE(edges->button(DockEdge::left)->isMarked());
    EXPECT_EQ(edges->helpText(DockEdge::top),
              QString::fromUtf8("Pin dock to top edge. Also used by \u2018A\u2019 and \u2018B\u2019"));
    // A disabled button still has a help text, and it tells the user which setting would make the
    // edge available.
    EXPECT_FALSE(edges->button(DockEdge::bottom)->isEnabled()) << "the system dock's setting is off";
    EXPECT_EQ(edges->helpText(DockEdge::bottom),
              QString::fromUtf8(
                  "Turn on \u201cLet notch docks use the bottom edge\u201d in Settings \u203a General "
                  "to place a notch there"));

    // This row's control is a column that holds the picker, so the picker is searched for inside
    // it.
    QWidget* column = h.control<QWidget>("Position", "Alignment");
    auto* alignment = column->findChild<SegmentedPicker*>();
    // The dot marks the places that A and B take. "Center" is the edited dock's own place and has
    // none.
    EXPECT_EQ(alignment->options(),
              (QStringList{QString::fromUtf8("Left \u2022"), "Center", QString::fromUtf8("Right \u2022")}));
    EXPECT_EQ(alignment->current(), 1);
    const auto notes = h.captions("Position");
    EXPECT_TRUE(contains(
        notes, QString::fromUtf8("\u2022 Also used by \u2018A\u2019 (Left) and \u2018B\u2019 (Right).")));
    EXPECT_TRUE(
        contains(notes,
                 "In the middle of the top edge the notch sits over the top panel and joins the camera "
                 "notch on laptops that have one."));

    // Moving a neighbour away changes the marks without a change of the edited dock.
    h.delegate->docks()[1]->dockState().setPinnedEdge(DockEdge::left);
    // Just A was changed, docks()[1], and the edited dock's state says nothing about that. The
    // notification is what tells the editor to look at its neighbours again.
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    h.settle();
    edges = h.control<EdgePickerView>("Position", "Notch Edge");
    // Follows A to its new edge: the left is marked now, and the help text of the top names B
    // alone.
    EXPECT_TRUE(edges->button(DockEdge::left)->isMarked());
    EXPECT_EQ(edges->helpText(DockEdge::top),
              QString::fromUtf8("Pin dock to top edge. Also used by \u2018B\u2019"));
}

TEST(DockPropertiesAppearance, ChoosingSolidTurnsGlassOffThenBlur) {
    PropertiesHarness h;
    h.state().setLiquidGlassEnabled(true);
    h.state().setBlurEnabled(true);
    h.settle();
    // With both settings on, glass wins: the style reads as glass, the "Glass" row is there and
    // the blur's "Intensity" is not.
    EXPECT_EQ(h.content().backgroundStyle(), DockPropertiesContent::BackgroundStyle::liquidGlass);
    EXPECT_NE(h.control<SegmentedPicker>("Appearance", "Glass"), nullptr);
    EXPECT_EQ(h.control<QComboBox>("Appearance", "Intensity"), nullptr);

    // Option 2 is the solid style, which the model expresses as neither glass nor blur. Had just
    // the glass been turned off, the blur still set above would show as the style.
    h.control<SegmentedPicker>("Appearance", "Style")->option(2)->click();
    h.settle();
    EXPECT_FALSE(h.state().liquidGlassEnabled());
    EXPECT_FALSE(h.state().blurEnabled());
    EXPECT_EQ(h.control<SegmentedPicker>("Appearance", "Style")->current(), 2);
    auto* colour = h.control<ColorSwatchRow>("Appearance", "Color");
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->isEnabled());
    EXPECT_EQ(colour->swatches().size(), 9u);
    // "Color" stands twice: once after the style and once among the border's rows.
    EXPECT_EQ(h.rowLabels("Appearance"), (Labels{"Size", "App Spacing", "Magnification", "Style", "Color",
                                                 "Opacity", "Border", "Width", "Color"}));
}

TEST(DockPropertiesAppearance, BlurMaterialsReadAsTheirIntensity) {
    using namespace VisualEffectMaterial;
    // Several materials share one intensity, so reading a material as a key loses which one it
    // was.
    struct Case {
        int material;
        QString key;
    } cases[] = {
        {titlebar, "ultra_light"}, {sheet, "ultra_light"}, {selection, "light"}, {contentBackground, "light"},
        {menu, "medium"},          {popover, "medium"},    {sidebar, "dark"},    {hudWindow, "ultra_dark"}};
    for (const auto& c : cases)
        EXPECT_EQ(DockPropertiesContent::blurIntensityKey(c.material), c.key) << c.material;
    // An unknown key falls back to the menu material, which reads as "medium".
    EXPECT_EQ(DockPropertiesContent::blurMaterial("nonsense"), menu);

    PropertiesHarness h;
    h.state().setBlurEnabled(true);
    h.state().setBlurMaterial(sheet);
    h.settle();
    auto* intensity = h.control<QComboBox>("Appearance", "Intensity");
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->currentText(), "Ultra Light");
    EXPECT_FALSE(h.control<ColorSwatchRow>("Appearance", "Color")->isEnabled()) << "blur is on";
    // Item 0 is "Ultra Light", which the sheet material already reads as. Choosing it still writes
    // that intensity's own material, so the model goes from sheet to titlebar.
    emit intensity->activated(0);
    h.settle();
    EXPECT_EQ(h.state().blurMaterial(), titlebar);
}

TEST(DockPropertiesAppearance, MagnificationIsWrittenAtOnceMarkedAsTheUsersAndAnnounced) {
    PropertiesHarness h;
    std::vector<std::string> announcedIds;
    const auto token = platform::NotificationCenter::shared().addObserver(
        DockNotifications::dockConfigurationChanged, [&](const platform::Notification& note) {
            // Notifications without an object or without an id are passed over, as at() throws for
            // a key that is not there.
            if (note.userInfo().is_object() && note.userInfo().contains("dockId"))
                announcedIds.push_back(note.userInfo().at("dockId").get<std::string>());
        });
    auto* toggle = h.content().findChild<QCheckBox*>("dock.magnification.enabled");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(contains(h.rowLabels("Appearance"), "Maximum size"))
        << "no magnification rows while it is off";
    toggle->click();
    // Checked without a settle in between: the click has to write the setting on the spot.
    EXPECT_TRUE(h.state().magnification().enabled);
    EXPECT_TRUE(h.state().magnification().userConfigured);
    // The whole list is compared, so a second announcement or another dock's id would fail here.
    EXPECT_EQ(announcedIds, std::vector<std::string>{h.state().id().toString()});
    h.settle();
    // Taken off before the slider below makes further changes. The observer writes to a local
    // vector, so it must not outlive this test.
    platform::NotificationCenter::shared().removeObserver(token);
    const auto labels = h.rowLabels("Appearance");
    EXPECT_TRUE(contains(labels, "Maximum size") && contains(labels, "Falloff radius"));

    auto* maximum = h.control<PresetSliderRow>("Appearance", "Maximum size");
    EXPECT_EQ(maximum->selection(), "Custom") << "a row without presets always shows its slider";
    maximum->slider()->setValue(15);  // 1.0 + 15 steps of 0.1
    EXPECT_DOUBLE_EQ(h.state().magnification().maxScale, 2.5);
}

TEST(DockPropertiesAppearance, SizeStoresTheChosenPointsAndDefaultIsTheSystemTileSize) {
    PropertiesHarness h;
    auto& preferences = h.app.dockPreferences.defaults();
    // Set before the editor is opened with these preferences, so the "Size" row is built with 64
    // as its default.
    preferences.set("tilesize", 64.0);
    h.reopen({nullptr, &h.app.dockPreferences});
    auto* size = h.control<PresetSliderRow>("Appearance", "Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(h.content().iconSizePresets().front().value, 64);
    size->applySelection("Custom");
    size->slider()->setValue(28);  // 20 + 28
    h.settle();
    // The slider counts whole points from 20, so position 28 is 48 points, and the row shows the
    // same number as "48 px".
    EXPECT_NEAR(h.state().storedIconSize(), 48, 1e-9);
    EXPECT_EQ(h.control<PresetSliderRow>("Appearance", "Size")->valueText(), "48 px");

    // Zero, a value that is no number and a missing key each give 45. The presets are asked for
    // anew each time, and a changed preference shows without opening the editor again.
    preferences.set("tilesize", 0.0);
    EXPECT_EQ(h.content().iconSizePresets().front().value, 45);
    preferences.set("tilesize", std::string("big"));
    EXPECT_EQ(h.content().iconSizePresets().front().value, 45);
    preferences.remove("tilesize");
    EXPECT_EQ(h.content().iconSizePresets().front().value, 45);
}

TEST(DockPropertiesAlerts, RemoveAsksFirstAndRemovesTheDockThroughTheManagementList) {
    PropertiesHarness h;
    // Answers are positions in the alert's list of buttons: 1 is "Cancel", and 0, used further
    // down, is "Remove". They are set before the request, which shows the alert and takes its
    // answer.
    h.app.alerts.answers = {1};
    h.content().requestRemoveDock();
    ASSERT_EQ(h.app.alerts.shown.size(), 1u);
    EXPECT_EQ(h.app.alerts.shown[0].message, "Remove Dock?");
    EXPECT_EQ(h.app.alerts.shown[0].informativeText,
              "Are you sure you want to remove this dock? This action cannot be undone.");
    EXPECT_EQ(h.app.alerts.shown[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    // Once answered, the alert is no longer held as active, so the same request can be made again
    // below.
    EXPECT_FALSE(h.content().activeAlert());
    h.settle();
    EXPECT_EQ(h.delegate->docks().size(), 1u) << "cancelled";

    h.app.alerts.answers = {0};
    h.content().requestRemoveDock();
    // Several turns, because the removal passes through the management list and the tab follows
    // the change of that list.
    for (int i = 0; i < 3; ++i) h.settle();
    EXPECT_TRUE(h.delegate->docks().empty());
    // With its dock gone the tab drops the editor, which would otherwise refer to a state that no
    // longer exists, and shows the placeholder.
    EXPECT_EQ(h.tab->content(), nullptr);
    EXPECT_TRUE(h.tab->placeholder()->isVisibleTo(h.tab.get()));
}

}  // namespace
}  // namespace wharfside::testing
