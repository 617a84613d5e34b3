#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include "../desktop/DesktopTestSupport.h"
#include "../dock/DockViewTestSupport.h"
#include "../support/PooledThreads.h"
#include "DockOnXTest.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/CollapseControls.h"
#include "dock/views/ContentView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DisplayScreenResolving.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11Pointer.h"

namespace wharfside {
namespace {

using testing::pointerReaches;
using testing::runTool;
using testing::spinFor;
using testing::spinUntil;
using testing::XServerTest;

const QColor kIconColours[] = {QColor(220, 40, 40), QColor(40, 60, 230), QColor(40, 200, 60)};

// A bar of three 48-point icons, each a participant whose artwork is a solid square; the middle one's
// element is `middle` when given.
QWidget* threeIconBar(DockItemsModel& items, DockState& state, QWidget* middle = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(state.iconSpacing()));
    for (std::size_t i = 0; i < items.elements().size(); ++i) {
        auto* element = i == 1 && middle ? middle : new QWidget;
        element->setFixedSize(48, 48);
        auto* artwork = new MagnificationArtwork(
            [colour = kIconColours[i % 3]](QPainter& p, const QRectF& r) { p.fillRect(r, colour); }, element);
        artwork->setGeometry(0, 0, 48, 48);
        layout->addWidget(
            magnificationParticipant(element, QString::fromStdString(items.elements()[i].id().toString()),
                                     DockMagnificationRole::icon));
    }
    return new HorizontalDockLayout(state, items, false, Qt::AlignCenter, row);
}

// A plain window that counts the presses it gets.
class ClickTarget final : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class DockCanvasOnX : public testing::CanvasDockOnXTest {
  protected:
    // A floating dock of three icons whose window is exactly its bar, 162 × 60 at (800, 100); its
    // content is a plain bar of coloured squares unless the test gives the dock's own root view.
    void makeDock(DockCanvasController::ContentFactory content = {},
                  const std::function<void(DockState&)>& configure = {}) {
        DockStateServices services;
        services.screens = resolver_.get();
        state_ = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock",
                                             services);
        state_->setIconSize(48);
        state_->setIconSpacing(4);
        state_->setCollapseMode(CollapseMode::none);
        state_->setMagnification({true, 1.5, 96, true});
        if (configure) configure(*state_);
        window_ = CustomWindow::create(Rect(800, 100, 162, 60), state_, factory_, context_);
        std::vector<DockElement> elements;
        for (const char* name : {"red", "blue", "green"})
            elements.emplace_back(DockItem(name, "/tmp/app.desktop", DockItemType::application));
        items_ = std::make_shared<DockItemsModel>(std::move(elements), window_);
        window_->setBaseFrame(Rect(800, 100, 162, 60));
        window_->show();
        if (!content)
            content = [](DockItemsModel& items, DockState& state, CustomWindow&) {
                return threeIconBar(items, state);
            };
        canvas_ = DockCanvasController::create(window_, *items_, factory_, pointer_, std::move(content));
        window_->setCanvasController(canvas_);
        canvas_->syncVisibility();
    }

    static void pointAt(int x, int y) {
        runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
    }
};

TEST_F(DockCanvasOnX, ThePointerMovingAlongTheDockMagnifiesTheIconsUnderIt) {
    makeDock();
    // The window's top edge is at 1080 - 160 = 920 on the server; the icons' centres at y 950.
    const std::string blue = items_->elements()[1].id().toString();
    const std::string green = items_->elements()[2].id().toString();
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));

    // The middle icon's centre line, at 881, lies between two pixels: the pointer on the pixel right
    // of it is half a pixel off the centre.
    pointAt(800 + 5 + 52 + 24, 950);
    ASSERT_TRUE(spinUntil(
        [&] {
            return !canvas_->root()->isAnimating() &&
                   canvas_->root()->paintedPose().scales.valueOr(blue, 1) > 1.49;
        },
        3000));
    const auto& painted = canvas_->root()->paintedPose();
    EXPECT_NEAR(painted.scales.valueOr(blue, 1), 1.5, 1e-4);
    EXPECT_LT(painted.scales.valueOr(green, 1), 1.5);
    EXPECT_GT(painted.offsets.valueOr(green, 0), 0);  // pushed to the right

    // On screen the middle icon now reaches above the dock window into the canvas's margin.
    spinFor(150);
    const QImage shot = testing::grabScreen();
    QTemporaryDir dir;
    shot.save(dir.filePath("magnified.png"));
    EXPECT_EQ(QColor(shot.pixel(881, 910)), kIconColours[1])
        << "screenshot " << dir.filePath("magnified.png").toStdString();
    EXPECT_EQ(QColor(shot.pixel(881, 950)), kIconColours[1]);

    // Further along, the last icon is the largest.
    pointAt(800 + 5 + 104 + 24, 950);
    ASSERT_TRUE(
        spinUntil([&] { return canvas_->root()->paintedPose().scales.valueOr(green, 1) > 1.49; }, 3000));
    EXPECT_LT(canvas_->root()->paintedPose().scales.valueOr(blue, 1), 1.5);

    // Away from the dock everything returns to rest.
    pointAt(200, 200);
    ASSERT_TRUE(spinUntil(
        [&] {
            return !canvas_->root()->paintedPose().isEngaged() ||
                   canvas_->root()->paintedPose().scales.valueOr(green, 1) == 1;
        },
        3000));
    EXPECT_FALSE(canvas_->magnification().pose().isEngaged());
}

