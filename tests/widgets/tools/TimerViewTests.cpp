/*
 * Checks the dock's timer from the outside: the tests hover, tap, type and click, then read back
 * text, progress, scale and the stored configuration. Views are made through
 * TimerWidget::makeView, while the countdown lives in a run state looked up by the widget's id, so
 * a view can be replaced without ending the count. Time passes in two ways: the environment's
 * scheduler is advanced by hand for the countdown, and spinUntil waits for the press animation and
 * for deferred updates. The settings page works on a configuration held by its fixture, so an edit
 * is seen both as a stored value and as a report.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../dock/DockWorld.h"
#include "../../support/NoPlugins.h"
#include "../../support/Spin.h"
#include "TimerTestSupport.h"
#include "model/DockState.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/tools/TimerConfigView.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/TimerWidgetView.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using testing::DockWorld;
using testing::RecordingTimerSounds;
using testing::TimerTestEnvironment;

// Records what the dock's tooltip presenter is asked to show.
class RecordingTimerTooltips final : public TooltipHiding {
  public:
    void cancelPendingShow() override {}
    void hideTooltip() override { ++hides; }
    void hideTooltipFor(const CustomWindow&) override { ++hides; }
    void iconMoved() override {}
    void showTooltip(const TooltipRequest& request, CustomWindow&) override {
        shown.push_back(request.text);
        delays.push_back(request.delay);
        // True when the request carries no hideAfter, so the tooltip was given no end of its own.
        stays.push_back(!request.hideAfter);
    }
    void setPendingShow(CustomWindow*, platform::Scheduler::Task) override {}
    // These three lists grow together: the same index in each describes the same request.
    std::vector<std::string> shown;
    std::vector<double> delays;
    std::vector<bool> stays;
    int hides = 0;
};

// Fields not named here keep the defaults of TimerConfiguration; the tests rely on some of them,
// such as the chime being "Glass".
TimerConfiguration timerConfiguration(std::int64_t seconds, std::string label = {}, bool showLabel = false) {
    TimerConfiguration c;
    c.durationSeconds = seconds;
    c.label = std::move(label);
    c.showLabel = showLabel;
    return c;
}

// A timer's view in a dock of icon size 64, the dock's tooltips recorded.
struct TimerInDock {
    // The recorder goes into the world's context before the dock and the view are built, so that
    // both are made with it in place.
    explicit TimerInDock(TimerConfiguration configuration) {
        world.context.environment.tooltips = &tooltips;
        dock = &world.addDock({}, [](DockState& state) { state.setIconSize(64); });
        widget = environment.widget();
        // The cast is unchecked and holds because a TimerWidget made the view. The unique_ptr
        // takes the view over, and a later reset replaces it while the widget id, and with it the
        // run state, stays.
        view.reset(static_cast<TimerWidgetView*>(
            TimerWidget{widget, std::move(configuration)}.makeView(*dock->state, nullptr)));
        view->resize(64, 64);
    }
    // Needs a run state to exist for the widget already, since the result is dereferenced without
    // a check.
    TimerWidgetRunState& state() const { return *TimerWidget::existingRunState(widget); }

    TimerTestEnvironment environment;
    DockWorld world;
    RecordingTimerTooltips tooltips;
    testing::TestDock* dock = nullptr;
    Uuid widget;
    // Declared last so that it is destroyed first, while the recorder, the dock and the
    // environment it was built with still exist.
    std::unique_ptr<TimerWidgetView> view;
};

// The digits are sized from the icon, the preset and the length of the text. 64 * 0.28 = 17.92 is
// the medium size for "5:00"; small is 0.6 of that (10.752) and large 1.4 (25.088). Longer texts
// shrink: "25:00" to 0.9 (16.128), and both forms with hours to 0.72 (12.9024).
TEST(TimerWidgetView, SizesEverythingByTheIconSize) {
    const struct {
        double icon;
        FontSizePreset preset;
        std::string text;
        double digits;
    } table[] = {
        {64, FontSizePreset::medium, "5:00", 17.92},      {64, FontSizePreset::small, "5:00", 10.752},
        {64, FontSizePreset::large, "5:00", 25.088},      {64, FontSizePreset::medium, "25:00", 16.128},
        {64, FontSizePreset::medium, "1:00:00", 12.9024}, {64, FontSizePreset::medium, "25:00:00", 12.9024},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(timerViewMetrics(row.icon, row.preset, row.text).digitFontSize, row.digits);
    }
    // Each of these is a fixed share of the icon size: 58.88 is 0.92 of 64, 9.92 is 0.155, 10.24
    // is 0.16, 1.28 is 0.02 and 3.2 is 0.05.
    const TimerViewMetrics at64 = timerViewMetrics(64, FontSizePreset::medium, "5:00");
    EXPECT_DOUBLE_EQ(at64.ringDiameter, 58.88);
    EXPECT_DOUBLE_EQ(at64.labelFontSize, 9.92);
    EXPECT_DOUBLE_EQ(at64.glyphSize, 10.24);
    EXPECT_DOUBLE_EQ(at64.spacing, 1.28);
    EXPECT_DOUBLE_EQ(at64.sideMargin, 3.2);
    // The caption has a smallest size: 0.155 of 40 would be 6.2, and 7 is expected instead.
    EXPECT_DOUBLE_EQ(timerViewMetrics(40, FontSizePreset::medium, "5:00").labelFontSize, 7);
}

TEST(TimerWidgetView, ShowsEachPhaseAndItsTooltipThroughTheDocksPresenter) {
    TimerInDock timer(timerConfiguration(1500, "focus", true));
    TimerWidgetView& view = *timer.view;
    EXPECT_EQ(view.countdownText(), "25:00");
    EXPECT_DOUBLE_EQ(view.metrics().digitFontSize, 16.128);
    EXPECT_FALSE(view.showsPlayGlyph()) << "a caption takes the glyph's place";
    EXPECT_DOUBLE_EQ(view.displayProgress(), 1.0);
    // QColor keeps its channels as integers, so 0.55 comes back slightly rounded and needs a
    // tolerance.
    EXPECT_NEAR(view.displayTint().alphaF(), 0.55, 0.01);
    EXPECT_DOUBLE_EQ(view.opacity(), 0.9);

    view.handleHover(true);
    // The request reaches the presenter at once and carries its delay with it, so nothing has to
    // wait here for the 0.3 to pass.
    EXPECT_EQ(timer.tooltips.shown, std::vector<std::string>{"focus \u00B7 Click to start (25:00)"});
    EXPECT_EQ(timer.tooltips.delays, std::vector<double>{0.3});
    EXPECT_EQ(timer.tooltips.stays, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(view.targetScale(), TimerWidgetView::kHoverScale);

    // A click while hovered: the tooltip goes, the widget dips, then counts.
    const int hides = timer.tooltips.hides;
    view.handleTap();
    EXPECT_GT(timer.tooltips.hides, hides);
    EXPECT_DOUBLE_EQ(view.targetScale(), TimerWidgetView::kPressScale);
    // The dip runs on the event loop and not on the test's scheduler, so the loop has to turn
    // until it ends. The pointer is still over the view, which is why the scale returns to the
    // hover value and not to the resting one.
    EXPECT_TRUE(testing::spinUntil([&] { return !view.isPressPopping(); }));
    EXPECT_DOUBLE_EQ(view.targetScale(), TimerWidgetView::kHoverScale);
    EXPECT_EQ(timer.state().phase(), TimerPhase::running);
    // Half of the 1500 seconds: 750 are left, which reads 12:30 and gives a progress of 750 / 1500
    // = 0.5.
    timer.environment.scheduler.advance(750);
    EXPECT_EQ(view.countdownText(), "12:30");
    EXPECT_DOUBLE_EQ(view.displayProgress(), 0.5);
    EXPECT_EQ(view.tooltipText(), "focus \u00B7 Counting down \u00B7 click to stop");
    // The other half brings the count exactly to zero. The finished timer pulses until a tap
    // dismisses it, and that tap leads back to idle without starting a new count.
    timer.environment.scheduler.advance(750);
    EXPECT_EQ(view.countdownText(), "0:00");
    EXPECT_TRUE(view.isPulsing());
    EXPECT_DOUBLE_EQ(view.displayProgress(), 0);
    EXPECT_EQ(view.tooltipText(), "focus \u00B7 Done \u00B7 click to dismiss");
    view.handleTap();
    EXPECT_EQ(timer.state().phase(), TimerPhase::idle);
    EXPECT_FALSE(view.isPulsing());

    // No tooltip while the dock is collapsed; the click still works.
    view.handleHover(false);
    timer.dock->state->setIsCollapsed(true);
    view.handleHover(true);
    // The one entry is from the first hover, so hovering over the collapsed dock asked for
    // nothing.
    EXPECT_EQ(timer.tooltips.shown.size(), 1u);
    view.handleTap();
    EXPECT_EQ(timer.state().phase(), TimerPhase::running);
}

// Without the sound plugin a finished timer is silent and its tooltip says why; one that plays no
// sound says nothing of it.
TEST(TimerWidgetView, SaysWhyItsChimeIsNotHeardWithoutTheSoundPlugin) {
    const testing::NoPlugins noPlugins;
    // The chimes outlive the run states, which the environment releases.
    TimerSoundEffects effects;
    testing::TimerTestEnvironment environment;
    // The real sound effects are paired with the test's scheduler: the chime takes its normal path
    // and fails on the absent plugin, while the minute still passes by hand.
    TimerWidget::setEnvironment(&environment.scheduler, &effects);
    DockWorld world;
    testing::TestDock& dock = world.addDock({}, [](DockState& state) { state.setIconSize(64); });
    const auto makeView = [&](const TimerConfiguration& c) {
        return std::unique_ptr<TimerWidgetView>(static_cast<TimerWidgetView*>(
            TimerWidget{environment.widget(), c}.makeView(*dock.state, nullptr)));
    };
    const auto chiming = makeView(timerConfiguration(60));
    EXPECT_EQ(chiming->tooltipText(), "Click to start (1:00)") << "nothing is known before a chime";
    chiming->handleTap();
    // The count runs out and the chime is tried. Its failure stays in the effects object, from
    // where the tooltip takes it as a second line.
    environment.scheduler.advance(60);
    const std::string missing = "the plugin libwharfside-sound.so is missing";
    EXPECT_EQ(effects.error(), missing);
    EXPECT_EQ(chiming->tooltipText(), "Done \u00B7 click to dismiss\nNo sound: " + missing);

    TimerConfiguration silent = timerConfiguration(60);
    silent.playSoundOnFinish = false;
    // This view is made after the failure was recorded, so the error is there to be shown and is
    // left out only because this timer plays no sound.
    EXPECT_EQ(makeView(silent)->tooltipText(), "Click to start (1:00)");
}

TEST(TimerWidgetView, AnIdleTimerShowsItsOwnDurationAndAClickCountsIt) {
    TimerInDock timer(timerConfiguration(300));
    EXPECT_TRUE(timer.view->showsPlayGlyph());
    EXPECT_EQ(timer.view->tooltipText(), "Click to start (5:00)");
    // The dock rebuilt the view with a new duration: it shows at once, the run state learns it after
    // a turn of the loop.
    timer.view.reset(static_cast<TimerWidgetView*>(
        TimerWidget{timer.widget, timerConfiguration(600)}.makeView(*timer.dock->state, nullptr)));
    EXPECT_EQ(timer.view->countdownText(), "10:00");
    // The view already shows 10:00 while the run state still holds the old 300 seconds; only the
    // wait below lets the update through.
    EXPECT_EQ(timer.state().duration(), 300);
    EXPECT_TRUE(testing::spinUntil([&] { return timer.state().duration() == 600; }));

    // The loop is not turned after this rebuild, so the tap that follows arrives before any
    // deferred update of the duration.
    timer.view.reset(static_cast<TimerWidgetView*>(
        TimerWidget{timer.widget, timerConfiguration(120)}.makeView(*timer.dock->state, nullptr)));
    // The dock's host hands its click to the shown view.
    AnyDockWidget(TimerWidget{timer.widget, timerConfiguration(120)}).handleAction(WidgetAction::tap());
    // 120 - 1 = 119: the tap counted the new duration and not the 600 the run state had last
    // learned.
    timer.environment.scheduler.advance(1);
    EXPECT_EQ(timer.state().remaining(), 119);

    // A running timer given less time than it has left shows a full ring until it falls below.
    timer.view.reset(static_cast<TimerWidgetView*>(
        TimerWidget{timer.widget, timerConfiguration(60)}.makeView(*timer.dock->state, nullptr)));
    // 119 seconds are left of a duration that is now 60. The plain ratio would be almost 2, so
    // progress is held at 1.0.
    EXPECT_DOUBLE_EQ(timer.view->displayProgress(), 1.0);
}

// The settings page over a configuration held here, as the sheet holds its working copy.
struct TimerPage {
    // The callbacks capture this, so a TimerPage has to stay at its address while the page lives.
    // The binding's setter keeps only the latest value, while the change callback adds an entry
    // for each report, which lets tests tell a write from a report.
    explicit TimerPage(TimerConfiguration start) : stored(std::move(start)) {
        page = std::make_unique<TimerConfigView>(
            ConfigurationBinding<TimerConfiguration>{[this] { return stored; },
                                                     [this](const TimerConfiguration& c) { stored = c; }},
            [this](const TimerConfiguration& c) { reported.push_back(c); }, sounds);
    }
    TimerConfiguration stored;
    std::vector<TimerConfiguration> reported;
    RecordingTimerSounds sounds;
    // Destroyed before the members above it, which its callbacks read and write.
    std::unique_ptr<TimerConfigView> page;
};

// Digits typed into a stepper over its whole text, then Return, as the keyboard sends them.
void type(QSpinBox& stepper, const QString& digits) {
    // With the whole text selected the first digit replaces it; otherwise the digits would be
    // inserted into text such as "5 min".
    if (auto* field = stepper.findChild<QLineEdit*>()) field->selectAll();
    for (const QChar digit : digits) {
        // Qt's digit keys follow one another, so '7' becomes Key_0 + 7 = Key_7. This holds for
        // decimal digits only, as digitValue gives -1 for other characters.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QCoreApplication::sendEvent(&stepper, &press);
    }
    // A spin box takes Return as the end of editing, so a value that is committed only then is
    // covered too.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&stepper, &enter);
}

// One flag per chip in the page's order, so a single comparison covers the whole row, including
// that no second chip is lit.
std::vector<bool> selectedChips(const TimerConfigView& page) {
    std::vector<bool> selected;
    for (const auto* chip : page.durationChips()) selected.push_back(chip->isSelected());
    return selected;
}

TEST(TimerConfigView, TheDurationControlsStoreWhatTheStepsAndPresetsSay) {
    TimerPage timer(timerConfiguration(300));
    const Uuid id = timer.stored.id;
    EXPECT_EQ(selectedChips(*timer.page), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(timer.page->durationChips()[4]->text(), "25:00");

    // Each row starts from a duration, makes one edit and states what is stored and shown. Seconds
    // never carry into minutes: a step up from 355 (5:55) stops at 359 (5:59). Results stay
    // between 1 second and 180 minutes where steps reach the ends: 60 less a minute gives 1, not
    // 0. Typing and setting differ: typed "75" keeps the 7, because the 5 would pass the limit,
    // giving 5 * 60 + 7 = 307, while setSeconds(75) is lowered to 59, giving 2 * 60 + 59 = 179.
    const struct {
        std::int64_t start;
        std::function<void(TimerConfigView&)> edit;
        std::int64_t stored;
        const char* minutes;
        const char* seconds;
        const char* preview;
    } table[] = {
        {330, [](TimerConfigView&) {}, 330, "5 min", "30 sec", "5:30"},
        {355, [](TimerConfigView& p) { p.stepSeconds(1); }, 359, "5 min", "59 sec", "5:59"},
        {359, [](TimerConfigView& p) { p.stepSeconds(1); }, 359, "5 min", "59 sec", "5:59"},
        {60, [](TimerConfigView& p) { p.stepMinutes(-1); }, 1, "0 min", "1 sec", "0:01"},
        {90, [](TimerConfigView& p) { p.stepMinutes(1); }, 150, "2 min", "30 sec", "2:30"},
        {180 * 60, [](TimerConfigView& p) { p.stepMinutes(1); }, 180 * 60, "180 min", "0 sec", "3:00:00"},
        {5, [](TimerConfigView& p) { p.stepSeconds(-1); }, 1, "0 min", "1 sec", "0:01"},
        {125, [](TimerConfigView& p) { p.setMinutes(-4); }, 5, "0 min", "5 sec", "0:05"},
        {330, [](TimerConfigView& p) { type(*p.minutesStepper(), "12"); }, 750, "12 min", "30 sec", "12:30"},
        {330, [](TimerConfigView& p) { type(*p.secondsStepper(), "7"); }, 307, "5 min", "7 sec", "5:07"},
        {330, [](TimerConfigView& p) { type(*p.secondsStepper(), "75"); }, 307, "5 min", "7 sec", "5:07"},
        {125, [](TimerConfigView& p) { p.setSeconds(75); }, 179, "2 min", "59 sec", "2:59"},
        {300, [](TimerConfigView& p) { p.durationChips()[5]->click(); }, 2700, "45 min", "0 sec", "45:00"},
        {3600, [](TimerConfigView&) {}, 3600, "60 min", "0 sec", "1:00:00"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.start);
        // Each row gets a page of its own, so no edit carries over and the outer page has reported
        // nothing yet when it is used again below.
        TimerPage page(timerConfiguration(row.start));
        row.edit(*page.page);
        EXPECT_EQ(page.stored.durationSeconds, row.stored);
        EXPECT_EQ(page.page->minutesStepper()->text().toStdString(), row.minutes);
        EXPECT_EQ(page.page->secondsStepper()->text().toStdString(), row.seconds);
        EXPECT_EQ(page.page->preview()->timeText().toStdString(), row.preview);
        const std::vector<bool> selected = selectedChips(*page.page);
        // 2700 is the only result in the table that matches a preset. In the other rows no chip
        // may be lit, not even for the full hour.
        EXPECT_EQ(std::count(selected.begin(), selected.end(), true), row.stored == 2700 ? 1 : 0);
    }

    // The chip already chosen writes again and reports.
    timer.page->durationChips()[1]->click();
    EXPECT_EQ(timer.reported.size(), 1u);
    // Edits change the configuration in place, so its id survives them.
    EXPECT_EQ(timer.stored.id, id);
    EXPECT_DOUBLE_EQ(timer.page->preview()->timeFontSize(), 20.16);
}

TEST(TimerConfigView, TheSoundAndCaptionControlsReportEachEditAndPlayTheChosenChime) {
    TimerPage timer(timerConfiguration(300));
    EXPECT_EQ(timer.page->soundPicker()->currentText(), "Glass");
    // Emits the signal that a user's pick sends. Setting the index from code would not emit
    // activated, and the page would not take it for an edit.
    timer.page->soundPicker()->activated(timer.page->soundPicker()->findText("Hero"));
    EXPECT_EQ(timer.stored.finishSoundName, "Hero");
    EXPECT_EQ(timer.reported.size(), 1u);
    EXPECT_EQ(timer.sounds.played, std::vector<std::string>{"Hero"});

    timer.page->repeatToggle()->click();
    EXPECT_TRUE(timer.stored.repeatUntilStopped);
    timer.page->soundToggle()->click();
    EXPECT_FALSE(timer.stored.playSoundOnFinish);
    // The page is never shown, so isVisible would be false for every control; isHidden tells
    // whether this row itself was hidden.
    EXPECT_TRUE(timer.page->soundRow()->isHidden());
    // Switching the sound off hides its choices but keeps them, so switching it on again finds
    // "Hero" and the repeat setting unchanged.
    EXPECT_EQ(timer.stored.finishSoundName, "Hero");
    EXPECT_TRUE(timer.stored.repeatUntilStopped);
    // One report for each of the three edits: the pick, the repeat toggle and the sound toggle.
    EXPECT_EQ(timer.reported.size(), 3u);

    EXPECT_TRUE(timer.page->captionField()->isHidden());
    timer.page->captionToggle()->click();
    EXPECT_FALSE(timer.page->captionField()->isHidden());
    EXPECT_TRUE(timer.page->preview()->captionText().isEmpty()) << "an empty caption shows nothing";
    // The signal brings in more text than the page accepts. It cuts the caption to 12 characters
    // ("morning", a space and "focu") and writes the cut text back to the field, so field and
    // store agree. Capitals are applied only in the preview.
    timer.page->captionField()->textEdited("morning focus time");
    EXPECT_EQ(timer.stored.label, "morning focu");
    EXPECT_EQ(timer.page->captionField()->text(), "morning focu");
    EXPECT_EQ(timer.page->preview()->captionText(), "MORNING FOCU");
    timer.page->captionToggle()->click();
    EXPECT_TRUE(timer.page->preview()->captionText().isEmpty());
    // Hiding the caption clears it from the preview but leaves the stored text for the next time.
    EXPECT_EQ(timer.stored.label, "morning focu");

    // A name written by other means stays until one is picked.
    TimerConfiguration odd = timerConfiguration(300);
    odd.finishSoundName = "Sosumi";
    TimerPage other(odd);
    // An index of -1 is a combo box with nothing chosen: the stored name is not among the entries,
    // and no other one is shown in its place.
    EXPECT_EQ(other.page->soundPicker()->currentIndex(), -1);
    // A change of size writes the configuration back, and the unlisted sound name has to come
    // through that write.
    other.page->sizeCards()[2]->click();
    EXPECT_EQ(other.stored.fontSizePreset, FontSizePreset::large);
    EXPECT_EQ(other.stored.finishSoundName, "Sosumi");
    EXPECT_TRUE(other.sounds.played.empty());
}

TEST(TimerConfigView, TheSettingsWindowOffersThePageAndHandsEveryEditOn) {
    // The family has to be registered before it is looked up in the shared list.
    registerToolWidgetViews();
    const auto& families = WidgetConfigFamilies::shared();
    const auto index = families.find(TimerWidget::metadata().identifier);
    ASSERT_TRUE(index);
    const WidgetConfigFamily& family = families.rows()[*index];
    EXPECT_EQ(family.liveChange, LiveChangeKind::forwarding);
    std::vector<std::any> forwarded;
    // The slot carries the configuration as a std::any, so the window can handle pages without
    // knowing their types; the lambda collects what the page hands on.
    const WidgetConfigSlot slot{std::make_shared<std::any>(timerConfiguration(90)),
                                [&](const std::any& value) { forwarded.push_back(value); }, Uuid::generate(),
                                Uuid::generate(), TimerWidget::metadata().identifier};
    std::unique_ptr<QWidget> page(family.makePage(slot));
    // makePage returns a plain QWidget. The checked cast proves that it is the timer's page, and
    // page remains its owner.
    auto* timer = dynamic_cast<TimerConfigView*>(page.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->sectionTitles(),
              (std::vector<QString>{"Duration", "When it finishes", "Label", "Appearance", "Time Size"}));
    timer->stepMinutes(1);
    ASSERT_EQ(forwarded.size(), 1u);
    // 90 + 60 = 150. The any_cast throws if something other than a whole TimerConfiguration was
    // forwarded.
    EXPECT_EQ(std::any_cast<TimerConfiguration>(forwarded[0]).durationSeconds, 150);
}

}  // namespace
}  // namespace wharfside
