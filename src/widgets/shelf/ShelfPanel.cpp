/*
 * Shows one shared shelf as a dock panel and carries files into it, out of it by drag, and out of
 * it by copying to a chosen folder. The data source owns the entries: the panel rebuilds its grid
 * whenever the source reports a change, and each removal, clearing or drop goes back through the
 * source. A drag first stages links or copies of the stored files on a reader thread, then offers
 * those staged paths to the target. Staging folders outlive their drag for a while, in a set that
 * only the main thread may touch.
 */
#include "widgets/shelf/ShelfPanel.h"
#include "platform/FileDropAnswer.h"
#include "widgets/shelf/ShelfStorageService.h"

#include <stdlib.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <system_error>

#include "controls/CountedText.h"
#include "controls/NamedSymbol.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/DockGlassViews.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Applications.h"
#include "platform/FileCopy.h"
#include "platform/FileReaders.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"
#include "platform/VisibleName.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfItemCell.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace {

const QColor kShelfAccent(0, 122, 255);
const QColor kShelfSecondaryText(235, 235, 245, 153);

}  // namespace

// Keeps the order of the drop and passes over every URL that does not resolve to a local path, so
// a web link among dropped files is left out and a drop of links alone gives an empty list.
std::vector<std::filesystem::path> shelfFileURLs(const QMimeData& data) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data.urls())
        if (auto path = platform::localFilePath(url)) files.push_back(std::move(*path));
    return files;
}

// --- Drag out

namespace {

// The staging folders of ended drags, kept a while for their drop targets; main thread.
std::set<std::filesystem::path>& keptDragStagings() {
    static std::set<std::filesystem::path> kept;
    return kept;
}

// Harmless to call twice for one folder: removing a missing path is no error and erasing an absent
// one does nothing, so the timer and the quit handler need not know of each other. The root must
// not refer to the set's own element, which the last line destroys.
void removeDragStaging(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    keptDragStagings().erase(root);
}

}  // namespace

// Reads the data source and returns plain values, so the entries can then be handed to another
// thread. An entry whose stored file has no path is left out here, before any staging.
std::vector<ShelfDragStaging::Entry> ShelfDragStaging::entriesOf(const ShelfDataSource& source,
                                                                 const std::vector<ShelfItem>& items) {
    std::vector<Entry> entries;
    for (const ShelfItem& item : items)
        if (const auto stored = source.storage().fileURL(item))
            entries.push_back({item.id, *stored, item.originalName});
    return entries;
}

// Resolves and stages on the calling thread; the grid takes the two steps apart so that only the
// first one runs on the main thread.
ShelfDragStaging::ShelfDragStaging(const ShelfDataSource& source, const std::vector<ShelfItem>& items)
    : ShelfDragStaging(entriesOf(source, items)) {}

// Entries fail one by one: each success adds to the staged list, a failed step adds a line to the
// failures, and the rest still go on. A drag may therefore carry fewer files than were selected.
ShelfDragStaging::ShelfDragStaging(const std::vector<Entry>& entries) {
    // One private folder per store the entries come from, on its file system: a link needs no room,
    // where the runtime folder is often a small one of its own.
    std::map<std::filesystem::path, std::filesystem::path> roots;
    int index = 0;
    for (const Entry& entry : entries) {
        // Two levels up from the stored file: for ".../cloud/W/I/a.txt" the store is
        // ".../cloud/W". This is the depth at which the leftover search looks for staging folders,
        // so the two must change together.
        const std::filesystem::path store = entry.stored.parent_path().parent_path();
        auto root = roots.find(store);
        if (root == roots.end()) {
            std::string pattern = (store / "ShelfDrag-XXXXXX").string();
            // Replaces the six X's in place, which is why the pattern is a writable string, and
            // creates the folder for this user alone.
            if (!mkdtemp(pattern.data())) {
                // Read at once, since building the message below may change it. The store is not
                // recorded as having a root, so the next entry from it tries again.
                const int error = errno;
                failures_.push_back(visibleName(entry.name) + ": " + std::generic_category().message(error));
                continue;
            }
            root = roots.emplace(store, pattern).first;
            // Recorded as soon as the folder exists, so that the destructor removes it even if no
            // entry could be staged into it.
            roots_.push_back(root->second);
        }
        // A numbered folder for each entry lets two of the same name travel together, as "0/a.txt"
        // and "1/a.txt", and the target still sees the entry's own name. Gaps in the numbers do no
        // harm.
        const std::filesystem::path folder = root->second / std::to_string(index++);
        std::error_code error;
        // The name is the list's, which anyone of this user may edit: it stays in its folder.
        const auto target = ShelfStorageService::childOf(folder, entry.name);
        if (!target) continue;
        if (!std::filesystem::create_directory(folder, error)) {
            failures_.push_back(visibleName(entry.name) + ": " + error.message());
            continue;
        }
        try {
            platform::copyFileItem(entry.stored, *target, {.linkFiles = true});
            staged_.push_back({entry.item, *target});
        } catch (const std::system_error& failure) {
            // The entry stays on the shelf and out of the drag; its file is gone, or the disk is full.
            failures_.push_back(visibleName(entry.name) + ": " + failure.code().message());
        }
    }
}

