#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>
#include <map>

#include "../support/Spin.h"
#include "MagnificationTestSupport.h"
#include "dock/magnification/MagnifiedViews.h"

namespace wharfside {
namespace {

using testing::MagnificationFixture;

MagnifiedPainter fill(QColor color) {
    return [color](QPainter& p, const QRectF& r) { p.fillRect(r, color); };
}

// A fixed-size element with its icon as artwork filling it.
QWidget* iconElement(MagnificationArtwork** artwork = nullptr) {
    auto* element = new QWidget;
    element->setFixedSize(64, 64);
    auto* art = new MagnificationArtwork(fill(Qt::blue), element);
    art->setGeometry(0, 0, 64, 64);
    if (artwork) *artwork = art;
    return element;
}

// A stage 300 × 150 whose content (the dock's resting bar, 200 × 64) sits at (20, 30), holding the
// given participants side by side.
struct StageFixture {
    explicit StageFixture(bool withModel = true) {
        stage.resize(300, 150);
        content = new QWidget(&stage);
        content->setGeometry(20, 30, 200, 64);
        row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->setAlignment(Qt::AlignLeft);
        stage.setContent(content);
        if (withModel) stage.setModel(dock.model.get());
        stage.setClock([this] { return now; });
        stage.onNodes = [this](const auto& n) { reported = n; };
    }
    MagnificationSlot* add(const QString& id, MagnificationArtwork** artwork = nullptr) {
        auto* slot = magnificationParticipant(iconElement(artwork), id, DockMagnificationRole::icon);
        row->addWidget(slot);
        return slot;
    }
    void sync() {
        row->activate();
        stage.syncNow();
    }
    // Three icons shown, posed without the spring: each pose placed is the model's.
    void showThreeUnsprung() {
        stage.setReduceMotion(true);
        add("a");
        add("b");
        add("c");
        sync();
        stage.show();
    }
    // The pointer at a point of the resting bar, then one tracking step.
    void pointAt(Point content) {
        dock.pointer.moveTo(dock.global(content));
        dock.model->trackPointer();
    }

    MagnificationFixture dock;
    MagnificationStage stage;
    QWidget* content;
    QHBoxLayout* row;
    double now = 100;
    std::vector<DockMagnificationNode> reported;
};

TEST(MagnifiedViewGeometry, ArtworkScalesAboutItsAnchorAndLifts) {
    // Bottom anchor, 48-point icons: 1.5 times as large, bottom edge in place, raised by 2.4.
    const auto r = magnified::artworkFrame({10, 6, 48, 48}, 1.5, 0, UnitPoint::bottom(), 48, true);
    testing::expectNear(r, {10 - 12, 6 - 24 - 2.4, 72, 72});
    EXPECT_NEAR(r.maxY(), 54 - 2.4, 1e-9);
    // A vertical dock shifts along y; at rest nothing moves.
    testing::expectNear(magnified::artworkFrame({0, 0, 48, 48}, 1, 7, UnitPoint::center(), 48, false),
                        {0, 7, 48, 48});
}

TEST(MagnifiedViewGeometry, RunningIndicatorEndsOnWholeDevicePixels) {
    struct Case {
        double shift, backingScale, drawnAt;
    };
    for (const Case& c : {Case{10.3, 2, 10.5}, Case{10.3, 1, 10}, Case{10.25, 2, 10.5},
                          Case{-10.25, 2, -10.5}, Case{10.3, 0.5, 10}}) {
        const Point correction = magnified::runningIndicatorCorrection({c.shift, 0}, c.backingScale);
        EXPECT_NEAR(c.shift + correction.x, c.drawnAt, 1e-9) << c.shift << " at " << c.backingScale;
        EXPECT_EQ(correction.y, 0);
    }
}

TEST(MagnifiedViewGeometry, SurfaceIsDrawnOverTheStretchedRow) {
    MagnificationFixture f;
    DockMagnification::Pose pose;
    pose.leading = -24;
    pose.trailing = 24;
    const ContentRect bar{5, 2, 400, 60};
    testing::expectNear(magnified::surfaceDrawFrame(bar, f.model->surfaceFrame({400, 60}, &pose)),
                        {-19, 2, 448, 60});
    pose.leading = 0;
    pose.trailing = 48;
    testing::expectNear(magnified::surfaceDrawFrame(bar, f.model->surfaceFrame({400, 60}, &pose)),
                        {5, 2, 448, 60});
    testing::expectNear(magnified::surfaceDrawFrame(bar, f.model->surfaceFrame({400, 60}, nullptr)), bar);
}

TEST(MagnifiedViews, WithoutAModelEverythingStaysInPlaceAndNothingIsReported) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    MagnificationArtwork* artwork = nullptr;
    auto* slot = magnificationParticipant(iconElement(&artwork), "item", DockMagnificationRole::icon);
    row->addWidget(slot);
    auto* surface = new MagnificationSurface(fill(Qt::gray), {120, 40});
    row->addWidget(surface);
    host.show();
    row->activate();
    EXPECT_FALSE(slot->isFloating());
    EXPECT_EQ(slot->content()->parentWidget(), slot);
    EXPECT_EQ(slot->content()->geometry(), slot->rect());
    EXPECT_FALSE(artwork->isMagnified());
    EXPECT_EQ(dockMagnification(artwork), nullptr);
    EXPECT_EQ(dockMagnificationID(artwork), "item");
    EXPECT_EQ(surface->size(), QSize(120, 40));
    EXPECT_FALSE(surface->testAttribute(Qt::WA_TransparentForMouseEvents));

