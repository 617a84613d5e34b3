/*
 * Adds files, folders and applications to a dock by two routes, a drop and a chooser, which share
 * the look at the disk and the building of items. Each route collects paths, has them resolved off
 * the main thread under a deadline, then sorts out missing, already held and surplus ones and
 * appends the rest in one model change. The look is static and works on copies, so it needs no
 * living handler, while the callbacks test alive_ before using one. A drop reports what it left
 * out in an alert; the chooser logs missing and duplicate paths and alerts for surplus ones.
 */
#include "dock/items/DragAndDropHandler.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/NetworkVolumeService.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/FailureAlert.h"
#include "model/DockLayoutBounds.h"
#include "platform/FileIcons.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log handlerLog{"DragAndDropHandler"}, dropHandlerLog{"DROP"}, dropSyncLog{"DROP-SYNC"},
    dropVerifyLog{"DROP-VERIFY"}, dropErrorLog{"DROP-ERROR"}, addDialogLog{"ADD-DIALOG"};

// addDroppedItems also compares against this text to word a single failure: whatever is not
// kNotFound is told as already in the dock, so a third reason would need its own branch there.
constexpr const char* kNotFound = "File does not exist";
constexpr const char* kAlreadyInDock = "Already in this dock";

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

}  // namespace

DragAndDropHandler::DragAndDropHandler(DockItemsModel& itemsModel, DockState* dockState, DockContext& context)
    : itemsModel_(itemsModel), dockState_(dockState), context_(context), services_(context.services) {}

// One local file among the URLs is enough for true; the others are passed over. The result says
// that work was queued, not that an item was added.
bool DragAndDropHandler::loadURL(const std::vector<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (const auto path = platform::localFilePath(url)) paths.push_back(path->string());
    if (paths.empty()) return false;
    // Dropped URLs arrive at once; the drop is handled on a later turn, outside the toolkit's drop.
    services_.scheduler->schedule(0, [this, paths, alive = std::weak_ptr(alive_)] {
        // The lambda holds a bare this, so the token has to be tested before a member is touched;
        // once the handler is gone, the queued call does nothing.
        if (!alive.expired()) handleDrop(paths);
    });
    return true;
}

// The deadline of a click, and a little more for each file, so that a large drop from a disk that
// answers is not taken for one that does not.
int DragAndDropHandler::dropDeadlineMilliseconds(std::size_t files) {
    // The cap bounds the extra wait and keeps the product well within an int: 50 files add 100 ms,
    // 10000 files or more add 20000 ms.
    return platform::kPathDeadlineMilliseconds + static_cast<int>(std::min<std::size_t>(files, 10000) * 2);
}

std::vector<DroppedPath> DragAndDropHandler::lookAtDroppedPaths(const std::vector<std::string>& paths) {
    std::vector<DroppedPath> dropped;
    dropped.reserve(paths.size());
    for (const std::string& given : paths) {
        DroppedPath path{given, resolveDroppedPath(given), false};
        // With an error_code, a failed look comes back as false instead of an exception, so one
        // unreadable path does not end the look at the rest.
        std::error_code failure;
        // Gone between the two looks: as if it had never been there.
        if (path.resolved && !fs::exists(*path.resolved, failure)) path.resolved.reset();
        path.isDirectory = path.resolved && fs::is_directory(*path.resolved, failure);
        // Missing paths stay in the list, so the answer has one entry for each given path, in the
        // same order, and the caller can name those not found.
        dropped.push_back(std::move(path));
    }
    return dropped;
}

void DragAndDropHandler::handleDrop(const std::vector<std::string>& paths) {
    platform::PathQuestions& questions = services_.paths ? *services_.paths : platform::PathQuestions::disk();
    const auto alive = std::weak_ptr(alive_);
    platform::askAboutPath<std::vector<DroppedPath>>(
        questions, nullptr, {paths.empty() ? std::string() : paths.front()},
        [paths] { return lookAtDroppedPaths(paths); },
        [this, alive](std::vector<DroppedPath> dropped) {
            if (!alive.expired()) addDroppedItems(dropped);
        },
        [this, alive] {
            // Said without holding the program, whose other docks answer.
            if (!alive.expired() && services_.alerts)
                services_.alerts->present(
                    {"Drop Failed",
                     DockItemDropError{DockItemDropError::Kind::notResponding, {}}.errorDescription(),
                     {"OK"},
                     DockAlert::Style::informational},
                    [](int) {});
        },
        dropDeadlineMilliseconds(paths.size()));
}

std::optional<std::string> DragAndDropHandler::resolveDroppedPath(const std::string& path) {
    std::error_code error;
    // weakly_canonical accepts a path whose tail does not exist, so a missing file is no error
    // here and is caught by the exists test below. On an error, such as a loop of links, the path
    // is merely tidied as text.
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    const fs::path candidate = error ? fs::path(path).lexically_normal() : resolved;
    if (fs::exists(candidate, error)) return candidate.string();
    if (auto installed = installedApplicationMatching(path)) return installed->string();
    return std::nullopt;
}

