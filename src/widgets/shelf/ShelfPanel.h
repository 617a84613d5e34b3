#pragma once

#include <QListWidget>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/PointerEvents.h"
#include "platform/Uuid.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/stacks/FloatingPanelFrame.h"

class QLabel;
class QMimeData;
class QPushButton;

namespace wharfside {

class DockStateWindow;
class ShelfCellDelegate;
class ShelfDataSource;
namespace platform {
class Applications;
class Pointer;
}  // namespace platform

// The file URLs a drag carries, in order; web links and other addresses are left out.
std::vector<std::filesystem::path> shelfFileURLs(const QMimeData& data);

// Where a drag out offers shelf entries: each under its own name, in a folder of its own inside a
// private (0700) staging folder beside the shelf's store ("ShelfDrag-" and six characters, in the
// folder that holds its "files"), so that two entries of one name never share a path. An entry is
// offered as a second name of its stored file: nothing is copied and no space is taken; a folder is
// made anew around links to its files; a copy is made only where the file system takes no link.
// Prepared on any thread (it blocks on the disk); when it goes on the main thread its folders stay
// a while for the drop target, elsewhere they go at once.
class ShelfDragStaging {
  public:
    struct Staged {
        Uuid item;
        std::filesystem::path path;
    };
    // An entry to offer, as the shelf lists it: its stored file and the name it goes by.
    struct Entry {
        Uuid item;
        std::filesystem::path stored;
        std::string name;
    };
    // The entries of the items, in order; those whose stored name leads nowhere are left out.
    static std::vector<Entry> entriesOf(const ShelfDataSource& source, const std::vector<ShelfItem>& items);

    // Removes the staging folders a run that was cut short left in the shelves below the support
    // folder ("ShelfDrag-" and six characters in a scope's folder); the folders removed. Only at a
    // start, when no drag of this home can be under way.
    static std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& supportDirectory);

    explicit ShelfDragStaging(const std::vector<Entry>& entries);
    ShelfDragStaging(const ShelfDataSource& source, const std::vector<ShelfItem>& items);
    ~ShelfDragStaging();
    ShelfDragStaging(const ShelfDragStaging&) = delete;
    ShelfDragStaging& operator=(const ShelfDragStaging&) = delete;

    // Only the entries that could be offered.
    const std::vector<Staged>& staged() const { return staged_; }
    // One sentence per entry that could not, with the system's reason ("x.pdf: No space left on
    // device").
    const std::vector<std::string>& failures() const { return failures_; }
    static constexpr int kDragThreshold = 4;
    // How long a drop target may go on reading the entries after the drag ended.
    static constexpr int kKeepMilliseconds = 60000;
    // Removes the staging folders still kept for late readers; the program does so when it quits.
    static void removeKept();

  private:
    std::vector<std::filesystem::path> roots_;
    std::vector<Staged> staged_;
    std::vector<std::string> failures_;
};

// The cells of a shelf panel: one per entry, selected by click (a plain click on the only selected
// entry clears the selection, Ctrl adds or removes one); a press moved 4 points drags the selected
// entries' files (or the pressed one's) out, staged on a file reader (the drag begins once they
// are, if the button is still down; what could not be staged is told), and under the Move action a
// drop the target took removes the entries it took.
class ShelfItemGrid final : public QListWidget {
    Q_OBJECT
  public:
    ShelfItemGrid(ShelfDataSource& source, QWidget* parent);
    std::set<Uuid> selectedIDs() const;
    // What a finished drag out does to the shelf: an accepted drop under the Move action removes the
    // staged entries.
    static void finishDragOut(ShelfDataSource& source, const std::vector<ShelfDragStaging::Staged>& staged,
                              Qt::DropAction result);

    static constexpr int kSpinMilliseconds = 100;
    // Starts the spinners' timer when shown with a syncing entry, else stops it.
    void updateSpinning();
    bool isSpinning() const { return spin_.isActive(); }

  signals:
    void itemMenuRequested(const wharfside::Uuid& item, QPoint globalPosition);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void dragOut();
    void beginDrag(const ShelfDragStaging& staging);
    void tellStagingFailures(const ShelfDragStaging& staging);
    bool hasSpinner() const;
    ShelfDataSource& source_;
    ShelfCellDelegate* delegate_;
    QTimer spin_;
    std::optional<QPoint> pressAt_;
    bool dragging_ = false;
    // Counts presses: a staging that ends after its press was released begins no drag.
    std::uint64_t press_ = 0;
};

