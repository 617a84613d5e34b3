#pragma once

#include <string>
#include <vector>

namespace wharfside::platform {

// The process's own command-line arguments, the program name first.
std::vector<std::string> processArguments();

// UI-testing mode: the argument "--wharfside-ui-testing" or "WHARFSIDE_UI_TESTING" set to "1".
bool isUITesting();
bool isUITesting(const std::vector<std::string>& arguments, const char* environmentValue);

}  // namespace wharfside::platform
