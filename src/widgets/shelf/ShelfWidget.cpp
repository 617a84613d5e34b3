/*
 * Connects the personal and the cloud shelf widget to the parts they share: the view, the panel,
 * the data source of each kind and the registry that assistants read. Both types pass their id and
 * kind to the same helper functions and differ in metadata, kind and the sync setting forced on
 * their configurations. Data sources are looked up by kind, so widgets of one kind work on one
 * source, while views and registrations go by widget id. Appearing registers a widget's entries
 * and disappearing withdraws them. Migration has to run before the sources adopt what is stored.
 */
#include "widgets/shelf/ShelfWidget.h"

#include <QCursor>
#include <map>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/ScreenGeometry.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/shelf/ShelfConfigView.h"
#include "widgets/shelf/ShelfControls.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/shelf/ShelfLegacyMigration.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidgetView.h"

namespace wharfside {

namespace {

// A shown shelf widget's entries, as assistants fingerprint and list them, and the worker of its
// scope's data source, on which the assistant's file work for the shelf runs.
class ShelfRuntimeObject final : public WidgetRuntimeObject {
  public:
    // Keeps only the kind and looks the source up on each call, so it holds no pointer that could
    // outlast the source.
    explicit ShelfRuntimeObject(ShelfKind kind) : kind_(kind) {}
    bool performAway(std::function<void()> work, std::function<void()> done) override {
        ShelfDataSource* source = ShelfDataSourceStore::shared().existing(kind_);
        // On false neither `work` nor `done` has been taken over, and the caller has to deal with
        // the work itself.
        if (!source) return false;
        source->perform(std::move(work), std::move(done));
        return true;
    }
    std::optional<bridge::JSONValue::Array> entries(const Uuid&) const override {
        const ShelfDataSource* source = ShelfDataSourceStore::shared().existing(kind_);
        // No answer means that there is no data source; a shelf without items answers with an
        // empty array instead.
        if (!source) return std::nullopt;
        bridge::JSONValue::Array entries;
        for (const auto& item : source->items())
            entries.push_back(bridge::JSONValue::fromJson(encodeJson(item)));
        return entries;
    }

  private:
    ShelfKind kind_;
};

// Keeps each registration for as long as its widget is shown. The map is made on first use and is
// not locked, so it belongs to one thread.
std::map<Uuid, WidgetRuntimeRegistry::Registration>& shelfRegistrations() {
    static std::map<Uuid, WidgetRuntimeRegistry::Registration> registrations;
    return registrations;
}

// The shown shelf's entries for assistants; the view hands the source the widget's settings.
void appearShelf(const Uuid& id, ShelfKind kind) {
    // Asked for first so that the source exists: the object registered next only looks for an
    // existing one and would otherwise have no entries to give.
    ShelfDataSourceStore::shared().dataSource(kind);
    shelfRegistrations()[id] = WidgetRuntimeRegistry::shared().registerObject(
        id, WidgetRuntimeRole::shelfDataSource, std::make_shared<ShelfRuntimeObject>(kind));
}

void disappearShelf(const Uuid& id) {
    // Erasing destroys the stored registration. An id that never appeared is no error, as the
    // erase then does nothing.
    shelfRegistrations().erase(id);
    ShelfPanelController::shared().close();
}

QWidget* makeShelfView(const Uuid& id, ShelfKind kind, const ShelfConfiguration& configuration,
                       DockState& state, QWidget* parent) {
    // The parent owns the view, as usual in Qt. The source is passed by reference and must outlive
    // it.
    return new ShelfWidgetView(id, kind, configuration, state,
                               ShelfDataSourceStore::shared().dataSource(kind), parent);
}

void tapShelf(const Uuid& id, ShelfKind kind, const WidgetAction& action) {
    if (action.kind != WidgetAction::Kind::tap) return;
    // A shown view toggles, so a second tap closes the panel, and it anchors the panel to its
    // dock. Without a view the panel is only shown, placed by the pointer, with no dock window or
    // orientation in the anchor.
    if (ShelfWidgetView* view = ShelfWidgetView::viewOf(id)) return view->togglePanel();
    ShelfPanelController::Anchor anchor;
    anchor.location = platform::ScreenGeometry::current().pointerToGlobal(QCursor::pos());
    ShelfPanelController::shared().show(ShelfDataSourceStore::shared().dataSource(kind), kind, anchor);
}

}  // namespace

const WidgetMetadata& ShelfWidget::metadata() {
    // Built once, on the first call, so the returned reference stays valid while the program runs.
    static const WidgetMetadata metadata{"com.wharfside.widget.shelf",
                                         "Shelf (Personal)",
                                         "Local temporary storage for drag and drop files",
                                         "tray",
                                         "Utility",
                                         "1.0.0"};
    return metadata;
}

QWidget* ShelfWidget::makeView(DockState& state, QWidget* parent) const {
    return makeShelfView(id, kind, configuration, state, parent);
}

void ShelfWidget::handleAction(const WidgetAction& action) const {
    tapShelf(id, kind, action);
}

void ShelfWidget::onAppear() const {
    appearShelf(id, kind);
}

void ShelfWidget::onDisappear() const {
    disappearShelf(id);
}

const WidgetMetadata& ShelfCloudWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.shelf.cloud",
                                         "Shelf (Cloud)",
                                         "A private cloud shelf for files you want across devices.",
                                         "icloud.and.arrow.up",
                                         "Utility",
                                         "1.0.0"};
    return metadata;
}

QWidget* ShelfCloudWidget::makeView(DockState& state, QWidget* parent) const {
    return makeShelfView(id, kind, configuration, state, parent);
}

void ShelfCloudWidget::handleAction(const WidgetAction& action) const {
    tapShelf(id, kind, action);
}

void ShelfCloudWidget::onAppear() const {
    appearShelf(id, kind);
}

void ShelfCloudWidget::onDisappear() const {
    disappearShelf(id);
}

void registerShelfWidgets(WidgetRegistry& registry) {
    // The function given here sets the sync flag on the configuration itself, so the flag follows
    // from the widget's type: false for the personal shelf, true for the cloud shelf.
    registry.registerWidget<ShelfWidget>({}, [](ShelfConfiguration& c) { c.cloudSyncEnabled = false; });
    registry.registerWidget<ShelfCloudWidget>({}, [](ShelfConfiguration& c) { c.cloudSyncEnabled = true; });
}

void registerShelfWidgetViews() {
    registerWidgetView<ShelfWidget>();
    registerWidgetView<ShelfCloudWidget>();
    registerShelfConfigFamily();
    registerShelfRuntimeControls();
}

void migrateLegacyShelves(const std::vector<DockDataV5::DockConfiguration>& docks) {
    // Runs to its end first, because the next call has the data sources take up the items it
    // stored.
    ShelfLegacyMigration().migrateLegacyShelves(docks);
    ShelfDataSourceStore::shared().adoptStoredItems();
}

}  // namespace wharfside
