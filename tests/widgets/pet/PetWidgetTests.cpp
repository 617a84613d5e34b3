/*
 * Checks how the pet is shown and configured: the sprite animator, the cat view, the tile in the
 * dock, the menu, the assistant's actions and the settings page. Most sheets are generated strips
 * of known length, and a hand-moved scheduler drives the animations, so the frame on show follows
 * from the time advanced. The PetWidgetWorld tests add a data source on temporary defaults; an
 * action there sets mood and sprite, and the view follows. Needs have to be stored before make(),
 * which reads them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "../../support/FramePaints.h"
#include "../../support/Spin.h"
#include "bridge/MCPHostError.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/pet/PetWidgetFamily.h"
#include "widgets/pet/PixiePawConfigView.h"
#include "widgets/pet/PixiePawConfiguration.h"
#include "widgets/pet/PixiePawDataSource.h"
#include "widgets/pet/PixiePawPetView.h"
#include "widgets/pet/PixiePawWidget.h"
#include "widgets/pet/PixiePawWidgetView.h"
#include "widgets/pet/SpriteAnimator.h"

namespace wharfside {
namespace {

using Json = nlohmann::json;

// A strip of `frames` 32-point frames, frame k filled with the grey k * 16.
QImage numberedStrip(int frames) {
    // The grey identifies a frame and fits a colour channel up to frame 15, whose value is 240.
    QImage strip(frames * 32, 32, QImage::Format_ARGB32);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) strip.setPixelColor(k * 32 + x, y, QColor(k * 16, k * 16, k * 16));
    return strip;
}

// Sheets of known lengths for the named assets; every other name is missing.
struct FrameStrips {
    // Frame counts from which the tests work out durations: 4 frames at 12 a second last a third
    // of a second. A test may add a name before that sheet is first loaded.
    std::map<std::string, int> lengths{{"Cat_Idle", 8},  {"Cat_Eating", 6}, {"Cat_Excited", 4},
                                       {"Cat_Dance", 6}, {"Cat_Sleepy", 5}, {"Cat_Sleep", 4},
                                       {"Cat_Walk", 6},  {"Cat_Single", 1}};
    // The lookup reads lengths through this, so the object must stay where it was built. An empty
    // image stands for a missing sheet.
    SpriteSheetLoader loader{[this](const std::string& name) {
        const auto found = lengths.find(name);
        return found == lengths.end() ? QImage() : numberedStrip(found->second);
    }};
};

// Drives an animator alone, without a view or a data source. The animator is declared last because
// it is built from the scheduler and the loader, which have to exist before it and go after it.
class SpriteAnimatorTest : public ::testing::Test {
  protected:
    platform::sim::ManualScheduler scheduler;
    FrameStrips strips;
    platform::LogCapture log;
    SpriteAnimator animator{scheduler, strips.loader};
};

TEST_F(SpriteAnimatorTest, ANonLoopingAnimationCompletesOnceAtItsEnd) {
    int completions = 0;
    // Eight frames at 8 a second take 0.125 s each. Frame 7 appears at 0.875 s and keeps its full
    // interval, so the completion comes at 1.0 s and not when the last frame first shows.
    animator.play(PetAnimationType::idle, false, 8.0, [&] { ++completions; });
    EXPECT_TRUE(animator.isPlaying());
    EXPECT_EQ(animator.currentFrame(), 0);
    scheduler.advance(0.99);
    EXPECT_EQ(animator.currentFrame(), 7) << "the last frame shows for one interval";
    EXPECT_EQ(completions, 0);
    scheduler.advance(0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(animator.currentFrame(), 7);
    // Checks that no timer is left behind: more time neither repeats the completion nor moves the
    // frame.
    scheduler.advance(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(animator.currentFrame(), 7);
}

TEST_F(SpriteAnimatorTest, PlayingWhatPlaysOnlyTracesAndAStopRestartsAtTheFirstFrame) {
    animator.play(PetAnimationType::idle);
    EXPECT_TRUE(log.contains("Playing idle: 8 frames at 8.0 FPS, loop=true", "SpriteAnimator"));
    // Far enough to leave frame 0: at 0.125 s a frame, 0.3 s lies within frame 2. A restart by the
    // second call would therefore be noticed.
    scheduler.advance(0.3);
    const long long frame = animator.currentFrame();
    int completions = 0;
    animator.play(PetAnimationType::idle, false, std::nullopt, [&] { ++completions; });
    EXPECT_TRUE(log.contains("Skipping idle - already playing", "SpriteAnimator"));
    EXPECT_EQ(animator.currentFrame(), frame);
    EXPECT_TRUE(animator.shouldLoop()) << "nothing of the second call is taken";
    // Three seconds are three turns of idle. Had the second call's loop=false or its completion
    // been taken over, the animation would have ended and been counted by now.
    scheduler.advance(3);
    EXPECT_TRUE(animator.isPlaying());
    EXPECT_EQ(completions, 0);
    // After stop() the same animation is no longer seen as already playing, so play() starts it
    // again from the beginning.
    animator.stop();
    animator.play(PetAnimationType::idle);
    EXPECT_EQ(animator.currentFrame(), 0);
    EXPECT_TRUE(animator.isPlaying());
}

TEST_F(SpriteAnimatorTest, LoopingFollowsTheAnimationUnlessGiven) {
    struct Case {
        PetAnimationType animation;
        std::optional<bool> loop;
        bool playsOn;
    };
    // Three seconds outlast one pass of each strip, so only a looping animation is still playing.
    // Eating is given its loop; the other three rows leave it empty and get the animation's own
    // answer.
    for (const Case& c :
         {Case{PetAnimationType::eating, true, true}, Case{PetAnimationType::walk, {}, true},
          Case{PetAnimationType::excited, {}, false}, Case{PetAnimationType::dance, {}, false}}) {
        // Without the stop, the animation left looping by one row would still be running when the
        // next row begins.
        animator.stop();
        animator.play(c.animation, c.loop);
        scheduler.advance(3);
        EXPECT_EQ(animator.isPlaying(), c.playsOn) << toRaw(c.animation);
    }
    // Added before the first request for this name, as the loader looks sheets up on demand. At 12
    // frames a second its single frame lasts 0.0833 s; the checks fall 0.001 s before and after
    // that.
    strips.lengths["Cat_Surprised"] = 1;
    animator.play(PetAnimationType::surprised, false);
    scheduler.advance(1 / 12.0 - 0.001);
    EXPECT_TRUE(animator.isPlaying());
    scheduler.advance(0.002);
    EXPECT_FALSE(animator.isPlaying()) << "a single frame ends after one interval";
}

TEST_F(SpriteAnimatorTest, ACompletionMayStartTheNextAnimation) {
    // The completion calls play() on the animator that is just finishing. The animator has to
    // settle its own state before it runs the callback, or it would overwrite the animation
    // started inside.
    animator.play(PetAnimationType::excited, false, std::nullopt,
                  [this] { animator.play(PetAnimationType::idle); });
    scheduler.advance(4 / 12.0 + 0.001);
    EXPECT_TRUE(animator.isPlaying());
    EXPECT_EQ(animator.currentAnimation(), PetAnimationType::idle);
    EXPECT_EQ(animator.currentFrame(), 0);
    // Idle began when the completion ran and needs 0.125 s for a frame, so its second frame shows
    // now. This proves that the new animation has a running timer of its own.
    scheduler.advance(0.126);
    EXPECT_EQ(animator.currentFrame(), 1);
}

TEST_F(SpriteAnimatorTest, AMissingSheetLeavesThePreviousAnimationStoppedAndRunsNoCompletion) {
    int completions = 0;
    // Six frames of dance are still under way after 0.2 s, so its completion is pending when the
    // missing sheet is asked for.
    animator.play(PetAnimationType::dance, std::nullopt, std::nullopt, [&] { ++completions; });
    scheduler.advance(0.2);
    const long long frame = animator.currentFrame();
    const QImage shown = animator.currentImage();
    // Cat_Cry has no strip. The call stops the dance all the same but leaves its name, frame and
    // image in place, so the cat freezes instead of vanishing. The dance did not reach its end,
    // and its completion is dropped.
    animator.play(PetAnimationType::cry);
    EXPECT_TRUE(log.contains("Failed to load animation: Cat_Cry", "SpriteAnimator"));
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(animator.currentAnimation(), PetAnimationType::dance);
    scheduler.advance(5);
    EXPECT_EQ(animator.currentFrame(), frame);
    EXPECT_EQ(animator.currentImage(), shown);
    EXPECT_EQ(completions, 0);
}

TEST(SpriteAnimation, RatesAlwaysShowAFraction) {
    EXPECT_EQ(spriteRateText(8), "8.0");
    EXPECT_EQ(spriteRateText(12.5), "12.5");
    EXPECT_EQ(spriteRateText(10), "10.0");
}

// The square drawn at 64 points on a white ground.
QImage drawnSprite(const SpriteAnimator& animator, std::optional<Color> tint) {
    QImage canvas(64, 64, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // A side of 64 centred on (32, 32) covers the whole canvas, so a test can read a pixel
    // anywhere without meeting the border.
    SpriteAnimationView{animator, 64, tint}.paint(painter, QPointF(32, 32));
    // Painting has to end before the image is handed out, as an image must not be copied or moved
    // from under an active painter.
    painter.end();
    return canvas;
}

TEST(SpriteAnimation, ThePlaceholderCatShowsUntilAFrameAndATintMultipliesIt) {
    platform::sim::ManualScheduler scheduler;
    FrameStrips strips;
    SpriteAnimator animator(scheduler, strips.loader);
    // Nothing has been played yet, so there is no frame and the placeholder is drawn. The checks
    // ask only for tendencies, a neutral corner darker than white and a reddish middle, and leave
    // its exact colours open.
    const QImage placeholder = drawnSprite(animator, std::nullopt);
    const QColor corner = placeholder.pixelColor(4, 4);
    EXPECT_LT(corner.red(), 255) << "a grey plate";
    EXPECT_EQ(corner.red(), corner.blue());
    const QColor face = placeholder.pixelColor(32, 40);
    EXPECT_GT(face.red(), face.blue() + 40) << "an orange cat in the middle";

    SpriteSheetLoader oneColour([](const std::string&) {
        QImage frame(32, 32, QImage::Format_ARGB32);
        frame.fill(QColor(200, 100, 50));
        return frame;
    });
    SpriteAnimator painted(scheduler, oneColour);
    painted.play(PetAnimationType::idle);
    EXPECT_EQ(drawnSprite(painted, std::nullopt).pixelColor(10, 50), QColor(200, 100, 50));
    // The tint multiplies channel by channel: (200, 100, 50) times (1, 0, 0) leaves (200, 0, 0),
    // and half the red turns 200 into 100 while green and blue stay.
    EXPECT_EQ(drawnSprite(painted, Color{1, 0, 0, 1}).pixelColor(10, 50), QColor(200, 0, 0));
    EXPECT_EQ(drawnSprite(painted, Color{0.5, 1, 1, 1}).pixelColor(10, 50), QColor(100, 100, 50));
}

// The cat.

class PetViewTest : public ::testing::Test {
  protected:
    // Showing the view is what starts idle, so each test of this fixture begins with an animation
    // running.
    PetViewTest() { view.show(); }
    // Runs the scheduler to the end of each animation in turn and lists what played.
    std::vector<PetAnimationType> playedFor(double seconds) {
        // The list opens with the animation on show at the call and grows only when the name
        // changes. A loop therefore counts once however many turns it makes, and an animation
        // shorter than the 0.01 s step could be missed.
        std::vector<PetAnimationType> played{view.animator().currentAnimation()};
        for (double t = 0; t < seconds; t += 0.01) {
            scheduler.advance(0.01);
            if (view.animator().currentAnimation() != played.back())
                played.push_back(view.animator().currentAnimation());
        }
        return played;
    }

    platform::sim::ManualScheduler scheduler;
    FrameStrips strips;
    platform::LogCapture log;
    PixiePawPetView view{48, scheduler, strips.loader};
};

TEST_F(PetViewTest, AppearingInMoodModeLoopsIdle) {
    EXPECT_FALSE(view.isDirectSpriteMode());
    EXPECT_EQ(view.animator().currentAnimation(), PetAnimationType::idle);
    EXPECT_TRUE(view.animator().shouldLoop());
    EXPECT_TRUE(log.contains("Playing animation: idle \u2192 [\"idle\"]", "PixiePawPetView"));
    // Idle from appearing is not recorded as a mood; only setAnimation() fills this in.
    EXPECT_FALSE(view.lastAnimation());
}

TEST_F(PetViewTest, MoodsPlayTheirSequencesOnceEachAndThenIdle) {
    // A mood maps to a sequence whose parts play once each, after which idle loops. Excited starts
    // within the call, so it is already the first entry of the list below.
    view.setAnimation(PetAnimation::eating);
    EXPECT_TRUE(
        log.contains("Playing animation: eating \u2192 [\"excited\", \"eating\"]", "PixiePawPetView"));
    EXPECT_EQ(playedFor(5),
              (std::vector{PetAnimationType::excited, PetAnimationType::eating, PetAnimationType::idle}));
    EXPECT_TRUE(view.animator().isPlaying());
    EXPECT_EQ(view.lastAnimation(), PetAnimation::eating);

    view.setAnimation(PetAnimation::tired);
    EXPECT_EQ(playedFor(5),
              (std::vector{PetAnimationType::sleepy, PetAnimationType::sleep, PetAnimationType::idle}))
        << "sleep plays once inside the sequence";

    // Sleep ended after one pass as the second part of tired. As the whole sequence of a mood it
    // keeps looping, so idle does not follow.
    view.setAnimation(PetAnimation::sleeping);
    EXPECT_EQ(playedFor(5), (std::vector{PetAnimationType::sleep})) << "on its own it loops";
}

TEST_F(PetViewTest, ADirectSpriteHoldsUntilTheSpriteReturnsToIdle) {
    // A direct sprite takes over from the moods. Dance ends by itself and the cat shows idle, but
    // the mode holds, and the next mood is ignored.
    view.setSpriteAnimation(PetAnimationType::dance);
    EXPECT_TRUE(view.isDirectSpriteMode());
    EXPECT_TRUE(log.contains("Entering direct sprite mode: dance", "PixiePawPetView"));
    EXPECT_EQ(playedFor(2), (std::vector{PetAnimationType::dance, PetAnimationType::idle}));
    view.setAnimation(PetAnimation::happy);
    EXPECT_TRUE(
        log.contains("Ignoring animation change to happy - in direct sprite mode", "PixiePawPetView"));
    EXPECT_EQ(view.animator().currentAnimation(), PetAnimationType::idle);
    EXPECT_TRUE(view.isDirectSpriteMode()) << "the end of the sprite keeps the mode";

    // Walk loops, so it is still playing after 3 s. Only setting the idle sprite leaves the mode;
    // a sprite that ran out and fell back to idle does not count.
    view.setSpriteAnimation(PetAnimationType::walk);
    EXPECT_EQ(playedFor(3), (std::vector{PetAnimationType::walk}));
    view.setSpriteAnimation(PetAnimationType::idle);
    EXPECT_FALSE(view.isDirectSpriteMode());
    EXPECT_TRUE(log.contains("Exiting direct sprite mode, returning to idle", "PixiePawPetView"));
    EXPECT_EQ(playedFor(1), (std::vector{PetAnimationType::idle})) << "the mood is not replayed";
}

// Hiding must stop the animator, or its timer would go on waking the program for a picture that
// cannot be seen. Showing the view starts it again.
TEST_F(PetViewTest, NothingTicksWhileHiddenAndTheMirrorIsImmediate) {
    view.setFlipped(true);
    EXPECT_TRUE(view.isFlipped());
    EXPECT_DOUBLE_EQ(view.hoverScale(), 1.0) << "turning is not animated";
    view.hide();
    EXPECT_FALSE(view.animator().isPlaying());
    view.show();
    EXPECT_TRUE(view.animator().isPlaying());
}

TEST(PetViewFrames, OnlyANewPicturePaintsAndItPaintsAsAFrameInsideTheDock) {
    // Idle holds its poses: greys 0 0 1 1 1 2 2 0, then around again.
    const std::vector<int> poses{0, 0, 1, 1, 1, 2, 2, 0};
    SpriteSheetLoader loader{[&](const std::string& name) {
        if (name != "Cat_Idle") return QImage();
        QImage strip(int(poses.size()) * 32, 32, QImage::Format_ARGB32);
        for (std::size_t k = 0; k < poses.size(); ++k)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    strip.setPixelColor(int(k) * 32 + x, y, QColor(poses[k] * 60, 0, 0));
        // Frames with the same pose number get the same pixels, so moving from one to the other
        // changes the frame number but not the picture.
        return strip;
    }};
    platform::sim::ManualScheduler scheduler;
    MagnificationStage stage;
    stage.resize(120, 120);
    // The stage is the parent and deletes the cat. It is declared after the scheduler and the
    // loader, so both are still there when the cat goes.
    auto* cat = new PixiePawPetView(48, scheduler, loader, &stage);
    cat->setGeometry(10, 10, 60, 60);
    testing::FramePaints counted(stage);
    cat->installEventFilter(&counted);
    stage.show();
    // Lets the first paints of the new window happen, so that reset() below can drop them from the
    // count.
    testing::spinFor(20);
    ASSERT_EQ(cat->animator().frameCount(), poses.size());
    counted.reset();

    // Two turns at 8 frames a second: the picture changes three times a turn.
    for (int tick = 0; tick < 16; ++tick) {
        scheduler.advance(1.0 / 8);
        // Delivers the repaint of this tick before the next one. Qt merges updates that are still
        // waiting, so without this several pictures could end in one paint.
        QApplication::processEvents();
    }
    // Sixteen ticks are two turns of eight frames. In each turn the picture changes at 0 to 1, 1
    // to 2 and 2 to 0, which makes 6 paints; the other ten ticks must paint nothing.
    EXPECT_EQ(cat->animator().currentFrame(), 0);
    EXPECT_EQ(counted.paints, 6);
    EXPECT_EQ(counted.asFrames, 6);
}

// The configuration.

PixiePawConfiguration petConfigurationFrom(Json object) {
    return decodeJsonText<PixiePawConfiguration>(object.dump());
}

TEST(PixiePawConfigurationJson, TheOlderWidthDecidesTheSizeOnlyWithoutASize) {
    const std::string id = Uuid::generate().toString();
    const PixiePawConfiguration bare = petConfigurationFrom({{"id", id}});
    EXPECT_EQ(bare.petName, "Whiskers");
    EXPECT_FALSE(bare.statsEnabled);
    EXPECT_EQ(bare.widgetSize, PixiePawWidgetSize::medium);
    // The widths below bracket the mapping: 1.25 is still regular, 1.5 and 2.0 are medium and 2.5
    // is large. A width of 0 gives regular, whereas no width at all gives medium as above.
    for (const auto& [width, size] :
         std::vector<std::pair<double, PixiePawWidgetSize>>{{1.0, PixiePawWidgetSize::regular},
                                                            {1.25, PixiePawWidgetSize::regular},
                                                            {1.5, PixiePawWidgetSize::medium},
                                                            {2.0, PixiePawWidgetSize::medium},
                                                            {2.5, PixiePawWidgetSize::large},
                                                            {0, PixiePawWidgetSize::regular}})
        EXPECT_EQ(petConfigurationFrom({{"id", id}, {"widthMultiplier", width}}).widgetSize, size) << width;
    // With both keys present the size wins, and the width is not even checked: "wide" passes here
    // but fails in the next test, where no size is given.
    EXPECT_EQ(
        petConfigurationFrom({{"id", id}, {"widgetSize", "large"}, {"widthMultiplier", 1.0}}).widgetSize,
        PixiePawWidgetSize::large);
    EXPECT_EQ(
        petConfigurationFrom({{"id", id}, {"widgetSize", "regular"}, {"widthMultiplier", "wide"}}).widgetSize,
        PixiePawWidgetSize::regular)
        << "not read when the size is there";

    // The skin and room keys are ignored whatever their type. The width is turned into a size on
    // reading, so the text written afterwards carries "large" and no width.
    const PixiePawConfiguration old = petConfigurationFrom({{"id", id},
                                                            {"petName", ""},
                                                            {"selectedSkin", 3},
                                                            {"selectedRoom", {{"a", 1}}},
                                                            {"widthMultiplier", 2.5}});
    EXPECT_EQ(old.petName, "");
    const Json written = Json::parse(writeJson(Coder<PixiePawConfiguration>::encode(old)));
    EXPECT_EQ(written, (Json{{"id", id}, {"petName", ""}, {"statsEnabled", false}, {"widgetSize", "large"}}));
    // Equality includes the id: two configurations with the same settings still differ.
    PixiePawConfiguration other = old;
    other.id = Uuid::generate();
    EXPECT_NE(other, old);
}

TEST(PixiePawConfigurationJson, ReadingFailsAndTheFactoryFallsBackToAFreshConfiguration) {
    const std::string id = Uuid::generate().toString();
    // Each text breaks one rule: the id is missing or null, or one value has a wrong type or an
    // unknown name.
    for (const Json& bad :
         {Json{{"petName", "Tom"}}, Json{{"id", nullptr}}, Json{{"id", id}, {"statsEnabled", "yes"}},
          Json{{"id", id}, {"widgetSize", "huge"}}, Json{{"id", id}, {"widthMultiplier", "wide"}}})
        EXPECT_THROW(petConfigurationFrom(bad), DecodeError) << bad.dump();

    WidgetRegistry registry;
    registerPetWidget(registry);
    const Uuid widgetId = Uuid::generate();
    const auto factory = registry.factory("com.wharfside.widget.pixiepaw");
    ASSERT_TRUE(factory);
    // One unreadable size spoils the whole configuration: the valid name "Tom" is lost too, and a
    // new configuration id is made. The widget's own id is passed separately and survives.
    const AnyDockWidget widget = (*factory)(
        widgetId, bytesFromString(Json{{"id", id}, {"petName", "Tom"}, {"widgetSize", "huge"}}.dump()));
    EXPECT_EQ(widget.id(), widgetId);
    const auto configuration = std::any_cast<PixiePawConfiguration>(widget.configuration());
    EXPECT_NE(configuration.id.toString(), id);
    EXPECT_EQ(configuration.petName, "Whiskers");
    EXPECT_EQ(configuration.widgetSize, PixiePawWidgetSize::medium);
    const Json blank = registry.automationTemplate("com.wharfside.widget.pixiepaw");
    EXPECT_EQ(blank["widgetSize"], "medium");
}

// The widget on a pet of its own.

class PetWidgetWorld : public ::testing::Test {
  protected:
    PixiePawDataSource& make() {
        source = std::make_unique<PixiePawDataSource>(
            PixiePawDataSource::Collaborators{&defaults, &scheduler, &clock, PetRandomSource::seeded(3)});
        return *source;
    }
    // Call this before make(), which reads the pet. The last interaction equals the clock's
    // starting date, so no time has passed and no decay can blur the numbers.
    void storeNeeds(int happiness, int hunger, int energy) {
        defaults.set(PixiePawDataSource::kPetKey, writeJson(Json{{"id", Uuid::generate().toString()},
                                                                 {"happiness", happiness},
                                                                 {"hunger", hunger},
                                                                 {"energy", energy},
                                                                 {"lastInteraction", 788918400.0}}));
    }
    std::vector<std::string> titles(const std::vector<WidgetMenuItem>& items) {
        std::vector<std::string> all;
        for (const auto& item : items) all.push_back(item.title);
        return all;
    }

    // The folder comes first because the defaults file lives in it. The data source is last and so
    // is destroyed before the defaults, scheduler and clock it points to.
    QTemporaryDir folder;
    platform::UserDefaults defaults{std::filesystem::path(folder.path().toStdString()) / "defaults.json"};
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{788918400.0}};
    FrameStrips strips;
    platform::LogCapture log;
    std::unique_ptr<PixiePawDataSource> source;
};

TEST_F(PetWidgetWorld, TheTileIsAsLongAsItsSizeInEitherOrientation) {
    PixiePawDataSource& pets = make();
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    dock.setIconSize(48);
    struct Case {
        PixiePawWidgetSize size;
        double length;
    };
    for (const DockOrientation orientation : {DockOrientation::horizontal, DockOrientation::vertical}) {
        dock.setOrientation(orientation);
        // Lengths for icons of 48: once, 1.75 times and 2.5 times the icon size. Only the side
        // along the dock grows; the other stays at 48.
        for (const Case c : {Case{PixiePawWidgetSize::regular, 48}, Case{PixiePawWidgetSize::medium, 84},
                             Case{PixiePawWidgetSize::large, 120}}) {
            PixiePawConfiguration configuration;
            configuration.widgetSize = c.size;
            const PixiePawWidget widget{Uuid::generate(), configuration};
            EXPECT_DOUBLE_EQ(widget.renderSize(48, orientation), c.length);
            PixiePawWidgetView view(widget, dock, pets, nullptr, scheduler, strips.loader);
            view.resize(view.sizeHint());
            const QRectF tile = view.tileRect();
            const bool across = orientation == DockOrientation::horizontal;
            EXPECT_DOUBLE_EQ(across ? tile.width() : tile.height(), c.length);
            EXPECT_DOUBLE_EQ(across ? tile.height() : tile.width(), 48);
            // The cat takes nine tenths of the icon, 48 * 0.9 = 43.2, whatever the length of the
            // tile. Its centre lies a tenth of that, 4.32, to the right of the tile's centre, in a
            // vertical dock as well.
            EXPECT_DOUBLE_EQ(view.petView()->catSize(), 43.2);
            EXPECT_NEAR(view.catCentre().x() - tile.center().x(), 4.32, 1e-9);
            EXPECT_DOUBLE_EQ(view.catCentre().y(), tile.center().y());
        }
    }
}

TEST_F(PetWidgetWorld, TheViewFollowsTheSharedMoodAndSprite) {
    PixiePawDataSource& pets = make();
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    PixiePawWidgetView view(PixiePawWidget{Uuid::generate(), {}}, dock, pets, nullptr, scheduler,
                            strips.loader);
    view.show();
    EXPECT_TRUE(log.contains("onAppear", "PixiePawWidgetView"));
    pets.feedAction();
    // The action sets the sprite together with the mood, so the view shows the single eating
    // sprite in direct mode and not the excited-then-eating sequence that a mood alone would play.
    EXPECT_EQ(view.petView()->animator().currentAnimation(), petSpriteAnimation(PetAnimation::eating));
    EXPECT_TRUE(view.petView()->isDirectSpriteMode());
    // Moving the scheduler alone is enough, since the return to idle is a timer. It lies before
    // 1.9 s.
    scheduler.advance(1.9);
    EXPECT_FALSE(view.petView()->isDirectSpriteMode()) << "the mood's end returns the sprite to idle";
    EXPECT_EQ(view.petView()->animator().currentAnimation(), PetAnimationType::idle);
    // Walk loops, so it would still be running at the end if hiding did not stop it.
    pets.playSpriteAnimation(PetAnimationType::walk, true);
    EXPECT_TRUE(view.petView()->isDirectSpriteMode());
    view.hide();
    EXPECT_TRUE(log.contains("onDisappear", "PixiePawWidgetView"));
    EXPECT_FALSE(view.petView()->animator().isPlaying());
}

TEST_F(PetWidgetWorld, AppearingGivesThePetItsNameAndModeAndATapPetsIt) {
    storeNeeds(40, 40, 40);
    PixiePawDataSource& pets = make();
    PixiePawConfiguration configuration;
    configuration.petName = "Tom";
    configuration.statsEnabled = true;
    // Appearing hands the name and the stats mode from the configuration to the shared pet and
    // starts the decay timer. As the first switch of the mode it keeps the stored 40s, which is
    // why the tap below ends at 40 + 10.
    PixiePawWidget{Uuid::generate(), configuration}.appearOn(pets);
    EXPECT_EQ(pets.pet().name, "Tom");
    EXPECT_TRUE(pets.statsEnabled());
    EXPECT_TRUE(pets.isDecayRunning());
    PixiePawWidget::tapOn(pets);
    EXPECT_EQ(pets.pet().happiness, 50);
    EXPECT_EQ(pets.currentAnimation(), PetAnimation::happy);
    EXPECT_TRUE(log.contains("Playing animation: happy", "PixiePaw"));
}

TEST_F(PetWidgetWorld, TheMenuFeedsAndPlaysAndInStatsModeShowsTheNeedsAndTheMood) {
    PixiePawDataSource& pets = make();
    auto items = petMenuItems(pets);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Feed Whiskers", "Play with Whiskers"}));
    EXPECT_EQ(items[0].symbol, "fork.knife");
    // Performing an item acts on the data source at once. With stats off the mood changes but
    // energy stays at its default.
    items[1].perform();
    EXPECT_EQ(pets.currentAnimation(), PetAnimation::playing);
    EXPECT_EQ(pets.pet().energy, 80) << "stats off: nothing changes";

    pets.updateStatsMode(true);
    // The list is built from the needs at the time of the call, so it is fetched again after the
    // switch. Empty titles are the separators.
    items = petMenuItems(pets);
    EXPECT_EQ(titles(items),
              (std::vector<std::string>{"Feed Whiskers", "Play with Whiskers", "", "Happiness: 70%",
                                        "Hunger: 70%", "Energy: 80%", "", "Mood: Happy"}));
    // The rows showing needs and mood only inform and cannot be chosen.
    EXPECT_FALSE(items[3].enabled);
    EXPECT_FALSE(items[7].enabled);
    EXPECT_EQ(items[7].symbol, Color::systemColor("green")->hexString().substr(0, 7));
    items[0].perform();
    EXPECT_EQ(pets.pet().hunger, 100);

    struct Case {
        int happiness, hunger, energy;
        const char* word;
        const char* colour;
    };
    // The rows fit a word chosen by the average of the three needs. 70, 70 and 69 average 69.7 and
    // are not rounded up to Happy; 40 still counts as Content, and 39.7 needs attention.
    for (const Case c : {Case{70, 70, 80, "Happy", "green"}, Case{70, 70, 69, "Content", "yellow"},
                         Case{40, 40, 40, "Content", "yellow"}, Case{40, 40, 39, "Needs attention", "red"}}) {
        const PixiePawMoodWord mood = pixiePawMoodWord(c.happiness, c.hunger, c.energy);
        EXPECT_EQ(mood.word, c.word);
        EXPECT_EQ(mood.colorName, c.colour);
    }
}

TEST_F(PetWidgetWorld, StoredNeedsOfAnySizeAreShownAndJudgedOnTheirScale) {
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // The extreme values fit the stored integer type, so they are readable and then held to the
    // range: 100, 100 and 0, with an average of 66.7, hence Content.
    defaults.set(PixiePawDataSource::kPetKey, writeJson(Json{{"id", Uuid::generate().toString()},
                                                             {"happiness", most},
                                                             {"hunger", most},
                                                             {"energy", least},
                                                             {"lastInteraction", 788918400.0}}));
    PixiePawDataSource& pets = make();
    pets.updateStatsMode(true);
    const auto items = petMenuItems(pets);
    EXPECT_EQ(titles(items),
              (std::vector<std::string>{"Feed Whiskers", "Play with Whiskers", "", "Happiness: 100%",
                                        "Hunger: 100%", "Energy: 0%", "", "Mood: Content"}));
    // Past what a stored integer can hold, the pet is unreadable and starts again.
    defaults.set(PixiePawDataSource::kPetKey, R"({"id":")" + Uuid::generate().toString() +
                                                  R"(","happiness":1e300,"hunger":70,"energy":80})");
    // An unreadable pet does not stop the data source from starting; it falls back to the default,
    // whose happiness is 70. make() finishes the new data source before it drops the old one.
    EXPECT_EQ(make().pet().happiness, 70);
    struct Case {
        long long happiness, hunger, energy;
        const char* word;
    };
    // Each need is held to 0..100 before the average is taken. Otherwise three largest integers
    // would overflow the sum, and 150, 150 and -20 would average 93.3 and read as Happy instead of
    // Content at 66.7.
    for (const Case c : {Case{most, most, most, "Happy"}, Case{least, least, least, "Needs attention"},
                         Case{150, 150, -20, "Content"}}) {
        EXPECT_EQ(pixiePawMoodWord(c.happiness, c.hunger, c.energy).word, c.word) << c.happiness;
    }
}

TEST_F(PetWidgetWorld, TheAssistantPlaysWithTheShownPetOnly) {
    // The call names a widget, but the action goes to the current data source. So the same call
    // fails before one is made, works while it exists and fails again after the reset.
    const WidgetRuntimeCall feed{
        "feed", {}, Uuid::generate(), AnyDockWidget(PixiePawWidget{Uuid::generate(), {}})};
    WidgetRuntimeCall dance = feed;
    dance.action = "dance";
    EXPECT_THROW(petRuntimeAction(feed), MCPHostError) << "no pet yet";
    PixiePawDataSource& pets = make();
    const bridge::JSONValue fed = petRuntimeAction(feed);
    EXPECT_EQ(*fed["completed"]->stringValue(), "feed");
    EXPECT_EQ(pets.currentAnimation(), PetAnimation::eating);
    // The needs as the feeding left them.
    EXPECT_EQ(*fed["happiness"]->numberValue(), pets.pet().happiness);
    EXPECT_EQ(*fed["hunger"]->numberValue(), pets.pet().hunger);
    EXPECT_EQ(*fed["energy"]->numberValue(), pets.pet().energy);
    // An action outside the known ones is an error even while a pet is shown.
    EXPECT_THROW(petRuntimeAction(dance), MCPHostError);
    source.reset();
    EXPECT_THROW(petRuntimeAction(feed), MCPHostError);
}

// The settings page.

TEST(PixiePawSettings, EachEditWritesOnceAndReportsTheWholeConfiguration) {
    PixiePawConfiguration held;
    std::vector<PixiePawConfiguration> reported;
    // The page reads through the first function and writes through the second, so held plays the
    // part of the stored configuration. The last function is told after an edit.
    PixiePawConfigView page({[&] { return held; }, [&](const PixiePawConfiguration& c) { held = c; }},
                            [&](const PixiePawConfiguration& c) { reported.push_back(c); });
    EXPECT_TRUE(page.sizeCard(PixiePawWidgetSize::medium)->isSelected());
    EXPECT_FALSE(page.sizeCard(PixiePawWidgetSize::large)->isSelected());
    EXPECT_TRUE(page.simplePetCard()->isSelected());
    EXPECT_FALSE(page.statsModeCard()->isSelected());
    EXPECT_EQ(page.nameField()->text(), "Whiskers");
    EXPECT_EQ(page.nameField()->placeholderText(), "Enter pet name");
    EXPECT_EQ(page.sizeCard(PixiePawWidgetSize::large)->name(), "Large");

    page.sizeCard(PixiePawWidgetSize::large)->click();
    EXPECT_EQ(held.widgetSize, PixiePawWidgetSize::large);
    EXPECT_TRUE(page.sizeCard(PixiePawWidgetSize::large)->isSelected());
    // A second click on the selected card changes nothing in held but is reported again, which
    // accounts for the fourth report: large, large, stats, name.
    page.sizeCard(PixiePawWidgetSize::large)->click();
    page.statsModeCard()->click();
    EXPECT_TRUE(held.statsEnabled);
    EXPECT_TRUE(page.statsModeCard()->isSelected());
    // Clearing the field counts as one edit. An empty name is kept as it is and not replaced by
    // the default.
    page.nameField()->clear();
    EXPECT_EQ(held.petName, "");
    ASSERT_EQ(reported.size(), 4u) << "the selected card reports again";
    EXPECT_EQ(reported.back(), held);

    // The row for the settings page exists only after this registration. find() yields an optional
    // index into rows(), hence the ASSERT before it is dereferenced.
    registerPetWidgetViews();
    const auto row = WidgetConfigFamilies::shared().find("com.wharfside.widget.pixiepaw");
    ASSERT_TRUE(row);
    EXPECT_EQ(WidgetConfigFamilies::shared().rows()[*row].liveChange, LiveChangeKind::storing);
}

}  // namespace
}  // namespace wharfside