// The pointer moves far more often than the screen shows frames (here a motion event every few
// milliseconds): along a magnifying dock the canvas is drawn and shaped at most once a frame, the
// newest pose each time, and without Qt's painting pool.
TEST_F(DockCanvasOnX, ASweepAlongAMagnifyingDockIsDrawnAtMostOnceAFrameOnThePaintingThread) {
    makeDock();
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    pointAt(800 + 10, 950);
    ASSERT_TRUE(spinUntil(
        [&] { return canvas_->root()->paintedPose().isEngaged() && !canvas_->root()->isAnimating(); }, 3000));
    spinFor(100);
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->waitForDone();
    ASSERT_TRUE(testing::waitForPooledThreads(0));
    struct Paints final : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    QWidget* canvas = canvas_->canvas().window().widget();
    canvas->installEventFilter(&paints);
    const int shapes = canvas_->shapeUpdates();
    const int renders = canvas_->outlineRenders();

    // Back and forth along the bar, 2 ms between moves.
    QStringList moves;
    for (int i = 0; i < 160; ++i) {
        const int step = i % 80 < 40 ? i % 40 : 40 - i % 40;
        moves << "mousemove" << QString::number(805 + step * 4) << "950"
              << "sleep"
              << "0.002";
    }
    QElapsedTimer sweeping;
    sweeping.start();
    testing::runServing("xdotool", moves);
    spinFor(60);
    const double seconds = double(sweeping.elapsed()) / 1000;
    canvas->removeEventFilter(&paints);
    const int frames = int(seconds * 60) + 3;
    EXPECT_GT(paints.count, 3) << "the sweep was drawn";
    EXPECT_LE(paints.count, frames) << paints.count << " paints in " << seconds << " s";
    EXPECT_LE(canvas_->shapeUpdates() - shapes, frames);
    EXPECT_GT(canvas_->shapeUpdates(), shapes) << "the windows followed the grown icons";
    EXPECT_EQ(canvas_->outlineRenders(), renders) << "the outline was read from the frames, not drawn again";
    EXPECT_EQ(canvas_->root()->paintedPose(), canvas_->magnification().pose()) << "the newest pose";
    EXPECT_EQ(testing::pooledThreadCount(), 0) << "no fill went to Qt's pool";
    pool->setExpiryTimeout(30000);
}

TEST_F(DockCanvasOnX, ClicksOutsideTheMagnifiedDockReachTheWindowBelow) {
    ClickTarget below;
    below.setGeometry(600, 780, 600, 280);
    below.show();
    ASSERT_TRUE(spinUntil([&] { return below.isVisible(); }, 2000));
    spinFor(100);
    makeDock();
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    const Rect canvasFrame = canvas_->canvas().window().frame();
    ASSERT_GT(canvasFrame.width(), 162);  // the canvas reaches past the dock window

    // In the canvas's margin, left of the dock and above it: not on the magnified dock.
    const int x = 800 - 60, y = 900;
    ASSERT_LT(canvasFrame.minX(), x);
    pointAt(x, y);
    ASSERT_TRUE(spinUntil([&] { return canvas_->canvas().ignoresMouseEvents(); }, 2000));
    ASSERT_TRUE(pointerReaches(below.winId()));
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return below.presses == 1; }, 2000));

    // Over the dock the canvas takes the pointer.
    pointAt(881, 950);
    EXPECT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
    EXPECT_TRUE(pointerReaches(canvas_->canvas().window().widget()->winId()));
    runTool("xdotool", {"click", "1"});
    spinFor(100);
    EXPECT_EQ(below.presses, 1);
}

