/*
 * Shows a folder's contents, or an app stack's own entries, as a scrolling grid of cells, and
 * handles its clicks, keys, navigation and messages. `update`, `descend` and `goBack` set what to
 * show and call `reload`, which takes a stack's entries straight from the configuration or has a
 * worker list the folder and hand the answer to `finishLoad`. Both ways end in `applyItems`, which
 * reconciles selection and icons, lays out the cells and refreshes the labels. `generation_`
 * numbers the requests, so that an answer to an outdated one leads to a new reading instead of
 * being shown.
 */
#include "widgets/folders/DockFolderBrowser.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "controls/CountedText.h"
#include "dock/magnification/BandedPainting.h"
#include "platform/Applications.h"
#include "platform/Clock.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "platform/FileIcons.h"
#include "platform/KnownPaths.h"
#include "platform/VisibleName.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/folders/DockFolderCollection.h"
#include "widgets/folders/DockFolderListing.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

constexpr int kRefreshMilliseconds = 2000;

}  // namespace

// Builds the header, the scrolling cells and the status line, but reads nothing: the entries come
// with the first `update`. The buttons take no focus, so the keys stay with the cells, which are
// also the browser's focus proxy.
DockFolderBrowser::DockFolderBrowser(DockFolderBrowserServices services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      watch_([this](DockFolderWatchBatch batch) { folderChanged(std::move(batch)); }) {
    setObjectName("folderBrowser");
    backButton_ = new QPushButton("Back");
    backButton_->setObjectName("folderBrowser.back");
    backButton_->setAccessibleName("Back to previous folder");
    backButton_->setIcon(QIcon::fromTheme("go-previous"));
    backButton_->setFocusPolicy(Qt::NoFocus);
    backButton_->setEnabled(false);
    pathLabel_ = new QLabel;
    pathLabel_->setObjectName("folderBrowser.path");
    pathLabel_->setAccessibleName("Current location");
    pathLabel_->setMinimumWidth(40);
    // The ignored width lets the layout give the label whatever is left, so a long path never
    // widens the panel; `setPathText` cuts the text to fit.
    pathLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    filesButton_ = new QPushButton("Open in Files");
    filesButton_->setObjectName("folderBrowser.openInFiles");
    filesButton_->setFocusPolicy(Qt::NoFocus);
    filesButton_->hide();
    actionsButton_ = new QToolButton;
    actionsButton_->setObjectName("folderBrowser.actions");
    actionsButton_->setText("Actions");
    actionsButton_->setAccessibleName("Actions for selected items");
    actionsButton_->setPopupMode(QToolButton::InstantPopup);
    actionsButton_->setFocusPolicy(Qt::NoFocus);
    auto* actionsMenu = new QMenu(actionsButton_);
    actionsButton_->setMenu(actionsMenu);
    // The entries reflect the selection when the menu opens.
    connect(actionsMenu, &QMenu::aboutToShow, this, [this, actionsMenu] { fillActionsMenu(*actionsMenu); });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    header->setSpacing(8);
    header->addWidget(backButton_);
    header->addWidget(pathLabel_, 1);
    header->addWidget(filesButton_);
    header->addWidget(actionsButton_);

    collection_ = makeDockFolderCollection(*this);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("folderBrowser.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(collection_);
    paintScrollBarsInBands(*scroll_);
    // The cells are laid out for the viewport's width, so its resizes, seen in `eventFilter`, have
    // to trigger a new layout.
    scroll_->viewport()->installEventFilter(this);
    setFocusProxy(collection_);

    statusLabel_ = new QLabel;
    statusLabel_->setObjectName("folderBrowser.status");
    // A long message is cut at its end, never widening the panel.
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel_->setForegroundRole(QPalette::PlaceholderText);
    QFont small = statusLabel_->font();
    // One point smaller than the normal font but at least 7: 10 becomes 9, and 7.5 becomes 7. A
    // font sized in pixels reports -1 points and also ends at 7.
    small.setPointSizeF(std::max(small.pointSizeF() - 1, 7.0));
    statusLabel_->setFont(small);
    pathLabel_->setFont(small);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 8);
    column->setSpacing(5);
    column->addLayout(header);
    column->addWidget(scroll_, 1);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(12, 0, 12, 0);
    status->addWidget(statusLabel_);
    column->addLayout(status);

    connect(backButton_, &QPushButton::clicked, this, &DockFolderBrowser::goBack);
    connect(filesButton_, &QPushButton::clicked, this, &DockFolderBrowser::openCurrentFolder);
    refresh_.setInterval(kRefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (isVisible()) reload();
    });
    updateStatus();
}

