// A consumer of the program's docks contract, to try the running program by hand:
//   parley_docks_probe ARCHIVE N PORT [hide]
// takes the credential of record N (from 1) of a pairing archive (as parley_pairings_probe writes
// it), connects to the program on 127.0.0.1:PORT, subscribes and prints every dock of the snapshot;
// with "hide" it hides the first dock and prints the request's revision; then it prints each
// "wharfside.docks.changed" event that arrives within 3 s.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stop_token>
#include <string>
#include <thread>

#include "bridge/MCPHostError.h"
#include "parley/contracts/WharfsideParley.h"
#include "parley/pairing/IntegrationArchive.h"

namespace docks = wharfside::parley::contracts::WharfsideDocks;

int main(int argc, char** argv) {
    using namespace wharfside;
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: parley_docks_probe ARCHIVE N PORT [hide]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    try {
        const auto records = parley::IntegrationArchive::decode(bytesFromString(text));
        const auto n = static_cast<std::size_t>(std::atoi(argv[2]));
        if (n < 1 || n > records.size()) throw std::runtime_error("no such record");
        const auto port = static_cast<std::uint16_t>(std::atoi(argv[3]));
        const auto transport = std::make_shared<parley::ParleyClient>(port, records[n - 1].credential);
        const docks::WharfsideDocksClient client(transport);
        client.connect();
        const auto snapshot = client.subscribe();
        std::cout << "snapshot revision=" << snapshot.revision << " docks=" << snapshot.docks.size() << "\n";
        for (const auto& dock : snapshot.docks)
            std::cout << "dock " << dock.id.toString() << " name=" << dock.name
                      << " visible=" << dock.isVisible << " items=" << dock.itemCount << "\n";
        if (argc == 5 && std::string(argv[4]) == "hide" && !snapshot.docks.empty()) {
            const auto result = client.setVisibility(docks::SetDockVisibilityRequest(
                {docks::DockVisibilityChange(snapshot.docks[0].id, docks::DockVisibilityAction::hide)}));
            std::cout << "hidden revision=" << result.revision
                      << " status=" << toRaw(result.outcomes.at(0).status) << "\n";
        }
        std::stop_source limit;
        std::jthread watchdog([&limit](std::stop_token done) {
            for (int i = 0; i < 30 && !done.stop_requested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            limit.request_stop();
        });
        try {
            while (const auto event = transport->events()->next(limit.get_token())) {
                const auto changed =
                    std::get<docks::WharfsideDocksClient::Events::changed>(client.decodeEvent(*event));
                std::cout << "event " << event->action() << " revision=" << changed.value.revision
                          << " docks=" << changed.value.docks.size() << "\n";
            }
        } catch (const parley::CancellationError&) {
        }
        transport->close();
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
