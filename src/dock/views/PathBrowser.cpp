/*
 * Shows a folder as a tree and lists each subfolder only when it is opened. list puts up a
 * placeholder row and hands listFolder to askAboutPath; the answer goes to fill, a missed deadline
 * to sayNotAnswering, and either one replaces the placeholder. An answer finds its row again by
 * path, and the generation that setRoot raises makes answers for an earlier root fall away. The
 * file settings are read when an answer is filled in, so changing them leaves rows already shown
 * as they are.
 */
#include "dock/views/PathBrowser.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "platform/FileIcons.h"
#include "platform/PathQuestions.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Set on rows of real entries only. A placeholder has neither, which is how pathOf and isFolderRow
// tell the two apart.
constexpr int kEntryPathRole = Qt::UserRole + 1;
constexpr int kEntryFolderRole = Qt::UserRole + 2;
// Set on a folder's row once its listing was asked for this opening.
constexpr int kEntryListedRole = Qt::UserRole + 3;

// A row's path is held as its bytes: a name need not be UTF-8.
QByteArray bytesOf(const fs::path& path) {
    return QByteArray::fromStdString(path.native());
}

QIcon genericIcon(bool folder) {
    // Made at the first call, since a QPixmap needs the application to exist. The icon depends on
    // the folder flag alone, so no entry's file is read for it.
    static const QIcon folderIcon(QPixmap::fromImage(platform::genericFileIcon(true, 64)));
    static const QIcon fileIcon(QPixmap::fromImage(platform::genericFileIcon(false, 64)));
    return folder ? folderIcon : fileIcon;
}

}  // namespace

// Uses nothing of the widget, so it can run apart from it. A folder that cannot be opened gives an
// empty list, and an error midway ends the list with what was read so far.
std::vector<PathBrowser::Entry> PathBrowser::listFolder(const fs::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end && entries.size() < kListedEntries; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Dot names are skipped before they count towards kListedEntries. The limit applies in the
        // order the directory yields names, before sorting.
        if (name.empty() || name.front() == '.') continue;
        // A separate error code: an entry whose kind cannot be read passes as a file and does not
        // end the loop, which watches the other one.
        std::error_code kind;
        entries.push_back({name, it->is_directory(kind)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int order =
            QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive);
        // Names equal but for case are ordered by their bytes, "README" before "Readme", so the
        // order does not vary between listings.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

PathBrowser::PathBrowser(QWidget* parent, platform::PathQuestions* questions)
    : QTreeWidget(parent), questions_(questions) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        // list sets the flag and collapsing clears it, so one opening asks once.
        if (!isFolderRow(row) || row->data(0, kEntryListedRole).toBool()) return;
        if (const auto path = pathOf(row)) list(row, *path);
    });
    // A folder is listed afresh at its next opening, also one that did not answer.
    connect(this, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* row) { row->setData(0, kEntryListedRole, false); });
}

void PathBrowser::setRoot(const fs::path& folder) {
    root_ = folder;
    // Raised before list, which captures the new value; answers still under way carry the old one
    // and are dropped.
    ++generation_;
    clear();
    rootNames_.clear();
    rootState_ = RootState::listing;
    list(nullptr, folder);
}

void PathBrowser::setShowsFiles(bool shows) {
    showsFiles_ = shows;
}

void PathBrowser::setFileFilter(std::function<bool(const std::string&)> showsFile) {
    showsFile_ = std::move(showsFile);
}

QTreeWidgetItem* PathBrowser::placeholder(const QString& text) const {
    auto* row = new QTreeWidgetItem({text});
    // Enabled but not selectable, so a placeholder never gets into selectedPaths. The row belongs
    // to the caller until it is put into the tree.
    row->setFlags(Qt::ItemIsEnabled);
    return row;
}

void PathBrowser::list(QTreeWidgetItem* under, const fs::path& folder) {
    if (under) {
        under->setData(0, kEntryListedRole, true);
        // takeChildren hands the rows over to the caller, so they must be deleted here.
        qDeleteAll(under->takeChildren());
        under->addChild(placeholder(tr("Listing…")));
    } else {
        addTopLevelItem(placeholder(tr("Listing…")));
    }
    const std::uint64_t generation = generation_;
    const QByteArray path = bytesOf(folder);
    // The row is found again by its path when the answer comes: rows may have gone meanwhile.
    const auto rowNow = [this, generation, path,
                         topLevel = under == nullptr]() -> std::optional<QTreeWidgetItem*> {
        // Nothing returned means the answer is dropped. A null pointer is a valid result and
        // stands for the top level, as it does in fill.
        if (generation != generation_) return std::nullopt;
        if (topLevel) return nullptr;
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if ((*it)->data(0, kEntryPathRole).toByteArray() == path && isFolderRow(*it)) return *it;
        return std::nullopt;
    };
    platform::askAboutPath<std::vector<Entry>>(
        questions_ ? *questions_ : platform::PathQuestions::shared(), this,
        platform::joining("list", folder.string()), [folder] { return listFolder(folder); },
        [this, rowNow, folder](std::vector<Entry> entries) {
            if (const auto row = rowNow()) fill(*row, folder, entries);
        },
        [this, rowNow, folder] {
            if (const auto row = rowNow()) sayNotAnswering(*row, folder);
        },
        kListingDeadlineMilliseconds);
}

