#pragma once

#include <string>

#include "platform/Applications.h"

namespace wharfside {

// Opening and quitting what an item stands for, the same way wherever it is asked for: the dock's
// menus and the management window's rows. Main thread.
namespace ItemOpening {

// A desktop entry starts its application; any other file or folder opens with its default
// application. Nothing runs through a shell. Throws LaunchError when nothing could be started.
void openPath(platform::Applications& applications, const std::string& path);

// Asks the application to close its windows, which lets it ask about unsaved work; a process
// without windows is asked to end (SIGTERM). False when neither was accepted; it never forces.
bool quitPolitely(platform::Applications& applications, const platform::RunningApplication& application);

}  // namespace ItemOpening

}  // namespace wharfside
