#pragma once

// What the probes of the docks contract do once they hold a pairing and its port: read the docks,
// subscribe, hide the first dock when asked, and write each "wharfside.docks.changed" that arrives
// within 3 s.
#include <chrono>
#include <iostream>
#include <memory>
#include <stop_token>
#include <thread>

#include "bridge/MCPHostError.h"
#include "parley/contracts/WharfsideParley.h"

namespace wharfside::probe {

namespace docks = parley::contracts::WharfsideDocks;

// Writes "snapshot revision=<r> docks=<n>", a "dock <id> name=<name> visible=<0|1> items=<n>" line
// for each dock, "hidden revision=<r> status=<status>" when it hides one, then an
// "event wharfside.docks.changed revision=<r> docks=<n> first-visible=<0|1>" line for each event and
// "events <n>". Throws what the calls throw.
inline void readHideAndWatch(const std::shared_ptr<parley::ParleyClient>& transport, bool hide) {
    const docks::WharfsideDocksClient client(transport);
    client.connect();
    const auto snapshot = client.snapshot();
    std::cout << "snapshot revision=" << snapshot.revision << " docks=" << snapshot.docks.size() << std::endl;
    for (const auto& dock : snapshot.docks)
        std::cout << "dock " << dock.id.toString() << " name=" << dock.name << " visible=" << dock.isVisible
                  << " items=" << dock.itemCount << std::endl;
    client.subscribe();
    if (hide && !snapshot.docks.empty()) {
        const auto result = client.setVisibility(docks::SetDockVisibilityRequest(
            {docks::DockVisibilityChange(snapshot.docks[0].id, docks::DockVisibilityAction::hide)}));
        std::cout << "hidden revision=" << result.revision
                  << " status=" << toRaw(result.outcomes.at(0).status) << std::endl;
    }
    std::stop_source limit;
    std::jthread watchdog([&limit](std::stop_token done) {
        for (int i = 0; i < 30 && !done.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        limit.request_stop();
    });
    int events = 0;
    try {
        while (const auto event = transport->events()->next(limit.get_token())) {
            const auto changed =
                std::get<docks::WharfsideDocksClient::Events::changed>(client.decodeEvent(*event)).value;
            ++events;
            std::cout << "event " << event->action() << " revision=" << changed.revision
                      << " docks=" << changed.docks.size()
                      << " first-visible=" << (!changed.docks.empty() && changed.docks[0].isVisible)
                      << std::endl;
        }
    } catch (const parley::CancellationError&) {
    }
    std::cout << "events " << events << std::endl;
    transport->close();
}

}  // namespace wharfside::probe
