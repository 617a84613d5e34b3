// The items tab's row actions and the settings windows of items, folders and widgets it opens, with
// what it does when they report back.
#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/ItemOpening.h"
#include "dock/views/DockAlerts.h"
#include "model/WidgetRegistry.h"
#include "platform/FileIcons.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/TypeName.h"
#include "platform/UserDefaults.h"
#include "platform/VisibleName.h"
#include "ui/items/FolderConfigWindowController.h"
#include "ui/items/ItemConfigWindowController.h"
#include "ui/management/DockItemsTab.h"
#include "ui/management/DockManager.h"

namespace wharfside {

namespace {

// Item and folder windows are kept by item id and report through callbacks that hold a guarded
// pointer to the tab. Each save or preview finds the item again by id and edits a copy of the
// elements: a preview sets that copy on the model, a save hands it to the delegate. Widget windows
// belong to the delegate and report through a WidgetConfigApplier, which encodes the
// configuration, rebuilds the widget under its old id and puts it in the old one's place. Edits to
// something no longer in the dock are dropped, never added back.
const platform::Log itemsLog{"DockItemsTab"};

std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string orNil(const std::optional<std::string>& text) {
    return text.value_or("nil");
}

void applyFolderValues(DockItem& item, const FolderConfigValues& values) {
    // Each field listed is overwritten, also by an empty value, so clearing a name in the window
    // clears it in the item. Fields not listed, such as the path, stay as they are.
    item.customDisplayName = values.customDisplayName;
    item.displayNameMode = values.displayNameMode;
    item.customVisibleName = values.customVisibleName;
    // The item keeps the tint as hex text; no colour in the window removes the stored one.
    item.iconTintColor = values.tintColor ? std::optional(values.tintColor->hexString()) : std::nullopt;
    item.alwaysDisplayName = values.alwaysDisplayName;
    item.folderBrowser = values.folderBrowser;
    item.folderOpenWithAppBundleID = values.openWithAppBundleID;
}

void applyItemValues(DockItem& item, const ItemConfigValues& values) {
    item.customDisplayName = values.customDisplayName;
    item.displayNameMode = values.displayNameMode;
    item.hideFileExtension = values.hideFileExtension;
    // An item that is not a folder carries no folder settings: whatever was stored is put back to
    // the defaults on each preview and save.
    item.folderBrowser = FolderBrowserSettings();
    item.folderOpenWithAppBundleID.reset();
}

FolderPickerServices pickerServices(const DockContext& dock) {
    FolderPickerServices services;
    // Only the icons are filled in; the other services keep their default values.
    services.icons = dock.services.icons;
    return services;
}

// What an applied widget configuration needs, held by value: the widget settings window belongs to
// the application delegate and may outlive the tab that opened it, and its edits must still land.
struct WidgetConfigApplier {
    // Held as a plain pointer, so the context must outlive each window that carries an applier.
    // The tab itself need not.
    DockContext* dock;
    Uuid dockId;
    // May be empty: apply then stops as it does for a failed encoding, and the log shows only the
    // configuration's type.
    std::function<std::optional<Bytes>(const std::any&, const std::string&)> encode;
    // May be null, in which case no panel is refreshed.
    WidgetPanels* panels;

