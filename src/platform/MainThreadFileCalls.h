#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wharfside::platform {

// The rule that no code on the main thread asks a file system about a user's path (a stat, an open,
// a listing, a desktop entry, an icon), kept by the program while it runs: every system file call of
// ours passes `fileCallPath` (platform/FileCallPath.h), which asks `check` here. Questions about users'
// paths go through the one gateway (platform/PathQuestions.h), whose threads may ask anything.
class MainThreadFileCalls {
  public:
    // What the program reads and writes of its own where it runs, and the desktop's configuration it
    // reads (which holds no user's path).
    struct OwnFiles {
        // Folders whose whole tree is the program's own or the desktop's; the folders on the way to
        // them count as well, as making a folder looks at each.
        std::vector<std::filesystem::path> folders;
        // Files of these names wherever they lie (the program's own desktop entry, the desktop's
        // lists of default applications), and the temporary files they are written through.
        std::vector<std::string> names;
        // Single paths: a folder the program writes a file of its own into and flushes.
        std::vector<std::filesystem::path> paths;
    };
    // From now on a file call on the main thread about a path that is none of `own` nor of the
    // kernel's own trees (/proc, /sys, /dev) is a fault: the test build ends the program at once naming
    // the call's path, any other build logs it once. Main thread.
    static void keep(OwnFiles own);
    // No longer kept; for tests that kept it.
    static void stopKeeping();
    static bool kept();

    // The check of one call's path. Any thread.
    static void check(const char* path) noexcept;

    // While one lives, the calling thread answers a question of the gateway itself: a stand-in disk
    // of the tests that answers on the asking thread at once.
    class AnsweringForTheGateway {
      public:
        AnsweringForTheGateway();
        ~AnsweringForTheGateway();
        AnsweringForTheGateway(const AnsweringForTheGateway&) = delete;
        AnsweringForTheGateway& operator=(const AnsweringForTheGateway&) = delete;
    };

    // What the checks of a test program found instead of ending it: the paths asked about on the main
    // thread since the last look, and none from then on. Tests only.
    static void recordInsteadOfEnding(bool record);
    static std::vector<std::string> takeRecorded();
};

}  // namespace wharfside::platform
