/*
 * Exercises the sheet that picks a custom icon for an item, and the thumbnail that draws one icon
 * of the library. Each test builds a Picker, which holds an icon library in a temporary folder, a
 * clock moved by hand and a scripted file chooser. The test then acts on the sheet through its
 * methods and reads the preview, the buttons and the library. What the sheet hands back to its
 * caller collects in the Picker's selections, so a test can tell a choice merely shown from one
 * that was applied.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "../support/Spin.h"
#include "platform/sim/ManualClock.h"
#include "ui/items/CustomIconPickerSheet.h"
#include "ui/items/IconThumbnail.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

// A picture of one colour, so that a single pixel of the preview tells which picture is shown:
// gray is the item's own, green an imported file, and red or blue an icon of the library.
QImage picture(Qt::GlobalColor color, int size = 16) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The members build on each other in this order: dir needs root, and icons needs dir and clock.
// The callbacks given to a sheet capture this, so a Picker must stay where it is and outlive its
// sheets.
struct Picker {
    QTemporaryDir root;
    fs::path dir = root.path().toStdString();
    platform::sim::ManualClock clock{Date{0}};
    CustomIconManager icons{dir / "icons", clock};
    std::vector<std::string> chosenFiles;
    int chooserRuns = 0;
    // An entry without a value means that the sheet handed back "no custom icon". An empty list
    // means that it handed back nothing at all.
    std::vector<std::optional<Uuid>> selections;

    Uuid add(const std::string& app, Qt::GlobalColor color = Qt::blue) {
        // Moved on before each save, so no two icons added here are saved at the same time.
        clock.advance(1);
        return icons.saveIcon(picture(color), {IconSource::SourceType::file, "/pics/" + app + ".png"}, app);
    }
    IconPickerRequest request(std::optional<Uuid> current = std::nullopt) {
        return {"Mail",  std::string("Mail"), picture(Qt::gray),
                current, Uuid::generate(),    [this](std::optional<Uuid> id) { selections.push_back(id); }};
    }
    // The chooser reads chosenFiles when it runs, so a test can set the files after making the
    // sheet.
    std::unique_ptr<CustomIconPickerSheet> sheet(std::optional<Uuid> current = std::nullopt) {
        return std::make_unique<CustomIconPickerSheet>(request(current), icons, [this](QWidget*) {
            ++chooserRuns;
            return chosenFiles;
        });
    }
    // With image false the file holds HTML but keeps the name it was given, so "two.png" can fail
    // only for its content. Qt takes the format of a saved picture from the suffix, so an image's
    // name needs one.
    std::string file(const std::string& name, bool image) {
        const fs::path path = dir / name;
        if (image)
            picture(Qt::green).save(QString::fromStdString(path.string()));
        else
            std::ofstream(path) << "<html>no picture</html>";
        return path.string();
    }
};

std::vector<Uuid> listed(const CustomIconPickerSheet& sheet) {
    std::vector<Uuid> ids;
    for (const auto& item : sheet.libraryItems()) ids.push_back(item.id);
    return ids;
}

TEST(CustomIconPicker, OpensOnTheItemsCurrentIconAndListsItsApplicationsIconsFirst) {
    Picker p;
    const Uuid mail = p.add("Mail", Qt::red);
    const Uuid other = p.add("Notes");
    {
        // No custom icon: nothing chosen, the item's own picture, no revert, Apply waits for a click.
        auto sheet = p.sheet();
        EXPECT_EQ(sheet->size(), QSize(600, 550));
        EXPECT_EQ(listed(*sheet), (std::vector<Uuid>{mail, other})) << "Mail's icons first";
        EXPECT_FALSE(sheet->selectedIconId());
        EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::gray));
        EXPECT_TRUE(sheet->revertButton()->isHidden());
        EXPECT_FALSE(sheet->applyButton()->isEnabled());
        sheet->chooseIcon(other);
        EXPECT_TRUE(sheet->applyButton()->isEnabled());
        EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_TRUE(p.selections.empty()) << "nothing changes before Apply";
    }
    {
        // The current icon is chosen and previewed; Apply hands it back.
        auto sheet = p.sheet(mail);
        EXPECT_EQ(sheet->selectedIconId(), mail);
        EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::red));
        EXPECT_FALSE(sheet->revertButton()->isHidden());
        sheet->apply();
        EXPECT_EQ(p.selections, (std::vector<std::optional<Uuid>>{mail}));
    }
    {
        // An icon gone from the library: nothing shows as chosen but Apply still hands it back.
        const Uuid gone = Uuid::generate();
        auto sheet = p.sheet(gone);
        EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::gray));
        EXPECT_TRUE(sheet->applyButton()->isEnabled());
        sheet->apply();
        // The Picker is shared by the three blocks and still holds the answer of the block before,
        // hence back().
        EXPECT_EQ(p.selections.back(), gone);
    }
}

TEST(CustomIconPicker, SearchesAsTypedAndShowsTheEmptyStateWhenNothingMatches) {
    Picker p;
    const Uuid mail = p.add("Mail");
    const Uuid notes = p.add("Notes");
    auto sheet = p.sheet();
    // The case differs from "Notes", so the match must ignore it.
    sheet->setSearchText("NOTE");
    EXPECT_EQ(listed(*sheet), (std::vector<Uuid>{notes}));
    // No application name contains ".png", so this match comes from other data of the icons, such
    // as the source "/pics/Mail.png".
    sheet->setSearchText(".png");
    EXPECT_EQ(listed(*sheet), (std::vector<Uuid>{mail, notes})) << "library order while searching";
    sheet->setSearchText(" ");
    EXPECT_TRUE(sheet->libraryItems().empty()) << "a space is searched for";
    // The sheet itself is never shown here, so isVisible() would be false either way.
    // isVisibleTo() tells whether the widget would appear along with the sheet.
    EXPECT_TRUE(sheet->emptyState()->isVisibleTo(sheet.get()));
    sheet->setSearchText("");
    EXPECT_FALSE(sheet->emptyState()->isVisibleTo(sheet.get()));
}

TEST(CustomIconPicker, ImportsEveryChosenFileSelectsTheLastAndShowsFailuresOnTheURLTab) {
    Picker p;
    auto sheet = p.sheet();
    sheet->show();
    // The file that fails stands between two good ones: the import must go on after it, and its
    // message must survive the success that follows.
    p.chosenFiles = {p.file("one.png", true), p.file("two.png", false), p.file("three.png", true)};
    sheet->importFromFiles();
    // Read away from the main thread: the sheet shows them once they are in.
    ASSERT_TRUE(testing::spinUntil([&] { return sheet->selectedIconId().has_value(); }));
    // Two of the three files came in, so "three.png" is at index 1. The ASSERT guards the indexing
    // below.
    ASSERT_EQ(p.icons.library().items.size(), 2u);
    const Uuid third = p.icons.library().items[1].id;
    EXPECT_EQ(p.icons.library().items[1].originalSource.value, p.chosenFiles[2]);
    EXPECT_EQ(p.icons.library().items[1].associatedAppName, "Mail");
    EXPECT_EQ(sheet->selectedIconId(), third);
    EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(sheet->errorMessage(), "The file does not contain a valid image");
    EXPECT_EQ(sheet->selectedTab(), 0);
    EXPECT_FALSE(sheet->errorRowVisible()) << "the Library tab shows no message";
    sheet->setSelectedTab(1);
    EXPECT_TRUE(sheet->errorRowVisible());

    // A cancelled chooser leaves everything, the message too.
    p.chosenFiles.clear();
    // With no files there is nothing to read, so the result can be checked without waiting.
    sheet->importFromFiles();
    EXPECT_EQ(p.chooserRuns, 2);
    EXPECT_EQ(sheet->errorMessage(), "The file does not contain a valid image");
    EXPECT_EQ(sheet->selectedIconId(), third);
}

TEST(CustomIconPicker, ADownloadThatFailsKeepsTheAddressAndTheURLTab) {
    Picker p;
    auto sheet = p.sheet();
    sheet->setSelectedTab(1);
    EXPECT_FALSE(sheet->downloadButton()->isEnabled()) << "no address";
    // This has no scheme, so it is refused before anything is fetched and the test needs neither a
    // network nor a wait.
    sheet->setURLText("icon.png");
    EXPECT_TRUE(sheet->downloadButton()->isEnabled());
    sheet->download();
    EXPECT_FALSE(sheet->isLoading()) << "refused at once";
    EXPECT_EQ(sheet->errorMessage(), "Invalid URL format");
    EXPECT_EQ(sheet->urlField()->text(), "icon.png");
    EXPECT_EQ(sheet->selectedTab(), 1);
}

TEST(CustomIconPicker, DeletingTheChosenIconFallsBackToTheItemsOwnPicture) {
    Picker p;
    const Uuid mail = p.add("Mail", Qt::red);
    auto sheet = p.sheet();
    sheet->chooseIcon(mail);
    sheet->deleteIcon(mail);
    EXPECT_FALSE(sheet->selectedIconId());
    EXPECT_EQ(sheet->previewPicture()->pixelColor(0, 0), QColor(Qt::gray));
    // This item had no custom icon to begin with, so with the choice gone there is nothing left to
    // apply.
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_TRUE(p.icons.library().items.empty());
    EXPECT_TRUE(sheet->emptyState()->isVisibleTo(sheet.get()));

    // The item's own icon deleted: Revert and Apply stay, Apply then hands back nothing.
    const Uuid own = p.add("Mail");
    auto second = p.sheet(own);
    second->deleteIcon(own);
    EXPECT_FALSE(second->revertButton()->isHidden());
    ASSERT_TRUE(second->applyButton()->isEnabled());
    second->apply();
    // The single entry comes from the second sheet. The first one had an icon chosen for a while
    // but was never applied, so it added nothing.
    EXPECT_EQ(p.selections, (std::vector<std::optional<Uuid>>{std::nullopt}));
}

// Runs the three ways to end the sheet while another window is the active one. Code that closed
// the active window instead of the sheet's own would close the wrong one here.
TEST(CustomIconPicker, EachEndingClosesTheWindowHostingTheSheetAndNoOther) {
    Picker p;
    const Uuid mail = p.add("Mail");
    QWidget other;  // another window, active when the sheet ends
    other.show();
    enum class Ending { apply, revert, cancel };
    for (const Ending ending : {Ending::apply, Ending::revert, Ending::cancel}) {
        p.selections.clear();
        // QPointer becomes null when the dialog is deleted, which lets the check below accept both
        // a hidden and a deleted dialog. The sheet found inside must not be touched after its
        // ending.
        QPointer<QWidget> dialog = CustomIconPickerSheet::presentAsDialog(
            p.request(mail), p.icons, &other, [](QWidget*) { return std::vector<std::string>{}; });
        auto* sheet = dialog->findChild<CustomIconPickerSheet*>();
        ASSERT_TRUE(sheet);
        other.activateWindow();
        if (ending == Ending::apply) sheet->apply();
        if (ending == Ending::revert) sheet->revertToOriginal();
        if (ending == Ending::cancel) sheet->cancel();
        QApplication::processEvents();
        // processEvents() leaves deferred deletions alone, so they are sent on their own.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        EXPECT_TRUE(other.isVisible());
        switch (ending) {
            case Ending::apply:
                EXPECT_EQ(p.selections, (std::vector<std::optional<Uuid>>{mail}));
                break;
            case Ending::revert:
                EXPECT_EQ(p.selections, (std::vector<std::optional<Uuid>>{std::nullopt}));
                break;
            case Ending::cancel:
                EXPECT_TRUE(p.selections.empty());
                break;
        }
    }
}

TEST(IconThumbnail, ShowsThePictureOrAPlaceholderAndTheApplicationLine) {
    Picker p;
    const Uuid mail = p.add("Mail");
    const Uuid plain = p.icons.saveIcon(picture(Qt::blue), {IconSource::SourceType::file, "/p.png"});
    // Returns a copy, which stays valid when the library is reloaded. The throw turns a missing
    // icon into a test failure.
    const auto item = [&](const Uuid& id) {
        for (const auto& i : p.icons.library().items)
            if (i.id == id) return i;
        throw std::logic_error("missing");
    };
    IconThumbnail withApp(p.icons, item(mail), true);
    IconThumbnail withoutApp(p.icons, item(plain), false);
    EXPECT_TRUE(withApp.showsPicture());
    EXPECT_GT(withApp.sizeHint().height(), withoutApp.sizeHint().height()) << "the application line";
    // Only the picture file goes. The library still lists the icon after the reload, since
    // item(mail) finds it again below, and the thumbnail has to cope with an entry without a
    // picture.
    fs::remove(p.icons.iconsDirectory() / item(mail).filename);
    p.icons.reloadLibrary();
    IconThumbnail missing(p.icons, item(mail), true);
    EXPECT_FALSE(missing.showsPicture());
    QImage shot(missing.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    missing.render(&shot);  // the placeholder paints without the picture
}

}  // namespace
}  // namespace wharfside
