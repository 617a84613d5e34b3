#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/FileNameBytes.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PathBrowser.h"
#include "dock/views/PathChooser.h"
#include "platform/sim/SimPathQuestions.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeText;

std::vector<std::string> rowTexts(const QTreeWidget& tree) {
    std::vector<std::string> texts;
    for (int row = 0; row < tree.topLevelItemCount(); ++row)
        texts.push_back(tree.topLevelItem(row)->text(0).toStdString());
    return texts;
}

QPushButton* chooseButton(const PathChooserDialog& dialog) {
    return dialog.findChild<QPushButton*>("pathChooser.choose");
}

// A folder is listed where the disk is asked: while its disk holds the question the dialog answers and
// offers nothing, and once the deadline passed it says the folder does not answer.
TEST(PathChooser, AFolderWhoseDiskDoesNotAnswerSaysSoAndOffersNothingToChoose) {
    TempFolder folder;
    writeText(folder / "a.png", "a");
    platform::SimPathQuestions disk;
    disk.setHeld(true);
    PathChooserDialog dialog({"test", "Open", "Open", PathChoice::Mode::openFile, {".png"}, folder.path()},
                             nullptr, &disk);
    EXPECT_EQ(disk.askedAbout(), std::vector<std::string>{folder.path().string()});
    EXPECT_EQ(dialog.browser()->rootState(), PathBrowser::RootState::listing);
    EXPECT_FALSE(chooseButton(dialog)->isEnabled());
    disk.passDeadline();
    EXPECT_EQ(dialog.browser()->rootState(), PathBrowser::RootState::notAnswering);
    ASSERT_EQ(dialog.browser()->topLevelItemCount(), 1);
    const std::string said = rowTexts(*dialog.browser()).front();
    EXPECT_NE(said.find("does not answer"), std::string::npos) << said;
    EXPECT_FALSE(chooseButton(dialog)->isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.chosen().empty()) << "nothing of a folder that did not answer";
}

// What a choice offers and gives: folders first and the files it takes, a folder opened by choosing it
// where files are wanted, and a saved file put in the folder shown, asked about before it replaces one.
TEST(PathChooser, OffersWhatTheChoiceTakesAndSavesIntoTheFolderShown) {
    TempFolder folder;
    writeText(folder / "b.png", "b");
    writeText(folder / "notes.txt", "n");
    writeText(folder / "Icons" / "c.PNG", "c");
    writeText(folder / ".hidden.png", "h");
    platform::SimPathQuestions disk;
    PathChooserDialog open({"test", "Open", "Open", PathChoice::Mode::openFile, {".png"}, folder.path()},
                           nullptr, &disk);
    EXPECT_EQ(rowTexts(*open.browser()), (std::vector<std::string>{"Icons", "b.png"}));
    open.browser()->topLevelItem(0)->setSelected(true);
    open.accept();
    EXPECT_TRUE(open.chosen().empty());
    EXPECT_EQ(open.browser()->root(), folder / "Icons") << "a folder chosen for a file opens";
    EXPECT_EQ(rowTexts(*open.browser()), std::vector<std::string>{"c.PNG"});
    open.browser()->topLevelItem(0)->setSelected(true);
    open.accept();
    EXPECT_EQ(open.chosen(), std::vector<fs::path>{folder / "Icons" / "c.PNG"});

    PathChooserDialog save(
        {"test", "Save", "Save", PathChoice::Mode::saveFile, {}, folder.path(), "notes.txt"}, nullptr, &disk);
    EXPECT_TRUE(chooseButton(save)->isEnabled());
    // Asked before "notes.txt" is replaced; declined, nothing is chosen.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    save.accept();
    EXPECT_TRUE(save.chosen().empty());
    save.nameField()->setText("report.txt");
    save.accept();
    EXPECT_EQ(save.chosen(), std::vector<fs::path>{folder / "report.txt"});

    PathChooserDialog folders({"test", "Folder", "Choose", PathChoice::Mode::openFolder, {}, folder.path()},
                              nullptr, &disk);
    EXPECT_EQ(rowTexts(*folders.browser()), std::vector<std::string>{"Icons"});
    folders.accept();
    EXPECT_EQ(folders.chosen(), std::vector<fs::path>{folder.path()}) << "the folder shown";
}

// Types into a field as a person would: what was there is replaced.
void typeInto(QLineEdit& field, const QString& text) {
    field.selectAll();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &press);
    }
}

