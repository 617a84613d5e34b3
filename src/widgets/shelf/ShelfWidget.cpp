#include "widgets/shelf/ShelfWidget.h"

#include <map>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/shelf/ShelfLegacyMigration.h"

namespace wharfside {

namespace {

// A shown shelf widget's entries, as assistants fingerprint and list them.
class ShelfRuntimeObject final : public WidgetRuntimeObject {
  public:
    explicit ShelfRuntimeObject(ShelfKind kind) : kind_(kind) {}
    std::optional<bridge::JSONValue::Array> entries(const Uuid&) const override {
        const ShelfDataSource* source = ShelfDataSourceStore::shared().existing(kind_);
        if (!source) return std::nullopt;
        bridge::JSONValue::Array entries;
        for (const auto& item : source->items())
            entries.push_back(bridge::JSONValue::fromJson(encodeJson(item)));
        return entries;
    }

  private:
    ShelfKind kind_;
};

std::map<Uuid, WidgetRuntimeRegistry::Registration>& shelfRegistrations() {
    static std::map<Uuid, WidgetRuntimeRegistry::Registration> registrations;
    return registrations;
}

// What the widget's view does when shown, until the view exists: the source of its kind takes the
// widget's drop action, and a cloud shelf always switches its scope's sync on.
void appearShelf(const Uuid& id, ShelfKind kind, const ShelfConfiguration& configuration) {
    ShelfDataSource& source = ShelfDataSourceStore::shared().dataSource(kind);
    source.setCurrentDefaultAction(configuration.defaultAction);
    source.applyCloudConfiguration(isCloud(kind));
    shelfRegistrations()[id] = WidgetRuntimeRegistry::shared().registerObject(
        id, WidgetRuntimeRole::shelfDataSource, std::make_shared<ShelfRuntimeObject>(kind));
}

void disappearShelf(const Uuid& id) {
    shelfRegistrations().erase(id);
}

}  // namespace

const WidgetMetadata& ShelfWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.shelf",
                                         "Shelf (Personal)",
                                         "Local temporary storage for drag and drop files",
                                         "tray",
                                         "Utility",
                                         "1.0.0"};
    return metadata;
}

void ShelfWidget::onAppear() const {
    appearShelf(id, kind, configuration);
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

void ShelfCloudWidget::onAppear() const {
    appearShelf(id, kind, configuration);
}

void ShelfCloudWidget::onDisappear() const {
    disappearShelf(id);
}

void registerShelfWidgets(WidgetRegistry& registry) {
    registry.registerWidget<ShelfWidget>({}, [](ShelfConfiguration& c) { c.cloudSyncEnabled = false; });
    registry.registerWidget<ShelfCloudWidget>({}, [](ShelfConfiguration& c) { c.cloudSyncEnabled = true; });
}

void migrateLegacyShelves(const std::vector<DockDataV5::DockConfiguration>& docks) {
    ShelfLegacyMigration().migrateLegacyShelves(docks);
    ShelfDataSourceStore::shared().adoptStoredItems();
}

}  // namespace wharfside
