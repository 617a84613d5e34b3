/*
 * Draws the cells of the folder browser and turns mouse, keyboard and drag events into calls on
 * DockFolderBrowser, which holds the items, their frames and the selection. Items and frames share
 * one index, and -1 stands for no cell. A press goes to pressAt; after it, either a long enough
 * move starts a drag or the release goes to handleClick. For files dragged in, entering and moving
 * both ask validateDrop through answerDrag, and the drop asks once more before acceptDrop runs.
 * The widget itself remembers only the press, the double click and the outlined cell.
 */
#include "widgets/folders/DockFolderCollection.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/VisibleName.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/folders/DockFolderListing.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

QRectF toQRectF(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// A name in at most `lines` lines of the width, the last one elided.
void drawWrappedName(QPainter& painter, const QRectF& box, const QString& text, int lines,
                     Qt::Alignment align) {
    // The layout is used only to find where lines break; each line is then drawn by the painter at
    // a height stepped by the font's own line height.
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    QTextOption option(align);
    // Breaks fall between words where possible, but a long name without spaces is broken inside
    // rather than running out of the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = box.top();
    for (int line = 0; line < lines; ++line) {
        QTextLine next = layout.createLine();
        // The text is used up, so a short name takes fewer lines than allowed.
        if (!next.isValid()) break;
        next.setLineWidth(box.width());
        // On the last allowed line with text left over, everything from this line's start is
        // elided to the width. With two lines of ten characters and a name of thirty, the second
        // starts at 10 and ends at 20, short of 30, so characters 10 to 29 are elided together.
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

// Keeps a plain pointer to the browser and no copy of its items, so the browser must outlive the
// widget's use, and a change of items or selection shows at the next repaint.
class DockFolderCollection final : public QWidget {
  public:
    explicit DockFolderCollection(DockFolderBrowser& browser) : QWidget(nullptr), browser_(&browser) {
        setObjectName("folderBrowser.collection");
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName("Folder contents");
        // Move events are wanted only while a button is held, for starting a drag.
        setMouseTracking(false);
        setAcceptDrops(true);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont small = font();
        // One point smaller than the widget's font but never below 7: 9 becomes 8, and 7 stays 7.
        // A font sized in pixels reports -1 and so gets 7 as well.
        small.setPointSizeF(std::max(small.pointSizeF() - 1, 7.0));
        painter.setFont(small);
        const auto& items = browser_->items();
        const auto& frames = browser_->cellFrames();
        const auto& selected = browser_->selection().paths;
        const bool pinned = browser_->rootFolder().has_value();
        const auto& settings = browser_->folderSettings();
        // Any layout of a pinned folder other than the grid is drawn as rows. Names can be
        // switched off only in that grid; rows and app stacks show them regardless.
        const bool row = pinned && settings.layout != FolderBrowserSettings::Layout::grid;
        const bool names = !pinned || row || settings.showNames;
        const double icon = pinned ? settings.clampedIconSize() : 0;
        // Bounded by both lists, so an item that has no frame yet is not drawn.
        for (std::size_t i = 0; i < items.size() && i < frames.size(); ++i) {
            const QRectF cell = toQRectF(frames[i]);
            // Only cells touching the area to be repainted are drawn, which also spares asking for
            // the icons of the others.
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
                // In a cell of 100 by 110 the side is the smaller of 55 and 62. The icon then runs
                // from 7 to 62 and the name from 67 to 106, 4 above the bottom edge.
                iconBox = QRectF(cell.center().x() - side / 2, cell.top() + 7, side, side);
                nameBox = QRectF(cell.left() + 3, iconBox.bottom() + 5, cell.width() - 6,
                                 cell.bottom() - 4 - iconBox.bottom() - 5);
            } else if (row) {
                // In a row 300 wide with an icon of 24, the icon runs from 8 to 32 and the name
                // from 42 to 292, leaving 8 free at the right.
                iconBox = QRectF(cell.left() + 8, cell.center().y() - icon / 2, icon, icon);
                nameBox = QRectF(iconBox.right() + 10, cell.top(), cell.right() - 8 - iconBox.right() - 10,
                                 cell.height());
            } else {
                iconBox = QRectF(cell.center().x() - icon / 2, cell.top() + 7, icon, icon);
                nameBox = QRectF(cell.left() + 3, iconBox.bottom() + 5, cell.width() - 6,
                                 cell.bottom() - iconBox.bottom() - 5);
            }
            // An entry that no longer exists has a faded icon. Opacity is set back before the
            // name, which stays fully readable.
            painter.setOpacity(browser_->entryExists(i) ? 1.0 : 0.4);
            const QImage image = browser_->iconOf(items[i]);
            if (!image.isNull()) painter.drawImage(iconBox, image);
            painter.setOpacity(1.0);
            if (!names) continue;
            painter.setPen(palette().color(isSelected ? QPalette::HighlightedText : QPalette::Text));
            const QString name = QString::fromStdString(visibleName(items[i].name));
            if (row) {
                const QString elided = QFontMetricsF(small).elidedText(name, Qt::ElideRight, nameBox.width());
                painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, elided);
            } else {
                drawWrappedName(painter, nameBox, name, 2, Qt::AlignHCenter);
            }
        }
    }

    // Any button takes the keyboard focus, but only the left one begins a click or a drag.
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton) return;
        doubleClick_ = false;
        pressIndex_ = browser_->indexAt(event->position());
        pressPoint_ = event->position().toPoint();
        browser_->pressAt(pressIndex_, event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A negative index means that the press was on empty space or that its drag has already
        // started.
        if (!(event->buttons() & Qt::LeftButton) || pressIndex_ < 0) return;
        // Below the platform's drag distance the movement still counts as part of a click.
        if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Clearing the index here makes one press start at most one drag, however many moves
        // follow.
        const auto index = static_cast<std::size_t>(std::exchange(pressIndex_, -1));
        const auto urls = browser_->dragURLs(index);
        // Nothing can be carried, for example while a file operation runs or when the pressed
        // entry is unavailable.
        if (urls.empty()) return;
        QList<QUrl> list;
        for (const auto& url : urls) list.push_back(platform::fileURL(url));
        auto* data = new QMimeData;
        data->setUrls(list);
        // Naming this widget as the source is what lets a drop back onto it be recognised as
        // coming from here. The drag takes over the MIME data.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const QImage icon = browser_->iconOf(browser_->items()[index]);
        if (!icon.isNull()) drag->setPixmap(QPixmap::fromImage(icon));
        // Must come before exec(), which does not return until the drag is over.
        browser_->dragStarted();
        doubleClick_ = false;
        // Inside this program an app stack's entries may move; anywhere else, and from a pinned
        // folder, they are copies.
        drag->exec(browser_->rootFolder() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    // Qt sends this event in place of the second press, so the press is reported here. The click
    // itself waits for the release that follows, which reads the flag.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        browser_->pressAt(browser_->indexAt(event->position()), event->modifiers());
        doubleClick_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // The click counts for the cell under the pointer at release, and a release on empty space
        // clicks nothing.
        const auto index = browser_->indexAt(event->position());
        if (index >= 0)
            browser_->handleClick(static_cast<std::size_t>(index), event->modifiers(), doubleClick_);
        doubleClick_ = false;
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Without URLs the drag is refused on entry, so no move or drop events follow for it.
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
        browser_->endDragStatus();
    }
    void dropEvent(QDropEvent* event) override {
        // The outline is cleared first, so it is gone whether or not the drop is taken.
        highlightDrop(-1);
        const auto urls = droppedURLs(event->mimeData());
        const auto position = browser_->dropPositionAt(event->position());
        const bool fromHere = event->source() == this;
        // Checked again at the drop's own position and modifiers, which may differ from the last
        // move. acceptDrop runs only if that check allows something.
        const bool taken =
            browser_->validateDrop(urls, position, fromHere, event->possibleActions(), event->modifiers()) !=
                Qt::IgnoreAction &&
            browser_->acceptDrop(urls, position, fromHere, event->possibleActions(), event->modifiers());
        // The source is told of a copy even when the files moved, so it never deletes them itself.
        platform::answerFileDrop(*event, taken);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The selection has to be settled before the menu is built, because its entries are
        // enabled according to what is selected.
        browser_->prepareContextSelection(browser_->indexAt(event->pos()));
        QMenu* menu = browser_->makeActionsMenu(this);
        // popup() returns at once, so the menu has to delete itself when it closes; otherwise one
        // would pile up under this widget for each right click.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (browser_->handleKey(event->key(), event->modifiers(), event->text())) {
            event->accept();
            return;
        }
        // Keys the browser does not use go to the base class, which lets them pass on to the
        // parent widget.
        QWidget::keyPressEvent(event);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto index = browser_->indexAt(help->pos());
            if (index >= 0)
                // A path from the disk: its line breaks and direction marks show as escapes.
                QToolTip::showText(help->globalPos(),
                                   QString::fromStdString(
                                       visibleName(browser_->items()[static_cast<std::size_t>(index)].path)),
                                   this);
            else
                QToolTip::hideText();
            // Reported as handled even over empty space, where any tooltip still showing is
            // hidden.
            return true;
        }
        return QWidget::event(event);
    }

  private:
    static std::vector<fs::path> droppedURLs(const QMimeData* data) {
        std::vector<fs::path> urls;
        if (!data) return urls;
        // URLs that do not name a local file are skipped, so a mixed drop keeps just its local
        // files.
        for (const QUrl& url : data->urls())
            if (auto path = platform::localFilePath(url)) urls.push_back(std::move(*path));
        return urls;
    }
    // Shared by entering and moving, since Qt's drag enter event is a kind of drag move event.
    void answerDrag(QDragMoveEvent* event) {
        const auto urls = droppedURLs(event->mimeData());
        const auto position = browser_->dropPositionAt(event->position());
        const Qt::DropAction action = browser_->validateDrop(urls, position, event->source() == this,
                                                             event->possibleActions(), event->modifiers());
        // The folder that would take the files is outlined.
        const bool intoEntry = action != Qt::IgnoreAction && position.onEntry &&
                               browser_->items()[position.index].kind == DockFolderItemKind::folder;
        // onEntry is tested before the item is looked up, because the position after the last cell
        // has an index one past the end. A drop onto a file's cell goes to the current folder, so
        // that cell gets no outline.
        highlightDrop(intoEntry ? static_cast<std::ptrdiff_t>(position.index) : -1);
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
        event->accept();
    }

    void highlightDrop(std::ptrdiff_t index) {
        // Drag moves come in quick succession, so a repaint is asked for only when the outlined
        // cell changes.
        if (index == dropHighlight_) return;
        dropHighlight_ = index;
        update();
    }

    DockFolderBrowser* browser_;
    // Set by a double click, read by the release after it and then cleared; a new press or a
    // started drag clears it too.
    bool doubleClick_ = false;
    // The cell of the last left press, until a drag uses it up; -1 when there is none.
    std::ptrdiff_t pressIndex_ = -1;
    // The cell outlined as the drop target, compared with each index while painting; -1 outlines
    // nothing.
    std::ptrdiff_t dropHighlight_ = -1;
    // Where the left button went down, in widget coordinates; the drag distance is measured from
    // here.
    QPoint pressPoint_;
};

}  // namespace

// The widget comes back without a parent, so the caller must give it one or delete it.
QWidget* makeDockFolderCollection(DockFolderBrowser& browser) {
    return new DockFolderCollection(browser);
}

}  // namespace wharfside
