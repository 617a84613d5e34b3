/*
 * Shows docks on a real X server, drives them with real pointer input and drags, and checks the
 * outcome in the model, in the views and in the pixels. Tests of plain drawing and of the running
 * dot put a content view into a simple window, while the drop and bounce tests use the real dock
 * window with its canvas. One test leaves the dock out and reads the pixels of a magnification
 * stage directly. Input, painting and process starts are asynchronous, so steps wait on a
 * condition while the event loop spins, with fixed pauses where only pixels can tell. Applications
 * started by a click are recorded by process id and killed in teardown.
 */
#include <signal.h>

#include <QBackingStore>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "../desktop/DesktopTestSupport.h"
#include "../desktop/DragFromAnotherApplication.h"
#include "../dock/DockViewTestSupport.h"
#include "../dock/MagnificationTestSupport.h"
#include "../support/FileNameBytes.h"
#include "DockOnXTest.h"
#include "TestPaths.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/RunningAppsTracker.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/ContentView.h"
#include "dock/views/EmptyDockPlate.h"
#include "dock/views/IconView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/FileIcons.h"
#include "platform/JsonCoding.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11Applications.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11Pointer.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::runTool;
using testing::spinFor;
using testing::spinUntil;
using testing::TempFolder;
using testing::writeText;
using testing::XServerTest;
namespace fs = std::filesystem;

