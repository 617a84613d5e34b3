#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWindow>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "../../dock/DockWorld.h"
#include "../../support/NoPlugins.h"
#include "../../support/Spin.h"
#include "MetronomeTestSupport.h"
#include "model/DockState.h"
#include "platform/Log.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/tools/MetronomeConfigView.h"
#include "widgets/tools/MetronomeSettingsControls.h"
#include "widgets/tools/MetronomeWidgetEngine.h"
#include "widgets/tools/MetronomeWidgetView.h"
#include "widgets/tools/ToolsFamily.h"

namespace wharfside {
namespace {

using testing::DockWorld;
using testing::MetronomeTestEnvironment;
using testing::spinUntil;

// A metronome's view in a dock of icon size 64.
struct MetronomeInDock {
    explicit MetronomeInDock(MetronomeConfiguration configuration = {},
                             DockOrientation orientation = DockOrientation::horizontal) {
        dock = &world.addDock({}, [orientation](DockState& state) {
            state.setIconSize(64);
            state.setOrientation(orientation);
        });
        widget = environment.widget(configuration);
        view.reset(static_cast<MetronomeWidgetView*>(widget.makeView(*dock->state, nullptr)));
        view->resize(int(widget.renderSize(64, orientation)), 64);
    }
    MetronomeWidgetEngine& engine() const { return *MetronomeWidget::existingEngine(widget.id); }
    // One click further, once it was shown.
    void nextClick() { environment.nextClick(engine()); }

    MetronomeTestEnvironment environment;
    DockWorld world;
    testing::TestDock* dock = nullptr;
    MetronomeWidget widget;
    std::unique_ptr<MetronomeWidgetView> view;
};

TEST(MetronomeWidgetView, TakesItsWidthFromTheIconSizeTheLabelAndTheBeats) {
    MetronomeWidget widget{Uuid::generate(), {}};
    widget.configuration.showBpmLabel = false;
    EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::horizontal), 78.08);
    EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::vertical), 64);
    EXPECT_DOUBLE_EQ(metronomeDotsWidth(64, 4), 53.76);
    EXPECT_DOUBLE_EQ(metronomeDotsWidth(64, 0), 10.56);

    // With the label: the dots or the tempo, whichever is wider, after the pendulum and margins.
    widget.configuration.showBpmLabel = true;
    const double four = widget.renderSize(64, DockOrientation::horizontal);
    EXPECT_GE(four, 78.08 + 7.68 + 53.76 - 1e-9);
    widget.configuration.beatsPerMeasure = 12;
    EXPECT_NEAR(widget.renderSize(64, DockOrientation::horizontal), 78.08 + 7.68 + metronomeDotsWidth(64, 12),
                1e-9);
    EXPECT_DOUBLE_EQ(widget.renderSize(64, DockOrientation::vertical), 64);

    const std::pair<int, double> swings[] = {{120, 0.3}, {240, 0.15}, {40, 0.35}, {600, 0.08}, {0, 0.35}};
    for (const auto& [bpm, seconds] : swings) EXPECT_DOUBLE_EQ(metronomeSwingDuration(bpm), seconds) << bpm;
}

