#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <filesystem>
#include <map>
#include <set>

#include "../../support/Locales.h"
#include "FoldersTestSupport.h"
#include "platform/PathQuestions.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimClipboard.h"
#include "platform/sim/SimPathQuestions.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/stacks/DockFolderClipboard.h"

namespace wharfside {
namespace {

using wharfside::testing::systemText;

using testing::FolderFixture;
using testing::spinFor;
using testing::spinUntil;
namespace fs = std::filesystem;

// Answers every action and records what it was asked.
class RecordingDispatcher final : public DockFolderBrowserDispatcher {
  public:
    bool handles(const std::string&) const override { return true; }
    void perform(DockFolderBrowser&, const std::string& action) override { performed.push_back(action); }
    std::vector<std::string> performed;
};

class DockFolderBrowserTest : public ::testing::Test {
  protected:
    DockFolderBrowserTest() : folderClipboard(clipboard) {
        browser.resize(400, 500);
        browser.onOpen = [this] { ++opened; };
        QObject::connect(&browser, &DockFolderBrowser::itemsApplied, [this] { ++applied; });
    }

    // Shows the folder and waits until its entries are in.
    void showFolder(const fs::path& folder, FolderBrowserSettings settings = {}) {
        const int before = applied;
        browser.update(configuration, folder, settings);
        ASSERT_TRUE(spinUntil([&] { return applied > before && !browser.isLoading(); }));
    }
    void waitForReading() {
        ASSERT_TRUE(spinUntil([&] { return !browser.isLoading(); }));
    }
    std::vector<std::string> itemNames() const {
        std::vector<std::string> names;
        for (const auto& item : browser.items()) names.push_back(item.name);
        return names;
    }
    std::set<std::string> selectedNames() const {
        std::set<std::string> names;
        for (const auto& path : browser.selectedURLs()) names.insert(path.filename().string());
        return names;
    }
    std::size_t indexOf(const std::string& name) const {
        for (std::size_t i = 0; i < browser.items().size(); ++i)
            if (browser.items()[i].name == name) return i;
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    void click(const std::string& name, Qt::KeyboardModifiers modifiers = {}, bool twice = false) {
        const auto index = indexOf(name);
        browser.pressAt(static_cast<std::ptrdiff_t>(index), modifiers);
        browser.handleClick(index, modifiers, twice);
    }
    std::map<std::string, bool> enabling() const {
        std::map<std::string, bool> result;
        for (const auto& entry : browser.actionsMenuEntries())
            if (!entry.title.empty()) result[entry.action] = entry.enabled;
        return result;
    }

    FolderFixture fixture;
    platform::SimApplications applications;
    platform::SimClipboard clipboard;
    DockFolderClipboard folderClipboard;
    RecordingDispatcher dispatcher;
    // Folders are read on the disk's own question threads, so that a reading under way is seen.
    DockFolderBrowser browser{
        {&applications, &folderClipboard, &dispatcher, &platform::PathQuestions::disk()}};
    DockFolderConfiguration configuration;
    int opened = 0;
    int applied = 0;
};

TEST_F(DockFolderBrowserTest, StatusLineCountsOrSaysWhy) {
    const auto one = fixture.folder("one");
    fixture.file("one/only.txt");
    showFolder(one);
    EXPECT_EQ(browser.statusText().toStdString(), "1 item · 0 selected");

    showFolder(fixture.folder("empty"));
    EXPECT_EQ(browser.statusText().toStdString(), "Folder is empty");
    EXPECT_FALSE(enabling().at("selectAll"));

    showFolder(fixture.root() / "missing");
    EXPECT_EQ(browser.statusText().toStdString(), "Cannot read folder: " + systemText(ENOENT));
    EXPECT_EQ(browser.statusLabel()->toolTip(), browser.statusText());
    EXPECT_TRUE(browser.items().empty());
    // Once the folder is there, the next reading shows it.
    fixture.file("missing/back.txt");
    browser.reload();
    waitForReading();
    EXPECT_EQ(browser.statusText().toStdString(), "1 item · 0 selected");
    EXPECT_TRUE(browser.statusLabel()->toolTip().isEmpty());
}

TEST_F(DockFolderBrowserTest, ArrowKeysMoveFromTheEnds) {
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) fixture.file(name);
    browser.show();
    showFolder(fixture.root());
    ASSERT_TRUE(spinUntil(
        [&] { return browser.itemSize().size.width > 0 && browser.cellFrames()[4].origin.y > 12; }));
    ASSERT_EQ(folderBrowserColumns(browser.scrollArea()->viewport()->width(), browser.itemSize().size.width),
              4);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::set<std::string> expected;
    };
    const auto run = [&](const char* name, std::optional<std::string> start, std::vector<Step> steps) {
        browser.setSelection({});
        if (start) click(*start);
        for (const auto& step : steps) {
            EXPECT_TRUE(browser.handleKey(step.key, step.modifiers, {})) << name;
            EXPECT_EQ(selectedNames(), step.expected) << name;
        }
    };
    run("no focus, Left: the last", std::nullopt, {{Qt::Key_Left, {}, {"f"}}});
    run("no focus, Up: the last", std::nullopt, {{Qt::Key_Up, {}, {"f"}}});
    run("no focus, Right: the first", std::nullopt, {{Qt::Key_Right, {}, {"a"}}});
    run("no focus, Down: the first", std::nullopt, {{Qt::Key_Down, {}, {"a"}}});
    run("Right stays on the last", "f", {{Qt::Key_Right, {}, {"f"}}});
    run("Down moves a row", "a", {{Qt::Key_Down, {}, {"e"}}, {Qt::Key_Down, {}, {"f"}}});
    run("Shift extends from the anchor", "b",
        {{Qt::Key_Right, Qt::ShiftModifier, {"b", "c"}},
         {Qt::Key_Down, Qt::ShiftModifier, {"b", "c", "d", "e", "f"}}});
    EXPECT_FALSE(browser.handleKey(Qt::Key_Tab, {}, {}));
}

TEST_F(DockFolderBrowserTest, ClicksSelectToggleAndExtend) {
    for (const char* name : {"a", "b", "c", "d"}) fixture.file(name);
    showFolder(fixture.root());
    click("b");
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"b"}));
    click("d", Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"b", "c", "d"}));
    click("c", Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"b", "d"}));
    click("a");
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"a"}));
    EXPECT_EQ(browser.statusText().toStdString(), "4 items · 1 selected");
    // A press on no entry clears, unless Ctrl is held.
    browser.pressAt(-1, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"a"}));
    browser.pressAt(-1, {});
    EXPECT_TRUE(selectedNames().empty());
    // Shift without an anchor: the entry alone, now the anchor.
    click("c", Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"c"}));
    EXPECT_EQ(browser.selection().anchor, browser.items()[indexOf("c")].path);
    // While busy a click changes nothing.
    browser.setBusy(true);
    click("a");
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"c"}));
    EXPECT_EQ(browser.statusText().toStdString(), "Working…");
}

