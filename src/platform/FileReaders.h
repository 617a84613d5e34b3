#pragma once

class QThreadPool;

namespace wharfside::platform {

// The workers that read users' files for pictures and previews, away from the main thread: two, so
// that one file on a hung disk leaves the next a reader. When the program quits, readings not yet
// begun are dropped and those under way get two seconds to end. Made on first use, on the main
// thread, once a QCoreApplication exists.
QThreadPool& fileReaders();

}  // namespace wharfside::platform
