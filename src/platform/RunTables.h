#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wharfside::platform {

// The tables the program keeps in statics for the whole run that hold live objects: Qt objects,
// work waiting on a scheduler, sound engines, entries in other registries. Left to the exit's
// destructors they would go in no order the program controls, after the application object, the
// schedulers and the plugins they reach. So each table enters itself here as it is first made, and
// the end of the run empties them all while those still exist. Main thread.
class RunTables {
  public:
    struct Table {
        // For the log and tests: "clicker counters".
        std::string name;
        // How many objects it holds now.
        std::function<std::size_t()> held;
        // Ends every object it holds; what they hand the event loop to delete is the caller's to let
        // it delete.
        std::function<void()> release;
    };
    using Entry = std::uint64_t;

    // Enters a table for the run's end, for good: the tables live in statics themselves.
    static Entry enter(Table table);
    // Enters a map whose objects go one by one, by key, through `release` (which takes them out).
    template <class Map, class Release>
    static Entry enterMap(std::string name, Map& map, Release release) {
        return enter({std::move(name), [&map] { return map.size(); },
                      [&map, release] {
                          while (!map.empty()) {
                              const auto key = map.begin()->first;
                              release(key);
                          }
                      }});
    }
    // The end of the run: every table's objects go, the table entered last first. A table stays
    // entered, so objects made after are released by the next call.
    static void releaseAll();
    // What each table holds, in the order they were entered.
    static std::vector<std::pair<std::string, std::size_t>> held();
};

}  // namespace wharfside::platform
