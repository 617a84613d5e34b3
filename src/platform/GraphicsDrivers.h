#pragma once

namespace wharfside::platform {

// Sanitizer builds only (nothing otherwise): keeps the OpenGL drivers loaded so far in memory until
// the process ends. The web engine makes a GL context as the application starts; the driver keeps
// its caches in its own globals, and once unloaded at exit they would read as leaks. Call after the
// application object exists.
void keepGraphicsDriversLoaded();

}  // namespace wharfside::platform
