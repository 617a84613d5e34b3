#pragma once

#include <chrono>
#include <functional>

namespace wharfside::platform {

// The bound of a quit. A thread of ours may sit on a disk that stopped answering (a hung network
// share, removable media gone to sleep) for as long as the disk does, and what waits for such a
// thread (a pool's wait, a worker's join, the sanitizers' checks at exit) would keep the process
// for as long: a logout or an upgrade would wait on the share. So once the program has begun to quit
// and has written what it must (the docks, the settings), the process ends within
// `kQuitWithDiskWorkLeft` of that while work on a disk is still under way (platform/DiskQuestions.h),
// and within `kLongestQuit` however it got stuck. What comes first is never cut while it goes on: a
// save under way, and a main thread at work on its way to the save (a layout of many megabytes takes
// a slow machine a while). Only a main thread that does nothing for `kLongestQuit` (held in a file
// call, waiting for a thread that is) ends the quit before the save, and only after
// `kLongestBusyQuit` one that never gets there; the files then stay as they were last written, whole,
// as every store is written whole or not at all. A quit that ends by itself in time is untouched.
class QuitDeadline {
  public:
    static constexpr std::chrono::milliseconds kQuitWithDiskWorkLeft{1500};
    static constexpr std::chrono::milliseconds kLongestQuit{10000};
    // Saving the configuration of dozens of docks takes milliseconds, and even a layout of tens of
    // megabytes a sanitised build on a loaded machine well under a minute: a save, or a way to it,
    // that lasts this long is held by its own disk or never ends.
    static constexpr std::chrono::milliseconds kLongestBusyQuit{120000};

    struct Bounds {
        std::chrono::milliseconds withDiskWorkLeft = kQuitWithDiskWorkLeft;
        std::chrono::milliseconds longest = kLongestQuit;
        std::chrono::milliseconds longestBusy = kLongestBusyQuit;
    };
    // Before `begin`; tests shorten them.
    static void setBounds(Bounds bounds);

    // As the quit begins; a second call changes nothing. Any thread.
    static void begin();
    // What must outlast the process is written. Any thread.
    static void saved();
    // Whether `begin` was called.
    static bool begun();

    // While one lives, what must outlast the process (the layout, the settings) is being written,
    // from memory to the program's own folders: the bound neither ends the process meanwhile nor
    // counts the time, it counts from the save's end. Only a save that lasts `kLongestBusyQuit` is
    // given up, and the file it was to replace stays as it was. They nest. Any thread.
    class Saving {
      public:
        Saving();
        ~Saving();
        Saving(const Saving&) = delete;
        Saving& operator=(const Saving&) = delete;
    };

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
        // On the main thread, whose work the bound then sees.
        EndOfMain();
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