    StageFixture noModel(false);
    noModel.add("a");
    noModel.sync();
    EXPECT_TRUE(noModel.reported.empty());
}

TEST(MagnifiedViews, ParticipantsReportRestingFramesWithTheirScope) {
    StageFixture f;
    f.add("a");
    auto* container = new QWidget;
    container->setFixedSize(64, 64);
    setDockMagnificationScope(container, "S");
    auto* inner = magnificationParticipant(iconElement(), "X", DockMagnificationRole::icon);
    inner->setParent(container);
    inner->setGeometry(0, 0, 64, 64);
    f.row->addWidget(magnificationParticipant(container, "S", DockMagnificationRole::container));
    f.sync();

    ASSERT_EQ(f.reported.size(), 3u);
    EXPECT_EQ(f.reported[0].id, "a");
    EXPECT_EQ(f.reported[0].frame, (ContentRect{0, 0, 64, 64}));
    EXPECT_EQ(f.reported[1].id, "S");
    EXPECT_EQ(f.reported[1].role, DockMagnificationRole::container);
    EXPECT_EQ(f.reported[2].id, "S/X");
    EXPECT_EQ(f.reported[2].frame, (ContentRect{64, 0, 64, 64}));
    EXPECT_EQ(f.dock.model->nodes().size(), 3u);
    EXPECT_EQ(dockMagnificationID(inner->content()), "S/X");
}

TEST(MagnifiedViews, ArtworkOutsideAnyParticipantIsNotScaled) {
    StageFixture f;
    auto* loose = new MagnificationArtwork(fill(Qt::red));
    loose->setFixedSize(64, 64);
    f.row->addWidget(loose);
    f.sync();
    EXPECT_FALSE(loose->isMagnified());
    EXPECT_EQ(f.stage.drawnFrame(loose), std::nullopt);
}

TEST(MagnifiedViews, ThePoseMovesParticipantsAndScalesArtworksBeyondTheBar) {
    StageFixture f;
    f.stage.setReduceMotion(true);
    MagnificationArtwork *left = nullptr, *middle = nullptr;
    auto* leftSlot = f.add("a", &left);
    f.add("b", &middle);
    f.add("c");
    f.sync();
    EXPECT_TRUE(leftSlot->isFloating());
    EXPECT_EQ(leftSlot->content()->geometry(), QRect(20, 30, 64, 64));  // at rest over its slot

    f.pointAt({96, 32});
    ASSERT_TRUE(f.stage.paintedPose().isEngaged());
    EXPECT_EQ(f.stage.paintedPose(), f.dock.model->pose());
    // The middle icon grows 1.5 times upwards out of the bar, into the stage's margin.
    const auto drawn = f.stage.drawnFrame(middle);
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->x(), 20 + 64 - 16, 1e-9);
    EXPECT_NEAR(drawn->y(), 30 - 32 - 3.2, 1e-9);
    EXPECT_NEAR(drawn->width(), 96, 1e-9);
    EXPECT_LT(drawn->y(), f.content->y());
    // Its neighbour moves 20 points to the left, artwork and participant alike.
    EXPECT_EQ(leftSlot->content()->x(), 20 - 20);
    EXPECT_NEAR(f.stage.drawnFrame(left)->x(), 20 - 20 - 64 * 0.125 * 0.5, 1e-9);
}