    void apply(const AnyDockWidget& widget, const std::any& newConfig) const;
};

// Declared ahead because apply uses it before its definition further down.
std::string configurationText(const std::any& configuration,
                              const std::function<std::optional<Bytes>(const std::any&, const std::string&)>&,
                              const AnyDockWidget&);

WidgetConfigApplier applierFor(ManagementContext& context, const Uuid& dock) {
    // Copies the dock's id and the encoder and takes no pointer to the tab, so the result stays
    // usable after the tab is gone.
    return {&context.dock, dock, context.encodeWidgetConfiguration, context.widgetPanels};
}

// The settings window's two reports: a live change applies only for widgets that follow edits; a
// save applies for every widget.
void applyChange(const WidgetConfigApplier& applier, const std::any& configuration, bool liveUpdate,
                 const AnyDockWidget& widget) {
    // An edit not applied here is not kept either: the save brings the whole configuration again.
    if (!liveUpdate) {
        itemsLog.info("Config changed (not applying yet, waiting for save)");
        return;
    }
    itemsLog.info("Applying live config update for " + widget.metadata().displayName);
    applier.apply(widget, configuration);
}

void applySave(const WidgetConfigApplier& applier, const std::any& configuration,
               const AnyDockWidget& widget) {
    itemsLog.info("Saving final config and applying to widget");
    applier.apply(widget, configuration);
}

void WidgetConfigApplier::apply(const AnyDockWidget& widget, const std::any& newConfig) const {
    const WidgetMetadata& metadata = widget.metadata();
    itemsLog.info("Updating widget config: " + metadata.displayName);
    itemsLog.info("New config: " + configurationText(newConfig, encode, widget));
    // The delegate and the model are looked up at each report, since a settings window can stay
    // open while docks change.
    DockAppDelegate* delegate = dock->delegate;
    if (!delegate) {
        itemsLog.info("❌ Cannot get AppDelegate");
        return;
    }
    const DockItemsModel* model = delegate->itemsModel(dockId);
    if (!model) {
        itemsLog.info("❌ No items model for dock " + dockId.toString());
        return;
    }
    // All work is done on this copy, so each early return below leaves the dock as it was.
    auto elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const DockElement& element) { return element.id() == widget.id(); });
    // The widget may have been removed while its window was open. The edit is then dropped and the
    // widget is not put back.
    if (found == elements.end()) {
        itemsLog.info("❌ Widget not found in elements array");
        return;
    }
    const auto index = found - elements.begin();
    itemsLog.info("Found widget at index " + std::to_string(index));
    // Items and widgets share one list and are matched by id alone, so the kind is checked before
    // found->widget() is used.
    if (!found->isWidget()) return;
    const std::string& identifier = metadata.identifier;
    // A missing encoder and a failed encoding both give no data and end in the same log lines.
    const auto data = encode ? encode(newConfig, identifier) : std::nullopt;
    if (!data) {
        itemsLog.info("❌ Failed to encode widget configuration");
        itemsLog.info("❌ Widget identifier: " + identifier);
        itemsLog.info("❌ Config type: " + unqualifiedTypeName(newConfig));
        return;
    }
    const auto factory = WidgetRegistry::shared().factory(identifier);
    if (!factory) {
        itemsLog.info("❌ Failed to recreate widget with new configuration");
        return;
    }
    // The widget is made anew from the encoded data instead of being changed in place. It keeps
    // its id, so the window's next report, which still carries the widget it was opened with,
    // finds this one.
    AnyDockWidget rebuilt = (*factory)(widget.id(), *data);
    // Nothing changed (a Save or Cancel after no edit): the dock and its file stay as they are.
    if (found->widget()->hasSameConfiguration(rebuilt)) {
        itemsLog.info("Widget config unchanged: " + metadata.displayName);
        return;
    }
    itemsLog.info("✅ Recreated widget " + widget.id().toString() + " with new configuration");
    *found = DockElement(std::move(rebuilt));
    // Only folder stacks and dock folders have a panel to follow the change; for other widgets
    // there is no target.
    if (const auto target = DockItemsTab::panelUpdateTarget(identifier, widget.id()))
        target->refreshPanel(newConfig, panels);
    itemsLog.info("Calling updateDockElements");
    // The false leaves out the request to save at once, which adding and duplicating a widget do
    // make.
    delegate->updateDockElements(std::move(elements), dockId, false);
    itemsLog.info("✅ Widget config updated: " + metadata.displayName);
}

// The configuration as the log shows it: its type and, when it can be written, its JSON form.
std::string configurationText(
    const std::any& configuration,
    const std::function<std::optional<Bytes>(const std::any&, const std::string&)>& encode,
    const AnyDockWidget& widget) {
    // The type is always shown; the JSON is added only when there is an encoder and it succeeds.
    std::string text = unqualifiedTypeName(configuration);
    if (encode)
        if (const auto data = encode(configuration, widget.metadata().identifier))
            text += " " + stringFromBytes(*data);
    return text;
}

}  // namespace

