#pragma once

#include "platform/Log.h"

namespace wharfside {

// The application delegate's log: the program's subsystem, category "AppDelegate".
const platform::Log& appDelegateLog();

}  // namespace wharfside