DockFolderBrowser::~DockFolderBrowser() = default;

QWidget* DockFolderBrowser::collection() const {
    return collection_;
}

// Takes over a new configuration, root folder or settings and reads again. With the same three
// values it does nothing, unless no entries are shown: then each call tries another reading.
void DockFolderBrowser::update(const DockFolderConfiguration& configuration,
                               const std::optional<fs::path>& rootFolder,
                               const FolderBrowserSettings& settings) {
    if (configuration == configuration_ && !items_.empty() && rootFolder == rootFolder_ &&
        settings == folderSettings_)
        return;
    // Another stack or another root makes the visited folders and the selection meaningless. A
    // mere change of settings keeps both, so the user stays in the subfolder they opened.
    if (configuration.id != configuration_.id || rootFolder != rootFolder_) {
        locations_.clear();
        selection_ = {};
    }
    const bool settingsChanged = settings != folderSettings_;
    // A reading still running was started for the old values; the new number makes `finishLoad`
    // discard it and read again.
    ++generation_;
    rootFolder_ = rootFolder;
    folderSettings_ = settings;
    filesButton_->setVisible(rootFolder_.has_value());
    configuration_ = configuration;
    // The pictures were scaled to the old icon size and have to be fitted again.
    if (settingsChanged) icons_.clear();
    // The sizes may have changed while the entries stay the same, and `applyItems` lays out again
    // only when the entries differ. The cells therefore get their new frames here, before the
    // reading.
    relayout();
    reload();
}

// Starts a reading of the current folder, or applies a stack's entries at once. Nothing starts
// while an action or another reading runs. A caller that changed what is to be shown must raise
// `generation_` first, as `descend` does, because the running reading then notices it and calls
// `reload` again.
void DockFolderBrowser::reload() {
    // Whatever changes from now on is heard, also while a reading already runs.
    follow();
    if (busy_ || loading_) return;
    const std::uint64_t token = ++generation_;
    const auto folder = currentFolder();
    if (!folder) {
        applyItems(configuration_.items);
        return;
    }
    // The reading covers what the folder said so far.
    pendingChanges_ = {};
    writable_.clear();
    loading_ = true;
    const bool pinned = rootFolder_.has_value();
    const FolderBrowserSettings settings = folderSettings_;
    const Date now = platform::Clock::system().now();
    // One reading at a time per folder, on a disk question thread: one that hangs on a disk that
    // does not answer is said as such and holds no other; the folder is read again once it ended.
    if (!listingQuestion_.expired()) {
        loading_ = false;
        return;
    }
    // The value is never looked at; only the lifetime counts. The work holds the shared pointer
    // and `listingQuestion_` watches it weakly, so the question counts as running until the work
    // is gone, even after the deadline has already been reported.
    auto question = std::make_shared<bool>(true);
    listingQuestion_ = question;
    // The work gets copies of everything it needs, so it touches no member of the browser from its
    // thread. The token goes to the two answers, which compare it with `generation_`.
    platform::askAboutPath<DockFolderListing>(
        pathQuestions(), this, {folder->string()},
        [folder = *folder, pinned, settings, now, question] {
            (void)question;
            return listDockFolder(folder, pinned, settings, now);
        },
        [this, folder = *folder, token](DockFolderListing listing) {
            finishLoad(folder, token, std::move(listing));
        },
        [this, token] {
            loading_ = false;
            // The silence concerns a folder or settings no longer wanted, so it is not reported
            // for what is shown now.
            if (token != generation_) return reload();
            applyItems({});
            setStatusText(QStringLiteral("The folder does not answer: its disk, such as a network share or "
                                         "removable media, stopped responding."),
                          true);
            // Read again while shown, once the hung reading has ended.
            if (isVisible() && !refresh_.isActive()) refresh_.start();
        },
        kListingDeadlineMilliseconds);
}

