/*
 * Drives the clock's settings page, and the settings window around it, by clicking their real
 * controls while the test moves time forward by hand. In the page tests an edit passes from a
 * control through the binding into `held`, is recorded in `changes` at once, and reaches `live`
 * after 30 ms without a further edit. The window tests reach the same page through
 * WidgetConfigSheet, whose two callbacks fill `live` and `saved`, so they show what Save and
 * Cancel do with an edit that is applied or still waiting. Delays of the page run on the
 * ManualScheduler, while showing and focus depend on Qt's event loop and are waited for with
 * spinUntil.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "../../support/Spin.h"
#include "ClockTestInput.h"
#include "controls/SegmentedPicker.h"
#include "model/WidgetRegistry.h"
#include "platform/Log.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/clock/ClockConfigTabs.h"
#include "widgets/clock/ClockConfigView.h"
#include "widgets/clock/ClockFace.h"
#include "widgets/clock/ClockLayoutPresetPicker.h"
#include "widgets/clock/ClockThemePicker.h"
#include "widgets/clock/ClockTimezonePicker.h"
#include "widgets/clock/ClockWidget.h"
#include "widgets/clock/ClockWidgetView.h"
#include "widgets/core/WidgetConfigSheet.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {
namespace {

using Tab = ClockConfigView::SettingsTab;

// A page over a configuration the test holds, its callbacks recorded, its time the test's.
class ClockConfigPage : public ::testing::Test {
  protected:
    // Has to come first in a test, since `page` is null until then. `held` is filled before the
    // view is built because the binding's getter reads it, and the setter writes it back, so a
    // test can read an edit there or change a field behind the page's back. The page is sized but
    // not shown; tests that need a visible one call show() themselves.
    void open(ClockConfiguration initial = {}) {
        held = std::move(initial);
        page = std::make_unique<ClockConfigView>(
            ConfigurationBinding<ClockConfiguration>{[this] { return held; },
                                                     [this](const ClockConfiguration& c) { held = c; }},
            Uuid::generate(), Uuid::generate(), [this](const ClockConfiguration& c) { live.push_back(c); },
            [this](const ClockConfiguration& c) { changes.push_back(c); }, scheduler);
        page->resize(1000, 800);
    }
    // Fetches the open tab's content as T, or null when another tab is open. The expectation
    // records that as a failure without ending the test, so some callers assert on the result as
    // well.
    template <class T>
    T* tab() const {
        auto* content = dynamic_cast<T*>(page->tabContent());
        EXPECT_TRUE(content);
        return content;
    }
    // Finds a card by its preset, so the tests do not depend on the order of the cards. The
    // display tab must be open; a preset without a card gives null.
    ClockLayoutCard* card(ClockLayoutPreset preset) const {
        for (ClockLayoutCard* card : tab<ClockDisplayOptions>()->layoutPicker()->cards())
            if (card->preset() == preset) return card;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the page goes first, while the scheduler, `held`
    // and the two lists its callbacks write to still exist. Keep `page` last.
    platform::sim::ManualScheduler scheduler;
    ClockConfiguration held;
    // Configurations sent on to the dock, one for each delayed update.
    std::vector<ClockConfiguration> live;
    // Configurations told to the host: one at each edit, and one more when the delayed update goes
    // out.
    std::vector<ClockConfiguration> changes;
    std::unique_ptr<ClockConfigView> page;
};

TEST_F(ClockConfigPage, ABurstOfChangesReachesTheDockOnce30msAfterTheLast) {
    open();
    // The capture starts after the page is open, so the exact list compared below holds the
    // messages of this burst alone.
    platform::LogCapture log;
    ASSERT_EQ(page->selectedTab(), Tab::display);
    auto* display = tab<ClockDisplayOptions>();
    display->timeFormat()->option(1)->click();
    scheduler.advance(0.01);
    card(ClockLayoutPreset::full)->click();
    scheduler.advance(0.01);
    display->timeFormat()->option(0)->click();
    ASSERT_EQ(changes.size(), 3u) << "each change is told at once";
    EXPECT_EQ(changes[0].timeFormat, ClockTimeFormat::twentyFour);
    EXPECT_EQ(changes[1].layoutPreset(), ClockLayoutPreset::full);
    EXPECT_TRUE(live.empty());

    // The last click came at 20 ms, so the update is due at 50 ms. This step stops at 49 ms and
    // the next ends at 50.1 ms, slightly over so that rounding in the added seconds cannot leave
    // it short. A wait counted from the first click would already have ended at 30 ms.
    scheduler.advance(0.029);
    EXPECT_TRUE(live.empty());
    scheduler.advance(0.0011);
    ASSERT_EQ(live.size(), 1u);
    // One update carries the whole burst: the third click put the time format back to twelve, and
    // the layout from the second click is still there.
    EXPECT_EQ(live[0], held);
    EXPECT_EQ(live[0].timeFormat, ClockTimeFormat::twelve);
    EXPECT_EQ(live[0].layoutPreset(), ClockLayoutPreset::full);
    ASSERT_EQ(changes.size(), 4u) << "the update tells the host again";
    EXPECT_EQ(changes[3], held);
    EXPECT_EQ(log.messages("ClockConfigView"), std::vector<std::string>{"Triggering configuration update"});
    // A further second without an edit brings nothing, so the wait does not repeat itself.
    scheduler.advance(1);
    EXPECT_EQ(live.size(), 1u);
}

TEST_F(ClockConfigPage, SwitchingTabsKeepsTheConfigurationAndThePendingUpdate) {
    open();
    // The edit is still waiting when the tab changes below, so the pending update has to outlive
    // the controls that caused it.
    tab<ClockDisplayOptions>()->timeFormat()->option(1)->click();
    const auto* bar = page->tabBar();
    EXPECT_EQ(bar->options(), (QStringList{"Display", "Appearance", "Advanced"}));
    bar->option(2)->click();
    EXPECT_EQ(page->selectedTab(), Tab::advanced);
    ASSERT_TRUE(tab<ClockAdvancedOptions>());
    scheduler.advance(0.03);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].timeFormat, ClockTimeFormat::twentyFour);
    bar->option(0)->click();
    EXPECT_EQ(tab<ClockDisplayOptions>()->timeFormat()->current(), 1) << "a new tab shows the held value";

    // Raw names must match exactly: a lower-case "display" or an empty name gives no tab instead
    // of falling back to a default one.
    const struct {
        const char* raw;
        std::optional<Tab> tab;
    } raws[] = {{"Display", Tab::display},
                {"Appearance", Tab::appearance},
                {"Advanced", Tab::advanced},
                {"display", std::nullopt},
                {"", std::nullopt}};
    for (const auto& row : raws) EXPECT_EQ(fromRaw<Tab>(row.raw), row.tab) << row.raw;
}

TEST_F(ClockConfigPage, TheHeaderPreviewIsAHorizontalClockAt64WhateverItsDock) {
    ClockConfiguration configuration;
    // The full layout shows every component, which makes it the most demanding content for the
    // fixed height of 64 and the width limit of 192.
    configuration.setLayoutPreset(ClockLayoutPreset::full);
    open(configuration);
    EXPECT_FALSE(page->preview()->clock()) << "no clock is made before the window shows";
    page->show();
    ASSERT_TRUE(page->preview()->clock());
    EXPECT_EQ(page->preview()->clock()->sizeHint().height(), 64);
    EXPECT_LE(page->preview()->clock()->sizeHint().width(), 192);
    EXPECT_EQ(page->preview()->configuration(), held);
    // Kept for comparison and not dereferenced after the edit, because the edit puts a new clock
    // view in its place.
    ClockWidgetView* before = page->preview()->clock();
    tab<ClockDisplayOptions>()->timeFormat()->option(1)->click();
    EXPECT_NE(page->preview()->clock(), before) << "the preview follows each edit at once";
    EXPECT_EQ(page->preview()->configuration()->timeFormat, ClockTimeFormat::twentyFour);
    // With this attribute Qt passes mouse events by the preview to whatever lies beneath it.
    EXPECT_TRUE(page->preview()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Pixels of the image within a small distance of the colour, at nearly full strength.
int pixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // fromRgba keeps the pixel's alpha, which the QColor constructor taking a QRgb would
            // replace with full opacity; the test on alpha below depends on it.
            const QColor p = QColor::fromRgba(image.pixel(x, y));
            // The distance is the sum of the three channel differences and must stay under 60.
            // Against white, a pixel of (235, 235, 236) differs by 20 + 20 + 19 = 59 and counts,
            // while (235, 235, 235) differs by 60 and does not. The alpha limit leaves out faint
            // pixels such as the soft edges of glyphs.
            if (p.alpha() > 200 && std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                                           std::abs(p.blue() - colour.blue()) <
                                       60)
                ++count;
        }
    return count;
}

TEST_F(ClockConfigPage, TheLivePreviewAndTheThemeCardsDrawEveryThemeLegiblyOnItsPlate) {
    open();
    // The preview has no clock until the page shows, so without this the grabbed images would lack
    // the time.
    page->show();
    page->selectTab(Tab::appearance);
    auto* appearance = tab<ClockAppearanceOptions>();
    ASSERT_TRUE(appearance);
    for (ClockThemeCard* card : appearance->themePicker()->cards()) {
        SCOPED_TRACE(card->text().toStdString());
        card->click();
        // The Custom card has no preset and must leave `held` without one, so this comparison
        // covers it too. A mismatch ends the test, as the colours below are worked out from
        // `held`.
        ASSERT_EQ(held.themePreset, card->preset());
        const ClockTheme theme = resolvedTheme(held);
        const QImage preview = page->preview()->grab().toImage();
        // The limits are lowest pixel counts and not exact areas, so the shapes of the glyphs may
        // differ from font to font.
        EXPECT_GT(pixelsNear(preview, paintColor(theme.primaryTextColor)), 40) << "the time reads";
        // A missing or translucent plate lets what lies behind it show through, so its pixels need
        // not match the theme's colour; opaque plates alone are counted.
        if (theme.backgroundColor && theme.backgroundColor->alpha >= 1) {
            EXPECT_GT(pixelsNear(preview, paintColor(*theme.backgroundColor)), 200) << "on its plate";
        }
        if (card->preset()) {
            EXPECT_GT(pixelsNear(card->grab().toImage(), paintColor(theme.primaryTextColor)), 20)
                << "the card's sample reads";
        }
    }
}

TEST_F(ClockConfigPage, LayoutCardsSetThePresetsDateFormatAndOnlyCustomShowsTheToggles) {
    ClockConfiguration configuration;
    configuration.setLayoutPreset(ClockLayoutPreset::custom);
    // Set after the layout, since a preset other than custom would choose the date format itself.
    configuration.dateFormat = DateFormatStyle::long_;
    configuration.showDate = true;
    open(configuration);
    EXPECT_EQ(held, configuration) << "drawing the previews changes nothing";
    auto* display = tab<ClockDisplayOptions>();
    // The previews show each preset with the edited configuration's other choices.
    EXPECT_FALSE(card(ClockLayoutPreset::minimal)->preview()->configuration()->visibleComponents().showDate);
    EXPECT_EQ(card(ClockLayoutPreset::full)->preview()->configuration()->dateFormat, DateFormatStyle::long_);
    EXPECT_FALSE(card(ClockLayoutPreset::custom)->preview());

    // The rows run in order on one page, and each builds on the one before. Custom keeps the
    // format it finds, so it expects long_ after full and none after minimal. The repeated
    // standard row clicks a card that is already chosen.
    const struct {
        ClockLayoutPreset preset;
        DateFormatStyle dateFormat;
    } table[] = {
        {ClockLayoutPreset::detailed, DateFormatStyle::short_},
        {ClockLayoutPreset::full, DateFormatStyle::long_},
        {ClockLayoutPreset::custom, DateFormatStyle::long_},
        {ClockLayoutPreset::minimal, DateFormatStyle::none},
        {ClockLayoutPreset::custom, DateFormatStyle::none},
        {ClockLayoutPreset::standard, DateFormatStyle::none},
        {ClockLayoutPreset::standard, DateFormatStyle::none},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.preset));
        const std::size_t before = changes.size();
        card(row.preset)->click();
        EXPECT_EQ(changes.size(), before + 1) << "every click is handed on, also the chosen card's";
        EXPECT_EQ(held.layoutPreset(), row.preset);
        EXPECT_EQ(held.dateFormat, row.dateFormat);
        // The presets decide what shows without writing the toggles, so the user's own choices are
        // back when Custom is chosen again.
        EXPECT_TRUE(held.showDate) << "the toggles keep their values";
        // The page is not shown in this test, so isVisible() would be false throughout;
        // isVisibleTo asks whether the section would show if the page did.
        EXPECT_EQ(display->customLayoutOptions()->isVisibleTo(page.get()),
                  row.preset == ClockLayoutPreset::custom);
        for (ClockLayoutCard* other : display->layoutPicker()->cards())
            EXPECT_EQ(other->isSelected(), other->preset() == row.preset);
    }
}

TEST_F(ClockConfigPage, AClickOnAPreviewsClockReachesItsCard) {
    open();
    // The clock inside a card is fetched right after this, and a preview makes its clock when the
    // window shows.
    page->show();
    ClockLayoutCard* full = card(ClockLayoutPreset::full);
    ClockWidgetView* clock = full->preview()->clock();
    ASSERT_TRUE(clock);
    // Converted to the page's coordinates because childAt searches from the page. That search
    // skips widgets that are transparent for mouse events, as Qt's own delivery does, which is how
    // it can arrive at the card beneath the clock.
    const QPoint inPage = clock->mapTo(page.get(), clock->rect().center());
    // The widget a click there reaches, as the window hands it on.
    QWidget* target = page->childAt(inPage);
    EXPECT_EQ(target, full) << "neither the clock nor its plate takes the click";
    ASSERT_TRUE(target);
    testing::leftClickAt(*target, target->mapFrom(page.get(), inPage));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(held.layoutPreset(), ClockLayoutPreset::full);
}

TEST_F(ClockConfigPage, TheDisplayTogglesAndTheCustomFormatWriteTheirFieldsOnly) {
    ClockConfiguration configuration;
    configuration.setLayoutPreset(ClockLayoutPreset::custom);
    open(configuration);
    auto* display = tab<ClockDisplayOptions>();
    // Visibility is nested: the format picker needs Show Date, and the text field also needs the
    // Custom format. Each click below opens one more level.
    EXPECT_FALSE(display->dateFormatOptions()->isVisibleTo(page.get()));
    display->toggles()[2]->click();  // Show Date
    EXPECT_TRUE(held.showDate);
    EXPECT_TRUE(display->dateFormatOptions()->isVisibleTo(page.get()));
    EXPECT_FALSE(display->customDateFormat()->isVisibleTo(page.get()));
    display->dateFormat()->option(2)->click();  // Custom
    EXPECT_EQ(held.dateFormat, DateFormatStyle::custom);
    ASSERT_TRUE(display->customDateFormat()->isVisibleTo(page.get()));
    EXPECT_TRUE(display->customDateFormat()->text().isEmpty());

    // Starting from an empty list makes the count below that of the keystrokes: "dd MM" is five
    // characters and so five changes.
    changes.clear();
    testing::typeText(*display->customDateFormat(), "dd MM");
    EXPECT_EQ(held.customDateFormat, std::optional<std::string>("dd MM")) << "stored exactly as typed";
    EXPECT_EQ(changes.size(), 5u);
    display->customDateFormat()->selectAll();
    testing::pressKey(*display->customDateFormat(), Qt::Key_Backspace);
    EXPECT_FALSE(held.customDateFormat) << "an empty field stores none";

    // Comparing whole configurations catches a toggle that writes any field besides its own.
    const ClockConfiguration before = held;
    display->toggles()[4]->click();  // Show Timezone Label
    ClockConfiguration expected = before;
    expected.showTimezoneLabel = true;
    EXPECT_EQ(held, expected);
    display->toggles()[2]->click();  // Show Date off keeps its formats
    EXPECT_FALSE(display->dateFormatOptions()->isVisibleTo(page.get()));
    EXPECT_EQ(held.dateFormat, DateFormatStyle::custom);
}

TEST_F(ClockConfigPage, AppearanceWeightsCornersShadowAndTheCustomColours) {
    ClockConfiguration configuration;
    configuration.themePreset = ClockThemePreset::neon;
    open(configuration);
    page->tabBar()->option(1)->click();
    auto* appearance = tab<ClockAppearanceOptions>();
    EXPECT_FALSE(appearance->customColorsSection()->isVisibleTo(page.get()));

    // One menu, both weights, one change.
    appearance->fontWeight()->setCurrentIndex(5);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal is
    // sent by hand.
    emit appearance->fontWeight()->activated(5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(held.timeFontWeight, FontWeight::bold);
    EXPECT_EQ(held.labelFontWeight, FontWeight::bold);
    // Set directly in `held` so that the two weights differ. A family change that rewrote both
    // weights, or saved an older copy of the configuration, would lose the thin label.
    held.labelFontWeight = FontWeight::thin;
    emit appearance->fontFamily()->activated(1);
    EXPECT_EQ(held.fontFamily, ClockFontFamily::monospace);
    EXPECT_EQ(held.labelFontWeight, FontWeight::thin) << "the family leaves the weights alone";

    const struct {
        int index;
        ClockCornerRadiusPreset preset;
        QString caption;
    } corners[] = {{0, ClockCornerRadiusPreset::sharp, "0px radius - sharp corners"},
                   {2, ClockCornerRadiusPreset::moderate, "8px radius - moderate corners"},
                   {3, ClockCornerRadiusPreset::rounded, "16px radius - rounded corners"},
                   {4, ClockCornerRadiusPreset::pill, "999px radius - pill corners"}};
    for (const auto& row : corners) {
        appearance->cornerRadius()->option(row.index)->click();
        EXPECT_EQ(held.cornerRadiusPreset, row.preset);
        EXPECT_EQ(appearance->cornerRadiusLabel()->text(), row.caption);
    }

    // The Custom card reveals the colours and the shadow.
    changes.clear();
    // The last card is Custom. Choosing it clears the theme preset, which lets the configuration's
    // own colours and shadow apply.
    appearance->themePicker()->cards().back()->click();
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FALSE(held.themePreset);
    ASSERT_TRUE(appearance->customColorsSection()->isVisibleTo(page.get()));
    // The label shows the configuration's own intensity and not the 10 that the neon theme draws
    // with.
    EXPECT_EQ(appearance->shadowLabel()->text(), "Shadow Intensity: 3.0");
    // The slider counts in halves: position 15 gives 7.5, and its maximum gives 10.0.
    appearance->shadowSlider()->setValue(15);
    EXPECT_EQ(held.shadowIntensity, 7.5);
    EXPECT_EQ(appearance->shadowLabel()->text(), "Shadow Intensity: 7.5");
    appearance->shadowSlider()->triggerAction(QSlider::SliderToMaximum);
    EXPECT_EQ(held.shadowIntensity, 10.0);

    ColorWell* shadow = appearance->colorRows()[2]->well();
    shadow->openDialog();
    ASSERT_TRUE(shadow->dialog());
    EXPECT_TRUE(shadow->dialog()->testOption(QColorDialog::ShowAlphaChannel));
    shadow->dialog()->setCurrentColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
    shadow->dialog()->accept();
    // The tolerance leaves room for rounding on the way through the dialog: an alpha of 0.5 kept
    // in 8 bits comes back as 128/255, about 0.502.
    EXPECT_NEAR(held.shadowColorCodable.alpha, 0.5, 0.01);
    EXPECT_NEAR(held.shadowColorCodable.blue, 0.6, 0.01);
    EXPECT_FALSE(held.themePreset);

    appearance->themePicker()->cards()[2]->click();
    EXPECT_EQ(held.themePreset, ClockThemePreset::neon);
    EXPECT_FALSE(appearance->customColorsSection()->isVisibleTo(page.get()));
    EXPECT_EQ(held.shadowIntensity, 10.0) << "hidden fields keep their values";
    // These fields have not been edited here, so they must still equal the defaults after all the
    // edits above.
    const ClockConfiguration defaults;
    EXPECT_EQ(held.clockSize, defaults.clockSize);
    EXPECT_EQ(held.transitionSpeed, defaults.transitionSpeed);
    EXPECT_EQ(held.backgroundColorCodable, defaults.backgroundColorCodable);
}

TEST_F(ClockConfigPage, AdvancedChoosesTheZoneInlineAndTheClickAction) {
    open();
    page->tabBar()->option(2)->click();
    auto* advanced = tab<ClockAdvancedOptions>();
    ClockTimezonePicker* zones = advanced->timezonePicker();
    EXPECT_EQ(zones->selectedNameLabel()->text(), "System Default");
    // The sign in Etc zone names is reversed from common use: Etc/GMT+5 lies five hours behind
    // GMT, so the label reads GMT-5.
    zones->choose("Etc/GMT+5");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(held.timezone.identifier, "Etc/GMT+5");
    EXPECT_EQ(zones->selectedNameLabel()->text(), "GMT-5 (fixed)");
    zones->choose("Etc/GMT+5");
    EXPECT_EQ(changes.size(), 1u) << "the same zone is no change";

    const auto& actions = advanced->clickActions();
    EXPECT_EQ(actions[0]->accessibleName(), "No Action");
    EXPECT_EQ(actions[1]->accessibleName(), "Open Date & Time Settings");
    // Qt takes a single ampersand in a button's text as the mark of a shortcut key, so the text
    // doubles it while the accessible name keeps one.
    EXPECT_EQ(actions[1]->text(), "Open Date && Time Settings") << "shown with its ampersand";
    EXPECT_TRUE(actions[0]->isChecked());
    actions[2]->click();
    EXPECT_EQ(held.clickAction, ClockClickAction::openClockSettings);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ClockConfigPage, NoControlKeepsTheFocusOnceThePageHasOpened) {
    open();
    page->show();
    page->activateWindow();
    // A widget has the focus only while its window is active, so hasFocus() below would be false
    // before this.
    ASSERT_TRUE(testing::spinUntil([&] { return QApplication::activeWindow() == page.get(); }));
    // Where the window system puts it when the window opens; the page's step comes after.
    QWidget* first = page->tabBar()->option(0);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // Sending a second show event makes the page's opening step run again, now that the first tab
    // button has the focus. sendEvent does not take ownership, so the event can live on the stack.
    QShowEvent shown;
    QApplication::sendEvent(page.get(), &shown);
    // focusWidget() can go on naming the child that last had the focus in this window, so a widget
    // found there counts only if it still has the focus.
    EXPECT_TRUE(testing::spinUntil([&] {
        QWidget* focused = page->focusWidget();
        return !focused || !focused->hasFocus();
    })) << page->focusWidget()->metaObject()->className();
}

// The clock's row in the settings window, on the test's time.
class ClockConfigSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered before the sheet is built, because the sheet is handed these families to make
        // its page from.
        families.add(clockConfigFamily(scheduler));
        const auto factory = WidgetRegistry::shared().factory(ClockWidget::metadata().identifier);
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // sheet.
        ASSERT_TRUE(factory);
        const Uuid id = Uuid::generate();
        // The widget and the sheet share one id. The callbacks receive the configuration as
        // std::any, and any_cast throws if it holds another type.
        sheet = std::make_unique<WidgetConfigSheet>(
            (*factory)(id, std::nullopt), id, Uuid::generate(),
            [this](const std::any& c) { live.push_back(std::any_cast<ClockConfiguration>(c)); },
            [this](const std::any& c) { saved.push_back(std::any_cast<ClockConfiguration>(c)); }, families);
        // The sheet asks to be dismissed through a signal, and here that closes it. The second
        // test below relies on this when it shows the sheet again for its next pass.
        QObject::connect(sheet.get(), &WidgetConfigSheet::dismissRequested, sheet.get(), &QWidget::close);
        sheet->resize(1000, 800);
        sheet->show();
    }
    // Null while the content is missing or of another type, so waitForPage tests it before asking
    // whether it is visible.
    ClockConfigView* page() const { return qobject_cast<ClockConfigView*>(sheet->content()); }
    // The page shows on the loop's turn after the sheet.
    void waitForPage() {
        ASSERT_TRUE(testing::spinUntil([&] { return page() && page()->isVisible(); }));
    }
    // Picks the 24-hour format, which starts the 30 ms wait; the caller decides whether to let it
    // run out.
    void changeTimeFormat() {
        waitForPage();
        dynamic_cast<ClockDisplayOptions*>(page()->tabContent())->timeFormat()->option(1)->click();
    }

    // Declared ahead of the sheet so that it outlives it, as do the families and the lists its
    // callbacks fill.
    platform::sim::ManualScheduler scheduler;
    WidgetConfigFamilies families;
    std::vector<ClockConfiguration> live;
    std::vector<ClockConfiguration> saved;
    std::unique_ptr<WidgetConfigSheet> sheet;
};

TEST_F(ClockConfigSheet, ALiveChangeIsAppliedWhileTheWindowStaysOpenAndCancelTakesItBack) {
    platform::LogCapture log;
    changeTimeFormat();
    scheduler.advance(0.03);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].timeFormat, ClockTimeFormat::twentyFour);
    EXPECT_TRUE(log.contains("Real-time config change for clock widget", "WidgetConfigSheet"));
    sheet->cancelButton()->click();
    EXPECT_TRUE(saved.empty()) << "Cancel saves nothing";
    // The undo travels the same way as an edit: a second live call carries the earlier
    // configuration, and `saved` stays empty.
    ASSERT_EQ(live.size(), 2u) << "Cancel takes the live change back";
    EXPECT_NE(live[1].timeFormat, ClockTimeFormat::twentyFour);
}

TEST_F(ClockConfigSheet, ClosingWithin30msLeavesTheLastChangeToSave) {
    // Both passes use the same sheet, Save first, so the final count of one saved configuration
    // also shows that Cancel added none.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        if (!sheet->isVisible()) sheet->show();
        // Made anew in each pass, so messages from the Save pass cannot count against the Cancel
        // pass.
        platform::LogCapture log;
        changeTimeFormat();
        (save ? sheet->saveButton() : sheet->cancelButton())->click();
        // Well past the 30 ms, so an update that was still waiting when the window closed would
        // have shown itself by now.
        scheduler.advance(1);
        // This holds for Cancel too: no change was applied live, so there is none to take back.
        EXPECT_TRUE(live.empty());
        EXPECT_FALSE(log.mentions("Triggering configuration update"));
        EXPECT_FALSE(log.mentions("Real-time config change"));
        if (save) {
            ASSERT_EQ(saved.size(), 1u);
            // Save takes the edited value as it stands and does not wait for the delayed update.
            EXPECT_EQ(saved[0].timeFormat, ClockTimeFormat::twentyFour);
            EXPECT_TRUE(log.mentions("Saving clock configuration: ", "WidgetConfigSheet"));
        }
    }
    EXPECT_EQ(saved.size(), 1u);
}

}  // namespace
}  // namespace wharfside
