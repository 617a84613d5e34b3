// The real program among other applications' windows: presses on a dock leave the focus with the
// application in front (a folder's panel it opens takes the keys), an application is the windows of all its
// processes (the item's clicks, its previews, its menu), items show the icon theme's icons, and a minimised
// window's card keeps its picture on a plate that hides what lies behind it, also under a compositing
// manager.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <deque>
#include <regex>
#include <set>

#include "../desktop/DesktopTestSupport.h"
#include "ProgramOnX.h"
#include "WindowsOnX.h"

namespace wharfside::testing {
namespace {

DockDataV5::DockElementData spacerWidget() {
    DockDataV5::WidgetData widget;
    widget.id = Uuid::generate();
    widget.widgetIdentifier = "com.wharfside.widget.spacer";
    widget.configurationData =
        bytesFromString(R"({"customSize":160,"id":")" + widget.id.toString() + R"(","sizePreset":"Half"})");
    return {widget};
}

// The managed window of a title ("" while there is none).
QString windowNamed(const std::string& title) {
    const std::uint32_t window = windowTitled(title);
    return window ? QString::number(window) : QString();
}

// The line each click on a running application's item prints.
constexpr const char* kDecision = "Activation decision for pid=";

bool isActive(const QString& window) {
    return activeWindow() == window.toStdString() + "\n";
}

// The panel of window previews while it is on screen.
std::optional<Geometry> shownPreviews() {
    return viewableTopLevel(std::regex(R"(^\s+(0x[0-9a-f]+) "Window previews")"));
}

class ApplicationsOnX : public ProgramOnX {
  protected:
    void TearDown() override {
        for (auto& process : processes_)
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished();
            }
        ProgramOnX::TearDown();
    }
    // A terminal of its own process, found by its title; a class of its own names it to the desktop.
    QString startTerminal(const QString& title, const QString& geometry, const QString& colour = "white",
                          const QStringList& classArguments = {}) {
        auto& process = processes_.emplace_back();
        process.start("xterm", classArguments + QStringList{"-T", title, "-bg", colour, "-geometry", geometry,
                                                            "-e", "sleep", "300"});
        EXPECT_TRUE(process.waitForStarted());
        QString window;
        EXPECT_TRUE(spinUntil([&] { return !(window = windowNamed(title.toStdString())).isEmpty(); }, 10000));
        return window;
    }
    void activate(const QString& window) {
        runTool("xdotool", {"windowactivate", "--sync", window});
        ASSERT_TRUE(spinUntil([&] { return isActive(window); })) << activeWindow();
    }
    // Starts the program with one dock and waits for it; the dock's window.
    Geometry startWith(Program& program, const DockDataV5::DockConfiguration& dock,
                       const nlohmann::json& settings = nlohmann::json::object()) {
        DockDataV5 data;
        data.docks = {dock};
        store(encodeDockDataV5(data));
        writeSettings(home(), settings);
        program.lendMachineApplications({"debian-xterm.desktop", "openbox.desktop"});
        program.start();
        EXPECT_TRUE(waitForWindows(dock.metadata.name, 1)) << program.output();
        const auto shown = visibleWindows(dock.metadata.name);
        return shown.empty() ? Geometry{} : shown.front();
    }

    // Resting on the item at (x, y) shows one card for each of the two windows, and its menu lists
    // both first: choosing each brings it forward.
    void expectCardsAndMenuEntriesOf(Program& program, int x, int y, const QString& first,
                                     const QString& second) {
        // A card's picture is 300 wide, 10 between them, 12 around the plate.
        pointAt(x + 200, y - 300);
        pointAt(x, y);
        std::optional<Geometry> panel;
        ASSERT_TRUE(spinUntil(
            [&] { return (panel = shownPreviews()) && panel->width == 12 + 300 + 10 + 300 + 12; }, 10000))
            << (panel ? std::to_string(panel->width) : "no panel") << program.output();
        std::set<std::string> chosen;
        for (const int entry : {1, 2}) {
            pointAt(x, y);
            runTool("xdotool", {"click", "3"});
            ASSERT_TRUE(spinUntil([] { return keyboardFocus() != 0; }));
            for (int down = 0; down < entry; ++down) runTool("xdotool", {"key", "Down"});
            runTool("xdotool", {"key", "Return"});
            const std::string before = activeWindow();
            spinUntil([&] { return activeWindow() != before; }, 2000);
            ASSERT_TRUE(windowManagerCaughtUp(first.toUInt()));
            chosen.insert(activeWindow());
        }
        EXPECT_EQ(chosen, (std::set<std::string>{first.toStdString() + "\n", second.toStdString() + "\n"}));
    }