// The content of the shelf panel: header, the entries or the empty state, and the footer; takes
// dropped files as copies (the shelf moves them itself when its action is Move). Main thread.
class ShelfPanelView final : public QWidget {
    Q_OBJECT
  public:
    ShelfPanelView(ShelfDataSource& source, ShelfKind kind, double arrowOffset,
                   platform::Applications* applications, QWidget* parent = nullptr);

    ShelfDataSource& dataSource() const { return source_; }
    QListWidget* grid() const;
    QPushButton* clearButton() const { return clear_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QLabel* emptyLabel() const { return empty_; }
    QWidget* emptyState() const { return emptyState_; }
    // The card and its nub; the window's shape where nothing blends with the desktop.
    QPainterPath outline() const;
    // With a compositing manager the card is translucent; without one it is drawn opaque.
    void setComposited(bool composited);
    bool isComposited() const { return composited_; }

    // The entries of an entry's context menu (titles; the menu runs them).
    struct Entry {
        std::string title;
        std::function<void()> action;
    };
    std::vector<Entry> itemMenu(const Uuid& item);
    void confirmRemove(const std::vector<ShelfItem>& items);
    void confirmClearAll();
    // Copies the selected entries' files into a chosen folder, never over what is there.
    void copySelectedItems();
    // Copies into the folder on a file reader; what did not arrive is told in one alert, "Cannot
    // Copy Here", with why for each. `done` follows on the main thread with how many arrived.
    void copyItemsTo(const std::vector<ShelfItem>& items, const std::filesystem::path& folder,
                     std::function<void(int)> done = {});
    void toggleSelectAll();
    std::vector<ShelfItem> selectedItems() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void reload();
    // The entry's picture, once a worker has read it, on its cell of the moment.
    void showIcon(const Uuid& item, const QImage& icon);
    void updateFooter();

    ShelfDataSource& source_;
    ShelfKind kind_;
    double arrowOffset_;
    platform::Applications* applications_;
    bool isDropTargeted_ = false;
    bool composited_ = true;
    QLabel* count_;
    QWidget* emptyState_;
    QLabel* empty_;
    ShelfItemGrid* grid_;
    QPushButton* clear_;
    QPushButton* copy_;
    QPushButton* selectAll_;
};

// The one shelf panel of the process, 280 x 330 beside the dock it was opened from, kept above the
// other windows and never taking the focus. While shown it follows the desktop's movements and
// presses over other programs' windows and closes when the pointer stayed away from the panel and
// its dock for half a second; where the desktop reports neither, it checks the pointer every half
// second.
class ShelfPanelController final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 330;
    static constexpr int kPollMilliseconds = 500;

    static ShelfPanelController& shared();

    struct Anchor {
        Point location;
        // The dock's window and its frame; none without one.
        std::weak_ptr<DockStateWindow> window;
        bool vertical = false;
        const platform::Pointer* pointer = nullptr;
        platform::Applications* applications = nullptr;
    };
    void show(ShelfDataSource& source, ShelfKind kind, const Anchor& anchor);
    void toggle(ShelfDataSource& source, ShelfKind kind, const Anchor& anchor);
    void close();
    bool isVisible() const { return isVisible_; }
    // Whether the panel shows beside this dock window.
    bool isAnchored(const DockStateWindow* window) const;
    QWidget* panel() const { return panel_; }
    ShelfPanelView* view() const { return view_; }
    // Whether the panel was last shown translucent.
    bool isComposited() const { return composited_; }
    // Whether a point (desktop, y up) keeps the panel open: within 20 of it, 10 of its dock, or
    // between the two.
    bool containsKeepOpenPoint(Point point) const;
    // The check's step: a pointer outside closes the panel if it is still outside half a second later.
    void checkPointer();
    // Whether the panel checks the pointer every half second (the desktop reports no movements).
    bool isPolling() const { return poll_.isActive(); }

  private:
    Point pointerLocation() const;
    void watchPointer();
    // A movement or a press the desktop reported, over another program's window.
    void pointerReported(Point location);
    QPointer<QWidget> panel_;
    QPointer<ShelfPanelView> view_;
    bool isVisible_ = false;
    std::weak_ptr<DockStateWindow> window_;
    std::optional<Rect> windowFrame_;
    const platform::Pointer* pointer_ = nullptr;
    QTimer poll_;
    QTimer recheck_;
    platform::PointerEvents::Subscription movements_;
    platform::PointerEvents::Subscription presses_;
    bool closePending_ = false;
    bool composited_ = false;
};

}  // namespace wharfside