// Save with a folder just selected in the list opens that folder, as the desktop's file dialogs do,
// and a name typed after it is saved in the folder shown; a name that cannot be a file's says why in
// the dialog, which stays open with Save offered.
TEST(PathChooser, SaveOpensAFolderJustSelectedAndSaysWhyANameCannotBeSavedUnder) {
    TempFolder folder;
    writeText(folder / "Exports" / "old.txt", "o");
    writeText(folder / "Inbox" / "new.txt", "n");
    platform::SimPathQuestions disk;
    PathChooserDialog save({"test", "Save", "Save", PathChoice::Mode::saveFile, {}, folder.path(), "backup"},
                           nullptr, &disk);
    ASSERT_EQ(rowTexts(*save.browser()), (std::vector<std::string>{"Exports", "Inbox"}));
    save.browser()->topLevelItem(0)->setSelected(true);
    save.accept();
    EXPECT_TRUE(save.chosen().empty()) << "nothing saved beside the folder";
    EXPECT_EQ(save.browser()->root(), folder / "Exports");
    EXPECT_EQ(save.nameField()->text(), "backup") << "the name stays";
    save.accept();
    EXPECT_EQ(save.chosen(), std::vector<fs::path>{folder / "Exports" / "backup"});

    PathChooserDialog typed({"test", "Save", "Save", PathChoice::Mode::saveFile, {}, folder.path(), "backup"},
                            nullptr, &disk);
    typed.browser()->topLevelItem(1)->setSelected(true);
    typeInto(*typed.nameField(), "notes");
    typed.accept();
    EXPECT_EQ(typed.chosen(), std::vector<fs::path>{folder / "notes"}) << "the name typed last wins";

    for (const QString name : {"a/b", "/", "Exports/", ".", ".."}) {
        PathChooserDialog refused(
            {"test", "Save", "Save", PathChoice::Mode::saveFile, {}, folder.path(), "backup"}, nullptr,
            &disk);
        EXPECT_TRUE(refused.nameError()->isHidden());
        typeInto(*refused.nameField(), name);
        EXPECT_TRUE(chooseButton(refused)->isEnabled()) << name.toStdString();
        refused.accept();
        EXPECT_TRUE(refused.chosen().empty()) << name.toStdString();
        EXPECT_EQ(refused.result(), QDialog::Rejected) << name.toStdString();
        EXPECT_EQ(refused.browser()->root(), folder.path()) << name.toStdString();
        EXPECT_FALSE(refused.nameError()->isHidden()) << name.toStdString();
        const QString said = refused.nameError()->text();
        EXPECT_TRUE(said.contains(name.contains('/') ? QString("“/”") : "“" + name + "”"))
            << said.toStdString();
        typeInto(*refused.nameField(), "fine");
        EXPECT_TRUE(refused.nameError()->isHidden()) << "a new name, nothing to say";
        refused.accept();
        EXPECT_EQ(refused.chosen(), std::vector<fs::path>{folder / "fine"});
    }
}

// A name of any bytes is chosen as the file it names, not as the text a decoder makes of it.
TEST(PathChooser, AFileOfAnyBytesIsChosenByItsBytes) {
    for (const auto& [what, name] : testing::fileNamesOfAnyBytes()) {
        TempFolder folder;
        writeText(folder / name, "x");
        platform::SimPathQuestions disk;
        PathChooserDialog dialog({"test", "Open", "Open", PathChoice::Mode::openFile, {}, folder.path()},
                                 nullptr, &disk);
        ASSERT_EQ(dialog.browser()->topLevelItemCount(), 1) << what;
        dialog.browser()->topLevelItem(0)->setSelected(true);
        dialog.accept();
        EXPECT_EQ(dialog.chosen(), std::vector<fs::path>{folder / name}) << what;
        EXPECT_TRUE(dialog.browser()->rowOf(folder / name).isValid()) << what;
    }
}

// The item chooser's files are listed where the disk is asked too, a folder as it is opened.
TEST(PathChooser, TheItemChoosersFoldersAreListedWhereTheDiskIsAsked) {
    TempFolder folder;
    writeText(folder / "Projects" / "plan.txt", "p");
    platform::SimPathQuestions disk;
    ItemChooserOptions options;
    options.start = folder.path();
    options.questions = &disk;
    ItemChooserDialog chooser("Add", {}, nullptr, options);
    auto* files = static_cast<PathBrowser*>(chooser.fileBrowser());
    ASSERT_EQ(rowTexts(*files), std::vector<std::string>{"Projects"});
    disk.setHeld(true);
    files->expandItem(files->topLevelItem(0));
    EXPECT_EQ(disk.askedAbout().back(), (folder / "Projects").string());
    disk.passDeadline();
    ASSERT_EQ(files->topLevelItem(0)->childCount(), 1);
    EXPECT_NE(files->topLevelItem(0)->child(0)->text(0).toStdString().find("does not answer"),
              std::string::npos);
    // Opened again, it is asked again.
    disk.setHeld(false);
    files->collapseItem(files->topLevelItem(0));
    files->expandItem(files->topLevelItem(0));
    ASSERT_EQ(files->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(files->topLevelItem(0)->child(0)->text(0).toStdString(), "plan.txt");
    files->topLevelItem(0)->child(0)->setSelected(true);
    EXPECT_EQ(chooser.chosenPaths(), std::vector<std::string>{(folder / "Projects" / "plan.txt").string()});
}

}  // namespace
}  // namespace wharfside
