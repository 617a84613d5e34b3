// A listener to try by hand with openssl s_client: it makes a credential, writes the client
// identity as client.pem and client.key into the folder given, prints the port and then, for each
// connection, the first message's action or why the connection failed. Ends when standard input ends.
#include <cstdio>
#include <iostream>
#include <thread>

#include "TransportTestSupport.h"
#include "bridge/MCPHostError.h"
#include "parley/transport/ParleyListener.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    if (argc != 2) {
        std::cerr << "usage: parley_listener_probe FOLDER\n";
        return 2;
    }
    const auto credential = parley::PairingCredential::random();
    wharfside::testing::exportIdentity(argv[1], "client", credential, parley::TLSRole::client);
    parley::ParleyListener listener;
    const auto started = listener.start(credential);
    std::cout << "port " << started.port << std::endl;
    std::thread serve([incoming = started.incoming] {
        while (auto connection = incoming->next()) {
            try {
                connection->start(10);
                std::cout << "received " << connection->receive().action() << std::endl;
            } catch (const MCPHostError& error) {
                std::cout << "failed " << error.code() << std::endl;
            }
            connection->close();
        }
    });
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    listener.stop();
    serve.join();
    for (const auto& event : parley::TransportDiagnostics::events()) std::cout << event << "\n";
    return 0;
}
