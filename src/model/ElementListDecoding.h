#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "PersistenceLog.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace element_list_detail {

inline void logUnreadableElement(bool kept, std::size_t index, const std::string& dockName,
                                 const DecodeError& error) {
    static std::mutex mutex;
    static std::set<std::string> keptLines;
    const std::string line = std::string(kept ? "Kept" : "Skipped") + " unreadable element " +
                             std::to_string(index) + " of dock " + dockName + ": " + error.what();
    // A kept element is read again with every save that checks the file; once a run says it.
    if (kept) {
        const std::lock_guard lock(mutex);
        if (!keptLines.insert(line).second) return;
    }
    persistenceLog().error(line);
}

}  // namespace element_list_detail

// Reads a list one entry at a time, so one bad entry never costs the dock its other entries. An entry
// that does not read is logged and left out, or, where `keep` is given, takes its place as `keep`
// makes it from its stored form.
template <class T, class Keep = std::nullptr_t>
std::vector<T> decodeEachReadable(JsonView list, const CodingPath& path, const std::string& dockName,
                                  Keep keep = nullptr) {
    std::vector<T> values;
    values.reserve(list.size());
    list.forEachElement([&](std::size_t i, JsonView element) {
        try {
            values.push_back(Coder<T>::decode(element, path.appending(i)));
        } catch (const DecodeError& error) {
            if constexpr (std::is_null_pointer_v<Keep>) {
                element_list_detail::logUnreadableElement(false, i, dockName, error);
            } else {
                element_list_detail::logUnreadableElement(true, i, dockName, error);
                values.push_back(keep(element));
            }
        }
    });
    return values;
}

}  // namespace wharfside
