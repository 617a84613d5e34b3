#pragma once

#include <QImage>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "backup/BackupApplication.h"
#include "backup/WharfsideImportDockPlan.h"
#include "model/DockDataV5.h"
#include "platform/Clock.h"
#include "platform/JsonFwd.h"

namespace wharfside {

class CustomIconManager;
class DockPersistenceManager;

// Backup bundles (".wharfsidebackup": every dock and the custom icon folder) and share packages
// (".wharfsideshare": chosen docks made share-safe, with their icons as PNG files), both zip archives
// with a "manifest.json" at their root. Every operation is synchronous on the caller's thread, works
// in its own private temporary folder and removes it on success and failure alike.
class WharfsideBackupBundleService {
  public:
    // The record both kinds of archive start with; all eight keys are required.
    struct Manifest {
        std::string format;
        std::int64_t formatVersion = 1;
        std::string profile;
        Date exportedAt;
        std::int64_t dockDataVersion = 0;
        std::int64_t dockCount = 0;
        std::int64_t elementCount = 0;
        std::int64_t iconCount = 0;
        friend bool operator==(const Manifest&, const Manifest&) = default;
    };

    static constexpr const char* kFormat = "com.wharfside.bundle";
    static constexpr const char* kBackupProfile = "backup";
    static constexpr const char* kSharePackageProfile = "moorpost";
    static constexpr const char* kBackupExtension = "wharfsidebackup";
    static constexpr const char* kSharePackageExtension = "wharfsideshare";

    class BundleError : public std::runtime_error {
      public:
        enum class Code {
            processFailed,
            missingAppSupportDirectory,
            missingDockState,
            invalidManifest,
            unsupportedFormat,
            missingDockData,
            noDocksSelected,
            selectedDockNotFound,
        };
        explicit BundleError(Code code, std::string message = {});
        static BundleError processFailed(std::string message) {
            return BundleError(Code::processFailed, std::move(message));
        }
        Code code() const { return code_; }

      private:
        Code code_;
    };

    // What an export or import did: docks, their elements together, and icons.
    struct OperationResult {
        std::int64_t dockCount = 0;
        std::int64_t elementCount = 0;
        std::int64_t iconCount = 0;
        // A share package: the widget types this version cannot read whose widgets went without their
        // settings, sorted, each once.
        std::vector<std::string> unreadWidgetTypes = {};
        // An import past the layout's bounds: what of it did not open, as a sentence; else empty.
        std::string notOpened = {};
        friend bool operator==(const OperationResult&, const OperationResult&) = default;
    };

    // A bundle unpacked by readBackup: the folder (the caller's to remove), its manifest and docks.
    struct ReadBackup {
        std::filesystem::path folder;
        Manifest manifest;
        DockDataV5 dockData;
    };

    // ---- The share package's "moorpost.json" ----

    struct MoorpostAsset {
        std::string id;
        std::string role;  // "custom-icon" or "system-icon"
        std::string filename;
        std::optional<std::string> sourceElementID;
        std::optional<std::string> sourceCustomIconID;
        friend bool operator==(const MoorpostAsset&, const MoorpostAsset&) = default;
    };
    struct MoorpostItem {
        std::string id;
        std::string name;
        std::string displayName;
        std::string tooltipName;
        std::string kind;
        std::optional<std::string> bundleID;
        std::string sanitizedPath;
        std::string pathLabel;
        std::optional<std::string> customDisplayName;
        std::string displayNameMode;
        std::optional<std::string> customVisibleName;
        std::optional<std::string> iconTintColor;
        std::optional<bool> alwaysDisplayName;
        std::optional<bool> hideFileExtension;
        std::optional<std::string> folderOpenWithAppBundleID;
        std::optional<FolderBrowserSettings> folderBrowser;
        std::optional<std::string> iconAssetID;
        friend bool operator==(const MoorpostItem&, const MoorpostItem&) = default;
    };
    struct MoorpostWidget {
        std::string id;
        std::string widgetIdentifier;
        Bytes configurationData;
        std::optional<std::string> configurationJSON;
        std::optional<std::string> presentationJSON;
        // "configurationOmitted": true when this version cannot read the widget's type, so nothing
        // proves its settings free of keys or paths and they were left out.
        bool configurationOmitted = false;
        friend bool operator==(const MoorpostWidget&, const MoorpostWidget&) = default;
    };
    struct MoorpostElement {
        std::string id;
        std::string type;  // "item" or "widget"
        std::optional<MoorpostItem> item;
        std::optional<MoorpostWidget> widget;
        friend bool operator==(const MoorpostElement&, const MoorpostElement&) = default;
    };
    struct MoorpostDock {
        std::string id;
        std::string name;
        DockDataV5::DockAppearance appearance;
        DockDataV5::DockBehavior behavior;
        DockDataV5::DockPosition position;
        std::optional<std::vector<DockDataV5::ScreenAssignmentData>> screenAssignments;
        std::vector<MoorpostElement> elements;
        friend bool operator==(const MoorpostDock&, const MoorpostDock&) = default;
    };
    struct MoorpostPackage {
        std::string schema = "com.wharfside.moorpost";
        std::int64_t schemaVersion = 1;
        Date exportedAt;
        std::string source = "Wharfside";
        std::int64_t dockDataVersion = 5;
        std::vector<MoorpostDock> docks;
        std::vector<MoorpostAsset> assets;
        friend bool operator==(const MoorpostPackage&, const MoorpostPackage&) = default;
    };