// Replaces the rows below the given one, or the whole tree when it is null; only that second case
// settles the root.
void PathBrowser::fill(QTreeWidgetItem* under, const fs::path& folder, const std::vector<Entry>& entries) {
    QList<QTreeWidgetItem*> rows;
    for (const Entry& entry : entries) {
        // The filters touch files only; folders are shown whatever their name.
        if (!entry.folder && (!showsFiles_ || (showsFile_ && !showsFile_(entry.name)))) continue;
        const fs::path path = folder / entry.name;
        auto* row = new QTreeWidgetItem({QString::fromStdString(visibleName(entry.name))});
        // The raw bytes serve lookups and pathOf, while text and tooltip get the readable form,
        // which need not lead back to the path.
        row->setData(0, kEntryPathRole, bytesOf(path));
        row->setData(0, kEntryFolderRole, entry.folder);
        row->setToolTip(0, QString::fromStdString(visibleName(path.string())));
        row->setIcon(0, genericIcon(entry.folder));
        if (entry.folder) {
            // The arrow shows before the folder has been read, so also on one that turns out
            // empty.
            row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            row->addChild(placeholder(tr("Listing…")));
        }
        rows.push_back(row);
    }
    if (under) {
        qDeleteAll(under->takeChildren());
        under->addChildren(rows);
        return;
    }
    clear();
    addTopLevelItems(rows);
    // Takes the names the filters hid as well, so it tells what the listing found and not what is
    // shown.
    for (const Entry& entry : entries) rootNames_.insert(entry.name);
    // State and names are complete before the signal, so a listener can read them at once.
    rootState_ = RootState::listed;
    emit rootSettled();
}

void PathBrowser::sayNotAnswering(QTreeWidgetItem* under, const fs::path& folder) {
    // A path such as "/" has no file name; the whole path is shown then.
    const QString name = QString::fromStdString(
        visibleName(folder.filename().empty() ? folder.string() : folder.filename().string()));
    auto* row = placeholder(tr("'%1' does not answer: its disk, such as a network share or removable media, "
                               "stopped responding.")
                                .arg(name));
    // A fixed, untranslated text that marks this row in whatever language the message appears.
    row->setData(0, Qt::AccessibleTextRole, QStringLiteral("notAnswering"));
    if (under) {
        qDeleteAll(under->takeChildren());
        under->addChild(row);
        return;
    }
    clear();
    addTopLevelItem(row);
    rootState_ = RootState::notAnswering;
    emit rootSettled();
}

std::optional<fs::path> PathBrowser::pathOf(const QTreeWidgetItem* row) const {
    // Null and placeholder rows both give no path, so callers need no check of their own.
    if (!row) return std::nullopt;
    const QByteArray path = row->data(0, kEntryPathRole).toByteArray();
    if (path.isEmpty()) return std::nullopt;
    return fs::path(path.toStdString());
}

bool PathBrowser::isFolderRow(const QTreeWidgetItem* row) const {
    return row && row->data(0, kEntryFolderRole).toBool();
}

std::vector<std::pair<fs::path, bool>> PathBrowser::selectedPaths() const {
    std::vector<std::pair<fs::path, bool>> chosen;
    for (const QTreeWidgetItem* row : selectedItems())
        if (const auto path = pathOf(row)) chosen.emplace_back(*path, isFolderRow(row));
    return chosen;
}

QModelIndex PathBrowser::rowOf(const fs::path& path) const {
    const QByteArray wanted = bytesOf(path);
    // Finds only rows already in the tree; a path in a folder not yet opened gives an invalid
    // index. The iterator wants a non-const tree, though nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<PathBrowser*>(this)); *it; ++it)
        if ((*it)->data(0, kEntryPathRole).toByteArray() == wanted) return indexFromItem(*it);
    return {};
}

}  // namespace wharfside
