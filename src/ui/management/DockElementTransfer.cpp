/*
 * Copies and moves elements between docks by cloning them under new ids. Cloning is layered:
 * cloneElement does the work and reports how it went, cloneElementForTransfer adds the shared
 * registry and logging, and copyElementToDock appends the result to the destination. Copying to
 * all docks and moving both build on that last step. Each change reads a model's whole element
 * list, edits the copy and hands it back through the delegate's updateDockElements.
 */
#include "ui/management/DockElementTransfer.h"

#include <algorithm>
#include <exception>

#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/WidgetRegistry.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log transferLog{"DockElementTransfer"};

}  // namespace

DockItem cloneItemForTransfer(const DockItem& item) {
    DockItem copy = item;
    // A new id keeps original and clone distinct, which moveElementToDock needs because it removes
    // by id.
    copy.id = Uuid::generate();
    copy.notificationCount = 0;
    copy.isRunning = false;
    return copy;
}

std::optional<DockElement> cloneElement(const DockElement& element, const WidgetRegistry& registry,
                                        UnencodableConfiguration whenUnencodable, bool* usedDefault) {
    // Set before any return, so the caller reads a defined value on every path that returns.
    if (usedDefault) *usedDefault = false;
    if (const auto* item = element.item()) return DockElement(cloneItemForTransfer(*item));
    // An element that is not an item is taken to be a widget; the dereference depends on that.
    const AnyDockWidget& widget = *element.widget();
    const auto factory = registry.factory(widget.metadata().identifier);
    if (!factory) return std::nullopt;
    std::optional<Bytes> data;
    try {
        data = widget.encodeConfiguration();
    } catch (const std::exception&) {
        if (whenUnencodable == UnencodableConfiguration::fail) return std::nullopt;
        // data stays empty here, and the factory receives that empty optional in place of encoded
        // settings.
        if (usedDefault) *usedDefault = true;
    }
    return DockElement((*factory)(Uuid::generate(), data));
}

std::optional<DockElement> cloneElementForTransfer(const DockElement& element,
                                                   UnencodableConfiguration whenUnencodable) {
    const WidgetRegistry& registry = WidgetRegistry::shared();
    bool usedDefault = false;
    auto clone = cloneElement(element, registry, whenUnencodable, &usedDefault);
    if (const auto* widget = element.widget()) {
        const std::string& identifier = widget->metadata().identifier;
        // A missing factory and a failed encoding both give an empty clone, so the factory is
        // looked up again to tell them apart in the log.
        if (!registry.factory(identifier))
            transferLog.info("⚠️ Failed to clone widget " + identifier);
        else if (!clone)
            transferLog.info("❌ Settings of widget " + widget->id().toString() + " (" + identifier +
                             ") cannot be encoded; it stays where it is");
        else if (usedDefault)
            transferLog.info("⚠️ Settings of widget " + widget->id().toString() + " (" + identifier +
                             ") cannot be encoded; the copy starts with the default settings");
    }
    return clone;
}

bool copyElementToDock(DockAppDelegate* delegate, const DockElement& element, const Uuid& dock,
                       UnencodableConfiguration whenUnencodable) {
    if (!delegate) return false;
    const DockItemsModel* model = delegate->itemsModel(dock);
    if (!model) {
        transferLog.info("❌ Destination dock " + dock.toString() + " not found");
        return false;
    }
    // Checked before cloning, so a full dock costs no widget construction.
    if (delegate->roomForElements(dock) == 0) {
        transferLog.info("❌ Destination dock " + dock.toString() + " holds as many elements as a dock can");
        return false;
    }
    auto clone = cloneElementForTransfer(element, whenUnencodable);
    if (!clone) return false;
    // The model's list is copied and replaced as a whole; the clone goes to the end.
    auto elements = model->elements();
    elements.push_back(std::move(*clone));
    delegate->updateDockElements(std::move(elements), dock, true);
    return true;
}

std::vector<Uuid> copyElementToAllOtherDocks(DockAppDelegate* delegate, const DockElement& element,
                                             const Uuid& source) {
    std::vector<Uuid> full;
    if (!delegate) return full;
    // The ids are gathered before the first copy, so no loop over the delegate's windows is under
    // way while updateDockElements changes docks.
    std::vector<Uuid> destinations;
    for (const auto& window : delegate->docks())
        if (window && window->dockState().id() != source && delegate->itemsModel(window->dockState().id()))
            destinations.push_back(window->dockState().id());
    // With other docks A, B and C and no room in B, A and C each get their own clone and the
    // result is B alone. A clone that fails is logged and does not appear in the result.
    for (const auto& dock : destinations)
        if (delegate->roomForElements(dock) == 0)
            full.push_back(dock);
        else
            copyElementToDock(delegate, element, dock);
    return full;
}

bool moveElementToDock(DockAppDelegate* delegate, const DockElement& element, const Uuid& source,
                       const Uuid& destination) {
    // Within one dock the steps below would just send the element to the end under a new id.
    if (source == destination) return false;
    // The copy comes before the removal, so a failure here leaves the element in its source dock.
    // With fail, a widget is not replaced by one with default settings.
    if (!copyElementToDock(delegate, element, destination, UnencodableConfiguration::fail)) return false;
    const DockItemsModel* model = delegate->itemsModel(source);
    if (!model) return false;
    auto elements = model->elements();
    std::erase_if(elements, [&](const DockElement& e) { return e.id() == element.id(); });
    delegate->updateDockElements(std::move(elements), source, true);
    return true;
}

}  // namespace wharfside
