/*
 * Checks how a folder stack's configuration is cleaned, stored, named and turned into panel
 * entries, how its widget type is registered, and where its panel lands beside the dock.
 * Configurations travel as real JSON text in both directions, so the checks see the stored form
 * and not just values in memory. Cases that need folders on disk build them in a temporary
 * fixture, while the others use plain path strings, because naming and counting do not look at the
 * disk. The frame checks are pure geometry with y pointing up, except the last ones, which read
 * the primary screen and so need a running Qt application.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "StacksTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonText.h"
#include "platform/KnownPaths.h"
#include "platform/ScreenGeometry.h"
#include "ui/management/WidgetRow.h"
#include "widgets/stacks/FloatingPanelFrame.h"
#include "widgets/stacks/FolderStackConfiguration.h"
#include "widgets/stacks/FolderStackWidget.h"

namespace wharfside {
namespace {

using testing::FixtureFolder;

// Encodes to text and parses that text again, so a key or null that gets lost in writing shows up
// as a failure.
Json folderStackJson(const FolderStackConfiguration& c) {
    return parseJson(writeJson(Coder<FolderStackConfiguration>::encode(c)));
}

FolderStackConfiguration folderStackFrom(const std::string& text) {
    return decodeJsonText<FolderStackConfiguration>(text);
}

TEST(FolderStackConfiguration, PathsAreTrimmedAndRepeatsDroppedUnderCanonicalEquivalence) {
    const struct {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"  /a/Docs\n", "/a/Docs", "", "/a/docs"}, {"/a/Docs", "/a/docs"}},
        // Precomposed and decomposed é are one folder; the first spelling stays.
        {{"/a/caf\xC3\xA9", "/a/cafe\xCC\x81", "\t \n"}, {"/a/caf\xC3\xA9"}},
        // Nothing but trimming: a trailing slash, "~" and ".." keep their own entries.
        {{"/a/b/", "/a/b", "~/x", "/a/../a"}, {"/a/b/", "/a/b", "~/x", "/a/../a"}},
    };
    // In the first row the trimmed "/a/Docs" makes the second entry a repeat and the empty string
    // is dropped, but "/a/docs" stays because letter case counts.
    for (const auto& c : cases) EXPECT_EQ(FolderStackConfiguration::normalizedFolderPaths(c.in), c.out);
    // The constructor applies the same cleaning by itself. Assigning the field directly does not
    // go through it, which other tests here rely on.
    const FolderStackConfiguration made(Uuid::generate(), {" /x ", "/x"}, FolderStackDisplayMode::grid, {},
                                        {}, false, {}, {});
    EXPECT_EQ(made.sourceFolderPaths, std::vector<std::string>{"/x"});
}

TEST(FolderStackConfiguration, StoredFormWritesTheNewKeysAndReadsTheOldOne) {
    // The older single folder is read, and written back only in the list.
    const auto old = folderStackFrom(R"({"sourceFolderPath":"/tmp"})");
    EXPECT_EQ(old.sourceFolderPaths, std::vector<std::string>{"/tmp"});
    EXPECT_EQ(old.displayMode, FolderStackDisplayMode::list);
    EXPECT_FALSE(old.alwaysDisplayName);
    // Two decodes of the same text differ only because no id is stored in it. A stored id has to
    // come back unchanged, which the full round trip below covers.
    EXPECT_NE(old.id, folderStackFrom(R"({"sourceFolderPath":"/tmp"})").id);  // a new id each time
    const Json written = folderStackJson(old);
    EXPECT_FALSE(written.contains("sourceFolderPath"));
    EXPECT_EQ(written["sourceFolderPaths"], Json::array({"/tmp"}));
    // A present list, even empty, wins over the old key.
    EXPECT_TRUE(
        folderStackFrom(R"({"sourceFolderPaths":[],"sourceFolderPath":"/tmp"})").sourceFolderPaths.empty());

    // A blank name reads as none and is written as null; the optionals without a value are left out.
    const auto blank = folderStackFrom(R"({"customVisibleName":"  \n","sourceFolderPaths":["/a","/b"]})");
    // Blank means nothing is left after trimming, so spaces and a newline count as no name.
    EXPECT_EQ(blank.customVisibleName, std::nullopt);
    const Json plain = folderStackJson(blank);
    // A missing name is an explicit null, unlike the tint, icon and opener below, whose keys are
    // absent. Readers of the stored form must accept both ways of saying "none".
    EXPECT_TRUE(plain["customVisibleName"].is_null());
    for (const char* key : {"iconTintColor", "customIconId", "openWithAppPath"})
        EXPECT_FALSE(plain.contains(key));
    for (const char* key : {"id", "sourceFolderPaths", "displayMode", "alwaysDisplayName"})
        EXPECT_TRUE(plain.contains(key)) << key;
    EXPECT_EQ(plain["displayMode"], "List");

    // Everything set comes back the same.
    const Uuid icon = Uuid::generate();
    const FolderStackConfiguration full(Uuid::generate(), {"/a"}, FolderStackDisplayMode::grid, "Work",
                                        "#FF0000", true, icon,
                                        "/usr/share/applications/org.example.Files.desktop");
    EXPECT_EQ(
        decodeJsonText<FolderStackConfiguration>(writeJson(Coder<FolderStackConfiguration>::encode(full))),
        full);
    // Mode names are stored capitalised, "Grid" and "List", and reading is strict about that.
    EXPECT_EQ(folderStackJson(full)["displayMode"], "Grid");
}

TEST(FolderStackConfiguration, WrongTypesAndUnknownModesFail) {
    // One bad value fails the whole decode instead of falling back to a default for that key.
    // "list" fails on its lower-case letter alone, and "Fan" because no such mode is known.
    for (const char* text :
         {R"({"displayMode":"list"})", R"({"displayMode":"Fan"})", R"({"sourceFolderPaths":"/tmp"})",
          R"({"alwaysDisplayName":"yes"})", R"({"customIconId":"not a uuid"})", R"({"customVisibleName":3})"})
        EXPECT_THROW(folderStackFrom(text), DecodeError) << text;
    // An unknown key is ignored, and an object without any known key still decodes, since the
    // known keys have defaults.
    EXPECT_NO_THROW(folderStackFrom(R"({"unknown":1})"));
}

// A custom name that is not blank wins, trimmed. Otherwise a single folder lends its last path
// component, and no folder or several give the generic title.
TEST(FolderStackConfiguration, NamesAndSummaries) {
    FixtureFolder fixture;
    const auto real = fixture.folder("Real").string();
    const struct {
        std::vector<std::string> paths;
        std::optional<std::string> name;
        std::string displayName;
        std::string summary;
    } cases[] = {
        {{}, {}, "Folder Stack", "0 folders selected"},
        {{"/a/Projects"}, {}, "Projects", "1 folder selected"},
        {{"/a/Projects/"}, {}, "Projects", "1 folder selected"},
        {{"/"}, {}, "/", "1 folder selected"},
        // Counted as configured, whether or not they exist; blanks and repeats do not count.
        {{"/missing", real, " ", real}, {}, "Folder Stack", "2 folders selected"},
        {{"/a"}, "  Work \n", "Work", "1 folder selected"},
        {{"/a"}, "   ", "a", "1 folder selected"},
    };
    for (const auto& c : cases) {
        FolderStackConfiguration configuration;
        // The raw list is set past the constructor, so displayName and selectionSummary must do
        // the cleaning themselves. With "/missing", real, " ", real, the blank and the repeat fall
        // away and 2 remain.
        configuration.sourceFolderPaths = c.paths;
        configuration.customVisibleName = c.name;
        EXPECT_EQ(configuration.displayName(), c.displayName);
        EXPECT_EQ(configuration.selectionSummary(), c.summary);
    }
}

TEST(FolderStackConfiguration, EntriesListOnlyFoldersInFileManagerOrder) {
    FixtureFolder fixture;
    FolderStackConfiguration c;
    // The order here is deliberately not the expected one, and the last two paths are a plain file
    // and a folder that does not exist.
    c.sourceFolderPaths = {fixture.folder("Beta/Work").string(),  fixture.folder("Item 10").string(),
                           fixture.folder("Alpha/Work").string(), fixture.folder("Item 9").string(),
                           fixture.file("notes.txt").string(),    (fixture.root() / "gone").string()};
    // A link to a directory counts as a folder and keeps its own name and path. It is not merged
    // with "Item 9", although both lead to the same place.
    std::filesystem::create_directory_symlink(fixture.root() / "Item 9", fixture.root() / "link");
    c.sourceFolderPaths.push_back((fixture.root() / "link").string());
    // Seven paths are configured by now; the text file and the missing folder drop out, which
    // leaves 5.
    EXPECT_EQ(c.availableFolderPaths().size(), 5u);
    const auto entries = FolderStackEntry::entries(c);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& e : entries) {
        seen.emplace_back(e.name, e.sourceFolderName);
        EXPECT_EQ(e.sourceFolderPath, e.path);
        EXPECT_FALSE(e.icon.isNull());
    }
    const std::string root = fixture.root().filename().string();
    // Numbers compare by value, so 9 comes before 10, and "link" before "Work" shows that capitals
    // do not sort first. The two Work folders come out Alpha first although Beta was configured
    // first, and the parent's name tells them apart.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Item 9", root}, {"Item 10", root}, {"link", root}, {"Work", "Alpha"}, {"Work", "Beta"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(FolderStackEntry::entries(FolderStackConfiguration{}).empty());
}

TEST(FolderStackWidget, RegistryRuleTemplateFallbackAndItemsRow) {
    WidgetRegistry registry;
    registerFolderStackWidget(registry);
    const std::string identifier = "com.wharfside.widget.folderstack";
    const auto metadata = registry.metadata(identifier);
    // An assertion that stops the test, because the lines below dereference the result.
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "Folder Stack");
    EXPECT_EQ(metadata->category, "Files");
    const Json pattern = registry.automationTemplate(identifier);
    EXPECT_EQ(pattern["displayMode"], "List");
    EXPECT_TRUE(pattern["sourceFolderPaths"].empty());

    const auto build = registry.automationFactory(identifier);
    ASSERT_TRUE(build);
    FolderStackConfiguration missing;
    // One path that does not exist and one blank: the list is not empty, yet no usable folder is
    // in it.
    missing.sourceFolderPaths = {"/missing-folder-of-this-test", " "};
    // A try block in place of EXPECT_THROW, because the message is checked too.
    try {
        (*build)(Uuid::generate(), encodeWidgetConfiguration(missing), platform::KnownPaths::look);
        ADD_FAILURE() << "a stack without an existing folder was taken";
    } catch (const InvalidWidgetConfigurationError& error) {
        EXPECT_STREQ(error.what(), "Invalid widget configuration for com.wharfside.widget.folderstack");
    }
    FixtureFolder fixture;
    FolderStackConfiguration real;
    real.sourceFolderPaths = {fixture.folder("Docs").string()};
    const Uuid id = Uuid::generate();
    // One existing folder is enough, and the widget keeps the id it was given instead of making a
    // new one.
    EXPECT_EQ((*build)(id, encodeWidgetConfiguration(real), platform::KnownPaths::look).id(), id);
    // The ordinary factory is lenient where the automation one is strict. The lower-case "list"
    // cannot be decoded, but the result is still a widget, with an empty configuration.
    const AnyDockWidget fallback =
        (*registry.factory(identifier))(id, bytesFromString(R"({"displayMode":"list"})"));
    EXPECT_TRUE(std::any_cast<FolderStackConfiguration>(fallback.configuration()).sourceFolderPaths.empty());

    // The items tab adds the custom name, as stored, under the title; none without one.
    real.customVisibleName = "Work";
    WidgetRow named(AnyDockWidget(FolderStackWidget{id, real}), {});
    EXPECT_EQ(named.title().toStdString(), "Folder Stack");
    EXPECT_EQ(named.subtitle().toStdString(), "Work");
    real.customVisibleName.reset();
    EXPECT_TRUE(WidgetRow(AnyDockWidget(FolderStackWidget{id, real}), {}).subtitle().isEmpty());
}

TEST(FloatingPanelFrame, BesideTheDockByItsSideAndKeptOnScreen) {
    const Rect screen(0, 0, 1440, 900);  // y up
    const auto horizontal = DockOrientation::horizontal;
    const auto vertical = DockOrientation::vertical;
    // Bottom dock, list: 340 x 370, its bottom 4 above the dock, centred on the click.
    auto p = floatingPanelFrame({340, 370}, {720, 35}, horizontal, Rect(400, 0, 640, 70), screen, screen);
    // The edge names the side of the panel that faces the dock, where the nub sits.
    EXPECT_EQ(p.edge, PanelArrowEdge::bottom);
    EXPECT_DOUBLE_EQ(p.origin.y, 74);
    // From 550 to 890 the panel fits on the screen, so nothing is clamped and the nub stays in the
    // middle.
    EXPECT_DOUBLE_EQ(p.origin.x, 720 - 170);
    EXPECT_DOUBLE_EQ(p.arrowOffset, 0);
    // Left dock, grid: 410 x 360, 4 right of the dock, centred on the click; a right dock mirrors it.
    p = floatingPanelFrame({410, 360}, {35, 450}, vertical, Rect(0, 200, 70, 500), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::leading);
    EXPECT_DOUBLE_EQ(p.origin.x, 74);
    EXPECT_DOUBLE_EQ(p.origin.y, 450 - 180);
    p = floatingPanelFrame({410, 360}, {1405, 450}, vertical, Rect(1370, 200, 70, 500), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::trailing);
    // This gives 956: the panel's width and the gap of 4 are both taken off the dock's left side.
    EXPECT_DOUBLE_EQ(p.origin.x, 1370 - 410 - 4);
    // Near the screen's left end the panel stops 10 in and its nub points left of its middle.
    p = floatingPanelFrame({340, 370}, {30, 35}, horizontal, Rect(0, 0, 640, 70), screen, screen);
    EXPECT_DOUBLE_EQ(p.origin.x, 10);
    // Centring would put the left side at 30 - 170 = -140, which is raised to 10. The middle is
    // then at 180, so the nub moves by -150 to keep pointing at the click.
    EXPECT_DOUBLE_EQ(p.arrowOffset, 30 - (10 + 170));
    // Larger than the screen: the low sides win.
    p = floatingPanelFrame({2000, 1200}, {720, 35}, horizontal, Rect(400, 0, 640, 70), screen, screen);
    // The upper limit would be 1440 - 10 - 2000 = -570, below the lower limit of 10. Both cannot
    // hold, so the lower one has to be applied last.
    EXPECT_DOUBLE_EQ(p.origin.x, 10);
    EXPECT_DOUBLE_EQ(p.origin.y, 10);
    // Without a dock window: 20 above the click, and the main screen still clamps.
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    // Qt measures y downwards, so the available area is converted before it is compared with panel
    // positions.
    const Rect main = platform::ScreenGeometry::current().toGlobal(primary->availableGeometry());
    p = floatingPanelFrame({100, 100}, {main.midX(), main.minY() + 50}, horizontal, nullptr);
    EXPECT_EQ(p.edge, PanelArrowEdge::bottom);
    // The click is 50 above the low side and the gap is 20, which makes 70.
    EXPECT_DOUBLE_EQ(p.origin.y, main.minY() + 70);
    p = floatingPanelFrame({100, 100}, {main.maxX(), main.maxY()}, horizontal, nullptr);
    // Unclamped, the panel would reach 50 past the right side. It is pulled back to the margin of
    // 10 plus its own width of 100, and the height works the same way.
    EXPECT_DOUBLE_EQ(p.origin.x, main.maxX() - 110);
    EXPECT_DOUBLE_EQ(p.origin.y, main.maxY() - 110);
}

}  // namespace
}  // namespace wharfside
