/*
 * Shows text full of markup through the labels Qt makes and checks that it is drawn as plain
 * characters once PlainTextRule is installed on the application. Each test installs the rule
 * itself, so none depends on another having run first. The first looks through the visible windows
 * for labels holding the text, the second checks the escaping used inside the program's own
 * markup, and the third goes through a file dialog, where the name shown and the file chosen must
 * be kept apart.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <functional>
#include <memory>

#include "../support/Spin.h"
#include "dock/views/PlainTextRule.h"

namespace wharfside {
namespace {

// Tags and an entity together: a label left to guess its format would take this for rich text.
const QString kMarkupName = QStringLiteral("<b>Bold</b> &amp; <i>it</i> <img src=x>");

// The labels of the application's windows that show the name, tooltips' among them.
std::vector<QLabel*> labelsShowing(const QString& text) {
    std::vector<QLabel*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        auto labels = top->findChildren<QLabel*>();
        // findChildren leaves out the widget it is called on, and a tooltip is itself a top-level
        // label, so the window is checked as well.
        if (auto* label = qobject_cast<QLabel*>(top)) labels.push_back(label);
        for (QLabel* label : labels)
            if (label->isVisible() && label->text().contains(text)) found.push_back(label);
    }
    return found;
}

TEST(PlainTextRule, EveryLabelQtMakesShowsOutsideTextAsWritten) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(PlainTextRule::isInstalled());
    struct Surface {
        const char* name;
        // The returned pointer keeps the widget alive while its labels are searched; without it
        // the window would be gone before the check.
        std::function<std::shared_ptr<QWidget>(const QString&)> show;
    };
    const Surface surfaces[] = {
        {"label",
         [](const QString& text) {
             auto label = std::make_shared<QLabel>(text);
             label->show();
             return label;
         }},
        {"label given its text once shown",
         [](const QString& text) {
             auto label = std::make_shared<QLabel>("Dock");
             label->show();
             // The text arrives after the show event, so acting on that event alone would not
             // cover this case.
             label->setText(text);
             return label;
         }},
        {"label set back to the guess and shown again",
         [](const QString& text) {
             auto label = std::make_shared<QLabel>(text);
             label->show();
             label->hide();
             // The format goes back to guessing while the label is hidden, so the rule has to take
             // hold again at the next show.
             label->setTextFormat(Qt::AutoText);
             label->show();
             return label;
         }},
        {"message box",
         [](const QString& text) {
             auto box = std::make_shared<QMessageBox>(QMessageBox::Warning, "Wharfside", text);
             // The text and the informative text sit in separate labels of the box, and the loop
             // below checks both.
             box->setInformativeText(text);
             box->show();
             return box;
         }},
        {"input dialog",
         [](const QString& text) {
             auto dialog = std::make_shared<QInputDialog>();
             dialog->setLabelText(text);
             dialog->show();
             return dialog;
         }},
        {"tooltip",
         [](const QString& text) {
             auto owner = std::make_shared<QWidget>();
             owner->resize(80, 40);
             owner->show();
             QToolTip::showText(owner->mapToGlobal(QPoint(10, 10)), text, owner.get());
             return owner;
         }},
    };
    for (const auto& surface : surfaces) {
        SCOPED_TRACE(surface.name);
        const auto shown = surface.show(kMarkupName);
        const auto labels = labelsShowing(kMarkupName);
        // Without this an empty search would pass the loop below without checking a label.
        ASSERT_FALSE(labels.empty());
        for (const QLabel* label : labels) EXPECT_FALSE(PlainTextRule::drawsMarkup(*label));
        // The tooltip was shown by a static call and is not held by the case's pointer, so it is
        // dismissed here.
        QToolTip::hideText();
    }
}

TEST(PlainTextRule, MarkupTheProgramWritesKeepsTheOutsidePartAsWritten) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // U+202E turns the reading direction around, so "gpj.sh" would show as "hs.jpg"; the escaped
    // name spells the character out instead.
    const QString name = kMarkupName + QString::fromUtf8("\u202egpj.sh");
    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText("<b>Dock</b> " + PlainTextRule::markupEscaped(name));
    label.show();
    EXPECT_TRUE(PlainTextRule::drawsMarkup(label));
    QTextDocument drawn;
    // Reading the markup back as a document gives the characters a reader would see: "Dock"
    // without its tags, and the name with its own tags intact.
    drawn.setHtml(label.text());
    EXPECT_EQ(drawn.toPlainText(), "Dock " + kMarkupName + "\\u202egpj.sh");
}

// A file named to turn the text around lists as the docks show names in the toolkit's file dialog,
// and choosing it chooses that very file.
TEST(PlainTextRule, AFileDialogListsNamesAsWrittenAndChoosesTheFileItself) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QTemporaryDir folder;
    const QString name = QString::fromUtf8("<img src=x>\u202egpj.sh");
    const QString path = QDir(folder.path()).filePath(name);
    QFile(path).open(QIODevice::WriteOnly);
    QFileDialog dialog(nullptr, "Choose", folder.path());
    // A native dialog would have no Qt list view to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.show();
    QAbstractItemView* list = dialog.findChild<QAbstractItemView*>("listView");
    ASSERT_NE(list, nullptr);
    // The dialog's model lists the folder on a thread of its own: waited for as long as a loaded
    // machine needs.
    QModelIndex row;
    testing::spinUntil(
        [&] {
            const QModelIndex root = list->rootIndex();
            if (list->model()->rowCount(root) > 0) row = list->model()->index(0, 0, root);
            return row.isValid();
        },
        10000);
    ASSERT_TRUE(row.isValid()) << "the dialog listed nothing of its folder in 10 s";
    // The display text alone is escaped; the selected path below still holds the real character,
    // without which the file could not be opened.
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), QString::fromUtf8("<img src=x>\\u202egpj.sh"));
    list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
    // QFileDialog declares accept() protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace wharfside
