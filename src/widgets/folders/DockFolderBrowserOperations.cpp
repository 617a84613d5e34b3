/*
 * Runs file operations away from the main thread and decides what dragging entries out or dropping
 * files in will do. runFileOperation hands the work to a path worker and posts the result back to
 * the main thread, where it is folded into the configuration, selection and locations before the
 * folder is reloaded. For a drop, dropPositionAt turns the pointer into an entry or a gap and
 * dropTarget turns that into a folder, if there is one. validateDrop answers while the pointer
 * moves, using the answer checkedDrag keeps, and acceptDrop then does the work. While busy_ is
 * set, no second operation, outgoing drag or drop begins.
 */
#include <sys/stat.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <set>

#include "platform/Clock.h"
#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/folders/DockFolderFileChanges.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// lstat does not follow a symbolic link, so a link is judged by the volume it lies on itself. A
// path that cannot be looked up gives no volume.
std::optional<dev_t> volumeOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(platform::fileCallPath(path), &status) != 0) return std::nullopt;
    return status.st_dev;
}

}  // namespace

// Call on the main thread; a call while another operation runs is dropped without a message.
// "work" runs on the worker and must not touch the browser, while "onSuccess" runs on the main
// thread, even if the browser has been destroyed by then, but not when the work threw.
void DockFolderBrowser::runFileOperation(const fs::path& about, std::function<DockFolderFileResult()> work,
                                         std::function<void(const DockFolderFileResult&)> onSuccess) {
    if (busy_) return;
    setBusy(true);
    // These copies let the result be recorded when the browser has closed or shows another
    // configuration by the time the work ends.
    const DockFolderConfiguration snapshot = configuration_;
    const bool topLevel = !currentFolder();
    auto callback = onConfigurationChange;
    // The guard is only carried through the worker; it is looked at on the main thread alone,
    // where the browser can be destroyed.
    platform::runPathWork(about.string(), [guard = QPointer<DockFolderBrowser>(this), work = std::move(work),
                                           onSuccess = std::move(onSuccess), snapshot, topLevel,
                                           callback = std::move(callback)]() mutable {
        std::optional<DockFolderFileResult> result;
        std::string failure;
        try {
            result = work();
            result->createdEntries =
                DockFolderConfiguration::itemsFor(result->created, platform::Clock::system().now());
        } catch (const std::exception& error) {
            failure = failureDescription(error);
        }
        // Posted to qApp and not to the browser, so that a finished operation still reaches the
        // configuration when the browser is gone.
        QMetaObject::invokeMethod(
            qApp,
            [guard = std::move(guard), result = std::move(result), failure = std::move(failure),
             onSuccess = std::move(onSuccess), snapshot = std::move(snapshot), topLevel,
             callback = std::move(callback)] {
                DockFolderBrowser* browser = guard.data();
                if (browser) browser->setBusy(false);
                if (!result) {
                    if (browser) {
                        browser->showFailure(failure);
                        browser->reload();
                    }
                    return;
                }
                // The same configuration is still shown, so the live one takes the changes,
                // including edits made meanwhile. Otherwise they go into the snapshot, and the
                // callback hears of it only if the snapshot really changed.
                if (browser && browser->configuration_.id == snapshot.id) {
                    browser->adoptFileChanges(*result);
                } else {
                    const auto applied = applyFileChanges(*result, snapshot, topLevel);
                    if (!(applied == snapshot) && callback) callback(applied);
                }
                if (onSuccess) onSuccess(*result);
                // onSuccess may have destroyed the browser, so the guard is asked again and the
                // pointer taken above is not used past this point.
                if (!guard) return;
                // An operation can succeed in part: each item that failed adds one line to a
                // single message, and the reload below still happens.
                if (!result->failures.empty()) {
                    std::string lines;
                    for (const auto& line : result->failures) lines += (lines.empty() ? "" : "\n") + line;
                    guard->showFailure(lines);
                }
                guard->reload();
            },
            Qt::QueuedConnection);
    });
}

// Brings configuration, selection and open locations in line with one result, so that renamed
// items stay selected and removed ones do not linger. The callback is told only when something was
// replaced, removed or created.
void DockFolderBrowser::adoptFileChanges(const DockFolderFileResult& changes) {
    const bool topLevel = !currentFolder();
    configuration_ = applyFileChanges(changes, configuration_, topLevel);
    selection_ = adoptedSelection(std::move(selection_), changes);
    locations_ = adoptedLocations(locations_, changes);
    if (!changes.replacements.empty() || !changes.removed.empty() || !changes.created.empty())
        onConfigurationChange(configuration_);
}