TEST_F(DockCanvasOnX, AClickThatLandsOnTheDockWindowLeavesTheContentAboveIt) {
    makeDock();
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    int clicks = 0;
    auto& center = platform::NotificationCenter::shared();
    platform::ObserverRegistration ended(
        center, center.addObserver(DockNotifications::dockDragEnded, [&](const auto&) { ++clicks; }));

    // Moved and clicked in one go, before the canvas takes the pointer: the click goes to the dock
    // window below it, which the window manager raises. On a busy machine the canvas can still
    // take the pointer between the move and the click; then the pointer leaves and it goes again.
    for (int attempt = 0; attempt < 5 && clicks == 0; ++attempt) {
        pointAt(200, 200);
        ASSERT_TRUE(spinUntil([&] { return canvas_->canvas().ignoresMouseEvents(); }, 2000));
        runTool("xdotool", {"mousemove", "881", "950", "click", "1"});
        spinUntil([&] { return clicks > 0; }, 1000);
    }
    ASSERT_EQ(clicks, 1) << "the click reached the dock window";
    spinFor(200);

    const auto id = [](platform::DockWindow& w) {
        return "0x" + QString::number(static_cast<platform::X11DockWindow&>(w).windowId(), 16).toStdString();
    };
    const std::string stacking = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const auto dockAt = stacking.find(id(window_->platformWindow()));
    const auto canvasAt = stacking.find(id(canvas_->canvas().window()));
    ASSERT_NE(dockAt, std::string::npos) << stacking;
    ASSERT_NE(canvasAt, std::string::npos) << stacking;
    EXPECT_GT(canvasAt, dockAt) << "the canvas stays above the dock window: " << stacking;
    const QImage shot = testing::grabScreen();
    QTemporaryDir dir;
    shot.save(dir.filePath("clicked.png"));
    EXPECT_EQ(QColor(shot.pixel(881, 950)), kIconColours[1])
        << "the icons still show: " << dir.filePath("clicked.png").toStdString();
}

TEST_F(DockCanvasOnX, APressThatComesWithThePointerReachesTheElementUnderIt) {
    ClickTarget* middle = nullptr;
    makeDock([&middle](DockItemsModel& items, DockState& state, CustomWindow&) {
        middle = new ClickTarget;
        return threeIconBar(items, state, middle);
    });
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    // Moved from far away and pressed in one go, before any crossing is handled: the press reaches
    // the dock window beneath the canvas, which hands it to the element under it. Every time.
    for (int round = 1; round <= 3; ++round) {
        pointAt(200, 200);
        ASSERT_TRUE(spinUntil([&] { return canvas_->canvas().ignoresMouseEvents(); }, 2000));
        runTool("xdotool", {"mousemove", "881", "950", "click", "1"});
        ASSERT_TRUE(spinUntil([&] { return middle->presses == round; }, 2000)) << "round " << round;
    }
    spinFor(100);
    EXPECT_EQ(middle->presses, 3);
}

TEST_F(DockCanvasOnX, ADesktopWidgetDockRestsWithItsContentBehindOtherWindows) {
    ClickTarget other;
    other.setGeometry(700, 850, 400, 200);
    other.show();
    ASSERT_TRUE(spinUntil([&] { return other.isVisible(); }, 2000));
    spinFor(100);
    const auto id = [](std::uint32_t w) { return "0x" + QString::number(w, 16).toStdString(); };
    // Behind other windows, with the content just above the dock window.
    makeDock();
    state_->setActAsDesktopWidget(true);
    window_->updateWindowLevel();
    spinFor(300);
    const std::string stacking = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const auto dockAt =
        stacking.find(id(static_cast<platform::X11DockWindow&>(window_->platformWindow()).windowId()));
    const auto canvasAt =
        stacking.find(id(static_cast<platform::X11DockWindow&>(canvas_->canvas().window()).windowId()));
    const auto otherAt = stacking.find(id(static_cast<std::uint32_t>(other.winId())));
    ASSERT_NE(dockAt, std::string::npos) << stacking;
    ASSERT_NE(canvasAt, std::string::npos) << stacking;
    EXPECT_LT(dockAt, canvasAt) << stacking;
    EXPECT_LT(canvasAt, otherAt) << stacking;
}

