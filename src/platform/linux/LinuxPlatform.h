#pragma once

#include "platform/Platform.h"

namespace wharfside::platform {

// The services of this desktop: Qt's screens, X11 windows, the XDG applications, logind, XDG
// autostart, and the system dock's preferences file. Needs a QApplication.
Platform makeLinuxPlatform();

}  // namespace wharfside::platform