// Receives a listing and shows it only if it still answers the current request. For example, a
// reading starts with token 5 and the user opens a subfolder: `generation_` becomes 6 and that
// `reload` returns early because `loading_` is set. When the answer for 5 arrives, the numbers
// differ and the subfolder is read.
void DockFolderBrowser::finishLoad(const fs::path& folder, std::uint64_t token, DockFolderListing listing) {
    // Cleared first, since `reload` below would otherwise return without starting anything.
    loading_ = false;
    if (token != generation_ || currentFolder() != folder) {
        reload();
        return;
    }
    if (listing.error) {
        applyItems({});
        // The message is set after `applyItems`, whose `updateStatus` would replace it with the
        // text for an empty folder.
        const QString text = QString::fromStdString("Cannot read folder: " + *listing.error);
        setStatusText(text, true);
        return;
    }
    applyItems(std::move(listing.items), std::move(listing.modified));
    // What the folder said while it was read.
    readChanges();
}

// Replaces the entries and brings everything that depends on them into line: selection, presence,
// icons, frames and labels. It runs after every reading, also one that found nothing new, so it
// keeps the layout and skips the repaint where nothing changed.
void DockFolderBrowser::applyItems(std::vector<DockFolderItem> items,
                                   std::vector<std::optional<Date>> modified) {
    // Entries are the same when path and name match at each position; a new order alone counts as
    // a difference, because the cells then move.
    const bool differ = !std::equal(items.begin(), items.end(), items_.begin(), items_.end(),
                                    [](const DockFolderItem& a, const DockFolderItem& b) {
                                        return a.path == b.path && a.name == b.name;
                                    });
    items_ = std::move(items);
    modified_ = std::move(modified);
    const DockFolderSelection selectionBefore = selection_;
    // Which of the few paths kept (selected, with an icon) are still listed: one look at each entry,
    // without a set of every path of a large folder.
    std::unordered_map<std::string, bool> kept;
    for (const auto& path : selection_.paths) kept.emplace(path, false);
    if (selection_.anchor) kept.emplace(*selection_.anchor, false);
    if (selection_.focus) kept.emplace(*selection_.focus, false);
    if (differ)
        for (const auto& [path, icon] : icons_) kept.emplace(path, false);
    if (!kept.empty())
        for (const auto& item : items_)
            if (const auto found = kept.find(item.path); found != kept.end()) found->second = true;
    const auto listed = [&](const std::string& path) {
        const auto found = kept.find(path);
        return found != kept.end() && found->second;
    };
    // The paths are pruned before the focus is looked at, so that a lost focus can fall back to a
    // path that is both selected and still listed. With none left, the focus is empty.
    std::erase_if(selection_.paths, [&](const std::string& path) { return !listed(path); });
    if (selection_.anchor && !listed(*selection_.anchor)) selection_.anchor.reset();
    if (selection_.focus && !listed(*selection_.focus))
        selection_.focus = selection_.paths.empty() ? std::nullopt : std::optional(*selection_.paths.begin());
    // Called after `items_` is replaced, because it makes one flag for each entry at the same
    // index.
    const bool faded = refreshPresence();
    if (differ) {
        // Icons of entries no longer listed are not kept.
        std::erase_if(icons_, [&](const auto& entry) { return !listed(entry.first); });
        relayout();
    }
    // A reading that changed nothing draws nothing.
    if (differ || faded || selection_ != selectionBefore) collection_->update();
    updateStatus();
    if (const auto folder = currentFolder()) {
        setPathText(QString::fromStdString(folder->string()));
    } else {
        QString name = QString::fromStdString(configuration_.name).trimmed();
        setPathText(name.isEmpty() ? QStringLiteral("App stack") : name);
    }
    backButton_->setEnabled(!locations_.empty());
    emit itemsApplied();
}

