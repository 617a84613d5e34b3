#pragma once

#include <iostream>
#include <string>

namespace wharfside {

// One line of the docks' bracket-tagged console traces, on standard output.
inline void consoleTrace(const std::string& line) {
    std::cout << line + "\n" << std::flush;
}

}  // namespace wharfside