// A dock shown in a plain borderless window: its state, model and root view.
struct ShownDock {
    // The icon size and collapse mode are set before the view is built and measured, so the size
    // hint already accounts for them. No layout manages the view, so window and view are both
    // resized to that hint by hand.
    ShownDock(std::vector<DockElement> elements, DockContext& context, QPoint position)
        : state(Uuid::generate(), DockOrientation::horizontal, Color{0.3, 0.3, 0.35, 1}, "Desktop Dock"),
          model(std::move(elements)) {
        state.setIconSize(64);
        state.setCollapseMode(CollapseMode::none);
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        view = new ContentView(model, state, context, &window);
        window.resize(view->sizeHint());
        view->resize(view->sizeHint());
        window.move(position);
        window.show();
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes first and takes its child view with it while the state and model the view was
    // built on still exist.
    DockState state;
    DockItemsModel model;
    QWidget window;
    ContentView* view = nullptr;
};

// The values go into the file as they are, without escaping, so they must not contain line breaks.
void writeEntry(const fs::path& file, const std::string& name, const std::string& icon,
                const std::string& exec) {
    writeText(file,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=" + icon + "\nExec=" + exec + "\n");
}

bool isBackground(QColor color) {
    // A little tolerance around black: (7, 7, 7) still counts as background, (8, 0, 0) as drawn.
    return color.red() < 8 && color.green() < 8 && color.blue() < 8;
}

// Pixels that differ from the black root window within the rectangle.
int drawnPixels(const QImage& screen, const QRect& area) {
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=: a box of height 64
    // at top 10 ends at row 73.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isBackground(screen.pixelColor(x, y))) ++count;
    return count;
}

class DockViewsDesktopTest : public XServerTest {};

TEST_F(DockViewsDesktopTest, ADockShowsItsIconsLabelsAndTheEmptyPlate) {
    TempFolder files;
    fs::create_directories(files / "apps");
    writeEntry(files / "apps" / "terminal.desktop", "Terminal", "utilities-terminal", "xterm");
    writeEntry(files / "apps" / "editor.desktop", "Editor", "accessories-text-editor", "true");
    writeEntry(files / "apps" / "calculator.desktop", "Calculator", "accessories-calculator", "true");
    fs::create_directories(files / "Applications");

    DockContext context;
    context.services = DockServices::standard(nullptr);
    DockServices& services = context.services;
    const auto app = [&](const std::string& id, const std::string& name) {
        return DockItem(name, (files / "apps" / (id + ".desktop")).string(), DockItemType::application, id);
    };
    DockItem folder("Applications", (files / "Applications").string(), DockItemType::folder);
    folder.alwaysDisplayName = true;
    // The icon is fetched here and stored in the item before the dock is built from it.
    folder.icon = services.icons->highResolutionIcon(folder.path);
    SpacerConfiguration half;
    half.sizePreset = SpacerSizePreset::half;
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), half});
    ShownDock dock({app("terminal", "Terminal"), app("editor", "Editor"), app("calculator", "Calculator"),
                    spacer, folder},
                   context, QPoint(400, 700));
    // The same x but 400 pixels higher up, so that both docks can be judged from one picture of
    // the screen.
    ShownDock empty({}, context, QPoint(400, 300));
    ASSERT_TRUE(spinUntil([&] { return dock.window.isVisible() && empty.window.isVisible(); }));
    // A window counts as visible as soon as it is shown, before its pixels are on the screen. The
    // pause lets both docks paint before the single grab that the checks below share.
    spinFor(600);

    const QImage screen = testing::grabScreen();
    // Keeps the picture for a person to look at when the variable names a folder; no check depends
    // on it.
    if (const QByteArray folderName = qgetenv("WHARFSIDE_SCREENSHOT_DIR"); !folderName.isEmpty())
        screen.save(QString::fromUtf8(folderName) + "/dock-views.png");

    // Every item shows its rendered icon where its view sits, the folder's label under its icon.
    for (const auto& item : dock.model.items()) {
        IconView* view = dock.view->itemView(item.id);
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->cachedDisplayIcon().isNull()) << item.name;
        const QRect box(view->mapToGlobal(QPoint(0, 0)), view->size());
        // At least a fifth of the box has to be drawn: for 64 x 64 pixels that is more than 819 of
        // 4096.
        EXPECT_GT(drawnPixels(screen, box), box.width() * box.height() / 5) << item.name;
    }
    IconView* folderView = dock.view->itemView(folder.id);
    // Twelve letters do not fit under the icon: nine remain, followed by the ellipsis.
    EXPECT_EQ(folderView->labelText(), "Applicati\u2026");
    // 44.8 is rounded to whole pixels, which gives 45.
    EXPECT_DOUBLE_EQ(folderView->displayIconSize(), 45.0) << "64 x 0.7 on the screen's 1x grid";
    // The strip begins two pixels below the 45 pixel icon and ends at 61, still inside the 64
    // pixel item.
    const QRect label(folderView->mapToGlobal(QPoint(0, 47)), QSize(64, 14));
    int white = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            if (screen.pixelColor(x, y).lightness() > 200) ++white;
    EXPECT_GT(white, 20) << "the label is drawn in white under the folder's icon";

    // The spacer leaves a gap between the applications and the folder.
    IconView* calculator = dock.view->itemView(dock.model.items()[2].id);
    // The distance runs from the calculator's right edge, x = 64 in its own coordinates, to the
    // folder's left edge. Both are mapped into the dock's view, so the window's place on the
    // screen drops out. A half spacer at icon size 64 has to give at least 32.
    EXPECT_GE(
        folderView->mapTo(dock.view, QPoint(0, 0)).x() - calculator->mapTo(dock.view, QPoint(64, 0)).x(), 32);

    // The empty dock shows the plate with its message and button.
    ASSERT_TRUE(empty.view->emptyPlate());
    const QRect plate(empty.view->emptyPlate()->mapToGlobal(QPoint(0, 0)), empty.view->emptyPlate()->size());
    EXPECT_GT(drawnPixels(screen, plate), plate.width() * plate.height() / 4);
}

