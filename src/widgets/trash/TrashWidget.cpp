/*
 * Ties a trash can in a dock to the services and the data source behind it. The services are built
 * once, and each widget id gets one data source in a table that outlasts the views. Appearing
 * starts the watch and registers the can with the assistant's registry; disappearing stops the
 * watch and drops the registration but keeps the source. The registrations thus double as the list
 * of shown cans, which the recount walks.
 */
#include "widgets/trash/TrashWidget.h"

#include <map>
#include <vector>

#include "platform/Log.h"
#include "widgets/core/WidgetObjects.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashControls.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidgetView.h"

namespace wharfside {

namespace {

// Members are destroyed in reverse order, so the registrations go before the services that their
// objects may refer to. The file manager is held by pointer because its constructor can throw;
// null then stands for the failure.
struct TrashServiceObjects {
    std::unique_ptr<TrashFileManager> fileManager;
    TrashMetadataService metadataService;
    NativeTrashManager nativeTrashManager;
    // What the assistant sees of them, for the rest of the run.
    std::vector<WidgetRuntimeRegistry::Registration> offered;
};

// The table is never deleted, so code that runs while the program's statics are destroyed can
// still use it.
PerWidgetObjects<TrashDataSource>& trashDataSources() {
    static auto* const table = new PerWidgetObjects<TrashDataSource>();
    return *table;
}

// What the assistant sees of a service it may use.
class TrashRuntimePresence final : public WidgetRuntimeObject {};

// What the assistant sees of a shown trash can: its data source, on whose worker the assistant's file
// work for the can runs.
class ShownTrashCan final : public WidgetRuntimeObject {
  public:
    explicit ShownTrashCan(Uuid widget) : widget_(widget) {}
    // The source is looked up by id at each call, so this object holds no pointer to it. False
    // means there is no source and neither function was called; true means the work was handed
    // over, not that it succeeded.
    bool performAway(std::function<void()> work, std::function<void()> done) override {
        TrashDataSource* source = TrashWidget::existingDataSource(widget_);
        if (!source) return false;
        source->perform(std::move(work), std::move(done));
        return true;
    }

  private:
    Uuid widget_;
};

// An id has an entry from its widget's appearance to its disappearance.
std::map<Uuid, WidgetRuntimeRegistry::Registration>& trashRuntimeRegistrations() {
    static auto* const registrations = new std::map<Uuid, WidgetRuntimeRegistry::Registration>();
    return *registrations;
}

}  // namespace

const WidgetMetadata& TrashWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.trash",
                                         "Trash",
                                         "Drag files to trash, monitor count, and empty trash",
                                         "trash",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

TrashServices TrashWidget::sharedServices() {
    auto& objects = processWideObject<TrashServiceObjects>([] {
        // The objects live on the heap, so the references to them given out below stay valid when
        // the pointer is returned.
        auto made = std::make_unique<TrashServiceObjects>();
        try {
            made->fileManager = std::make_unique<TrashFileManager>();
        } catch (const std::exception& error) {
            // The desktop's trash still works; the own trash reports the failure on each use.
            platform::writeConsoleLine(std::string("[TrashWidget] Failed to initialize TrashFileManager: ") +
                                       error.what());
        }
        auto& runtime = WidgetRuntimeRegistry::shared();
        made->offered.push_back(runtime.registerShared(
            WidgetRuntimeRole::trashMetadataService,
            trashRecordsRuntimeObject(made->fileManager.get(), made->metadataService)));
        // Without a file manager this role is not registered, while the records object above is
        // registered either way and is given the null pointer.
        if (made->fileManager)
            made->offered.push_back(runtime.registerShared(WidgetRuntimeRole::ownTrashFileManager,
                                                           std::make_shared<TrashRuntimePresence>()));
        made->offered.push_back(runtime.registerShared(WidgetRuntimeRole::systemTrashManager,
                                                       std::make_shared<TrashRuntimePresence>()));
        return made;
    });
    // The file manager is null when its constructor threw, so users of these services must check
    // it.
    return {objects.fileManager.get(), &objects.metadataService, &objects.nativeTrashManager};
}

TrashDataSource& TrashWidget::dataSource() const {
    if (TrashDataSource* existing = trashDataSources().existing(id)) {
        // The mode is compared first, so asking for the source again with an unchanged
        // configuration does not restart the watch.
        if (existing->mode() != configuration.trashMode) {
            existing->setMode(configuration.trashMode);
            existing->startMonitoring();
        }
        return *existing;
    }
    // The services are asked for only when a source has to be made. Making it here does not call
    // startMonitoring; onAppear does.
    return trashDataSources().object(
        id, [this] { return std::make_unique<TrashDataSource>(sharedServices(), configuration.trashMode); });
}

TrashDataSource* TrashWidget::existingDataSource(const Uuid& widget) {
    return trashDataSources().existing(widget);
}

void TrashWidget::recountShownCans() {
    for (const auto& [widget, registration] : trashRuntimeRegistrations())
        if (TrashDataSource* source = existingDataSource(widget)) source->refreshCount();
}

void TrashWidget::onAppear() const {
    // This call makes the source if needed, before the registration below, so the registered
    // object finds it from the start.
    dataSource().startMonitoring();
    trashRuntimeRegistrations()[id] = WidgetRuntimeRegistry::shared().registerObject(
        id, WidgetRuntimeRole::trashDataSource, std::make_shared<ShownTrashCan>(id));
}

void TrashWidget::onDisappear() const {
    // Uses the lookup that makes nothing: a widget whose source was never asked for must not get
    // one on its way out.
    if (TrashDataSource* source = existingDataSource(id)) source->stopMonitoring();
    trashRuntimeRegistrations().erase(id);
}

void TrashWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    if (TrashWidgetView* view = TrashWidgetView::shown(id)) view->actions().openTrash();
}

QWidget* TrashWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The view keeps a copy of this widget but only a reference to the data source, which stays in
    // the table after the view is gone.
    return new TrashWidgetView(*this, dockState, dataSource(), parent);
}

}  // namespace wharfside