DockItemsTab::~DockItemsTab() {
    // The windows' restores change the dock; the tab need not follow it any more.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    // Both disconnects come before the windows go, so that changes made while they close do not
    // call back into a tab that is being destroyed.
    disconnect(&c_.dockManager, nullptr, this, nullptr);
    // Cleared in the destructor's body, while the tab's members and the guarded pointers in the
    // callbacks are still good. Left to member destruction, the windows would close on a tab
    // already half taken apart.
    openFolderConfigWindows_.clear();
    openItemConfigWindows_.clear();
}

// Items.

void DockItemsTab::configureItem(const DockItem& item) {
    // Everything that is not a folder gets the item window.
    if (item.type == DockItemType::folder)
        openFolderConfigWindow(item);
    else
        openItemConfigWindow(item);
}

void DockItemsTab::openFolderConfigWindow(const DockItem& item) {
    // A closed window's controller stays in the map, so finding an entry is not enough: only a
    // visible window is brought forward, a hidden one is replaced below.
    if (const auto open = openFolderConfigWindows_.find(item.id);
        open != openFolderConfigWindows_.end() && open->second->isWindowVisible()) {
        itemsLog.info("Folder config window already open for: " + item.name);
        open->second->showWindow(this);
        return;
    }
    itemsLog.info("Opening folder config for: " + item.name);
    itemsLog.info("  - Display mode: " + std::string(toRaw(item.displayNameMode)));
    itemsLog.info("  - Custom name: " + orNil(item.customDisplayName));
    itemsLog.info("  - Custom visible name: " + orNil(item.customVisibleName));
    itemsLog.info("  - Tint color: " + orNil(item.iconTintColor));
    itemsLog.info("  - Always display name: " + boolText(item.alwaysDisplayName));
    const QPointer<DockItemsTab> self(this);
    // The callbacks keep the id and not the item, so each report works on the item as the dock
    // holds it at that time.
    const Uuid id = item.id;
    // The order matters: save first, then preview. Both have the same signature, so swapping them
    // would compile and turn each preview into a save.
    FolderConfigCallbacks callbacks{[self, id](const FolderConfigValues& values) {
                                        if (self) self->saveFolderConfiguration(id, values);
                                    },
                                    [self, id](const FolderConfigValues& values) {
                                        if (self) self->previewFolderConfiguration(id, values);
                                    }};
    auto& stored = openFolderConfigWindows_[id];
    // The new controller is complete before the assignment destroys the hidden one it replaces.
    stored = std::make_unique<FolderConfigWindowController>(
        item, std::move(callbacks),
        FolderConfigWindowController::Services{c_.scheduler, platform::UserDefaults::standard(),
                                               pickerServices(c_.dock)});
    stored->onClose = [self, item] {
        if (self) self->folderConfigWindowClosed(item);
    };
    // An item with an icon of its own keeps it. Otherwise the sheet shows at once what
    // iconWithoutWaiting returns, and shows the later picture if the callback brings one.
    if (!item.icon)
        if (platform::FileIcons* icons = c_.dock.services.icons) {
            FolderConfigSheet* sheet = stored->sheet();
            sheet->showIcon(icons->iconWithoutWaiting(
                item.path, sheet, [sheet](const QImage& icon) { sheet->showIcon(icon); }, true));
        }
    // Comes last, so the window appears with its close handler and first picture already set.
    stored->showWindow(this);
}

