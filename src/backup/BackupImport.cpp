// Importing backup docks into the current configuration: the planning's docks, the plans applied,
// the pre-import snapshot, the icon merge and the save and rebuild every import ends with.
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>

#include "WharfsideBackupBundleService.h"
#include "model/CustomIconManager.h"
#include "model/DockLayoutBounds.h"
#include "model/DockPersistenceManager.h"
#include "platform/AtomicFile.h"
#include "platform/FileCallPath.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace fs = std::filesystem;
using Service = WharfsideBackupBundleService;
using Action = WharfsideDockImportAction;

namespace {

std::vector<std::string> namesOf(const std::vector<DockDataV5::DockConfiguration>& docks) {
    std::vector<std::string> names;
    names.reserve(docks.size());
    for (const auto& dock : docks) names.push_back(dock.metadata.name);
    return names;
}

std::string readOrThrow(const fs::path& file) {
    auto text = platform::readWholeFile(file);
    if (!text)
        throw fs::filesystem_error("Could not read the file", file,
                                   std::make_error_code(std::errc::io_error));
    return *text;
}

ImportDockPlans importingPlans(const ImportDockPlans& plans) {
    ImportDockPlans selected;
    std::copy_if(plans.begin(), plans.end(), std::back_inserter(selected),
                 [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
    if (selected.empty()) throw Service::BundleError(Service::BundleError::Code::noDocksSelected);
    return selected;
}

}  // namespace

Service::OperationResult Service::importBackup(const fs::path& bundle, const ImportDockPlans& plans) const {
    importingPlans(plans);
    return importReadBackup(readBackup(bundle), plans);
}

Service::OperationResult Service::importReadBackup(const ReadBackup& read,
                                                   const ImportDockPlans& plans) const {
    try {
        const ImportDockPlans selected = importingPlans(plans);
        const DockDataV5 current = wholeDockConfiguration();
        const DockDataV5 next = applyImportPlans(current, read.dockData, selected);
        OperationResult result;
        result.notOpened = commitImport(next, read.folder / "icons");
        result.dockCount = static_cast<std::int64_t>(selected.size());
        for (const auto& plan : selected) {
            const auto& docks = read.dockData.docks;
            const auto source = std::find_if(docks.begin(), docks.end(), [&plan](const auto& dock) {
                return dock.id == plan.sourceDockID;
            });
            if (source != docks.end())
                result.elementCount += static_cast<std::int64_t>(source->elements.size());
        }
        result.iconCount = read.manifest.iconCount;
        removeItemQuietly(read.folder);
        return result;
    } catch (...) {
        removeItemQuietly(read.folder);
        throw;
    }
}

Service::OperationResult Service::importMoorpostPackage(const fs::path& package) const {
    ReadBackup read = readMoorpostPackage(package);
    try {
        // A package is a stranger's: it arrives as a share is sent, whatever its sender left in it;
        // above all without settings that start programs or name the sender's files.
        const WidgetTypeCheck reads = widgetTypeCheck();
        for (auto& dock : read.dockData.docks) dock = shareSafeDock(dock, reads);
        const DockDataV5 current = wholeDockConfiguration();
        // Every package dock is new: named apart from every dock, and from the package's others.
        std::vector<std::string> taken = namesOf(current.docks);
        ImportDockPlans plans;
        OperationResult result;
        for (const auto& dock : read.dockData.docks) {
            WharfsideImportDockPlan plan;
            plan.id = plan.sourceDockID = dock.id;
            plan.originalName = dock.metadata.name;
            plan.elementCount = static_cast<std::int64_t>(dock.elements.size());
            plan.itemCount =
                std::count_if(dock.elements.begin(), dock.elements.end(),
                              [](const DockDataV5::DockElementData& element) { return element.item(); });
            plan.widgetCount = plan.elementCount - plan.itemCount;
            plan.action = Action::addNew;
            plan.importName = uniqueImportName(dock.metadata.name, taken);
            taken.push_back(plan.importName);
            result.elementCount += plan.elementCount;
            plans.push_back(std::move(plan));
        }
        result.dockCount = static_cast<std::int64_t>(plans.size());
        result.iconCount = read.manifest.iconCount;
        // A package's pictures are the docks' looks for the service that shows them; it carries no
        // index, and pictures no entry names would only fill the icon folder.
        result.notOpened = commitImport(applyImportPlans(current, read.dockData, plans), std::nullopt);
        removeItemQuietly(read.folder);
        return result;
    } catch (...) {
        removeItemQuietly(read.folder);
        throw;
    }
}

std::string Service::commitImport(const DockDataV5& configuration,
                                  const std::optional<fs::path>& iconsFolder) const {
    writePreImportSnapshot();
    if (iconsFolder) mergeIcons(*iconsFolder);
    c_.icons().reloadLibrary();
    c_.persistence().save(configuration);
    if (BackupApplication* running = application()) running->applyImportedConfiguration(configuration);
    return notOpenedSentence(configuration);
}

DockDataV5 Service::applyImportPlans(const DockDataV5& current, const DockDataV5& imported,
                                     const ImportDockPlans& plans) const {
    // Should two backup docks share an id, the later one is the one imported.
    std::map<Uuid, const DockDataV5::DockConfiguration*> sources;
    for (const auto& dock : imported.docks) sources[dock.id] = &dock;

    std::vector<DockDataV5::DockConfiguration> docks = current.docks;
    const Date now = clock().now();
    for (const auto& plan : plans) {
        const auto found = sources.find(plan.sourceDockID);
        if (found == sources.end()) continue;
        DockDataV5::DockConfiguration dock = *found->second;
        switch (plan.action) {
            case Action::skip:
                continue;
            case Action::replace: {
                if (!plan.replacementDockID) continue;
                const Uuid replaced = *plan.replacementDockID;
                std::erase_if(docks, [&replaced](const auto& existing) { return existing.id == replaced; });
                dock.id = replaced;
                break;
            }
            case Action::addNew:
                dock.id = Uuid::generate();
                // Configuration bytes are copied as they are, ids inside them included.
                for (auto& element : dock.elements) {
                    if (auto* item = std::get_if<DockDataV5::DockItem>(&element.value))
                        item->id = Uuid::generate();
                    else if (auto* widget = std::get_if<DockDataV5::WidgetData>(&element.value))
                        widget->id = Uuid::generate();
                }
                break;
        }
        dock.metadata.name = uniqueImportName(plan.importName, namesOf(docks));
        dock.metadata.modifiedAt = now;
        docks.push_back(std::move(dock));
    }

    DockDataV5 result;
    result.version = 5;
    result.globalSettings = current.docks.empty() ? imported.globalSettings : current.globalSettings;
    result.docks = std::move(docks);
    return result;
}

std::optional<fs::path> Service::writePreImportSnapshot() const {
    // The file the store really writes: the support folder override moves it away from the default
    // folder, and a snapshot of the default one would be missing or stale.
    const fs::path source = c_.persistence().fileURL();
    std::error_code error;
    if (!fs::exists(source, error)) return std::nullopt;
    const std::string bytes = readOrThrow(source);
    const fs::path snapshot =
        source.parent_path() / ("dockState.pre-import-" + backupTimeStamp(clock().now()) + ".json");

    // Written whole under a private name, then linked in: the link fails when the name is taken, so an
    // earlier snapshot is never replaced and no half-written snapshot ever bears the name.
    fs::path staging = snapshot;
    staging += "." + Uuid::generate().toString() + ".partial";
    platform::writeFileAtomically(staging, bytes);
    if (::link(platform::fileCallPath(staging), platform::fileCallPath(snapshot)) != 0) {
        const int code = errno;
        fs::remove(staging, error);
        throw fs::filesystem_error("Could not write the pre-import backup", snapshot,
                                   std::error_code(code, std::generic_category()));
    }
    fs::remove(staging, error);
    return snapshot;
}

void Service::mergeIcons(const fs::path& iconsFolder) const {
    const fs::path target = c_.icons().iconsDirectory();
    fs::create_directories(target);
    if (!fs::is_directory(fs::symlink_status(iconsFolder))) return;
    mergeIconLibrary(target / "library.json", iconsFolder / "library.json");
}

namespace {

// Bigger than any icon the library writes (512 points at twice the pixels) by far, small enough that
// a bundle cannot fill the icon folder that every later backup carries.
constexpr std::uintmax_t kMaxImportedIconBytes = 8u << 20;
constexpr std::int64_t kMaxImportedIconPixelBytes = 4096ll * 4096 * 4;

// The entry's picture from the bundle's folder, copied under a name of its own into the library's
// folder; none when the entry names no plain file there that reads as an image within the caps.
std::optional<std::string> takeIncomingIcon(const fs::path& from, const std::string& filename,
                                            const fs::path& into) {
    const fs::path name(filename);
    if (filename.empty() || name.filename().string() != filename || filename == "." || filename == ".." ||
        filename == "library.json" || filename.front() == '.')
        return std::nullopt;
    std::error_code error;
    const fs::path source = from / name;
    if (!fs::is_regular_file(fs::symlink_status(source, error))) return std::nullopt;
    const auto size = fs::file_size(source, error);
    if (error || size > kMaxImportedIconBytes) return std::nullopt;
    const auto bytes = platform::readWholeFile(source, static_cast<std::int64_t>(kMaxImportedIconBytes));
    if (!bytes || bytes->size() > kMaxImportedIconBytes) return std::nullopt;
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly) || readIconImage(buffer, kMaxImportedIconPixelBytes).isNull())
        return std::nullopt;
    // A fresh name: the entry can never point at a file the library already has, so deleting it later
    // deletes only its own copy.
    const std::string extension = name.extension().string();
    fs::path stored;
    do {
        stored = into / (Uuid::generate().toString() + (extension.empty() ? ".png" : extension));
    } while (fs::exists(fs::symlink_status(stored, error)));
    platform::writeFileAtomically(stored, *bytes);
    return stored.filename().string();
}

}  // namespace

