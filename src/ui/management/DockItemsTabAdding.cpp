// The items tab's roads that grow a dock: the widget picker, the chooser of applications, files and
// folders, drops on the tab, and copies and moves from other docks; each stops at the layout's bound
// and tells the user so.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <filesystem>
#include <set>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/DragAndDropHandler.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "model/DockLayoutBounds.h"
#include "model/WidgetRegistry.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/VisibleName.h"
#include "ui/management/DockElementTransfer.h"
#include "ui/management/DockItemsTab.h"
#include "ui/widgetpicker/WidgetPickerSheet.h"
#include "widgets/livedock/LiveDockModel.h"
#include "widgets/system/BluetoothDeviceMonitor.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Widgets and paths are added by copying the model's element list, growing the copy and handing it
// whole to the delegate's updateDockElements; the model is only read. Paths from the chooser and
// from drops meet in addURLs, which has them looked at off the main thread and goes on in
// addLookedAtPaths once the answer is back. Copies and moves to other docks use the element
// transfer functions instead. Refusals end in refuse, which logs them and shows an alert.
const platform::Log addingLog{"DockItemsTab"};

// The dock's model as the delegate holds it now; none, logged, when there is no delegate or model.
DockItemsModel* modelToGrow(DockAppDelegate* delegate, const Uuid& dock) {
    // A model in hand also proves there is a delegate: addLookedAtPaths tests only the model and
    // then uses the delegate.
    DockItemsModel* model = delegate ? delegate->itemsModel(dock) : nullptr;
    if (!model) addingLog.info("❌ No items model for dock " + dock.toString());
    return model;
}

}  // namespace

std::string DockItemsTab::dockName(const Uuid& dock) const {
    // The name held by the dock's window comes first; the name in dock_ serves when no window is
    // found.
    const auto window = dockWindowWithId(c_.dock, dock);
    return window ? window->dockState().customName() : dock_.name;
}

bool DockItemsTab::hasRoom(const Uuid& dock, const char* refusal) {
    const DockAppDelegate* delegate = c_.dock.delegate;
    // Without a delegate there is no bound to ask, so the answer is yes and no alert appears; a
    // missing delegate is left to the caller.
    if (!delegate || delegate->roomForElements(dock) > 0) return true;
    refuse(refusal, elementBoundSentence(dockName(dock)));
    return false;
}

void DockItemsTab::refuse(const std::string& title, const std::string& sentence) {
    addingLog.info("❌ " + title + ": " + sentence);
    // The alert has one button, so the index of the answer is ignored.
    c_.alerts.present({title, sentence, {"OK"}, DockAlert::Style::informational}, [](int) {});
}

void DockItemsTab::copyToDock(const DockElement& element, const Uuid& dock) {
    // The room that counts is the target dock's, not that of this tab's dock. hasRoom has already
    // told the user when it says no.
    if (!hasRoom(dock, "Not Copied")) return;
    copyElementToDock(c_.dock.delegate, element, dock);
    addingLog.info("Copied element " + element.id().toString() + " to dock " + dock.toString());
}

void DockItemsTab::copyToAllDocks(const DockElement& element) {
    // The transfer gives back the docks that had no room. An empty list means no dock was full,
    // and then no alert is shown.
    const auto full = copyElementToAllOtherDocks(c_.dock.delegate, element, dock_.id);
    addingLog.info("Copied element " + element.id().toString() + " to all other docks");
    if (full.empty()) return;
    std::string names;
    // Joins the names as a sentence would: one gives A, two give A and B, three give A, B and C.
    // The last name gets the "and" because i + 1 equals the size there; the first gets nothing
    // before it.
    for (std::size_t i = 0; i < full.size(); ++i)
        names += (i == 0 ? "" : i + 1 == full.size() ? " and " : ", ") + quotedName(dockName(full[i]));
    refuse("Not Copied to Every Dock",
           (full.size() == 1 ? "The dock " + names + " holds" : "The docks " + names + " hold") +
               " as many items and widgets as a dock can (" + std::to_string(kMaximumElementsPerDock) +
               "); the others have their copy.");
}

void DockItemsTab::moveToDock(const DockElement& element, const Uuid& dock) {
    // Asked before the move starts, so a full target leaves the element in the dock it came from.
    if (!hasRoom(dock, "Not Moved")) return;
    moveElementToDock(c_.dock.delegate, element, dock_.id, dock);
    addingLog.info("Moved element " + element.id().toString() + " to dock " + dock.toString());
}

