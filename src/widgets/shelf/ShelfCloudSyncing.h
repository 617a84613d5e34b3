#pragma once

#include <functional>
#include <string>

#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

// The cloud shelf's synchronisation as its data sources call it. Main thread.
class ShelfCloudSyncing {
  public:
    virtual ~ShelfCloudSyncing() = default;
    virtual void configure(ShelfScope scope, bool enabled) = 0;
    virtual void syncNow(ShelfScope scope) = 0;
    virtual void enqueueUpload(const ShelfItem& item, ShelfScope scope) = 0;
    // Answers later, on the main thread, whether the remote file is gone.
    virtual void deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool deleted)> done) = 0;
    virtual bool isEnabled(ShelfScope scope) const = 0;
};

}  // namespace wharfside