  private:
    std::deque<QProcess> processes_;
};

// In a floating dock of 45-point icons the elements start 8 points in, 2 apart: an icon's middle is
// 30.5 points in, the next one's 77.5, and a half spacer takes 22.5. A dock is 120 points wide at
// least, its elements in the middle.

TEST_F(ApplicationsOnX, PressesOnTheDocksPlateAndSpacerLeaveTheFocusAndAFoldersPanelTakesTheKeysAtOnce) {
    const QString terminal = startTerminal("FrontTerm", "60x20+900+100");
    const fs::path folder = home() / "Inbox";
    const fs::path pasted = home() / "pasted.txt";
    fs::create_directories(folder);
    writeText(pasted, "pasted");
    auto dock = floatingDock("Focus", 300, 200);
    // A folder item opens its panel by default.
    dock.elements = {dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop"), spacerWidget(),
                     dockItem("Inbox", folder.string(), DockDataV5::DockItem::ItemType::folder)};
    Program program(home());
    const Geometry shown = startWith(program, dock);
    ASSERT_GT(shown.width, 0);
    // No input hint and no offer of the focus to take, on the dock's window and its canvas.
    for (const std::string& name : {std::string("Focus"), std::string("Focus — Dock")}) {
        const QString window = windowNamed(name);
        ASSERT_FALSE(window.isEmpty()) << name;
        EXPECT_TRUE(contains(runTool("xprop", {"-id", window, "WM_HINTS"}), "input focus: False")) << name;
        EXPECT_FALSE(contains(runTool("xprop", {"-id", window, "WM_PROTOCOLS"}), "WM_TAKE_FOCUS")) << name;
    }
    // Another application holds the clipboard: a file to paste.
    QProcess clipboard;
    clipboard.start("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-i", "-quiet"});
    ASSERT_TRUE(clipboard.waitForStarted());
    clipboard.write(QUrl::fromLocalFile(QString::fromStdString(pasted.string())).toEncoded() + "\r\n");
    clipboard.closeWriteChannel();
    // Held once it answers (the data reaches it as this test's loop runs).
    ASSERT_TRUE(spinUntil([] {
        QProcess probe;
        probe.start("xclip", {"-selection", "clipboard", "-o", "-t", "text/uri-list"});
        return probe.waitForFinished(5000) && probe.exitCode() == 0 &&
               probe.readAllStandardOutput().contains("pasted.txt");
    }));
    activate(terminal);

