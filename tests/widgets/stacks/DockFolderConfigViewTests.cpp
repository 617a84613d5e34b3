/*
 * Drives the settings page of a stack through its own controls and checks what it stores, reports
 * and shows. The page lives in a host that keeps the stored configuration in held and collects
 * each announced one in reports; the host also stands in for the file chooser, the icon sheet and
 * the program that reveals files. An edit travels from the control to the page, which writes a
 * whole configuration to held and then reports it, so the tests act first and compare held,
 * reports and widgets afterwards. The moveItems cases fix the index rule on plain letters, and the
 * row drag at the end shows the same rule with the mouse.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StackPageHost.h"
#include "StacksTestSupport.h"
#include "controls/ColorWell.h"
#include "controls/SegmentedPicker.h"
#include "widgets/stacks/DockFolderConfigItemRow.h"
#include "widgets/stacks/DockFolderConfigView.h"
#include "widgets/stacks/StackSettings.h"

namespace wharfside {
namespace {

using testing::FixtureFolder;
namespace fs = std::filesystem;

std::vector<std::string> moved(std::vector<std::size_t> from, std::size_t to) {
    return moveItems(std::vector<std::string>{"a", "b", "c", "d", "e"}, std::move(from), to);
}

// The destination counts in the untouched list. For {0, 2} to 4, a and c are lifted out and put
// before the old index 4, which is e: b, d, a, c, e. Counting after the removal would put them
// behind e instead.
TEST(DockFolderMoveItems, MovesTheOffsetsBeforeTheDestinationOfTheListBeforeTheMove) {
    struct Case {
        std::vector<std::size_t> from;
        // May equal the list's size, 5 here, to mean the end; a larger value such as 99 is treated
        // the same way.
        std::size_t to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 2}, 4, {"b", "d", "a", "c", "e"}},
        {{2, 0}, 4, {"b", "d", "a", "c", "e"}},  // the moved keep their order in the list
        {{4}, 0, {"e", "a", "b", "c", "d"}},
        {{0}, 5, {"b", "c", "d", "e", "a"}},
        {{0}, 99, {"b", "c", "d", "e", "a"}},
        {{1}, 1, {"a", "b", "c", "d", "e"}},  // before itself or just after it: no change
        {{1}, 2, {"a", "b", "c", "d", "e"}},
        {{1, 3}, 2, {"a", "b", "d", "c", "e"}},
        {{7}, 0, {"a", "b", "c", "d", "e"}},  // past the end: ignored
        {{}, 3, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& c : cases) EXPECT_EQ(moved(c.from, c.to), c.expected) << "to " << c.to;
}

using DockFolderPageHost = testing::StackPageHost<DockFolderConfigView, DockFolderConfiguration>;

// Sets name and path and nothing else: the kind keeps its default even for a folder, and the path
// need not exist, which the test of missing entries uses.
DockFolderItem entryAt(const fs::path& path) {
    DockFolderItem item;
    item.name = path.filename().string();
    item.path = path.string();
    return item;
}

TEST(DockFolderConfigView, EveryEditWritesTheWholeConfigurationThenReportsItOnce) {
    struct Edit {
        const char* what;
        std::function<void(DockFolderConfigView&)> act;
        std::function<bool(const DockFolderConfiguration&)> stored;
    };
    const Uuid icon = Uuid::generate();
    // The edits run in this order on one page and build on each other: revert needs the icon
    // chosen just before it, and the last edit picks the style that is already set, which must
    // still write and report. Qt raises textEdited and activated for user input but not for
    // setText or setCurrentIndex, so the tests raise these signals themselves.
    const Edit edits[] = {
        {"name, untrimmed", [](auto& p) { p.nameField()->textEdited("  Tools "); },
         [](const auto& c) { return c.name == "  Tools "; }},
        {"folder view", [](auto& p) { p.stylePicker()->option(1)->click(); },
         [](const auto& c) { return c.iconStyle == DockFolderIconStyle::folderView; }},
        {"name toggle", [](auto& p) { p.nameToggle()->click(); },
         [](const auto& c) { return !c.alwaysDisplayName; }},
        {"compact", [](auto& p) { p.densityPicker()->option(1)->click(); },
         [](const auto& c) { return c.gridDensity == DockFolderGridDensity::compact; }},
        {"6 × 6", [](auto& p) { p.gridSizePicker()->activated(p.gridSizePicker()->findText("6 × 6")); },
         [](const auto& c) { return c.gridSize == 6; }},
        {"the sheet's icon", [icon](auto& p) { p.selectCustomIcon(icon); },
         [icon](const auto& c) { return c.customIconId == icon; }},
        {"revert", [](auto& p) { p.revertButton()->click(); }, [](const auto& c) { return !c.customIconId; }},
        {"the same style again", [](auto& p) { p.stylePicker()->option(1)->click(); },
         [](const auto& c) { return c.iconStyle == DockFolderIconStyle::folderView; }},
    };
    DockFolderPageHost host;
    const Uuid id = host.held.id;
    std::size_t count = 0;
    for (const auto& edit : edits) {
        edit.act(*host.page);
        ++count;
        // Comparing the size after each edit catches a missing report as well as a doubled one. It
        // has to be an ASSERT, because back() below needs a report to exist.
        ASSERT_EQ(host.reports.size(), count) << edit.what;
        EXPECT_TRUE(edit.stored(host.held)) << edit.what;
        EXPECT_EQ(host.reports.back(), host.held) << edit.what;
    }
    EXPECT_TRUE(host.reportedAfterWrite) << "each report comes after its write, with what was written";
    EXPECT_EQ(host.held.id, id);
    // The stored name keeps its spaces, as the first edit checks; trimming happens for display.
    EXPECT_EQ(host.page->displayName(), "Tools");
    // Raising activated() does not change the box's own index, so the text seen here was set by
    // the page from the stored size.
    EXPECT_EQ(host.page->gridSizePicker()->currentText(), "6 × 6");
    EXPECT_TRUE(host.page->densityPicker()->current() == 1);
}

TEST(DockFolderConfigView, RowsAreCountedFadedWhileMissingAndRevealedOrRemoved) {
    {  // the count names the entries and an empty stack shows the notice
        FixtureFolder fixture;
        DockFolderConfiguration start;
        start.items = {entryAt(fixture.file("a.txt")), entryAt(fixture.folder("b"))};
        DockFolderPageHost host(start);
        EXPECT_EQ(host.page->countLabel()->text(), "2 items");
        EXPECT_FALSE(host.page->emptyNotice());
        ASSERT_EQ(host.page->itemRows().size(), 2u);
        EXPECT_EQ(host.page->itemRows()[1]->nameLabel()->text(), "b");

        host.page->itemRows()[0]->removeButton()->click();
        EXPECT_EQ(host.page->countLabel()->text(), "1 item");
        ASSERT_EQ(host.held.items.size(), 1u);
        EXPECT_EQ(host.held.items[0].name, "b");

        // The rows are asked for again after the first removal, so index 0 is now the row of b.
        host.page->itemRows()[0]->removeButton()->click();
        EXPECT_EQ(host.page->countLabel()->text(), "0 items");
        ASSERT_TRUE(host.page->emptyNotice());
        // The notice may hold several labels, so the test looks for one with this text rather than
        // for a fixed position.
        const auto texts = host.page->emptyNotice()->findChildren<QLabel*>();
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == "No items yet"; }));
        EXPECT_TRUE(host.page->itemRows().empty());
        EXPECT_EQ(host.reports.size(), 2u);
    }
    {  // a missing entry is faded and can still be revealed or removed
        FixtureFolder fixture;
        DockFolderConfiguration start;
        // gone.txt is never created, so its entry points at nothing from the start.
        start.items = {entryAt(fixture.file("here.txt")), entryAt(fixture.root() / "gone.txt")};
        DockFolderPageHost host(start);
        ASSERT_EQ(host.page->itemRows().size(), 2u);
        EXPECT_DOUBLE_EQ(host.page->itemRows()[0]->iconOpacity(), 1.0);
        EXPECT_DOUBLE_EQ(host.page->itemRows()[1]->iconOpacity(), 0.45);
        EXPECT_EQ(host.page->itemRows()[1]->revealButton()->toolTip(), "Show in Files");
        host.page->itemRows()[1]->revealButton()->click();
        // The path is passed on although no file is there; the page does not filter it out.
        EXPECT_EQ(host.applications.revealed(), std::vector<fs::path>{fixture.root() / "gone.txt"});
        EXPECT_TRUE(host.reports.empty()) << "revealing writes nothing";
        host.page->itemRows()[1]->removeButton()->click();
        ASSERT_EQ(host.held.items.size(), 1u);
        EXPECT_EQ(host.held.items[0].name, "here.txt");
    }
}

TEST(DockFolderConfigView, TheColourAndTheAppearanceControlsShowWhatTheyCanAndKeepTheRest) {
    {  // a picked colour stores eight digits and six digits or none still load
        DockFolderConfiguration start;
        start.colorHex = "#34C759";
        DockFolderPageHost host(start);
        EXPECT_EQ(host.page->colorWell()->color(), *Color::fromHexString("#34C759"));
        EXPECT_EQ(host.page->preview()->color(), *Color::fromHexString("#34C759"));

        host.page->colorWell()->openDialog();
        ASSERT_TRUE(host.page->colorWell()->dialog());
        // The checks below run before accept(), so a colour must be stored as soon as the dialog's
        // current colour changes, not when the dialog closes.
        host.page->colorWell()->dialog()->setCurrentColor(QColor::fromRgbF(1, 0.5, 0, 1));
        EXPECT_TRUE(
            QRegularExpression("^#[0-9A-F]{8}$").match(QString::fromStdString(host.held.colorHex)).hasMatch())
            << host.held.colorHex;
        // Red and alpha are both full, so FF at each end shows that red comes first and alpha
        // last; with alpha in front the text would end in the 00 of blue.
        EXPECT_TRUE(host.held.colorHex.starts_with("#FF") && host.held.colorHex.ends_with("FF"));
        // Half green is 127.5 of 255 and does not fit two hex digits exactly, so the page is
        // compared with the stored text and not with the colour given to the dialog.
        EXPECT_EQ(host.page->selectedColor(), *Color::fromHexString(host.held.colorHex))
            << "back from its text";
        host.page->colorWell()->dialog()->accept();

        DockFolderConfiguration unreadable;
        unreadable.colorHex = "not a colour";
        DockFolderPageHost other(unreadable);
        EXPECT_EQ(other.page->selectedColor(), *Color::systemColor("blue"));
        // Any edit writes the whole configuration, so changing the density would lose the
        // unreadable text if the page wrote back the blue it shows in its place.
        other.page->densityPicker()->option(1)->click();
        EXPECT_EQ(other.held.colorHex, "not a colour") << "kept until a colour is picked";
    }
    {  // a grid size the page cannot give shows no choice and stays
        DockFolderConfiguration start;
        // The box offers 3 to 8, six entries in all, so 12 matches none and the index is -1.
        start.gridSize = 12;
        DockFolderPageHost host(start);
        EXPECT_EQ(host.page->gridSizePicker()->currentIndex(), -1);
        ASSERT_EQ(host.page->gridSizePicker()->count(), 6);
        EXPECT_EQ(host.page->gridSizePicker()->itemText(0), "3 × 3");
        EXPECT_EQ(host.page->gridSizePicker()->itemText(5), "8 × 8");
        // An edit elsewhere must carry the 12 along rather than replace it with something the box
        // could show.
        host.page->nameField()->textEdited("Tools");
        EXPECT_EQ(host.held.gridSize, 12);
        EXPECT_EQ(host.page->gridSizePicker()->currentIndex(), -1);
    }
    {  // the icon view hides the name toggle and keeps its value
        DockFolderConfiguration start;
        start.iconStyle = DockFolderIconStyle::folderView;
        start.alwaysDisplayName = false;
        DockFolderPageHost host(start);
        // The page is not shown here, so isVisible() would be false whatever the style;
        // isVisibleTo() tells whether the toggle would appear together with the page.
        EXPECT_TRUE(host.page->nameToggle()->isVisibleTo(host.page.get()));
        host.page->stylePicker()->option(0)->click();
        EXPECT_FALSE(host.page->nameToggle()->isVisibleTo(host.page.get()));
        EXPECT_FALSE(host.held.alwaysDisplayName);
        // Going back to the folder view must bring the toggle back still unchecked, which proves
        // that hiding it did not reset the value.
        host.page->stylePicker()->option(1)->click();
        EXPECT_TRUE(host.page->nameToggle()->isVisibleTo(host.page.get()));
        EXPECT_FALSE(host.page->nameToggle()->isChecked());
    }
}

TEST(DockFolderConfigView, ThePreviewAndTheIconSheetFollowTheEntriesAndTheCustomIcon) {
    {  // the preview shows nine entries at most and the icon look for folders or custom icons
        FixtureFolder fixture;
        DockFolderConfiguration start;
        // Twelve files are more than the grid holds, so nine cells show the limit and not the
        // number of entries.
        for (int i = 0; i < 12; ++i) start.items.push_back(entryAt(fixture.file("f" + std::to_string(i))));
        DockFolderPageHost host(start);
        EXPECT_TRUE(host.page->preview()->showsGrid());
        EXPECT_EQ(host.page->preview()->gridCellCount(), 9u);

        // A custom icon takes the icon look whatever the style; the library's picture is shown.
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The host gives this picture for the newly generated id, so the preview can be compared
        // with it pixel for pixel.
        host.customIcon = picture;
        host.page->selectCustomIcon(Uuid::generate());
        EXPECT_FALSE(host.page->preview()->showsGrid());
        EXPECT_EQ(host.page->preview()->displayIcon(), picture);
        EXPECT_EQ(host.page->customIconStatus()->text(), "Using a custom icon");
        EXPECT_EQ(host.page->changeIconButton()->text(), "Change...");
        EXPECT_TRUE(host.page->revertButton()->isVisibleTo(host.page.get()));
        // A library without the picture: the folder silhouette, still "custom".
        host.customIcon.reset();
        // Withdrawing the picture does not by itself tell the page anything; the edit of the name
        // makes it refresh and ask for the icon again.
        host.page->nameField()->textEdited("x");
        EXPECT_NE(host.page->preview()->displayIcon(), picture);
        EXPECT_EQ(host.page->customIconStatus()->text(), "Using a custom icon");
        host.page->revertButton()->click();
        EXPECT_TRUE(host.page->preview()->showsGrid());
        EXPECT_EQ(host.page->customIconStatus()->text(), "Using tinted stack icon");
        EXPECT_EQ(host.page->changeIconButton()->text(), "Change Icon...");
        EXPECT_FALSE(host.page->revertButton()->isVisibleTo(host.page.get()));

        // Option 1 is the folder view, which takes the icon look even without a custom icon. The
        // grid seen before belongs to the icon view.
        host.page->stylePicker()->option(1)->click();
        EXPECT_FALSE(host.page->preview()->showsGrid());
        DockFolderPageHost empty;
        EXPECT_TRUE(empty.page->preview()->showsGrid());
        // An empty stack keeps the grid look and simply has no cells in it.
        EXPECT_EQ(empty.page->preview()->gridCellCount(), 0u);
    }
    {  // the icon sheet is named after the stack and its choice is stored
        DockFolderConfiguration start;
        start.name = " Dev tools ";
        DockFolderPageHost host(start);
        host.page->changeIconButton()->click();
        ASSERT_EQ(host.picker.requests.size(), 1u);
        const IconPickerRequest& request = host.picker.requests[0];
        // Both names are trimmed, although the configuration keeps the spaces around them.
        EXPECT_EQ(request.displayName, "Dev tools");
        EXPECT_EQ(request.associatedAppName, "Dev tools");
        EXPECT_FALSE(request.currentCustomIconId);
        EXPECT_FALSE(request.dockId);
        ASSERT_TRUE(request.currentIcon);
        EXPECT_FALSE(request.currentIcon->isNull());
        EXPECT_TRUE(host.reports.empty()) << "opening the sheet writes nothing";
        const Uuid chosen = Uuid::generate();
        request.onSelect(chosen);
        EXPECT_EQ(host.held.customIconId, chosen);
        // An empty answer from the sheet clears the custom icon and counts as an edit of its own,
        // hence two reports in the end.
        request.onSelect(std::nullopt);
        EXPECT_FALSE(host.held.customIconId);
        EXPECT_EQ(host.reports.size(), 2u);
        // A sheet answering after the page is gone changes nothing.
        const auto onSelect = request.onSelect;
        host.page.reset();
        // The copied callback outlives the page, so it must notice that the page is gone before
        // using it. The configuration belongs to the host and can still be read afterwards.
        onSelect(chosen);
        EXPECT_FALSE(host.held.customIconId);
    }
}

// Takes a point in the widget's own coordinates and delivers the event with sendEvent, so it has
// been handled when the call returns. The buttons argument is what is held after the event: the
// left button for a press or move, none for a release.
void sendRowMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(DockFolderConfigView, EntriesComeThroughTheChooserAndMoveWhereTheirRowIsLetGo) {
    {  // adding asks the chooser and always writes back unless cancelled
        FixtureFolder fixture;
        const fs::path listed = fixture.file("listed.txt");
        DockFolderConfiguration start;
        // A name of nothing but spaces counts as no name, so the chooser's title falls back to
        // "App stack".
        start.name = "   ";
        start.items = {entryAt(listed)};
        DockFolderPageHost host(start);

        host.page->addItemsButton()->click();  // cancelled
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(host.requests[0].title, "Add Items to App stack");
        EXPECT_EQ(host.requests[0].prompt, "Add");
        EXPECT_TRUE(host.reports.empty());

        host.chosen = std::vector<fs::path>{listed};
        host.page->addItemsButton()->click();
        ASSERT_EQ(host.reports.size(), 1u) << "an entry already there still writes back";
        EXPECT_EQ(host.held.items.size(), 1u);

        const fs::path folder = fixture.folder("Projects");
        // Of the three paths one does not exist and one is already listed, so a single entry is
        // added and the total goes from 1 to 2.
        host.chosen = std::vector<fs::path>{fixture.root() / "missing", folder, listed};
        host.page->addItemsButton()->click();
        ASSERT_EQ(host.held.items.size(), 2u);
        EXPECT_EQ(host.held.items[1].path, folder.string());
        // The kind is worked out from the disk when a path is added; entryAt() does not do this.
        EXPECT_EQ(host.held.items[1].kind, DockFolderItemKind::folder);
        EXPECT_EQ(host.page->itemRows().size(), 2u);
        EXPECT_EQ(host.page->countLabel()->text(), "2 items");
    }
    {  // dragging a row moves its entry where it is let go
        FixtureFolder fixture;
        DockFolderConfiguration start;
        for (const char* name : {"a", "b", "c", "d"}) start.items.push_back(entryAt(fixture.file(name)));
        DockFolderPageHost host(start);
        // Lets pending layout work run first, as the points below are taken from the rows' heights
        // and positions.
        QApplication::processEvents();
        const auto rows = host.page->itemRows();
        ASSERT_EQ(rows.size(), 4u);
        QWidget* first = rows[0];
        // Let go of the first row below the middle of the third: it goes before the fourth.
        const QPoint press(20, first->height() / 2);
        // The third row's position is relative to the list, while all the events go to the first
        // row, so the point is converted into that row's coordinates.
        const QPoint release =
            first->mapFrom(host.page->itemList(), rows[2]->geometry().center() + QPoint(0, 4));
        sendRowMouse(first, QEvent::MouseButtonPress, press, Qt::LeftButton);
        // Takes the pointer well away from the press, so that the gesture counts as a drag before
        // it reaches the place of release.
        sendRowMouse(first, QEvent::MouseMove, press + QPoint(0, 30), Qt::LeftButton);
        sendRowMouse(first, QEvent::MouseMove, release, Qt::LeftButton);
        sendRowMouse(first, QEvent::MouseButtonRelease, release, Qt::NoButton);
        ASSERT_EQ(host.reports.size(), 1u);
        std::vector<std::string> names;
        for (const auto& item : host.held.items) names.push_back(item.name);
        // The drop stands for destination 3 in the old order a, b, c, d: a leaves index 0 and
        // lands before d.
        EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a", "d"}));

        // A click without a drag moves nothing.
        QApplication::processEvents();
        // The order has changed, so the row is fetched afresh instead of being taken from the
        // earlier list.
        QWidget* row = host.page->itemRows()[1];
        sendRowMouse(row, QEvent::MouseButtonPress, press, Qt::LeftButton);
        sendRowMouse(row, QEvent::MouseButtonRelease, press, Qt::NoButton);
        EXPECT_EQ(host.reports.size(), 1u);
    }
}

}  // namespace
}  // namespace wharfside
