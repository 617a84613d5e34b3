#include "dock/items/DragAndDropHandler.h"

#include <filesystem>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/NetworkVolumeService.h"
#include "dock/views/DockAlerts.h"
#include "model/DockLayoutBounds.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log handlerLog{"DragAndDropHandler"}, dropHandlerLog{"DROP"}, dropSyncLog{"DROP-SYNC"},
    dropVerifyLog{"DROP-VERIFY"}, dropErrorLog{"DROP-ERROR"}, addDialogLog{"ADD-DIALOG"};

}  // namespace

DragAndDropHandler::DragAndDropHandler(DockItemsModel& itemsModel, DockState* dockState, DockContext& context)
    : itemsModel_(itemsModel), dockState_(dockState), context_(context), services_(context.services) {}

bool DragAndDropHandler::loadURL(const std::vector<QUrl>& urls) {
    toldBoundOfThisDrop_ = false;
    bool any = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        any = true;
        // Dropped URLs arrive at once; each is handled on a later turn, as a loader's answer would be.
        services_.scheduler->schedule(0, [this, url, alive = std::weak_ptr(alive_)] {
            if (!alive.expired()) handleDrop(url, std::nullopt);
        });
    }
    return any;
}

void DragAndDropHandler::handleDrop(const std::optional<QUrl>& url, const std::optional<std::string>& error) {
    if (error) {
        handlerLog.info("Drop error: " + *error);
        return;
    }
    if (!url) {
        handlerLog.info("Drop failed: No URL object");
        return;
    }
    const std::string given = url->toLocalFile().toStdString();
    const auto resolved = resolveDroppedURL(given);
    if (!resolved) {
        services_.scheduler->schedule(0, [this, given, alive = std::weak_ptr(alive_)] {
            if (!alive.expired()) showFileNotFoundAlert(given);
        });
        return;
    }
    std::error_code failure;
    const bool exists = fs::exists(*resolved, failure);
    const bool directory = exists && fs::is_directory(*resolved, failure);
    const std::string path = *resolved;
    if (exists)
        services_.scheduler->schedule(0, [this, path, directory, alive = std::weak_ptr(alive_)] {
            if (!alive.expired()) addDroppedItem(path, directory);
        });
    else
        services_.scheduler->schedule(0, [this, path, alive = std::weak_ptr(alive_)] {
            if (!alive.expired()) showFileNotFoundAlert(path);
        });
}

std::optional<std::string> DragAndDropHandler::resolveDroppedURL(const std::string& path) const {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    const fs::path candidate = error ? fs::path(path).lexically_normal() : resolved;
    if (fs::exists(candidate, error)) return candidate.string();
    if (auto installed = installedApplicationMatching(path)) return installed->string();
    return std::nullopt;
}

bool DragAndDropHandler::dockHasPath(const std::vector<DockItem>& items, const std::string& path) const {
    return std::any_of(items.begin(), items.end(), [&](const DockItem& item) { return item.path == path; });
}

void DragAndDropHandler::addDroppedItem(const std::string& path, bool isDirectory) {
    const std::string fileName = fs::path(path).filename().string();
    if (dockHasPath(itemsModel_.items(), path)) {
        showDropFailedAlert(visibleName(fileName) + " is already in this dock.");
        return;
    }
    if (room() == 0) {
        dropHandlerLog.info("Not added, the dock is full: " + path);
        if (!toldBoundOfThisDrop_ && dockState_) {
            toldBoundOfThisDrop_ = true;
            showDropFailedAlert(elementBoundSentence(dockState_->customName()));
        }
        return;
    }
    const DockItem item = makeDockItem(path, isDirectory);
    auto elements = itemsModel_.elements();
    elements.emplace_back(item);
    itemsModel_.setElements(std::move(elements));

    if (!dockState_ || dockState_->window.expired()) return;
    const std::string dock = dockState_->id().toString();
    dropHandlerLog.info("===== DRAG AND DROP DEBUG =====");
    dropHandlerLog.info("Dock ID: " + dock);
    dropHandlerLog.info("Dock Color: " + dockState_->color().hexString());
    dropHandlerLog.info("Dock Name: " + dockState_->customName());
    dropHandlerLog.info("Item Added: " + item.name + " at " + item.path);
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
    const bool application = isApplicationBundle(path);
    // The desktop's picture when it is known; else the item's view shows it once read.
    const std::optional<QImage> icon = services_.icons ? services_.icons->iconIfKept(path) : std::nullopt;
    const fs::path file(path);
    if (isDirectory && !application) {
        DockItem item(file.filename().string(), path, DockItemType::folder);
        item.icon = icon;
        NetworkVolumeService* volumes = services_.networkVolumes;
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
    if (chosen.empty()) return;
    addDialogLog.info("Adding " + std::to_string(chosen.size()) + " items to dock");
    const auto before = itemsModel_.items();
    const std::size_t room = this->room();
    std::vector<DockItem> added;
    std::set<std::string> leftOut;
    for (const auto& path : chosen) {
        const auto resolved = resolveDroppedURL(path);
        if (!resolved) {
            addDialogLog.info("Skipping missing file: " + fs::path(path).filename().string());
            continue;
        }
        if (dockHasPath(before, *resolved)) {
            addDialogLog.info("Skipping duplicate: " + fs::path(*resolved).filename().string());
            continue;
        }
        if (added.size() >= room) {
            leftOut.insert(*resolved);
            continue;
        }
        std::error_code error;
        added.push_back(makeDockItem(*resolved, fs::is_directory(*resolved, error)));
        addDialogLog.info("Added item via dialog: " + added.back().name);
    }
    if (!leftOut.empty() && dockState_) {
        const std::string name = dockState_->customName();
        showDropFailedAlert(added.empty()
                                ? elementBoundSentence(name)
                                : partlyAddedSentence(name, added.size(), added.size() + leftOut.size()));
    }
    if (added.empty()) return;
    addDialogLog.info("Built " + std::to_string(added.size()) + " new items, updating model");
    auto elements = itemsModel_.elements();
    for (auto& item : added) elements.emplace_back(std::move(item));
    itemsModel_.setElements(std::move(elements));
    addDialogLog.info("Final item count: " + std::to_string(itemsModel_.items().size()));
}

std::size_t DragAndDropHandler::room() const {
    const DockAppDelegate* delegate = context_.delegate;
    if (delegate && dockState_) return delegate->roomForElements(dockState_->id());
    const std::size_t used = itemsModel_.elements().size();
    return used >= kMaximumElementsPerDock ? 0 : kMaximumElementsPerDock - used;
}

void DragAndDropHandler::showDropFailedAlert(const std::string& text) {
    if (services_.alerts)
        services_.alerts->runModal({"Drop Failed", text, {"OK"}, DockAlert::Style::informational});
}

void DragAndDropHandler::showFileNotFoundAlert(const std::string& path) {
    showDropFailedAlert("File does not exist: " + visibleName(fs::path(path).filename().string()));
}

}  // namespace wharfside
