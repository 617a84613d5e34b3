#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/StoredNumberRanges.h"
#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/Range.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// What a shelf entry holds: a file, a folder or an application's launcher.
enum class ShelfItemType { file, folder, application };

// Where an entry stands with the account's storage.
enum class ShelfCloudSyncStatus { localOnly, syncing, synced, disconnected, failed };

// The two shared shelves: the one kept on this computer and the one also kept in the account's storage.
enum class ShelfKind { personal, cloud };

// What a drop onto a shelf does with the dropped file.
enum class ShelfAction { copy, move };

template <>
struct EnumTraits<ShelfItemType> {
    static constexpr std::string_view name = "ShelfItemType";
    static constexpr std::pair<ShelfItemType, std::string_view> cases[] = {
        {ShelfItemType::file, "file"},
        {ShelfItemType::folder, "folder"},
        {ShelfItemType::application, "application"}};
};

template <>
struct EnumTraits<ShelfCloudSyncStatus> {
    static constexpr std::string_view name = "ShelfCloudSyncStatus";
    static constexpr std::pair<ShelfCloudSyncStatus, std::string_view> cases[] = {
        {ShelfCloudSyncStatus::localOnly, "localOnly"},
        {ShelfCloudSyncStatus::syncing, "syncing"},
        {ShelfCloudSyncStatus::synced, "synced"},
        {ShelfCloudSyncStatus::disconnected, "disconnected"},
        {ShelfCloudSyncStatus::failed, "failed"}};
};

template <>
struct EnumTraits<ShelfKind> {
    static constexpr std::string_view name = "ShelfKind";
    static constexpr std::pair<ShelfKind, std::string_view> cases[] = {{ShelfKind::personal, "personal"},
                                                                       {ShelfKind::cloud, "cloud"}};
};

template <>
struct EnumTraits<ShelfAction> {
    static constexpr std::string_view name = "ShelfAction";
    static constexpr std::pair<ShelfAction, std::string_view> cases[] = {{ShelfAction::copy, "Copy"},
                                                                         {ShelfAction::move, "Move"}};
};

inline bool isCloud(ShelfKind kind) {
    return kind == ShelfKind::cloud;
}
// The fixed id of the kind's shared shelf, which also names its folder.
const Uuid& sharedWidgetID(ShelfKind kind);

// The shelf a storage service, a data source or a sync pass works on.
struct ShelfScope {
    ShelfKind kind = ShelfKind::personal;
    friend bool operator==(const ShelfScope&, const ShelfScope&) = default;
    friend auto operator<=>(const ShelfScope&, const ShelfScope&) = default;
};

// One entry of a shelf. `shelfKind` and `shelfWidgetID` together name the folder of its stored file;
// entries of the oldest layout carry neither.
struct ShelfItem {
    Uuid id;
    std::string originalPath;
    std::string originalName;
    std::string storedFileName;
    Date dateAdded;
    ShelfItemType fileType = ShelfItemType::file;
    std::optional<std::string> cloudFileID;
    std::optional<std::string> cloudOwnerUserID;
    std::optional<std::string> cloudServer;
    ShelfCloudSyncStatus cloudSyncStatus = ShelfCloudSyncStatus::localOnly;
    std::optional<ShelfKind> shelfKind;
    std::optional<Uuid> shelfWidgetID;

    // Backed by a remote file of this account on this server, and confirmed so.
    bool isSyncedCloudItem(const std::optional<std::string>& ownerUserID,
                           const std::optional<std::string>& server) const;

    friend bool operator==(const ShelfItem&, const ShelfItem&) = default;
};

// The settings of one shelf widget. `cloudSyncEnabled` is the widget type's to decide, never the
// stored value's; `maxItems` limits nothing yet.
struct ShelfConfiguration {
    Uuid id = Uuid::generate();
    ShelfAction defaultAction = ShelfAction::copy;
    bool showBadge = true;
    bool persistOnQuit = true;
    bool cloudSyncEnabled = false;
    std::string iconColorHex = "#FFFFFF";
    // What the settings page offers; stored values are held to it.
    static constexpr Range<std::int64_t> kMaxItemsRange = storedNumbers::shelfMaxItems;
    std::int64_t maxItems = 50;

    friend bool operator==(const ShelfConfiguration&, const ShelfConfiguration&) = default;
};

// Required keys must be there and not null; the cloud and folder fields may be missing or null; a
// missing status is `synced` when the entry names a remote file and `localOnly` otherwise. Unknown
// raw values fail the entry.
template <>
struct Coder<ShelfItem> {
    static ShelfItem decode(JsonView v, const CodingPath& path);
    static Json encode(const ShelfItem& item);
};

// Every key may be missing or null (a missing "id" is a new one); a present value of the wrong type,
// or an action that is not "Copy" or "Move" exactly, fails.
template <>
struct Coder<ShelfConfiguration> {
    static ShelfConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const ShelfConfiguration& c);
};

template <>
struct Coder<ShelfScope> {
    static ShelfScope decode(JsonView v, const CodingPath& path);
    static Json encode(const ShelfScope& scope);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::ShelfItem> {
    std::size_t operator()(const wharfside::ShelfItem& item) const noexcept;
};
