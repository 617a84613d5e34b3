/*
 * Makes, merges and stores the entries of an app stack and hands out their pictures. Paths turn
 * into entries in itemsFor, which reads the disk; addingLearntItems then merges them into a copy
 * of the configuration without reading it. learnItems runs the first step on a question thread,
 * which leaves the second for the main thread. The path text decides whether two entries are the
 * same, and one de-duplicating pass serves adding, decoding and encoding alike.
 */
#include "widgets/stacks/DockFolderConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>
#include <random>
#include <system_error>
#include <unordered_set>

#include "dock/items/ApplicationEntries.h"
#include "platform/CanonicalText.h"
#include "platform/Clock.h"
#include "platform/FileIcons.h"
#include "platform/PathQuestions.h"
#include "platform/StoredNames.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

QImage DockFolderItem::icon() const {
    if (path.empty() || !itemExists(path)) return platform::genericFileIcon(false);
    return platform::FileIcons::shared().highResolutionIcon(path);
}

QImage DockFolderItem::iconWithoutWaiting(QObject* context, std::function<void(QImage)> arrived,
                                          platform::KnownPaths& known) const {
    // An empty path counts as missing too. `arrived` is not called on this branch, so the returned
    // picture is the final one.
    if (knownState(known) == platform::PathState::missing) return platform::genericFileIcon(false);
    // The stored kind says whether this is a folder, because asking the disk here would make the
    // calling thread wait.
    return platform::FileIcons::shared().iconWithoutWaiting(path, context, std::move(arrived),
                                                            kind == DockFolderItemKind::folder);
}

const std::vector<std::string>& DockFolderConfiguration::tintPalette() {
    static const std::vector<std::string> palette = {"#4F8EF7", "#34C759", "#FF9F0A", "#FF375F",
                                                     "#64D2FF", "#BF5AF2", "#A2845E"};
    return palette;
}

std::string DockFolderConfiguration::tintColorHex() {
    // Each thread seeds its own generator at its first call, so calls from several threads need no
    // lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    const auto& palette = tintPalette();
    // Both bounds are inclusive, hence the minus one: seven colours give indexes 0 to 6.
    std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
    return palette[pick(generator)];
}

std::vector<DockFolderItem> DockFolderConfiguration::deduplicatedItems(
    const std::vector<DockFolderItem>& items) {
    std::vector<DockFolderItem> result;
    result.reserve(items.size());
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
        if (item.path.empty()) continue;
        // Canonical text is only the key; the entry keeps its path as it was. For paths A, B, A
        // the result is A, B, with the id, name and date of the first A.
        if (seen.insert(canonicalText(item.path)).second) result.push_back(item);
    }
    return result;
}

// Leaves the field alone and returns the value to use: 2 gives 3, 5 stays 5 and 12 gives 8.
std::int64_t DockFolderConfiguration::clampedGridSize() const {
    return std::clamp(gridSize, kMinimumGridSize, kMaximumGridSize);
}

std::vector<DockFolderItem> DockFolderConfiguration::itemsFor(const std::vector<fs::path>& urls, Date now) {
    std::vector<DockFolderItem> items;
    for (const auto& url : urls) {
        const std::string path = url.string();
        // Skipped paths leave no gap, so the result can be shorter than `urls` and indexes need
        // not match.
        if (path.empty() || !itemExists(url)) continue;
        DockFolderItem item;
        item.path = path;
        item.addedAt = now;
        std::error_code error;
        // Asked before is_directory, so that whatever counts as an application is not filed as a
        // folder.
        if (isApplicationBundle(url)) {
            item.kind = DockFolderItemKind::application;
            item.name = applicationDisplayName(url);
        } else {
            item.kind = fs::is_directory(url, error) ? DockFolderItemKind::folder : DockFolderItemKind::file;
            // A trailing slash leaves no file name: "/home/docs/" gives an empty one here, and the
            // parent path "/home/docs" then gives "docs".
            item.name = fs::path(url).lexically_normal().filename().string();
            if (item.name.empty())
                item.name = fs::path(url).lexically_normal().parent_path().filename().string();
            // The root "/" has no file name in either form, so its path becomes its name.
            if (item.name.empty()) item.name = path;
        }
        items.push_back(std::move(item));
    }
    return items;
}

