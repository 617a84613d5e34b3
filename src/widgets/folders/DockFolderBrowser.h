#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/FolderBrowserSettings.h"
#include "platform/Date.h"
#include "widgets/folders/DockFolderListing.h"
#include "widgets/folders/DockFolderWatch.h"
#include "widgets/folders/FolderBrowserLayout.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/DockFolderFileOperations.h"
#include "widgets/stacks/DockFolderSelection.h"

class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace wharfside {

namespace platform {
class Applications;
}

class DockFolderBrowser;
class DockFolderClipboard;

// The actions of the browser beyond opening, selecting everything and refreshing: file operations,
// the clipboard, sharing and the rest. An entry whose action no dispatcher handles stays disabled.
class DockFolderBrowserDispatcher {
  public:
    virtual ~DockFolderBrowserDispatcher() = default;
    virtual bool handles(const std::string& action) const = 0;
    virtual void perform(DockFolderBrowser& browser, const std::string& action) = 0;
};

// What the browser reaches beyond itself; a missing member is a missing service.
struct DockFolderBrowserServices {
    platform::Applications* applications = nullptr;
    DockFolderClipboard* clipboard = nullptr;
    DockFolderBrowserDispatcher* dispatcher = nullptr;
    // Where the browser asks about paths away from the main thread (none: the disk's own).
    platform::PathQuestions* paths = nullptr;
};

// Where a drop lands: on the entry at `index`, or before it (the end when past the entries).
struct DockFolderDropPosition {
    std::size_t index = 0;
    bool onEntry = false;
};

// One entry of the actions menu as it stands now.
struct DockFolderMenuEntry {
    std::string title;  // empty for a separator
    std::string action;
    std::string shortcut;  // the Ctrl key shown beside it, if any
    bool enabled = false;
};

// A folder's or an app stack's entries as icons: the header (Back, where the user is, "Open in
// Files", Actions), the cells in a grid, list or fan, and a status line. Selection with the mouse
// and the keys (Ctrl adds, Shift extends), opening, descending into folders and back, the actions
// menu. With a root folder it shows that folder under its settings (pinned-folder mode); without, an
// app stack's entries at the top level. A folder is read on a worker and followed while shown: what
// it says changed is read on a worker too and put in place (a folder that cannot be followed, and an
// app stack's own entries, are looked at again every 2 s while shown). Main thread.
class DockFolderBrowser : public QWidget {
    Q_OBJECT

  public:
    // How long a folder's reading may take before the folder is said not to answer: more than a
    // click waits, as a large folder on a slow share takes a while.
    static constexpr int kListingDeadlineMilliseconds = 6000;

    explicit DockFolderBrowser(DockFolderBrowserServices services, QWidget* parent = nullptr);
    ~DockFolderBrowser() override;

    // The host's callbacks: an edited app stack, and entries opened with the desktop.
    std::function<void(const DockFolderConfiguration&)> onConfigurationChange = [](const auto&) {};
    std::function<void()> onOpen = [] {};

    // Takes the host's inputs; a new stack or root folder returns to the top level.
    void update(const DockFolderConfiguration& configuration,
                const std::optional<std::filesystem::path>& rootFolder,
                const FolderBrowserSettings& settings);
    // Reads the current location again; skipped while a reading or a file operation runs.
    void reload();
    // The entries in display order, with their modification dates where the order may use them.
    void applyItems(std::vector<DockFolderItem> items, std::vector<std::optional<Date>> modified = {});
    // Whether the shown folder's changes are followed as they happen (no 2 s reading).
    bool followsFolder() const { return watch_.folder().has_value(); }
    bool readsAgainPeriodically() const { return refresh_.isActive(); }

    // The keys the browser handles; false leaves the key to the view.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // A click released on the entry at `index` that went down with the selection `pointerSelection`.
    void handleClick(std::size_t index, Qt::KeyboardModifiers modifiers, bool doubleClick);
    // Pressing on an entry (or on no entry, -1) before a click or a drag.
    void pressAt(std::ptrdiff_t index, Qt::KeyboardModifiers modifiers);
    // Before the context menu on the entry at `index` (-1: none).
    void prepareContextSelection(std::ptrdiff_t index);

    std::vector<DockFolderMenuEntry> actionsMenuEntries() const;
    // A new menu of those entries; choosing one runs its action.
    QMenu* makeActionsMenu(QWidget* parent);
    // Fills the menu (emptied first) with those entries.
    void fillActionsMenu(QMenu& menu);
    // The ways to share the selection: "Email".
    QMenu* makeShareMenu(QWidget* parent);
    void runAction(const DockFolderMenuEntry& entry);
    // Runs the action named by the identifier, whatever the menu says.
    void perform(const std::string& action);