// Works out which entries are to be shown as present and returns whether that changed. An entry
// counts as missing only when it is known to be, so one whose state is not known yet is not faded.
bool DockFolderBrowser::refreshPresence() {
    std::vector<bool> present(items_.size(), true);
    // A folder's entries were there when it was read, and the folder says when one goes: only an app
    // stack's own entries are looked for.
    if (!currentFolder())
        for (std::size_t i = 0; i < items_.size(); ++i)
            present[i] = items_[i].knownState() != platform::PathState::missing;
    // `std::exchange` stores the new flags and returns the old ones, so this compares old with
    // new; a different number of entries also counts as a change.
    return std::exchange(present_, std::move(present)) != present_;
}

// Keeps the full text beside the cut one, so that a resize can cut it afresh. With `asToolTip` the
// full text can also be read by pointing at the label.
void DockFolderBrowser::setStatusText(const QString& text, bool asToolTip) {
    statusText_ = text;
    statusLabel_->setToolTip(asToolTip ? text : QString());
    // A label not laid out yet may report hardly any width; the floor of 40 keeps some of the text
    // until the first resize.
    const int width = std::max(statusLabel_->width(), 40);
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

// The path is kept unescaped in `pathText_` because `eventFilter` passes it back in here; keeping
// the escaped text would escape it a second time.
void DockFolderBrowser::setPathText(const QString& path) {
    pathText_ = path;
    // A folder's path or a stack's name: from outside, so one line with its escapes.
    const QString text = visibleName(path);
    pathLabel_->setToolTip(text);
    const int width = std::max(pathLabel_->width(), 40);
    // Cut in the middle, so both the start of the path and the name of the folder itself stay
    // readable.
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, width));
}

double DockFolderBrowser::verticalScrollBarRoom() const {
    return scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_->verticalScrollBar());
}

// Computes the cell size and the frames from the viewport and the entries. It has to run after
// each change of either, since painting, hit testing and scrolling all go by `frames_`, whose
// indices match `items_`.
void DockFolderBrowser::relayout() {
    const double width = scroll_->viewport()->width();
    const double bar = scroll_->verticalScrollBar()->isVisible() ? verticalScrollBarRoom() : 0;
    itemSize_ = rootFolder_ ? pinnedFolderItemSize(folderSettings_, width, bar)
                            : appStackItemSize(configuration_, width, height());
    frames_ = folderBrowserCellFrames(items_.size(), itemSize_.size, width, itemSize_.fan);
    const double bottom = frames_.empty() ? 0 : frames_.back().origin.y + frames_.back().size.height;
    // The scroll area stretches the cells to the viewport but never below this minimum, so the
    // minimum is what makes a long list scroll. It is rounded up so that a fractional last row is
    // not cut.
    collection_->setMinimumHeight(static_cast<int>(std::ceil(bottom + kFolderBrowserInset)));
    collection_->update();
}

// Watches the viewport without consuming its events. After a resize the cells get new frames and
// both labels are cut again from their full texts.
bool DockFolderBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        relayout();
        setPathText(pathText_);
        // The label's tooltip tells whether the current message was set with one, so that a
        // failure keeps its tooltip through a resize.
        setStatusText(statusText_, !statusLabel_->toolTip().isEmpty());
    }
    return QWidget::eventFilter(watched, event);
}

// Resumes what `hideEvent` stopped. Focus is given from the event loop, because the window may not
// be visible yet while this event is handled.
void DockFolderBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A folder not followed while hidden is read again; one already followed only goes on.
    if (currentFolder() && watch_.folder() != currentFolder())
        reload();
    else
        follow();
    // The keys go to the cells as soon as the browser is in a shown window.
    QTimer::singleShot(0, collection_, [view = QPointer<QWidget>(collection_)] {
        if (view && view->window()->isVisible()) view->setFocus(Qt::OtherFocusReason);
    });
}

