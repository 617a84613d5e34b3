#include "platform/RunTables.h"

#include <map>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

// Never destroyed: a table held in a static may leave it from the exit's destructors.
std::map<RunTables::Entry, RunTables::Table>& entered() {
    static auto* const tables = new std::map<RunTables::Entry, RunTables::Table>;
    return *tables;
}

RunTables::Entry lastEntry = 0;

}  // namespace

RunTables::Entry RunTables::enter(Table table) {
    entered().emplace(++lastEntry, std::move(table));
    return lastEntry;
}

void RunTables::releaseAll() {
    // Entries taken first: a release may enter tables as its objects go.
    std::vector<Entry> order;
    for (const auto& [entry, table] : entered()) order.push_back(entry);
    for (auto entry = order.rbegin(); entry != order.rend(); ++entry) {
        const auto found = entered().find(*entry);
        if (found == entered().end()) continue;
        const Table table = found->second;
        if (const std::size_t count = table.held ? table.held() : 0; count > 0)
            Log("RunTables").debug("The run ends with " + std::to_string(count) + " " + table.name);
        if (table.release) table.release();
    }
}

std::vector<std::pair<std::string, std::size_t>> RunTables::held() {
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const auto& [entry, table] : entered())
        counts.emplace_back(table.name, table.held ? table.held() : 0);
    return counts;
}

}  // namespace wharfside::platform