// A change inside an artwork (a live face's hands) paints its frame again, not the room the stage
// keeps around it for shadows and bounces; a change of the artwork itself paints all of it.
TEST(MagnifiedViews, AChangeInsideAnArtworkPaintsOnlyItsFrame) {
    StageFixture f;
    QRect painted;
    auto* element = new QWidget;
    element->setFixedSize(64, 64);
    auto* artwork = new MagnificationArtwork(
        [&](QPainter& p, const QRectF& r) {
            painted |= p.clipBoundingRect().toAlignedRect();
            p.fillRect(r, Qt::blue);
        },
        element);
    artwork->setGeometry(0, 0, 64, 64);
    artwork->setBleed(20);
    f.row->addWidget(magnificationParticipant(element, "face", DockMagnificationRole::icon));
    f.sync();
    f.stage.show();
    const auto paintedOnce = [&] {
        for (int i = 0; i < 100 && painted.isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QRect area = painted;
        painted = {};
        return area;
    };
    ASSERT_FALSE(paintedOnce().isEmpty()) << "the stage's first paint";
    const auto drawn = f.stage.drawnFrame(artwork);
    ASSERT_TRUE(drawn);

    artwork->redrawInside();
    const QRect inside = paintedOnce();
    EXPECT_EQ(inside.size(), drawn->toAlignedRect().size()) << "the icon's own frame";
    artwork->redraw();
    const QRect whole = paintedOnce();
    EXPECT_GE(whole.width(), drawn->width() + 2 * 20) << "with the room around it";
}

TEST(MagnifiedViews, TheSpringAnimatesArrivalAndDepartureButNotMovesAlongTheDock) {
    StageFixture f;
    f.add("a");
    f.add("b");
    f.add("c");
    f.sync();

    f.pointAt({96, 32});
    EXPECT_TRUE(f.stage.isAnimating());
    EXPECT_EQ(f.stage.paintedPose().scales.valueOr("b", 1), 1);  // starts from rest
    f.now += 0.05;
    f.stage.advanceAnimation();
    const double midway = f.stage.paintedPose().scales.valueOr("b", 1);
    EXPECT_GT(midway, 1);
    EXPECT_LT(midway, 1.5);
    f.now += 1;
    f.stage.advanceAnimation();
    EXPECT_FALSE(f.stage.isAnimating());
    EXPECT_EQ(f.stage.paintedPose(), f.dock.model->pose());

    f.now += 0.02;
    f.pointAt({60, 32});  // along the dock, a frame later: at once
    EXPECT_FALSE(f.stage.isAnimating());
    EXPECT_EQ(f.stage.paintedPose(), f.dock.model->pose());

    f.pointAt({60, 500});  // away: back to rest with the spring
    EXPECT_TRUE(f.stage.isAnimating());
    EXPECT_TRUE(f.stage.paintedPose().isEngaged());
    f.now += 1;
    f.stage.advanceAnimation();
    EXPECT_FALSE(f.stage.paintedPose().isEngaged());
}

TEST(MagnifiedViews, SurfacesStretchBehindTheContentAndLetThePointerThrough) {
    StageFixture f;
    f.stage.setReduceMotion(true);
    auto* surface = new MagnificationSurface(fill(Qt::gray), {200, 64}, f.content);
    surface->move(0, 0);
    surface->lower();
    f.add("a");
    f.add("b");
    f.add("c");
    f.sync();
    EXPECT_TRUE(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(f.stage.drawnFrame(surface), QRectF(20, 30, 200, 64));  // at rest: its resting frame

    f.pointAt({96, 32});
    const auto& pose = f.dock.model->pose();
    EXPECT_EQ(f.stage.drawnFrame(surface),
              QRectF(20 + pose.leading, 30, 200 + pose.trailing - pose.leading, 64));
    EXPECT_EQ(surface->size(), QSize(200, 64));  // the layout keeps the resting size
}

TEST(MagnifiedViews, SurfacesKeepTheirViewsOrderBehindTheContent) {
    // A bar's plate, then an effect drawn over it: the effect must not end up beneath the plate.
    StageFixture f;
    f.stage.setReduceMotion(true);
    auto* plate = new MagnificationSurface(fill(Qt::gray), {200, 64}, f.content);
    auto* effect = new MagnificationSurface(fill(Qt::red), {200, 64}, f.content);
    plate->move(0, 0);
    effect->move(0, 0);
    f.add("a");
    f.sync();
    const QImage shown = f.stage.grab().toImage();
    EXPECT_EQ(shown.pixelColor(170, 60), QColor(Qt::red)) << "the later surface is drawn above";
}

TEST(MagnifiedViews, RunningIndicatorsFollowTheirItemOnWholePixels) {
    StageFixture f;
    f.stage.setReduceMotion(true);
    f.dock.window->snapshotValue.backingScaleFactor = 2;
    f.add("a");
    auto* element = new QWidget;
    element->setFixedSize(64, 64);
    auto* indicator = new MagnificationRunningIndicator(fill(Qt::white), element);
    indicator->setGeometry(28, 58, 8, 4);
    f.row->addWidget(magnificationParticipant(element, "b", DockMagnificationRole::icon));
    f.add("c");
    f.sync();
    f.pointAt({20, 32});
    const double shift = f.dock.model->pose().offsets.valueOr("b", 0);
    ASSERT_NE(shift, std::round(shift * 2) / 2);
    const auto drawn = f.stage.drawnFrame(indicator);
    ASSERT_TRUE(drawn);
    EXPECT_DOUBLE_EQ(drawn->x(), 20 + 64 + 28 + std::round(shift * 2) / 2);
    EXPECT_DOUBLE_EQ(drawn->y(), 30 + 58);
    EXPECT_EQ(drawn->size(), QSizeF(8, 4));
}

TEST(MagnifiedViews, TheNotchClipKeepsParticipantsInsideIt) {
    StageFixture f;
    auto* clip = new DockNotchClip(true);
    clip->setFixedSize(200, 64);
    auto* inside = new QHBoxLayout(clip);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* slot = magnificationParticipant(iconElement(), "a", DockMagnificationRole::icon);
    inside->addWidget(slot, 0, Qt::AlignLeft);
    f.row->addWidget(clip);
    inside->activate();
    f.sync();
    EXPECT_FALSE(slot->isFloating());
    ASSERT_EQ(f.reported.size(), 1u);  // still a participant for the hit tests

    clip->setClipping(false);
    f.stage.syncNow();
    EXPECT_TRUE(slot->isFloating());
}

// Counts the paint events its widgets receive.
struct PaintCounter : QObject {
    std::map<const QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
    int operator()(const QObject* widget) const {
        const auto found = paints.find(widget);
        return found == paints.end() ? 0 : found->second;
    }
};

// The pointer moves far more often than the screen shows frames: within a frame the stage places no
// newer pose and paints nothing new, and at the frame's end the newest pose is placed and painted once.
TEST(MagnifiedViews, APoseIsPlacedAndPaintedAtMostOnceAFrameTheNewestWinning) {
    StageFixture f;
    f.showThreeUnsprung();
    PaintCounter counter;
    f.stage.installEventFilter(&counter);
    testing::spinFor(30);

    f.pointAt({40, 32});
    const auto first = f.dock.model->pose();
    EXPECT_EQ(f.stage.paintedPose(), first) << "the first move after a rest is placed at once";
    testing::spinFor(30);
    ASSERT_FALSE(f.stage.isPoseWaiting());
    counter.paints.clear();
    // Four moves within the frame (the event loop does not run between them, as it does not between
    // motion events that arrive together).
    f.now += 0.004;
    for (double x : {60.0, 80.0, 100.0, 120.0}) {
        f.pointAt({x, 32});
        f.now += 0.002;
        EXPECT_EQ(f.stage.paintedPose(), first) << "within the frame, at " << x;
    }
    EXPECT_TRUE(f.stage.isPoseWaiting());
    const auto newest = f.dock.model->pose();
    ASSERT_NE(newest, first);
    ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isPoseWaiting(); }));
    EXPECT_EQ(f.stage.paintedPose(), newest) << "the frame ends with the newest pose";
    testing::spinFor(30);
    EXPECT_EQ(counter(&f.stage), 1) << "painted once for the four moves";

    f.now += 0.5;
    f.pointAt({60, 32});
    EXPECT_EQ(f.stage.paintedPose(), f.dock.model->pose()) << "a move long after the last is placed at once";
}