void DockItemsTab::presentWidgetPicker() {
    // A picker that is still there is brought to the front instead of opening a second one.
    if (widgetPicker_) {
        widgetPicker_->raise();
        widgetPicker_->activateWindow();
        return;
    }
    WidgetPickerServices services{WidgetRegistry::shared(), c_.scheduler, c_.alerts};
    services.settings = c_.settings;
    services.accessibility = c_.accessibility;
    services.bluetooth = c_.bluetoothPermissions;
    services.refreshBluetoothDevices = [] { BluetoothDeviceMonitor::shared().refresh(); };
    // The sheet's parent is the tab's window, not the tab, so the sheet can outlive the tab. The
    // guarded pointer then turns a pick into nothing.
    widgetPicker_ = new WidgetPickerSheet(
        std::move(services),
        [self = QPointer(this)](const WidgetMetadata& metadata) {
            if (self) self->addWidget(metadata);
        },
        window());
    // The sheet deletes itself on closing. It is opened without a nested event loop, so this
    // method returns at once and the picks arrive later through the callback.
    widgetPicker_->setAttribute(Qt::WA_DeleteOnClose);
    widgetPicker_->setWindowModality(Qt::WindowModal);
    widgetPicker_->open();
}

WidgetPickerSheet* DockItemsTab::widgetPickerSheet() const {
    return widgetPicker_;
}

void DockItemsTab::addWidget(const WidgetMetadata& metadata) {
    addingLog.info("Adding widget: " + metadata.displayName);
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        addingLog.info("❌ Cannot get AppDelegate");
        return;
    }
    // Comes before the factory, so no widget is made for a dock that cannot take it.
    if (!hasRoom(dock_.id, "Widget Not Added")) return;
    const auto factory = WidgetRegistry::shared().factory(metadata.identifier);
    if (!factory) {
        addingLog.info("❌ Failed to create widget: " + metadata.identifier);
        return;
    }
    // A new id and no stored configuration: the widget starts with the defaults of its type.
    AnyDockWidget widget = (*factory)(Uuid::generate(), std::nullopt);
    // A Live Dock added here mirrors the whole dock; the type's own default mirrors the running apps.
    if (const std::any stored = widget.configuration();
        const auto* live = std::any_cast<LiveDockConfiguration>(&stored)) {
        // The cast gives null for every other kind of widget, which skips this block. The stored
        // value is const, so the mode is changed in a copy and then set on the widget.
        LiveDockConfiguration fullDock = *live;
        fullDock.mode = LiveDockMode::fullDock;
        widget.setConfiguration(fullDock);
    }
    const DockItemsModel* model = modelToGrow(delegate, dock_.id);
    if (!model) return;
    // This is a copy; the dock does not change until updateDockElements gets the grown list.
    auto elements = model->elements();
    addingLog.info("Elements before: " + std::to_string(elements.size()));
    elements.emplace_back(std::move(widget));
    addingLog.info("Elements after: " + std::to_string(elements.size()));
    // The last argument is the one addURLs calls saveImmediately: an added widget asks for the
    // save at once.
    delegate->updateDockElements(std::move(elements), dock_.id, true);
    addingLog.info("✅ Widget added successfully: " + metadata.displayName);
}

void DockItemsTab::presentAddItemPanel() {
    const auto chosen = c_.alerts.chooseItems("Select applications or folders to add to the dock");
    // An empty choice needs no test here, since addURLs returns on an empty list.
    addURLs(chosen, "picker", true);
}

std::optional<DockItem> DockItemsTab::makeDockItem(const DroppedPath& path) const {
    const auto window = dockWindowWithId(c_.dock, dock_.id);
    // The handler below is built on both the model and the window's state, so without either no
    // item can be made.
    if (!window || !model_) return std::nullopt;
    // An empty resolved path means the earlier look did not find the file. It is logged and left
    // out, and the rest of the batch goes on.
    if (!path.resolved) {
        addingLog.info("File does not exist: " + path.given);
        return std::nullopt;
    }
    const DragAndDropHandler handler(*model_, &window->dockState(), c_.dock);
    // Application bundles and packages are directories on disk but count as single items. Only a
    // directory that is neither becomes a folder.
    const bool folder =
        path.isDirectory && !isApplicationBundle(*path.resolved) && !isPackageDirectory(*path.resolved);
    DockItem item = handler.makeDockItem(*path.resolved, folder);
    // The running state is looked up only for an item with a bundle id and when the applications
    // service exists; otherwise the item keeps what the handler gave it.
    if (item.bundleID)
        if (const auto* applications = c_.dock.services.applications)
            item.isRunning = ApplicationResolution::runningApplication(item, *applications).has_value();
    return item;
}