    // Counts a widget's items for its summary in a share package (the shelf's files, the trash's);
    // none leaves the widget without a summary.
    using WidgetItemCount = std::function<std::optional<std::int64_t>(const DockDataV5::WidgetData&)>;
    using WidgetTypeCheck = std::function<bool(const std::string& widgetIdentifier)>;

    struct Collaborators {
        // The running application, or null when none runs.
        std::function<BackupApplication*()> application = [] { return nullptr; };
        // The stored configuration, read when no application runs or off the main thread.
        std::function<DockPersistenceManager&()> persistence;
        std::function<CustomIconManager&()> icons;
        // The desktop's picture for a file or folder, at once (a share export on the calling thread).
        std::function<QImage(const std::string& path)> fileIcon;
        // The same read away from the main thread: `done` gets it on the main thread, at least once.
        // The background share export uses it when given.
        std::function<void(const std::string& path, std::function<void(QImage)> done)> requestFileIcon;
        // The application's support folder ("icons" in it travels with a backup); the XDG data
        // folder's "Wharfside" when absent.
        std::optional<std::filesystem::path> supportDirectory;
        // Where private working folders are made; $XDG_RUNTIME_DIR or $TMPDIR when absent.
        std::optional<std::filesystem::path> temporaryDirectory;
        const platform::Clock* clock = nullptr;
        // Item counts by widget identifier, for the widgets that summarise themselves.
        std::map<std::string, WidgetItemCount> widgetItemCounts;
        // Whether this version has the widget type, so that its settings can be made share-safe; the
        // registered widget types when absent.
        WidgetTypeCheck readsWidgetType;
    };

    explicit WharfsideBackupBundleService(Collaborators collaborators);
    // The service of the running application: the user's folders, icon library and stored docks.
    static WharfsideBackupBundleService& shared();

    void setApplication(std::function<BackupApplication*()> application);
    BackupApplication* application() const { return c_.application ? c_.application() : nullptr; }
    void setWidgetItemCount(const std::string& widgetIdentifier, WidgetItemCount count);

    // ---- Helpers shared by every operation ----

    // A new private folder (mode 0700) named the prefix, a hyphen and a fresh upper-case UUID.
    std::filesystem::path makeTemporaryDirectory(const std::string& prefix) const;
    // The support folder, made when missing.
    std::filesystem::path applicationSupportDirectory() const;
    // Removes a file or folder with everything in it; every failure is ignored.
    static void removeItemQuietly(const std::filesystem::path& path) noexcept;

    // The whole layout as it stands, as exports carry it and imports add to it: a pending save is
    // flushed first; on the main thread with an application running its live docks, with what a
    // layout past the bounds left out of them in its place; else the stored configuration (whose
    // errors pass through).
    DockDataV5 wholeDockConfiguration() const;

    // ---- Backup bundles ----

    // Writes every dock and the icon folder; the extension "wharfsidebackup" is appended when the
    // destination lacks it (exactly, case included).
    OperationResult exportBackup(const std::filesystem::path& destination) const;
    // The bundle of `configuration` written to the destination, the icon folder copied in; any thread.
    OperationResult writeBackup(const std::filesystem::path& destination, const DockDataV5& configuration,
                                std::int64_t iconCount) const;
    // Unpacks and checks a bundle; the folder it gives is the caller's to remove.
    ReadBackup readBackup(const std::filesystem::path& bundle) const;
    // Throws invalidManifest or unsupportedFormat for a manifest that is not a backup's of version 1.
    static void validateBackupManifest(const Manifest& manifest);
    // The same for the given profile.
    static void validateManifest(const Manifest& manifest, const std::string& profile);

