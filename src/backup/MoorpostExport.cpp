// Writing a share package: the share-safe docks, the records the sharing service reads, each item's
// icon as a PNG file, packed into one archive.
#include <QBuffer>
#include <QString>
#include <QUrl>
#include <set>

#include "WharfsideBackupBundleService.h"
#include "model/CustomIconManager.h"
#include "model/WidgetRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/DiskQuestions.h"
#include "platform/JsonCoding.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace fs = std::filesystem;
using Service = WharfsideBackupBundleService;

// Builds a share package in a temporary folder and packs it into one archive. The selected docks
// are first turned into share-safe copies. The records, icon files and public dock state are then
// written from those copies, while icons are looked up through the stored items. An export can run
// directly, or in two stages: the dock state, widget counts and pictures are gathered first, and a
// separate copy of the service then writes from that snapshot. The picture map held by that copy
// decides whether pictures come from the snapshot or from live lookups.
Service::WidgetTypeCheck Service::widgetTypeCheck() const {
    // A check supplied with the service wins over the registry, so the caller can decide which
    // widget types count as readable.
    if (c_.readsWidgetType) return c_.readsWidgetType;
    return [](const std::string& type) { return WidgetRegistry::shared().metadata(type).has_value(); };
}

namespace {

// Gives the text without surrounding white space, or nothing when only white space is left, so
// callers can chain fallbacks with value_or.
std::optional<std::string> nonBlank(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = QString::fromStdString(*text).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

// Trailing slashes are dropped first, so "/a/b//" gives "b". The root stays "/", and an empty path
// or one without a slash comes back as it is.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed == "/") return trimmed;
    return trimmed.substr(slash + 1);
}

std::string pathLabel(const DockDataV5::DockItem& item) {
    // An address is labelled by its host, or by the item's name when it has none, as with a file
    // address. Text that holds "://" but does not parse strictly falls through to the last path
    // component.
    if (item.path.find("://") != std::string::npos) {
        const QUrl url(QString::fromStdString(item.path), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url.host().isEmpty() ? item.name : url.host().toStdString();
    }
    return lastPathComponent(item.path);
}

std::string kindName(DockDataV5::DockItem::ItemType type) {
    return std::string(toRaw(type));
}

// No picture, a failed encoding and an empty result all give nothing, so an item without a usable
// icon is exported without one instead of stopping the export.
std::optional<std::string> pngData(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes.toStdString();
}

// The library's picture of an icon; a null image when the library has no such icon or its file
// does not load.
QImage libraryIcon(const CustomIconManager& icons, const Uuid& id) {
    // The first entry with the id decides: if its name is refused or its file does not load, no
    // later entry is tried.
    for (const auto& entry : icons.library().items) {
        if (entry.id != id) continue;
        // The index is a file anyone may have edited: only a plain name inside the folder is read.
        if (entry.filename.empty() || entry.filename.find('/') != std::string::npos || entry.filename == "..")
            return {};
        // A pipe or device in the folder is refused by its kind, unopened.
        try {
            return readIconImageFile(icons.iconsDirectory() / entry.filename);
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

// Expects the share-safe copy of an item, since the fields are copied as they stand. The icon's id
// is not set here; the caller adds it once the PNG is written.
Service::MoorpostItem itemRecord(const DockDataV5::DockItem& safe) {
    Service::MoorpostItem record;
    record.id = safe.id.toString();
    record.name = safe.name;
    // The visible name comes first, then the custom display name, then the plain name. With a
    // visible name of two spaces and a display name of " Docs ", the record shows "Docs".
    record.displayName =
        nonBlank(safe.customVisibleName).value_or(nonBlank(safe.customDisplayName).value_or(safe.name));
    record.tooltipName = record.displayName;
    record.kind = kindName(safe.type);
    record.bundleID = safe.bundleID;
    record.sanitizedPath = safe.path;
    record.pathLabel = pathLabel(safe);
    record.customDisplayName = safe.customDisplayName;
    record.displayNameMode = safe.displayNameMode;
    record.customVisibleName = safe.customVisibleName;
    record.iconTintColor = safe.iconTintColor;
    record.alwaysDisplayName = safe.alwaysDisplayName;
    record.hideFileExtension = safe.hideFileExtension;
    record.folderOpenWithAppBundleID = safe.folderOpenWithAppBundleID;
    record.folderBrowser = safe.folderBrowser;
    return record;
}

// Expects the share-safe copy of a widget. When omitted is true, that copy's configuration has
// already been emptied by the same type check, and the flag tells the reader why.
Service::MoorpostWidget widgetRecord(const DockDataV5::WidgetData& safe,
                                     const std::map<Uuid, std::string>& presentations, bool omitted) {
    Service::MoorpostWidget record;
    record.id = safe.id.toString();
    record.widgetIdentifier = safe.widgetIdentifier;
    record.configurationData = safe.configurationData;
    record.configurationOmitted = omitted;
    try {
        const Json parsed = parseJson(stringFromBytes(safe.configurationData));
        // Only an object or an array gets a text form; a bare number or string is left without
        // one, just as the share-safe configuration is emptied for it.
        if (parsed.is_object() || parsed.is_array()) {
            const std::string text = writeJson(Service::shareSafeWidgetJSON(parsed, safe.widgetIdentifier));
            if (!text.empty()) record.configurationJSON = text;
        }
    } catch (const std::exception&) {
        // Left out: a configuration that does not read is shared without its text form.
    }
    // Presentations are keyed by widget id, which the share-safe copy keeps, so the lookup works
    // on the copy too.
    if (const auto found = presentations.find(safe.id); found != presentations.end())
        record.presentationJSON = found->second;
    return record;
}

// The chosen docks in their stored order; with a selection, only its members.
std::vector<const DockDataV5::DockConfiguration*> chosenDocks(
    const std::vector<DockDataV5::DockConfiguration>& docks, const std::optional<std::set<Uuid>>& dockIDs) {
    // The pointers lead into the caller's vector, which must stay alive and unchanged while the
    // result is in use.
    std::vector<const DockDataV5::DockConfiguration*> chosen;
    for (const auto& dock : docks)
        if (!dockIDs || dockIDs->count(dock.id)) chosen.push_back(&dock);
    return chosen;
}

}  // namespace

// Does all the work on the calling thread and reports failure by throwing.
Service::OperationResult Service::exportMoorpostPackage(const fs::path& destination,
                                                        const std::optional<std::set<Uuid>>& dockIDs) const {
    const DockDataV5 configuration = wholeDockConfiguration();
    return writeMoorpostPackage(destination, configuration, dockIDs,
                                widgetPresentations(configuration.docks, dockIDs));
}

Service::OperationResult Service::writeMoorpostPackage(
    const fs::path& destination, const DockDataV5& dockData, const std::optional<std::set<Uuid>>& dockIDs,
    const std::map<Uuid, std::string>& presentations) const {
    // Tested before the selection, so an empty dock state is reported as missing and not as a
    // selection that was not found.
    if (dockData.docks.empty()) throw BundleError(BundleError::Code::missingDockState);
    const auto chosen = chosenDocks(dockData.docks, dockIDs);
    // Each selected id has to be found: three ids with two matching docks give 2 < 3 and an error,
    // not a partial package. An empty selection chooses nothing and ends here too.
    if (chosen.empty() || (dockIDs && chosen.size() < dockIDs->size()))
        throw BundleError(BundleError::Code::selectedDockNotFound);

    const fs::path working = makeTemporaryDirectory("WharfsideMoorpostExport");
    try {
        // The folder must exist before the first icon is written, and its place has to match the
        // "assets/icons/" prefix that exportIconAsset puts into the records.
        const fs::path iconsFolder = working / "assets" / "icons";
        fs::create_directories(iconsFolder);

        // One check serves both the share-safe copy and the omitted flag below, so a widget is
        // marked omitted exactly when its configuration was emptied.
        const WidgetTypeCheck reads = widgetTypeCheck();
        std::vector<DockDataV5::DockConfiguration> safeDocks;
        MoorpostPackage package;
        OperationResult result;
        // A set, so a type used by several widgets is reported once, and the list comes out
        // sorted.
        std::set<std::string> unread;
        for (const auto* dock : chosen) {
            safeDocks.push_back(shareSafeDock(*dock, reads));
            // The reference holds only until the next dock is added to safeDocks, which may move
            // the vector's contents, so it is taken anew in each round.
            const auto& safe = safeDocks.back();
            MoorpostDock record{safe.id.toString(),
                                safe.metadata.name,
                                safe.appearance,
                                safe.behavior,
                                safe.position,
                                safe.screenAssignments,
                                {}};
            // The copy leaves out only elements that were never read, so the stored elements that were
            // read line up with it one for one.
            std::size_t at = 0;
            for (const auto& element : dock->elements) {
                // The skip must come before the index moves on. With a stored item, an unreadable
                // element and a widget, the copy holds two elements, and the widget is found at
                // index 1.
                if (element.undecoded()) continue;
                const auto& safeElement = safe.elements[at++];
                if (const auto* item = element.item()) {
                    auto itemData = itemRecord(*safeElement.item());
                    // The stored item goes along because the picture is looked up by its real
                    // path; the safe path may hold USERNAME in place of a folder name and lead
                    // nowhere.
                    if (auto asset = exportIconAsset(*item, *safeElement.item(), iconsFolder)) {
                        // The id is copied before the asset is moved into the package. An item
                        // without an asset keeps no icon id, so a record never points to a picture
                        // that was not written.
                        itemData.iconAssetID = asset->id;
                        package.assets.push_back(std::move(*asset));
                    }
                    record.elements.push_back(
                        {item->id.toString(), "item", std::move(itemData), std::nullopt});
                } else {
                    const auto& widget = *safeElement.widget();
                    const bool omitted = !reads(widget.widgetIdentifier);
                    if (omitted) unread.insert(widget.widgetIdentifier);
                    record.elements.push_back({widget.id.toString(), "widget", std::nullopt,
                                               widgetRecord(widget, presentations, omitted)});
                }
            }
            // Counts the records written, so elements that could not be read are not part of the
            // total.
            result.elementCount += static_cast<std::int64_t>(record.elements.size());
            package.docks.push_back(std::move(record));
        }
        result.dockCount = static_cast<std::int64_t>(package.docks.size());
        result.iconCount = static_cast<std::int64_t>(package.assets.size());
        result.unreadWidgetTypes.assign(unread.begin(), unread.end());

        // Built after the loop because it repeats the final counts. The version noted here is the
        // one the source data carried.
        const Manifest manifest{kFormat,
                                1,
                                kSharePackageProfile,
                                clock().now(),
                                dockData.version,
                                result.dockCount,
                                result.elementCount,
                                result.iconCount};
        package.exportedAt = clock().now();
        package.dockDataVersion = dockData.version;
        DockDataV5 publicData;
        // The public state is labelled version 5 whatever version the source data carried; the
        // manifest and the package keep the source's number.
        publicData.version = 5;
        publicData.docks = std::move(safeDocks);
        publicData.globalSettings = dockData.globalSettings;

        platform::writeFileAtomically(working / "manifest.json",
                                      writeJson(encodeJson(manifest), {.pretty = true}));
        platform::writeFileAtomically(working / "moorpost.json",
                                      writeJson(encodeJson(package), {.pretty = true}));
        platform::writeFileAtomically(working / "dockState.public.json", encodeDockDataV5(publicData));
        // Packing comes last, since the three JSON files and the icons must all be in the working
        // folder by then.
        packAndRemove(working, destination, kSharePackageExtension);
        return result;
    } catch (...) {
        // Reached by any failure once the working folder exists; the folder is removed and the
        // same exception goes on to the caller.
        removeItemQuietly(working);
        throw;
    }
}

// An icon id that does not parse counts as no custom icon, so the desktop's picture is used. An
// empty result means the item has no picture.
QImage Service::itemPicture(const DockDataV5::DockItem& item) const {
    const auto customIcon = item.customIconId ? Uuid::parse(*item.customIconId) : std::nullopt;
    // With an error code, exists does not throw for a path it cannot look at; such a path counts
    // as not there.
    std::error_code error;
    // With a snapshot set, neither the icon library nor the icon callback is used; an item that is
    // not in the snapshot has no picture.
    if (pictures_) {
        const auto found = pictures_->find(item.id);
        if (found == pictures_->end()) return {};
        // The desktop's picture goes only with a file or folder that is there, looked at here, on the
        // worker.
        if (!customIcon && (item.path.empty() || !fs::exists(item.path, error))) return {};
        return found->second;
    }
    // A custom icon missing from the library gives an empty picture; there is no fallback to the
    // desktop's.
    if (customIcon) return libraryIcon(c_.icons(), *customIcon);
    if (!item.path.empty() && fs::exists(item.path, error) && c_.fileIcon) return c_.fileIcon(item.path);
    return {};
}

// Gathers state on the calling thread, waits for requested pictures, writes as path work and hands
// the outcome to completion on the main queue. A failure while gathering reaches completion
// directly, before this method returns.
void Service::exportMoorpostPackageInBackground(const fs::path& destination,
                                                const std::optional<std::set<Uuid>>& dockIDs,
                                                std::function<void(ExportOutcome)> completion) const {
    // A copy of the service that writes the archive from what is taken here, and nothing else of the
    // running program.
    auto worker = std::make_shared<Service>(c_);
    worker->c_.application = [] { return nullptr; };
    DockDataV5 configuration;
    std::map<Uuid, std::string> presentations;
    auto pictures = std::make_shared<std::map<Uuid, QImage>>();
    // The items whose picture is the desktop's, read on a file reader when the service can.
    std::vector<std::pair<Uuid, std::string>> desktopPictures;
    try {
        configuration = wholeDockConfiguration();
        presentations = widgetPresentations(configuration.docks, dockIDs);
        for (const auto* dock : chosenDocks(configuration.docks, dockIDs))
            for (const auto& element : dock->elements)
                if (const auto* item = element.item()) {
                    // The same test as in itemPicture, so both agree on which items have a custom
                    // icon.
                    const bool custom = item->customIconId && Uuid::parse(*item->customIconId);
                    if (!custom && c_.requestFileIcon && !item->path.empty())
                        desktopPictures.emplace_back(item->id, item->path);
                    else
                        (*pictures)[item->id] = itemPicture(*item);
                }
    } catch (...) {
        completion(std::current_exception());
        return;
    }
    // Shared so that the picture callbacks hold one and the same job. Running it moves its
    // captures out, so it may run only once.
    const auto write = std::make_shared<std::function<void()>>(
        [worker, pictures, destination, dockIDs, configuration = std::move(configuration),
         presentations = std::move(presentations), completion = std::move(completion)]() mutable {
            // Set only when the pictures are all in; from here on the map is read and no longer
            // written.
            worker->pictures_ = pictures;
            platform::runPathWork(
                destination.string(),
                [worker, destination, dockIDs, configuration = std::move(configuration),
                 presentations = std::move(presentations), completion = std::move(completion)]() mutable {
                    ExportOutcome outcome;
                    try {
                        outcome =
                            worker->writeMoorpostPackage(destination, configuration, dockIDs, presentations);
                    } catch (...) {
                        // An exception becomes the outcome, so completion is called for a failed
                        // write as well.
                        outcome = std::current_exception();
                    }
                    platform::MainQueue::async(
                        [completion = std::move(completion), outcome = std::move(outcome)]() mutable {
                            completion(std::move(outcome));
                        });
                });
        });
    if (desktopPictures.empty()) return (*write)();
    // Each picture's first answer counts (a stand-in when its file takes past the reading's deadline);
    // the archive is written once all are in.
    auto waiting = std::make_shared<std::set<Uuid>>();
    // The whole set is filled before the first request. If a request answered at once while the
    // set was still growing, it could look empty and start the write too early.
    for (const auto& [id, path] : desktopPictures) waiting->insert(id);
    for (const auto& [id, path] : desktopPictures)
        c_.requestFileIcon(path, [id, pictures, waiting, write](const QImage& picture) {
            // A second answer for the same id finds nothing to erase and returns, so it can
            // neither change the map during writing nor start the job again.
            if (!waiting->erase(id)) return;
            (*pictures)[id] = picture;
            if (waiting->empty()) (*write)();
        });
}

std::optional<Service::MoorpostAsset> Service::exportIconAsset(const DockDataV5::DockItem& item,
                                                               const DockDataV5::DockItem& /*sanitizedItem*/,
                                                               const fs::path& folder) const {
    const auto png = pngData(itemPicture(item));
    if (!png) return std::nullopt;
    // The item's id names both record and file: for an id X the asset is "icon-X" and the file
    // "assets/icons/icon-X.png".
    const std::string id = "icon-" + item.id.toString();
    platform::writeFileAtomically(folder / (id + ".png"), *png);
    return MoorpostAsset{id, item.customIconId ? "custom-icon" : "system-icon", "assets/icons/" + id + ".png",
                         item.id.toString(), item.customIconId};
}

// Covers the same docks as the export. Widgets without a presentation get no entry, and if two
// share an id the later one's text stays.
std::map<Uuid, std::string> Service::widgetPresentations(
    const std::vector<DockDataV5::DockConfiguration>& docks,
    const std::optional<std::set<Uuid>>& dockIDs) const {
    std::map<Uuid, std::string> presentations;
    for (const auto* dock : chosenDocks(docks, dockIDs))
        for (const auto& element : dock->elements)
            if (const auto* widget = element.widget())
                if (auto text = presentationJSON(*widget)) presentations[widget->id] = std::move(*text);
    return presentations;
}

std::optional<std::string> Service::presentationJSON(const DockDataV5::WidgetData& widget) const {
    const auto found = c_.widgetItemCounts.find(widget.widgetIdentifier);
    // An unlisted type, an empty counter and a counter without an answer all leave the
    // presentation out. A count of 0 is still an answer and is written.
    if (found == c_.widgetItemCounts.end() || !found->second) return std::nullopt;
    const auto count = found->second(widget);
    if (!count) return std::nullopt;
    return writeJson(Json{{"itemCount", *count}});
}

}  // namespace wharfside