// Dragging a selected entry carries the whole selection in the order shown; dragging an unselected
// one carries that entry alone. With a and c selected among a, b, c, a drag from a gives a and c,
// and one from b gives b. Unavailable entries are left out, so the result may be empty.
std::vector<fs::path> DockFolderBrowser::dragURLs(std::size_t index) const {
    if (busy_ || index >= items_.size()) return {};
    std::vector<fs::path> urls;
    const auto carry = [&](const DockFolderItem& item) {
        if (entryAvailable(item)) urls.emplace_back(item.path);
    };
    if (selection_.paths.contains(items_[index].path)) {
        for (const auto& item : items_)
            if (selection_.paths.contains(item.path)) carry(item);
    } else {
        carry(items_[index]);
    }
    return urls;
}

DockFolderDropPosition DockFolderBrowser::dropPositionAt(QPointF point) const {
    const auto on = indexAt(point);
    if (on >= 0) return {static_cast<std::size_t>(on), true};
    // Between cells: before the first cell that comes after the point in reading order.
    for (std::size_t i = 0; i < frames_.size() && i < items_.size(); ++i) {
        // With cells 100 wide and high at x 0 and x 110 in one row, the point (105, 50) is past
        // the first cell and left of the second, so the position is 1, before the second cell.
        const Rect& frame = frames_[i];
        const bool laterRow = frame.origin.y > point.y();
        const bool sameRowRight = frame.origin.y <= point.y() &&
                                  point.y() < frame.origin.y + frame.size.height &&
                                  frame.origin.x > point.x();
        if (laterRow || sameRowRight) return {i, false};
    }
    // The point lies after each cell, so the drop goes to the end; this index is one past the last
    // item.
    return {items_.size(), false};
}

// Only a folder entry takes the files itself. On a file or in a gap they go to the current folder,
// and in an app stack's own list there is no target: the drop then changes the stack and not the
// disk.
std::optional<fs::path> DockFolderBrowser::dropTarget(const DockFolderDropPosition& position) const {
    if (position.onEntry && position.index < items_.size() &&
        items_[position.index].kind == DockFolderItemKind::folder)
        return fs::path(items_[position.index].path);
    return currentFolder();
}

namespace {

// If any volume cannot be learnt the answer is false, which leads to a copy and not a move.
bool onOneVolume(const std::vector<fs::path>& urls, const fs::path& destination) {
    const auto volume = volumeOf(destination);
    if (!volume) return false;
    return std::all_of(urls.begin(), urls.end(),
                       [&](const fs::path& url) { return volumeOf(url) == volume; });
}

}  // namespace

bool DockFolderBrowser::mayMove(Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) const {
    // A pinned folder only ever copies in; Alt asks for a copy.
    return !rootFolder_ && (allowed & Qt::MoveAction) && !(modifiers & Qt::AltModifier);
}

// This looks up the volumes on the calling thread, whereas checkedDrag asks the same question
// without waiting.
bool DockFolderBrowser::prefersMove(const std::vector<fs::path>& urls, const fs::path& destination,
                                    Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) const {
    return mayMove(allowed, modifiers) && onOneVolume(urls, destination);
}