    const int middle = shown.y + shown.height / 2;
    for (const auto& [what, x] :
         {std::pair{"the plate", shown.x + 5}, std::pair{"the spacer", shown.x + 66}}) {
        SCOPED_TRACE(what);
        pointAt(x, middle);
        ASSERT_TRUE(pointerReachesDock("Focus")) << "the press would miss the dock";
        runTool("xdotool", {"click", "1"});
        ASSERT_TRUE(windowManagerCaughtUp(terminal.toUInt()));
        EXPECT_TRUE(isActive(terminal)) << activeWindow();
    }
    // The folder's press opens its panel with the keys: the first Ctrl+V pastes, no click into it.
    pointAt(shown.x + 102, middle);
    ASSERT_TRUE(pointerReachesElement("Focus"));
    runTool("xdotool", {"click", "1"});
    QString panel;
    ASSERT_TRUE(
        spinUntil([&] { return !(panel = windowNamed("Inbox")).isEmpty() && isActive(panel); }, 10000))
        << activeWindow();
    runTool("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(spinUntil([&] { return fs::exists(folder / "pasted.txt"); }, 10000)) << program.output();
    // Closing it gives the focus back to the application that had it.
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(windowManagerCaughtUp(terminal.toUInt()));
    EXPECT_TRUE(spinUntil([&] { return isActive(terminal); })) << activeWindow();
    clipboard.kill();
    clipboard.waitForFinished();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(ApplicationsOnX, TwoTerminalProcessesAreOneApplicationItsClicksStepThroughPreviewsAndMenuShowBoth) {
    const QString first = startTerminal("FirstTerm", "60x20+700+100");
    const QString second = startTerminal("SecondTerm", "60x20+1200+100");
    auto dock = floatingDock("Terms", 300, 200);
    dock.elements = {dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop")};
    Program program(home());
    const Geometry shown = startWith(program, dock, {{"enableDockHoverWindowPreviews", true}});
    ASSERT_GT(shown.width, 0);
    const int itemX = shown.x + shown.width / 2, itemY = shown.y + shown.height / 2;
    activate(first);

    // The first click finds the application in front with its focused window; the next ones step
    // to the other process's window and back.
    // A click within 0.1 s of the last one's end is dropped, as a user's hurried one is: such a
    // click leaves no decision behind and is made again.
    const auto decisions = [&program] {
        const std::string output = program.output();
        std::size_t count = 0;
        for (auto at = output.find(kDecision); at != std::string::npos; at = output.find(kDecision, at + 1))
            ++count;
        return count;
    };
    const QString expected[] = {first, second, first, second};
    for (const QString& window : expected) {
        pointAt(itemX, itemY);
        ASSERT_TRUE(pointerReachesElement("Terms")) << shown.x << ", " << shown.y << " " << shown.width;
        const std::size_t before = decisions();
        for (int attempt = 0; attempt < 3 && decisions() == before; ++attempt) {
            runTool("xdotool", {"click", "1"});
            spinUntil([&] { return decisions() > before; }, 3000);
        }
        ASSERT_EQ(decisions(), before + 1) << program.output();
        ASSERT_TRUE(windowManagerCaughtUp(window.toUInt()));
        EXPECT_TRUE(spinUntil([&] { return isActive(window); }, 3000))
            << "expected " << window.toStdString() << ", active " << activeWindow() << program.output();
    }

    expectCardsAndMenuEntriesOf(program, itemX, itemY, first, second);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Terminals started with a class of their own belong to the entry that claims that class by
// StartupWMClass, not to the terminal's own entry, whose class their instance name still is.
TEST_F(ApplicationsOnX, TerminalsOfAClassOfTheirOwnAreTheApplicationWhoseEntryClaimsIt) {
    const fs::path entry = home() / "data" / "applications" / "footerm.desktop";
    fs::create_directories(entry.parent_path());
    writeText(entry,
              "[Desktop Entry]\nType=Application\nName=Foo Term\nExec=xterm -class FooTerm\n"
              "Icon=utilities-terminal\nStartupWMClass=FooTerm\n");
    const QStringList fooClass{"-class", "FooTerm"};
    const QString first = startTerminal("FooOne", "60x20+700+100", "white", fooClass);
    const QString second = startTerminal("FooTwo", "60x20+1200+100", "white", fooClass);
    auto dock = floatingDock("Foo", 300, 200);
    dock.elements = {dockItem("Foo Term", entry.string())};
    Program program(home());
    const Geometry shown = startWith(program, dock, {{"enableDockHoverWindowPreviews", true}});
    ASSERT_GT(shown.width, 0);
    expectCardsAndMenuEntriesOf(program, shown.x + shown.width / 2, shown.y + shown.height / 2, first,
                                second);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(ApplicationsOnX, ItemsShowTheirApplicationsIconsFromTheThemeAndThePixmapsFolder) {
    const auto missing = home() / "missing.desktop";
    writeText(missing,
              "[Desktop Entry]\nType=Application\nName=Missing\nExec=true\nIcon=wharfside-no-such-icon\n");
    auto dock = floatingDock("Icons", 300, 200);
    dock.elements = {dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop"),
                     dockItem("Openbox", "/usr/share/applications/openbox.desktop"),
                     dockItem("Missing", missing.string())};
    Program program(home());
    pointAt(1800, 100);
    const Geometry shown = startWith(program, dock);
    ASSERT_GT(shown.width, 0);
    // Each icon's square, 36 points about its middle.
    const auto icon = [&](int index) {
        return screenPart({shown.x + 30 + 47 * index - 18, shown.y + shown.height / 2 - 18, 36, 36});
    };
    // Loaded one after the other: wait until the last shows.
    const QImage generic = icon(2);
    const auto differingPixels = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                        std::abs(p.blue() - q.blue()) >
                    60)
                    ++count;
            }
        return count;
    };
    QImage xterm, openbox;
    EXPECT_TRUE(spinUntil(
        [&] {
            xterm = icon(0);
            openbox = icon(1);
            return differingPixels(xterm, generic) > 200 && differingPixels(openbox, generic) > 200;
        },
        10000));
    grabScreen(shown.x, shown.y, shown.width, shown.height)
        .save(QString::fromStdString((std::filesystem::current_path() / "theme-icons.png").string()));
    EXPECT_GT(differingPixels(xterm, generic), 200) << "XTerm's SVG icon, not the generic one";
    EXPECT_GT(differingPixels(openbox, generic), 200) << "Openbox's pixmap, not the generic one";
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(ApplicationsOnX, AMinimisedWindowsCardKeepsItsPictureOnAnOpaquePlateUnderACompositingManager) {
    if (QStandardPaths::findExecutable("xcompmgr").isEmpty()) GTEST_SKIP() << "xcompmgr is not installed";
    QProcess compositor;
    compositor.start("xcompmgr", {});
    ASSERT_TRUE(compositor.waitForStarted(3000));
    ASSERT_TRUE(spinUntil([] {
        return contains(runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}), "#");
    }));
    // Green behind where the panel shows, above the dock.
    QWidget green;
    green.setWindowTitle("Green behind");
    green.setStyleSheet("background: #00ff00;");
    green.setGeometry(0, 300, 1100, 640);
    green.show();
    ASSERT_TRUE(spinUntil([&] { return !windowNamed("Green behind").isEmpty(); }));
    const QString red = startTerminal("RedTerm", "60x20+1300+100", "red");
    auto dock = floatingDock("Preview", 300, 60);
    dock.elements = {dockItem("XTerm", "/usr/share/applications/debian-xterm.desktop")};
    Program program(home());
    const Geometry shown = startWith(program, dock, {{"enableDockHoverWindowPreviews", true}});
    ASSERT_GT(shown.width, 0);
    const int itemX = shown.x + shown.width / 2, itemY = shown.y + shown.height / 2;

    // The card's picture: the red middle of its image area.
    const auto cardMiddle = [](const QImage& panel) {
        int sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x)
                if (const QColor c = panel.pixelColor(x, y);
                    c.red() > 120 && c.green() < 40 && c.blue() < 40) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        return count > 1000 ? std::optional(QPoint(sumX / count, sumY / count)) : std::nullopt;
    };
    pointAt(itemX, itemY);
    std::optional<Geometry> panel;
    std::optional<QPoint> middle;
    ASSERT_TRUE(spinUntil(
        [&] { return (panel = shownPreviews()) && (middle = cardMiddle(screenPart(*panel))); }, 10000))
        << program.output();
    const QColor before = screenPart(*panel).pixelColor(*middle);
    // Away, minimised, and back.
    pointAt(1800, 1000);
    ASSERT_TRUE(spinUntil([] { return !shownPreviews(); }, 5000));
    runTool("xdotool", {"windowminimize", red});
    ASSERT_TRUE(spinUntil([&] {
        return contains(runTool("xprop", {"-id", red, "_NET_WM_STATE"}), "HIDDEN");
    }));
    pointAt(itemX, itemY);
    ASSERT_TRUE(spinUntil([&] { return (panel = shownPreviews()).has_value(); }, 10000));

