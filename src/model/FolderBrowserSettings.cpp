/*
 * Keeps folder browser settings in range, orders a folder's entries by them, and converts them to
 * and from JSON and a hash. Decoding clamps the icon size and column count once, but both stay
 * plain fields, so a value assigned later is in range only when read through the clamping methods.
 * Sorting goes through one comparison that tries folders, then the sort key, then names, with all
 * text compared by the same per-thread collator.
 */
#include "FolderBrowserSettings.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "HashCombine.h"
#include "StoredNumberRanges.h"
#include "platform/JsonCoding.h"

namespace wharfside {

double FolderBrowserSettings::clampedIconSize() const {
    // Infinity and NaN take the default instead of a bound, so the clamp sees finite numbers only:
    // 200 becomes 96, NaN becomes 48.
    if (!std::isfinite(iconSize)) return 48.0;
    return storedNumbers::folderBrowserIconSize.clamp(iconSize);
}

std::int64_t FolderBrowserSettings::clampedColumns() const {
    return storedNumbers::folderBrowserColumns.clamp(columns);
}

int localizedStandardCompare(std::string_view a, std::string_view b) {
    // A collator is costly to make and not to be shared between threads; listings run on workers.
    thread_local const QCollator collator = [] {
        // Qt compares code points in the C locale, numbers and case ignored: English stands in.
        QLocale locale;
        // Each thread keeps the locale it found at its first comparison; a default locale set
        // later does not reach a collator already made.
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    // The sizes are passed along because a string_view need not end in a null character.
    return collator.compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                            QString::fromUtf8(b.data(), qsizetype(b.size())));
}

namespace {

// The kind an entry is sorted by: "Folder", else the name's extension (none for ".profile").
std::string_view folderBrowserKindText(const FolderBrowserSettings::Entry& entry) {
    // With folders not listed first, this word sorts among the extensions: "exe", "Folder", "gif".
    if (entry.isFolder) return "Folder";
    const auto dot = entry.name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    // Only the last extension counts, so "archive.tar.gz" sorts as "gz"; "notes." yields an empty
    // kind like a name without a dot.
    return entry.name.substr(dot + 1);
}

}  // namespace

bool FolderBrowserSettings::areInIncreasingOrder(const Entry& a, const Entry& b) const {
    // Returns before `descending` is looked at, which keeps folders on top in both directions.
    if (foldersFirst && a.isFolder != b.isFolder) return a.isFolder;
    int result = 0;
    switch (sort) {
        case Sort::name:
            break;
        case Sort::kind:
            result = localizedStandardCompare(folderBrowserKindText(a), folderBrowserKindText(b));
            break;
        case Sort::modified: {
            // Two entries without a date compare equal here and are ordered by name; against a
            // dated entry they come first ascending and last descending.
            const double distantPast = -std::numeric_limits<double>::infinity();
            const double left = a.modified ? a.modified->secondsSinceReferenceDate : distantPast;
            const double right = b.modified ? b.modified->secondsSinceReferenceDate : distantPast;
            result = left < right ? -1 : (left > right ? 1 : 0);
            break;
        }
    }
    // For Sort::name this is the whole comparison.
    if (result == 0) result = localizedStandardCompare(a.name, b.name);
    // Both directions compare strictly. Writing descending as !(result < 0) would put two equal
    // names each before the other and break the order std::sort relies on.
    return descending ? result > 0 : result < 0;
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
    // Clamping follows the lenient reads, so a stored number that is readable but out of range is
    // moved to the nearest bound, not to the default: 20 columns become 8.
    s.iconSize = s.clampedIconSize();
    s.columns = s.clampedColumns();
    return s;
}

Json Coder<FolderBrowserSettings>::encode(const FolderBrowserSettings& s) {
    // Fields are written unclamped; an out-of-range value set in memory is corrected when it is
    // next decoded.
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
    // Covers the same nine fields as the defaulted operator==, so equal settings hash alike. The
    // mixing depends on the order of the calls.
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