    // ---- Importing a backup dock by dock ----

    // The docks a backup is compared with: the live docks and their windows on the main thread with an
    // application running, else the stored docks (none when they cannot be read).
    ImportPlanningDocks planningDocks() const;
    // Reads the bundle again and applies its importing plans (changed, not skipped) to the current
    // docks, keeping a pre-import snapshot first, merging the icons, saving, and rebuilding the running
    // docks. Throws noDocksSelected, before anything is read, when no plan imports.
    OperationResult importBackup(const std::filesystem::path& bundle, const ImportDockPlans& plans) const;
    // The same for a bundle read already (by `readBackup`, on a worker): everything after the
    // reading. The read folder is removed in every case.
    OperationResult importReadBackup(const ReadBackup& read, const ImportDockPlans& plans) const;
    // The current configuration with the plans carried out: `replace` puts the backup dock, under the
    // replaced id, at the end; `addNew` appends a copy with new dock and element ids. Names are made
    // unique against the docks of the list. Pure.
    DockDataV5 applyImportPlans(const DockDataV5& current, const DockDataV5& imported,
                                const ImportDockPlans& plans) const;
    // Copies the store's "dockState.json" to "dockState.pre-import-<yyyyMMdd-HHmmss>.json" beside it,
    // never over an existing file (a second import in the same second fails here); the copy's path,
    // or none when there is no configuration file.
    std::optional<std::filesystem::path> writePreImportSnapshot() const;
    // Merges the folder's index into the library's (the folder is made when missing). A missing
    // folder or index merges nothing.
    void mergeIcons(const std::filesystem::path& iconsFolder) const;
    // Appends the entries of the bundle's index whose ids the target lacks, each with its picture
    // (the file it names beside the bundle's index, read as an image within a size cap) copied under
    // a fresh name beside the target; an entry without such a picture is left out. Nothing else of
    // the bundle's folder is copied. The higher version wins; the index is written last.
    static void mergeIconLibrary(const std::filesystem::path& target, const std::filesystem::path& bundle);

    // ---- Share packages ----

    // Every dock, or exactly those selected, of the current configuration.
    OperationResult exportMoorpostPackage(const std::filesystem::path& destination,
                                          const std::optional<std::set<Uuid>>& dockIDs = std::nullopt) const;
    OperationResult writeMoorpostPackage(const std::filesystem::path& destination, const DockDataV5& dockData,
                                         const std::optional<std::set<Uuid>>& dockIDs,
                                         const std::map<Uuid, std::string>& presentations) const;
    // The summaries ({"itemCount":n}) of the chosen docks' widgets, by widget id.
    std::map<Uuid, std::string> widgetPresentations(const std::vector<DockDataV5::DockConfiguration>& docks,
                                                    const std::optional<std::set<Uuid>>& dockIDs) const;
    std::optional<std::string> presentationJSON(const DockDataV5::WidgetData& widget) const;
    using ExportOutcome = std::variant<OperationResult, std::exception_ptr>;
    // The backup export with its archive written on a worker thread of the destination's volume: the
    // docks are taken first, on the main thread. The completion runs on the main thread.
    void exportBackupInBackground(const std::filesystem::path& destination,
                                  std::function<void(ExportOutcome)> completion) const;
    // The share export of the chosen docks (every dock when none are named) with its archive written
    // on a worker thread: the docks and their widget summaries are taken first, on the main thread,
    // then their pictures, files' read on a file reader (`requestFileIcon`). The completion runs on
    // the main thread.
    void exportMoorpostPackageInBackground(const std::filesystem::path& destination,
                                           const std::optional<std::set<Uuid>>& dockIDs,
                                           std::function<void(ExportOutcome)> completion) const;
    // Unpacks and checks a share package ("moorpost" manifest of version 1, "dockState.public.json");
    // the folder it gives is the caller's to remove.
    ReadBackup readMoorpostPackage(const std::filesystem::path& package) const;
    // Adds every dock of a share package after the current docks as a new dock, under a name no
    // dock has; existing docks stay as they are.
    OperationResult importMoorpostPackage(const std::filesystem::path& package) const;

    // Writes the item's icon as "icon-<id>.png" into the folder; none when it has no icon to give.
    std::optional<MoorpostAsset> exportIconAsset(const DockDataV5::DockItem& item,
                                                 const DockDataV5::DockItem& sanitizedItem,
                                                 const std::filesystem::path& folder) const;

    // ---- Share-safe copies: pure, never failing ----