void DockItemsTab::openItemConfigWindow(const DockItem& item) {
    // The same rule as for folders: a visible window is reused, a closed one gets a new
    // controller.
    if (const auto open = openItemConfigWindows_.find(item.id);
        open != openItemConfigWindows_.end() && open->second->isWindowVisible()) {
        open->second->showWindow(this);
        return;
    }
    const QPointer<DockItemsTab> self(this);
    const Uuid id = item.id;
    // The order is save, preview, change icon, revert icon. Each pair shares a signature, so the
    // compiler would not notice a swap.
    ItemConfigCallbacks callbacks{[self, id](const ItemConfigValues& values) {
                                      if (self) self->saveItemConfiguration(id, values);
                                  },
                                  [self, id](const ItemConfigValues& values) {
                                      if (self) self->previewItemConfiguration(id, values);
                                  },
                                  [self, id] {
                                      if (self) self->requestIconChange(id);
                                  },
                                  [self, id] {
                                      if (self) self->requestIconRevert(id);
                                  }};
    auto& stored = openItemConfigWindows_[id];
    stored = std::make_unique<ItemConfigWindowController>(
        item, dock_.id, std::move(callbacks),
        ItemConfigWindowController::Services{c_.scheduler, c_.notifications,
                                             platform::UserDefaults::standard(), dockItemLookup(c_.dock)});
    // The item is captured as it was at opening; the handler uses it only to name the window in
    // the log.
    stored->onClose = [self, item] {
        if (self) self->itemConfigWindowClosed(item);
    };
    // Applications and files show the desktop's picture of their path, which the item does not keep:
    // read on a file reader, it follows the window.
    if (!item.icon)
        if (platform::FileIcons* icons = c_.dock.services.icons) {
            ItemConfigSheet* sheet = stored->sheet();
            sheet->showIcon(icons->iconWithoutWaiting(
                item.path, sheet, [sheet](const QImage& icon) { sheet->showIcon(icon); }));
        }
    stored->showWindow(this);
}

FolderConfigWindowController* DockItemsTab::folderConfigWindow(const Uuid& item) const {
    // Also finds the controller of a closed window. The map owns it: the pointer is good until the
    // same item's window is built anew or the tab goes.
    const auto found = openFolderConfigWindows_.find(item);
    return found == openFolderConfigWindows_.end() ? nullptr : found->second.get();
}

ItemConfigWindowController* DockItemsTab::itemConfigWindow(const Uuid& item) const {
    // A result does not mean the window is on screen; openItemConfigWindow asks isWindowVisible
    // for that.
    const auto found = openItemConfigWindows_.find(item);
    return found == openItemConfigWindows_.end() ? nullptr : found->second.get();
}

void DockItemsTab::openApplication(const DockItem& item) {
    platform::Applications* applications = c_.dock.services.applications;
    if (!applications) return;
    try {
        // A failed launch throws. It is caught here and logged, without an alert, so the exception
        // does not reach the menu or button that called.
        ItemOpening::openPath(*applications, item.path);
    } catch (const platform::LaunchError& error) {
        itemsLog.info("❌ Failed to open " + item.path + ": " + error.what());
    }
}

void DockItemsTab::quitApplication(const DockItem& item) {
    platform::Applications* applications = c_.dock.services.applications;
    if (!applications) return;
    // Looked up at the moment of the request: an application that has ended meanwhile gives no
    // result, and nothing happens.
    if (const auto running = ApplicationResolution::runningApplication(item, *applications))
        ItemOpening::quitPolitely(*applications, *running);
}

void DockItemsTab::showInFinder(const DockItem& item) {
    if (platform::Applications* applications = c_.dock.services.applications) applications->reveal(item.path);
}

// What the item and folder windows report.

std::optional<std::vector<DockElement>> DockItemsTab::elementsWithItem(
    const Uuid& item, const std::function<void(DockItem&)>& edit) const {
    // Returns an edited copy of the whole list and leaves the model alone. No delegate, no model
    // and no such item all give an empty result, so a caller that gets a list may use the delegate
    // and the model without testing them again.
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = delegate ? delegate->itemsModel(dock_.id) : nullptr;
    if (!model) return std::nullopt;
    auto elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(), [&](const DockElement& element) {
        // The kind is tested first because item() is read only for items; a widget with the same
        // id would not match.
        return element.isItem() && element.item()->id == item;
    });
    if (found == elements.end()) return std::nullopt;
    edit(*found->item());
    return elements;
}