TEST_F(DockCanvasOnX, DraggingAnIconAlongTheDockReordersItAndSavesTheOrder) {
    context_.services = DockServices::standard(nullptr);
    DockServices& services = context_.services;
    testing::ScriptedAlerts alerts;  // a removal would be asked here, and refused
    services.alerts = &alerts;
    makeDock(ContentView::canvasContent());
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() >= 3; }, 3000));
    spinFor(300);  // the window takes the size its root view measures
    // Where each icon rests on the server's screen (top-left origin).
    const auto onScreen = [&](std::size_t index) {
        const std::string id = items_->elements()[index].id().toString();
        const Rect frame = window_->frame();
        for (const auto& node : canvas_->magnification().nodes())
            if (node.id == id)
                return QPoint(int(frame.minX() + node.frame.midX()),
                              int(1080 - frame.maxY() + node.frame.midY()));
        ADD_FAILURE() << "no participant for element " << index;
        return QPoint();
    };
    const QPoint red = onScreen(0), green = onScreen(2);
    const Point dockOrigin = window_->frame().origin;

    pointAt(red.x(), red.y());
    ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
    QWidget* canvasWidget = canvas_->canvas().window().widget();
    ASSERT_TRUE(pointerReaches(canvasWidget->winId())) << "the press would move the dock window instead";
    runTool("xdotool", {"mousedown", "1"});
    spinFor(50);
    for (int x = red.x(); x <= green.x() + 10; x += 8) {
        pointAt(x, red.y());
        spinFor(15);
    }
    runTool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(spinUntil([&] { return delegate_.flushedSaves == 1; }, 3000));

    std::vector<std::string> order;
    for (const auto& element : items_->elements()) order.push_back(element.item()->name);
    EXPECT_EQ(order, (std::vector<std::string>{"blue", "green", "red"}));
    EXPECT_FALSE(state_->isReordering());
    EXPECT_TRUE(alerts.shown.empty()) << "released over the dock, nothing is offered for removal";
    EXPECT_EQ(window_->frame().origin, dockOrigin);  // the dock itself stayed
}

TEST_F(DockCanvasOnX, ADockDraggedByItsHandleSnapsToAScreenEdgeOnlyWithinTheSnapDistance) {
    context_.services = DockServices::standard(nullptr);
    makeDock(ContentView::canvasContent(), [](DockState& s) { s.setShowDragIcon(true); });
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& node : canvas_->magnification().nodes())
                if (node.id == "dragHandle") return true;
            return false;
        },
        3000));
    spinFor(300);  // the window takes the size its root view measures
    const Rect start = window_->frame();
    QPoint handle;
    for (const auto& node : canvas_->magnification().nodes())
        if (node.id == "dragHandle")
            handle =
                QPoint(int(start.minX() + node.frame.midX()), int(1080 - start.maxY() + node.frame.midY()));

    // The move begins once the pointer has left its press point, and the dock follows the pointer
    // from the press on. Drags it left in small steps until the dock's left end would be `gap`
    // points from the screen's left edge.
    const int moveStart = handle.x() - 2;
    int pointerX = handle.x();
    const auto dragLeftTo = [&](double gap) {
        const int target = handle.x() - int(start.minX() - gap);
        while (pointerX > target) {
            pointerX = std::max(target, pointerX - 24);
            pointAt(pointerX, handle.y());
            spinFor(15);
        }
        spinFor(50);
    };
    pointAt(handle.x(), handle.y());
    ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
    ASSERT_TRUE(pointerReaches(canvas_->canvas().window().widget()->winId()));
    runTool("xdotool", {"mousedown", "1"});
    spinFor(50);
    pointerX = moveStart;
    pointAt(pointerX, handle.y());
    ASSERT_TRUE(spinUntil([&] { return state_->isDraggingWindow(); }, 2000));
    dragLeftTo(40);
    EXPECT_TRUE(state_->isDraggingWindow());
    EXPECT_EQ(window_->frame().origin, (Point{40, start.minY()})) << "40 points away it follows the pointer";
    dragLeftTo(25);
    EXPECT_EQ(window_->frame().origin, (Point{0, start.minY()})) << "closer than 40 points it snaps";
    runTool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(spinUntil([&] { return !state_->isDraggingWindow(); }, 3000));

    EXPECT_EQ(window_->frame(), Rect(Point{0, start.minY()}, start.size));
    ASSERT_EQ(delegate_.dragAssignments.size(), 1u);
    EXPECT_TRUE(delegate_.dragAssignments[0].second) << "the delegate is asked to snap too";
    EXPECT_EQ(delegate_.scheduledSaves, std::vector<bool>{true});
    // The X server has the window at the left edge.
    const QString id =
        QString::number(static_cast<platform::X11DockWindow&>(window_->platformWindow()).windowId());
    std::string info;
    EXPECT_TRUE(spinUntil(
        [&] {
            info = runTool("xwininfo", {"-id", id});
            return testing::contains(info, "Absolute upper-left X:  0\n");
        },
        2000))
        << info;
}

