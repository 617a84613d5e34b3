/*
 * Runs the dialog that asks for a path, and keeps the table of choices that callers register by
 * purpose. `choosePaths` builds one of two dialogs by mode, runs it and copies the result out
 * before deleting it. Inside `PathChooserDialog`, `showFolder` hands a folder to the browser,
 * whose listing arrives later. Until then the choose button stays disabled, and `refreshChoosing`
 * decides again whenever the listing settles, the selection changes or the name changes. `accept`
 * turns selection and name into paths, and closes the dialog only when it has at least one.
 */
#include "dock/views/PathChooser.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <mutex>

#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PathBrowser.h"
#include "dock/views/WindowModalRule.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;
using Mode = PathChoice::Mode;

namespace {

// The mutex guards the map; each function that touches `choices` takes it first.
struct Registered {
    std::mutex mutex;
    std::map<std::string, PathChoice> choices;
};

// Made on first use and never destroyed, so a registration made while statics are still being set
// up finds it ready, whichever source runs first, and a late reader at exit finds it still there.
Registered& registered() {
    static auto* const all = new Registered;
    return *all;
}

// `saveFile` counts as taking files too, so the names already in the folder are visible beside the
// one being typed.
bool takesFiles(PathChoice::Mode mode) {
    return mode != PathChoice::Mode::openFolder && mode != PathChoice::Mode::openFolders;
}

// `itemsToAdd` is absent because `choosePaths` sends that mode to the item chooser, not to this
// dialog.
bool takesSeveral(PathChoice::Mode mode) {
    return mode == PathChoice::Mode::openFiles || mode == PathChoice::Mode::openFolders ||
           mode == PathChoice::Mode::openItems;
}

}  // namespace

// The reference points into a map node, which later registrations do not move. Registering the
// same purpose again assigns into that node, so an earlier reference then reads the new choice.
const PathChoice& PathChoices::add(PathChoice choice) {
    auto& all = registered();
    std::lock_guard lock(all.mutex);
    // Copied out first, so that the key does not refer into the object the same call moves from.
    const std::string purpose = choice.purpose;
    return all.choices.insert_or_assign(purpose, std::move(choice)).first->second;
}

PathChoice PathChoices::find(const std::string& purpose) {
    auto& all = registered();
    std::lock_guard lock(all.mutex);
    return all.choices.at(purpose);
}

// Copies made under the lock, in the order of their purposes, since the map is sorted by key.
std::vector<PathChoice> PathChoices::all() {
    auto& all = registered();
    std::lock_guard lock(all.mutex);
    std::vector<PathChoice> choices;
    for (const auto& [purpose, choice] : all.choices) choices.push_back(choice);
    return choices;
}

