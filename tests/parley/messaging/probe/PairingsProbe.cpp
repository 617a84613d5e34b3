// Pairings to try the program with by hand: makes COUNT pairing records with every docks scope for the
// provider "corvane.wharfSide", writes their archive as archive.json and each record's consumer
// identity as client-N.pem and client-N.key (N from 1) into the folder given, and prints each
// record's id. Store the archive where the program keeps it, for example with
//   secret-tool store --label=pairings service corvane.wharfSide.parley.provider account
//   paired-integration accessGroup local.com.corvane.wharfSide < FOLDER/archive.json
// and connect with `openssl s_client -tls1_3 -alpn parley-spike/1 -cert client-1.pem -key client-1.key`.
#include <fstream>
#include <iostream>
#include <string>

#include "../../transport/TransportTestSupport.h"
#include "parley/pairing/IntegrationArchive.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    const int count = argc == 3 ? std::atoi(argv[2]) : 0;
    if (count < 1 || count > 16) {
        std::cerr << "usage: parley_pairings_probe FOLDER COUNT (1 to 16)\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<parley::PairingRecord> records;
    for (int n = 1; n <= count; ++n) {
        records.push_back(
            {.credential = parley::PairingCredential::random(),
             .providerBundleID = "corvane.wharfSide",
             .label = "Probe " + std::to_string(n),
             .replacesID = std::nullopt,
             .scopes = {"wharfside.docks.read", "wharfside.docks.control", "wharfside.docks.observe"},
             .consumerIdentity = std::nullopt});
        wharfside::testing::exportIdentity(QString::fromStdString(folder), QString("client-%1").arg(n),
                                           records.back().credential, parley::TLSRole::client);
        std::cout << "record " << n << " " << records.back().credential.id().toString() << "\n";
    }
    std::ofstream(folder + "/archive.json", std::ios::binary)
        << stringFromBytes(parley::IntegrationArchive::encode(records));
    return 0;
}