void DragAndDropHandler::addDroppedItems(const std::vector<DroppedPath>& dropped) {
    // Holds resolved paths of this drop as well as the paths of the dock's items, so a link and
    // its target, dropped together, count as one file.
    std::set<std::string> held;
    for (const DockItem& item : itemsModel_.items()) held.insert(item.path);
    const std::size_t room = this->room();
    std::vector<DockItem> added;
    std::vector<ItemFailure> failures;
    std::size_t leftOut = 0;
    for (const DroppedPath& path : dropped) {
        if (!path.resolved) {
            failures.push_back({fileNameOf(path.given), kNotFound});
            continue;
        }
        // Two files of one drop that lead to the same path add it once.
        if (!held.insert(*path.resolved).second) {
            failures.push_back({fileNameOf(*path.resolved), kAlreadyInDock});
            continue;
        }
        // A missing or repeated file never gets this far and takes no room. With room for 3 and 5
        // new files, the first 3 are added and leftOut ends at 2.
        if (added.size() >= room) {
            dropHandlerLog.info("Not added, the dock is full: " + *path.resolved);
            ++leftOut;
            continue;
        }
        added.push_back(makeDockItem(*path.resolved, path.isDirectory));
    }

    if (!added.empty()) {
        auto elements = itemsModel_.elements();
        for (const DockItem& item : added) elements.emplace_back(item);
        // Must come before the trace, which passes the updated model on to the delegate.
        itemsModel_.setElements(std::move(elements));
        traceAddedItems(added);
    }

    // One alert for the whole drop. A drop of one file that could not be added says it as a drop
    // of one file always has.
    const std::string bound =
        leftOut == 0 || !dockState_ ? std::string()
        : added.empty()             ? elementBoundSentence(dockState_->customName())
                        : partlyAddedSentence(dockState_->customName(), added.size(), added.size() + leftOut);
    // Failures come first, then the sentence about the bound, with a blank line between them when
    // both exist. One missing file and 5 new ones with room for 3 give the "File does not exist"
    // sentence, the blank line, and a sentence built from 3 added of 5.
    std::string text;
    if (failures.size() == 1)
        text = failures[0].reason == kNotFound ? "File does not exist: " + visibleName(failures[0].name)
                                               : visibleName(failures[0].name) + " is already in this dock.";
    else if (!failures.empty())
        text = failureAlert("", "could not be added to the dock", failures).informativeText;
    if (!bound.empty()) text += (text.empty() ? "" : "\n\n") + bound;
    if (!text.empty()) showDropFailedAlert(text);
}

// Does more than log: it hands the updated model to the application delegate under the dock's id,
// then reads it back to confirm. Both are passed over when the dock state is gone or its window
// has expired.
void DragAndDropHandler::traceAddedItems(const std::vector<DockItem>& added) {
    if (!dockState_ || dockState_->window.expired()) return;
    const std::string dock = dockState_->id().toString();
    dropHandlerLog.info("===== DRAG AND DROP DEBUG =====");
    dropHandlerLog.info("Dock ID: " + dock);
    dropHandlerLog.info("Dock Color: " + dockState_->color().hexString());
    dropHandlerLog.info("Dock Name: " + dockState_->customName());
    for (const DockItem& item : added) dropHandlerLog.info("Item Added: " + item.name + " at " + item.path);
    dropHandlerLog.info("Total Items Now: " + std::to_string(itemsModel_.items().size()));
    dropHandlerLog.info("================================");

    DockAppDelegate* delegate = context_.delegate;
    if (!delegate) return;
    dropSyncLog.info("Starting sync for dock " + dock);
    delegate->updateDockData(itemsModel_, dockState_->id());
    if (const DockItemsModel* stored = delegate->itemsModel(dockState_->id()))
        dropVerifyLog.info("dockData[" + dock + "] now has " + std::to_string(stored->items().size()) +
                           " items");
    else
        dropErrorLog.error("dockData[" + dock + "] is nil after sync!");
}

