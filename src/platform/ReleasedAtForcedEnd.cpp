/*
 * Keeps a fixed table of slots, each with a descriptor, a file or both, for a forced end to close
 * and remove. The factory functions go through add, which claims a free slot and returns an object
 * holding its index; forget, which the destructor and move assignment also call, gives the slot
 * back. The slot's atomic state is the only guard between threads, so the other fields are written
 * only while a slot is being filled. releaseAll goes over the table twice, once for each kind, and
 * claims a slot before it releases it.
 */
#include "platform/ReleasedAtForcedEnd.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/FileCallPath.h"
#include "platform/Log.h"

namespace wharfside::platform {

namespace {

// A slot goes from free to filling to held, then back to free through forget or on to releasing.
// Nothing leaves releasing, so such a slot is not used again in this process.
enum ReleaseSlotState : int { freeSlot, fillingSlot, heldSlot, releasingSlot };

// Everything a release needs, in place: nothing is allocated when it runs.
struct ReleaseSlot {
    std::atomic<int> state{freeSlot};
    ReleasedAtForcedEnd::Kind kind = ReleasedAtForcedEnd::Kind::listener;
    int descriptor = -1;
    // The file and what it was as it was registered; `file[0] == 0` without one.
    char file[PATH_MAX] = {};
    // Compared together with the inode, as an inode number is unique only within its device.
    dev_t device = 0;
    ino_t inode = 0;
    char owner[48] = {};
};

// Never destroyed: a forced end may run while the process's static objects go.
std::array<ReleaseSlot, ReleasedAtForcedEnd::kCapacity>& releaseSlots() {
    static auto* const all = new std::array<ReleaseSlot, ReleasedAtForcedEnd::kCapacity>;
    return *all;
}

const Log& forcedEndLog() {
    static const Log instance("ForcedEnd");
    return instance;
}

// The caller has already moved the slot to releasingSlot, so forget and another releaseAll leave
// it alone.
void releaseNow(ReleaseSlot& slot) {
    if (slot.descriptor >= 0) ::close(slot.descriptor);
    if (slot.file[0] == 0) return;
    struct stat now {};
    // Not one a later copy made in its place.
    if (::lstat(slot.file, &now) == 0 && now.st_dev == slot.device && now.st_ino == slot.inode)
        ::unlink(slot.file);
}

}  // namespace

ReleasedAtForcedEnd ReleasedAtForcedEnd::listener(const std::string& owner, int descriptor,
                                                  const std::filesystem::path& socket) {
    return add(owner, Kind::listener, descriptor, socket);
}

ReleasedAtForcedEnd ReleasedAtForcedEnd::busName(const std::string& owner,
                                                 const QDBusConnection& connection) {
    // The toolkit's connection is the system's bus library's, which the toolkit is linked with and
    // which names the connection's socket.
    using SocketOf = unsigned (*)(void* connection, int* descriptor);
    // Looked up by name once; the result is kept, null included, so a failed lookup is not tried
    // again.
    static const auto socketOf =
        reinterpret_cast<SocketOf>(::dlsym(RTLD_DEFAULT, "dbus_connection_get_socket"));
    int descriptor = -1;
    void* const native = connection.internalPointer();
    if (!socketOf || !native || !socketOf(native, &descriptor) || descriptor < 0) {
        forcedEndLog().error("The bus name of " + owner + " cannot be released at a forced end");
        return {};
    }
    // As a listener it closes in the first pass, before any lock is given up.
    return add(owner, Kind::listener, descriptor, {});
}

ReleasedAtForcedEnd ReleasedAtForcedEnd::lockDescriptor(const std::string& owner, int descriptor) {
    return add(owner, Kind::lock, descriptor, {});
}

ReleasedAtForcedEnd ReleasedAtForcedEnd::lockFile(const std::string& owner,
                                                  const std::filesystem::path& file) {
    return add(owner, Kind::lock, -1, file);
}

ReleasedAtForcedEnd ReleasedAtForcedEnd::add(const std::string& owner, Kind kind, int descriptor,
                                             const std::filesystem::path& file) {
    struct stat identity {};
    const std::string& text = file.native();
    const bool withFile = !text.empty();
    // With a descriptor, a path that fails here is logged and the descriptor is registered without
    // it; with no descriptor nothing is registered. The size test leaves room for the closing
    // zero: where PATH_MAX is 4096, 4095 bytes still fit.
    if (withFile && (text.size() >= PATH_MAX || ::lstat(fileCallPath(text), &identity) != 0)) {
        forcedEndLog().error("What " + owner + " holds cannot be released at a forced end: " + text);
        if (descriptor < 0) return {};
    }
    for (int index = 0; index < kCapacity; ++index) {
        ReleaseSlot& slot = releaseSlots()[static_cast<std::size_t>(index)];
        int expected = freeSlot;
        // Claims the slot in one step, so two threads registering at once get different ones; a
        // slot in use is passed over.
        if (!slot.state.compare_exchange_strong(expected, fillingSlot, std::memory_order_acquire)) continue;
        slot.kind = kind;
        slot.descriptor = descriptor;
        slot.file[0] = 0;
        if (withFile && identity.st_ino != 0) {
            std::memcpy(slot.file, text.c_str(), text.size() + 1);
            slot.device = identity.st_dev;
            slot.inode = identity.st_ino;
        }
        // Cut to 47 bytes to leave room for the closing zero.
        const std::size_t length = std::min(owner.size(), sizeof slot.owner - 1);
        std::memcpy(slot.owner, owner.data(), length);
        slot.owner[length] = 0;
        // Stored last: a thread that reads heldSlot with acquire also sees the fields written
        // above. Until then releaseAll and entries pass the slot by.
        slot.state.store(heldSlot, std::memory_order_release);
        return ReleasedAtForcedEnd(index);
    }
    forcedEndLog().error("Too much is held to be released at a forced end: " + owner + " is not");
    return {};
}

ReleasedAtForcedEnd::ReleasedAtForcedEnd(ReleasedAtForcedEnd&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

ReleasedAtForcedEnd& ReleasedAtForcedEnd::operator=(ReleasedAtForcedEnd&& other) noexcept {
    // Without this test, moving an object onto itself would drop its registration.
    if (this != &other) {
        forget();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void ReleasedAtForcedEnd::forget() noexcept {
    if (slot_ < 0) return;
    // The slot is freed only if still held, but slot_ becomes -1 either way, so a second call does
    // nothing.
    int expected = heldSlot;
    // One a forced end is releasing stays its: the process ends.
    releaseSlots()[static_cast<std::size_t>(std::exchange(slot_, -1))].state.compare_exchange_strong(
        expected, freeSlot, std::memory_order_acq_rel);
}

void ReleasedAtForcedEnd::releaseAll() noexcept {
    for (const Kind kind : {Kind::listener, Kind::lock}) {
        for (ReleaseSlot& slot : releaseSlots()) {
            if (slot.state.load(std::memory_order_acquire) != heldSlot || slot.kind != kind) continue;
            // Set anew for each slot, as a failed exchange overwrites it. The exchange lets one
            // thread alone release the slot, even when two calls run at once or forget gets there
            // first.
            int expected = heldSlot;
            if (slot.state.compare_exchange_strong(expected, releasingSlot, std::memory_order_acq_rel))
                releaseNow(slot);
        }
    }
}

// Copies the texts into strings, so unlike a release it allocates. Owners come back as add cut
// them.
std::vector<ReleasedAtForcedEnd::Entry> ReleasedAtForcedEnd::entries() {
    std::vector<Entry> found;
    for (const ReleaseSlot& slot : releaseSlots())
        if (slot.state.load(std::memory_order_acquire) == heldSlot)
            found.push_back({slot.owner, slot.kind, slot.descriptor, slot.file});
    return found;
}

}  // namespace wharfside::platform
