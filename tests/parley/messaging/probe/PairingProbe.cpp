// Invitation-code pairing to try by hand, one process on each side.
//
//   parley_pairing_probe host [LIFETIME]   opens a one-time pairing host (300 s unless given) with a
//                                          random credential and prints its invitation code; the
//                                          consumer that pairs gets a new record with the scope
//                                          "wharfside.docks.read". Ends when the host finishes.
//   parley_pairing_probe pair [CODE]       reads the code (from standard input when not given), pairs
//                                          and prints the record it got, or the failure's case.
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include "bridge/MCPHostError.h"
#include "parley/messaging/PairingClient.h"
#include "parley/messaging/PairingHost.h"

namespace {

using namespace wharfside;

int host(double lifetime) {
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    parley::PairingHost host;
    const auto credential = parley::PairingCredential::random();
    const auto invitation = host.start(
        credential, "com.example.probe", lifetime,
        [](std::stop_token) {
            std::cout << "pairing requested" << std::endl;
            return parley::PairingRecord{.credential = parley::PairingCredential::random(),
                                         .providerBundleID = "com.example.probe",
                                         .label = "Probe",
                                         .replacesID = std::nullopt,
                                         .scopes = {"wharfside.docks.read"},
                                         .consumerIdentity = std::nullopt};
        },
        [&] {
            std::lock_guard guard(lock);
            finished = true;
            changed.notify_all();
        });
    std::cout << "port " << invitation.port << "\n" << invitation.encodedText() << std::endl;
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return finished; });
    std::cout << "finished" << std::endl;
    return 0;
}

int pair(std::string code) {
    const auto invitation = parley::PairingInvitation(code, platform::Clock::system().now());
    const auto record = parley::PairingClient::pair(invitation);
    std::cout << "paired " << record << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "host" && argc <= 3) return host(argc == 3 ? std::stod(argv[2]) : 300);
        if (command == "pair" && argc <= 3) {
            std::string code;
            if (argc == 3)
                code = argv[2];
            else
                std::getline(std::cin, code);
            return pair(code);
        }
    } catch (const MCPHostError& error) {
        const auto code = parley::parleyErrorOf(error);
        std::cout << "failed " << (code ? toRaw(*code) : std::string_view(error.what())) << std::endl;
        return 1;
    }
    std::cerr << "usage: parley_pairing_probe host [LIFETIME] | pair [CODE]\n";
    return 2;
}