TEST_F(DockFolderBrowserTest, DoubleClickDescendsAndBackReturns) {
    fixture.file("top.txt");
    fixture.file("Sub/inner.txt");
    fixture.folder("Other");
    showFolder(fixture.root());
    EXPECT_FALSE(browser.backButton()->isEnabled());
    click("top.txt");
    click("Other", Qt::ControlModifier);
    click("Sub", {}, true);  // a double click: that folder alone, and into it
    waitForReading();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(browser.pathLabel()->toolTip().toStdString(), (fixture.root() / "Sub").string());
    EXPECT_TRUE(browser.backButton()->isEnabled());
    EXPECT_TRUE(selectedNames().empty());
    EXPECT_EQ(opened, 0);
    browser.backButton()->click();
    waitForReading();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Other", "Sub", "top.txt"}));
    EXPECT_FALSE(browser.backButton()->isEnabled());
    EXPECT_TRUE(selectedNames().empty());
}

TEST_F(DockFolderBrowserTest, OpeningGoesThroughTheDesktop) {
    const auto text = fixture.file("notes.txt");
    const auto entry =
        fixture.file("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n");
    fixture.folder("One");
    fixture.folder("Two");
    applications.setLaunchableFiles({entry});
    showFolder(fixture.root());

    click("notes.txt", {}, true);
    EXPECT_EQ(applications.opened(), (std::vector<std::string>{text.string()}));
    EXPECT_EQ(opened, 1);

    click("Tool", {}, true);
    ASSERT_EQ(applications.fileLaunches().size(), 1u);
    EXPECT_EQ(applications.fileLaunches()[0].id, entry.string());
    EXPECT_EQ(opened, 2);

    // Two folders at once open in the file manager rather than descending.
    click("One");
    click("Two", Qt::ControlModifier);
    EXPECT_TRUE(browser.handleKey(Qt::Key_Down, Qt::ControlModifier, {}));
    EXPECT_EQ(applications.opened().size(), 3u);
    EXPECT_TRUE(browser.locations().empty());
    EXPECT_EQ(opened, 3);

    // An application that cannot start keeps the browser open.
    applications.setLaunchableFiles({});
    click("Tool", {}, true);
    EXPECT_EQ(opened, 3);
}