DockFolderConfiguration DockFolderConfiguration::addingLearntItems(std::vector<DockFolderItem> items) const {
    DockFolderConfiguration copy = *this;
    for (auto& item : items) copy.items.push_back(std::move(item));
    // New entries stand last at this point, so an entry already in the stack wins over a new one
    // of the same path and keeps its id and place.
    copy.items = deduplicatedItems(copy.items);
    return copy;
}

DockFolderConfiguration DockFolderConfiguration::addingItems(const std::vector<fs::path>& urls,
                                                             Date now) const {
    return addingLearntItems(itemsFor(urls, now));
}

void learnItems(QObject* context, std::vector<fs::path> urls,
                std::function<void(std::vector<DockFolderItem>)> done, std::function<void()> overdue,
                platform::PathQuestions& questions) {
    // Read before the work is handed over, so every entry carries the time of the request, however
    // late the disk answers. The deadline below grows by 2 milliseconds a path, up to 10000 paths:
    // 250 paths add 500.
    const Date now = platform::Clock::system().now();
    // A little more for each path, so that a large drop from a disk that answers is not taken
    // for one that does not.
    const int deadline =
        platform::kPathDeadlineMilliseconds + static_cast<int>(std::min<std::size_t>(urls.size(), 10000) * 2);
    // Has to be copied out before `urls` is moved into the task below. Only the first path stands
    // for the whole batch.
    const std::string about = urls.empty() ? std::string() : urls.front().string();
    platform::askAboutPath<std::vector<DockFolderItem>>(
        questions, context, {about},
        [urls = std::move(urls), now] { return DockFolderConfiguration::itemsFor(urls, now); },
        std::move(done), std::move(overdue), deadline);
}

DockFolderConfiguration DockFolderConfiguration::addingItems(const std::vector<fs::path>& urls) const {
    return addingItems(urls, platform::Clock::system().now());
}

DockFolderItem Coder<DockFolderItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    DockFolderItem item;
    item.id = reader.required<Uuid>("id");
    item.name = requiredStoredName(reader, "name");
    item.path = requiredStoredName(reader, "path");
    item.kind = reader.required<DockFolderItemKind>("kind");
    item.addedAt = Date{reader.required<double>("addedAt", storedNumbers::storedDate)};
    return item;
}

Json Coder<DockFolderItem>::encode(const DockFolderItem& item) {
    JsonObject object;
    object.set("id", item.id);
    // Name and path are read back with requiredStoredName, so the two sides must change together.
    setStoredName(object, "name", item.name);
    setStoredName(object, "path", item.path);
    return std::move(object)
        .set("kind", encodeJson(item.kind))
        .set("addedAt", item.addedAt.secondsSinceReferenceDate);
}

DockFolderConfiguration Coder<DockFolderConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    DockFolderConfiguration c;
    c.id = reader.required<Uuid>("id");
    c.name = reader.required<std::string>("name");
    c.colorHex = reader.required<std::string>("colorHex");
    c.items =
        DockFolderConfiguration::deduplicatedItems(reader.valueOr<std::vector<DockFolderItem>>("items", {}));
    c.gridDensity = reader.valueOr("gridDensity", DockFolderGridDensity::comfortable);
    c.gridSize = reader.lenient<std::int64_t>("gridSize", 4, storedNumbers::appStackGridSize);
    // Must follow the read, since clampedGridSize works on the field itself.
    c.gridSize = c.clampedGridSize();
    c.alwaysDisplayName = reader.valueOr("alwaysDisplayName", true);
    c.customIconId = reader.optional<Uuid>("customIconId");
    c.iconStyle = reader.valueOr("iconStyle", DockFolderIconStyle::iconView);
    return c;
}

// A grid size outside the range is written clamped, so such a configuration does not compare equal
// after a round trip: 12 comes back as 8.
Json Coder<DockFolderConfiguration>::encode(const DockFolderConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("name", c.name)
        .set("colorHex", c.colorHex)
        .set("items", DockFolderConfiguration::deduplicatedItems(c.items))
        .set("gridDensity", encodeJson(c.gridDensity))
        .set("gridSize", c.clampedGridSize())
        .set("alwaysDisplayName", c.alwaysDisplayName)
        .setIfPresent("customIconId", c.customIconId)
        .set("iconStyle", encodeJson(c.iconStyle));
}

}  // namespace wharfside