    // A minimised window's picture is drawn at 0.68 over the card's dark ground (a few points of
    // grey at most): the same picture, faded.
    QImage after;
    const auto near = [](int value, double faded) { return value >= faded - 4 && value <= faded + 20; };
    const auto faded = [&] {
        after = screenPart(*panel);
        const QColor now = after.pixelColor(*middle);
        return near(now.red(), 0.68 * before.red()) && near(now.green(), 0.68 * before.green()) &&
               near(now.blue(), 0.68 * before.blue());
    };
    EXPECT_TRUE(spinUntil(faded, 5000)) << "before " << before.name().toStdString() << ", now "
                                        << after.pixelColor(*middle).name().toStdString();
    // Nothing of the green window shows inside the plate's rounded rectangle.
    int greenPixels = 0;
    const int corner = 14;
    for (int y = corner; y < after.height() - corner; ++y)
        for (int x = corner; x < after.width() - corner; ++x)
            if (const QColor c = after.pixelColor(x, y);
                c.green() > c.red() + 20 && c.green() > c.blue() + 20)
                ++greenPixels;
    after.save(QString::fromStdString((std::filesystem::current_path() / "minimised-card.png").string()));
    EXPECT_EQ(greenPixels, 0);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    compositor.kill();
    compositor.waitForFinished();
}

}  // namespace
}  // namespace wharfside::testing
