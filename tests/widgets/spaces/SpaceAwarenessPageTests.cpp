/*
 * Drives the space awareness configuration page through its own controls and checks what it
 * writes, what it reports and what it shows. The fixture's make() builds a page over a
 * configuration held by the test: an edit first replaces that copy through the binding and is then
 * reported, and both are counted. Time and accessibility trust are simulated, so a test moves them
 * by hand. The last test does without the fixture and reaches the page through the shared family
 * table, with a slot whose state has no fixed type.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <memory>

#include "../../dock/DockViewTestSupport.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/spaces/SpaceAwarenessConfigView.h"
#include "widgets/spaces/SpaceAwarenessWidget.h"

namespace wharfside {
namespace {

using Action = SpaceAwarenessLeftClickAction;

// The page over a working copy the test holds, as the configuration sheet gives it one.
class SpaceAwarenessPage : public ::testing::Test {
  protected:
    // May be called several times in one test. The new page is built before the assignment
    // destroys the old one, so a reference from an earlier call dangles afterwards. The counters
    // are not reset: writes, reports and loaded go on across pages.
    SpaceAwarenessConfigView& make(SpaceAwarenessConfiguration initial = {}) {
        stored = std::move(initial);
        page = std::make_unique<SpaceAwarenessConfigView>(
            ConfigurationBinding<SpaceAwarenessConfiguration>{[this] { return stored; },
                                                              [this](const SpaceAwarenessConfiguration& c) {
                                                                  stored = c;
                                                                  ++writes;
                                                              }},
            [this](const SpaceAwarenessConfiguration& c) {
                // The binding's setter has already replaced stored when this runs, so a page that
                // reports before it writes, or reports a value other than the written one, fails
                // here in whichever test made the edit.
                EXPECT_EQ(c, stored) << "reported after the write, as the binding holds it";
                reports.push_back(c);
            },
            &accessibility, scheduler,
            [this](const SpaceAwarenessHiddenItem& entry, QObject*, std::function<void(QImage)> arrived) {
                // The picture arrives inside the call, not later, so an icon changes as soon as
                // the page asks for it.
                loaded.push_back(entry.stableID);
                arrived(QImage(8, 8, QImage::Format_ARGB32));
            });
        // A size and show() give the rows real positions, which the left click test compares by
        // y().
        page->resize(600, 1000);
        page->show();
        return *page;
    }

    // The page is handed these objects and callbacks into this fixture. Members are destroyed in
    // reverse order, so page, declared last, goes while the rest is still alive.
    platform::sim::ManualScheduler scheduler;
    platform::SimAccessibilityManager accessibility;
    SpaceAwarenessConfiguration stored;
    int writes = 0;
    std::vector<SpaceAwarenessConfiguration> reports;
    std::vector<std::string> loaded;
    std::unique_ptr<SpaceAwarenessConfigView> page;
};

TEST_F(SpaceAwarenessPage, SpacingReadsWholePixelsAndTheSliderGivesEvenSteps) {
    // The label cuts the fraction off and does not round: 7.9 reads 7px, not 8px.
    for (const auto& [spacing, text] : {std::pair{5.0, "5px"}, {7.9, "7px"}, {16.0, "16px"}, {0.0, "0px"}}) {
        SpaceAwarenessConfiguration initial;
        initial.iconSpacing = spacing;
        EXPECT_EQ(make(initial).spacingValue()->text(), text) << spacing;
    }
    SpaceAwarenessConfiguration initial;
    initial.iconSpacing = 7.9;
    auto& p = make(initial);
    // The count covers all five pages made so far. A stored 7.9 must survive being opened and
    // change only when someone moves the slider.
    EXPECT_EQ(writes, 0) << "placing the slider writes nothing";
    // Slider positions times kStep are pixels, so the ends are checked as 0 and 16 pixels whatever
    // the step is.
    EXPECT_EQ(p.spacingSlider()->minimum() * LiveSpacingControls::kStep, 0);
    EXPECT_EQ(p.spacingSlider()->maximum() * LiveSpacingControls::kStep, 16);
    p.spacingSlider()->setValue(p.spacingSlider()->value() - 1);
    EXPECT_DOUBLE_EQ(stored.iconSpacing, 6) << "the first move gives an even spacing";
    EXPECT_EQ(p.spacingValue()->text(), "6px");
    // 41 is held to the upper end, 16. It counts as an ordinary edit and makes the second report
    // after the slider's move.
    p.setIconSpacing(41);
    EXPECT_DOUBLE_EQ(stored.iconSpacing, 16);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(stored.id, initial.id) << "the id never changes";
}

TEST_F(SpaceAwarenessPage, TheLeftClickChoicesComeToggleFirstAndTheSelectedOneStillWrites) {
    auto& p = make();
    OptionCard* toggle = p.actionRow(Action::toggleWindowState);
    OptionCard* front = p.actionRow(Action::moveWindowToFront);
    ASSERT_TRUE(toggle && front);
    EXPECT_LT(toggle->y(), front->y()) << "toggle first";
    EXPECT_EQ(toggle->name(), "Minimize / Restore");
    EXPECT_EQ(SpaceAwarenessConfigView::actionDescription(Action::moveWindowToFront),
              "Click brings the app window forward without minimizing it");
    ASSERT_TRUE(front->symbol());
    EXPECT_EQ(front->symbol()->name(), "rectangle.on.rectangle");
    EXPECT_TRUE(front->isSelected()) << "the default";
    front->click();
    EXPECT_EQ(writes, 1) << "the selected choice writes too";
    ASSERT_EQ(reports.size(), 1u);
    toggle->click();
    EXPECT_EQ(stored.leftClickAction, Action::toggleWindowState);
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_FALSE(front->isSelected());

    ASSERT_TRUE(p.overlayToggle()->isChecked());
    p.overlayToggle()->click();
    EXPECT_FALSE(stored.showMinimizedAppOverlay);
    EXPECT_FALSE(reports.back().showMinimizedAppOverlay);
    // One write each for the clicks on front, toggle and overlay.
    EXPECT_EQ(writes, 3);
}

TEST_F(SpaceAwarenessPage, ShowingAnEntryShowsEveryCopyAndShowAllLeavesTheEmptyBox) {
    EXPECT_EQ(make().emptyHiddenText()->text(), "No hidden items.");
    // The accessors give null for a control that is not on the page. The empty text and the Show
    // All button exclude each other, depending on whether hiddenItems has entries.
    EXPECT_FALSE(page->showAllButton());

    SpaceAwarenessConfiguration initial;
    // The id org.a is stored twice under two names. Each entry gets its own row, hence four
    // buttons, but showing goes by id: a click on the third button removes the first and third
    // entries and leaves org.b and org.c.
    initial.hiddenItems = {{"org.a", "A"}, {"org.b", "B"}, {"org.a", "A again"}, {"org.c", "C"}};
    auto& p = make(initial);
    EXPECT_FALSE(p.emptyHiddenText());
    ASSERT_EQ(p.showButtons().size(), 4u);
    EXPECT_EQ(p.hiddenEntryIcons()[0]->property("symbol").toString(), "app.dashed") << "until it loads";
    // The loader answers at once, so the placeholder seen above means the page had not asked yet;
    // the requests come from the event loop. The repeated id is asked for once per row.
    testing::pumpEvents();
    EXPECT_EQ(loaded, (std::vector<std::string>{"org.a", "org.b", "org.a", "org.c"}));
    p.showButtons()[2]->click();
    EXPECT_EQ(stored.hiddenItems, (std::vector<SpaceAwarenessHiddenItem>{{"org.b", "B"}, {"org.c", "C"}}));
    testing::pumpEvents();
    ASSERT_TRUE(p.showAllButton());
    p.showAllButton()->click();
    EXPECT_TRUE(stored.hiddenItems.empty());
    EXPECT_EQ(reports.size(), 2u) << "one edit each";
    ASSERT_TRUE(p.emptyHiddenText());
    EXPECT_FALSE(p.showAllButton());
}

TEST_F(SpaceAwarenessPage, TheNoticeTakesNoRoomWhileTrustedAndAsksAgainHalfASecondAfterItsButton) {
    accessibility.trusted = true;
    auto& trusted = make();
    EXPECT_FALSE(trusted.accessibilityNotice()->isVisibleTo(&trusted));

    accessibility.trusted = false;
    // Replaces the first page, so the reference trusted must not be used from here on.
    auto& p = make();
    SpaceAwarenessAccessibilityNotice* notice = p.accessibilityNotice();
    ASSERT_TRUE(notice->isVisibleTo(&p));
    // Trust is already there when the button is clicked, yet the notice stays: it looks again only
    // when the scheduler reaches 0.5 seconds, which 0.49 misses and the further 0.01 completes.
    accessibility.trusted = true;
    notice->grantButton()->click();
    EXPECT_EQ(accessibility.requests, 1);
    scheduler.advance(0.49);
    EXPECT_TRUE(notice->isVisibleTo(&p)) << "not before half a second";
    scheduler.advance(0.01);
    EXPECT_FALSE(notice->isVisibleTo(&p));
    EXPECT_EQ(writes, 0) << "the notice edits nothing";
}

TEST(SpaceAwarenessPageFamily, TheSheetFindsThePageForTheWidgetAndSavesOnlyWhatItHolds) {
    // Registration has to come before find(), which gives an index into rows() or nothing.
    registerSpaceAwarenessWidgetViews();
    const auto index = WidgetConfigFamilies::shared().find(SpaceAwarenessWidget::metadata().identifier);
    ASSERT_TRUE(index);
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*index];
    EXPECT_EQ(family.saveLine, "Saving Space Awareness configuration: ");
    int forwarded = 0;
    // The state starts as an empty std::any, which the page has to read as a default
    // configuration. The callback only counts, to show that an edit stops at the state.
    const WidgetConfigSlot slot{std::make_shared<std::any>(), [&](const std::any&) { ++forwarded; },
                                Uuid::generate(), Uuid::generate(),
                                SpaceAwarenessWidget::metadata().identifier};
    std::unique_ptr<QWidget> shown(family.makePage(slot));
    auto* view = dynamic_cast<SpaceAwarenessConfigView*>(shown.get());
    ASSERT_TRUE(view);
    view->actionRow(Action::toggleWindowState)->click();
    // The pointer form of any_cast gives null for an empty any or another type, so this also
    // catches a write of the wrong type.
    const auto* held = std::any_cast<SpaceAwarenessConfiguration>(slot.state.get());
    ASSERT_TRUE(held) << "the write is the sheet's working copy";
    EXPECT_EQ(held->leftClickAction, Action::toggleWindowState);
    EXPECT_DOUBLE_EQ(held->iconSpacing, 4) << "a missing copy reads as the defaults";
    EXPECT_EQ(forwarded, 0) << "nothing reaches the widget before Save";
}

}  // namespace
}  // namespace wharfside
