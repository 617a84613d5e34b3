/*
 * Hands out one data source per shelf kind from a map, building each on its first request. Account
 * changes and migrated entries go only to the sources that exist by then, which is why a new cloud
 * source asks the collaborators for the current account at once. One static slot holds the
 * installed store that shared() prefers.
 */
#include "widgets/shelf/ShelfDataSourceStore.h"

namespace wharfside {

namespace {

ShelfDataSourceStore*& installedStore() {
    static ShelfDataSourceStore* store = nullptr;
    return store;
}

}  // namespace

ShelfDataSourceStore::ShelfDataSourceStore(ShelfDataSource::Collaborators collaborators)
    : c_(std::move(collaborators)) {}

ShelfDataSourceStore::~ShelfDataSourceStore() {
    // Only the installed store empties the slot, so destroying some other store leaves the shared
    // one in place.
    if (installedStore() == this) installedStore() = nullptr;
}

ShelfDataSourceStore& ShelfDataSourceStore::shared() {
    if (ShelfDataSourceStore* store = installedStore()) return *store;
    // Allocated once and not deleted, so references to it hold even during static destruction at
    // exit.
    static ShelfDataSourceStore* fallback = new ShelfDataSourceStore(ShelfDataSource::Collaborators{});
    return *fallback;
}

void ShelfDataSourceStore::setShared(ShelfDataSourceStore* store) {
    installedStore() = store;
}

ShelfAccount ShelfDataSourceStore::accountOf(const BrindleServicesCoordinator& coordinator) {
    ShelfAccount account;
    account.isAuthenticated = coordinator.isAuthenticated();
    if (coordinator.account())
        account.userID = coordinator.account()->id;
    else if (coordinator.user())
        account.userID = coordinator.user()->id;
    account.server = std::string(toRaw(coordinator.selectedServer()));
    return account;
}

ShelfDataSource& ShelfDataSourceStore::dataSource(ShelfKind kind) {
    if (auto found = dataSources_.find(kind); found != dataSources_.end()) return *found->second;
    // The map owns the source through a unique_ptr, so this reference stays valid when another
    // kind is added.
    auto& source =
        *dataSources_.emplace(kind, std::make_unique<ShelfDataSource>(ShelfScope{kind}, c_)).first->second;
    if (isCloud(kind)) {
        // Without an account callback the source starts from a default ShelfAccount.
        const ShelfAccount account = c_.account ? c_.account() : ShelfAccount{};
        source.updateCloudConnection(account.userID, account.server, account.isAuthenticated);
    }
    return source;
}

ShelfDataSource* ShelfDataSourceStore::existing(ShelfKind kind) const {
    const auto found = dataSources_.find(kind);
    return found == dataSources_.end() ? nullptr : found->second.get();
}

void ShelfDataSourceStore::applyCloudConfigurationToAll() {
    if (ShelfDataSource* cloud = existing(ShelfKind::cloud)) cloud->applyCloudConfiguration(true);
}

void ShelfDataSourceStore::updateCloudConnectionForAll(std::optional<std::string> userID,
                                                       const std::string& server, bool isAuthenticated) {
    for (auto& [kind, source] : dataSources_) source->updateCloudConnection(userID, server, isAuthenticated);
    // Being authenticated without a user ID is not enough: that case drops the registration just
    // as signing out does.
    if (isAuthenticated && userID)
        cloudAccountContext_ = WidgetRuntimeRegistry::shared().registerShared(
            WidgetRuntimeRole::cloudAccountContext, std::make_shared<WidgetRuntimeObject>());
    else
        cloudAccountContext_.reset();
}

void ShelfDataSourceStore::adoptStoredItems() {
    for (auto& [kind, source] : dataSources_) source->adoptStoredItems();
}

}  // namespace wharfside
