#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/BrindleServicesCoordinator.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/shelf/ShelfDataSource.h"

namespace wharfside {

// The data source of each shelf scope, made on first use and kept for the life of the process.
// The account coordinator pushes every change of who is signed in to all of them; while someone is
// signed in the store offers the account to assistants. Main thread.
class ShelfDataSourceStore final : public CloudAccountReceiver {
  public:
    explicit ShelfDataSourceStore(ShelfDataSource::Collaborators collaborators);
    ~ShelfDataSourceStore() override;

    // The one the program installed, else one on the standard folders without questions or sync.
    static ShelfDataSourceStore& shared();
    static void setShared(ShelfDataSourceStore* store);
    // Who the coordinator says is signed in: the account's id, else the user's.
    static ShelfAccount accountOf(const BrindleServicesCoordinator& coordinator);

    // The cloud scope's source takes the account's state when it is made.
    ShelfDataSource& dataSource(ShelfKind kind);
    ShelfDataSource* existing(ShelfKind kind) const;

    void applyCloudConfigurationToAll() override;
    void updateCloudConnectionForAll(std::optional<std::string> userID, const std::string& server,
                                     bool isAuthenticated) override;
    // After a migration stored entries, the sources made before it take them.
    void adoptStoredItems();

  private:
    ShelfDataSource::Collaborators c_;
    std::map<ShelfKind, std::unique_ptr<ShelfDataSource>> dataSources_;
    // Offered to assistants while someone is signed in: the cloud shelf may then sync.
    WidgetRuntimeRegistry::Registration cloudAccountContext_;
};

}  // namespace wharfside
