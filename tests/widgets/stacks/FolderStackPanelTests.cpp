/*
 * Drives the folder stack panel from opening to closing, along with the dock icon that toggles it
 * and the file manager calls behind its folder buttons. The fixture wires one controller to
 * simulated pointer, time and applications and makes it the shared one, which is how taps on an
 * icon reach it. Simulated time moves only when a test advances it, so the closing delay is
 * checked exactly. The pointer has its own clock, separate from the one that runs that delay. The
 * D-Bus test stands apart from the fixture and talks to a private bus, where answers arrive
 * through the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <iostream>
#include <sstream>

#include "../../dock/DockViewTestSupport.h"
#include "../../dock/FakeAppDelegate.h"
#include "../../support/InstalledFiles.h"
#include "../../support/Spin.h"
#include "StacksTestSupport.h"
#include "model/DockState.h"
#include "platform/ScreenGeometry.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimPointer.h"
#include "widgets/stacks/FileManagerWindows.h"
#include "widgets/stacks/FolderStackPanelController.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/stacks/FolderStackWidgetView.h"

namespace wharfside {
namespace {

using testing::FixtureFolder;

// The file manager's window calls, recorded.
class RecordingFolderWindows : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    // One entry for each call received, so the size also shows that a folder was not requested
    // twice.
    std::vector<QStringList> shown;

  public slots:
    // Q_SCRIPTABLE is what exports the slot, because the object is registered with scriptable
    // slots only. The second string is not used here but has to stay, since the argument types
    // form the D-Bus signature callers match.
    Q_SCRIPTABLE void ShowFolders(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

QString folderUri(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
}

// One folder stack panel over sim pointer, time and applications, with a delegate that records
// settings requests; the panel stands by the anchor (no dock window) near the screen's middle.
class FolderStackPanelTest : public ::testing::Test {
  protected:
    FolderStackPanelTest() : delegate(context) {
        applications.setInstalled({testing::installedFiles()});
        // This connection is not an open bus, so showing a folder falls through to the desktop
        // entry that the function supplies.
        windows = std::make_unique<FileManagerWindows>(QDBusConnection(QString()), &applications, [] {
            platform::DesktopEntry entry;
            entry.id = "org.example.Files.desktop";
            entry.file = "/usr/share/applications/org.example.Files.desktop";
            return std::optional(entry);
        });
        applications.setLaunchableFiles({"/usr/share/applications/org.example.Files.desktop"});
        FolderStackPanelServices services;
        services.dock = &context;
        services.pointer = &pointer;
        services.scheduler = &scheduler;
        services.applications = &applications;
        services.fileManager = windows.get();
        controller = std::make_unique<FolderStackPanelController>(services);
        // Icons find the controller through this shared pointer, so it must be set before a test
        // taps one.
        FolderStackPanelController::setShared(controller.get());
        // Both folders are called Work and Beta comes first, so tests can see the sorting and the
        // parent names at work.
        two.sourceFolderPaths = {fixture.folder("Beta/Work").string(), fixture.folder("Alpha/Work").string()};
    }
    // Cleared before the members are destroyed, so the shared pointer does not outlive the
    // controller it points to.
    ~FolderStackPanelTest() override { FolderStackPanelController::setShared(nullptr); }

    // Qt's y grows downwards, so subtracting 40 from the bottom gives a point a little above the
    // screen's low side.
    Point anchor() const {
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        return platform::ScreenGeometry::current().pointerToGlobal(
            QPoint(screen.center().x(), screen.bottom() - 40));
    }
    void open(const Uuid& widget, const FolderStackConfiguration& configuration,
              DockOrientation orientation = DockOrientation::horizontal) {
        controller->show(configuration, widget, nullptr, orientation, dockId, anchor());
    }
    // The pointer goes there, as the desktop reports it (or the poll sees it where it reports nothing).
    void pointAt(Point where, std::uint32_t buttons = 0) {
        // Only buttons that were not down before count as a press, so this must be worked out
        // before the new state is set. Holding the left button over two calls gives one press; a
        // call without buttons in between makes the next one a press again.
        const std::uint32_t pressed = buttons & ~pointer.pressedButtons();
        pointer.moveTo(where);
        pointer.setPressedButtons(buttons);
        // Movement is reported before the press, so the press is judged at the new place.
        pointer.simEvents().reportMovement();
        if (pressed) pointer.simEvents().press(pressed);
        // Advances the pointer's own clock by one poll. The closing delay runs on the fixture's
        // scheduler and does not move here.
        pointer.simEvents().scheduler().advance(platform::PointerEvents::kPollInterval);
    }
    Point inside() const {
        return platform::ScreenGeometry::current().pointerToGlobal(controller->panel()->geometry().center());
    }
    // Left of and above the panel's top left corner, so outside it whatever size the layout gives
    // it. The panel must have been opened once, as its geometry is read.
    Point farAway() const {
        const QRect panel = controller->panel()->geometry();
        return platform::ScreenGeometry::current().pointerToGlobal(
            QPoint(panel.left() - 200, panel.top() - 100));
    }

    // The order of these members matters: the delegate is built from the context, and the
    // controller holds plain pointers to the context, pointer, scheduler, applications and
    // windows. Members are destroyed in reverse, so the controller goes before what it points to.
    FixtureFolder fixture;
    DockContext context;
    testing::FakeAppDelegate delegate;
    platform::SimPointer pointer;
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    std::unique_ptr<FileManagerWindows> windows;
    std::unique_ptr<FolderStackPanelController> controller;
    Uuid dockId = Uuid::generate();
    Uuid widgetId = Uuid::generate();
    FolderStackConfiguration two;
};

TEST_F(FolderStackPanelTest, OneWindowThatNeverTakesFocusSizedByLayoutAndDock) {
    open(widgetId, two);
    ASSERT_TRUE(controller->isVisible());
    QWidget* panel = controller->panel();
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    // Together with showing without activation, this leaves the keyboard focus in the program the
    // user was working in.
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->size(), QSize(340, 370));
    EXPECT_EQ(controller->view()->arrowEdge(), PanelArrowEdge::bottom);
    FolderStackConfiguration grid = two;
    grid.displayMode = FolderStackDisplayMode::grid;
    const Uuid other = Uuid::generate();
    open(other, grid, DockOrientation::vertical);
    // The same window, moved and refilled without closing in between.
    EXPECT_EQ(controller->panel(), panel);
    EXPECT_EQ(panel->size(), QSize(410, 360));
    EXPECT_EQ(controller->activeWidgetId(), other);
    EXPECT_EQ(controller->view()->entryButtons().front()->objectName(), "folderStack.cell");
    // An id closes the panel only if that stack is the one showing, while no id closes it
    // whichever stack it belongs to.
    controller->dismiss(widgetId);  // another stack's
    EXPECT_TRUE(controller->isVisible());
    controller->dismiss(std::nullopt);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(FolderStackPanelTest, ThePointerAwayClosesItAfterAPauseAndAClickOutsideAtOnce) {
    open(widgetId, two);
    pointAt(inside());
    pointAt(farAway());
    // Leaving only starts a delay of 0.8 s; the panel is still open at this point.
    EXPECT_TRUE(controller->hasPendingClose());
    scheduler.advance(0.5);
    pointAt(inside());  // back within 0.8 s
    EXPECT_FALSE(controller->hasPendingClose());
    // Without the cancel, 0.5 + 1 would be well past 0.8 and the panel would be gone.
    scheduler.advance(1);
    EXPECT_TRUE(controller->isVisible());

    pointAt(farAway());
    // The delay starts afresh with this departure: 0.79 is just short of it, and 0.81 after the
    // next step is past it.
    scheduler.advance(0.79);
    EXPECT_TRUE(controller->isVisible());
    scheduler.advance(0.02);
    EXPECT_FALSE(controller->isVisible());

    // A press in another program outside the panel: closed without waiting.
    open(widgetId, two);
    pointAt(inside());
    pointAt(inside(), platform::kLeftMouseButton);  // pressing inside keeps it
    EXPECT_TRUE(controller->isVisible());
    // Releases the button, so that the next call counts as a new press and not as one still held
    // from inside.
    pointAt(inside());
    pointAt(farAway(), platform::kLeftMouseButton);
    // The fixture's scheduler was not advanced, so the delay cannot have closed it; the press did.
    EXPECT_FALSE(controller->isVisible());
    // Hidden, nothing is polled any more.
    const int reads = pointer.simEvents().reads();
    pointAt(farAway());
    EXPECT_EQ(pointer.simEvents().reads(), reads);
}

TEST_F(FolderStackPanelTest, AClickOutsideClosesItHoweverShortAndNoPollRunsWhileItShows) {
    open(widgetId, two);
    pointAt(inside());
    // The desktop reports presses here, so polling would be wasted work.
    EXPECT_FALSE(pointer.simEvents().isPolling());
    // Pressed and released in another program before anything could look at the pointer.
    pointer.moveTo(farAway());
    // No clock is advanced between press and release, so a poll could not have caught this click.
    // Only the reported press can close the panel.
    pointer.setPressedButtons(platform::kLeftMouseButton);
    pointer.simEvents().press(platform::kLeftMouseButton);
    pointer.setPressedButtons(0);
    EXPECT_FALSE(controller->isVisible());

    // A right or middle press outside is no click that closes it.
    open(widgetId, two);
    pointAt(inside());
    pointer.moveTo(farAway());
    pointer.simEvents().press(platform::kRightMouseButton);
    EXPECT_TRUE(controller->isVisible());

    // Where the desktop reports no presses, the panel looks at the pointer while it shows.
    controller->dismiss(std::nullopt);
    // Set while the panel is closed, because whether to poll is settled when it opens.
    pointer.simEvents().setReportsPresses(false);
    open(widgetId, two);
    EXPECT_TRUE(pointer.simEvents().isPolling());
    // The poll interval that pointAt lets pass is enough for the panel to notice the held button.
    pointAt(farAway(), platform::kLeftMouseButton);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(pointer.simEvents().isPolling());
}

TEST_F(FolderStackPanelTest, TitlesRowsAndStatesFollowTheFoldersThatAreThere) {
    // The labels are looked up anew on each call, so the same helper serves after the panel is
    // refilled.
    const auto texts = [&] {
        const auto* view = controller->view();
        return std::pair(view->findChild<QLabel*>("folderStack.title")->text().toStdString(),
                         view->findChild<QLabel*>("folderStack.subtitle")->text().toStdString());
    };
    open(widgetId, two);
    // The two folders have no single name to lend, so the generic title is used.
    EXPECT_EQ(texts(), std::pair(std::string("Folder Stack"), std::string("2 folders")));
    // A reference into the view, not a copy, so it is not used again after the next open.
    const auto& rows = controller->view()->entryButtons();
    ASSERT_EQ(rows.size(), 2u);
    // Alpha comes first although the configuration lists Beta first: rows follow the sorted
    // entries.
    EXPECT_EQ(rows[0]->entry().sourceFolderName, "Alpha");
    EXPECT_TRUE(rows[0]->showsSourceContext());
    EXPECT_EQ(rows[0]->toolTip(), "Work");

    // Two configured, only the second there: titled by the first, missing, folder.
    FolderStackConfiguration half;
    half.sourceFolderPaths = {(fixture.root() / "Gone").string(), fixture.folder("Here").string()};
    open(widgetId, half);
    EXPECT_EQ(texts(), std::pair(std::string("Gone"), std::string("1 folder")));
    // With a single row there is no namesake to tell it from, so the parent folder is not shown.
    EXPECT_FALSE(controller->view()->entryButtons().front()->showsSourceContext());

    FolderStackConfiguration none;
    none.sourceFolderPaths = {(fixture.root() / "Gone").string()};
    open(widgetId, none);
    // The panel counts the folders it can show, not those configured, so one missing folder reads
    // as 0.
    EXPECT_EQ(texts(), std::pair(std::string("Gone"), std::string("0 folders")));
    EXPECT_EQ(controller->view()->findChild<QLabel*>("folderStack.noticeTitle")->text(), "Choose Folders");
    auto* settings = controller->view()->findChild<QPushButton*>("folderStack.openSettings");
    ASSERT_TRUE(settings);
    settings->click();
    ASSERT_EQ(delegate.widgetSettingsRequests.size(), 1u);
    // The request carries the widget and its dock, both as passed to show when the panel was
    // opened.
    EXPECT_EQ(delegate.widgetSettingsRequests[0], std::pair(widgetId, dockId));
    EXPECT_FALSE(controller->isVisible());
    // Without a delegate the button does nothing and the panel stays.
    open(widgetId, none);
    // Taken away after the panel is open: the controller looks the delegate up at the click, not
    // when it opens.
    context.delegate = nullptr;
    controller->view()->findChild<QPushButton*>("folderStack.openSettings")->click();
    EXPECT_TRUE(controller->isVisible());
    context.delegate = &delegate;
}

TEST_F(FolderStackPanelTest, AFolderOpensInTheFileManagerOverDBusOrItsEntryAndTheNamedAppOnlyWhenInstalled) {
    // Three records are kept apart here: this one for the file manager's entry started with a
    // folder, launches() for a chosen application, and opened() for a folder opened by path. The
    // reference stays current, so its size grows as the test goes on.
    const auto& launches = applications.fileLaunches();
    // Without the file manager's bus interface: its entry started with the folder.
    open(widgetId, two);
    // Copied out before the click, which closes the panel.
    const std::string alpha = controller->view()->entryButtons()[0]->entry().path;
    controller->view()->entryButtons()[0]->click();
    EXPECT_FALSE(controller->isVisible());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].targets, std::vector<std::string>{alpha});
    EXPECT_TRUE(applications.opened().empty());

    // An installed application named by the stack gets the folder.
    FolderStackConfiguration named = two;
    named.openWithAppPath = "/usr/share/applications/org.example.Files.desktop";
    open(widgetId, named);
    controller->view()->entryButtons()[1]->click();
    ASSERT_EQ(applications.launches().size(), 1u);
    EXPECT_EQ(applications.launches()[0].id, "org.example.Files.desktop");
    EXPECT_EQ(applications.launches()[0].targets.size(), 1u);

    // A file that is no installed application is never started, nor is the folder shown another way:
    // an alert names the setting. An application since removed leaves the folder to the file manager.
    testing::ScriptedAlerts alerts;
    // The presenter is a local object, so the pointer is cleared again at the end, before the
    // object goes out of scope.
    context.services.alerts = &alerts;
    const std::string stray = fixture.folder("Downloads").string() + "/files.desktop";
    // A well-formed desktop entry, but in a folder where applications are not installed. A correct
    // form alone must not get it started.
    fixture.file("Downloads/files.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n");
    // The launch count is a running total that already stands at 1 from the first click. The
    // refused cases leave it at 1 and the missing application raises it to 2, so the order of the
    // cases matters.
    struct Case {
        std::string opener;
        std::size_t fileManagerLaunches;
        bool refused;
    };
    for (const Case& c : {Case{"/bin/sh", 1, true}, Case{stray, 1, true},
                          Case{"/usr/share/applications/missing.desktop", 2, false}}) {
        FolderStackConfiguration odd = two;
        odd.openWithAppPath = c.opener;
        open(widgetId, odd);
        controller->view()->entryButtons()[0]->click();
        // Still the one launch from the installed application above, so none of these openers was
        // started.
        EXPECT_EQ(applications.launches().size(), 1u) << c.opener;
        EXPECT_EQ(launches.size(), c.fileManagerLaunches) << c.opener;
        EXPECT_EQ(alerts.presented.size(), c.refused ? 1u : 0u) << c.opener;
        if (c.refused) {
            EXPECT_EQ(alerts.presented[0].informativeText,
                      "The folder stack\u2019s \u201cOpen Folders With\u201d application \"" + c.opener +
                          "\" is not an application installed on this computer, so it was not started.");
        }
        // The panel closes on the click in each case, even when the folder was refused.
        EXPECT_FALSE(controller->isVisible());
        // Emptied on each round, so the alert count belongs to one case, unlike the launch totals.
        alerts.presented.clear();
    }
    context.services.alerts = nullptr;
}

TEST(FolderStackFileManager, ShowFoldersGoesToTheFileManagerOnThePrivateBus) {
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    // The service and the client use separate connections, so the call really crosses the bus.
    QDBusConnection service = bus.connect("stacks-service");
    RecordingFolderWindows recorder;
    // The object is registered before the name, so whoever finds the name also finds the object.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &recorder,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    platform::SimApplications applications;
    // With no desktop entry to fall back on, a positive answer can only come from the bus call.
    FileManagerWindows windows(bus.connect("stacks-client"), &applications,
                               [] { return std::optional<platform::DesktopEntry>(); });
    FixtureFolder fixture;
    const std::string odd = fixture.folder("with space & \"quote\"").string();
    // Empty until the callback runs, which tells "no answer yet" from "answered no".
    std::optional<bool> answer;
    windows.showFolder(odd, [&](bool shown) { answer = shown; });
    // The reply needs the event loop, and the recorder lives in this same process, so the test
    // must keep processing events while it waits.
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    ASSERT_EQ(recorder.shown.size(), 1u);
    // The spaces, the ampersand and the quotes must arrive encoded within one address, not split
    // into several.
    EXPECT_EQ(recorder.shown[0], QStringList{folderUri(odd)});
    EXPECT_TRUE(applications.fileLaunches().empty());

    // Nobody serves the name and no application opens folders: reported, nothing opened by path.
    service.unregisterService("org.freedesktop.FileManager1");
    // Without the reset, the wait below would end at once on the old answer.
    answer.reset();
    windows.showFolder(odd, [&](bool shown) { answer = shown; });
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(applications.opened().empty());
}

TEST_F(FolderStackPanelTest, TheDockIconShowsTheStackAndTogglesItsPanel) {
    DockState dock(dockId, DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock");
    dock.setIconSize(45);
    FolderStackConfiguration empty;
    empty.alwaysDisplayName = true;
    empty.customVisibleName = "Ten chars!";
    FolderStackWidgetView lonely(FolderStackWidget{widgetId, empty}, dock, [this] { return &context; });
    EXPECT_TRUE(lonely.showsWarningBadge());
    // This is 0.7 of the dock's 45 and is not rounded. Drawn at twice the size it becomes 63 whole
    // pixels, as checked below.
    EXPECT_DOUBLE_EQ(lonely.iconDisplaySize(), 31.5);
    EXPECT_DOUBLE_EQ(lonely.nameFontSize(), 9);
    EXPECT_DOUBLE_EQ(lonely.badgeFontSize(), 12);
    // Exactly ten characters, the longest name that is shown uncut.
    EXPECT_EQ(lonely.nameLabelText(), "Ten chars!");
    EXPECT_EQ(lonely.renderedIcon().width(), 63);  // twice the points
    // Nothing to show: the click opens the stack's settings.
    lonely.handleTap();
    // No panel opens for a stack without folders; the tap goes straight to the delegate.
    EXPECT_EQ(delegate.widgetSettingsRequests.size(), 1u);
    EXPECT_FALSE(controller->isVisible());

    FolderStackConfiguration longer = two;
    longer.alwaysDisplayName = true;
    longer.customVisibleName = "Eleven char";
    const Uuid id = Uuid::generate();
    FolderStackWidgetView icon(FolderStackWidget{id, longer}, dock, [this] { return &context; });
    // Eleven characters are one too many: nine are kept and the ellipsis makes ten.
    EXPECT_EQ(icon.nameLabelText(), "Eleven ch…");
    EXPECT_FALSE(icon.showsWarningBadge());
    // A visible icon can be looked up by its widget's id.
    EXPECT_EQ(FolderStackWidgetView::shown(id), &icon);
    icon.handleTap();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->activeWidgetId(), id);
    // The second tap finds its own stack showing and closes it instead of opening it again.
    icon.handleTap();
    EXPECT_FALSE(controller->isVisible());

    // The icon leaving its dock closes its panel; another stack's departure does not.
    icon.handleTap();
    FolderStackWidget{widgetId, empty}.onDisappear();
    // Lets a close that was put off to the event loop happen now. Otherwise the next check could
    // pass simply because it came too early.
    QApplication::processEvents();
    EXPECT_TRUE(controller->isVisible());
    // Hidden first, as an icon that has left its dock would be. The close then follows through the
    // event loop, so the test waits for it.
    icon.hide();
    FolderStackWidget{id, longer}.onDisappear();
    EXPECT_TRUE(testing::spinUntil([&] { return !controller->isVisible(); }, 2000));
}

TEST_F(FolderStackPanelTest, ATintColoursTheFolderOnlyWhenItsTextIsAColour) {
    DockState dock(dockId, DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock");
    dock.setIconSize(48);
    // Finds the first fully opaque pixel from the top left. Half-transparent edge pixels are
    // passed over, since smoothing can shift their colour.
    const auto opaqueColour = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() == 255) return c;
        return QColor();
    };
    FolderStackConfiguration red = two;
    red.iconTintColor = "#FF0000";
    // No context is supplied, because drawing the icon does not need one; only taps do.
    FolderStackWidgetView tinted(FolderStackWidget{widgetId, red}, dock, {});
    EXPECT_EQ(opaqueColour(tinted.renderedIcon()), QColor(255, 0, 0));
    // Text that is no colour is treated as no tint: the view is still built and draws its usual
    // folder.
    red.iconTintColor = "not a colour";
    FolderStackWidgetView plain(FolderStackWidget{widgetId, red}, dock, {});
    EXPECT_NE(opaqueColour(plain.renderedIcon()), QColor(255, 0, 0));
}

}  // namespace
}  // namespace wharfside

#include "FolderStackPanelTests.moc"