// Motion at about the screen's rate arrives a little before or after a frame's end: a move in the
// frame's last quarter is placed at once rather than after a wait of a millisecond or two, one sooner
// waits for the frame's end.
TEST(MagnifiedViews, AMoveNearAFramesEndIsPlacedAtOnceOneSoonerWaits) {
    StageFixture f;
    f.showThreeUnsprung();
    testing::spinFor(30);
    const struct {
        double after;
        bool atOnce;
    } cases[] = {{0.002, false}, {0.012, false}, {0.0128, true}, {0.0160, true}, {0.0175, true}};
    for (const auto& c : cases) {
        f.now += 0.5;
        f.pointAt({40, 32});
        ASSERT_FALSE(f.stage.isPoseWaiting()) << c.after;
        f.now += c.after;
        f.pointAt({120, 32});
        const auto newest = f.dock.model->pose();
        EXPECT_EQ(f.stage.paintedPose() == newest, c.atOnce) << "a move " << c.after << " s after the last";
        EXPECT_EQ(f.stage.isPoseWaiting(), !c.atOnce) << c.after;
        ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isPoseWaiting(); }));
        EXPECT_EQ(f.stage.paintedPose(), newest) << c.after;
    }
}

// While the pose follows the pointer, a thing it moves or grows by less than a quarter of a device
// pixel is not drawn anew (a magnified icon is drawn anew at nearly every frame); once the pose rests,
// everything is drawn where it is exactly.
TEST(MagnifiedViews, WhatThePoseMovesByLessThanAQuarterPixelIsDrawnAnewOnceThePoseRests) {
    StageFixture f;
    f.stage.setReduceMotion(true);
    f.stage.setPoseRestDelay(60 * 1000);
    std::map<std::string, int> drawn;
    for (const char* id : {"a", "b", "c"}) {
        auto* element = new QWidget;
        element->setFixedSize(64, 64);
        auto* artwork = new MagnificationArtwork(
            [&drawn, id](QPainter& p, const QRectF& r) {
                ++drawn[id];
                p.fillRect(r, Qt::blue);
            },
            element);
        artwork->setGeometry(0, 0, 64, 64);
        artwork->setPaintedInOnePass(true);
        f.row->addWidget(magnificationParticipant(element, id, DockMagnificationRole::icon));
    }
    f.sync();
    f.stage.show();
    f.pointAt({96, 32});
    testing::spinFor(30);
    f.stage.settle();
    testing::spinFor(30);
    ASSERT_GT(drawn["b"], 0);

    const std::map<std::string, int> before = drawn;
    f.now += 0.02;
    f.pointAt({96.01, 32});
    testing::spinFor(30);
    EXPECT_EQ(drawn, before) << "nothing moved by a quarter of a pixel";
    EXPECT_TRUE(f.stage.isSettling());

    f.stage.settle();
    testing::spinFor(30);
    EXPECT_FALSE(f.stage.isSettling());
    int drawnAnew = 0;
    for (const auto& [id, count] : drawn) drawnAnew += count > before.at(id) ? 1 : 0;
    EXPECT_GE(drawnAnew, 1) << "at rest, what moved a little since it was drawn is drawn exactly";
    const std::map<std::string, int> rested = drawn;
    f.stage.settle();
    testing::spinFor(30);
    EXPECT_EQ(drawn, rested) << "and only once";

    f.now += 0.02;
    f.pointAt({140, 32});
    testing::spinFor(30);
    EXPECT_GT(drawn["c"], rested.at("c")) << "what moves visibly is drawn anew at once";
}

