#pragma once

#include <vector>

#include "model/DockDataV5.h"
#include "widgets/shelf/ShelfStorageService.h"

namespace wharfside {

// Brings the shelves of the two older layouts into the shared ones, by copying: the oldest layout
// ("shelf" with its own list, one shelf for the program) into the personal shelf, and each
// per-widget folder ("shelves/<kind>/<widget id>") into its kind's shelf. Older folders are never
// changed but for a marker, written once their work is done and saved, so later runs skip them.
// Runs on the main thread before the docks it is given are built; logs, never fails.
class ShelfLegacyMigration {
  public:
    static constexpr const char* kCopyMarker = "legacy-personal-shelf-copied.marker";
    static constexpr const char* kMergeMarker = "merged-into-shared.marker";
    static constexpr const char* kCopyFolder = "legacy-migration-tmp";

    explicit ShelfLegacyMigration(ShelfFiles files = ShelfFiles::standard());

    // The shelf widgets of the docks, in dock and element order, decide what is looked at: the
    // oldest layout only when a personal shelf is among them.
    void migrateLegacyShelves(const std::vector<DockDataV5::DockConfiguration>& docks) const;

    void copyLegacyPersonalShelfIfNeeded() const;
    void writeLegacyCopyMarker() const;
    // The oldest layout's list; nothing when it is missing or cannot be read (logged).
    std::vector<ShelfItem> loadLegacyMetadata() const;
    void mergeScopedLegacyShelf(ShelfKind kind, const Uuid& widgetID) const;

  private:
    std::vector<ShelfItem> readLegacyList(const std::filesystem::path& file) const;

    ShelfFiles files_;
};

}  // namespace wharfside