// A hidden browser neither polls nor watches its folder; `showEvent` takes both up again as
// needed.
void DockFolderBrowser::hideEvent(QHideEvent* event) {
    refresh_.stop();
    watch_.stop();
    QWidget::hideEvent(event);
}

// The folder last opened by `descend`, otherwise the pinned root. It is empty for an app stack at
// its top level, where the entries come from the configuration. A stack can still have a current
// folder after descending, so this is not the same question as whether `rootFolder_` is set.
std::optional<fs::path> DockFolderBrowser::currentFolder() const {
    if (!locations_.empty()) return locations_.back();
    return rootFolder_;
}

// The selected entries in the order shown, whatever order they were selected in; a selected path
// that is not listed is left out.
std::vector<fs::path> DockFolderBrowser::selectedURLs() const {
    std::vector<fs::path> urls;
    for (const auto& item : items_)
        if (selection_.paths.contains(item.path)) urls.emplace_back(item.path);
    return urls;
}

void DockFolderBrowser::setSelection(DockFolderSelection selection) {
    selection_ = std::move(selection);
    syncSelectionToView();
}

void DockFolderBrowser::setBusy(bool busy) {
    busy_ = busy;
    updateStatus();
}

// The entry under a point, or -1 in the gaps, which `pressAt` takes as the empty area. Edges
// belong to a cell, so where two cells touch the earlier one wins.
std::ptrdiff_t DockFolderBrowser::indexAt(QPointF point) const {
    for (std::size_t i = 0; i < frames_.size() && i < items_.size(); ++i)
        if (const Rect& r = frames_[i];
            QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height).contains(point))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Returns an entry's picture at once, for use while painting: the kept one, or a generic one while
// the real picture is requested. `icons_` holds one picture for each path and `fittedIcons_`
// shares the scaled copies between paths.
QImage DockFolderBrowser::iconOf(const DockFolderItem& item) const {
    auto found = icons_.find(item.path);
    if (found != icons_.end()) return found->second;
    const double side =
        rootFolder_ ? folderSettings_.clampedIconSize() : std::max(itemSize_.size.width * 0.55, 16.0);
    const double ratio = devicePixelRatioF();
    // Scaled in device pixels so that it stays sharp: a stack cell 100 wide gives a side of 55,
    // which at a ratio of 1.25 is 68.75, so 69 pixels.
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    // The files of one type share one picture, fitted to the cells once.
    auto* self = const_cast<DockFolderBrowser*>(this);
    const auto fitted = [self, pixels](const QImage& image) {
        if (image.isNull()) return image;
        // The pixel size is part of the key, so the same source fitted for another icon size or
        // screen ratio gets its own copy.
        const auto key = std::make_pair(image.cacheKey(), pixels);
        if (const auto found = self->fittedIcons_.find(key); found != self->fittedIcons_.end())
            return found->second.second;
        if (self->fittedIcons_.size() >= kFittedIconLimit) self->fittedIcons_.clear();
        QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The source is kept with its copy, so that its key stands for it alone.
        self->fittedIcons_.emplace(key, std::make_pair(image, scaled));
        return scaled;
    };
    // A plain picture until a worker has read what the entry's own is made of: an entry's file is
    // never touched here, where a pipe or a hung disk would stop every dock.
    const bool folder = item.kind == DockFolderItemKind::folder;
    QImage& generic = folder ? self->genericFolderIcon_ : self->genericFileIcon_;
    if (generic.isNull()) generic = platform::genericFileIcon(folder);
    // Stored before the request, because the answer replaces an existing entry and is dropped when
    // it finds none. That also keeps a late answer from bringing back an entry removed by
    // `applyItems`.
    icons_.emplace(item.path, fitted(generic));
    // A picture kept from before arrives at once, during this paint: only a later one repaints.
    auto later = std::make_shared<bool>(false);
    platform::FileIcons::shared().requestIcon(item.path, self,
                                              [self, path = item.path, fitted, later](QImage image) {
                                                  const auto kept = self->icons_.find(path);
                                                  if (kept == self->icons_.end()) return;  // listed no more
                                                  kept->second = fitted(image);
                                                  if (*later) self->collection_->update();
                                              });
    *later = true;
    // Looked up again instead of returning the generic picture, since an answer given during the
    // request has already replaced it.
    return icons_.at(item.path);
}