// Finds staging folders that an earlier run could not remove and returns those it deleted. It goes
// by name alone and cannot tell a running drag's folder from an old one, so it must run before
// anything is staged.
std::vector<std::filesystem::path> ShelfDragStaging::removeLeftovers(
    const std::filesystem::path& supportDirectory) {
    namespace fs = std::filesystem;
    std::vector<fs::path> removed;
    // Gathers the folders before the caller deletes any, so no directory changes while it is being
    // walked. Links to directories are not followed, and a missing or unreadable parent gives an
    // empty list.
    const auto folders = [](const fs::path& parent) {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error))
            if (it->symlink_status(error).type() == fs::file_type::directory) found.push_back(it->path());
        return found;
    };
    constexpr std::string_view kPrefix = "ShelfDrag-";
    for (const auto& kind : folders(supportDirectory / "shelves"))
        for (const auto& scope : folders(kind))
            for (const auto& staging : folders(scope)) {
                const std::string name = staging.filename().string();
                // The prefix has 10 characters and the random part 6, so only names of 16
                // characters pass: "ShelfDrag-a1B2c3" does, "ShelfDrag-notes" does not.
                if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + 6) continue;
                std::error_code error;
                // Links inside are removed as links: nothing outside the folder is touched.
                fs::remove_all(staging, error);
                // A folder that could not be removed completely stays out of the result.
                if (!error) removed.push_back(staging);
            }
    return removed;
}

void ShelfDragStaging::removeKept() {
    // Walks a copy of the set, because each removal erases from the original and would otherwise
    // invalidate the iteration and the path being used.
    for (const auto roots = keptDragStagings(); const auto& root : roots) removeDragStaging(root);
}

// Decides how long the staged files live. Off the main thread, or without an application, they go
// at once; on the main thread they are handed to the kept set and outlive this object.
ShelfDragStaging::~ShelfDragStaging() {
    if (roots_.empty()) return;
    // Prepared for a drag that never began (the program quits, the press ended): nobody reads them.
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        // Neither the kept set nor a timer is used here, since both belong to the main thread and
        // its event loop.
        for (const auto& root : roots_) {
            std::error_code error;
            std::filesystem::remove_all(root, error);
        }
        return;
    }
    // A target may still be reading the entries after the drop: they go a minute later, or when the
    // program quits, whichever comes first.
    static const bool atQuit = [] {
        // Made inside a static initialiser, so the handler is connected once per process however
        // many drags end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &ShelfDragStaging::removeKept);
        return true;
    }();
    (void)atQuit;
    for (const auto& root : roots_) {
        // Entered before the timer is set, so that quitting in the meantime still finds the
        // folder. The timer's lambda holds its own copy of the path, as this object is gone when
        // it fires.
        keptDragStagings().insert(root);
        QTimer::singleShot(kKeepMilliseconds, qApp, [root] { removeDragStaging(root); });
    }
}

ShelfItemGrid::ShelfItemGrid(ShelfDataSource& source, QWidget* parent)
    : QListWidget(parent), source_(source) {
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::MultiSelection);
    // The view's own dragging stays off: the mouse handlers below decide when a drag begins, and
    // it carries staged files instead of list cells.
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held.
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    delegate_ = new ShelfCellDelegate(this);
    setItemDelegate(delegate_);
    // Turns the spinners; runs only while shown and an entry syncs.
    spin_.setInterval(kSpinMilliseconds);
    connect(&spin_, &QTimer::timeout, this, [this] {
        // Eight ticks make a full turn, and the remainder keeps the phase below 1: after 0.875
        // comes 0.
        delegate_->setPhase(std::fmod(delegate_->phase() + 1.0 / 8, 1.0));
        viewport()->update();
    });
}

