#include <signal.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <filesystem>

#include "../desktop/DesktopTestSupport.h"
#include "dock/ContentView.h"
#include "dock/DockItemsModel.h"
#include "dock/DockServices.h"
#include "dock/EmptyDockPlate.h"
#include "dock/IconView.h"
#include "dock/RunningAppsTracker.h"
#include "model/DockState.h"
#include "platform/FileIcons.h"
#include "platform/linux/X11Applications.h"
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
    ShownDock(std::vector<DockElement> elements, DockServices& services, QPoint position)
        : state(Uuid::generate(), DockOrientation::horizontal, Color{0.3, 0.3, 0.35, 1}, "Desktop Dock"),
          model(std::move(elements)) {
        state.setIconSize(64);
        state.setCollapseMode(CollapseMode::none);
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        view = new ContentView(model, state, services, &window);
        window.resize(view->sizeHint());
        view->resize(view->sizeHint());
        window.move(position);
        window.show();
    }
    DockState state;
    DockItemsModel model;
    QWidget window;
    ContentView* view = nullptr;
};

void writeEntry(const fs::path& file, const std::string& name, const std::string& icon,
                const std::string& exec) {
    writeText(file,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=" + icon + "\nExec=" + exec + "\n");
}

bool isBackground(QColor color) {
    return color.red() < 8 && color.green() < 8 && color.blue() < 8;
}

// Pixels that differ from the black root window within the rectangle.
int drawnPixels(const QImage& screen, const QRect& area) {
    int count = 0;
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

    DockServices services = DockServices::standard(nullptr);
    const auto app = [&](const std::string& id, const std::string& name) {
        return DockItem(name, (files / "apps" / (id + ".desktop")).string(), DockItemType::application, id);
    };
    DockItem folder("Applications", (files / "Applications").string(), DockItemType::folder);
    folder.alwaysDisplayName = true;
    folder.icon = services.icons->highResolutionIcon(folder.path);
    SpacerConfiguration half;
    half.sizePreset = SpacerSizePreset::half;
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), half});
    ShownDock dock({app("terminal", "Terminal"), app("editor", "Editor"), app("calculator", "Calculator"),
                    spacer, folder},
                   services, QPoint(400, 700));
    ShownDock empty({}, services, QPoint(400, 300));
    ASSERT_TRUE(spinUntil([&] { return dock.window.isVisible() && empty.window.isVisible(); }));
    spinFor(600);

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const QByteArray folderName = qgetenv("WHARFSIDE_SCREENSHOT_DIR"); !folderName.isEmpty())
        screen.save(QString::fromUtf8(folderName) + "/dock-views.png");

    // Every item shows its rendered icon where its view sits, the folder's label under its icon.
    for (const auto& item : dock.model.items()) {
        IconView* view = dock.view->itemView(item.id);
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->cachedDisplayIcon().isNull()) << item.name;
        const QRect box(view->mapToGlobal(QPoint(0, 0)), view->size());
        EXPECT_GT(drawnPixels(screen, box), box.width() * box.height() / 5) << item.name;
    }
    IconView* folderView = dock.view->itemView(folder.id);
    EXPECT_EQ(folderView->labelText(), "Applicati\u2026");
    EXPECT_DOUBLE_EQ(folderView->displayIconSize(), 45.0) << "64 x 0.7 on the screen's 1x grid";
    const QRect label(folderView->mapToGlobal(QPoint(0, 47)), QSize(64, 14));
    int white = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            if (screen.pixelColor(x, y).lightness() > 200) ++white;
    EXPECT_GT(white, 20) << "the label is drawn in white under the folder's icon";

    // The spacer leaves a gap between the applications and the folder.
    IconView* calculator = dock.view->itemView(dock.model.items()[2].id);
    EXPECT_GE(
        folderView->mapTo(dock.view, QPoint(0, 0)).x() - calculator->mapTo(dock.view, QPoint(64, 0)).x(), 32);

    // The empty dock shows the plate with its message and button.
    ASSERT_TRUE(empty.view->emptyPlate());
    const QRect plate(empty.view->emptyPlate()->mapToGlobal(QPoint(0, 0)), empty.view->emptyPlate()->size());
    EXPECT_GT(drawnPixels(screen, plate), plate.width() * plate.height() / 4);
}

class RunningDotDesktopTest : public XServerTest {
  protected:
    TempFolder data;
    fs::path folder = data / "applications";
    std::set<int> started;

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
    options.loadCatalog = [this] {
        return platform::ApplicationCatalog(platform::DesktopEntries({folder}, {}), "C");
    };
    options.applicationFolders = {folder};
    platform::X11Applications applications(options);
    DockServices services = DockServices::standard(&applications);

    const DockItem item("Dock Terminal", entry.string(), DockItemType::application,
                        "wharfside-dock-terminal");
    ShownDock dock({item}, services, QPoint(600, 900));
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
    runTool("xdotool", {"mousemove", QString::number(center.x()), QString::number(center.y()), "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return dock.model.items()[0].isRunning; }, 15000)) << "no running dot";
    ASSERT_TRUE(spinUntil([&] { return dock.view->itemView(item.id)->runningIndicatorSide().has_value(); }));
    EXPECT_TRUE(spinUntil([&] { return !dock.view->itemView(item.id)->isBouncing(); }, 5000))
        << "the bounce ends once the application is listed";
    for (const auto& running : applications.runningApplications())
        if (running.desktopId == "wharfside-dock-terminal.desktop") started.insert(running.pid);
    ASSERT_EQ(started.size(), 1u);

    spinFor(200);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    view = dock.view->itemView(item.id);
    const QPoint dot = view->mapToGlobal(QPoint(view->width() / 2, view->height() + 2));
    const QPoint bar = dot + QPoint(8, 0);
    EXPECT_GT(std::abs(screen.pixelColor(dot).lightness() - screen.pixelColor(bar).lightness()), 40)
        << "a dot under the icon, set off from the dock's bar";
    if (const QByteArray folderName = qgetenv("WHARFSIDE_SCREENSHOT_DIR"); !folderName.isEmpty())
        screen.save(QString::fromUtf8(folderName) + "/dock-running-dot.png");

    ::kill(*started.begin(), SIGTERM);
    EXPECT_TRUE(spinUntil([&] { return !dock.model.items()[0].isRunning; }, 10000)) << "the dot stays";
    EXPECT_FALSE(dock.view->itemView(item.id)->runningIndicatorSide());
}

}  // namespace
}  // namespace wharfside
