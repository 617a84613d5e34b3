#pragma once

#include <string_view>

#include "platform/Log.h"

namespace wharfside::platform {

// The least level standard error shows; the log file and the observers keep every line. Every line
// until it is set (tests read them all); the program shows errors alone unless asked for more.
void setLogConsoleLevel(LogLevel level);

// Writes a console trace whose text is on one line already (made by `oneLine` or `loggableText`)
// to standard output as it is: through `writeConsoleLine`, its backslashes would double.
void writeOneLineToConsole(std::string_view line);

}  // namespace wharfside::platform