TEST_F(DockFolderBrowserTest, FailuresShowOnTheWindow) {
    fixture.file("gone.txt");
    showFolder(fixture.root());
    browser.show();
    click("gone.txt");
    fs::remove(fixture.root() / "gone.txt");
    browser.openSelection();
    auto* box = browser.findChild<QMessageBox*>("folderBrowser.failure");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Folder could not complete the action");
    EXPECT_EQ(box->informativeText().toStdString(),
              "A selected item is no longer available. Refresh the folder and try again.");
    EXPECT_TRUE(applications.opened().empty());
    EXPECT_EQ(opened, 0);
    // An entry that went away is listed until the next reading, but cannot be acted on.
    EXPECT_FALSE(enabling().at("open"));
    box->close();
}

// An app stack's entry on a disk that stopped answering: the menus are made from what was learnt of
// it, without a look from here; once it is known not to answer, it cannot be acted on and opening it
// says why instead of starting anything.
TEST_F(DockFolderBrowserTest, AnEntryOnADiskThatDoesNotAnswerIsSaidSoAndStartsNothing) {
    auto& questions = static_cast<platform::SimPathQuestions&>(platform::PathQuestions::shared());
    configuration = configuration.addingItems({fixture.file("report.txt")}, Date{});
    questions.setHeld(true);
    browser.update(configuration, std::nullopt, {});
    browser.show();
    click("report.txt");
    EXPECT_TRUE(enabling().at("open")) << "not learnt yet, as the stack names it";
    ASSERT_GT(questions.heldCount(), 0u);
    questions.passDeadline();
    questions.setHeld(false);
    const auto shown = enabling();
    for (const char* action : {"open", "copy", "reveal", "trash"}) EXPECT_FALSE(shown.at(action)) << action;
    EXPECT_TRUE(shown.at("remove")) << "the entry can still leave the stack";
    browser.openSelection();
    auto* box = browser.findChild<QMessageBox*>("folderBrowser.failure");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText().toStdString(), pathNotAnsweringLine("report.txt"));
    EXPECT_TRUE(applications.opened().empty());
    EXPECT_EQ(opened, 0);
    box->close();
}

TEST_F(DockFolderBrowserTest, MenuEnablingFollowsTheSelection) {
    fixture.file("a.txt");
    fixture.file("b.txt");
    fixture.folder("Folder");
    showFolder(fixture.root());
    EXPECT_FALSE(enabling().contains("remove"));  // only an app stack's top level offers it
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        std::map<std::string, bool> expected;
    };
    const Case cases[] = {
        {"nothing",
         {},
         {{"open", false},
          {"copy", false},
          {"path", false},
          {"rename", false},
          {"selectAll", true},
          {"refresh", true}}},
        {"one file",
         {"a.txt"},
         {{"open", true},
          {"openWith", true},
          {"cut", true},
          {"rename", true},
          {"tags", true},
          {"trash", true}}},
        {"two files: no rename",
         {"a.txt", "b.txt"},
         {{"rename", false}, {"duplicate", true}, {"openWith", true}}},
        {"a folder: not opened with", {"Folder"}, {{"openWith", false}, {"reveal", true}, {"info", true}}},
    };
    for (const auto& c : cases) {
        DockFolderSelection selection;
        for (const auto& name : c.selected) selection.paths.insert((fixture.root() / name).string());
        browser.setSelection(selection);
        const auto now = enabling();
        for (const auto& [action, enabled] : c.expected)
            EXPECT_EQ(now.at(action), enabled) << c.name << ": " << action;
    }
    // Paste: files on the clipboard and a writable folder.
    EXPECT_FALSE(enabling().at("paste"));
    folderClipboard.write({fixture.root() / "a.txt"}, false);
    EXPECT_TRUE(enabling().at("paste"));
    // While busy every entry is off.
    browser.setBusy(true);
    for (const auto& [action, enabled] : enabling()) EXPECT_FALSE(enabled) << action;
}