void DockItemsTab::addURLs(const std::vector<std::string>& paths, const std::string& source,
                           bool saveImmediately) {
    // Must stay first: paths.front() below is undefined for an empty list.
    if (paths.empty()) return;
    // The paths are looked at away from the main thread: the window answers meanwhile, also when
    // their disk does not.
    platform::PathQuestions& questions =
        c_.dock.services.paths ? *c_.dock.services.paths : platform::PathQuestions::shared();
    // The first path stands for the batch in the question, but the lookup covers all of them. The
    // lambda holds its own copy of the list because it runs after this method has returned. The
    // time allowed is worked out from the number of paths.
    platform::askAboutPath<std::vector<DroppedPath>>(
        questions, this, {paths.front()}, [paths] { return DragAndDropHandler::lookAtDroppedPaths(paths); },
        [this, source, saveImmediately](std::vector<DroppedPath> looked) {
            addLookedAtPaths(looked, source, saveImmediately);
        },
        [this] {
            refuse("Items Not Added",
                   "The items are on a disk that does not answer, such as a network share or removable media "
                   "that stopped responding. Nothing was added; try again once it is back.");
        },
        DragAndDropHandler::dropDeadlineMilliseconds(paths.size()));
}

void DockItemsTab::addLookedAtPaths(const std::vector<DroppedPath>& paths, const std::string& source,
                                    bool saveImmediately) {
    DockAppDelegate* delegate = c_.dock.delegate;
    // The model is asked for only now, after the lookup, so the batch is added to the dock as it
    // is at this moment and not as it was when the question was put.
    const DockItemsModel* model = modelToGrow(delegate, dock_.id);
    if (!model) return;
    const std::size_t room = delegate->roomForElements(dock_.id);
    auto elements = model->elements();
    // Holds the paths in the dock and, as the loop goes on, those of the batch, so a path given
    // twice is added once.
    std::set<std::string> present;
    for (const auto& element : elements)
        if (const auto* item = element.item()) present.insert(item->path);
    std::vector<DockElement> added;
    std::size_t leftOut = 0;
    for (const auto& path : paths) {
        // Past the room what would have been added is only counted: no item is made of it.
        if (added.size() >= room) {
            // With room for 2 and five new paths, the first two are added and the other three are
            // counted, so the alert speaks of 2 out of 5. Paths that do not exist or are already
            // present are not counted.
            if (path.resolved && present.insert(*path.resolved).second) ++leftOut;
            continue;
        }
        auto item = makeDockItem(path);
        if (!item) continue;
        if (present.contains(item->path)) {
            // A path that is already there is only logged; it raises no alert and takes up no
            // room.
            addingLog.info("Item already exists in dock: " + item->path);
            continue;
        }
        present.insert(item->path);
        added.emplace_back(std::move(*item));
    }
    if (leftOut > 0) {
        const std::string name = dockName(dock_.id);
        if (added.empty())
            refuse("Items Not Added", elementBoundSentence(name));
        else
            refuse("Some Items Not Added", partlyAddedSentence(name, added.size(), added.size() + leftOut));
    }
    // With nothing new the delegate is not called, so neither the dock nor its file is touched.
    if (added.empty()) return;
    const std::size_t count = added.size();
    for (auto& element : added) elements.push_back(std::move(element));
    addingLog.info("Batch add via " + source + ": +" + std::to_string(count) + " -> " +
                   std::to_string(elements.size()) + " elements");
    delegate->updateDockElements(std::move(elements), dock_.id, saveImmediately);
}

void DockItemsTab::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    // One local file is enough to accept the drag; dropEvent sorts out the rest. Without one the
    // event gets no answer here.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            platform::answerFileDrop(*event, true);
            return;
        }
}

void DockItemsTab::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    // URLs without a local path are passed over, so a mixed drop still adds its local files.
    for (const QUrl& url : event->mimeData()->urls())
        if (const auto path = platform::localFilePath(url)) paths.push_back(path->string());
    platform::answerFileDrop(*event, !paths.empty());
    if (paths.empty()) return;
    // The drop's source waits for this answer; the items are added on the next turn.
    c_.scheduler.after(0, [self = QPointer(this), paths] {
        // The tab may be gone by the next turn. The paths were copied because the event does not
        // live that long.
        if (self) self->addURLs(paths, "drop", true);
    });
}

}  // namespace wharfside