    void syncSelectionToView();
    void updateStatus();
    // How much narrower the cells' area is while its vertical scroll bar shows.
    double verticalScrollBarRoom() const;
    // The drag over the browser left or dropped: the status line counts again.
    void endDragStatus();
    void openSelection();
    bool canPaste() const;
    void goBack();
    void openCurrentFolder();
    // The warning sheet on the browser's window; nothing without a shown window.
    void showFailure(const std::string& message);

    // Runs one file operation on a worker while nothing else runs (busy meanwhile), then adopts its
    // result (or shows why it failed), hands it to `onSuccess`, lists every failure in one sheet and
    // reads the location again. A result that arrives after the browser went, or now shows another
    // stack, is applied to the stack it started from and handed to the callback of that time. The
    // work waits behind others on the volume of `about`, the first path it works on.
    void runFileOperation(const std::filesystem::path& about, std::function<DockFolderFileResult()> work,
                          std::function<void(const DockFolderFileResult&)> onSuccess = {});
    // The result applied to the stack, the selection and the folders descended into.
    void adoptFileChanges(const DockFolderFileResult& changes);

    // Dragging entries out and dropping files in. `fromHere` is a drag out of this browser, `allowed`
    // what its source allows.
    // The files a drag of the entry at `index` carries: the selection when it holds the entry, else
    // the entry alone; none while busy or for entries that are gone.
    std::vector<std::filesystem::path> dragURLs(std::size_t index) const;
    std::optional<std::filesystem::path> dropTarget(const DockFolderDropPosition& position) const;
    // Whether a drop of the files there moves them: a stack's drop between folders of one volume,
    // unless Alt asks for a copy or the source only copies. Looks at the files: away from the main
    // thread only (a drag asks `checkedDrag`).
    bool prefersMove(const std::vector<std::filesystem::path>& urls, const std::filesystem::path& destination,
                     Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) const;
    // The operation a drop here would be; a transfer that fails its checks shows why in the status line.
    Qt::DropAction validateDrop(const std::vector<std::filesystem::path>& urls,
                                const DockFolderDropPosition& position, bool fromHere,
                                Qt::DropActions allowed, Qt::KeyboardModifiers modifiers);
    // Copies or moves the files into the folder under them, or at the top level reorders or adds entries.
    bool acceptDrop(const std::vector<std::filesystem::path>& urls, const DockFolderDropPosition& position,
                    bool fromHere, Qt::DropActions allowed, Qt::KeyboardModifiers modifiers);
    DockFolderDropPosition dropPositionAt(QPointF point) const;
    // A drag began: the mouse-up that ends it changes no selection.
    void dragStarted() { pointerSelection_.reset(); }

    std::optional<std::filesystem::path> currentFolder() const;
    std::vector<std::filesystem::path> selectedURLs() const;