void DockItemsTab::reportItemGone(const Uuid& item) {
    std::string name;
    // The item is no longer in the dock, so its name comes from the controller of the window it
    // was edited in. The name stays empty if there is none.
    if (const auto* folder = folderConfigWindow(item)) name = folder->folderItem().name;
    if (const auto* window = itemConfigWindow(item)) name = window->item().name;
    itemsLog.info("⚠️ " + name + " is no longer in its dock; its settings were not saved");
    // After the settings window has closed.
    c_.scheduler.after(0, [&alerts = c_.alerts, name] {
        alerts.runModal({"\u201c" + visibleName(name) + "\u201d is no longer in its dock",
                         "It was removed while its settings window was open, so the settings were not saved.",
                         {"OK"},
                         DockAlert::Style::warning,
                         0});
    });
}

void DockItemsTab::saveFolderConfiguration(const Uuid& item, const FolderConfigValues& values) {
    itemsLog.info("Folder config saved - mode: " + std::string(toRaw(values.displayNameMode)) +
                  ", customName: " + orNil(values.customDisplayName) + ", customVisibleName: " +
                  orNil(values.customVisibleName) + ", tintColor: " + colorLogText(values.tintColor) +
                  ", alwaysDisplayName: " + boolText(values.alwaysDisplayName) +
                  ", openWithApp: " + orNil(values.openWithAppBundleID));
    // The item is found by id in the current list, so changes made to other elements while the
    // window was open are kept.
    auto elements = elementsWithItem(item, [&](DockItem& found) { applyFolderValues(found, values); });
    // Only a save reports a missing item; a preview passes over it without a word.
    if (!elements) return reportItemGone(item);
    // Passes false, so the save is not asked for at once.
    c_.dock.delegate->updateDockElements(std::move(*elements), dock_.id, false);
}

void DockItemsTab::previewFolderConfiguration(const Uuid& item, const FolderConfigValues& values) {
    auto elements = elementsWithItem(item, [&](DockItem& found) { applyFolderValues(found, values); });
    // Goes straight to the model and past updateDockElements, which is what sets a preview apart
    // from a save. The delegate and model need no test: elementsWithItem has just found both.
    if (elements) c_.dock.delegate->itemsModel(dock_.id)->setElements(std::move(*elements));
}

void DockItemsTab::folderConfigWindowClosed(const DockItem& item) {
    // The controller is left in its map on purpose: this call comes from its own onClose, and
    // erasing it here would destroy it while it is still running.
    itemsLog.info("Folder config window closed: " + item.name);
}

void DockItemsTab::saveItemConfiguration(const Uuid& item, const ItemConfigValues& values) {
    auto elements = elementsWithItem(item, [&](DockItem& found) { applyItemValues(found, values); });
    // The item may have been removed while the window was open; the user is told instead of the
    // settings being lost in silence.
    if (!elements) return reportItemGone(item);
    c_.dock.delegate->updateDockElements(std::move(*elements), dock_.id, false);
}

void DockItemsTab::previewItemConfiguration(const Uuid& item, const ItemConfigValues& values) {
    auto elements = elementsWithItem(item, [&](DockItem& found) { applyItemValues(found, values); });
    // Shown through the model only, like a folder's preview.
    if (elements) c_.dock.delegate->itemsModel(dock_.id)->setElements(std::move(*elements));
}

namespace {

// The first element with the id, item or widget, as the dock holds it now.
const DockElement* currentElement(const DockContext& dock, const Uuid& dockId, const Uuid& id) {
    // The result points into the model's list and is good only until that list changes. Both
    // callers copy the item out at once.
    const DockItemsModel* model = dock.delegate ? dock.delegate->itemsModel(dockId) : nullptr;
    if (!model) return nullptr;
    const auto& elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const DockElement& element) { return element.id() == id; });
    return found == elements.end() ? nullptr : &*found;
}

}  // namespace