// A press on an entry only remembers the selection; `handleClick` changes it on the click, so a
// press that becomes a drag keeps several entries selected. A press on the empty area clears the
// selection, unless Control is held.
void DockFolderBrowser::pressAt(std::ptrdiff_t index, Qt::KeyboardModifiers modifiers) {
    if (index >= 0) {
        pointerSelection_ = selection_;
        return;
    }
    if (!(modifiers & Qt::ControlModifier)) {
        selection_ = {};
        syncSelectionToView();
    }
}

void DockFolderBrowser::handleClick(std::size_t index, Qt::KeyboardModifiers modifiers, bool doubleClick) {
    if (index >= items_.size() || busy_ || !pointerSelection_) return;
    // The click works on the selection as it was at the press. Taking it out means each remembered
    // press serves one click, and a click without a press is ignored.
    selection_ = *std::exchange(pointerSelection_, std::nullopt);
    std::vector<std::string> paths;
    paths.reserve(items_.size());
    for (const auto& item : items_) paths.push_back(item.path);
    const std::string& path = items_[index].path;
    selection_.select(path, paths, (modifiers & Qt::ControlModifier) != 0,
                      (modifiers & Qt::ShiftModifier) != 0);
    // A double click opens just this entry, whatever its modifiers added to the selection.
    if (doubleClick) selection_ = {{path}, path, path};
    syncSelectionToView();
    if (doubleClick) openSelection();
}

// A context menu on a selected entry keeps the whole selection, so that its actions apply to all
// of it. On any other entry, that entry alone becomes the selection first.
void DockFolderBrowser::prepareContextSelection(std::ptrdiff_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    const std::string& path = items_[static_cast<std::size_t>(index)].path;
    if (selection_.paths.contains(path)) return;
    selection_ = {{path}, path, path};
    syncSelectionToView();
}

// Handles a key for the cells and returns whether it was used; an unused key is left to the
// caller. The Control combinations are tested before the arrows, since Control with Up or Down
// navigates between folders instead of moving the focus.
bool DockFolderBrowser::handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (busy_) return false;
    const bool control = modifiers & Qt::ControlModifier;
    if (control) {
        static const std::pair<int, const char*> shortcuts[] = {
            {Qt::Key_A, "selectAll"}, {Qt::Key_C, "copy"}, {Qt::Key_X, "cut"},      {Qt::Key_V, "paste"},
            {Qt::Key_O, "open"},      {Qt::Key_I, "info"}, {Qt::Key_D, "duplicate"}};
        (void)text;
        // A letter works only while the actions menu offers its entry as enabled, so keys and menu
        // agree. Otherwise the key falls through to the `default` below and is reported as unused.
        for (const auto& [shortcut, action] : shortcuts) {
            if (key != shortcut) continue;
            for (const auto& entry : actionsMenuEntries()) {
                if (entry.action == action && entry.enabled) {
                    perform(action);
                    return true;
                }
            }
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            perform("trash");
            return true;
        }
    }
    if (key == Qt::Key_Space) {
        perform("preview");
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        perform("rename");
        return true;
    }
    if (control && key == Qt::Key_Up) {
        goBack();
        return true;
    }
    if (control && key == Qt::Key_Down) {
        openSelection();
        return true;
    }
    std::int64_t step = 0;
    const std::int64_t columns = folderBrowserColumns(scroll_->viewport()->width(), itemSize_.size.width);
    switch (key) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Down:
            step = columns;
            break;
        case Qt::Key_Up:
            step = -columns;
            break;
        default:
            return false;
    }
    if (items_.empty()) return false;
    const auto last = static_cast<std::int64_t>(items_.size()) - 1;
    // Without a focus, Right and Down start at the first entry, Left and Up at the last. With one,
    // the step is clamped: among 10 entries in 4 columns, Down from index 8 gives 12 and ends at
    // 9.
    std::int64_t target = step < 0 ? last : 0;
    if (selection_.focus) {
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const DockFolderItem& item) {
            return item.path == *selection_.focus;
        });
        if (found != items_.end())
            target = std::clamp(std::distance(items_.begin(), found) + step, std::int64_t{0}, last);
    }
    std::vector<std::string> paths;
    paths.reserve(items_.size());
    for (const auto& item : items_) paths.push_back(item.path);
    selection_.select(items_[static_cast<std::size_t>(target)].path, paths, control,
                      (modifiers & Qt::ShiftModifier) != 0);
    syncSelectionToView();
    scrollToEntry(static_cast<std::size_t>(target));
    return true;
}