    // A widget of a type `readsWidgetType` denies keeps its id and type but none of its settings: no
    // rule can tell what they hold.
    static DockDataV5::DockConfiguration shareSafeDock(const DockDataV5::DockConfiguration& dock,
                                                       const WidgetTypeCheck& readsWidgetType);
    // The widget types this service reads: the collaborators' check, else the registered types.
    WidgetTypeCheck widgetTypeCheck() const;
    static DockDataV5::DockElementData shareSafeElement(const DockDataV5::DockElementData& element,
                                                        const WidgetTypeCheck& readsWidgetType);
    // Hides the user's folder name in every home path of the text ("/Users/<name>", "/home/<name>",
    // the real home folder; each with or without what follows), in plain and JSON-escaped form. A home
    // root counts only where a path starts: at the start, after a space or delimiter, or after an
    // address's "scheme://authority".
    static std::optional<std::string> shareSafePath(const std::optional<std::string>& text);
    static std::string shareSafePath(const std::string& text);
    // A web address without the "user:password@" part of its authority.
    static std::string withoutUserInfo(const std::string& address);
    // A web address without its query and fragment, which carry tokens; other texts unchanged.
    static std::string withoutQueryAndFragment(const std::string& address);
    static Bytes shareSafeWidgetConfiguration(const Bytes& data, const std::string& widgetIdentifier);
    static Json shareSafeWidgetJSON(const Json& value, const std::string& widgetIdentifier);
    // Null for a value under a secret-looking key; strings get the path rule; recursive.
    static Json redactingSecrets(const Json& value, const std::optional<std::string>& key);

  private:
    // Unpacks an archive into a new working folder and checks its manifest and dock data file.
    ReadBackup readArchive(const std::filesystem::path& archive, const std::string& folderPrefix,
                           const std::string& profile, const std::string& dockDataFile) const;
    // The picture a share package gives the item: the library's for a custom icon, else the desktop's.
    QImage itemPicture(const DockDataV5::DockItem& item) const;
    // The common end of every import: snapshot, icons (from a backup's icon folder), the library
    // reloaded, save, rebuild. A configuration past the layout's bounds is saved whole and opens up to
    // them, as a stored one does; the sentence saying what did not open, else empty.
    std::string commitImport(const DockDataV5& configuration,
                             const std::optional<std::filesystem::path>& iconsFolder) const;
    // Packs the working folder into the archive at the destination (its extension settled), then
    // removes the folder; the folder is removed on failure too, and packing failures are processFailed.
    static void packAndRemove(const std::filesystem::path& folder, const std::filesystem::path& destination,
                              const std::string& extension);
    std::filesystem::path temporaryRoot() const;
    const platform::Clock& clock() const;

    Collaborators c_;
    // Pictures taken beforehand by item id, for an export that runs off the main thread.
    std::shared_ptr<const std::map<Uuid, QImage>> pictures_;
};

// Removes a file or folder with everything in it; nothing, and no failure, is reported.
inline void deleteItem(const std::filesystem::path& path) noexcept {
    WharfsideBackupBundleService::removeItemQuietly(path);
}

// A backup the wizard has read: the chosen file (not the unpacking folder), its manifest and docks.
struct WharfsideBackupPreview {
    std::filesystem::path url;
    WharfsideBackupBundleService::Manifest manifest;
    DockDataV5 dockData;
};

// "<destination>.<extension>" unless the destination already ends in exactly that extension.
std::filesystem::path archiveLocation(const std::filesystem::path& destination, const std::string& extension);

template <>
struct Coder<WharfsideBackupBundleService::Manifest> {
    static WharfsideBackupBundleService::Manifest decode(JsonView v, const CodingPath& path);
    static Json encode(const WharfsideBackupBundleService::Manifest& value);
};
#define WHARFSIDE_MOORPOST_CODER(Type)                                                        \
    template <>                                                                               \
    struct Coder<WharfsideBackupBundleService::Type> {                                        \
        static WharfsideBackupBundleService::Type decode(JsonView v, const CodingPath& path); \
        static Json encode(const WharfsideBackupBundleService::Type& value);                  \
    };
WHARFSIDE_MOORPOST_CODER(MoorpostAsset)
WHARFSIDE_MOORPOST_CODER(MoorpostItem)
WHARFSIDE_MOORPOST_CODER(MoorpostWidget)
WHARFSIDE_MOORPOST_CODER(MoorpostElement)
WHARFSIDE_MOORPOST_CODER(MoorpostDock)
WHARFSIDE_MOORPOST_CODER(MoorpostPackage)
#undef WHARFSIDE_MOORPOST_CODER

}  // namespace wharfside