DockItem DragAndDropHandler::makeDockItem(const std::string& path, bool isDirectory) const {
    // Settled before the folder test, because an application can itself be a directory and would
    // otherwise be added as a folder.
    const bool application = isApplicationBundle(path);
    // The desktop's picture when it is known; else the item's view shows it once read.
    const std::optional<QImage> icon = services_.icons ? services_.icons->iconIfKept(path) : std::nullopt;
    const fs::path file(path);
    if (isDirectory && !application) {
        DockItem item(file.filename().string(), path, DockItemType::folder);
        item.icon = icon;
        NetworkVolumeService* volumes = services_.networkVolumes;
        // A network folder whose URL cannot be worked out is still added, just without networkURL.
        if (volumes && volumes->isNetworkVolume(path)) {
            if (const auto url = volumes->networkURL(path)) {
                dropHandlerLog.info("Network folder detected, URL: " + *url);
                item.networkURL = *url;
            } else {
                dropHandlerLog.info("Network folder detected but could not determine network URL");
            }
        }
        return item;
    }
    // Applications and plain files both end up here and share DockItemType::application. A plain
    // file keeps its file name and gets no bundle identifier.
    std::string name = file.filename().string();
    std::optional<std::string> bundleID;
    if (application) {
        name = applicationDisplayName(file);
        bundleID = desktopEntryIdentifier(path);
    }
    DockItem item(name, path, DockItemType::application, bundleID);
    item.icon = icon;
    return item;
}

void DragAndDropHandler::showAddItemsPanel() {
    if (!services_.alerts) return;
    const auto chosen =
        services_.alerts->chooseItems("Select applications, folders, or files to add to the dock");
    // Besides ending a choice of nothing, this makes chosen.front() below valid.
    if (chosen.empty()) return;
    addDialogLog.info("Adding " + std::to_string(chosen.size()) + " items to dock");
    platform::PathQuestions& questions = services_.paths ? *services_.paths : platform::PathQuestions::disk();
    const auto alive = std::weak_ptr(alive_);
    // The look can outlast this method, so it owns a copy of the list.
    platform::askAboutPath<std::vector<DroppedPath>>(
        questions, nullptr, {chosen.front()}, [chosen] { return lookAtDroppedPaths(chosen); },
        [this, alive](std::vector<DroppedPath> looked) {
            if (!alive.expired()) addChosenItems(looked);
        },
        [this, alive] {
            if (!alive.expired())
                showDropFailedAlert(
                    DockItemDropError{DockItemDropError::Kind::notResponding, {}}.errorDescription());
        },
        dropDeadlineMilliseconds(chosen.size()));
}

void DragAndDropHandler::addChosenItems(const std::vector<DroppedPath>& chosen) {
    std::set<std::string> before;
    for (const DockItem& item : itemsModel_.items()) before.insert(item.path);
    const std::size_t room = this->room();
    std::vector<DockItem> added;
    // A set, so that a path passed over twice counts once. With room for 2 and 5 different new
    // paths, the sentence below is built from 2 added of 5.
    std::set<std::string> leftOut;
    for (const DroppedPath& path : chosen) {
        const auto& resolved = path.resolved;
        if (!resolved) {
            addDialogLog.info("Skipping missing file: " + fs::path(path.given).filename().string());
            continue;
        }
        if (before.contains(*resolved)) {
            addDialogLog.info("Skipping duplicate: " + fs::path(*resolved).filename().string());
            continue;
        }
        if (added.size() >= room) {
            leftOut.insert(*resolved);
            continue;
        }
        added.push_back(makeDockItem(*resolved, path.isDirectory));
        addDialogLog.info("Added item via dialog: " + added.back().name);
    }
    if (!leftOut.empty() && dockState_) {
        const std::string name = dockState_->customName();
        showDropFailedAlert(added.empty()
                                ? elementBoundSentence(name)
                                : partlyAddedSentence(name, added.size(), added.size() + leftOut.size()));
    }
    // Leaving before setElements keeps a choice that adds nothing from counting as a change of the
    // model.
    if (added.empty()) return;
    addDialogLog.info("Built " + std::to_string(added.size()) + " new items, updating model");
    auto elements = itemsModel_.elements();
    for (auto& item : added) elements.emplace_back(std::move(item));
    itemsModel_.setElements(std::move(elements));
    addDialogLog.info("Final item count: " + std::to_string(itemsModel_.items().size()));
}

// The delegate's count comes first. Without a delegate or a dock state, the room is reckoned from
// this model, where widgets take up places as items do.
std::size_t DragAndDropHandler::room() const {
    const DockAppDelegate* delegate = context_.delegate;
    if (delegate && dockState_) return delegate->roomForElements(dockState_->id());
    const std::size_t used = itemsModel_.elements().size();
    // The comparison guards an unsigned subtraction: with one element over the bound, it would
    // wrap to a huge number instead of giving 0.
    return used >= kMaximumElementsPerDock ? 0 : kMaximumElementsPerDock - used;
}

void DragAndDropHandler::showDropFailedAlert(const std::string& text) {
    if (services_.alerts)
        presentActionAlert(*services_.alerts, {"Drop Failed", text, {"OK"}, DockAlert::Style::informational});
}

void DragAndDropHandler::showFileNotFoundAlert(const std::string& path) {
    showDropFailedAlert("File does not exist: " + visibleName(fs::path(path).filename().string()));
}

}  // namespace wharfside
