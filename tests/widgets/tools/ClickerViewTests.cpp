/*
 * Checks a clicker from three sides: the arithmetic that sizes its chip, the live view in a dock,
 * and the settings page. Views and tap actions built for one widget id meet in one store, so a
 * change made through the store shows on the view, moves the dock's layout token and, once the
 * manual scheduler advances, reaches the delegate. Tests that use a store build a
 * ClickerTestEnvironment first and let it outlive their views. The settings tests need none of
 * that: they edit a plain configuration through a binding and record what the page reports.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>
#include <string>
#include <vector>

#include "../../dock/DockWorld.h"
#include "../../support/Spin.h"
#include "ClickerTestSupport.h"
#include "model/DockState.h"
#include "widgets/core/GoalCelebrationView.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/tools/ClickerConfigView.h"
#include "widgets/tools/ClickerWidgetView.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using testing::ClickerTestEnvironment;
using testing::clickerWith;
using testing::DockWorld;

// Expected lengths are text width plus 40.96 (0.64 of the icon), held between 60.16 and 256. For
// 999 that is 3 × 0.6 × 24.192 + 40.96 = 84.5056, while a lone 0 would give 57.088 and gets the
// lower limit. The number's size follows its digits without the sign: -100 takes the three-digit
// 24.192, yet its minus still adds a fourth character to the length.
TEST(ClickerWidget, TheChipGrowsWithItsTextAlongAHorizontalDockOnly) {
    ClickerTestEnvironment environment;
    ClickerConfiguration captioned = clickerWith(0);
    captioned.label = "people";
    captioned.showLabel = true;
    ClickerConfiguration emptyCaption = clickerWith(0);
    emptyCaption.showLabel = true;
    ClickerConfiguration large = clickerWith(0);
    large.fontSizePreset = FontSizePreset::large;
    // Texts measure 0.6 of their size per character; the icon is 64.
    const struct {
        ClickerConfiguration configuration;
        std::int64_t count;
        double number, length;
    } table[] = {
        {clickerWith(0), 0, 26.88, 60.16},
        {clickerWith(0), 99, 26.88, 73.216},
        {clickerWith(0), 999, 24.192, 84.5056},
        {clickerWith(0), -100, 24.192, 99.0208},
        {clickerWith(0), -5, 26.88, 73.216},
        {clickerWith(0), 12345, 20.9664, 103.8592},
        {captioned, 7, 26.88, 70.912},
        {emptyCaption, 123456789, 20.9664, 154.17856},
        {large, 1000, 29.35296, 111.40710},
        {clickerWith(0), -ClickerConfiguration::kLargestCount, 20.9664, 256},
    };
    // With "people" under a 7 the caption is the wider text and sets the length: 6 × 0.6 × 8.32 +
    // 40.96 = 70.912. A caption switched on but left empty adds nothing to the nine-digit row.
    for (const auto& row : table) {
        SCOPED_TRACE(row.count);
        EXPECT_NEAR(ClickerWidget::numberFontSize(row.configuration, row.count, 64), row.number, 1e-9);
        EXPECT_NEAR(ClickerWidget::chipLength(row.configuration, row.count, DockOrientation::horizontal, 64),
                    row.length, 1e-3);
        // Across a vertical dock the chip keeps the icon's 64 whatever the count, even for the row
        // that reaches 256 horizontally.
        EXPECT_DOUBLE_EQ(
            ClickerWidget::chipLength(row.configuration, row.count, DockOrientation::vertical, 64), 64);
    }
    captioned.label = std::string(60, 'x');
    EXPECT_DOUBLE_EQ(ClickerWidget::chipLength(captioned, 0, DockOrientation::horizontal, 64), 256)
        << "a long caption stops at four icons";
    // Captions are 0.13 of the icon, which would be 5.2 here, so this is the lower limit of 6 at
    // work.
    EXPECT_DOUBLE_EQ(ClickerWidget::captionFontSize(40), 6);

    // The dock sizes the widget by the live count once a store holds it.
    const Uuid id = environment.widget();
    const ClickerWidget widget{id, clickerWith(5)};
    // 5 - 105 makes the live count -100, so the length below must be that of the -100 row; the
    // configuration's own 5 would give 60.16.
    ClickerWidget::store(id, widget.configuration, Uuid::generate())->increment(-105);
    EXPECT_NEAR(widget.renderSize(64, DockOrientation::horizontal), 99.0208, 1e-3);
}

// A clicker's view in a horizontal dock of icon size 64.
struct ClickerInDock {
    // Making the view also brings the widget's store into being, which store() relies on. The id
    // comes from the environment so that the store is released with it.
    explicit ClickerInDock(ClickerConfiguration configuration) {
        dock = &world.addDock({}, [](DockState& state) { state.setIconSize(64); });
        widget = environment.widget();
        view.reset(static_cast<ClickerWidgetView*>(
            ClickerWidget{widget, std::move(configuration)}.makeView(*dock->state, nullptr)));
        view->resize(view->sizeHint());
    }
    // Dereferences the lookup unchecked, so it may be called only while the widget's store exists.
    ClickerWidgetStore& store() const { return *ClickerWidget::existingStore(widget); }

    // Member order matters. The environment takes the address of the world's delegate, so the
    // world comes first; on destruction the view goes first, then the environment releases the
    // store, and the world goes last.
    DockWorld world;
    ClickerTestEnvironment environment{&world.delegate};
    testing::TestDock* dock = nullptr;
    Uuid widget;
    std::unique_ptr<ClickerWidgetView> view;
};

TEST(ClickerWidgetView, EveryChangePulsesFlashesAndLaysTheDockOutAgain) {
    ClickerInDock clicker(clickerWith(8, -2));
    ClickerWidgetView& view = *clicker.view;
    // The configured step is -2, but a step below 1 counts as 1, so the tooltip promises +1 and
    // two taps take 8 to 10.
    EXPECT_EQ(view.helpText(), "Click to count (+1) \u00B7 Right-click for options");
    EXPECT_EQ(view.sizeHint(), QSize(60, 64));
    EXPECT_DOUBLE_EQ(view.chipRect().height(), 64 * 0.86);
    EXPECT_EQ(view.celebration()->celebration().lastTrigger(), 0);

    // Taken before the first change, so the later checks count layout refreshes relative to it:
    // one for each tap and one for the reset.
    const int token = clicker.dock->state->layoutRefreshToken();
    AnyDockWidget(ClickerWidget{clicker.widget, clickerWith(8, -2)}).handleAction(WidgetAction::tap());
    // This widget value is built anew and still says 8. Reaching 10 shows that the tap works on
    // the store found by id, not on the configuration passed in.
    AnyDockWidget(ClickerWidget{clicker.widget, clickerWith(8, -2)}).handleAction(WidgetAction::tap());
    EXPECT_EQ(clicker.store().count(), 10);
    EXPECT_EQ(clicker.dock->state->layoutRefreshToken(), token + 2);
    EXPECT_TRUE(view.isPopping());
    EXPECT_DOUBLE_EQ(view.targetScale(), ClickerWidgetView::kPopScale);
    EXPECT_EQ(view.flashColor(), QColor::fromRgbF(0.31f, 0.92f, 0.55f));
    EXPECT_EQ(view.celebration()->celebration().lastTrigger(), 1) << "ten has a digit more";
    // The flash is animated, so the test first waits for it to rise and then for both it and the
    // pop to end. Checking for zero opacity alone could pass before the flash had begun.
    EXPECT_TRUE(testing::spinUntil([&] { return view.flashOpacity() > 0.85; }));
    EXPECT_TRUE(testing::spinUntil([&] { return !view.isPopping() && view.flashOpacity() == 0; }));
    EXPECT_DOUBLE_EQ(view.targetScale(), 1.0);

    // A reset from the menu or the assistant shows on the view too, red-pink and without confetti.
    clicker.store().reset();
    EXPECT_EQ(clicker.dock->state->layoutRefreshToken(), token + 3);
    EXPECT_EQ(view.flashColor(), QColor::fromRgbF(1.0f, 0.38f, 0.42f));
    EXPECT_EQ(view.celebration()->celebration().lastTrigger(), 1);
    // Hovering during a pop does not shrink the chip at once: the pop scale stays the target until
    // the pop is over, then the hover scale takes its place.
    view.handleHover(true);
    EXPECT_DOUBLE_EQ(view.targetScale(), ClickerWidgetView::kPopScale);
    EXPECT_TRUE(testing::spinUntil([&] { return !view.isPopping(); }));
    EXPECT_DOUBLE_EQ(view.targetScale(), ClickerWidgetView::kHoverScale);

    // The count is written back once, with the last of the changes.
    clicker.environment.scheduler.advance(0.4);
    // The store's time moves only through advance(), so the waits above cannot trigger the write.
    // Two taps and a reset therefore end in a single update holding 0. The size is asserted first
    // because the next check indexes the list.
    ASSERT_EQ(clicker.world.delegate.widgetConfigurationUpdates.size(), 1u);
    EXPECT_EQ(std::any_cast<ClickerConfiguration>(
                  clicker.world.delegate.widgetConfigurationUpdates[0].configuration)
                  .count,
              0);
}

TEST(ClickerWidgetView, TheTooltipNamesTheCaptionAndTheStep) {
    ClickerConfiguration c = clickerWith(0, 25);
    c.label = "reps";
    c.showLabel = true;
    ClickerInDock clicker(c);
    EXPECT_EQ(clicker.view->helpText(), "reps \u00B7 Click to count (+25) \u00B7 Right-click for options");
    // A view made again for the same widget does not celebrate what it did before.
    clicker.store().increment(25);
    // 0 to 25 gains a digit, so the store has one celebration behind it. Without this the zero
    // expected of the new view would prove nothing.
    ASSERT_EQ(clicker.store().celebrationToken(), 1);
    std::unique_ptr<ClickerWidgetView> again(static_cast<ClickerWidgetView*>(
        ClickerWidget{clicker.widget, c}.makeView(*clicker.dock->state, nullptr)));
    EXPECT_EQ(&again->store(), &clicker.store());
    EXPECT_EQ(again->celebration()->celebration().lastTrigger(), 0);
}

// The settings page over a configuration held here, as the sheet holds its working copy.
struct ClickerPage {
    // Both callbacks capture this, so the object must stay where it was built. The setter replaces
    // the held copy, and the second callback keeps a history of what was reported.
    explicit ClickerPage(ClickerConfiguration initial) : held(std::move(initial)) {
        page = std::make_unique<ClickerConfigView>(
            ConfigurationBinding<ClickerConfiguration>{[this] { return held; },
                                                       [this](const ClickerConfiguration& c) { held = c; }},
            [this](const ClickerConfiguration& c) { reported.push_back(c); });
    }
    ClickerConfiguration held;
    std::vector<ClickerConfiguration> reported;
    // Declared last so that the page is destroyed before the configuration and the list its
    // callbacks refer to.
    std::unique_ptr<ClickerConfigView> page;
};

TEST(ClickerConfigView, TheStepperKeepsItsRangeAndTheCaptionTwelveCharacters) {
    ClickerPage clicker(clickerWith(-42, 5));
    ClickerConfigView& page = *clicker.page;
    EXPECT_EQ(page.stepper()->text(), "+5");
    EXPECT_EQ(page.sectionTitles(), (std::vector<QString>{"Counting", "Label", "Appearance", "Number Size"}));
    EXPECT_TRUE(clicker.reported.empty()) << "showing the page writes nothing";
    const struct {
        std::int64_t stored;
        int steps;
        std::int64_t written;
    } table[] = {{1, -1, 1}, {1000, 1, 1000}, {5, 1, 6}, {-3, 1, 2}};
    // The stepper runs from 1 to 1000. Stepping past an end changes nothing and reports nothing; a
    // stored -3 is shown as 1, so one step up writes 2.
    for (const auto& row : table) {
        SCOPED_TRACE(row.stored);
        ClickerPage stepped(clickerWith(0, row.stored));
        stepped.page->stepper()->stepBy(row.steps);
        EXPECT_EQ(stepped.held.step, row.written);
        // The comparison is with the value shown, not the one stored: for -3 that is 1, and
        // writing 2 differs from it, so one report is due.
        EXPECT_EQ(stepped.reported.size(), row.written == std::max<std::int64_t>(row.stored, 1) ? 0u : 1u);
    }
    ClickerPage negative(clickerWith(0, -3));
    EXPECT_EQ(negative.page->stepper()->text(), "+1") << "a stored step below 1 shows as 1 and stays stored";
    EXPECT_EQ(negative.held.step, -3);

    // The caption: twelve characters as a reader counts them, each keystroke reported.
    page.captionToggle()->click();
    EXPECT_TRUE(clicker.held.showLabel);
    // isHidden() tells whether the field itself was hidden, so the check works without the page
    // being on screen.
    EXPECT_FALSE(page.captionField()->isHidden());
    // Eighteen bytes that count as one character. With the eleven letters b to l the caption has
    // exactly twelve, though it is 29 bytes long, so a limit on bytes or code units would cut it
    // short.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    page.setLabel(family + "bcdefghijkl");
    EXPECT_EQ(clicker.held.label, family + "bcdefghijkl") << "the family is one character";
    page.setLabel(family + "bcdefghijklm");
    EXPECT_EQ(clicker.held.label, family + "bcdefghijkl") << "a thirteenth is dropped";
    // One report from the toggle and one from each setLabel call; the second call reports even
    // though the cut text equals what was already held.
    EXPECT_EQ(clicker.reported.size(), 3u);
    EXPECT_EQ(page.preview()->captionText(), QString::fromStdString(family + "BCDEFGHIJKL"));
    page.captionToggle()->click();
    EXPECT_TRUE(page.captionField()->isHidden());
    EXPECT_EQ(clicker.held.label, family + "bcdefghijkl") << "hiding the caption keeps it";
    EXPECT_TRUE(page.preview()->captionText().isEmpty());

    page.decreaseToggle()->click();
    EXPECT_FALSE(clicker.held.allowDecrement);
    page.sizeCards()[2]->click();
    EXPECT_EQ(clicker.held.fontSizePreset, FontSizePreset::large);
    // 1.4 times the 26.88 that a number of up to two digits gets at normal size.
    EXPECT_DOUBLE_EQ(page.preview()->numberFontSize(), 37.632);
    EXPECT_EQ(page.preview()->chipSize(), QSizeF(70.4, 64));
    for (const auto& reported : clicker.reported) EXPECT_EQ(reported.count, -42) << "the page never counts";
}

TEST(ClickerConfigView, TheSheetShowsThePageForAClicker) {
    // The views must be registered before the family can be looked up, and the lookup yields an
    // index that is valid only if the row was found.
    registerToolWidgetViews();
    const auto row = WidgetConfigFamilies::shared().find("com.wharfside.widget.clicker");
    ASSERT_TRUE(row);
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*row];
    EXPECT_EQ(family.saveLine, "Saving Clicker configuration: ");
    const auto state = std::make_shared<std::any>(clickerWith(3));
    std::vector<std::any> forwarded;
    std::unique_ptr<QWidget> page(
        family.makePage({state, [&](const std::any& c) { forwarded.push_back(c); }, {}, {}, {}}));
    // The family hands back a plain QWidget, so the cast is what proves that the clicker's own
    // page was built.
    auto* clickerPage = dynamic_cast<ClickerConfigView*>(page.get());
    ASSERT_NE(clickerPage, nullptr);
    clickerPage->setStep(7);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(std::any_cast<ClickerConfiguration>(forwarded[0]).step, 7);
}

}  // namespace
}  // namespace wharfside