TEST_F(DockFolderBrowserTest, KeysReachTheDispatcherOnlyWhenEnabled) {
    fixture.file("a.txt");
    showFolder(fixture.root());
    // Ctrl+D with nothing selected is disabled, so it stays with the view.
    EXPECT_FALSE(browser.handleKey(Qt::Key_D, Qt::ControlModifier, "d"));
    click("a.txt");
    EXPECT_TRUE(browser.handleKey(Qt::Key_D, Qt::ControlModifier, "d"));
    EXPECT_TRUE(browser.handleKey(Qt::Key_Delete, Qt::ControlModifier, {}));
    EXPECT_TRUE(browser.handleKey(Qt::Key_Space, {}, " "));
    browser.setSelection({});
    // Return renames even with nothing selected: the action decides.
    EXPECT_TRUE(browser.handleKey(Qt::Key_Return, {}, "\r"));
    EXPECT_TRUE(browser.handleKey(Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_EQ(dispatcher.performed, (std::vector<std::string>{"duplicate", "trash", "preview", "rename"}));
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"a.txt"}));

    // Without a dispatcher those entries are off.
    DockFolderBrowser bare({&applications, &folderClipboard, nullptr});
    bare.update(configuration, fixture.root(), {});
    ASSERT_TRUE(spinUntil([&] { return !bare.items().empty(); }));
    bare.setSelection({{(fixture.root() / "a.txt").string()}, {}, {}});
    for (const auto& entry : bare.actionsMenuEntries()) {
        if (entry.title.empty()) continue;
        const bool own = entry.action == "open" || entry.action == "selectAll" || entry.action == "refresh";
        EXPECT_EQ(entry.enabled, own) << entry.action;
    }
}

TEST_F(DockFolderBrowserTest, AppStackTopLevelListsTheStack) {
    const auto file = fixture.file("report.txt");
    const auto folder = fixture.folder("Projects");
    fixture.file("Projects/plan.txt");
    fixture.file("Projects/.secret");
    configuration.name = "  ";
    configuration = configuration.addingItems({file, folder}, Date{});
    browser.update(configuration, std::nullopt, {});
    EXPECT_EQ(applied, 1);  // no reading needed
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"report.txt", "Projects"}));
    EXPECT_EQ(browser.pathLabel()->toolTip().toStdString(), "App stack");
    EXPECT_TRUE(enabling().contains("remove"));
    EXPECT_TRUE(browser.filesButton()->isHidden());
    // An identical update with entries does nothing.
    const auto generation = browser.generation();
    browser.update(configuration, std::nullopt, {});
    EXPECT_EQ(browser.generation(), generation);
    // Into a folder of the stack: no hidden files, whatever the settings.
    click("Projects", {}, true);
    waitForReading();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"plan.txt"}));
    EXPECT_FALSE(enabling().contains("remove"));
}

TEST_F(DockFolderBrowserTest, StaleReadingsAreDroppedAndShownFoldersRefresh) {
    fixture.file("a.txt");
    fixture.file("Sub/inner.txt");
    showFolder(fixture.root());
    // A descent while a reading runs: that reading is dropped and the new folder read.
    browser.reload();
    ASSERT_TRUE(browser.isLoading());
    click("Sub", {}, true);
    waitForReading();
    ASSERT_TRUE(spinUntil([&] { return itemNames() == std::vector<std::string>{"inner.txt"}; }));
    browser.backButton()->click();
    waitForReading();

    // While shown, a new file appears on the next refresh without anyone asking.
    browser.show();
    fixture.file("late.txt");
    EXPECT_TRUE(spinUntil([&] { return browser.items().size() == 3; }, 6000));
    browser.hide();
}

// Whether the watch follows the folder, its disk answering at once (the tests' stand-in).
bool followNow(DockFolderWatch& watch, const fs::path& folder) {
    std::optional<bool> following;
    watch.follow(folder, [&](bool answer) { following = answer; });
    EXPECT_TRUE(following.has_value()) << "answered at once";
    return following.value_or(false);
}

