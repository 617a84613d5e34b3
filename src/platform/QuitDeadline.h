#pragma once

#include <chrono>
#include <functional>

namespace wharfside::platform {

// The bound of a quit. A thread of ours may sit on a disk that stopped answering (a hung network
// share, removable media gone to sleep) for as long as the disk does, and what waits for such a
// thread (a pool's wait, a worker's join, the sanitizers' checks at exit) would keep the process
// for as long: a logout or an upgrade would wait on the share. So once the program has begun to quit
// and has written what it must (the docks, the settings), the process ends within
// `kQuitWithDiskWorkLeft` while work on a disk is still under way (platform/DiskQuestions.h), and
// within `kLongestQuit` however it got stuck. A quit that ends by itself in time is untouched.
class QuitDeadline {
  public:
    static constexpr std::chrono::milliseconds kQuitWithDiskWorkLeft{1500};
    static constexpr std::chrono::milliseconds kLongestQuit{10000};
    // How long a quit that never wrote what it must waits for it.
    static constexpr std::chrono::milliseconds kLongestUnsavedQuit{30000};

    // As the quit begins; a second call changes nothing. Any thread.
    static void begin();
    // What must outlast the process is written. Any thread.
    static void saved();
    // Whether `begin` was called.
    static bool begun();

    // The program's place on the screen: `takeDown` takes every window of it off the screen without
    // telling the program (nothing it shows changes, nothing is saved), and `socket` is its display
    // connection's. A quit that the bound ends shuts that socket first: the display server then drops
    // every window of ours at once, also while threads of ours stay held in a file system and keep the
    // process from being gone. Main thread, once, at the start.
    static void setDisplay(std::function<void()> takeDown, int socket);
    // Once what must outlast the process is written: the windows go from the screen. The rest of the
    // quit may wait on threads that sit on a disk, and nothing is left for the user to see. Main thread.
    static void takeWindowsDown();

    // Lives for the whole of `main`, made before the application object: as it goes, after
    // everything else of `main`, the process ends at once with the status given when work on a
    // disk is still under way (the exit's own steps would wait for it), and the watch ends.
    class EndOfMain {
      public:
        EndOfMain() = default;
        ~EndOfMain();
        EndOfMain(const EndOfMain&) = delete;
        EndOfMain& operator=(const EndOfMain&) = delete;
        // The status `main` returns.
        int status(int status) {
            status_ = status;
            return status;
        }

      private:
        int status_ = 0;
    };
};

}  // namespace wharfside::platform