void DockItemsTab::requestIconChange(const Uuid& item) {
    const DockElement* element = currentElement(c_.dock, dock_.id, item);
    // The lookup matches widgets too, and only items have an icon to change here.
    if (!element || !element->isItem()) return;
    // The picker belongs to the settings window that asked for it, and gives the keyboard back to it.
    const auto window = openItemConfigWindows_.find(item);
    // Passes a copy of the item, because choosing a picture can change the list the pointer leads
    // into. Without a settings window the picker gets no parent.
    changeIcon(DockItem(*element->item()),
               window == openItemConfigWindows_.end() ? nullptr : window->second->window());
}

void DockItemsTab::requestIconRevert(const Uuid& item) {
    // Takes the item as it is in the dock now, not as it was when the window opened, so changes
    // made since then are part of what is reverted.
    if (const DockElement* element = currentElement(c_.dock, dock_.id, item); element && element->isItem())
        revertToOriginalIcon(DockItem(*element->item()));
}

void DockItemsTab::itemConfigWindowClosed(const DockItem& item) {
    // As with folders, the controller stays in its map until the next opening replaces it.
    itemsLog.info("Item config window closed: " + item.name);
}

// Widgets.

const std::set<std::string>& DockItemsTab::liveUpdateWidgetIdentifiers() {
    // Widgets listed here are rebuilt in the dock at each change report; all others wait for the
    // save. The set is built once, at first use.
    static const std::set<std::string> identifiers = {
        "com.wharfside.widget.clock",   "com.wharfside.widget.livedock",    "com.wharfside.widget.spacer",
        "com.wharfside.widget.divider", "com.wharfside.widget.folderstack", "com.wharfside.widget.timer",
        "com.wharfside.widget.cpu",     "com.wharfside.widget.memory",      "com.wharfside.widget.gpu",
        "com.wharfside.widget.battery", "com.wharfside.widget.dockfolder",  "com.wharfside.widget.metronome",
        "com.wharfside.widget.clicker", "com.wharfside.widget.bluetooth"};
    return identifiers;
}

void DockItemsTab::openWidgetConfigWindow(const AnyDockWidget& widget) {
    itemsLog.info("Opening widget config window for: " + widget.metadata().displayName);
    // Opened on the next turn, so the menu or click that asked for it can finish first. The widget
    // is held by value and the tab by a guarded pointer.
    c_.scheduler.after(0, [self = QPointer(this), widget] {
        if (self) self->presentWidgetConfigWindow(widget);
    });
}

void DockItemsTab::presentWidgetConfigWindow(const AnyDockWidget& widget) {
    // Decided once, at opening, and copied into the change callback.
    const bool liveUpdate = liveUpdateWidgetIdentifiers().contains(widget.metadata().identifier);
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) return;
    const WidgetConfigApplier applier = applierFor(c_, dock_.id);
    // Both callbacks hold copies of the applier and the widget and no pointer to the tab. Of that
    // widget only the id and the metadata matter later; its place and present configuration are
    // read from the dock.
    delegate->showWidgetConfigWindow(
        widget, widget.id(), dock_.id,
        [applier, liveUpdate, widget](const std::any& configuration) {
            applyChange(applier, configuration, liveUpdate, widget);
        },
        [applier, widget](const std::any& configuration) { applySave(applier, configuration, widget); });
}

void DockItemsTab::widgetConfigChanged(const std::any& configuration, bool liveUpdate,
                                       const AnyDockWidget& widget) {
    // The same path as the window's change callback, with an applier made for this one call.
    applyChange(applierFor(c_, dock_.id), configuration, liveUpdate, widget);
}

void DockItemsTab::widgetConfigSaved(const std::any& configuration, const AnyDockWidget& widget) {
    applySave(applierFor(c_, dock_.id), configuration, widget);
}

void DockItemsTab::updateWidgetConfig(const AnyDockWidget& widget, const std::any& newConfig) {
    // Applies without the live update test, as a save does.
    applierFor(c_, dock_.id).apply(widget, newConfig);
}