// Reads the badges stored in the cells and not the source's entries, so it is right only once a
// reload has filled them.
bool ShelfItemGrid::hasSpinner() const {
    for (int row = 0; row < count(); ++row)
        if (static_cast<ShelfStatusBadge>(item(row)->data(kShelfBadgeRole).toInt()) ==
            ShelfStatusBadge::spinner)
            return true;
    return false;
}

// Must be called after anything that changes the badges or the visibility; a reload and the show
// event both do so.
void ShelfItemGrid::updateSpinning() {
    if (isVisible() && hasSpinner()) {
        // Starting a running timer would begin its interval again, so frequent reloads could hold
        // the spinners still.
        if (!spin_.isActive()) spin_.start();
    } else {
        spin_.stop();
    }
}

void ShelfItemGrid::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    updateSpinning();
}

void ShelfItemGrid::hideEvent(QHideEvent* event) {
    QListWidget::hideEvent(event);
    spin_.stop();
}

// Entries are known by the id kept in each cell, not by row, because rows are rebuilt on every
// reload. A cell whose id does not parse is skipped.
std::set<Uuid> ShelfItemGrid::selectedIDs() const {
    std::set<Uuid> ids;
    for (const QListWidgetItem* item : selectedItems())
        if (auto id = Uuid::parse(item->data(kShelfItemIdRole).toString().toStdString())) ids.insert(*id);
    return ids;
}

// A left press only notes its position and is kept from the base class, which would change the
// selection at once. The choice waits for the release, so pressing one of several selected entries
// can still drag them all.
void ShelfItemGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    dragging_ = false;
    event->accept();
}

void ShelfItemGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || dragging_) return;
    const QPoint moved = event->position().toPoint() - *pressAt_;
    // The distance is the larger of the two axes, so a move by (3, -5) counts as 5, and it has to
    // exceed the threshold, not just reach it.
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) <= ShelfDragStaging::kDragThreshold) return;
    dragging_ = true;
    dragOut();
    // Cleared only after the call above, which needs the position to find the pressed entry. The
    // release that follows then no longer counts as a click.
    pressAt_.reset();
}

// A plain click selects the entry alone, or deselects it if it was the only one selected. With
// Ctrl it toggles that entry and leaves the others, and a click on empty space clears the
// selection.
void ShelfItemGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Counted before any return, so that staging still under way for this press finds a different
    // number when it ends and starts no drag.
    if (event->button() == Qt::LeftButton) ++press_;
    if (event->button() != Qt::LeftButton || !pressAt_) return QListWidget::mouseReleaseEvent(event);
    pressAt_.reset();
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    if (!hit) return clearSelection();
    if (event->modifiers() & Qt::ControlModifier) {
        hit->setSelected(!hit->isSelected());
        return;
    }
    // Has to be read before the selection is cleared, as afterwards nothing is selected.
    const bool onlyThis = hit->isSelected() && selectedItems().size() == 1;
    clearSelection();
    if (!onlyThis) hit->setSelected(true);
}

void ShelfItemGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (QListWidgetItem* hit = itemAt(event->pos()))
        if (auto id = Uuid::parse(hit->data(kShelfItemIdRole).toString().toStdString()))
            emit itemMenuRequested(*id, event->globalPos());
}

// Runs on the main thread up to the staging and returns before the drag begins; the rest happens
// in the callback, once the files are ready.
void ShelfItemGrid::dragOut() {
    QListWidgetItem* pressed = pressAt_ ? itemAt(*pressAt_) : nullptr;
    if (!pressed) return;
    // The selection when the pressed entry is in it, else the pressed entry alone.
    std::set<Uuid> ids = selectedIDs();
    const auto pressedID = Uuid::parse(pressed->data(kShelfItemIdRole).toString().toStdString());
    if (!pressedID) return;
    // With A and B selected, pressing B drags both, while pressing C drags C alone and leaves the
    // selection as it was.
    if (!ids.contains(*pressedID)) ids = {*pressedID};
    std::vector<ShelfItem> items;
    // Goes through the source's list, so the files are dragged in shelf order whatever order they
    // were selected in.
    for (const ShelfItem& item : source_.items())
        if (ids.contains(item.id)) items.push_back(item);
    auto entries = ShelfDragStaging::entriesOf(source_, items);
    if (entries.empty()) return;
    // Staged on a reader: a folder that must be copied takes the disk's time, not the docks'.
    const std::string about = entries.front().stored.string();
    platform::readAwayFromMainThread<std::shared_ptr<ShelfDragStaging>>(
        this, about, [entries = std::move(entries)] { return std::make_shared<ShelfDragStaging>(entries); },
        [this, press = press_](std::shared_ptr<ShelfDragStaging> staging) {
            // Released meanwhile: nothing to drag; what failed is still told.
            if (press == press_) beginDrag(*staging);
            // Comes after the drag, which blocks until the drop, so the alert does not stand in
            // its way.
            tellStagingFailures(*staging);
        });
}