    // The state the actions work on.
    const std::vector<DockFolderItem>& items() const { return items_; }
    const DockFolderSelection& selection() const { return selection_; }
    void setSelection(DockFolderSelection selection);
    const std::vector<std::filesystem::path>& locations() const { return locations_; }
    void setLocations(std::vector<std::filesystem::path> locations) { locations_ = std::move(locations); }
    const DockFolderConfiguration& configuration() const { return configuration_; }
    void setConfiguration(DockFolderConfiguration configuration) {
        configuration_ = std::move(configuration);
    }
    const std::optional<std::filesystem::path>& rootFolder() const { return rootFolder_; }
    const FolderBrowserSettings& folderSettings() const { return folderSettings_; }
    std::uint64_t generation() const { return generation_; }
    void advanceGeneration() { ++generation_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    const DockFolderBrowserServices& services() const { return services_; }
    platform::PathQuestions& pathQuestions() const {
        return services_.paths ? *services_.paths : platform::PathQuestions::shared();
    }

    // The cells as laid out now, in the collection's coordinates.
    FolderBrowserItemSize itemSize() const { return itemSize_; }
    const std::vector<Rect>& cellFrames() const { return frames_; }
    std::ptrdiff_t indexAt(QPointF point) const;
    QImage iconOf(const DockFolderItem& item) const;
    bool entryExists(std::size_t index) const { return index < present_.size() && present_[index]; }
    // Whether an entry may be opened, copied or moved as far as is known without looking: what a
    // question thread last learnt of it (one not learnt yet counts, as the folder's reading or the
    // stack just named it; one gone or on a disk that does not answer does not).
    bool entryAvailable(const DockFolderItem& item) const;
    // Whether the program may write at `path` (an entry, or the folder it is in), as a question
    // thread learnt it; asked when not known yet, and counted writable meanwhile (the work itself,
    // done away from the main thread, says when it cannot write). Main thread.
    bool mayWrite(const std::filesystem::path& path) const;

    QLabel* pathLabel() const { return pathLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    // The status line's whole text (the label shows it cut to its width).
    const QString& statusText() const { return statusText_; }
    QPushButton* backButton() const { return backButton_; }
    QPushButton* filesButton() const { return filesButton_; }
    QToolButton* actionsButton() const { return actionsButton_; }
    QWidget* collection() const;
    QScrollArea* scrollArea() const { return scroll_; }

  signals:
    // A reading or an app stack's entries were applied.
    void itemsApplied();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void finishLoad(const std::filesystem::path& folder, std::uint64_t token, DockFolderListing listing);
    // Follows the current folder (or, where it cannot, reads it again every 2 s while shown).
    void follow();
    void folderChanged(DockFolderWatchBatch batch);
    // Reads the names the folder said changed on a worker, one batch at a time, never during a listing
    // or a file operation.
    void readChanges();
    void finishChanges(const std::filesystem::path& folder, std::uint64_t token,
                       DockFolderChangeReading reading, const std::map<std::string, std::string>& renames);
    void descend(const std::filesystem::path& folder);
    void relayout();
    // Whether an entry appeared or went at its path since the last look.
    bool refreshPresence();
    void setPathText(const QString& path);
    void setStatusText(const QString& text, bool asToolTip);
    void scrollToEntry(std::size_t index);

    DockFolderBrowserServices services_;
    DockFolderConfiguration configuration_;
    std::vector<std::filesystem::path> locations_;
    std::vector<DockFolderItem> items_;
    // Beside each entry of a folder; empty at an app stack's top level.
    std::vector<std::optional<Date>> modified_;
    std::vector<bool> present_;
    // What mayWrite learnt, by path: forgotten at each reading of the folder.
    mutable std::unordered_map<std::string, bool> writable_;
    DockFolderSelection selection_;
    std::optional<DockFolderSelection> pointerSelection_;
    std::optional<std::filesystem::path> rootFolder_;
    FolderBrowserSettings folderSettings_;
    std::uint64_t generation_ = 0;
    bool loading_ = false;
    // What a question thread found of the files a drag carries over a folder: move or copy, or why
    // the drop is refused.
    struct DragCheck {
        std::vector<std::filesystem::path> urls;
        std::filesystem::path destination;
        bool mayMove = false;
        bool answered = false;
        bool move = false;
        std::optional<std::string> refusal;
    };
    bool mayMove(Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) const;
    // The answer for these files over that folder; none while it is asked (a new drag asks).
    const DragCheck* checkedDrag(const std::vector<std::filesystem::path>& urls,
                                 const std::filesystem::path& destination, bool mayMove);
    std::optional<DragCheck> dragCheck_;
    std::uint64_t dragChecks_ = 0;
    // Alive while the last reading of a folder is out, answered or not.
    std::weak_ptr<void> listingQuestion_;
    bool busy_ = false;
    // A drag shows why it cannot drop here.
    bool holdsDragRefusal_ = false;
    FolderBrowserItemSize itemSize_;
    std::vector<Rect> frames_;
    mutable std::unordered_map<std::string, QImage> icons_;
    // Pictures fitted to the cells, by the picture they were made from and their size; the plain
    // pictures of files and folders for entries not read yet.
    static constexpr std::size_t kFittedIconLimit = 64;
    std::map<std::pair<qint64, int>, std::pair<QImage, QImage>> fittedIcons_;
    QImage genericFileIcon_, genericFolderIcon_;
    QTimer refresh_;
    DockFolderWatch watch_;
    DockFolderWatchBatch pendingChanges_;
    bool readingChanges_ = false;
    QString pathText_;
    QString statusText_;

    QPushButton* backButton_;
    QLabel* pathLabel_;
    QPushButton* filesButton_;
    QToolButton* actionsButton_;
    QScrollArea* scroll_;
    QWidget* collection_;
    QLabel* statusLabel_;
};

}  // namespace wharfside
