// Takes identifiers and records lines from eight threads as a new process's first use of the
// diagnostic trail, then changes PARLEY_TRANSPORT_DIAGNOSTICS to the first argument ("-" removes it)
// and uses the trail again. Prints what it saw as one JSON object on standard output.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "parley/core/TransportDiagnostics.h"

int main(int argc, char** argv) {
    using namespace wharfside::parley;
    constexpr int kThreads = 8;
    constexpr int kIdsPerThread = 40;

    std::mutex idsLock;
    std::vector<std::uint64_t> ids;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kIdsPerThread; ++i) {
                    const std::uint64_t id = TransportDiagnostics::nextIdentifier();
                    TransportDiagnostics::recordIfEnabled(
                        [&] { return "connection=" + std::to_string(id) + " start"; });
                    const std::lock_guard guard(idsLock);
                    ids.push_back(id);
                }
            });
        }
    }
    std::sort(ids.begin(), ids.end());
    const bool enabled = TransportDiagnostics::isEnabled();

    const std::string change = argc > 1 ? argv[1] : "-";
    if (change == "-")
        unsetenv("PARLEY_TRANSPORT_DIAGNOSTICS");
    else
        setenv("PARLEY_TRANSPORT_DIAGNOSTICS", change.c_str(), 1);
    const std::uint64_t idAfterChange = TransportDiagnostics::nextIdentifier();
    TransportDiagnostics::recordIfEnabled([] { return std::string("listener=0 ready"); });

    std::string idsText;
    for (const auto id : ids) idsText += (idsText.empty() ? "" : ",") + std::to_string(id);
    std::printf(
        "{\"enabled\":%s,\"enabledAfterChange\":%s,\"ids\":[%s],\"idAfterChange\":%llu,\"events\":%zu}\n",
        enabled ? "true" : "false", TransportDiagnostics::isEnabled() ? "true" : "false", idsText.c_str(),
        static_cast<unsigned long long>(idAfterChange), TransportDiagnostics::events().size());
    return 0;
}
