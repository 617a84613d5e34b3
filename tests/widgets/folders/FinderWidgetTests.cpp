/*
 * Tests the file manager dock widget from its stored JSON up to its menu and settings page. The
 * configuration tests go through a WidgetRegistry, so text is decoded by the factories the widget
 * registers. The view tests share a fixture in which a click travels from the view through the
 * shared FileManagerWindows to a SimApplications, whose recorded launches are read back as
 * folders. Settings requests end in a fake delegate instead. The settings page is tested alone,
 * bound by lambdas to a local configuration and a list of reports.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "../../dock/FakeAppDelegate.h"
#include "FoldersTestSupport.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonText.h"
#include "platform/KnownPaths.h"
#include "platform/Paths.h"
#include "platform/sim/SimApplications.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/folders/FinderConfigView.h"
#include "widgets/folders/FinderWidget.h"
#include "widgets/folders/FinderWidgetView.h"
#include "widgets/stacks/FileManagerWindows.h"

namespace wharfside {
namespace {

const std::string kFinderIdentifier = "com.wharfside.widget.finder";
const std::filesystem::path kFilesEntry = "/usr/share/applications/org.example.Files.desktop";

// Decodes through the registered factory rather than the coder, so the fallback for unreadable
// text is covered too. The generated Uuid is only the factory's argument; the tests below look at
// the id inside the configuration. The any_cast throws if the widget holds another configuration
// type.
FinderConfiguration finderFrom(const std::string& text) {
    WidgetRegistry registry;
    registerFinderWidget(registry);
    const AnyDockWidget widget =
        (*registry.factory(kFinderIdentifier))(Uuid::generate(), bytesFromString(text));
    return std::any_cast<FinderConfiguration>(widget.configuration());
}

TEST(FinderConfiguration, TheStoredFormIsFiveKeysAllRequired) {
    const FinderConfiguration fresh;
    // Encoding, writing and parsing again means the checks see what a reader of the stored text
    // would get, not the coder's intermediate value.
    const Json written = parseJson(writeJson(Coder<FinderConfiguration>::encode(fresh)));
    EXPECT_EQ(written.size(), 5u);
    EXPECT_EQ(written["id"], fresh.id.toString());
    EXPECT_EQ(written["locationPreset"], "Home");
    EXPECT_EQ(written["customPath"], "");
    EXPECT_EQ(written["behavior"], "Open New Window");
    EXPECT_EQ(written["showRunningIndicator"], true);

    const Uuid id = Uuid::generate();
    // The unknown key "extra" must not cause a rejection, and the blanks around ~/x must survive.
    // The id in the text has to win over the one finderFrom generates for the factory.
    const std::string stored =
        R"({"id":")" + id.toString() +
        R"(","locationPreset":"Custom","customPath":" ~/x ","behavior":"Activate Finder",)"
        R"("showRunningIndicator":false,"extra":1})";
    const FinderConfiguration read = finderFrom(stored);
    EXPECT_EQ(read.id, id);
    EXPECT_EQ(read.customPath, " ~/x ");  // as typed
    // The first text lacks showRunningIndicator. The second has all five keys, but "documents" in
    // lower case is not accepted as a preset. Neither may keep its readable parts: even the valid
    // id is dropped, which the EXPECT_NE checks.
    EXPECT_EQ(read.behavior, FinderBehaviorPreset::activateFinder);
    // Any key missing or a text that is no preset: the whole default, under a new id.
    for (
        const std::string& broken :
        {R"({"id":")" + id.toString() +
             R"(","locationPreset":"Home","customPath":"","behavior":"Open New Window"})",
         R"({"id":")" + id.toString() +
             R"(","locationPreset":"documents","customPath":"","behavior":"Open New Window","showRunningIndicator":true})"}) {
        const FinderConfiguration fallback = finderFrom(broken);
        EXPECT_NE(fallback.id, id);
        EXPECT_EQ(fallback.locationPreset, FinderLocationPreset::home);
        EXPECT_TRUE(fallback.showRunningIndicator);
    }
}

// Resolving and existing are separate answers. An empty custom path resolves to home yet counts as
// not existing, although home itself does. "~/x" is returned unexpanded and is not found. A plain
// file such as a.txt counts as existing, since the check is not limited to folders. For the other
// presets the custom text is ignored, as "/ignored" shows.
TEST(FinderConfiguration, PresetsResolveAndOnlyAnExistingCustomPathCounts) {
    testing::FolderFixture fixture;
    const std::string home = platform::Paths::home().string();
    const struct {
        FinderLocationPreset preset;
        std::string custom;
        std::string path;
        bool exists;
    } cases[] = {
        {FinderLocationPreset::home, "/ignored", home, true},
        {FinderLocationPreset::downloads, "", home + "/Downloads", true},
        {FinderLocationPreset::applications, "", "/usr/share/applications", true},
        {FinderLocationPreset::custom, "", home, false},
        {FinderLocationPreset::custom, "~/x", "~/x", false},
        {FinderLocationPreset::custom, fixture.root().string(), fixture.root().string(), true},
        {FinderLocationPreset::custom, fixture.file("a.txt").string(), fixture.file("a.txt").string(), true},
    };
    for (const auto& c : cases) {
        FinderConfiguration configuration;
        configuration.locationPreset = c.preset;
        configuration.customPath = c.custom;
        EXPECT_EQ(configuration.resolvedPath(), c.path) << c.custom;
        EXPECT_EQ(configuration.locationExists(platform::KnownPaths::look), c.exists) << c.custom;
    }
}

TEST(FinderWidget, RegisteredUnderTheFileManagersNameAndCheckedForAssistants) {
    WidgetRegistry registry;
    registerFinderWidget(registry);
    const auto metadata = registry.metadata(kFinderIdentifier);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "File Manager");
    EXPECT_EQ(metadata->category, "System");
    EXPECT_EQ(registry.automationTemplate(kFinderIdentifier)["locationPreset"], "Home");
    // The automation factory is stricter than the one used by finderFrom: it also takes a lookup
    // for paths and throws on a custom folder that is missing, where a click would fall back to
    // home.
    const auto build = registry.automationFactory(kFinderIdentifier);
    FinderConfiguration tilde;
    tilde.locationPreset = FinderLocationPreset::custom;
    tilde.customPath = "~/x";
    try {
        (*build)(Uuid::generate(), encodeWidgetConfiguration(tilde), platform::KnownPaths::look);
        ADD_FAILURE() << "a missing custom folder was taken";
    } catch (const InvalidWidgetConfigurationError& error) {
        EXPECT_STREQ(error.what(), "Invalid widget configuration for com.wharfside.widget.finder");
    }
    const Uuid id = Uuid::generate();
    // The default configuration encoded here carries an id of its own, so equality shows that the
    // widget takes the id handed to the factory.
    EXPECT_EQ((*build)(id, encodeWidgetConfiguration(FinderConfiguration{}), platform::KnownPaths::look).id(),
              id);
}

// A dock with the file manager widget over sim applications; the file manager is a desktop entry
// started with the folder, as where no FileManager1 service answers.
class FinderWidgetTest : public ::testing::Test {
  protected:
    // The delegate is built from context and the dock from dockId, so those two members must stay
    // declared ahead of them. The windows object keeps a pointer to applications, and being
    // declared last it is destroyed first.
    FinderWidgetTest()
        : delegate(context), dock(dockId, DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock") {
        applications.setLaunchableFiles({kFilesEntry});
        context.services.applications = &applications;
        windows = std::make_unique<FileManagerWindows>(QDBusConnection(QString()), &applications, [] {
            platform::DesktopEntry entry;
            entry.id = "org.example.Files.desktop";
            entry.file = kFilesEntry;
            return std::optional(entry);
        });
        FileManagerWindows::setShared(windows.get());
        dock.setIconSize(48);
    }
    // The shared pointer does not own the object. It is cleared in the destructor body, which runs
    // before the windows member is destroyed, so no later test can reach a dead object through it.
    ~FinderWidgetTest() override { FileManagerWindows::setShared(nullptr); }

    // Each call builds a new view from the dock's present state. The view holds a lambda returning
    // the fixture's context and a reference to its dock, so it must not outlive the fixture.
    std::unique_ptr<FinderWidgetView> view(const FinderConfiguration& configuration) {
        return std::make_unique<FinderWidgetView>(
            FinderWidget{widgetId, configuration}, dock, [this] { return &context; },
            [] {
                return std::vector<MenuEntry>{
                    {"Widget Settings", "", [] {}}, {}, {"Remove Widget", "trash", [] {}}};
            });
    }
    // One item per launch, oldest first. A launch without targets gives an empty string instead of
    // being skipped, so the positions still match the launches.
    std::vector<std::string> openedFolders() const {
        std::vector<std::string> folders;
        for (const auto& launch : applications.fileLaunches())
            folders.push_back(launch.targets.empty() ? std::string() : launch.targets.front());
        return folders;
    }
    // Process 41 is the number later passed to makeActive. It is listed as "org.example.Files",
    // without the ".desktop" ending that the entry's id has, and the dot test needs the two to be
    // recognised as the same application.
    void runFinder(bool frontmost) {
        applications.startRunning({41, "org.example.Files", "Files", "", "/usr/bin/files", "files", {}});
        if (frontmost) applications.makeActive(41);
    }

    DockContext context;
    testing::FakeAppDelegate delegate;
    Uuid dockId = Uuid::generate();
    Uuid widgetId = Uuid::generate();
    DockState dock;
    platform::SimApplications applications;
    std::unique_ptr<FileManagerWindows> windows;
};

TEST_F(FinderWidgetTest, AClickOpensTheFolderOrHomeWhenItIsMissing) {
    testing::FolderFixture fixture;
    FinderConfiguration tilde;
    tilde.locationPreset = FinderLocationPreset::custom;
    tilde.customPath = "~/x";
    // The view is a temporary that dies at the end of this statement; the launch stays recorded in
    // applications, which belongs to the fixture.
    view(tilde)->handleClick();
    FinderConfiguration real = tilde;
    real.customPath = fixture.root().string();
    view(real)->handleClick();
    EXPECT_EQ(openedFolders(),
              (std::vector<std::string>{platform::Paths::home().string(), fixture.root().string()}));

    // Without a view, the click says on standard output that the folder is missing.
    std::ostringstream out;
    // Standard output is redirected just for this one call, and the old buffer is put back before
    // out is read or goes out of scope.
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    FinderWidget{widgetId, tilde}.performClick();
    std::cout.rdbuf(previous);
    EXPECT_EQ(out.str(), "[FinderWidget] Error: Path does not exist: ~/x\n");
    // The last folder before performClick was the fixture root, so finding home here proves that
    // the call made a launch of its own besides printing the message.
    EXPECT_EQ(openedFolders().back(), platform::Paths::home().string());

    // Bringing the file manager forward with none running opens it at the folder.
    FinderConfiguration activate = real;
    activate.behavior = FinderBehaviorPreset::activateFinder;
    view(activate)->handleClick();
    EXPECT_EQ(openedFolders().back(), fixture.root().string());
}

TEST_F(FinderWidgetTest, TheDotShowsWhileTheFileManagerIsInFrontBesideTheIconByTheDocksSide) {
    FinderConfiguration shown;
    EXPECT_FALSE(view(shown)->runningIndicatorCentre());
    runFinder(false);
    EXPECT_FALSE(view(shown)->runningIndicatorCentre());  // running, not in front
    applications.makeActive(41);
    auto icon = view(shown);
    icon->resize(48, 48);
    ASSERT_TRUE(icon->runningIndicatorCentre());
    // The icon is 48 by 48, so x = 24 is its middle and y = 50 lies 2 below its bottom edge.
    EXPECT_EQ(*icon->runningIndicatorCentre(), QPointF(24, 50));  // just below the icon
    shown.showRunningIndicator = false;
    EXPECT_FALSE(view(shown)->runningIndicatorCentre());

    shown.showRunningIndicator = true;
    dock.setOrientation(DockOrientation::vertical);
    const struct {
        DockMode mode;
        std::optional<DockEdge> edge;
        std::optional<Point> position;
        double dx;
    } sides[] = {
        {DockMode::fixed, DockEdge::left, {}, -4},
        {DockMode::fixed, DockEdge::right, {}, 4},
        {DockMode::floating, {}, {}, -4},  // no stored position counts as the left side
        {DockMode::floating, {}, Point{100000, 0}, 4},
    };
    // Process 41 stays active throughout, so a dot is expected in each case. Left gives (20, 24)
    // and right (28, 24). An empty optional never equals a point, so a missing dot fails the
    // comparison without a separate check. The position at x = 100000 stands for a dock far to the
    // right.
    for (const auto& side : sides) {
        dock.setMode(side.mode);
        dock.setPinnedEdge(side.edge);
        dock.positionOnScreen = side.position;
        auto vertical = view(shown);
        vertical->resize(48, 48);
        EXPECT_EQ(vertical->runningIndicatorCentre(), QPointF(24 + side.dx, 24));
    }
}

TEST_F(FinderWidgetTest, TheMenuOpensStandardFoldersAndTheSettings) {
    auto icon = view(FinderConfiguration{});
    // makeMenu hands over a raw pointer that the test owns. As menu is declared after icon, it is
    // deleted before the view that made it.
    std::unique_ptr<QMenu> menu(icon->makeMenu());
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    // Separators appear as actions with empty text. The "Widget Settings" entry supplied by the
    // fixture is absent and "Configure File Manager..." stands in its place, while "Remove Widget"
    // is kept at the end.
    EXPECT_EQ(titles, (QStringList{"Open Location", "", "New Files Window", "Show in Files", "",
                                   "Configure File Manager...", "", "Remove Widget"}));
    QMenu* locations = menu->actions().front()->menu();
    ASSERT_TRUE(locations);
    QStringList presets;
    for (QAction* action : locations->actions()) presets << action->text();
    EXPECT_EQ(presets, (QStringList{"Home", "Documents", "Downloads", "Desktop", "Applications"}));
    // Index 4 is Applications. Custom is not offered here, unlike on the settings page, which has
    // six rows.
    locations->actions()[4]->trigger();
    EXPECT_EQ(openedFolders().back(), "/usr/share/applications");
    // Separators count in the index: they sit at 1 and 4, which puts the configure entry at 5.
    menu->actions()[5]->trigger();
    ASSERT_EQ(delegate.widgetSettingsRequests.size(), 1u);
    EXPECT_EQ(delegate.widgetSettingsRequests[0], std::pair(widgetId, dockId));
}

TEST(FinderConfigView, EveryEditIsReportedAndTheCustomPathShowsOnlyForCustom) {
    testing::FolderFixture fixture;
    FinderConfiguration held;
    std::vector<FinderConfiguration> reported;
    std::optional<std::string> chosen;
    // The page reads and writes held through the two lambdas and reports each edit separately. The
    // last lambda replaces the folder dialog, with an empty optional meaning cancelled. All of
    // them capture locals by reference, so those are declared before the page.
    FinderConfigView page(
        {[&] { return held; }, [&](const FinderConfiguration& c) { held = c; }},
        [&](const FinderConfiguration& c) { reported.push_back(c); }, nullptr,
        [&](QWidget*) { return chosen; });
    // isHidden is asked rather than isVisible because the page is never shown, and an unshown page
    // would make every child count as not visible.
    EXPECT_TRUE(page.customSection()->isHidden());
    ASSERT_EQ(page.locationRows().size(), 6u);
    EXPECT_TRUE(page.locationRows()[0]->isSelected());

    page.locationRows()[5]->click();  // Custom
    EXPECT_FALSE(page.customSection()->isHidden());
    EXPECT_FALSE(page.pathWarning()->isHidden());
    const std::string target = fixture.root().string();
    const std::string typed = target.substr(0, target.size() - 3);
    // Filling the field by setText must not be reported; only the last three characters are sent
    // as key presses. With the click on Custom that makes 1 + 3 = 4 reports, so reported[1] holds
    // the path after the first key.
    page.customPathField()->setText(QString::fromStdString(typed));
    for (char c : target.substr(typed.size())) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(page.customPathField(), &key);
    }
    // One report per key, each with the text so far; the warning until the folder is named.
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported[1].customPath, typed + target[typed.size()]);
    EXPECT_EQ(reported.back().customPath, target);
    EXPECT_TRUE(page.pathWarning()->isHidden());

    page.locationRows()[1]->click();  // Documents keeps the typed path
    EXPECT_TRUE(page.customSection()->isHidden());
    EXPECT_EQ(reported.back().customPath, target);
    // A cancelled choice reports nothing: the count stays at 5, the four so far plus the click on
    // Documents. A chosen folder then switches the preset from Documents to Custom and sets the
    // path in a single report, the sixth.
    chosen.reset();
    page.browseForFolder();
    EXPECT_EQ(reported.size(), 5u);
    chosen = "/usr/share";
    page.browseForFolder();
    ASSERT_EQ(reported.size(), 6u);
    EXPECT_EQ(reported.back().locationPreset, FinderLocationPreset::custom);
    EXPECT_EQ(reported.back().customPath, "/usr/share");

    // Comparing the whole configuration shows that changing the behavior leaves the preset, the
    // path and the indicator setting as they were.
    const FinderConfiguration before = held;
    page.behaviorRows()[1]->click();
    FinderConfiguration expected = before;
    expected.behavior = FinderBehaviorPreset::activateFinder;
    EXPECT_EQ(reported.back(), expected);
    page.runningIndicatorToggle()->click();
    EXPECT_FALSE(reported.back().showRunningIndicator);
}

}  // namespace
}  // namespace wharfside
