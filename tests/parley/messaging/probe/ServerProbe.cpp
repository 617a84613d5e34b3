// A server to try by hand with another consumer (tests/parley/messaging/peer/negotiate_peer.py, or
// one's own): it makes a credential, writes the client identity as client.pem and client.key into the
// folder given, serves the contract file given with every scope granted and prints the port. Each
// action answers with the JSON of the third argument; a line "publish EVENT JSON" on standard input
// publishes an event; its last action is the subscription. Ends when standard input ends.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "../../transport/TransportTestSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/messaging/ParleyServer.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    if (argc != 4) {
        std::cerr << "usage: parley_server_probe FOLDER CONTRACT RESULT-JSON\n";
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto contract = parley::ContractSchema::load(text);
    const auto result = parley::JSONValue::parse(argv[3]);

    const auto credential = parley::PairingCredential::random();
    wharfside::testing::exportIdentity(argv[1], "client", credential, parley::TLSRole::client);
    std::map<std::string, std::string> actions;
    parley::PairingRecord record{.credential = credential,
                                 .providerBundleID = "com.example.probe",
                                 .label = std::nullopt,
                                 .replacesID = std::nullopt,
                                 .scopes = {},
                                 .consumerIdentity = std::nullopt};
    for (const auto& action : contract.actions) {
        actions.emplace(action.id, action.scope);
        record.scopes.insert(action.scope);
    }
    const std::optional<std::string> subscription =
        contract.actions.empty() ? std::nullopt : std::optional(contract.actions.back().id);
    parley::ParleyServer server(
        record, actions, contract, subscription,
        [&](const std::string& action, const parley::JSONValue& payload, std::stop_token) {
            std::cout << "call " << action << " " << payload.text() << std::endl;
            return result;
        },
        300, 30);
    std::cout << "port " << server.start() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, event, payload;
        words >> command >> event;
        std::getline(words >> std::ws, payload);
        if (command != "publish") continue;
        try {
            server.publish(event, parley::JSONValue::parse(payload));
            std::cout << "published " << event << std::endl;
        } catch (const std::exception& error) {
            std::cout << "not published: " << error.what() << std::endl;
        }
    }
    server.stop();
    return 0;
}
