#pragma once

#include "platform/Log.h"

namespace wharfside {

// The application delegate's log: subsystem "com.yourcompany.Wharfside", category "AppDelegate".
const platform::Log& appDelegateLog();

}  // namespace wharfside