// A view that paints itself in one colour.
struct PlainView : QWidget {
    explicit PlainView(QColor color, QWidget* parent = nullptr) : QWidget(parent), color(color) {}
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }
    QColor color;
};

// Views that draw nothing of their own (the stage draws their artwork, a floated participant's slot
// is empty) get no paint event from the window's repaints; a view among them that paints, one shown
// later, and all of them once the stage draws nothing for them (no model) paint as before.
TEST(MagnifiedViews, ViewsThatDrawNothingTakeNoPartInRepaints) {
    StageFixture f;
    MagnificationArtwork* artwork = nullptr;
    auto* blankSlot = f.add("blank", &artwork);
    QWidget* blank = blankSlot->content();
    setDrawsNothingItself(blank);
    auto* badge = new PlainView(Qt::red, blank);
    badge->setGeometry(48, 0, 16, 16);
    badge->hide();
    auto* painting = new PlainView(Qt::green);
    painting->setFixedSize(64, 64);
    setDrawsNothingItself(painting);  // it says so, but paints a child
    auto* inner = new PlainView(Qt::green, painting);
    inner->setGeometry(0, 0, 64, 64);
    auto* paintingSlot = magnificationParticipant(painting, "painting", DockMagnificationRole::icon);
    f.row->addWidget(paintingSlot);
    f.sync();
    f.stage.show();
    PaintCounter counter;
    for (QObject* watched :
         std::initializer_list<QObject*>{blankSlot, blank, artwork, badge, paintingSlot, painting, inner})
        watched->installEventFilter(&counter);
    const auto repaint = [&] {
        QCoreApplication::processEvents();
        counter.paints.clear();
        f.stage.repaint();
    };

    repaint();
    EXPECT_EQ(counter(blankSlot) + counter(blank) + counter(artwork), 0);
    EXPECT_GE(counter(painting), 1);
    EXPECT_GE(counter(inner), 1);
    QImage shown = f.stage.grab().toImage();
    EXPECT_EQ(shown.pixelColor(20 + 32, 30 + 40), QColor(Qt::blue)) << "the stage draws the artwork";
    EXPECT_EQ(shown.pixelColor(20 + 64 + 32, 30 + 40), QColor(Qt::green));

    badge->show();
    repaint();
    EXPECT_GE(counter(badge), 1) << "shown later, it paints (under the artwork)";
    EXPECT_GE(counter(blank), 1);
    badge->hide();
    repaint();
    EXPECT_EQ(counter(blank), 0) << "blank again once it is hidden";

    f.stage.setModel(nullptr);
    f.sync();
    repaint();
    EXPECT_GE(counter(artwork), 1) << "without a model the artwork paints itself";
    EXPECT_EQ(f.stage.grab().toImage().pixelColor(20 + 32, 30 + 40), QColor(Qt::blue));
}