// The bar's plate colour, which nothing else on screen has.
const QColor kPlateColour(26, 153, 230);

bool isPlate(QColor c) {
    return std::abs(c.red() - kPlateColour.red()) <= 12 && std::abs(c.green() - kPlateColour.green()) <= 12 &&
           std::abs(c.blue() - kPlateColour.blue()) <= 12;
}

// A window of one colour that fills its whole frame.
class ColourWindow final : public QWidget {
  public:
    explicit ColourWindow(QColor colour) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
};

bool isWhite(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// The plate's extent on the screen, as the pixels of its colour show it.
QRect plateBounds(const QImage& shot) {
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isPlate(QColor(shot.pixel(x, y)))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class ShapedDockOnX : public DockCanvasOnX {
  protected:
    void TearDown() override {
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished(3000);
        }
        DockCanvasOnX::TearDown();
    }

    // An opaque plate of its own colour with rounded corners, over a white window that reaches well
    // past the canvas; the pointer away.
    void showOverWhite() {
        white_.setGeometry(500, 700, 900, 380);
        white_.show();
        ASSERT_TRUE(spinUntil([&] { return white_.isVisible(); }, 2000));
        spinFor(100);
        makeDock({}, [](DockState& s) {
            s.setBlurEnabled(false);
            s.setBorderEnabled(false);
            s.setBackgroundOpacity(1);
            s.setBackgroundColor({kPlateColour.redF(), kPlateColour.greenF(), kPlateColour.blueF(), 1});
        });
        pointAt(200, 200);
        ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    }

    QImage shotOfDockArea() {
        spinFor(200);
        return testing::grabScreen(500, 700, 900, 380);
    }

    // The white window shows around the plate, right up to its rounded corners: just inside the
    // corner of the plate's bounding box, beside and above the dock in the canvas's margins.
    void expectWhiteAroundThePlate(const QImage& shot, const std::string& when) {
        QTemporaryDir dir;
        const QString file = dir.filePath("dock.png");
        shot.save(file);
        const QRect plate = plateBounds(shot);
        ASSERT_FALSE(plate.isEmpty()) << when << ": no plate on screen " << file.toStdString();
        EXPECT_GE(plate.width(), 150) << when << " " << file.toStdString();
        EXPECT_TRUE(isWhite(shot.pixel(plate.left() + 1, plate.top() + 1)))
            << when << ": outside the rounded corner " << file.toStdString();
        EXPECT_TRUE(isWhite(shot.pixel(plate.right() - 1, plate.top() + 1)))
            << when << " " << file.toStdString();
        // A row, not a pixel: a falling flake may cover any one pixel of the plate.
        int plateColumns = 0;
        const int from = plate.left() + plate.width() / 4, to = plate.right() - plate.width() / 4;
        for (int x = from; x <= to; ++x) plateColumns += isPlate(shot.pixel(x, plate.top() + 2)) ? 1 : 0;
        EXPECT_GE(plateColumns * 4, (to - from + 1) * 3)
            << when << ": above the icons " << file.toStdString();
        EXPECT_TRUE(isWhite(shot.pixel(plate.left() - 40, plate.center().y())))
            << when << ": left of the dock, in the canvas " << file.toStdString();
        EXPECT_TRUE(isWhite(shot.pixel(plate.center().x(), plate.top() - 30)))
            << when << ": above the dock, in the canvas " << file.toStdString();
        // The screenshot stays for a look when something failed.
        dir.setAutoRemove(!HasFailure());
    }

    ColourWindow white_{Qt::white};
    QProcess compositor_;
};

TEST_F(ShapedDockOnX, WithoutACompositingManagerTheWindowBelowShowsAroundThePaintedDock) {
    showOverWhite();
    ASSERT_TRUE(canvas_->isShaped()) << "openbox alone composites nothing";
    EXPECT_TRUE(spinUntil([&] { return !canvas_->isPolling(); }, 2000)) << "the pointer is away: no polling";
    expectWhiteAroundThePlate(shotOfDockArea(), "at rest");

    // Magnified, the grown icons are drawn above the bar, and the rest of the margin stays clear.
    pointAt(800 + 5 + 52 + 24, 950);
    ASSERT_TRUE(spinUntil(
        [&] {
            return !canvas_->root()->isAnimating() && canvas_->root()->paintedPose().scales.valueOr(
                                                          items_->elements()[1].id().toString(), 1) > 1.49;
        },
        3000));
    const QImage magnified = shotOfDockArea();
    EXPECT_EQ(QColor(magnified.pixel(881 - 500, 910 - 700)), kIconColours[1])
        << "the grown icon above the bar";
    EXPECT_TRUE(isWhite(magnified.pixel(800 - 40 - 500, 905 - 700))) << "the margin beside it";
}

TEST_F(ShapedDockOnX, ACompositingManagerStartingAndStoppingSwitchesTheDockBetweenTranslucentAndShaped) {
    if (QStandardPaths::findExecutable("xcompmgr").isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed: the switch to a compositing manager is not tried";
    showOverWhite();
    ASSERT_TRUE(canvas_->isShaped());

    compositor_.start("xcompmgr", {});
    ASSERT_TRUE(compositor_.waitForStarted(3000));
    ASSERT_TRUE(spinUntil([&] { return !canvas_->isShaped(); }, 5000))
        << "the compositing manager went unseen";
    EXPECT_EQ(canvas_->canvas().window().visibleRegion(), std::nullopt);
    EXPECT_EQ(window_->platformWindow().visibleRegion(), std::nullopt);
    // A half-clear plate is blended with the white window beneath.
    state_->setBackgroundOpacity(0.5);
    spinFor(300);
    const QImage blended = shotOfDockArea();
    QTemporaryDir dir;
    blended.save(dir.filePath("composited.png"));
    const QPoint middle(881 - 500, 922 - 700);  // above the middle icon
    const QColor c(blended.pixel(middle));
    EXPECT_NEAR(c.red(), (kPlateColour.red() + 255) / 2, 20) << dir.filePath("composited.png").toStdString();
    EXPECT_NEAR(c.green(), (kPlateColour.green() + 255) / 2, 20);
    EXPECT_TRUE(isWhite(blended.pixel(800 - 40 - 500, 950 - 700))) << "the canvas's margin is clear";
    dir.setAutoRemove(!HasFailure());

    compositor_.kill();
    compositor_.waitForFinished(3000);
    ASSERT_TRUE(spinUntil([&] { return canvas_->isShaped(); }, 5000)) << "the end of compositing went unseen";
    state_->setBackgroundOpacity(1);
    expectWhiteAroundThePlate(shotOfDockArea(), "after the compositing manager stopped");
}

TEST_F(ShapedDockOnX, SnowFallsInsideTheShapeWithoutReshapingTheWindows) {
    showOverWhite();
    ASSERT_TRUE(canvas_->isShaped());
    auto* bar = canvas_->root()->findChild<DockStackLayout*>();
    ASSERT_TRUE(bar);
    state_->setSnowEffectEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return bar->isEffectTimerRunning(); }, 2000));
    spinFor(1500);  // the first flakes are on their way down
    const int shapes = canvas_->shapeUpdates();
    const QImage first = shotOfDockArea();
    spinFor(300);
    const QImage second = shotOfDockArea();
    const QRect plate = plateBounds(first);
    ASSERT_FALSE(plate.isEmpty());
    EXPECT_NE(first.copy(plate), second.copy(plate)) << "the snow moves";
    EXPECT_EQ(canvas_->shapeUpdates(), shapes) << "frames of snow move nothing of the outline";
    expectWhiteAroundThePlate(second, "while it snows");

    // A change of the bar itself still reshapes the windows, from a drawing that leaves the snow out.
    const int renders = canvas_->outlineRenders();
    state_->setBackgroundOpacity(1);
    EXPECT_TRUE(spinUntil([&] { return canvas_->shapeUpdates() > shapes; }, 2000));
    EXPECT_GT(canvas_->outlineRenders(), renders);
}