void Service::mergeIconLibrary(const fs::path& target, const fs::path& bundle) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(bundle, error))) return;
    const auto incoming = decodeJsonText<CustomIconLibrary>(readOrThrow(bundle));
    CustomIconLibrary merged;
    if (fs::exists(fs::symlink_status(target, error)))
        merged = decodeJsonText<CustomIconLibrary>(readOrThrow(target));

    // Only the pictures a new entry names travel, each once; anything else in the folder stays behind.
    std::vector<fs::path> copied;
    const auto forgetCopies = [&copied] {
        std::error_code ignored;
        for (const auto& file : copied) fs::remove(file, ignored);
    };
    try {
        fs::create_directories(target.parent_path());
        for (const auto& item : incoming.items) {
            const bool known = std::any_of(
                merged.items.begin(), merged.items.end(),
                [&item](const CustomIconLibraryItem& existing) { return existing.id == item.id; });
            if (known) continue;
            const auto stored = takeIncomingIcon(bundle.parent_path(), item.filename, target.parent_path());
            if (!stored) continue;
            copied.push_back(target.parent_path() / *stored);
            CustomIconLibraryItem added = item;
            added.filename = *stored;
            merged.items.push_back(std::move(added));
        }
        merged.version = std::max(merged.version, incoming.version);
        platform::writeFileAtomically(target, writeJson(encodeJson(merged), {.pretty = true}));
    } catch (...) {
        // Copies the index does not name would only fill the folder.
        forgetCopies();
        throw;
    }
}

}  // namespace wharfside