TEST(MagnifiedViews, RemovedParticipantsTakeTheirContentAlong) {
    StageFixture f;
    auto* slot = f.add("a");
    f.sync();
    QPointer<QWidget> content = slot->content();
    ASSERT_TRUE(slot->isFloating());
    delete slot;
    EXPECT_TRUE(content.isNull());
    f.stage.syncNow();
    EXPECT_TRUE(f.reported.empty());
}

}  // namespace
}  // namespace wharfside

namespace wharfside {
namespace {

// An element that keeps whether the pointer (or a drag) is over it by the entries and exits it is
// sent, as an item's view does for its tooltip, its previews and its drop target.
struct HoverElement : QWidget {
    HoverElement() { setAcceptDrops(true); }
    void enterEvent(QEnterEvent*) override { hovered = true; }
    void leaveEvent(QEvent*) override { hovered = false; }
    void dragEnterEvent(QDragEnterEvent* event) override {
        event->acceptProposedAction();
        hovered = true;
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { hovered = false; }
    void dropEvent(QDropEvent* event) override {
        event->acceptProposedAction();
        dropped = true;
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed = rect().contains(event->position().toPoint());
    }
    // A click, as an item's view counts one: released inside the view it was pressed on.
    void mouseReleaseEvent(QMouseEvent* event) override {
        clicked = pressed && rect().contains(event->position().toPoint());
    }
    bool hovered = false;
    bool dropped = false;
    bool pressed = false;
    bool clicked = false;
};

struct GlideCase {
    DockOrientation orientation;
    double maxScale;
    double from;  // where the glide starts along the bar, at rest
    double stop;  // where it stops
    bool dragging = false;
    UnitPoint anchor = UnitPoint::bottom();
};

// Five 64-point icons in a row (or a column) of a shown stage with wide margins for the growth.
struct GlideFixture {
    explicit GlideFixture(const GlideCase& glide)
        : dock(glide.orientation),
          horizontal(glide.orientation == DockOrientation::horizontal),
          dragging(glide.dragging) {
        data.setUrls({QUrl::fromLocalFile("/tmp/dropped")});
        dock.state->setMagnification({true, glide.maxScale, 96, true});
        dock.model->growth.anchor = glide.anchor;
        dock.window->snapshotValue.frame = horizontal ? Rect{100, 100, 320, 64} : Rect{100, 100, 64, 320};
        stage.resize(horizontal ? QSize(640, 400) : QSize(400, 640));
        auto* content = new QWidget(&stage);
        content->setGeometry(QRect(origin.toPoint(), horizontal ? QSize(320, 64) : QSize(64, 320)));
        auto* row = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (int i = 0; i < 5; ++i) {
            auto* element = new HoverElement;
            element->setFixedSize(64, 64);
            auto* artwork = new MagnificationArtwork(fill(Qt::blue), element);
            artwork->setGeometry(0, 0, 64, 64);
            artwork->setAttribute(Qt::WA_TransparentForMouseEvents);
            elements.push_back(element);
            artworks.push_back(artwork);
            row->addWidget(
                magnificationParticipant(element, QString::number(i), DockMagnificationRole::icon));
        }
        stage.setContent(content);
        stage.setModel(dock.model.get());
        stage.setClock([this] { return now; });
        row->activate();
        stage.syncNow();
        stage.show();
    }
    Point along(double at) const { return horizontal ? Point{at, 32} : Point{32, at}; }
    QPointF inStage(Point content) const { return origin + QPointF(content.x, content.y); }
    // The pointer moves over the window: the window hears it, then the model tracks it.
    void moveTo(double at, bool entering = false) { moveTo(along(at), entering); }
    void moveTo(Point content, bool entering = false) {
        const QPointF local = inStage(content);
        const QPointF global = stage.windowHandle()->mapToGlobal(local);
        if (dragging) {
            QDragMoveEvent move(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier,
                                entering ? QEvent::DragEnter : QEvent::DragMove);
            QCoreApplication::sendEvent(stage.windowHandle(), &move);
        } else if (entering) {
            QEnterEvent entry(local, local, global);
            QCoreApplication::sendEvent(stage.windowHandle(), &entry);
        } else {
            QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(stage.windowHandle(), &move);
        }
        dock.pointer.moveTo(dock.global(content));
        dock.model->trackPointer();
    }
    std::vector<int> hovered() const {
        std::vector<int> found;
        for (int i = 0; i < int(elements.size()); ++i)
            if (elements[i]->hovered) found.push_back(i);
        return found;
    }
    std::vector<int> drawnAt(QPointF point) const {
        std::vector<int> found;
        for (int i = 0; i < int(artworks.size()); ++i)
            if (const auto frame = stage.drawnFrame(artworks[i]); frame && frame->contains(point))
                found.push_back(i);
        return found;
    }