// Returns the answer for exactly this drag, or null while it is still awaited. The pointer refers
// to dragCheck_ and holds only until another question replaces it.
const DockFolderBrowser::DragCheck* DockFolderBrowser::checkedDrag(const std::vector<fs::path>& urls,
                                                                   const fs::path& destination,
                                                                   bool mayMove) {
    // Pointer moves over the same target repeat the same question, so it is asked once and not
    // again while its answer is pending.
    if (dragCheck_ && dragCheck_->urls == urls && dragCheck_->destination == destination &&
        dragCheck_->mayMove == mayMove)
        return dragCheck_->answered ? &*dragCheck_ : nullptr;
    dragCheck_ = DragCheck{urls, destination, mayMove, false, false, std::nullopt};
    // The number ties an answer to its question. If question 4 is pending and the pointer reaches
    // another folder, question 5 replaces it; a late answer to 4 no longer matches dragChecks_ and
    // is dropped.
    const std::uint64_t asked = ++dragChecks_;
    struct Found {
        bool move = false;
        std::optional<std::string> refusal;
    };
    // The volumes and the plan's checks look at the files: asked away from the main thread while the
    // drag goes on, and answered for the next move of the pointer.
    const auto settle = [this, asked](Found found) {
        if (asked != dragChecks_ || !dragCheck_) return;
        dragCheck_->answered = true;
        dragCheck_->move = found.move;
        dragCheck_->refusal = std::move(found.refusal);
    };
    platform::askAboutPath<Found>(
        pathQuestions(), this, {destination.string()},
        [urls, destination, mayMove] {
            Found found;
            found.move = mayMove && onOneVolume(urls, destination);
            // The plan itself is thrown away: only whether planning fails matters, and the
            // failure's message becomes the reason for refusing.
            try {
                planFileTransfer(urls, destination, found.move);
            } catch (const DockFolderFileFailure& failure) {
                found.refusal = failure.message();
            }
            return found;
        },
        settle,
        [settle] {
            // A destination that does not answer counts as a refusal, so the drag gets a reason
            // instead of waiting for good.
            settle({false, std::string(kDropTargetDoesNotAnswer)});
        });
    // Looked at again because the answer may already have been stored during the call above.
    return dragCheck_ && dragCheck_->answered ? &*dragCheck_ : nullptr;
}

Qt::DropAction DockFolderBrowser::validateDrop(const std::vector<fs::path>& urls,
                                               const DockFolderDropPosition& position, bool fromHere,
                                               Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) {
    if (busy_ || urls.empty()) return Qt::IgnoreAction;
    const auto destination = dropTarget(position);
    // In an app stack's own list its entries are reordered, shown as a move, and anything from
    // elsewhere is added, shown as a copy.
    if (!destination) return fromHere ? Qt::MoveAction : Qt::CopyAction;
    const DragCheck* check = checkedDrag(urls, *destination, mayMove(allowed, modifiers));
    // Not known yet: a copy is offered meanwhile; the copy checks its files again where it runs.
    if (!check) return (allowed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    if (check->refusal) {
        setStatusText(QString::fromStdString(*check->refusal), true);
        // The reason stays while the drag does, whatever refreshes the folder meanwhile.
        holdsDragRefusal_ = true;
        return Qt::IgnoreAction;
    }
    // A source that offers only a move, held over another volume, ends here: the check chose a
    // copy, which the source does not allow.
    if (!(allowed & (check->move ? Qt::MoveAction : Qt::CopyAction))) return Qt::IgnoreAction;
    return check->move ? Qt::MoveAction : Qt::CopyAction;
}

// Returns whether the drop was taken, not whether it succeeded: file operations and learning new
// items finish later and report their own failures.
bool DockFolderBrowser::acceptDrop(const std::vector<fs::path>& urls, const DockFolderDropPosition& position,
                                   bool fromHere, Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) {
    // A drop ends the drag.
    endDragStatus();
    if (busy_ || urls.empty()) return false;
    if (const auto destination = dropTarget(position)) {
        const bool mayMove = this->mayMove(allowed, modifiers);
        // With neither a move nor a copy possible there is nothing to start.
        if (!mayMove && !(allowed & Qt::CopyAction)) return false;
        // Whether it moves is learnt where the operation runs: the volumes are the files' own.
        runFileOperation(*destination, [urls, destination = *destination, mayMove,
                                        copies = bool(allowed & Qt::CopyAction)] {
            const bool move = mayMove && onOneVolume(urls, destination);
            // A source that only moves, onto another volume: nothing is done, as the drag showed.
            if (!move && !copies) return DockFolderFileResult{};
            return transferFileItems(urls, destination, move);
        });
        return true;
    }
    // Entries of this stack are only put in a new order, at the index of the gap or of the entry
    // under the pointer; no file is touched.
    if (fromHere) {
        std::vector<std::string> dragged;
        for (const auto& url : urls) dragged.push_back(url.string());
        configuration_.items = reorderedStackItems(configuration_.items, dragged, position.index);
        onConfigurationChange(configuration_);
        reload();
        return true;
    }
    learnItems(
        this, urls,
        [this](std::vector<DockFolderItem> items) {
            // The items are added to the configuration as it is when the answer arrives, so
            // changes made since the drop are kept.
            configuration_ = configuration_.addingLearntItems(std::move(items));
            onConfigurationChange(configuration_);
            reload();
        },
        [this] { showFailure(kAddedItemsDoNotAnswer); }, pathQuestions());
    return true;
}

}  // namespace wharfside
