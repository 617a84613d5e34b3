#include "FolderBrowserSettings.h"

#include <algorithm>
#include <cmath>

#include "HashCombine.h"
#include "platform/JsonCoding.h"

namespace wharfside {

double FolderBrowserSettings::clampedIconSize() const {
    if (!std::isfinite(iconSize)) return 48.0;
    return std::clamp(iconSize, 24.0, 96.0);
}

std::int64_t FolderBrowserSettings::clampedColumns() const {
    return std::clamp<std::int64_t>(columns, 3, 8);
}

FolderBrowserSettings Coder<FolderBrowserSettings>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    const FolderBrowserSettings defaults;
    FolderBrowserSettings s;
    s.openMode = reader.lenient("openMode", defaults.openMode);
    s.layout = reader.lenient("layout", defaults.layout);
    s.iconSize = reader.lenient("iconSize", defaults.iconSize);
    s.columns = reader.lenient("columns", defaults.columns);
    s.showNames = reader.lenient("showNames", defaults.showNames);
    s.showHiddenFiles = reader.lenient("showHiddenFiles", defaults.showHiddenFiles);
    s.foldersFirst = reader.lenient("foldersFirst", defaults.foldersFirst);
    s.sort = reader.lenient("sort", defaults.sort);
    s.descending = reader.lenient("descending", defaults.descending);
    s.iconSize = s.clampedIconSize();
    s.columns = s.clampedColumns();
    return s;
}

Json Coder<FolderBrowserSettings>::encode(const FolderBrowserSettings& s) {
    return JsonObject()
        .set("openMode", encodeJson(s.openMode))
        .set("layout", encodeJson(s.layout))
        .set("iconSize", s.iconSize)
        .set("columns", s.columns)
        .set("showNames", s.showNames)
        .set("showHiddenFiles", s.showHiddenFiles)
        .set("foldersFirst", s.foldersFirst)
        .set("sort", encodeJson(s.sort))
        .set("descending", s.descending);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::FolderBrowserSettings>::operator()(
    const wharfside::FolderBrowserSettings& s) const noexcept {
    using wharfside::hashCombine;
    std::size_t h = 0;
    hashCombine(h, wharfside::toRaw(s.openMode));
    hashCombine(h, wharfside::toRaw(s.layout));
    hashCombine(h, s.iconSize);
    hashCombine(h, s.columns);
    hashCombine(h, s.showNames);
    hashCombine(h, s.showHiddenFiles);
    hashCombine(h, s.foldersFirst);
    hashCombine(h, wharfside::toRaw(s.sort));
    hashCombine(h, s.descending);
    return h;
}