    testing::MagnificationFixture dock;
    bool horizontal;
    bool dragging;
    QMimeData data;
    QPointF origin{160, 160};
    MagnificationStage stage;
    std::vector<HoverElement*> elements;
    std::vector<MagnificationArtwork*> artworks;
    double now = 100;
};

// A quick glide of the pointer or of a drag (a move every 8 ms, faster than the frames the pose is placed at)
// that stops: once the pose is placed and rests, the element told it is hovered is the icon drawn under the
// pointer, though the pointer did not move again.
TEST(MagnifiedViews, AfterAQuickGlideStopsTheHoveredElementIsTheIconDrawnUnderThePointer) {
    const GlideCase cases[] = {
        {DockOrientation::horizontal, 2, 8, 30},
        {DockOrientation::horizontal, 2, 8, 100},
        {DockOrientation::horizontal, 2, 8, 160},
        {DockOrientation::horizontal, 2, 8, 230},
        {DockOrientation::horizontal, 2, 8, 290},
        {DockOrientation::horizontal, 2, 310, 20},
        {DockOrientation::horizontal, 2, 310, 90},
        {DockOrientation::horizontal, 2, 310, 160},
        {DockOrientation::horizontal, 2, 310, 220},
        {DockOrientation::horizontal, 2, 310, 280},
        {DockOrientation::vertical, 3, 8, 20},
        {DockOrientation::vertical, 3, 8, 90},
        {DockOrientation::vertical, 3, 8, 160},
        {DockOrientation::vertical, 3, 8, 220},
        {DockOrientation::vertical, 3, 8, 290},
        {DockOrientation::vertical, 3, 310, 30},
        {DockOrientation::vertical, 3, 310, 100},
        {DockOrientation::vertical, 3, 310, 160},
        {DockOrientation::vertical, 3, 310, 230},
        {DockOrientation::vertical, 3, 310, 280},
        // A drag held over the dock: its drop target.
        {DockOrientation::horizontal, 2, 8, 160, true},
        {DockOrientation::vertical, 3, 310, 100, true},
    };
    for (const auto& glide : cases) {
        const std::string name =
            (glide.orientation == DockOrientation::horizontal ? "horizontal " : "vertical ") +
            std::to_string(glide.from) + " to " + std::to_string(glide.stop) +
            (glide.dragging ? " dragging" : "");
        GlideFixture f(glide);
        f.moveTo(glide.from, true);
        f.moveTo(glide.from);
        ASSERT_TRUE(f.stage.paintedPose().isEngaged()) << name;
        // The arrival's spring ends before the glide.
        f.now += 1;
        ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isAnimating(); })) << name;
        f.stage.settle();
        for (int step = 1; step <= 12; ++step) {
            f.now += 0.008;
            f.moveTo(glide.from + (glide.stop - glide.from) * step / 12.0);
        }
        ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isPoseWaiting(); })) << name;
        ASSERT_EQ(f.stage.paintedPose(), f.dock.model->pose()) << name;
        const auto drawn = f.drawnAt(f.inStage(f.along(glide.stop)));
        ASSERT_EQ(drawn.size(), 1u) << name;
        ASSERT_TRUE(f.elements[drawn[0]]->geometry().contains(f.inStage(f.along(glide.stop)).toPoint()))
            << name;
        EXPECT_EQ(f.hovered(), drawn) << name;
    }
}

struct DrawnPointCase {
    DockOrientation orientation;
    double maxScale;
    UnitPoint anchor;
    double from;  // where the glide starts along the bar, at rest
    Point stop;   // where it stops, in the content space: on the part of a magnified icon past its view
};

