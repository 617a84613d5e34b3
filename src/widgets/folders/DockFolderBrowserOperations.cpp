#include <sys/stat.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <set>

#include "platform/DiskQuestions.h"
#include "platform/FileCallPath.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/folders/DockFolderFileChanges.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

std::optional<dev_t> volumeOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(platform::fileCallPath(path), &status) != 0) return std::nullopt;
    return status.st_dev;
}

}  // namespace

void DockFolderBrowser::runFileOperation(std::function<DockFolderFileResult()> work,
                                         std::function<void(const DockFolderFileResult&)> onSuccess) {
    if (busy_) return;
    setBusy(true);
    const DockFolderConfiguration snapshot = configuration_;
    const bool topLevel = !currentFolder();
    auto callback = onConfigurationChange;
    platform::runPathWork([guard = QPointer<DockFolderBrowser>(this), work = std::move(work),
                           onSuccess = std::move(onSuccess), snapshot, topLevel,
                           callback = std::move(callback)]() mutable {
        std::optional<DockFolderFileResult> result;
        std::string failure;
        try {
            result = work();
        } catch (const std::exception& error) {
            failure = failureDescription(error);
        }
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
                if (browser && browser->configuration_.id == snapshot.id) {
                    browser->adoptFileChanges(*result);
                } else {
                    const auto applied = applyFileChanges(*result, snapshot, topLevel);
                    if (!(applied == snapshot) && callback) callback(applied);
                }
                if (onSuccess) onSuccess(*result);
                if (!guard) return;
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

void DockFolderBrowser::adoptFileChanges(const DockFolderFileResult& changes) {
    const bool topLevel = !currentFolder();
    configuration_ = applyFileChanges(changes, configuration_, topLevel);
    selection_ = adoptedSelection(std::move(selection_), changes);
    locations_ = adoptedLocations(locations_, changes);
    if (!changes.replacements.empty() || !changes.removed.empty() || !changes.created.empty())
        onConfigurationChange(configuration_);
}

std::vector<fs::path> DockFolderBrowser::dragURLs(std::size_t index) const {
    if (busy_ || index >= items_.size()) return {};
    std::vector<fs::path> urls;
    const auto carry = [&](const DockFolderItem& item) {
        if (itemExists(item.path)) urls.emplace_back(item.path);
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
        const Rect& frame = frames_[i];
        const bool laterRow = frame.origin.y > point.y();
        const bool sameRowRight = frame.origin.y <= point.y() &&
                                  point.y() < frame.origin.y + frame.size.height &&
                                  frame.origin.x > point.x();
        if (laterRow || sameRowRight) return {i, false};
    }
    return {items_.size(), false};
}

std::optional<fs::path> DockFolderBrowser::dropTarget(const DockFolderDropPosition& position) const {
    if (position.onEntry && position.index < items_.size() &&
        items_[position.index].kind == DockFolderItemKind::folder)
        return fs::path(items_[position.index].path);
    return currentFolder();
}

bool DockFolderBrowser::prefersMove(const std::vector<fs::path>& urls, const fs::path& destination,
                                    Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) const {
    // A pinned folder only ever copies in; Alt asks for a copy.
    if (rootFolder_ || !(allowed & Qt::MoveAction) || (modifiers & Qt::AltModifier)) return false;
    const auto volume = volumeOf(destination);
    if (!volume) return false;
    return std::all_of(urls.begin(), urls.end(),
                       [&](const fs::path& url) { return volumeOf(url) == volume; });
}

Qt::DropAction DockFolderBrowser::validateDrop(const std::vector<fs::path>& urls,
                                               const DockFolderDropPosition& position, bool fromHere,
                                               Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) {
    if (busy_ || urls.empty()) return Qt::IgnoreAction;
    const auto destination = dropTarget(position);
    if (!destination) return fromHere ? Qt::MoveAction : Qt::CopyAction;
    const bool move = prefersMove(urls, *destination, allowed, modifiers);
    if (!(allowed & (move ? Qt::MoveAction : Qt::CopyAction))) return Qt::IgnoreAction;
    try {
        planFileTransfer(urls, *destination, move);
    } catch (const DockFolderFileFailure& failure) {
        const QString text = QString::fromStdString(failure.message());
        setStatusText(text, true);
        // The reason stays while the drag does, whatever refreshes the folder meanwhile.
        holdsDragRefusal_ = true;
        return Qt::IgnoreAction;
    }
    return move ? Qt::MoveAction : Qt::CopyAction;
}

bool DockFolderBrowser::acceptDrop(const std::vector<fs::path>& urls, const DockFolderDropPosition& position,
                                   bool fromHere, Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) {
    // A drop ends the drag.
    endDragStatus();
    if (busy_ || urls.empty()) return false;
    if (const auto destination = dropTarget(position)) {
        const bool move = prefersMove(urls, *destination, allowed, modifiers);
        if (!(allowed & (move ? Qt::MoveAction : Qt::CopyAction))) return false;
        runFileOperation(
            [urls, destination = *destination, move] { return transferFileItems(urls, destination, move); });
        return true;
    }
    if (fromHere) {
        std::vector<std::string> dragged;
        for (const auto& url : urls) dragged.push_back(url.string());
        configuration_.items = reorderedStackItems(configuration_.items, dragged, position.index);
    } else {
        configuration_ = configuration_.addingItems(urls);
    }
    onConfigurationChange(configuration_);
    reload();
    return true;
}

}  // namespace wharfside
