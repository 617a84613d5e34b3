#include "CommandRunner.h"

namespace wharfside::platform {

std::string commandLineText(const std::string& program, const std::vector<std::string>& arguments) {
    std::string text = program;
    for (const auto& argument : arguments) {
        text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace wharfside::platform