TEST_F(DockViewsDesktopTest, AFrameOfTheBarKeepsWhatTheWindowPaintsUnderIt) {
    // A translucent window starts each repaint from clear pixels: a frame of what moves in the bar
    // lands on them as it is drawn, over anything the window paints under the stage, and what the
    // frame drew is what the bar shows when it is next repainted.
    for (const bool under : {false, true}) {
        SCOPED_TRACE(under ? "a fill under the stage" : "nothing under the stage");
        const QColor base = under ? QColor(Qt::red) : QColor(Qt::transparent);
        // A colour as it shows over what is under the bar.
        const auto over = [&](QColor color) {
            // One pixel is blended by the same kind of painter the window uses, so the expected
            // value follows Qt's own arithmetic. The half transparent gray stays at alpha 128 over
            // nothing; over red it becomes opaque, with red near 191 and green and blue near 64.
            QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
            one.fill(base);
            // The painter is a temporary that ends with this statement, so the drawing is finished
            // before the pixel is read.
            QPainter(&one).fillRect(0, 0, 1, 1, color);
            return one.pixelColor(0, 0);
        };
        testing::MagnificationFixture dock;
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(300, 150);
        if (under) {
            // Created before the stage, so it lies beneath it: a later sibling is stacked on top
            // of an earlier one.
            auto* below = new QWidget(&window);
            below->setGeometry(0, 0, 300, 150);
            below->setAutoFillBackground(true);
            QPalette red;
            red.setColor(QPalette::Window, base);
            below->setPalette(red);
        }
        auto* stage = new MagnificationStage(&window);
        stage->setGeometry(0, 0, 300, 150);
        auto* content = new QWidget(stage);
        // The content's offset of (20, 30) is what turns positions in the bar into the window
        // positions tested below: the bar covers x 20 to 220 and y 30 to 94.
        content->setGeometry(20, 30, 200, 64);
        stage->setContent(content);
        stage->setModel(dock.model.get());
        stage->setReduceMotion(true);
        QColor now(128, 128, 128, 128);
        // The painter reads the colour through a reference each time it runs. Changing the
        // variable repaints nothing by itself, so the colour of a pixel tells whether it was drawn
        // before or after the change.
        auto* bar = new MagnificationSurface([&](QPainter& p, const QRectF& r) { p.fillRect(r, now); },
                                             {200, 64}, content);
        bar->move(0, 0);
        stage->syncNow();
        window.show();
        ASSERT_TRUE(
            spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000));
        spinFor(100);
        // The window's own buffer is read instead of the screen because a screen grab would not
        // show the alpha. The cast yields null when the buffer is not a QImage, and the assertion
        // then ends the test. The pointer is used to the end of the pass, during which the window
        // keeps its size.
        auto* pixels = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
        ASSERT_TRUE(pixels && pixels->hasAlphaChannel()) << "a window with an alpha channel";
        const auto expectShown = [&](QPoint at, QColor color, const char* what) {
            const QColor shown = pixels->pixelColor(at), wanted = over(color);
            // Two steps of tolerance per channel cover the rounding of premultiplied colours.
            EXPECT_NEAR(shown.alpha(), wanted.alpha(), 2) << what;
            EXPECT_NEAR(shown.red(), wanted.red(), 2) << what;
            EXPECT_NEAR(shown.green(), wanted.green(), 2) << what;
            EXPECT_NEAR(shown.blue(), wanted.blue(), 2) << what;
        };
        // A copy, because the variable it comes from changes below while the old colour is still
        // expected in places.
        const QColor gray = now;
        expectShown({110, 60}, gray, "drawn whole");
        // A frame of something moving in the bar, between x 100 and 120, while a part beside it
        // waits to be repainted (it is repainted with the frame).
        now = QColor(0, 0, 255, 128);
        // update() only queues the area, x 130 to 150 and y 40 to 60, so it is still pending when
        // the frame is drawn on the next line.
        window.update(QRect(130, 40, 20, 20));
        // The rectangle is given in fractions of the bar. Across, 20 + 0.4 x 200 = 100 to 120;
        // down, 30 + 0.2 x 64 = 42.8 to 74.8. So (110, 60) lies in the frame, (140, 50) only in
        // the pending area, and (140, 70) in neither, where the old gray has to remain.
        bar->redrawFrame(std::vector<QRectF>{QRectF(0.4, 0.2, 0.1, 0.5)});
        expectShown({110, 60}, now, "the frame");
        expectShown({140, 70}, gray, "the rest");
        // No particular colour is demanded of this spot, only that the next repaint leaves it
        // unchanged. Blending the half transparent fill a second time would show: over nothing,
        // alpha would rise from 128 to about 192.
        const QColor beside = pixels->pixelColor(140, 50);
        // Repainted for something else (a window above it going away): what the frame showed stays.
        window.repaint(QRect(90, 40, 60, 40));
        expectShown({110, 60}, now, "what the frame drew, repainted");
        EXPECT_EQ(pixels->pixelColor(140, 50).rgba(), beside.rgba()) << "the part beside it, repainted";
        expectShown({140, 70}, gray, "the rest, repainted");
    }
}