PathChooserDialog::PathChooserDialog(PathChoice choice, QWidget* parent, platform::PathQuestions* questions)
    : QDialog(parent), choice_(std::move(choice)) {
    setWindowTitle(QString::fromStdString(choice_.title));
    setObjectName("pathChooser." + QString::fromStdString(choice_.purpose));
    WindowModalRule::hold(*this);
    resize(640, 480);
    const Mode mode = choice_.mode;

    auto* places = new QHBoxLayout;
    const fs::path home = platform::Paths::home();
    const std::pair<const char*, fs::path> shortcuts[] = {{"Home", home},
                                                          {"Desktop", home / "Desktop"},
                                                          {"Documents", home / "Documents"},
                                                          {"Downloads", home / "Downloads"},
                                                          {"Computer", "/"}};
    for (const auto& [name, folder] : shortcuts) {
        auto* place = new QPushButton(tr(name));
        place->setObjectName(QStringLiteral("pathChooser.place.") + name);
        // The lambda holds its own copy of the folder, as `shortcuts` is gone once the constructor
        // returns.
        connect(place, &QPushButton::clicked, this, [this, folder = folder] { showFolder(folder); });
        places->addWidget(place);
    }
    auto* up = new QPushButton(tr("Up"));
    up->setObjectName("pathChooser.up");
    connect(up, &QPushButton::clicked, this, [this] {
        // A copy, because `root()` returns a reference to the very path that `showFolder`
        // replaces. From "/srv/data" this goes to "/srv"; "/" is its own parent, so there the
        // button does nothing.
        const fs::path root = browser_->root();
        if (root.has_parent_path() && root.parent_path() != root) showFolder(root.parent_path());
    });
    places->addStretch(1);
    places->addWidget(up);

    folder_ = new QLabel;
    folder_->setObjectName("pathChooser.folder");
    folder_->setTextFormat(Qt::PlainText);
    browser_ = new PathBrowser(this, questions);
    browser_->setObjectName("pathChooser.browser");
    browser_->setShowsFiles(takesFiles(mode));
    browser_->setSelectionMode(takesSeveral(mode) ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
    if (!choice_.extensions.empty())
        browser_->setFileFilter([extensions = choice_.extensions](const std::string& name) {
            // Both sides are lowercased, so "Photo.PNG" is taken for ".png". It is a plain
            // comparison of endings: an extension given without its dot would match any name
            // ending in those letters.
            const std::string lower = asciiLowercased(name);
            for (const auto& extension : extensions)
                if (lower.ends_with(asciiLowercased(extension))) return true;
            return false;
        });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(places);
    layout->addWidget(folder_);
    layout->addWidget(browser_, 1);
    if (mode == Mode::saveFile) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("Name:")));
        name_ = new QLineEdit(QString::fromStdString(choice_.proposedName));
        name_->setObjectName("pathChooser.name");
        row->addWidget(name_, 1);
        layout->addLayout(row);
        // `textEdited` comes only from the user's typing, unlike `textChanged`, so text set by
        // code does not count as the name being touched last.
        connect(name_, &QLineEdit::textEdited, this, [this] { listTouchedLast_ = false; });
        // Any change of the name takes back the last refusal. The handler uses `error_`, made just
        // below; the proposed name was set before this connection, so nothing calls it too early.
        connect(name_, &QLineEdit::textChanged, this, [this] {
            error_->clear();
            error_->hide();
            refreshChoosing();
        });
        error_ = new QLabel;
        error_->setObjectName("pathChooser.error");
        error_->setTextFormat(Qt::PlainText);
        error_->setWordWrap(true);
        error_->hide();
        layout->addWidget(error_);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    choose_ = buttons->addButton(QString::fromStdString(choice_.prompt), QDialogButtonBox::AcceptRole);
    choose_->setObjectName("pathChooser.choose");
    choose_->setDefault(true);
    // The button leads to our own `accept`, which may open a folder or refuse a name and leave the
    // dialog up.
    connect(buttons, &QDialogButtonBox::accepted, this, &PathChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(browser_, &PathBrowser::rootSettled, this, [this] { refreshChoosing(); });
    connect(browser_, &QTreeWidget::itemSelectionChanged, this, [this] {
        listTouchedLast_ = true;
        refreshChoosing();
    });
    connect(browser_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        // Rows that stand for no entry, such as the one saying a disk does not answer, have no
        // path and ignore the double click.
        const auto path = browser_->pathOf(row);
        if (!path) return;
        if (browser_->isFolderRow(row))
            showFolder(*path);
        else
            accept();
    });
    // Comes last because it ends in `refreshChoosing`, which needs `choose_` and, when saving,
    // `name_` to exist.
    showFolder(choice_.start.empty() ? home : choice_.start);
}

void PathChooserDialog::showFolder(const fs::path& folder) {
    folder_->setText(QString::fromStdString(visibleName(folder.string())));
    browser_->setRoot(folder);
    refreshChoosing();
}

// The button needs a listed root in every mode. `openFolder` needs nothing more, since the folder
// shown is itself an answer; `saveFile` needs a name that is not just spaces, and the other modes
// a selected entry.
void PathChooserDialog::refreshChoosing() {
    const bool answers = browser_->rootState() == PathBrowser::RootState::listed;
    bool can = answers;
    if (choice_.mode == Mode::saveFile)
        can = answers && name_ && !name_->text().trimmed().isEmpty();
    else if (choice_.mode != Mode::openFolder)
        can = answers && !browser_->selectedPaths().empty();
    choose_->setEnabled(can);
}

