// parley-generate CONTRACT OUTPUT: writes the C++ client module of a Parley contract file. The build
// runs it for every module it compiles; the program never does.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "parley/schema/ParleyClientGenerator.h"

namespace {

int failed(const std::string& message) {
    std::fprintf(stderr, "parley-generate: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: parley-generate Contract.parley.json Output.h\n");
        return 2;
    }
    const std::filesystem::path contract = argv[1];
    const std::filesystem::path output = argv[2];
    std::ifstream in(contract, std::ios::binary);
    if (!in) return failed(contract.string() + ": cannot be read");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string text;
    try {
        text = wharfside::parley::ParleyClientGenerator::generate(
            wharfside::parley::ContractSchema::load(bytes));
    } catch (const std::exception& error) {
        return failed(contract.string() + ": " + error.what());
    }

    // Written beside the output and renamed, so a stopped build never leaves half a header.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return failed(partial.string() + ": cannot be written");
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) return failed(output.string() + ": " + error.message());
    return 0;
}