class RunningDotDesktopTest : public XServerTest {
  protected:
    TempFolder data;
    // Built from the temporary folder above it, which therefore has to be declared first.
    fs::path folder = data / "applications";
    std::set<int> started;

    // Teardown also runs after a failed assertion, so a recorded terminal does not linger for the
    // rest of its 60 seconds.
    void TearDown() override {
        for (int pid : started) ::kill(pid, SIGKILL);
    }
};

TEST_F(RunningDotDesktopTest, AnApplicationLaunchedFromTheDockGetsItsRunningDotUntilItExits) {
    fs::create_directories(folder);
    const fs::path entry = folder / "wharfside-dock-terminal.desktop";
    writeEntry(entry, "Dock Terminal", "utilities-terminal",
               "xterm -class WharfsideDockTerm -geometry 40x10+50+50 -e sleep 60");
    platform::X11Applications::Options options;
    // The catalog is read from the test's folder alone, so applications installed on the machine
    // play no part, and the fixed "C" locale keeps the names independent of the user's language.
    options.loadCatalog = [this] {
        return platform::ApplicationCatalog(platform::DesktopEntries({folder}, {}), "C");
    };
    options.applicationFolders = {folder};
    platform::X11Applications applications(options);
    DockContext context;
    context.services = DockServices::standard(&applications);

    const DockItem item("Dock Terminal", entry.string(), DockItemType::application,
                        "wharfside-dock-terminal");
    ShownDock dock({item}, context, QPoint(600, 900));
    // The tracker asks for the docks through this function and receives pointers to their models.
    // It is declared after the dock, so it is gone before the model is.
    RunningAppsTracker tracker(applications, platform::Scheduler::main(), [&] {
        return std::vector<RunningAppsTracker::TrackedDock>{{&dock.model, false}};
    });
    // As the notification coordinator does.
    QObject::connect(&applications, &platform::Applications::applicationLaunched,
                     [&](const platform::RunningApplication& a) { tracker.applicationDidLaunch(a); });
    QObject::connect(&applications, &platform::Applications::applicationTerminated,
                     [&](const platform::RunningApplication& a) { tracker.applicationDidTerminate(a); });
    tracker.startTracking(3.0);
    ASSERT_TRUE(spinUntil([&] { return dock.window.isVisible(); }));
    spinFor(300);

    IconView* view = dock.view->itemView(item.id);
    ASSERT_TRUE(view);
    const QPoint center = view->mapToGlobal(view->rect().center());
    // Move and click go through the X server in one command, so the click takes the path of a
    // user's click, through the window under the pointer.
    runTool("xdotool", {"mousemove", QString::number(center.x()), QString::number(center.y()), "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return dock.model.items()[0].isRunning; }, 15000)) << "no running dot";
    // The model learns of the application first and the view follows. The view is looked up by id
    // each time, so the check does not rely on one fetched before the model changed.
    ASSERT_TRUE(spinUntil([&] { return dock.view->itemView(item.id)->runningIndicatorSide().has_value(); }));
    EXPECT_TRUE(spinUntil([&] { return !dock.view->itemView(item.id)->isBouncing(); }, 5000))
        << "the bounce ends once the application is listed";
    // The running application's id carries the .desktop suffix, which the dock item's id lacks.
    // The process id is noted at once so that teardown can end the process if a later check fails.
    for (const auto& running : applications.runningApplications())
        if (running.desktopId == "wharfside-dock-terminal.desktop") started.insert(running.pid);
    // One click has to start exactly one process; the signal further down goes to the first entry,
    // which must therefore exist.
    ASSERT_EQ(started.size(), 1u);

    spinFor(200);
    const QImage screen = testing::grabScreen();
    view = dock.view->itemView(item.id);
    // Two pixels below the middle of the icon's view, where the dot is expected. The second point
    // lies 8 pixels to the right on the same row, beside the dot, and supplies the bar's colour to
    // compare with. The difference counts in either direction, so a light or a dark dot passes.
    const QPoint dot = view->mapToGlobal(QPoint(view->width() / 2, view->height() + 2));
    const QPoint bar = dot + QPoint(8, 0);
    EXPECT_GT(std::abs(screen.pixelColor(dot).lightness() - screen.pixelColor(bar).lightness()), 40)
        << "a dot under the icon, set off from the dock's bar";
    if (const QByteArray folderName = qgetenv("WHARFSIDE_SCREENSHOT_DIR"); !folderName.isEmpty())
        screen.save(QString::fromUtf8(folderName) + "/dock-running-dot.png");

    ::kill(*started.begin(), SIGTERM);
    EXPECT_TRUE(spinUntil([&] { return !dock.model.items()[0].isRunning; }, 10000)) << "the dot stays";
    // Checked without another wait: once the model says the application has stopped, the view must
    // already have dropped its dot.
    EXPECT_FALSE(dock.view->itemView(item.id)->runningIndicatorSide());
}

class DockDropDesktopTest : public testing::CanvasDockOnXTest {};

// The dock as the application shows it: its window, and its root view on the canvas laid over it.
TEST_F(DockDropDesktopTest, AFileDraggedInFromAnotherWindowBecomesAnItemOfTheDock) {
    TempFolder files;
    writeText(files / "notes.txt", "notes");
    context_.services = DockServices::standard(nullptr);
    DockServices& services = context_.services;
    testing::ScriptedAlerts alerts;  // a real alert would wait for a click that never comes
    // The drop service reports through the scripted alerts. Both are put into the context before
    // the dock is shown, so the dock is created with them in place.
    DockItemDropService drops(nullptr, alerts, *services.scheduler, *services.paths);
    services.alerts = &alerts;
    services.itemDrops = &drops;
    DockStateServices stateServices;
    stateServices.screens = resolver_.get();
    // The state has to exist before showDock, which creates the window from it.
    state_ = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal,
                                         Color{0.3, 0.3, 0.35, 1}, "Drop Dock", stateServices);
    state_->setIconSize(48);
    state_->setCollapseMode(CollapseMode::none);
    state_->setMagnification({false, 1.0, 96, true});
    auto* content = showDock(
        Rect(800, 100, 120, 60),
        {DockItem("Terminal", (files / "terminal.desktop").string(), DockItemType::application, "terminal")});

    // A spot on the dock beside the item: a file dropped on an application's icon goes to it.
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(
        spinUntil([&] { return content->isVisible() && content->itemView(items_->items()[0].id); }, 3000));
    spinFor(300);
    std::optional<QPoint> spot;
    // Without a compositing manager the dock is only where it paints; the rest of its window shows,
    // and takes drops for, what lies below.
    const auto painted = [&](QPoint global) {
        const auto region = window_->platformWindow().visibleRegion();
        // No region means the window has no restricted shape, so each of its points counts as
        // painted.
        if (!region) return true;
        const QRect frame = window_->platformWindow().widget()->geometry();
        // The region is measured from the window's lower left corner with y upward, and the half
        // pixel aims at the pixel's centre. In a window 60 high, the lowest row becomes 0.5 and
        // the topmost 59.5.
        const Point local{global.x() - frame.x() + 0.5, frame.bottom() + 1 - global.y() - 0.5};
        return std::any_of(region->begin(), region->end(), [&](const Rect& r) {
            return local.x >= r.minX() && local.x < r.maxX() && local.y >= r.minY() && local.y < r.maxY();
        });
    };
    // A painted point of the dock that is on none of its items.
    const auto freeSpot = [&]() -> std::optional<QPoint> {
        const auto items = items_->items();
        // Walks along the middle row from the left in steps of 2, keeping 6 pixels from either
        // end, and returns the first point that qualifies. Each item's box is widened by 2 pixels
        // on both sides so that the drop does not land right at an icon's edge. An item without a
        // view blocks nothing.
        for (int x = 6; x < content->width() - 6; x += 2) {
            const QPoint global = content->mapToGlobal(QPoint(x, content->height() / 2));
            const bool onItem = std::any_of(items.begin(), items.end(), [&](const DockItem& item) {
                const QWidget* view = content->itemView(item.id);
                return view && QRect(view->mapToGlobal(QPoint(0, 0)), view->size())
                                   .adjusted(-2, 0, 2, 0)
                                   .contains(global);
            });
            if (!onItem && window_->platformWindow().widget()->geometry().contains(global) && painted(global))
                return global;
        }
        return std::nullopt;
    };
    spot = freeSpot();
    ASSERT_TRUE(spot) << "no room on the dock beside its item";

    const auto result =
        testing::dragFileFromAnotherApplication(WHARFSIDE_DRAG_SOURCE, (files / "notes.txt").string(), *spot,
                                                [&] { return items_->items().size() == 2; });
    ASSERT_TRUE(result);
    // The source proposed a move: a dock keeps the file's place, so the source must keep the file.
    EXPECT_EQ(*result, Qt::CopyAction);
    ASSERT_EQ(items_->items().size(), 2u);
    EXPECT_EQ(items_->items()[1].name, "notes.txt");
    EXPECT_EQ(items_->items()[1].path, (files / "notes.txt").string());
    EXPECT_TRUE(alerts.shown.empty());

    // Names of any bytes, dropped together, are items of exactly those files.
    std::string list;
    std::vector<std::string> expected;
    for (const auto& [what, name] : testing::fileNamesOfAnyBytes()) {
        writeText(files / name, what);
        expected.push_back((files / name).string());
        // A file name may contain line breaks but no zero byte, so a zero byte ends each path in
        // the list. It is added as a string of length one because a "\0" literal would append
        // nothing.
        list += expected.back() + std::string(1, '\0');
    }
    writeText(files / "dropped.list", list);
    // The count before the second drop, 2 here, marks where the new items begin and how many to
    // wait for.
    const std::size_t before = items_->items().size();
    // The dock grew by the item and moves to its new place: the spot is taken once it stays put.
    QElapsedTimer still;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto now = freeSpot();
            if (!now || now != spot || !content->itemView(items_->items()[1].id)) {
                spot = now;
                still.restart();
                return false;
            }
            return still.elapsed() >= 300;
        },
        5000))
        << "no room beside the items";
    const auto many = testing::dragFileFromAnotherApplication(
        WHARFSIDE_DRAG_SOURCE, "@" + (files / "dropped.list").string(), *spot,
        [&] { return items_->items().size() == before + expected.size(); });
    ASSERT_TRUE(many);
    EXPECT_EQ(*many, Qt::CopyAction);
    std::vector<std::string> added;
    for (std::size_t i = before; i < items_->items().size(); ++i) added.push_back(items_->items()[i].path);
    // Both lists are sorted because the check is about which files arrived, byte for byte, and not
    // about their order.
    std::sort(added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(alerts.shown.empty()) << (alerts.shown.empty() ? "" : alerts.shown[0].informativeText);
}

