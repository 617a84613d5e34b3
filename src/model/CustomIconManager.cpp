#include "CustomIconManager.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"

namespace wharfside {

namespace fs = std::filesystem;

IconSource Coder<IconSource>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return {reader.required<IconSource::SourceType>("type"), reader.required<std::string>("value")};
}

Json Coder<IconSource>::encode(const IconSource& v) {
    return JsonObject().set("type", v.type).set("value", v.value);
}

CustomIconLibraryItem Coder<CustomIconLibraryItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    CustomIconLibraryItem item;
    item.id = reader.required<Uuid>("id");
    item.filename = reader.required<std::string>("filename");
    item.originalSource = reader.required<IconSource>("originalSource");
    item.associatedAppName = reader.optional<std::string>("associatedAppName");
    item.addedDate = reader.required<Date>("addedDate");
    item.width = reader.required<std::int64_t>("width");
    item.height = reader.required<std::int64_t>("height");
    item.displayName = reader.optional<std::string>("displayName");
    return item;
}

Json Coder<CustomIconLibraryItem>::encode(const CustomIconLibraryItem& v) {
    return JsonObject()
        .set("id", v.id)
        .set("filename", v.filename)
        .set("originalSource", v.originalSource)
        .setIfPresent("associatedAppName", v.associatedAppName)
        .set("addedDate", v.addedDate)
        .set("width", v.width)
        .set("height", v.height)
        .setIfPresent("displayName", v.displayName);
}

CustomIconLibrary Coder<CustomIconLibrary>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    return {reader.required<std::int64_t>("version"),
            reader.required<std::vector<CustomIconLibraryItem>>("items")};
}

Json Coder<CustomIconLibrary>::encode(const CustomIconLibrary& v) {
    return JsonObject().set("version", v.version).set("items", v.items);
}

namespace {

// A stored file name is used only as a name inside the icon folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

CustomIconLibrary readLibrary(const fs::path& file) {
    const auto text = platform::readWholeFile(file);
    if (!text) return {};
    try {
        return decodeJsonText<CustomIconLibrary>(*text);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

CustomIconManager::CustomIconManager(fs::path iconsDirectory, const platform::Clock& clock)
    : clock_(clock), iconsDirectory_(std::move(iconsDirectory)) {
    std::error_code ignored;
    fs::create_directories(iconsDirectory_, ignored);
    library_ = readLibrary(libraryURL());
    log_.info("CustomIconManager initialized with " + std::to_string(library_.items.size()) + " icons");
}

CustomIconManager& CustomIconManager::shared() {
    static CustomIconManager manager(platform::Paths::applicationSupport() / "icons");
    return manager;
}

std::vector<CustomIconLibraryItem> CustomIconManager::allIcons() const {
    auto items = library_.items;
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.addedDate > b.addedDate; });
    return items;
}

Uuid CustomIconManager::importIcon(const fs::path& file,
                                   const std::optional<std::string>& associatedAppName) {
    log_.info("Importing icon from file: " + file.string());
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) throw CustomIconError::invalidImageData();
    return saveIcon(image, {IconSource::SourceType::file, file.string()}, associatedAppName);
}

Uuid CustomIconManager::saveIcon(const QImage& image, const IconSource& source,
                                 const std::optional<std::string>& associatedAppName) {
    const Uuid id = Uuid::generate();
    const std::string filename = id.toString() + ".png";

    // Sizes in points: a picture larger than the target is drawn again at the target size with
    // twice as many pixels, so it stays sharp on dense screens; smaller ones are kept as they are.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    double width = image.width() / ratio, height = image.height() / ratio;
    QImage stored = image;
    if (width > 0 && height > 0 && std::max(width, height) > kTargetIconSize) {
        const double aspect = width / height;
        if (height >= width) {
            width = aspect * kTargetIconSize;
            height = kTargetIconSize;
        } else {
            width = kTargetIconSize;
            height = kTargetIconSize / aspect;
        }
        stored =
            image.scaled(static_cast<int>(std::lround(width * 2)), static_cast<int>(std::lround(height * 2)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stored.setDevicePixelRatio(2);
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    try {
        if (!stored.save(&buffer, "PNG")) throw std::runtime_error("Failed to create PNG data");
        platform::writeFileAtomically(iconsDirectory_ / filename,
                                      std::string_view(png.constData(), png.size()));
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save icon: ") + error.what());
        throw CustomIconError::saveFailed(error.what());
    }

    library_.items.push_back({id, filename, source, associatedAppName, clock_.now(),
                              static_cast<std::int64_t>(width), static_cast<std::int64_t>(height),
                              std::nullopt});
    saveLibrary();
    log_.info("Icon saved successfully: " + id.toString());
    return id;
}

bool CustomIconManager::deleteIcon(const Uuid& id) {
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) return false;
    if (isPlainName(found->filename)) {
        std::error_code ignored;
        fs::remove(iconsDirectory_ / found->filename, ignored);
    }
    library_.items.erase(found);
    saveLibrary();
    log_.info("Icon deleted: " + id.toString());
    return true;
}

bool CustomIconManager::renameIcon(const Uuid& id, const std::string& name) {
    const auto found = std::find_if(library_.items.begin(), library_.items.end(),
                                    [&](const auto& item) { return item.id == id; });
    if (found == library_.items.end()) return false;
    found->displayName = name.empty() ? std::nullopt : std::optional<std::string>(name);
    saveLibrary();
    log_.info("Icon renamed: " + id.toString() + " -> " + name);
    return true;
}

void CustomIconManager::writeLibrary() const {
    platform::writeFileAtomically(libraryURL(), writeJson(encodeJson(library_), {.pretty = true}));
    const auto written = platform::readWholeFile(libraryURL());
    if (!written) throw std::runtime_error("The icon library could not be read back");
    decodeJsonText<CustomIconLibrary>(*written);
}

void CustomIconManager::saveLibrary() const {
    try {
        writeLibrary();
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save icon library: ") + error.what());
    }
}

}  // namespace wharfside
