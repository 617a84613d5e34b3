/*
 * Reads a rectangle from nested pairs of numbers, and logs a notice when ObjectReader had to pull
 * a stored number into its range. The set of lines already logged is shared by all threads behind
 * a mutex.
 */
#include "JsonCoding.h"

#include <fmt/format.h>

#include <mutex>
#include <set>

#include "Log.h"

namespace wharfside {

void ObjectReader::noteStoredNumberOutsideRange(const CodingPath& path, double value, double minimum,
                                                double maximum, double inside) {
    // Empty components are skipped so that no stray dots appear: "docks", "" and "size" give
    // "docks.size".
    std::string where;
    for (const auto& component : path.components())
        if (!component.empty()) where += (where.empty() ? "" : ".") + component;
    const std::string line = fmt::format("The stored value {} of \"{}\" is outside {}...{}; it is read as {}",
                                         value, where, minimum, maximum, inside);
    // Configurations are read again at every rebuild: once a run says it.
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        const std::lock_guard lock(mutex);
        // The whole line is the key, so the same field with a different bad value is logged again.
        // Once the set holds 1001 lines nothing more is logged, which bounds its memory.
        if (said.size() > 1000 || !said.insert(line).second) return;
    }
    platform::Log("StoredNumbers").notice(line);
}

Rect Coder<Rect>::decode(JsonView v, const CodingPath& path) {
    auto pair = [](JsonView p, const CodingPath& at, double& first, double& second) {
        if (!p.isArray() || p.size() != 2) throw DecodeError::typeMismatch(at, "a pair of numbers");
        p.forEachElement([&](std::size_t i, JsonView n) {
            (i == 0 ? first : second) = Coder<double>::decode(n, at.appending(i));
        });
    };
    if (!v.isArray() || v.size() != 2) throw DecodeError::typeMismatch(path, "CGRect");
    Rect rect;
    // [[10, 20], [300, 40]] gives origin (10, 20) and size 300 by 40. The index goes into the
    // path, so an error names the exact number.
    v.forEachElement([&](std::size_t i, JsonView p) {
        if (i == 0)
            pair(p, path.appending(i), rect.origin.x, rect.origin.y);
        else
            pair(p, path.appending(i), rect.size.width, rect.size.height);
    });
    return rect;
}

}  // namespace wharfside