TEST(MetronomeWidgetView, SwingsLightsAndFlashesWithTheEngine) {
    MetronomeInDock metronome;
    MetronomeWidgetView& view = *metronome.view;
    EXPECT_EQ(MetronomeWidgetView::shown(metronome.widget.id), &view);
    EXPECT_EQ(view.tooltipText(), "Start metronome \u00B7 120 BPM");
    EXPECT_DOUBLE_EQ(view.swingAngle(), 0);
    EXPECT_FALSE(view.isAccentFlash());
    EXPECT_DOUBLE_EQ(view.beatDotDiameter(0), 0.11 * 64 * 1.15);
    EXPECT_DOUBLE_EQ(view.beatDotDiameter(1), 7.04);
    EXPECT_NEAR(view.beatDotColor(0).alphaF(), 0.45, 0.01);
    EXPECT_NEAR(view.beatDotColor(2).alphaF(), 0.22, 0.01);

    // A click in the dock reaches the shown view and starts the engine.
    metronome.widget.handleAction({WidgetAction::Kind::tap, {}});
    ASSERT_TRUE(metronome.engine().isPlaying());
    ASSERT_TRUE(spinUntil([&] { return view.isAccentFlash(); }));
    EXPECT_EQ(view.tooltipText(), "Stop \u00B7 120 BPM");
    EXPECT_DOUBLE_EQ(view.swingAngle(), -26);
    EXPECT_DOUBLE_EQ(view.beatDotDiameter(0), 10.56);
    EXPECT_EQ(view.beatDotColor(0), gaugeColor(MetronomeConfiguration::kAmber));
    EXPECT_TRUE(view.isPulsing());
    EXPECT_TRUE(spinUntil([&] { return !view.isPulsing(); }));
    // The arm reaches its side within the change's 0.25 s.
    EXPECT_TRUE(spinUntil([&] { return view.armAngle() == -26; }, 2000));

    metronome.nextClick();
    EXPECT_FALSE(view.isAccentFlash());
    EXPECT_DOUBLE_EQ(view.swingAngle(), 26);
    EXPECT_DOUBLE_EQ(view.beatDotDiameter(1), 10.56);
    EXPECT_DOUBLE_EQ(view.beatDotDiameter(0), 0.11 * 64 * 1.15);
    EXPECT_TRUE(spinUntil([&] { return view.armAngle() == 26; }, 2000));

    view.togglePlayback();
    EXPECT_FALSE(metronome.engine().isPlaying());
    EXPECT_DOUBLE_EQ(view.swingAngle(), 0);
    EXPECT_TRUE(spinUntil([&] { return view.armAngle() == 0; }, 2000));
    EXPECT_EQ(view.tooltipText(), "Start metronome \u00B7 120 BPM");
    // The view grows under the pointer, and paints in every state.
    view.handleHover(true);
    EXPECT_TRUE(spinUntil([&] { return view.scale() > 1.04; }));
    EXPECT_FALSE(view.grab().isNull());
}

// Paints of a widget, counted as they arrive.
struct PaintCounter final : QObject {
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The arm swings on a frame timer of its own, 25 pictures a second: smooth, and no more
// often than that. A view nobody sees paints nothing and shows the arm where it is heading at once.
TEST(MetronomeWidgetView, SwingsAPictureAFrameAndNoneWhileUnseen) {
    MetronomeInDock metronome;
    MetronomeWidgetView& view = *metronome.view;
    PaintCounter counter(view);
    // Away from the pointer: a view under it grows, painting as it does.
    view.move(400, 400);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
    ASSERT_TRUE(spinUntil([&] { return counter.paints > 0; }));
    QElapsedTimer swing;
    swing.start();
    const int before = counter.paints;
    metronome.widget.handleAction({WidgetAction::Kind::tap, {}});
    ASSERT_TRUE(metronome.engine().isPlaying());
    // Starting swings the arm over 0.25 s.
    ASSERT_TRUE(spinUntil([&] { return view.armAngle() == -26; }, 2000));
    const double milliseconds = double(swing.elapsed());
    const int pictures = counter.paints - before;
    EXPECT_GE(pictures, 4) << "the swing is shown in motion";
    // A picture a frame, and the click's own (its pulse on and off).
    EXPECT_LE(pictures, int(milliseconds / MetronomeWidgetView::kSwingFrameMilliseconds) + 4);
    // At rest (the pulse's end painted), nothing more is painted.
    ASSERT_TRUE(spinUntil([&] { return !view.isPulsing(); }));
    testing::spinFor(30);
    const int resting = counter.paints;
    testing::spinFor(150);
    EXPECT_EQ(counter.paints, resting);

    view.hide();
    metronome.nextClick();
    // The 0.3 s swing to the other side is over at its first frame.
    EXPECT_TRUE(spinUntil([&] { return view.armAngle() == 26; }, 150));
    EXPECT_EQ(counter.paints, resting);
}

// The pointer reaching a stopped metronome is the first sign of a click: its sound opens then, and a
// press and the click that follow use that one stream. On a playing one, nothing opens.
TEST(MetronomeWidgetView, ThePointerOnAStoppedMetronomeOpensItsSoundForTheClick) {
    MetronomeInDock metronome;
    MetronomeWidgetView& view = *metronome.view;
    const auto& log = metronome.environment.log;
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.isHovered());
    EXPECT_EQ(log->openedAhead, 1);
    EXPECT_TRUE(log->heard.empty()) << "nothing sounds before the click";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_EQ(log->openedAhead, 1) << "the press finds the stream open";
    view.togglePlayback();
    EXPECT_EQ(log->playedAhead, 1) << "the click plays the stream the pointer opened";
    EXPECT_EQ(log->starts, 1);
    ASSERT_TRUE(metronome.engine().isPlaying());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_EQ(log->openedAhead, 1) << "nothing opens ahead of a playing metronome";
    EXPECT_TRUE(log->started());
    view.togglePlayback();
    EXPECT_FALSE(metronome.engine().isPlaying());

