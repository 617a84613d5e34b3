#pragma once

#include <filesystem>
#include <string>
#include <vector>

class QDBusConnection;

namespace wharfside::platform {

// What tells other processes that this one runs: a socket it listens on, a lock it holds. A quit the
// bound ends (platform/QuitDeadline.h) leaves with `_exit` while threads of ours may sit in a file
// system that stopped answering, and the process then stays, with every descriptor it holds, until
// the disk answers: a later start would take it for a copy that runs but does not answer, and an
// assistant's tool would knock on its socket. So every owner of such a thing registers it here for as
// long as it holds it, and a forced end releases them all before the process goes. What a release
// does is prepared as the thing is registered: it then allocates nothing and takes no lock, so threads
// held anywhere cannot hold it up.
class ReleasedAtForcedEnd {
  public:
    enum class Kind {
        listener,  // a socket others reach this process through: closed, and its socket file removed
        lock,      // a lock held: its descriptor closed, or its lock file removed
    };

    // Holds nothing.
    ReleasedAtForcedEnd() = default;
    // `descriptor` listened on, and the socket file it is bound to where it has one.
    static ReleasedAtForcedEnd listener(const std::string& owner, int descriptor,
                                        const std::filesystem::path& socket = {});
    // A name taken on the bus of `connection`: its connection closes, and the bus gives the name to
    // whoever asks next. Main thread.
    static ReleasedAtForcedEnd busName(const std::string& owner, const QDBusConnection& connection);
    // A lock held on `descriptor` (flock), released as the descriptor closes.
    static ReleasedAtForcedEnd lockDescriptor(const std::string& owner, int descriptor);
    // A lock file this process made and holds.
    static ReleasedAtForcedEnd lockFile(const std::string& owner, const std::filesystem::path& file);

    ~ReleasedAtForcedEnd() { forget(); }
    ReleasedAtForcedEnd(ReleasedAtForcedEnd&& other) noexcept;
    ReleasedAtForcedEnd& operator=(ReleasedAtForcedEnd&& other) noexcept;
    ReleasedAtForcedEnd(const ReleasedAtForcedEnd&) = delete;
    ReleasedAtForcedEnd& operator=(const ReleasedAtForcedEnd&) = delete;

    // The owner releases it itself: forgotten here first, as its descriptor's number is soon
    // another's. Any thread.
    void forget() noexcept;
    bool held() const { return slot_ >= 0; }

    // Releases everything registered: the listeners first, so that no one reaches this process any
    // more, then the locks, so that a start that takes one finds no socket of ours. A file is removed
    // only while it is still the one registered: a later copy may have made its own since. Only
    // system calls that are safe in a signal handler. Any thread; what it released stays released.
    static void releaseAll() noexcept;

    // What is registered now, for tests and diagnostics.
    struct Entry {
        std::string owner;
        Kind kind;
        int descriptor;    // -1 without one
        std::string file;  // empty without one
    };
    static std::vector<Entry> entries();
    // How many things can be registered at once; one more is refused with an error in the log.
    static constexpr int kCapacity = 64;

  private:
    static ReleasedAtForcedEnd add(const std::string& owner, Kind kind, int descriptor,
                                   const std::filesystem::path& file);
    explicit ReleasedAtForcedEnd(int slot) : slot_(slot) {}
    int slot_ = -1;
};

}  // namespace wharfside::platform
