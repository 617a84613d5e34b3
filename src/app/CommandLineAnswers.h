#pragma once

#include <optional>

#include "app/CommandLine.h"

namespace wharfside {

// What the command line asks that ends before a start: help, the version, a usage error and the
// scripting commands, which ask the running copy. Sets up the console for the run first. The exit
// status when the run ends here; none when the program goes on to start.
std::optional<int> answerCommandLine(const CommandLineRequest& request, int argc, char** argv);

// Whether no X server can be reached, said on standard error: the toolkit would end the program
// with a core and words that blame the installation.
bool saysDisplayIsMissing();

}  // namespace wharfside