    // Passing over it again and again within a while opens one stream, closed when no click came.
    QCoreApplication::sendEvent(&view, &leave);
    metronome.environment.scheduler.advance(MetronomeWidgetEngine::kAheadSeconds + 1);
    EXPECT_FALSE(log->heldAhead);
    const int opened = log->openedAhead;
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendEvent(&view, &enter);
        QCoreApplication::sendEvent(&view, &leave);
    }
    EXPECT_EQ(log->openedAhead, opened + 1);
    metronome.environment.scheduler.advance(MetronomeWidgetEngine::kAheadSeconds + 1);
    EXPECT_FALSE(log->heldAhead) << "no click came: closed";
}

TEST(MetronomeWidgetView, AVerticalDockShowsThePendulumAlone) {
    MetronomeInDock metronome({}, DockOrientation::vertical);
    EXPECT_FALSE(metronome.view->showsLabel());
    MetronomeInDock horizontal;
    EXPECT_TRUE(horizontal.view->showsLabel());
    // A rebuilt view hands its configuration to the engine it shares.
    MetronomeWidget changed = horizontal.widget;
    changed.configuration.bpm = 90;
    std::unique_ptr<QWidget> again(changed.makeView(*horizontal.dock->state, nullptr));
    EXPECT_EQ(horizontal.engine().bpm(), 90);
    EXPECT_EQ(MetronomeWidget::existingEngine(horizontal.widget.id), &horizontal.engine());
}

// Without the sound plugin the metronome counts on silently and says why in its tooltip and the log.
TEST(MetronomeWidgetView, SaysWhyItIsNotHeardWhenTheSoundPluginIsMissing) {
    const testing::NoPlugins noPlugins;
    platform::LogCapture log;
    MetronomeInDock metronome;
    MetronomeWidget::environment().makeOutput = [] { return std::make_unique<MetronomeAudioOutput>(); };
    MetronomeWidget widget = metronome.environment.widget();
    std::unique_ptr<QWidget> made(widget.makeView(*metronome.dock->state, nullptr));
    auto& view = static_cast<MetronomeWidgetView&>(*made);
    const std::string missing = "the plugin libwharfside-sound.so is missing";
    EXPECT_EQ(view.tooltipText(), "Start metronome \u00B7 120 BPM\nNo sound: " + missing);
    EXPECT_TRUE(log.contains(missing + " from " + noPlugins.folder(), "Plugins"));

    view.togglePlayback();
    MetronomeWidgetEngine& engine = *MetronomeWidget::existingEngine(widget.id);
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_TRUE(log.contains("Failed to start audio engine: " + missing, "Metronome"));
    ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() == 1; }));
    metronome.environment.nextClick(engine);
    EXPECT_EQ(engine.clickIndex(), 1);
    view.togglePlayback();
}