// A view in the dock that paints a square of the middle icon's colour in its top-left corner.
class GrowingSquare final : public QWidget {
  public:
    void setSide(int side) {
        side_ = side;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, side_, side_, kIconColours[1]); }

  private:
    int side_ = 12;
};

// On a clear plate the windows are shaped to the pixels painted: a view that grows is shown whole,
// and only its own part of the canvas is drawn again for the outline, not the icons beside it.
TEST_F(ShapedDockOnX, AViewGrowingOnAClearPlateIsShownWholeAndOnlyItsPartIsDrawnAgain) {
    white_.setGeometry(500, 700, 900, 380);
    white_.show();
    ASSERT_TRUE(spinUntil([&] { return white_.isVisible(); }, 2000));
    spinFor(100);
    int othersPainted = 0;
    GrowingSquare* square = nullptr;
    makeDock(
        [&](DockItemsModel& items, DockState& state, CustomWindow&) -> QWidget* {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(int(state.iconSpacing()));
            for (std::size_t i = 0; i < items.elements().size(); ++i) {
                QWidget* element = i == 1 ? (square = new GrowingSquare) : new QWidget;
                element->setFixedSize(48, 48);
                if (i != 1) {
                    auto* artwork = new MagnificationArtwork(
                        [&othersPainted, colour = kIconColours[i]](QPainter& p, const QRectF& r) {
                            ++othersPainted;
                            p.fillRect(r, colour);
                        },
                        element);
                    artwork->setGeometry(0, 0, 48, 48);
                }
                layout->addWidget(magnificationParticipant(
                    element, QString::fromStdString(items.elements()[i].id().toString()),
                    DockMagnificationRole::icon));
            }
            return new HorizontalDockLayout(state, items, false, Qt::AlignCenter, row);
        },
        [](DockState& s) {
            s.setBlurEnabled(false);
            s.setBorderEnabled(false);
            s.setBackgroundOpacity(0);
        });
    pointAt(200, 200);
    ASSERT_TRUE(spinUntil([&] { return canvas_->magnification().nodes().size() == 3; }, 3000));
    ASSERT_TRUE(canvas_->isShaped());
    ASSERT_TRUE(square);
    spinFor(300);
    const auto shown = [&](QPoint at) {
        spinFor(200);
        return QColor(testing::grabScreen(at.x(), at.y(), 1, 1).pixel(0, 0));
    };
    const QPoint grown = square->mapToGlobal(QPoint(30, 30));
    EXPECT_EQ(shown(square->mapToGlobal(QPoint(5, 5))), kIconColours[1]);
    EXPECT_TRUE(isWhite(shown(grown))) << "the clear plate shows the window beneath";

    const int painted = othersPainted;
    const int shapes = canvas_->shapeUpdates();
    square->setSide(40);
    EXPECT_EQ(shown(grown), kIconColours[1]) << "what the view grew into is shown";
    EXPECT_GT(canvas_->shapeUpdates(), shapes);
    EXPECT_EQ(othersPainted, painted) << "the icons beside it were drawn again";
}