// A glide that stops on the outer part of a magnified icon, past the view that keeps the icon's resting
// size (the top of a grown icon on a bottom dock, the part of an icon drawn wider than its slot): the
// icon drawn there is the element hovered, clicked, and dropped on, also once a press lets the pose go.
TEST(MagnifiedViews, ThePointerOnAnyPartOfAMagnifiedIconReachesThatIcon) {
    const DrawnPointCase cases[] = {
        // A bottom dock at 2x: above the resting bar, where only the grown icons are drawn.
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 8, {40, -30}},
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 8, {100, -50}},
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 310, {160, -60}},
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 310, {230, -20}},
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 8, {290, -40}},
        // ... and on the resting bar, where an icon drawn wider than its slot covers its neighbour's view.
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 8, {120, 20}},
        {DockOrientation::horizontal, 2, UnitPoint::bottom(), 310, {200, 40}},
        // A left dock at 3x, growing to the right past the resting bar.
        {DockOrientation::vertical, 3, UnitPoint::leading(), 8, {100, 30}},
        {DockOrientation::vertical, 3, UnitPoint::leading(), 8, {150, 100}},
        {DockOrientation::vertical, 3, UnitPoint::leading(), 310, {180, 160}},
        {DockOrientation::vertical, 3, UnitPoint::leading(), 310, {90, 225}},
        {DockOrientation::vertical, 3, UnitPoint::leading(), 8, {120, 290}},
        {DockOrientation::vertical, 3, UnitPoint::leading(), 310, {40, 120}},
        // A right dock at 3x, growing to the left.
        {DockOrientation::vertical, 3, UnitPoint::trailing(), 8, {-60, 100}},
        {DockOrientation::vertical, 3, UnitPoint::trailing(), 310, {-110, 220}},
    };
    for (const auto& point : cases) {
        const std::string name =
            (point.orientation == DockOrientation::horizontal ? "horizontal " : "vertical ") +
            std::to_string(point.maxScale) + "x, from " + std::to_string(point.from) + " to (" +
            std::to_string(point.stop.x) + ", " + std::to_string(point.stop.y) + ")";
        for (bool dragging : {false, true}) {
            GlideFixture f({point.orientation, point.maxScale, point.from, 0, dragging, point.anchor});
            f.moveTo(point.from, true);
            f.moveTo(point.from);
            f.now += 1;
            ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isAnimating(); })) << name;
            f.stage.settle();
            const Point start = f.along(point.from);
            for (int step = 1; step <= 12; ++step) {
                f.now += 0.008;
                f.moveTo({start.x + (point.stop.x - start.x) * step / 12.0,
                          start.y + (point.stop.y - start.y) * step / 12.0});
            }
            ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isPoseWaiting(); })) << name;
            f.stage.settle();
            const QPointF at = f.inStage(point.stop);
            const auto drawn = f.drawnAt(at);
            ASSERT_EQ(drawn.size(), 1u) << name;
            // The point lies past the view of the icon drawn there.
            ASSERT_FALSE(f.elements[drawn[0]]->geometry().contains(at.toPoint())) << name;
            EXPECT_EQ(f.hovered(), drawn) << name << (dragging ? " dragging" : "");
            if (dragging) {
                QDropEvent drop(at, Qt::CopyAction, &f.data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(f.stage.windowHandle(), &drop);
                EXPECT_TRUE(drop.isAccepted()) << name;
                EXPECT_TRUE(f.elements[drawn[0]]->dropped) << name;
                continue;
            }
            const QPointF global = f.stage.windowHandle()->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(f.stage.windowHandle(), &press);
            // The press lets the pose go: the icons shrink back under the held button.
            f.dock.pointer.setPressedButtons(1);
            f.dock.model->trackPointer();
            f.now += 1;
            ASSERT_TRUE(testing::spinUntil([&] { return !f.stage.isAnimating(); })) << name;
            ASSERT_FALSE(f.stage.paintedPose().isEngaged()) << name;
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(f.stage.windowHandle(), &release);
            for (int i = 0; i < int(f.elements.size()); ++i)
                EXPECT_EQ(f.elements[i]->clicked, i == drawn[0]) << name << ", element " << i;
        }
    }
}

// At rest (and on a dock that does not magnify) a point reaches the view under it, as it is.
TEST(MagnifiedViews, AtRestThePointerReachesTheViewUnderIt) {
    GlideFixture f({DockOrientation::horizontal, 2, 0, 0});
    f.dock.state->setMagnification({false, 2, 96, true});
    f.moveTo(10, true);
    for (double at : {10.0, 70.0, 160.0, 250.0, 310.0}) {
        f.moveTo(at);
        ASSERT_FALSE(f.stage.paintedPose().isEngaged());
        EXPECT_EQ(f.hovered(), std::vector<int>{int(at) / 64}) << at;
    }
    // Above the bar there is no element.
    f.moveTo({160, -30});
    EXPECT_TRUE(f.hovered().empty());
}

}  // namespace
}  // namespace wharfside