void PathChooserDialog::accept() {
    // A double click on a file calls this directly, without passing the button, so the state is
    // checked here again.
    if (browser_->rootState() != PathBrowser::RootState::listed) return;
    const auto selected = browser_->selectedPaths();
    std::vector<fs::path> chosen;
    switch (choice_.mode) {
        case Mode::saveFile: {
            // As file dialogs of the desktop do: Save with a folder just selected in the list opens it;
            // a name typed since is saved in the folder shown.
            if (listTouchedLast_ && selected.size() == 1 && selected.front().second)
                return showFolder(selected.front().first);
            // Spaces around the name are dropped: " report.txt " is saved as "report.txt".
            const std::string name = name_->text().trimmed().toStdString();
            if (name.empty()) return;
            // With a slash the name would reach into another folder, and one starting with "/"
            // would replace the root altogether when the two are joined below.
            if (name.find('/') != std::string::npos) return refuseName(tr("A file name cannot contain “/”."));
            if (name == "." || name == "..")
                return refuseName(tr("“%1” is not a file name.").arg(QString::fromStdString(name)));
            // Compared with the names the listing already found, so the main thread does not ask
            // the disk. Any answer but Yes leaves the dialog open with the name kept.
            if (browser_->rootNames().contains(name)) {
                const auto answer =
                    QMessageBox::question(this, windowTitle(),
                                          tr("“%1” already exists. Do you want to replace it?")
                                              .arg(QString::fromStdString(visibleName(name))),
                                          QMessageBox::Cancel | QMessageBox::Yes, QMessageBox::Cancel);
                if (answer != QMessageBox::Yes) return;
            }
            chosen.push_back(browser_->root() / name);
            break;
        }
        case Mode::openFolder:
            // With nothing selected, the folder shown is the choice; otherwise the selected one is
            // taken as in `openFolders`.
            if (selected.empty()) {
                chosen.push_back(browser_->root());
                break;
            }
            [[fallthrough]];
        case Mode::openFolders:
            for (const auto& [path, folder] : selected)
                if (folder) chosen.push_back(path);
            break;
        case Mode::openFile:
        case Mode::openFiles:
            // A folder chosen where files are wanted opens it.
            if (selected.size() == 1 && selected.front().second) return showFolder(selected.front().first);
            // Folders in a mixed selection are dropped: two files and one folder give two paths.
            for (const auto& [path, folder] : selected)
                if (!folder) chosen.push_back(path);
            break;
        case Mode::openItem:
        case Mode::openItems:
        // Listed so that the switch covers every mode.
        case Mode::itemsToAdd:
            for (const auto& [path, folder] : selected) chosen.push_back(path);
            break;
    }
    if (chosen.empty()) return;
    chosen_ = std::move(chosen);
    QDialog::accept();
}

// Only for `saveFile`, the one mode in which `error_` and `name_` are made. The message stays
// until the name changes.
void PathChooserDialog::refuseName(const QString& why) {
    error_->setText(why);
    error_->show();
    name_->setFocus();
}

std::vector<fs::path> choosePaths(QWidget* parent, const PathChoice& choice,
                                  platform::PathQuestions* questions) {
    // Owned by the window it belongs above: a window closed while the dialog is up takes the dialog
    // with it, and the choice ends with nothing chosen.
    QWidget* owner = WindowModalRule::ownerOf(parent);
    // Becomes null if the owner destroys the dialog while it runs.
    QPointer<QDialog> dialog;
    // Lets the code below read either dialog the same way. It holds a raw pointer, so it may be
    // called only after `dialog` is found to be alive.
    std::function<std::vector<fs::path>()> chosen;
    if (choice.mode == Mode::itemsToAdd) {
        ItemChooserOptions options;
        options.prompt = QString::fromStdString(choice.prompt);
        options.start = choice.start;
        options.questions = questions;
        auto* chooser = new ItemChooserDialog(QString::fromStdString(choice.title), installedApplications(),
                                              owner, options);
        dialog = chooser;
        chosen = [chooser] {
            std::vector<fs::path> paths;
            for (const auto& path : chooser->chosenPaths()) paths.emplace_back(path);
            return paths;
        };
    } else {
        auto* chooser = new PathChooserDialog(choice, owner, questions);
        dialog = chooser;
        chosen = [chooser] { return chooser->chosen(); };
    }
    // The dialog must outlive its closing, because the paths are read from it after `exec`
    // returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Opened from a dock, which takes no focus, it would not be the window the keys go to.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    const int result = dialog->exec();
    // Checked before anything else touches the dialog: with its owner gone, both `chosen` and the
    // delete would use a dead object.
    if (!dialog) return {};
    std::vector<fs::path> paths;
    if (result == QDialog::Accepted) paths = chosen();
    delete dialog.data();
    return paths;
}

}  // namespace wharfside
