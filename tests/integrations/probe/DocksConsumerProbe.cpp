// A consumer of the program's docks contract, to try the running program by hand:
//   parley_docks_probe ARCHIVE N PORT [hide]
// takes the credential of record N (from 1) of a pairing archive (as parley_pairings_probe writes
// it), connects to the program on 127.0.0.1:PORT, reads and prints every dock of the snapshot and
// subscribes; with "hide" it hides the first dock and prints the request's revision; then it prints
// each "wharfside.docks.changed" event that arrives within 3 s (DocksProbeSteps.h).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "DocksProbeSteps.h"
#include "parley/pairing/IntegrationArchive.h"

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
        probe::readHideAndWatch(std::make_shared<parley::ParleyClient>(port, records[n - 1].credential),
                                argc == 5 && std::string(argv[4]) == "hide");
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