std::optional<Bytes> DockItemsTab::encodeWidgetConfiguration(const std::any& configuration,
                                                             const std::string& identifier) const {
    // A context without an encoder gives the same empty answer as a failed encoding, so callers
    // need one test.
    return c_.encodeWidgetConfiguration ? c_.encodeWidgetConfiguration(configuration, identifier)
                                        : std::nullopt;
}

std::optional<DockItemsTab::WidgetPanelUpdateTarget> DockItemsTab::panelUpdateTarget(
    const std::string& identifier, const Uuid& widgetId) {
    // Only these two widgets have a panel that must follow their configuration. The empty result
    // at the end lets apply skip the step for the rest.
    if (identifier == "com.wharfside.widget.folderstack")
        return WidgetPanelUpdateTarget{WidgetPanelUpdateTarget::Kind::folderStack, widgetId};
    if (identifier == "com.wharfside.widget.dockfolder")
        return WidgetPanelUpdateTarget{WidgetPanelUpdateTarget::Kind::dockFolder, widgetId};
    return std::nullopt;
}

void DockItemsTab::WidgetPanelUpdateTarget::refreshPanel(const std::any& configuration,
                                                         WidgetPanels* panels) const {
    if (!panels) return;
    // The two panels are treated differently: a folder stack's is closed, while a dock folder's is
    // refreshed with the new configuration.
    if (kind == Kind::folderStack)
        panels->dismissFolderStackPanel(widgetId);
    else
        panels->refreshDockFolderPanel(widgetId, configuration);
}

void DockItemsTab::duplicateURLWidget(const AnyDockWidget& widget) {
    // The keys cleared below belong to the URL widget's configuration, so any other widget is
    // turned away.
    if (widget.metadata().identifier != kURLWidgetIdentifier) {
        itemsLog.info("❌ Cannot duplicate: not a URL widget");
        return;
    }
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        itemsLog.info("❌ Cannot get AppDelegate");
        return;
    }
    // The copy keeps every setting of the source's look; its address and title start empty.
    std::optional<Bytes> data;
    // A failure to encode or to parse leaves data empty. Both catches do nothing because the test
    // below reports it.
    try {
        // Going through the JSON form carries over each key that is not reset below, without
        // naming them here.
        Json configuration = parseJson(stringFromBytes(widget.encodeConfiguration()));
        if (configuration.is_object()) {
            // This id lives inside the configuration and is separate from the widget's own id,
            // generated further down. Both are new, so the copy shares neither with its source.
            configuration["id"] = Uuid::generate().toString();
            configuration["url"] = "";
            configuration["title"] = "";
            data = bytesFromString(writeJson(configuration));
        }
    } catch (const EncodeError&) {
    } catch (const DecodeError&) {
    }
    const auto factory = WidgetRegistry::shared().factory(kURLWidgetIdentifier);
    // Also covers a configuration that parsed but was no object, since data is then still empty.
    if (!data || !factory) {
        itemsLog.info("❌ Failed to create duplicated URL widget");
        return;
    }
    AnyDockWidget copy = (*factory)(Uuid::generate(), *data);
    const DockItemsModel* model = delegate->itemsModel(dock_.id);
    // Room is asked last, so the alert about a full dock appears only when the copy could
    // otherwise have been added.
    if (!model || !hasRoom(dock_.id, "Widget Not Duplicated")) return;
    auto elements = model->elements();
    // Copied and not moved, because the delayed call below still needs it.
    elements.emplace_back(copy);
    delegate->updateDockElements(std::move(elements), dock_.id, true);
    itemsLog.info("✅ URL widget duplicated with styling, opening config");
    // The settings open after a delay, once the dock has been updated. The captured copy has the
    // id of the element just added, so edits in its window find that element and not the source.
    c_.scheduler.after(0.3, [self = QPointer(this), copy] {
        if (self) self->openWidgetConfigWindow(copy);
    });
}

}  // namespace wharfside