void DockFolderBrowser::scrollToEntry(std::size_t index) {
    if (index >= frames_.size()) return;
    const Rect& frame = frames_[index];
    const int middle = static_cast<int>(frame.origin.y + frame.size.height / 2);
    // The margin is half the height plus 1, which makes up for the rounding. A cell at y 200, 90
    // high, has its middle at 245 and a margin of 46, so 199 to 291 comes into view.
    scroll_->ensureVisible(static_cast<int>(frame.origin.x), middle, 0,
                           static_cast<int>(frame.size.height / 2) + 1);
}

// Has to follow every change of `selection_` made outside `applyItems`. The parent folder is asked
// about too, because renaming or removing an entry needs write permission there.
void DockFolderBrowser::syncSelectionToView() {
    collection_->update();
    updateStatus();
    // What the menus will ask of the selection is learnt now, before they open.
    for (const auto& url : selectedURLs()) {
        mayWrite(url);
        mayWrite(url.parent_path());
    }
}

// Only an entry known to be missing or not answering is ruled out. One not yet looked at counts as
// available, and opening it then shows whether it is there.
bool DockFolderBrowser::entryAvailable(const DockFolderItem& item) const {
    const platform::PathState state = item.knownState();
    return state != platform::PathState::missing && state != platform::PathState::notAnswering;
}

// Answers at once from `writable_` and asks a worker the first time. Storing the provisional
// answer first keeps repeated calls from asking again while the question runs. A path that does
// not answer counts as not writable.
bool DockFolderBrowser::mayWrite(const fs::path& path) const {
    const std::string key = path.string();
    if (const auto found = writable_.find(key); found != writable_.end()) return found->second;
    // Writable until learnt; asked once per reading of the folder.
    writable_.emplace(key, true);
    auto* self = const_cast<DockFolderBrowser*>(this);
    platform::askAboutPath<bool>(
        pathQuestions(), self, platform::joining("writable", key),
        [path] { return ::access(platform::fileCallPath(path), W_OK) == 0; },
        [self, key](bool writable) { self->writable_[key] = writable; },
        [self, key] { self->writable_[key] = false; });
    return true;
}

// The flag is cleared before `updateStatus`, which would otherwise return early and leave the
// refusal standing.
void DockFolderBrowser::endDragStatus() {
    holdsDragRefusal_ = false;
    // The next drag learns its files afresh.
    dragCheck_.reset();
    updateStatus();
}

void DockFolderBrowser::updateStatus() {
    // A drag's refusal is read until the drag leaves.
    if (holdsDragRefusal_) return;
    QString text;
    if (busy_)
        text = QStringLiteral("Working…");
    else if (!items_.empty())
        text = countedText(qsizetype(items_.size()), "item", "items") +
               QStringLiteral(" · %1 selected").arg(selection_.paths.size());
    else
        text = QStringLiteral("Folder is empty");
    setStatusText(text, false);
}