// The page over a working copy, its reports recorded and its tap pad on a clock of the test's.
struct MetronomePage {
    explicit MetronomePage(MetronomeConfiguration start = {}, Uuid widget = Uuid::generate())
        : stored(start) {
        view = std::make_unique<MetronomeConfigView>(
            ConfigurationBinding<MetronomeConfiguration>{
                [this] { return stored; }, [this](const MetronomeConfiguration& c) { stored = c; }},
            widget, [this](const MetronomeConfiguration& c) { reported.push_back(c); },
            [this] { return now; });
        view->tapPad()->setClock([this] { return now; });
    }
    MetronomeConfiguration stored;
    std::vector<MetronomeConfiguration> reported;
    double now = 500;
    std::unique_ptr<MetronomeConfigView> view;
};

TEST(MetronomeConfigView, TheTempoControlsStayInRangeAndReportOnlyChanges) {
    MetronomeConfiguration low;
    low.bpm = 40;
    MetronomePage page(low);
    page.view->minusButton()->click();
    EXPECT_TRUE(page.reported.empty());
    page.view->plusButton()->click();
    ASSERT_EQ(page.reported.size(), 1u);
    EXPECT_EQ(page.stored.bpm, 41);
    page.view->setBPM(500);
    EXPECT_EQ(page.stored.bpm, 240);
    page.view->plusButton()->click();
    EXPECT_EQ(page.reported.size(), 2u);

    page.view->setSliderValue(120.4);
    EXPECT_EQ(page.stored.bpm, 120);
    page.view->setSliderValue(120.5);
    EXPECT_EQ(page.stored.bpm, 121);
    page.view->setSliderValue(121.2);
    EXPECT_EQ(page.reported.size(), 4u);
    page.view->tempoSlider()->setValue(100);
    EXPECT_EQ(page.stored.bpm, 100);
    EXPECT_EQ(page.view->bpmLabel()->text(), "100");
    EXPECT_EQ(page.view->markingLabel()->text(), "Andante");

    // The pad: nothing on the first tap, 300 (stored as 240) from taps 0.2 s apart, and a pause of
    // more than 2 s starts again.
    page.view->tapPad()->handleTap();
    EXPECT_EQ(page.stored.bpm, 100);
    EXPECT_EQ(page.view->tapPad()->hint(), "Tap along to the beat (3\u20134 times)");
    page.now += 0.2;
    page.view->tapPad()->handleTap();
    EXPECT_EQ(page.stored.bpm, 240);
    EXPECT_EQ(page.view->tapPad()->hint(), "Keep tapping to refine\u2026");
    page.now += 2.5;
    page.view->tapPad()->handleTap();
    EXPECT_EQ(page.stored.bpm, 240);
    EXPECT_EQ(page.view->tapPad()->hint(), "Tap along to the beat (3\u20134 times)");
    page.now += 0.5;
    page.view->tapPad()->handleTap();
    EXPECT_EQ(page.stored.bpm, 120);
    // Only the circle takes taps.
    EXPECT_TRUE(page.view->tapPad()->hits({64, 64}));
    EXPECT_TRUE(page.view->tapPad()->hits({1, 64}));
    EXPECT_FALSE(page.view->tapPad()->hits({4, 4}));

    const std::pair<int, const char*> markings[] = {{59, "Largo"},     {60, "Adagio"},   {75, "Adagio"},
                                                    {76, "Andante"},   {107, "Andante"}, {108, "Moderato"},
                                                    {119, "Moderato"}, {120, "Allegro"}, {155, "Allegro"},
                                                    {156, "Vivace"},   {175, "Vivace"},  {176, "Presto"}};
    for (const auto& [bpm, marking] : markings)
        EXPECT_EQ(MetronomeConfigView::tempoMarking(bpm), marking) << bpm;
}

