#pragma once

#include <string_view>

#include "platform/Log.h"

namespace wharfside::platform {

// The least level standard error shows; the log file and the observers keep every line. Every line
// until it is set (tests read them all); the program shows errors alone unless asked for more.
void setLogConsoleLevel(LogLevel level);

// Whether console traces reach standard output too. They do until it is set (tests read them); the
// program shows them only when asked to be verbose: a healthy run says nothing on the terminal.
void setConsoleTracesShown(bool shown);

// Sends the toolkit's own messages (warnings of Qt and its plugins) to the log instead of standard
// error: a warning as a notice, a critical message as an error; debug output only to the log file.
void routeToolkitMessagesToLog();

// Writes a console trace whose text is on one line already (made by `oneLine` or `loggableText`)
// to standard output as it is: through `writeConsoleLine`, its backslashes would double.
void writeOneLineToConsole(std::string_view line);

}  // namespace wharfside::platform