// Triggers the item at the end of a path through the open quick menu, as a click on it would.
bool chooseFromOpenMenu(const QStringList& path) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QMenu* root = menu;
    for (int i = 0; menu && i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path[i]) found = action;
        if (!found || !found->isEnabled()) break;
        if (i + 1 < path.size()) {
            menu = found->menu();
            continue;
        }
        root->close();
        found->trigger();
        return true;
    }
    if (root) root->close();
    return false;
}

TEST_F(DockCanvasOnX, EveryRebuildOfTheBarLeavesOnePlateOnScreen) {
    context_.services = DockServices::standard(nullptr);
    platform::QtClipboard systemClipboard;
    DockSettingsClipboard clipboard(systemClipboard, context_.settings());
    context_.settings().setClipboard(&clipboard);
    struct Uninstall {
        DockSettingsService& service;
        ~Uninstall() { service.setClipboard(nullptr); }
    } uninstall{context_.settings()};
    makeDock(ContentView::canvasContent(), [](DockState& s) {
        s.setShowDragIcon(true);
        s.setCollapseMode(CollapseMode::leftToRight);
        s.setBlurEnabled(false);
        s.setBorderEnabled(false);
        s.setBackgroundOpacity(1);
        s.setBackgroundColor({kPlateColour.redF(), kPlateColour.greenF(), kPlateColour.blueF(), 1});
    });
    delegate_.primaryWindows = {window_};
    delegate_.models[state_->id()] = items_;
    auto* view = qobject_cast<ContentView*>(canvas_->root()->content());
    ASSERT_TRUE(view);
    const Uuid id = state_->id();
    QWidget* canvasWidget = canvas_->canvas().window().widget();

    // After each step: the bar at rest, everything on the canvas painted, and on screen plate colour
    // only inside the dock window, covering much of it.
    const auto checkOnePlate = [&](const std::string& step) {
        spinUntil([&] { return !state_->isAnimatingCollapse(); }, 3000);
        pointAt(200, 200);
        spinUntil([&] { return !canvas_->root()->paintedPose().isEngaged(); }, 3000);
        spinFor(900);  // the collapse spring and the resting resize
        EXPECT_FALSE(canvasWidget->grab().isNull()) << step;
        spinFor(100);
        const QImage shot = testing::grabScreen();
        const QRect dock = window_->platformWindow().widget()->geometry();
        int inside = 0, outside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (isPlate(shot.pixelColor(x, y))) ++(dock.contains(x, y) ? inside : outside);
        QTemporaryDir dir;
        dir.setAutoRemove(outside == 0);
        shot.save(dir.filePath("plate.png"));
        EXPECT_EQ(outside, 0) << step << ": plate drawn outside the dock window "
                              << dir.filePath("plate.png").toStdString();
        EXPECT_GT(inside, dock.width() * dock.height() / 4) << step;
    };
    const auto clickCollapseButton = [&] {
        const auto center = [&] {
            const QWidget* button = view->collapseButton();
            return button->mapToGlobal(button->rect().center());
        };
        pointAt(center().x(), center().y());
        ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
        ASSERT_TRUE(spinUntil([&] { return !canvas_->root()->isAnimating(); }, 2000));
        pointAt(center().x(), center().y());  // where magnification moved it
        ASSERT_TRUE(pointerReaches(canvasWidget->winId()));
        const bool collapsed = state_->isCollapsed();
        runTool("xdotool", {"click", "1"});
        ASSERT_TRUE(spinUntil([&] { return state_->isCollapsed() != collapsed; }, 3000));
    };
    const auto fromQuickMenu = [&](const QStringList& path) {
        // A right click on the bar's edge, beside the elements: on the side they grow from, which the
        // icons magnified by the pointer there do not cover.
        const QRect dock = window_->platformWindow().widget()->geometry();
        const UnitPoint anchor = canvas_->magnification().growth.anchor;
        const QPoint at =
            state_->orientation() == DockOrientation::horizontal
                ? QPoint(dock.center().x(), anchor.y > 0.5 ? dock.bottom() - 2 : dock.top() + 2)
                : QPoint(anchor.x > 0.5 ? dock.right() - 2 : dock.left() + 2, dock.center().y());
        pointAt(at.x(), at.y());
        ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
        ASSERT_TRUE(pointerReaches(canvasWidget->winId()));
        runTool("xdotool", {"click", "3"});
        ASSERT_TRUE(spinUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        ASSERT_TRUE(chooseFromOpenMenu(path)) << path.join(" > ").toStdString();
        spinFor(300);
    };
    ASSERT_TRUE(
        spinUntil([&] { return view->stackLayout() && canvas_->magnification().nodes().size() >= 5; }, 3000));
    checkOnePlate("at rest");

    ASSERT_NO_FATAL_FAILURE(clickCollapseButton());
    checkOnePlate("collapsed");
    ASSERT_NO_FATAL_FAILURE(clickCollapseButton());
    checkOnePlate("expanded");

    for (const DockEdge edge : {DockEdge::left, DockEdge::top, DockEdge::right}) {
        const QString name = QString::fromStdString(displayName(edge));
        ASSERT_NO_FATAL_FAILURE(fromQuickMenu({"Position Mode", "Fixed", name}));
        ASSERT_TRUE(spinUntil([&] { return state_->pinnedEdge() == edge; }, 3000));
        checkOnePlate("fixed " + name.toStdString());
    }
    ASSERT_NO_FATAL_FAILURE(fromQuickMenu({"Position Mode", "Floating", "Horizontal"}));
    ASSERT_TRUE(spinUntil([&] { return state_->mode() == DockMode::floating; }, 3000));
    checkOnePlate("floating again");

    // Settings copied with the drag handle shown, pasted onto the dock without it.
    ASSERT_TRUE(clipboard.copy(id));
    context_.settings().setShowDragIcon(false, id);
    ASSERT_TRUE(spinUntil([&] { return !state_->showDragIcon(); }, 3000));
    checkOnePlate("without the drag handle");
    ASSERT_NO_FATAL_FAILURE(fromQuickMenu({"Paste Settings"}));
    ASSERT_TRUE(spinUntil([&] { return state_->showDragIcon(); }, 3000));
    checkOnePlate("pasted");

    context_.settings().setCollapseMode(CollapseMode::rightToLeft, id);
    ASSERT_TRUE(spinUntil([&] { return state_->collapseMode() == CollapseMode::rightToLeft; }, 3000));
    ASSERT_NO_FATAL_FAILURE(clickCollapseButton());
    checkOnePlate("collapsed to the right");
}

}  // namespace
}  // namespace wharfside
