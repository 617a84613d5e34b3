/*
 * Drives the folder stack's settings page through its own controls and compares what the page
 * shows with the configuration held by the test host. The host stands where the editor would: it
 * holds the configuration, records reports, and answers file and icon requests with what a test
 * put there beforehand. An edit runs from a control to the held configuration and then to a
 * report, so the tests count reports to tell an edit from a mere question or a cancelled dialog.
 * The last test goes through the family registry instead, and covers the App stack page too.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "StackPageHost.h"
#include "StacksTestSupport.h"
#include "controls/ColorWell.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stacks/DockFolderConfigView.h"
#include "widgets/stacks/FolderStackCards.h"
#include "widgets/stacks/FolderStackConfigView.h"
#include "widgets/stacks/StackSettings.h"

namespace wharfside {
namespace {

using testing::FixtureFolder;
namespace fs = std::filesystem;

using FolderStackPageHost = testing::StackPageHost<FolderStackConfigView, FolderStackConfiguration>;

// Accepts only upper-case #RRGGBBFF, meaning full opacity; a missing value is false and not an
// error.
bool isOpaqueHex(const std::optional<std::string>& text) {
    return text && QRegularExpression("^#[0-9A-F]{6}FF$").match(QString::fromStdString(*text)).hasMatch();
}

// The edits run on one page in a fixed order and build on each other: "tint off" needs the tint
// switched on before it, and "revert" needs the icon picked just before.
TEST(FolderStackConfigView, EveryEditWritesTheWholeConfigurationThenReportsWhatTheBindingHolds) {
    struct Edit {
        const char* what;
        std::function<void(FolderStackConfigView&)> act;
        std::function<bool(const FolderStackConfiguration&)> stored;
    };
    const Uuid icon = Uuid::generate();
    // The name edits emit textEdited directly, which reaches the page's handler without changing
    // the text in the field. "  x  " is stored trimmed as "x", and blanks alone clear the name.
    const Edit edits[] = {
        {"the list card again", [](auto& p) { p.modeCard(FolderStackDisplayMode::list)->click(); },
         [](const auto& c) { return c.displayMode == FolderStackDisplayMode::list; }},
        {"grid", [](auto& p) { p.modeCard(FolderStackDisplayMode::grid)->click(); },
         [](const auto& c) { return c.displayMode == FolderStackDisplayMode::grid; }},
        {"name switch", [](auto& p) { p.nameCard()->toggle()->click(); },
         [](const auto& c) { return c.alwaysDisplayName; }},
        {"a name with blanks", [](auto& p) { p.nameField()->textEdited("  x  "); },
         [](const auto& c) { return c.customVisibleName == "x"; }},
        {"blanks only", [](auto& p) { p.nameField()->textEdited("   "); },
         [](const auto& c) { return !c.customVisibleName; }},
        {"tint on", [](auto& p) { p.tintCard()->toggle()->click(); },
         [](const auto& c) { return isOpaqueHex(c.iconTintColor); }},
        {"tint off", [](auto& p) { p.tintCard()->toggle()->click(); },
         [](const auto& c) { return !c.iconTintColor; }},
        {"the sheet's icon", [icon](auto& p) { p.selectCustomIcon(icon); },
         [icon](const auto& c) { return c.customIconId == icon; }},
        {"revert", [](auto& p) { p.revertButton()->click(); }, [](const auto& c) { return !c.customIconId; }},
    };
    FolderStackPageHost host;
    const Uuid id = host.held.id;
    std::size_t count = 0;
    for (const auto& edit : edits) {
        edit.act(*host.page);
        ++count;
        // One report per edit, even for the first one, which picks the list card again. ASSERT
        // stops here because after one miscount the later counts would mean nothing.
        ASSERT_EQ(host.reports.size(), count) << edit.what;
        EXPECT_TRUE(edit.stored(host.held)) << edit.what;
    }
    // Had the page reported before writing, a listener reading the configuration on that report
    // would get the old values.
    EXPECT_TRUE(host.reportedAfterWrite);
    EXPECT_EQ(host.held.id, id);
    EXPECT_TRUE(host.page->modeCard(FolderStackDisplayMode::grid)->isSelected());
    EXPECT_FALSE(host.page->modeCard(FolderStackDisplayMode::list)->isSelected());
    // isVisibleTo asks whether the widget would show if the page did, so the check does not depend
    // on the page being on screen.
    EXPECT_TRUE(host.page->nameField()->isVisibleTo(host.page.get()));
    EXPECT_FALSE(host.page->tintWell()->isVisibleTo(host.page.get())) << "no tint, no well";
}

TEST(FolderStackConfigView, TheTintWellStoresItsColourAndAnUnreadableTintStaysOnButUntinted) {
    FolderStackPageHost host;
    host.page->tintCard()->toggle()->click();
    ASSERT_TRUE(host.page->tintWell()->isVisibleTo(host.page.get()));
    // Switching the tint on stores a colour at once, system blue, before the well is touched.
    EXPECT_EQ(*host.held.iconTintColor, Color::systemColor("blue")->hexString());
    host.page->tintWell()->openDialog();
    ASSERT_TRUE(host.page->tintWell()->dialog());
    // The checks that follow run while the dialog is still open, so the colour must be stored as
    // it changes and not only on accept. The alpha of 0.5 appears as 80, which is 128 of 255 in
    // hexadecimal.
    host.page->tintWell()->dialog()->setCurrentColor(QColor::fromRgbF(0, 0.5, 1, 0.5));
    EXPECT_TRUE(QRegularExpression("^#[0-9A-F]{8}$")
                    .match(QString::fromStdString(host.held.iconTintColor.value_or("")))
                    .hasMatch());
    EXPECT_TRUE(host.held.iconTintColor->ends_with("80"));
    EXPECT_EQ(host.page->selectedTintColor(), *Color::fromHexString(*host.held.iconTintColor));
    EXPECT_NE(host.page->folderStackIcon(), stackFolderIcon()) << "tinted";
    host.page->tintWell()->dialog()->accept();

    // The switch follows whether a tint is stored, not whether it can be read. So it stays on
    // here, while the icon is drawn plain and the well falls back to blue.
    FolderStackConfiguration unreadable;
    unreadable.iconTintColor = "not a colour";
    FolderStackPageHost other(unreadable);
    EXPECT_TRUE(other.page->tintCard()->toggle()->isChecked());
    EXPECT_EQ(other.page->folderStackIcon(), stackFolderIcon());
    EXPECT_EQ(other.page->tintWell()->color(), *Color::systemColor("blue"));
    // Edits something unrelated, since every edit writes the whole configuration and could
    // otherwise wipe out the text the page cannot read.
    other.page->modeCard(FolderStackDisplayMode::grid)->click();
    EXPECT_EQ(other.held.iconTintColor, "not a colour") << "kept until a colour is picked";
}

TEST(FolderStackConfigView, TheFolderListShowsEachFolderOnceAddsItCleanedAndRemovesEverySpelling) {
    {  // a stored list shows each folder once and adding stores it cleaned
        FixtureFolder fixture;
        const std::string a = fixture.folder("a").string();
        const std::string b = fixture.folder("b").string();
        const std::string c = fixture.folder("c").string();
        FolderStackConfiguration start;
        // Six entries make three rows: the blank ones are skipped, and " a " with blanks around it
        // is the same folder as a. The folder that does not exist keeps its row.
        start.sourceFolderPaths = {" " + a + " ", "", a, b, "   ", (fixture.root() / "gone").string()};
        FolderStackPageHost host(start);
        ASSERT_EQ(host.page->folderRows().size(), 3u);
        EXPECT_EQ(host.page->folderRows()[0]->path(), a);
        EXPECT_EQ(host.page->folderRows()[1]->path(), b);
        EXPECT_EQ(host.page->foldersTitle()->text(), "3 folders selected");
        EXPECT_EQ(host.page->foldersTileSymbol()->name(), "folder.fill.badge.plus");
        // The missing folder stays and says so.
        const SourceFolderRow* gone = host.page->folderRows()[2];
        EXPECT_FALSE(gone->isValid());
        EXPECT_EQ(gone->symbolName(), "exclamationmark.triangle.fill");
        EXPECT_EQ(gone->detailText().toStdString(),
                  "Folder unavailable: " + (fixture.root() / "gone").string());
        EXPECT_EQ(gone->nameLabel()->text(), "gone");
        EXPECT_EQ(host.page->folderRows()[0]->detailText().toStdString(), a);

        // Choosing a folder already listed adds no row, but the stored list is written back
        // cleaned, so the six entries become three.
        host.chosen = std::vector<fs::path>{a};
        host.page->addFoldersButton()->click();
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(host.requests[0].title, "Add Folders");
        EXPECT_EQ(host.requests[0].prompt, "Add");
        ASSERT_EQ(host.reports.size(), 1u) << "a listed folder still writes back";
        EXPECT_EQ(host.held.sourceFolderPaths,
                  (std::vector<std::string>{a, b, (fixture.root() / "gone").string()}));

        // Only c is new. It goes to the end although it was chosen before b, and b keeps its old
        // place.
        host.chosen = std::vector<fs::path>{c, b};
        host.page->addFoldersButton()->click();
        EXPECT_EQ(host.held.sourceFolderPaths,
                  (std::vector<std::string>{a, b, (fixture.root() / "gone").string(), c}));
        // An empty optional is the host's answer for a cancelled dialog; the report count stays at
        // the two from the earlier additions.
        host.chosen.reset();
        host.page->addFoldersButton()->click();
        EXPECT_EQ(host.reports.size(), 2u) << "cancelled: nothing";
    }
    {  // removing a row removes every stored spelling of its folder
        FixtureFolder fixture;
        const std::string a = fixture.folder("caf\u00E9").string();
        // The same visible name in other bytes: "e" followed by a combining accent, where the
        // first spelling has one precomposed letter. The page has to treat both as one folder.
        const std::string decomposed = (fixture.root() / "cafe\u0301").string();
        FolderStackConfiguration start;
        start.sourceFolderPaths = {" " + a + " ", a + "\n", "/elsewhere", a, decomposed};
        FolderStackPageHost host(start);
        // Five entries, two rows: four are spellings of the first folder. Removing its row must
        // take out all four, or the folder would come back under the next spelling.
        ASSERT_EQ(host.page->folderRows().size(), 2u);
        host.page->folderRows()[0]->removeButton()->click();
        EXPECT_EQ(host.held.sourceFolderPaths, std::vector<std::string>{"/elsewhere"});
        ASSERT_EQ(host.page->folderRows().size(), 1u);
        EXPECT_EQ(host.page->foldersTitle()->text(), "1 folder selected");
        EXPECT_EQ(host.page->foldersTileSymbol()->name(), "folder.fill");
        // Removing the last row brings back the empty card: the add button no longer exists and
        // the select button takes its place, so these accessors have to be asked again after each
        // change.
        host.page->folderRows()[0]->removeButton()->click();
        EXPECT_FALSE(host.page->addFoldersButton());
        ASSERT_TRUE(host.page->selectFoldersButton());
        EXPECT_EQ(host.page->foldersTitle()->text(), "No folders selected");
        EXPECT_EQ(host.page->foldersTileSymbol()->name(), "folder.badge.questionmark");
    }
}

TEST(FolderStackConfigView, ClearAllAsksFirstAndOnlyItsClearAllEmptiesTheList) {
    FixtureFolder fixture;
    FolderStackConfiguration start;
    start.sourceFolderPaths = {fixture.folder("a").string(), fixture.folder("b").string()};
    FolderStackPageHost host(start);
    host.page->clearAllButton()->click();
    ASSERT_TRUE(host.page->clearConfirmation());
    EXPECT_EQ(host.page->clearConfirmation()->text(), "Clear all folders?");
    EXPECT_EQ(host.page->clearConfirmation()->informativeText(),
              "You're about to clear all selected folders from this widget.");
    // Opening the question is not an edit; only its answer may write.
    EXPECT_TRUE(host.reports.empty()) << "asking changes nothing";
    host.page->clearConfirmation()->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(host.held.sourceFolderPaths.size(), 2u);
    EXPECT_TRUE(host.reports.empty());
    // The cancelled box goes away through the event loop. Waiting for it makes sure that the next
    // clearConfirmation() is a new box and not the old one.
    ASSERT_TRUE(testing::spinUntil([&] { return !host.page->clearConfirmation(); }));

    host.page->clearAllButton()->click();
    ASSERT_TRUE(host.page->clearConfirmation());
    // Found by its label, because the box offers it as a button of its own; the pointer stays null
    // if the text changes, which the ASSERT catches before the click.
    QAbstractButton* clear = nullptr;
    for (QAbstractButton* button : host.page->clearConfirmation()->buttons())
        if (button->text() == "Clear All") clear = button;
    ASSERT_TRUE(clear);
    clear->click();
    EXPECT_TRUE(host.held.sourceFolderPaths.empty());
    EXPECT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.page->foldersTitle()->text(), "No folders selected");

    // The empty card's button replaces the list by the chosen folders, cleaned.
    const std::string c = fixture.folder("c").string();
    // The same folder twice, to show that the empty card's button drops repeats just as adding
    // does.
    host.chosen = std::vector<fs::path>{c, c};
    host.page->selectFoldersButton()->click();
    EXPECT_EQ(host.requests.back().title, "Select Folders");
    EXPECT_EQ(host.requests.back().prompt, "Choose");
    EXPECT_EQ(host.held.sourceFolderPaths, std::vector<std::string>{c});
}

TEST(FolderStackConfigView, TheOpenerAndTheIconSheetNameWhatIsHere) {
    {  // the application card names the file manager or the chosen application
        FixtureFolder fixture;
        // A minimal desktop entry; its Name line is what the card has to show in place of the
        // path.
        const fs::path entry = fixture.file(
            "thunar.desktop", "[Desktop Entry]\nType=Application\nName=Thunar\nExec=thunar %F\n");
        FolderStackPageHost host;
        EXPECT_EQ(host.page->applicationName()->text(), "Files");
        EXPECT_EQ(host.page->applicationDetail()->text(), "Default file manager");
        EXPECT_FALSE(host.page->useFinderButton()->isVisibleTo(host.page.get()));
        EXPECT_EQ(host.page->chooseApplicationButton()->text(), "Choose App\u2026");
        EXPECT_TRUE(host.page->applicationHint()->text().contains("file manager"));

        host.chosen = std::vector<fs::path>{entry};
        host.page->chooseApplicationButton()->click();
        EXPECT_EQ(host.requests.back().title, "Choose Application");
        EXPECT_EQ(host.held.openWithAppPath, entry.string());
        EXPECT_EQ(host.page->applicationName()->text(), "Thunar");
        EXPECT_EQ(host.page->applicationDetail()->text().toStdString(), entry.string());
        EXPECT_TRUE(host.page->useFinderButton()->isVisibleTo(host.page.get()));
        EXPECT_EQ(host.page->chooseApplicationButton()->text(), "Change\u2026");

        // Deletes the chosen application behind the page's back. The click on the grid card is an
        // unrelated edit that makes the page look again: it now says the application is
        // unavailable, yet keeps the path until the user goes back to the default.
        fs::remove(entry);
        host.page->modeCard(FolderStackDisplayMode::grid)->click();
        EXPECT_EQ(host.page->applicationName()->text(), "App unavailable");
        EXPECT_EQ(host.held.openWithAppPath, entry.string()) << "the page keeps the path";
        host.page->useFinderButton()->click();
        EXPECT_FALSE(host.held.openWithAppPath);
        EXPECT_EQ(host.page->applicationName()->text(), "Files");
    }
    {  // the icon sheet is named "Folder Stack" and shows the folder icon
        FolderStackConfiguration start;
        start.customVisibleName = "Work";
        start.customIconId = Uuid::generate();
        start.iconTintColor = "#FF0000FF";
        FolderStackPageHost host(start);
        // A plain green image that cannot be mistaken for a folder icon, tinted or not, so the
        // comparisons tell which of the two is shown.
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        host.customIcon = picture;
        EXPECT_EQ(host.page->previewIcon(), picture);
        EXPECT_EQ(host.page->customIconStatus()->text(), "Using a custom icon");
        EXPECT_EQ(host.page->changeIconButton()->text(), "Change...");
        // The sheet gets the identifier of the custom icon but the picture of the tinted folder,
        // which is what the widget returns to without a custom icon.
        host.page->changeIconButton()->click();
        ASSERT_EQ(host.picker.requests.size(), 1u);
        const IconPickerRequest& request = host.picker.requests[0];
        EXPECT_EQ(request.displayName, "Folder Stack");
        EXPECT_EQ(request.associatedAppName, "Folder Stack");
        EXPECT_EQ(request.currentCustomIconId, start.customIconId);
        ASSERT_TRUE(request.currentIcon);
        EXPECT_EQ(*request.currentIcon, host.page->folderStackIcon())
            << "the tinted folder, not the custom icon";
        EXPECT_TRUE(host.reports.empty());
        // Plays the part of the sheet: no identifier means going back to the folder icon, and the
        // page must update its status text and buttons from this callback.
        request.onSelect(std::nullopt);
        EXPECT_FALSE(host.held.customIconId);
        EXPECT_EQ(host.page->customIconStatus()->text(), "Use the folder icon");
        EXPECT_EQ(host.page->changeIconButton()->text(), "Change Icon...");
        EXPECT_FALSE(host.page->revertButton()->isVisibleTo(host.page.get()));
    }
}

// The page of the family serving the identifier, over a slot that records what it hands on; one edit
// must reach both the slot's state and the sheet at once, and the save line names the family.
template <class Page, class Configuration>
void expectForwardingFamily(const std::string& identifier, const std::string& saveLine,
                            const std::function<void(Page&)>& edit,
                            const std::function<bool(const Configuration&)>& edited,
                            const std::string& text) {
    // The registry is shared by the whole process, so another test may have registered the
    // families already. The ASSERTs in this function return only from here, and the caller goes on
    // with the next family.
    if (!WidgetConfigFamilies::shared().find(identifier)) registerStackConfigFamilies();
    const auto row = WidgetConfigFamilies::shared().find(identifier);
    ASSERT_TRUE(row) << identifier;
    const WidgetConfigFamily& family = WidgetConfigFamilies::shared().rows()[*row];
    EXPECT_EQ(family.saveLine, saveLine);
    EXPECT_EQ(family.liveChange, LiveChangeKind::forwarding);
    std::vector<Configuration> forwarded;
    // The state is a shared std::any and the callback collects what is handed on; both must hold
    // the same configuration type, since any_cast throws on another one. The callback refers to
    // the local list, which is declared before the page and so outlives it.
    WidgetConfigSlot slot{std::make_shared<std::any>(Configuration{}),
                          [&](const std::any& c) { forwarded.push_back(std::any_cast<Configuration>(c)); },
                          Uuid::generate(), Uuid::generate(), identifier};
    std::unique_ptr<QWidget> page(family.makePage(slot));
    // Only a typed view of the page for the edit; the unique_ptr above keeps ownership.
    auto* stackPage = dynamic_cast<Page*>(page.get());
    ASSERT_TRUE(stackPage) << identifier;
    edit(*stackPage);
    ASSERT_EQ(forwarded.size(), 1u) << identifier;
    EXPECT_TRUE(edited(forwarded[0])) << identifier;
    // Checked apart from the forwarded copy: a page that only called the callback would leave the
    // slot's state stale for the save line.
    EXPECT_TRUE(edited(std::any_cast<Configuration>(*slot.state))) << identifier;
    EXPECT_NE(family.describe(*slot.state).find(text), std::string::npos) << family.describe(*slot.state);
}

TEST(StackConfigFamilies, BothStacksHandEveryEditOnAtOnce) {
    expectForwardingFamily<FolderStackConfigView, FolderStackConfiguration>(
        "com.wharfside.widget.folderstack", "Saving Folder Stack configuration: ",
        [](auto& page) { page.modeCard(FolderStackDisplayMode::grid)->click(); },
        [](const auto& c) { return c.displayMode == FolderStackDisplayMode::grid; }, "displayMode: Grid");
    // The signal carries a position in the list, not a size: position 3, the fourth entry, has to
    // be stored as grid size 6.
    expectForwardingFamily<DockFolderConfigView, DockFolderConfiguration>(
        "com.wharfside.widget.dockfolder",
        "Saving App stack configuration: ", [](auto& page) { page.gridSizePicker()->activated(3); },
        [](const auto& c) { return c.gridSize == 6; }, "gridSize: 6");
}

}  // namespace
}  // namespace wharfside
