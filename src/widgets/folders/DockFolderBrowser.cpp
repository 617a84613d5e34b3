#include "widgets/folders/DockFolderBrowser.h"

#include <unistd.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QThreadPool>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/Applications.h"
#include "platform/Clock.h"
#include "platform/FileIcons.h"
#include "widgets/folders/DockFolderListing.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

constexpr int kRefreshMilliseconds = 2000;

bool pathIsWritable(const fs::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

QRectF toQRectF(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// A name in at most `lines` lines of the width, the last one elided.
void drawWrappedName(QPainter& painter, const QRectF& box, const QString& text, int lines,
                     Qt::Alignment align) {
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = box.top();
    for (int line = 0; line < lines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid()) break;
        next.setLineWidth(box.width());
        if (line == lines - 1 && next.textStart() + next.textLength() < text.size()) {
            const QString rest = metrics.elidedText(text.mid(next.textStart()), Qt::ElideRight, box.width());
            painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), static_cast<int>(align),
                             rest);
            layout.endLayout();
            return;
        }
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), static_cast<int>(align),
                         text.mid(next.textStart(), next.textLength()));
        y += metrics.height();
    }
    layout.endLayout();
}

}  // namespace

// The cells: drawn from the browser's entries and frames; mouse and keys go to the browser.
class DockFolderCollection final : public QWidget {
  public:
    explicit DockFolderCollection(DockFolderBrowser& browser) : QWidget(nullptr), browser_(&browser) {
        setObjectName("folderBrowser.collection");
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName("Folder contents");
        setMouseTracking(false);
        setAcceptDrops(true);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont small = font();
        small.setPointSizeF(std::max(small.pointSizeF() - 1, 7.0));
        painter.setFont(small);
        const auto& items = browser_->items();
        const auto& frames = browser_->cellFrames();
        const auto& selected = browser_->selection().paths;
        const bool pinned = browser_->rootFolder().has_value();
        const auto& settings = browser_->folderSettings();
        const bool row = pinned && settings.layout != FolderBrowserSettings::Layout::grid;
        const bool names = !pinned || row || settings.showNames;
        const double icon = pinned ? settings.clampedIconSize() : 0;
        for (std::size_t i = 0; i < items.size() && i < frames.size(); ++i) {
            const QRectF cell = toQRectF(frames[i]);
            if (!cell.intersects(QRectF(event->rect()))) continue;
            const bool isSelected = selected.contains(items[i].path);
            if (isSelected) {
                QPainterPath path;
                path.addRoundedRect(cell, 7, 7);
                painter.fillPath(path, palette().color(QPalette::Highlight));
            }
            if (static_cast<std::ptrdiff_t>(i) == dropHighlight_) {
                painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
                painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
            }
            QRectF iconBox;
            QRectF nameBox;
            if (!pinned) {
                // The app stack's tile: a proportional icon over a two-line name.
                const double side = std::max(std::min(cell.width() * 0.55, cell.height() - 48), 1.0);
                iconBox = QRectF(cell.center().x() - side / 2, cell.top() + 7, side, side);
                nameBox = QRectF(cell.left() + 3, iconBox.bottom() + 5, cell.width() - 6,
                                 cell.bottom() - 4 - iconBox.bottom() - 5);
            } else if (row) {
                iconBox = QRectF(cell.left() + 8, cell.center().y() - icon / 2, icon, icon);
                nameBox = QRectF(iconBox.right() + 10, cell.top(), cell.right() - 8 - iconBox.right() - 10,
                                 cell.height());
            } else {
                iconBox = QRectF(cell.center().x() - icon / 2, cell.top() + 7, icon, icon);
                nameBox = QRectF(cell.left() + 3, iconBox.bottom() + 5, cell.width() - 6,
                                 cell.bottom() - iconBox.bottom() - 5);
            }
            painter.setOpacity(browser_->entryExists(i) ? 1.0 : 0.4);
            const QImage image = browser_->iconOf(items[i]);
            if (!image.isNull()) painter.drawImage(iconBox, image);
            painter.setOpacity(1.0);
            if (!names) continue;
            painter.setPen(palette().color(isSelected ? QPalette::HighlightedText : QPalette::Text));
            const QString name = QString::fromStdString(items[i].name);
            if (row) {
                const QString elided = QFontMetricsF(small).elidedText(name, Qt::ElideRight, nameBox.width());
                painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, elided);
            } else {
                drawWrappedName(painter, nameBox, name, 2, Qt::AlignHCenter);
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton) return;
        doubleClick_ = false;
        pressIndex_ = browser_->indexAt(event->position());
        pressPoint_ = event->position().toPoint();
        browser_->pressAt(pressIndex_, event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || pressIndex_ < 0) return;
        if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        const auto index = static_cast<std::size_t>(std::exchange(pressIndex_, -1));
        const auto urls = browser_->dragURLs(index);
        if (urls.empty()) return;
        QList<QUrl> list;
        for (const auto& url : urls)
            list.push_back(QUrl::fromLocalFile(QString::fromStdString(url.string())));
        auto* data = new QMimeData;
        data->setUrls(list);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const QImage icon = browser_->iconOf(browser_->items()[index]);
        if (!icon.isNull()) drag->setPixmap(QPixmap::fromImage(icon));
        browser_->dragStarted();
        doubleClick_ = false;
        // Inside this program an app stack's entries may move; anywhere else, and from a pinned
        // folder, they are copies.
        drag->exec(browser_->rootFolder() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        browser_->pressAt(browser_->indexAt(event->position()), event->modifiers());
        doubleClick_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const auto index = browser_->indexAt(event->position());
        if (index >= 0)
            browser_->handleClick(static_cast<std::size_t>(index), event->modifiers(), doubleClick_);
        doubleClick_ = false;
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!event->mimeData() || !event->mimeData()->hasUrls()) return event->ignore();
        answerDrag(event);
        // Files that cannot land here now may land on a folder further on: the moves keep coming.
        if (!event->isAccepted()) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override { answerDrag(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        highlightDrop(-1);
        browser_->updateStatus();
    }
    void dropEvent(QDropEvent* event) override {
        highlightDrop(-1);
        const auto urls = droppedURLs(event->mimeData());
        const auto position = browser_->dropPositionAt(event->position());
        const bool fromHere = event->source() == this;
        const bool taken =
            browser_->validateDrop(urls, position, fromHere, event->possibleActions(), event->modifiers()) !=
                Qt::IgnoreAction &&
            browser_->acceptDrop(urls, position, fromHere, event->possibleActions(), event->modifiers());
        if (!taken) {
            event->ignore();
            return;
        }
        // The source is told of a copy even when the files moved, so it never deletes them itself.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        browser_->prepareContextSelection(browser_->indexAt(event->pos()));
        QMenu* menu = browser_->makeActionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (browser_->handleKey(event->key(), event->modifiers(), event->text())) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto index = browser_->indexAt(help->pos());
            if (index >= 0)
                QToolTip::showText(
                    help->globalPos(),
                    QString::fromStdString(browser_->items()[static_cast<std::size_t>(index)].path), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

  private:
    static std::vector<fs::path> droppedURLs(const QMimeData* data) {
        std::vector<fs::path> urls;
        if (!data) return urls;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) urls.emplace_back(url.toLocalFile().toStdString());
        return urls;
    }
    void answerDrag(QDragMoveEvent* event) {
        const auto urls = droppedURLs(event->mimeData());
        const auto position = browser_->dropPositionAt(event->position());
        const Qt::DropAction action = browser_->validateDrop(urls, position, event->source() == this,
                                                             event->possibleActions(), event->modifiers());
        // The folder that would take the files is outlined.
        const bool intoEntry = action != Qt::IgnoreAction && position.onEntry &&
                               browser_->items()[position.index].kind == DockFolderItemKind::folder;
        highlightDrop(intoEntry ? static_cast<std::ptrdiff_t>(position.index) : -1);
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
        event->accept();
    }

    void highlightDrop(std::ptrdiff_t index) {
        if (index == dropHighlight_) return;
        dropHighlight_ = index;
        update();
    }

    DockFolderBrowser* browser_;
    bool doubleClick_ = false;
    std::ptrdiff_t pressIndex_ = -1;
    std::ptrdiff_t dropHighlight_ = -1;
    QPoint pressPoint_;
};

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

    collection_ = new DockFolderCollection(*this);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("folderBrowser.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(collection_);
    scroll_->viewport()->installEventFilter(this);
    setFocusProxy(collection_);

    statusLabel_ = new QLabel;
    statusLabel_->setObjectName("folderBrowser.status");
    // A long message is cut at its end, never widening the panel.
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel_->setForegroundRole(QPalette::PlaceholderText);
    QFont small = statusLabel_->font();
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

void DockFolderBrowser::update(const DockFolderConfiguration& configuration,
                               const std::optional<fs::path>& rootFolder,
                               const FolderBrowserSettings& settings) {
    if (configuration == configuration_ && !items_.empty() && rootFolder == rootFolder_ &&
        settings == folderSettings_)
        return;
    if (configuration.id != configuration_.id || rootFolder != rootFolder_) {
        locations_.clear();
        selection_ = {};
    }
    const bool settingsChanged = settings != folderSettings_;
    ++generation_;
    rootFolder_ = rootFolder;
    folderSettings_ = settings;
    filesButton_->setVisible(rootFolder_.has_value());
    configuration_ = configuration;
    if (settingsChanged) icons_.clear();
    relayout();
    reload();
}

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
    loading_ = true;
    const bool pinned = rootFolder_.has_value();
    const FolderBrowserSettings settings = folderSettings_;
    const Date now = platform::Clock::system().now();
    QThreadPool::globalInstance()->start([guard = QPointer<DockFolderBrowser>(this), folder = *folder, pinned,
                                          settings, token, now]() mutable {
        auto listing = listDockFolder(folder, pinned, settings, now);
        QMetaObject::invokeMethod(
            qApp,
            [guard = std::move(guard), folder, token, listing = std::move(listing)]() mutable {
                if (guard) guard->finishLoad(folder, token, std::move(listing));
            },
            Qt::QueuedConnection);
    });
}

void DockFolderBrowser::finishLoad(const fs::path& folder, std::uint64_t token, DockFolderListing listing) {
    loading_ = false;
    if (token != generation_ || currentFolder() != folder) {
        reload();
        return;
    }
    if (listing.error) {
        applyItems({});
        const QString text = QString::fromStdString("Cannot read folder: " + *listing.error);
        setStatusText(text, true);
        return;
    }
    applyItems(std::move(listing.items), std::move(listing.modified));
    // What the folder said while it was read.
    readChanges();
}

void DockFolderBrowser::applyItems(std::vector<DockFolderItem> items,
                                   std::vector<std::optional<Date>> modified) {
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
    std::erase_if(selection_.paths, [&](const std::string& path) { return !listed(path); });
    if (selection_.anchor && !listed(*selection_.anchor)) selection_.anchor.reset();
    if (selection_.focus && !listed(*selection_.focus))
        selection_.focus = selection_.paths.empty() ? std::nullopt : std::optional(*selection_.paths.begin());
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

bool DockFolderBrowser::refreshPresence() {
    std::vector<bool> present(items_.size(), true);
    // A folder's entries were there when it was read, and the folder says when one goes: only an app
    // stack's own entries are looked for.
    if (!currentFolder())
        for (std::size_t i = 0; i < items_.size(); ++i) present[i] = items_[i].exists();
    return std::exchange(present_, std::move(present)) != present_;
}

void DockFolderBrowser::setStatusText(const QString& text, bool asToolTip) {
    statusText_ = text;
    statusLabel_->setToolTip(asToolTip ? text : QString());
    const int width = std::max(statusLabel_->width(), 40);
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

void DockFolderBrowser::setPathText(const QString& text) {
    pathText_ = text;
    pathLabel_->setToolTip(text);
    const int width = std::max(pathLabel_->width(), 40);
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, width));
}

void DockFolderBrowser::relayout() {
    const double width = scroll_->viewport()->width();
    itemSize_ = rootFolder_ ? pinnedFolderItemSize(folderSettings_, width)
                            : appStackItemSize(configuration_, width, height());
    frames_ = folderBrowserCellFrames(items_.size(), itemSize_.size, width, itemSize_.fan);
    const double bottom = frames_.empty() ? 0 : frames_.back().origin.y + frames_.back().size.height;
    collection_->setMinimumHeight(static_cast<int>(std::ceil(bottom + kFolderBrowserInset)));
    collection_->update();
}

bool DockFolderBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        relayout();
        setPathText(pathText_);
        setStatusText(statusText_, !statusLabel_->toolTip().isEmpty());
    }
    return QWidget::eventFilter(watched, event);
}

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

void DockFolderBrowser::hideEvent(QHideEvent* event) {
    refresh_.stop();
    watch_.stop();
    QWidget::hideEvent(event);
}

std::optional<fs::path> DockFolderBrowser::currentFolder() const {
    if (!locations_.empty()) return locations_.back();
    return rootFolder_;
}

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

std::ptrdiff_t DockFolderBrowser::indexAt(QPointF point) const {
    for (std::size_t i = 0; i < frames_.size() && i < items_.size(); ++i)
        if (toQRectF(frames_[i]).contains(point)) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

QImage DockFolderBrowser::iconOf(const DockFolderItem& item) const {
    auto found = icons_.find(item.path);
    if (found != icons_.end()) return found->second;
    const double side =
        rootFolder_ ? folderSettings_.clampedIconSize() : std::max(itemSize_.size.width * 0.55, 16.0);
    const double ratio = devicePixelRatioF();
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    const auto fitted = [pixels](const QImage& image) {
        return image.isNull() ? image
                              : image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    // A plain picture until a worker has read what the entry's own is made of: an entry's file is
    // never touched here, where a pipe or a hung disk would stop every dock.
    const QImage placeholder = fitted(platform::genericFileIcon(item.kind == DockFolderItemKind::folder));
    icons_.emplace(item.path, placeholder);
    auto* self = const_cast<DockFolderBrowser*>(this);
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
    return icons_.at(item.path);
}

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
    selection_ = *std::exchange(pointerSelection_, std::nullopt);
    std::vector<std::string> paths;
    paths.reserve(items_.size());
    for (const auto& item : items_) paths.push_back(item.path);
    const std::string& path = items_[index].path;
    selection_.select(path, paths, (modifiers & Qt::ControlModifier) != 0,
                      (modifiers & Qt::ShiftModifier) != 0);
    if (doubleClick) selection_ = {{path}, path, path};
    syncSelectionToView();
    if (doubleClick) openSelection();
}

void DockFolderBrowser::prepareContextSelection(std::ptrdiff_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    const std::string& path = items_[static_cast<std::size_t>(index)].path;
    if (selection_.paths.contains(path)) return;
    selection_ = {{path}, path, path};
    syncSelectionToView();
}

bool DockFolderBrowser::handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (busy_) return false;
    const bool control = modifiers & Qt::ControlModifier;
    if (control) {
        static const std::pair<int, const char*> shortcuts[] = {
            {Qt::Key_A, "selectAll"}, {Qt::Key_C, "copy"}, {Qt::Key_X, "cut"},      {Qt::Key_V, "paste"},
            {Qt::Key_O, "open"},      {Qt::Key_I, "info"}, {Qt::Key_D, "duplicate"}};
        (void)text;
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
    scroll_->ensureVisible(static_cast<int>(frame.origin.x), middle, 0,
                           static_cast<int>(frame.size.height / 2) + 1);
}

std::vector<DockFolderMenuEntry> DockFolderBrowser::actionsMenuEntries() const {
    const auto selected = selectedURLs();
    const bool available = !selected.empty() && std::all_of(selected.begin(), selected.end(),
                                                            [](const fs::path& p) { return itemExists(p); });
    const bool modifiable = available && std::all_of(selected.begin(), selected.end(), [](const fs::path& p) {
                                return pathIsWritable(p.parent_path());
                            });
    const bool allFiles = std::all_of(items_.begin(), items_.end(), [&](const DockFolderItem& item) {
        return !selection_.paths.contains(item.path) || item.kind == DockFolderItemKind::file;
    });
    const bool allWritable =
        std::all_of(selected.begin(), selected.end(), [](const fs::path& p) { return pathIsWritable(p); });
    const bool topLevel = !currentFolder();
    const auto own = [](const std::string& action) {
        return action == "open" || action == "selectAll" || action == "refresh";
    };
    std::vector<DockFolderMenuEntry> entries;
    const auto add = [&](const char* title, const char* action, const char* shortcut, bool rule) {
        const bool served = own(action) || (services_.dispatcher && services_.dispatcher->handles(action));
        entries.push_back({title, action, shortcut, rule && served && !busy_});
    };
    const auto separator = [&] { entries.push_back({}); };
    add("Open", "open", "Ctrl+O", available);
    add("Open With…", "openWith", "", available && allFiles);
    add("Show in Files", "reveal", "", available);
    add("Properties", "info", "Ctrl+I", available);
    add("Preview", "preview", "Space", available);
    add("Share…", "share", "", available);
    separator();
    add("Copy", "copy", "Ctrl+C", available);
    add("Cut", "cut", "Ctrl+X", modifiable);
    add("Paste", "paste", "Ctrl+V", canPaste());
    add("Copy Path", "path", "", !selected.empty());
    separator();
    add("Rename…", "rename", "", selected.size() == 1 && modifiable);
    add("Duplicate", "duplicate", "Ctrl+D", modifiable);
    add("Compress", "compress", "", modifiable);
    add("Tags…", "tags", "", available && allWritable);
    add("Move to Trash", "trash", "Ctrl+Delete", modifiable);
    if (topLevel) {
        separator();
        add("Remove from App Stack", "remove", "", !selected.empty());
    }
    separator();
    add("Select All", "selectAll", "Ctrl+A", !items_.empty());
    add("Refresh", "refresh", "", true);
    return entries;
}

QMenu* DockFolderBrowser::makeActionsMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("folderBrowser.actionsMenu");
    fillActionsMenu(*menu);
    return menu;
}

QMenu* DockFolderBrowser::makeShareMenu(QWidget* parent) {
    auto* menu = new QMenu("Share", parent);
    menu->setObjectName("folderBrowser.shareMenu");
    QAction* email = menu->addAction(QIcon::fromTheme("mail-message-new"), "Email");
    email->setObjectName("folderBrowser.action.shareEmail");
    email->setEnabled(!busy_ && services_.dispatcher && services_.dispatcher->handles("shareEmail"));
    connect(email, &QAction::triggered, this, [this] { perform("shareEmail"); });
    return menu;
}

void DockFolderBrowser::fillActionsMenu(QMenu& menu) {
    menu.clear();
    qDeleteAll(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    for (const auto& entry : actionsMenuEntries()) {
        if (entry.title.empty()) {
            menu.addSeparator();
            continue;
        }
        if (entry.action == "share" && entry.enabled) {
            // Sharing is a choice of ways, under the entry itself.
            QMenu* share = makeShareMenu(&menu);
            share->menuAction()->setObjectName("folderBrowser.action.share");
            menu.addMenu(share);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(entry.title));
        action->setObjectName(QString::fromStdString("folderBrowser.action." + entry.action));
        action->setEnabled(entry.enabled);
        action->setData(QString::fromStdString(entry.action));
        // The key is shown only: the browser's own key handling runs it.
        if (!entry.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this, [this, entry] { runAction(entry); });
    }
}

void DockFolderBrowser::runAction(const DockFolderMenuEntry& entry) {
    if (entry.enabled && !entry.action.empty()) perform(entry.action);
}

void DockFolderBrowser::perform(const std::string& action) {
    if (action == "selectAll") {
        DockFolderSelection all;
        for (const auto& item : items_) all.paths.insert(item.path);
        if (!items_.empty()) {
            all.anchor = items_.front().path;
            all.focus = items_.back().path;
        }
        setSelection(std::move(all));
    } else if (action == "refresh") {
        reload();
    } else if (action == "open") {
        openSelection();
    } else if (services_.dispatcher && services_.dispatcher->handles(action)) {
        services_.dispatcher->perform(*this, action);
    }
}

void DockFolderBrowser::syncSelectionToView() {
    collection_->update();
    updateStatus();
}

void DockFolderBrowser::updateStatus() {
    QString text;
    if (busy_)
        text = QStringLiteral("Working…");
    else if (!items_.empty())
        text = QStringLiteral("%1 items · %2 selected").arg(items_.size()).arg(selection_.paths.size());
    else
        text = QStringLiteral("Folder is empty");
    setStatusText(text, false);
}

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

void DockFolderBrowser::openSelection() {
    std::vector<const DockFolderItem*> selected;
    for (const auto& item : items_)
        if (selection_.paths.contains(item.path)) selected.push_back(&item);
    if (selected.empty()) return;
    if (std::any_of(selected.begin(), selected.end(),
                    [](const DockFolderItem* item) { return !item->exists(); })) {
        showFailure("A selected item is no longer available. Refresh the folder and try again.");
        return;
    }
    if (selected.size() == 1 && selected.front()->kind == DockFolderItemKind::folder) {
        descend(selected.front()->path);
        return;
    }
    std::vector<std::string> failed;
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
        for (const auto& name : failed) names += (names.empty() ? "" : ", ") + name;
        showFailure("Could not open: " + names);
        return;
    }
    onOpen();
}

bool DockFolderBrowser::canPaste() const {
    if (!services_.clipboard || services_.clipboard->readURLs().urls.empty()) return false;
    const auto folder = currentFolder();
    return !folder || pathIsWritable(*folder);
}

void DockFolderBrowser::openCurrentFolder() {
    const auto folder = currentFolder();
    if (!folder || !services_.applications) return;
    try {
        services_.applications->open({folder->string()});
    } catch (const platform::LaunchError& error) {
        showFailure(error.what());
    }
}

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
