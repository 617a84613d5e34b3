#pragma once

#include <string>
#include <vector>

#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {

namespace element_list_detail {

inline void logSkippedElement(std::size_t index, const std::string& dockName, const DecodeError& error) {
    static const platform::Log log("com.wharfSide", "Persistence");
    log.error("Skipped unreadable element " + std::to_string(index) + " of dock " + dockName + ": " +
              error.what());
}

}  // namespace element_list_detail

// Reads a list one entry at a time. An entry that does not read is left out and logged, so one bad
// entry never costs the dock its other entries.
template <class T>
std::vector<T> decodeEachReadable(JsonView list, const CodingPath& path, const std::string& dockName) {
    std::vector<T> values;
    values.reserve(list.size());
    list.forEachElement([&](std::size_t i, JsonView element) {
        try {
            values.push_back(Coder<T>::decode(element, path.appending(i)));
        } catch (const DecodeError& error) {
            element_list_detail::logSkippedElement(i, dockName, error);
        }
    });
    return values;
}

}  // namespace wharfside
