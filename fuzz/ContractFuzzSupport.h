#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "parley/schema/ContractSchema.h"

// The docks contract of the test fixtures, read once; the path comes from the build.
inline const wharfside::parley::ContractSchema& docksContract() {
    static const auto schema = [] {
        std::ifstream file(PARLEY_DOCKS_CONTRACT);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return wharfside::parley::ContractSchema::load(text);
    }();
    return schema;
}
