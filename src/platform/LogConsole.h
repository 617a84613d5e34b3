#pragma once

#include "platform/Log.h"

namespace wharfside::platform {

// The least level standard error shows; the log file and the observers keep every line. Every line
// until it is set (tests read them all); the program shows errors alone unless asked for more.
void setLogConsoleLevel(LogLevel level);

}  // namespace wharfside::platform