TEST(MetronomeConfigView, EveryOtherControlWritesItsFieldAndReportsEachPress) {
    MetronomeConfiguration start;
    start.beatsPerMeasure = 8;  // not offered
    start.backgroundColor = Color{0.1, 0.2, 0.3, 1};
    MetronomePage page(start);
    EXPECT_EQ(page.view->beatsPicker()->currentIndex(), -1);
    EXPECT_EQ(page.view->subdivisionCaption(), "Quarter notes \u00B7 1 click per beat");

    // The selected chip pressed again still reports.
    page.view->subdivisionChips()[0]->click();
    EXPECT_EQ(page.reported.size(), 1u);
    page.view->subdivisionChips()[2]->click();
    EXPECT_EQ(page.stored.subdivision, MetronomeSubdivision::triplet);
    EXPECT_EQ(page.view->subdivisionCaption(), "Triplets \u00B7 3 clicks per beat");
    EXPECT_TRUE(page.view->subdivisionChips()[2]->isSelected());
    EXPECT_FALSE(page.view->subdivisionChips()[0]->isSelected());

    page.view->beatsPicker()->activated(page.view->beatsPicker()->findData(12));
    EXPECT_EQ(page.stored.beatsPerMeasure, 12);
    page.view->downbeatToggle()->click();
    EXPECT_FALSE(page.stored.accentFirstBeat);
    page.view->timbreCards()[3]->click();
    EXPECT_EQ(page.stored.timbre, MetronomeTimbre::cowbell);
    EXPECT_TRUE(page.view->timbreCards()[3]->isSelected());
    EXPECT_EQ(page.view->timbreCards()[1]->OptionCard::name(), "Digital Beep");
    page.view->volumeSlider()->setValue(250);
    EXPECT_DOUBLE_EQ(page.stored.volume, 0.25);
    page.view->labelToggle()->click();
    EXPECT_FALSE(page.stored.showBpmLabel);
    EXPECT_EQ(page.reported.size(), 7u);
    EXPECT_EQ(page.reported.back(), page.stored);
    EXPECT_EQ(page.stored.backgroundColor, start.backgroundColor);
}

TEST(MetronomeConfigView, TheTransportDrivesTheDocksEngineOnceThereIsOne) {
    MetronomeTestEnvironment environment;
    const MetronomeWidget widget = environment.widget();
    MetronomePage page(widget.configuration, widget.id);
    ASSERT_NE(page.view->disabledTransport(), nullptr);
    EXPECT_EQ(page.view->transportButton(), nullptr);
    EXPECT_FALSE(page.view->disabledTransport()->findChild<QPushButton*>()->isEnabled());

    // A dock shows the widget: the next edit's rebuild shows the real button.
    MetronomeWidgetEngine& engine = widget.engine(Uuid::generate());
    page.view->labelToggle()->click();
    MetronomeTransportButton* transport = page.view->transportButton();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(page.view->disabledTransport(), nullptr);
    EXPECT_EQ(transport->button()->text(), "Start metronome");
    transport->button()->click();
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(transport->button()->text(), "Stop metronome");
    // Stopped from elsewhere (the dock, its menu, the assistant), the button follows.
    engine.stop();
    EXPECT_EQ(transport->button()->text(), "Start metronome");

    registerToolWidgetViews();
    const auto index = WidgetConfigFamilies::shared().find(MetronomeWidget::metadata().identifier);
    ASSERT_TRUE(index);
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*index];
    EXPECT_EQ(family.liveChange, LiveChangeKind::forwarding);
    std::vector<std::any> forwarded;
    const WidgetConfigSlot slot{std::make_shared<std::any>(widget.configuration),
                                [&](const std::any& value) { forwarded.push_back(value); }, widget.id,
                                Uuid::generate(), MetronomeWidget::metadata().identifier};
    std::unique_ptr<QWidget> made(family.makePage(slot));
    auto* metronome = dynamic_cast<MetronomeConfigView*>(made.get());
    ASSERT_NE(metronome, nullptr);
    EXPECT_EQ(metronome->sectionTitles(), (std::vector<QString>{"Tempo", "Feel", "Sound", "Appearance"}));
    EXPECT_NE(metronome->transportButton(), nullptr);
    metronome->setBPM(90);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(std::any_cast<MetronomeConfiguration>(forwarded[0]).bpm, 90);
}

}  // namespace
}  // namespace wharfside