class DockBounceDesktopTest : public testing::CanvasDockOnXTest {
  protected:
    void TearDown() override {
        // The started processes are ended first; the base class then takes down the canvas before
        // the window.
        for (int pid : started) ::kill(pid, SIGKILL);
        CanvasDockOnXTest::TearDown();
    }
    std::set<int> started;
};

// The default dock does not magnify: its canvas still has room for the whole bounce of a launching
// application's icon, and the bounce leaves nothing behind.
TEST_F(DockBounceDesktopTest, ALaunchingIconBouncesItsWholeHeightAboveADockWithoutMagnification) {
    TempFolder data;
    const fs::path folder = data / "applications";
    fs::create_directories(folder);
    QImage artwork(64, 64, QImage::Format_ARGB32);
    // Plain magenta, so that the icon can be found on the screen by colour alone. The entry names
    // the picture by its full path, which keeps the icon theme out of it.
    artwork.fill(QColor(255, 0, 255));
    ASSERT_TRUE(artwork.save(QString::fromStdString((data / "bounce.png").string())));
    const fs::path entry = folder / "wharfside-bounce.desktop";
    writeEntry(entry, "Bounce", (data / "bounce.png").string(),
               "xterm -class WharfsideBounce -geometry 20x4+40+40 -e sleep 60");
    platform::X11Applications::Options options;
    options.loadCatalog = [&] {
        return platform::ApplicationCatalog(platform::DesktopEntries({folder}, {}), "C");
    };
    options.applicationFolders = {folder};
    platform::X11Applications applications(options);
    context_.services = DockServices::standard(&applications);

    DockStateServices stateServices;
    stateServices.screens = resolver_.get();
    state_ = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal,
                                         Color{0.3, 0.3, 0.35, 1}, "Bounce Dock", stateServices);
    state_->setIconSize(64);
    state_->setCollapseMode(CollapseMode::none);
    // The test rests on the default: with magnification on, the canvas would have extra room
    // anyway and the bounce would prove nothing.
    ASSERT_FALSE(state_->magnification().enabled);
    const DockItem item("Bounce", entry.string(), DockItemType::application, "wharfside-bounce");
    auto* content = showDock(Rect(800, 100, 80, 76), {item});
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(spinUntil([&] { return content->isVisible() && content->itemView(item.id); }, 3000));
    spinFor(500);  // the windows take the size the dock measures

    IconView* icon = content->itemView(item.id);
    // Taken while the icon rests; the later positions are all measured against this box.
    const QRect box(icon->mapToGlobal(QPoint(0, 0)), icon->size());
    const int windowTop = window_->platformWindow().widget()->geometry().top();
    // A 64 pixel icon in a 76 pixel window leaves 12, so 6 above and 6 below.
    ASSERT_EQ(box.top(), windowTop + 6) << "the icon rests in the middle of the bar";
    // The top edge of the icon's artwork on screen, searched from well above the dock window.
    const QRect column(box.left() + 8, windowTop - 40, box.width() - 16, 60);
    const auto artworkTop = [&]() -> std::optional<int> {
        const QImage shot = testing::grabScreen(column.x(), column.y(), column.width(), column.height());
        // Rows are searched from the top, so the first match is the highest magenta pixel. The
        // limits leave room for slight changes of colour in scaling; without a match there is no
        // value.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y); c.red() > 200 && c.green() < 60 && c.blue() > 200)
                    return column.y() + y;
        return std::nullopt;
    };
    const auto atRest = [&](std::optional<int> top) { return top && std::abs(*top - box.top()) <= 1; };
    // Shows that the search finds the resting icon before its result is trusted for the moving
    // one.
    ASSERT_TRUE(atRest(artworkTop()));

    runTool("xdotool", {"mousemove", QString::number(box.center().x()), QString::number(box.center().y())});
    // The canvas lets the pointer through until it is over something of the dock. A click sent
    // before that changes would go to whatever lies below, so the test waits and then asks which
    // window the pointer really reaches.
    ASSERT_TRUE(spinUntil([&] { return !canvas_->canvas().ignoresMouseEvents(); }, 2000));
    ASSERT_TRUE(testing::pointerReaches(canvas_->canvas().window().widget()->winId()));
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return icon->isBouncing(); }, 3000));
    // Takes the pointer off the dock, so that hovering has no part in what is watched.
    runTool("xdotool", {"mousemove", "200", "200"});
    // Screen y grows downward, so the highest position is the smallest value. Grabs without any
    // magenta are skipped, and the watch ends with the bounce or after 1.5 seconds.
    int highest = box.top();
    QElapsedTimer watched;
    watched.start();
    while (icon->isBouncing() && watched.elapsed() < 1500) {
        if (const auto top = artworkTop()) highest = std::min(highest, *top);
        spinFor(10);
    }
    // The first bounce lifts the icon by 35 % of its size: 22.4 points, 16.4 above the window. The
    // screen is only sampled, so a busy machine may miss the very top: clear of the window's top
    // edge is what shows the bounce is not cut off there.
    EXPECT_LE(highest, windowTop - 4) << "the bounce is cut off at the dock window's top edge";
    // The other limit: 18 allows the expected 16.4 and a little rounding, so an icon thrown
    // further than its 35 % fails.
    EXPECT_GE(highest, windowTop - 18);

    ASSERT_TRUE(spinUntil([&] { return !icon->isBouncing(); }, 20000)) << "the application never showed";
    // The bounce has ended because the application is listed, so its process id can be picked up
    // here for teardown.
    for (const auto& running : applications.runningApplications())
        if (running.desktopId == "wharfside-bounce.desktop") started.insert(running.pid);
    spinFor(400);
    // The search starts 40 pixels above the window, so magenta left over up there would be found
    // before the icon and fail the comparison.
    EXPECT_TRUE(atRest(artworkTop())) << "the icon is back at rest, with no trace of the bounce above it";
}

}  // namespace
}  // namespace wharfside