// Opens a folder inside the browser and remembers it for `goBack`. This also works from an app
// stack, whose own entries show again once `locations_` is empty.
void DockFolderBrowser::descend(const fs::path& folder) {
    locations_.push_back(folder);
    selection_ = {};
    ++generation_;
    reload();
}

void DockFolderBrowser::goBack() {
    if (busy_ || locations_.empty()) return;
    locations_.pop_back();
    selection_ = {};
    ++generation_;
    reload();
}

// Opens the selected entries: a single folder inside the browser, anything else through the
// desktop. Every entry is checked before the first is started, so one known to be unavailable
// stops the whole action.
void DockFolderBrowser::openSelection() {
    std::vector<const DockFolderItem*> selected;
    for (const auto& item : items_)
        if (selection_.paths.contains(item.path)) selected.push_back(&item);
    if (selected.empty()) return;
    // What is known of the entries: the main thread never waits on their disk.
    for (const DockFolderItem* item : selected)
        if (item->knownState() == platform::PathState::notAnswering) {
            showFailure(pathNotAnsweringLine(item->name));
            return;
        }
    // Comes after the check for disks that do not answer, because `entryAvailable` is false for
    // those too and they would get the wrong message.
    if (std::any_of(selected.begin(), selected.end(),
                    [this](const DockFolderItem* item) { return !entryAvailable(*item); })) {
        showFailure("A selected item is no longer available. Refresh the folder and try again.");
        return;
    }
    // Only a folder selected alone is entered; among several entries a folder is opened through
    // the desktop like a file.
    if (selected.size() == 1 && selected.front()->kind == DockFolderItemKind::folder) {
        descend(selected.front()->path);
        return;
    }
    std::vector<std::string> failed;
    // A failure is noted and the loop goes on, so one broken entry does not hold back the rest.
    // Without a desktop service every entry ends up in `failed`.
    for (const DockFolderItem* item : selected) {
        try {
            if (!services_.applications)
                throw platform::LaunchError(platform::LaunchError::Code::startFailed, "no desktop");
            // An application's entry starts it; anything else opens with its default application.
            if (item->kind == DockFolderItemKind::application)
                services_.applications->launchFile(item->path);
            else
                services_.applications->open({item->path});
        } catch (const platform::LaunchError&) {
            failed.push_back(item->name);
        }
    }
    if (!failed.empty()) {
        std::string names;
        for (const auto& name : failed) names += (names.empty() ? "" : ", ") + visibleName(name);
        showFailure("Could not open: " + names);
        return;
    }
    // Reached only when every entry was started; descending into a folder or a failure returns
    // earlier.
    onOpen();
}

// Opens the folder shown now, which may be a subfolder of the pinned one. At the top level of an
// app stack there is no folder, and nothing happens.
void DockFolderBrowser::openCurrentFolder() {
    const auto folder = currentFolder();
    if (!folder || !services_.applications) return;
    try {
        services_.applications->open({folder->string()});
    } catch (const platform::LaunchError& error) {
        showFailure(error.what());
    }
}

// Reports a failure in a message box over the browser's window, or not at all when that window is
// hidden. `open` returns at once, so the dock keeps running; the box therefore has to delete
// itself when closed.
void DockFolderBrowser::showFailure(const std::string& message) {
    if (!window()->isVisible()) return;
    auto* box = new QMessageBox(QMessageBox::Warning,
                                rootFolder_ ? QStringLiteral("Folder could not complete the action")
                                            : QStringLiteral("App Stack could not complete the action"),
                                rootFolder_ ? QStringLiteral("Folder could not complete the action")
                                            : QStringLiteral("App Stack could not complete the action"),
                                QMessageBox::Ok, window());
    box->setObjectName("folderBrowser.failure");
    box->setInformativeText(QString::fromStdString(message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

}  // namespace wharfside
