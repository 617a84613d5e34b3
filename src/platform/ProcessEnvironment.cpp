/*
 * Splits the process's command line into arguments and decides from them, or from an environment
 * value, whether UI-testing mode is on.
 */
#include "ProcessEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AtomicFile.h"

namespace wharfside::platform {

std::vector<std::string> processArguments() {
    std::vector<std::string> arguments;
    // /proc is read rather than Qt's copy so this works before (and without) an application object.
    const auto text = readWholeFile("/proc/self/cmdline");
    if (!text) return arguments;
    std::size_t start = 0;
    while (start < text->size()) {
        const auto end = text->find('\0', start);
        arguments.push_back(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        // A NUL ends each argument, so "a\0\0b\0" gives "a", an empty argument and "b", and the
        // loop stops at the text's end without adding another.
        start = end + 1;
    }
    return arguments;
}

bool isUITesting(const std::vector<std::string>& arguments, const char* environmentValue) {
    if (std::find(arguments.begin(), arguments.end(), "--wharfside-ui-testing") != arguments.end())
        return true;
    // Only exactly "1" counts, not "true" or "01"; an unset variable is null and must not reach
    // strcmp.
    return environmentValue && std::strcmp(environmentValue, "1") == 0;
}

bool isUITesting() {
    return isUITesting(processArguments(), std::getenv("WHARFSIDE_UI_TESTING"));
}

}  // namespace wharfside::platform