// The folder's own reports as they come: batches of names, renames paired, a gone folder said.
TEST(DockFolderWatch, BatchesWhatTheFolderSaysAndNamesRenames) {
    FolderFixture fixture;
    const auto folder = fixture.folder("watched");
    std::vector<DockFolderWatchBatch> batches;
    DockFolderWatch watch([&](DockFolderWatchBatch batch) { batches.push_back(std::move(batch)); });
    ASSERT_TRUE(followNow(watch, folder));
    EXPECT_TRUE(followNow(watch, folder)) << "followed already";

    // A burst: many writes of one file and a few new ones come as one batch.
    for (int i = 0; i < 50; ++i) fixture.file("watched/log.txt", std::string(i, 'x'));
    fixture.file("watched/a.txt");
    fixture.file("watched/b.txt");
    ASSERT_TRUE(spinUntil([&] { return !batches.empty(); }));
    spinFor(DockFolderWatch::kBatchMilliseconds + 100);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].names, (std::set<std::string>{"log.txt", "a.txt", "b.txt"}));

    fs::rename(folder / "a.txt", folder / "c.txt");
    fs::remove(folder / "b.txt");
    ASSERT_TRUE(spinUntil([&] { return batches.size() == 2; }));
    EXPECT_EQ(batches[1].names, (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(batches[1].renames, (std::map<std::string, std::string>{{"a.txt", "c.txt"}}));
    EXPECT_FALSE(batches[1].folderGone);

    // The folder goes: said once, and the watch ends with it.
    fs::remove_all(folder);
    ASSERT_TRUE(spinUntil([&] { return batches.size() == 3; }));
    EXPECT_TRUE(batches[2].folderGone);
    EXPECT_FALSE(watch.folder()) << "nothing is followed any more";
    spinFor(100);
    EXPECT_EQ(batches.size(), 3u);

    // What cannot be followed says why.
    DockFolderWatch other([](DockFolderWatchBatch) {});
    EXPECT_FALSE(followNow(other, fixture.root() / "missing"));
    EXPECT_EQ(other.failure(), systemText(ENOENT));
    EXPECT_FALSE(followNow(other, fixture.file("plain.txt")));
    EXPECT_EQ(other.failure(), systemText(ENOTDIR));
}

TEST_F(DockFolderBrowserTest, AShownFolderFollowsItsChangesInPlace) {
    for (const char* name : {"b.txt", "d.txt", "f.txt"}) fixture.file(name);
    showFolder(fixture.root());
    browser.show();
    ASSERT_TRUE(browser.followsFolder());
    EXPECT_FALSE(browser.readsAgainPeriodically()) << "no reading every 2 s";
    const auto generation = browser.generation();
    click("d.txt");

    // New, removed and renamed entries show within a second, each at its place, without the folder
    // being read again.
    QElapsedTimer clock;
    clock.start();
    fixture.file("c.txt");
    fs::remove(fixture.root() / "f.txt");
    fs::rename(fixture.root() / "d.txt", fixture.root() / "a.txt");
    ASSERT_TRUE(spinUntil([&] {
        return itemNames() == std::vector<std::string>{"a.txt", "b.txt", "c.txt"};
    }));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(browser.generation(), generation);
    EXPECT_EQ(selectedNames(), (std::set<std::string>{"a.txt"})) << "the selection follows the rename";
    EXPECT_EQ(browser.statusText().toStdString(), "3 items · 1 selected");

    // The folder goes: it says so, and is looked at every 2 s until it is back, then followed again.
    const auto sub = fixture.folder("Sub");
    ASSERT_TRUE(spinUntil([&] { return browser.items().size() == 4; }));
    click("Sub", {}, true);
    ASSERT_TRUE(spinUntil([&] { return !browser.isLoading() && browser.followsFolder(); }));
    fs::remove_all(sub);
    ASSERT_TRUE(spinUntil([&] { return browser.statusText().startsWith("Cannot read folder: "); }));
    EXPECT_FALSE(browser.followsFolder());
    EXPECT_TRUE(browser.readsAgainPeriodically());
    fixture.file("Sub/back.txt");
    ASSERT_TRUE(spinUntil([&] { return itemNames() == std::vector<std::string>{"back.txt"}; }, 6000));
    EXPECT_TRUE(browser.followsFolder());
    EXPECT_FALSE(browser.readsAgainPeriodically());

    // Hidden, it follows nothing; shown again, it reads what changed meanwhile.
    browser.hide();
    EXPECT_FALSE(browser.followsFolder());
    fixture.file("Sub/while hidden.txt");
    browser.show();
    ASSERT_TRUE(spinUntil([&] { return browser.items().size() == 2; }));
    EXPECT_TRUE(browser.followsFolder());
    browser.hide();
}

}  // namespace
}  // namespace wharfside