void ShelfItemGrid::beginDrag(const ShelfDragStaging& staging) {
    // With nothing staged there is no drag, and the size below is at least 1 before 1 is taken
    // from it.
    if (staging.staged().empty()) return;
    QList<QUrl> urls;
    for (const auto& staged : staging.staged()) urls.push_back(platform::fileURL(staged.path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    // The drag takes ownership of the mime data, and Qt deletes the drag object itself when it is
    // over.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The dragged entries' icons, each 4 further right and down than the one before.
    const int fan = 4 * static_cast<int>(staging.staged().size() - 1);
    // Three entries give a fan of 8 and a picture of 48 by 48.
    QPixmap picture(40 + fan, 40 + fan);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        int offset = 0;
        for (const auto& staged : staging.staged()) {
            if (const ShelfItem* item = source_.item(staged.item))
                painter.drawImage(QRect(offset, offset, 40, 40), shelfItemIcon(*item, source_.storage()));
            // Moves on even when the entry has left the shelf since the press, which leaves a gap
            // in the fan.
            offset += 4;
        }
    }
    drag->setPixmap(picture);
    // The middle of the first icon, which always lies at the top left.
    drag->setHotSpot(QPoint(20, 20));
    const Qt::DropAction preferred =
        source_.currentDefaultAction() == ShelfAction::move ? Qt::MoveAction : Qt::CopyAction;
    // Runs an event loop of its own until the drop. Both actions are offered, and the shelf's
    // setting only picks the preferred one.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, preferred);
    finishDragOut(source_, staging.staged(), result);
}

// Gathers all reasons into one alert, one per line. The console gets them even when the source has
// no alerts to show.
void ShelfItemGrid::tellStagingFailures(const ShelfDragStaging& staging) {
    if (staging.failures().empty()) return;
    std::string reasons;
    for (const auto& failure : staging.failures()) reasons += (reasons.empty() ? "" : "\n") + failure;
    platform::writeConsoleLine("[ShelfPanel] Cannot drag out: " + reasons);
    if (!source_.alerts()) return;
    DockAlert alert;
    alert.message = staging.failures().size() == 1 ? "An item cannot be dragged out of the Shelf."
                                                   : "Some items cannot be dragged out of the Shelf.";
    alert.informativeText = reasons;
    alert.buttons = {"OK"};
    alert.cancelButton = 0;
    (void)source_.alerts()->runModal(alert);
}

void ShelfItemGrid::finishDragOut(ShelfDataSource& source,
                                  const std::vector<ShelfDragStaging::Staged>& staged,
                                  Qt::DropAction result) {
    // Whatever the target did with our copies, an accepted drop moves the entries out when the
    // shelf's action is Move; with Copy they stay.
    if (result == Qt::IgnoreAction || source.currentDefaultAction() != ShelfAction::move) return;
    // Each entry is looked up again, as it may have left the shelf during the drag. Removal gets a
    // copy, so it does not depend on a pointer the source gave out before changing its list.
    for (const auto& one : staged)
        if (const ShelfItem* item = source.item(one.item)) source.removeItem(ShelfItem(*item));
}

// --- Panel view

ShelfPanelView::ShelfPanelView(ShelfDataSource& source, ShelfKind kind, double arrowOffset,
                               platform::Applications* applications, QWidget* parent)
    : QWidget(parent), source_(source), kind_(kind), arrowOffset_(arrowOffset), applications_(applications) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Light text on the dark card, whatever the desktop's colours.
    QPalette hud = palette();
    hud.setColor(QPalette::Window, QColor(44, 44, 46));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        hud.setColor(role, QColor(245, 245, 247));
    hud.setColor(QPalette::Disabled, QPalette::ButtonText, kShelfSecondaryText);
    hud.setColor(QPalette::PlaceholderText, kShelfSecondaryText);
    hud.setColor(QPalette::Base, Qt::transparent);
    setPalette(hud);
    const auto secondary = [](QLabel* label) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, kShelfSecondaryText);
        label->setPalette(colours);
        return label;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setPixmap(namedSymbolPixmap("tray.full", 16, kShelfAccent));
    auto* title = new QLabel(QString::fromUtf8(isCloud(kind) ? "Shelf (Cloud)" : "Shelf (Personal)"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    count_ = secondary(new QLabel);
    QFont caption = count_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    count_->setFont(caption);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(count_);
    column->addLayout(header);
    // The empty state: the tray, what is missing and what to do, inside the dashed border.
    emptyState_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->setSpacing(12);
    emptyColumn->setContentsMargins(16, 16, 16, 16);
    emptyColumn->addStretch();
    auto* tray = new QLabel;
    tray->setPixmap(namedSymbolPixmap("tray", 40, kShelfSecondaryText));
    tray->setAlignment(Qt::AlignCenter);
    empty_ = secondary(new QLabel(QStringLiteral("Shelf is Empty")));
    empty_->setFont(bold);
    empty_->setAlignment(Qt::AlignCenter);
    auto* hint = secondary(new QLabel(QStringLiteral("Drag files here to store them temporarily")));
    hint->setFont(caption);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyColumn->addWidget(tray);
    emptyColumn->addWidget(empty_);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch();
    // The grid and the empty state have the same stretch and take the same place; a reload shows
    // exactly one of them.
    grid_ = new ShelfItemGrid(source, this);
    column->addWidget(emptyState_, 1);
    column->addWidget(grid_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    clear_ = new QPushButton(QStringLiteral("Clear All"));
    copy_ = new QPushButton;
    selectAll_ = new QPushButton;
    for (QPushButton* button : {clear_, copy_, selectAll_}) {
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(caption);
    }
    clear_->setIcon(namedSymbolIcon("trash", clear_));
    copy_->setIcon(namedSymbolIcon("folder", copy_));
    footer->addWidget(clear_);
    footer->addWidget(copy_);
    footer->addStretch();
    footer->addWidget(selectAll_);
    column->addLayout(footer);
    connect(clear_, &QPushButton::clicked, this, [this] { confirmClearAll(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copySelectedItems(); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { toggleSelectAll(); });
    connect(grid_, &QListWidget::itemSelectionChanged, this, [this] { updateFooter(); });
    connect(grid_, &ShelfItemGrid::itemMenuRequested, this, [this](const Uuid& item, QPoint at) {
        QMenu menu;
        // An entry with an empty title stands for a separator.
        for (const Entry& entry : itemMenu(item)) {
            if (entry.title.empty())
                menu.addSeparator();
            else
                menu.addAction(QString::fromStdString(entry.title), entry.action);
        }
        menu.exec(at);
    });
    // Tied to the panel's lifetime, so a change of the source after the panel has closed does not
    // reach it.
    connect(&source, &ShelfDataSource::changed, this, [this] { reload(); });
    // Last, since it fills the grid, the count label and the footer buttons made above.
    reload();
}

QListWidget* ShelfPanelView::grid() const {
    return grid_;
}

// Rebuilds every cell from the source and carries the selection over by id: entries that are gone
// drop out of it, new ones start unselected.
void ShelfPanelView::reload() {
    const std::set<Uuid> selected = grid_->selectedIDs();
    // Clearing and reselecting would otherwise update the footer for each step, against a
    // half-filled grid; it is updated once at the end instead.
    const QSignalBlocker blocker(grid_);
    grid_->clear();
    for (const ShelfItem& item : source_.items()) {
        // Created with the grid as its parent, so it is in the list already when it is selected
        // below; a loose item cannot be selected.
        auto* cell = new QListWidgetItem(QString::fromStdString(visibleName(item.originalName)), grid_);
        cell->setData(kShelfItemIdRole, QString::fromStdString(item.id.toString()));
        cell->setIcon(QIcon(QPixmap::fromImage(
            shelfItemIcon(item, source_.storage(), grid_,
                          [this, id = item.id](const QImage& icon) { showIcon(id, icon); }))));
        cell->setData(kShelfBadgeRole, static_cast<int>(shelfStatusBadge(item)));
        cell->setToolTip(QString::fromStdString(visibleName(item.originalName)));
        cell->setSelected(selected.contains(item.id));
    }
    const bool hasItems = !source_.items().empty();
    count_->setText(countedText(qsizetype(source_.items().size()), "item", "items"));
    emptyState_->setVisible(!hasItems);
    grid_->setVisible(hasItems);
    grid_->updateSpinning();
    updateFooter();
    update();
}

// Takes an icon that arrives after its cell was made. The cell is found by id because a reload may
// have replaced it, and an entry that is gone matches nothing.
void ShelfPanelView::showIcon(const Uuid& item, const QImage& icon) {
    const QString id = QString::fromStdString(item.toString());
    for (int row = 0; row < grid_->count(); ++row)
        if (QListWidgetItem* cell = grid_->item(row); cell->data(kShelfItemIdRole).toString() == id)
            cell->setIcon(QIcon(QPixmap::fromImage(icon)));
}

// Returns copies in shelf order, which stay valid when the list changes during a dialog or a
// background copy.
std::vector<ShelfItem> ShelfPanelView::selectedItems() const {
    const std::set<Uuid> ids = grid_->selectedIDs();
    std::vector<ShelfItem> items;
    for (const ShelfItem& item : source_.items())
        if (ids.contains(item.id)) items.push_back(item);
    return items;
}

void ShelfPanelView::updateFooter() {
    const size_t count = source_.items().size();
    const size_t selected = grid_->selectedIDs().size();
    clear_->setEnabled(count > 0);
    // Copying from the footer is offered for two or more entries; with one selected the button is
    // hidden.
    copy_->setVisible(selected >= 2);
    copy_->setText(QStringLiteral("Copy %1 to\u2026").arg(selected));
    selectAll_->setVisible(count > 0);
    // On an empty shelf both numbers are 0 and the text would read "Deselect All", but the button
    // is hidden then.
    selectAll_->setText(selected == count ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
}

// A click inside a selection of two or more acts on the whole selection; otherwise the menu is
// about the clicked entry alone, even if others are selected. An entry no longer on the shelf
// gives an empty list.
std::vector<ShelfPanelView::Entry> ShelfPanelView::itemMenu(const Uuid& id) {
    const std::set<Uuid> selected = grid_->selectedIDs();
    if (selected.size() >= 2 && selected.contains(id))
        return {{"Remove " + std::to_string(selected.size()) + " Items from Shelf",
                 [this] { confirmRemove(selectedItems()); }}};
    const ShelfItem* item = source_.item(id);
    if (!item) return {};
    // The actions hold this copy, because the menu runs its own event loop and the source's
    // pointer may not outlast a change made meanwhile.
    const ShelfItem copy = *item;
    return {{"Show in Files",
             [this, copy] {
                 const auto stored = source_.storage().fileURL(copy);
                 if (applications_ && stored) applications_->reveal(*stored);
             }},
            {"", {}},
            {"Remove from Shelf", [this, copy] { confirmRemove({copy}); }}};
}

// Asks before removing and does nothing when there is no way to ask, so no entry is removed here
// without an answer.
void ShelfPanelView::confirmRemove(const std::vector<ShelfItem>& items) {
    if (items.empty() || !source_.alerts()) return;
    const bool one = items.size() == 1;
    DockAlert alert;
    alert.message =
        "Remove " +
        (one ? visibleName(items.front().originalName) : std::to_string(items.size()) + " Items") + "?";
    alert.informativeText = std::string("This will permanently remove ") +
                            (one ? "this item" : "these items") + " from the Shelf.";
    alert.buttons = {"Remove", "Cancel"};
    alert.cancelButton = 1;
    // Cancel is the default as well, so pressing Return removes nothing.
    alert.defaultButton = 1;
    // The result is the index of the chosen button, and 0 is Remove.
    if (source_.alerts()->runModal(alert) != 0) return;
    // The shelf may have changed while the alert was open, so each entry is looked up by id and
    // those already gone are skipped.
    for (const ShelfItem& item : items)
        if (const ShelfItem* current = source_.item(item.id)) source_.removeItem(ShelfItem(*current));
}

void ShelfPanelView::confirmClearAll() {
    if (!source_.alerts()) return;
    DockAlert alert;
    alert.message = "Clear All Items?";
    alert.informativeText = "This will permanently remove all " + std::to_string(source_.items().size()) +
                            " item(s) from the Shelf.";
    alert.buttons = {"Clear", "Cancel"};
    alert.cancelButton = 1;
    alert.defaultButton = 1;
    if (source_.alerts()->runModal(alert) != 0) return;
    source_.clearAll();
    grid_->clearSelection();
}

void ShelfPanelView::copySelectedItems() {
    if (!source_.alerts()) return;
    const auto folder = source_.alerts()->chooseLocation("Copy Here", "Copy Here");
    // Covers both a cancelled chooser and an empty answer.
    if (!folder || folder->empty()) return;
    copyItemsTo(selectedItems(), *folder);
    // Can happen at once, although the files are still being copied: the copy works on its own
    // list of entries.
    grid_->clearSelection();
}

namespace {

// What copying shelf entries out into a folder did: how many arrived, and for each that did not its
// name, the system's description of why and why in the user's words.
struct ShelfCopyOut {
    struct Failure {
        std::string name;
        std::string description;
        std::string why;
    };
    int copied = 0;
    std::vector<Failure> failures;
};

// Copies each entry's stored file (none when its stored name leads nowhere) into the folder under the
// entry's name, never over what is there. Any thread: it blocks on the disk.
ShelfCopyOut copyShelfEntriesOut(const std::vector<ShelfDragStaging::Entry>& entries,
                                 const std::filesystem::path& folder) {
    ShelfCopyOut out;
    for (const ShelfDragStaging::Entry& entry : entries) {
        try {
            // Thrown inside the try block so that a missing file is reported the same way as an
            // error from the disk.
            if (entry.stored.empty())
                throw std::filesystem::filesystem_error(
                    "no stored file", std::make_error_code(std::errc::no_such_file_or_directory));
            // Accepts the entry's name only as a direct child of the folder, since the name comes
            // from stored data and could otherwise lead elsewhere.
            const auto target = ShelfStorageService::childOf(folder, entry.name);
            if (!target)
                throw std::filesystem::filesystem_error("not a plain file name",
                                                        std::make_error_code(std::errc::invalid_argument));
            copyItemWithoutReplacing(entry.stored, *target);
            ++out.copied;
        } catch (const std::exception& error) {
            // Null for an exception that carries no error code, which then falls back to its plain
            // description.
            const auto* system = dynamic_cast<const std::system_error*>(&error);
            const std::string description = failureDescription(error);
            // The code is compared with the portable condition, so only a name already taken gets
            // the friendlier words; the console still gets the system's description.
            out.failures.push_back({entry.name, description,
                                    system && system->code() == std::errc::file_exists
                                        ? "an item of that name is there already"
                                        : description});
        }
    }
    return out;
}

// The log's lines of a copy out, and what did not arrive in one alert where the user chose the folder.
void tellCopyOut(const ShelfDataSource& source, const ShelfCopyOut& out, const std::filesystem::path& folder,
                 std::size_t count) {
    std::string failures;
    for (const ShelfCopyOut::Failure& failure : out.failures) {
        platform::writeConsoleLine("[ShelfPanel] Failed to copy " + failure.name + ": " +
                                   failure.description);
        failures += (failures.empty() ? "" : "\n") +
                    ("\"" + visibleName(failure.name) + "\" was not copied: " + failure.why + ".");
    }
    // Written even when everything arrived: with three entries and one name taken it reads "Copied
    // 2/3 files to" and the folder.
    platform::writeConsoleLine("[ShelfPanel] Copied " + std::to_string(out.copied) + "/" +
                               std::to_string(count) + " files to " + folder.string());
    if (!failures.empty() && source.alerts())
        source.alerts()->runModal({"Cannot Copy Here",
                                   "In \"" + visibleName(folder.string()) + "\":\n" + failures,
                                   {"OK"},
                                   DockAlert::Style::warning});
}

}  // namespace

// Returns at once; the copying runs on a reader and the outcome comes back through the callback,
// where `done`, if given, gets the number of files that arrived.
void ShelfPanelView::copyItemsTo(const std::vector<ShelfItem>& items, const std::filesystem::path& folder,
                                 std::function<void(int)> done) {
    // Paths are resolved here, so the reader never touches the source. An entry without a stored
    // file gets an empty path and is kept, so that it is reported as a failure and not dropped.
    std::vector<ShelfDragStaging::Entry> entries;
    for (const ShelfItem& item : items)
        entries.push_back(
            {item.id, source_.storage().fileURL(item).value_or(std::filesystem::path()), item.originalName});
    // Told through the data source, which outlives the panel: a copy that ends after the panel
    // closed still says what did not arrive.
    const ShelfDataSource* source = &source_;
    platform::readAwayFromMainThread<ShelfCopyOut>(
        &source_, folder.string(),
        [entries = std::move(entries), folder] { return copyShelfEntriesOut(entries, folder); },
        [source, folder, count = items.size(), done = std::move(done)](ShelfCopyOut out) {
            tellCopyOut(*source, out, folder, count);
            if (done) done(out.copied);
        });
}

void ShelfPanelView::toggleSelectAll() {
    // The same comparison that labels the button, so the click does what the label says.
    const bool all = grid_->selectedIDs().size() == source_.items().size();
    if (all)
        grid_->clearSelection();
    else
        grid_->selectAll();
}

// The card with its nub as one shape; its height leaves the lowest 10 of the window to the nub.
QPainterPath ShelfPanelView::outline() const {
    const QRectF card(0, 0, width(), height() - 10);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    // The nub under the card, towards the anchor: its tip 3 above the window's bottom.
    const double mid = std::clamp(card.center().x() + arrowOffset_, 24.0, width() - 24.0);
    QPainterPath nub;
    // The nub is 20 wide and starts 1 inside the card, so the union has no seam. The clamp above
    // keeps its base at least 14 from either side, clear of the corners' radius of 12, and needs a
    // window at least 48 wide.
    nub.moveTo(mid - 10, card.bottom() - 1);
    nub.quadTo(mid - 5, card.bottom() + 7, mid, card.bottom() + 7);
    nub.quadTo(mid + 5, card.bottom() + 7, mid + 10, card.bottom() - 1);
    nub.closeSubpath();
    return shape.united(nub);
}

// Chooses between the two ways of painting below: translucent where a compositor blends the
// window, opaque where none does.
void ShelfPanelView::setComposited(bool composited) {
    composited_ = composited;
    update();
}

void ShelfPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, width(), height() - 10);
    const QPainterPath shape = outline();
    if (composited_) {
        // The dark translucent card over whatever lies behind, the nub in the window colour at 60 %.
        QColor nub = palette().color(QPalette::Window);
        nub.setAlphaF(0.6f);
        painter.fillPath(shape, nub);
        // The whole shape has just been filled, so the material must replace that fill under the
        // card; blended over it, the card would come out darker and less see-through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        VisualEffectView::paintMaterial(painter, card, VisualEffectMaterial::hudWindow, false, 12, 1);
        // Back to normal blending, or the translucent rim and dashes would overwrite the card
        // instead of lying on it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // Nothing blends with the desktop: the same colours, opaque, inside the window's shape.
        QColor solid = VisualEffectView::tint(VisualEffectMaterial::hudWindow, false);
        solid.setAlpha(255);
        painter.fillPath(shape, solid);
    }
    QColor rim(255, 255, 255, 40);
    painter.setPen(QPen(rim, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (source_.items().empty()) {
        QPen dash(isDropTargeted_ ? kShelfAccent : kShelfSecondaryText, 1.5);
        if (!isDropTargeted_) {
            QColor faint = kShelfSecondaryText;
            // Fainter still while nothing hovers: the colour's alpha of 153 out of 255 is 0.6, and
            // 0.4 of that is 0.24.
            faint.setAlphaF(faint.alphaF() * 0.4f);
            dash.setColor(faint);
        }
        // Dash lengths count in pen widths, so dividing by the width of 1.5 gives dashes of 6 and
        // gaps of 4.
        dash.setDashPattern({6 / 1.5, 4 / 1.5});
        dash.setMiterLimit(10);
        painter.setPen(dash);
        painter.setBrush(Qt::NoBrush);
        // The inset is 8 plus half the pen's width of 1.5, which puts the outer edge of the line
        // exactly 8 inside the empty state.
        painter.drawRoundedRect(QRectF(emptyState_->geometry()).adjusted(8.75, 8.75, -8.75, -8.75), 8, 8);
    }
}

void ShelfPanelView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return event->ignore();
    // Colours the dashed border, which is painted only while the shelf is empty.
    isDropTargeted_ = true;
    update();
    // Taken as a copy: the shelf moves the files itself when its action is Move.
    platform::answerFileDrop(*event, true);
}

void ShelfPanelView::dragLeaveEvent(QDragLeaveEvent*) {
    isDropTargeted_ = false;
    update();
}

void ShelfPanelView::dropEvent(QDropEvent* event) {
    // Reset here too, because a drop ends the drag without a leave event and the border would stay
    // highlighted.
    isDropTargeted_ = false;
    update();
    platform::answerFileDrop(*event, true);
    const auto files = shelfFileURLs(*event->mimeData());
    // The enter event accepts any URLs, so a drop can turn out to hold no local file.
    if (files.empty()) return;
    // The callback captures nothing of the panel, so it may run after the panel has closed.
    source_.dropFiles(files, source_.currentDefaultAction(), [](int added) {
        platform::writeConsoleLine("[ShelfPanel] Added " + std::to_string(added) + " files via panel drop");
    });
}

}  // namespace wharfside
