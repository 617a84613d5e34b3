/*
 * Follows one folder through an inotify descriptor and hands its changes over in batches. follow
 * opens the instance, lets a path question add the watch and, once that answers, takes the
 * descriptor over with a socket notifier. From there an event passes through read, which starts
 * the batch, drain, which decodes it into batch_, and deliver, which drains once more and calls
 * onChanges_. stop raises generation_, so an answer still on its way finds itself out of date and
 * closes its own descriptor.
 */
#include "widgets/folders/DockFolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/FileCallPath.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"

namespace wharfside {

namespace {

// IN_ONLYDIR makes adding the watch fail for anything but a folder; IN_EXCL_UNLINK ends the events
// of an entry that was deleted while still open somewhere.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                        IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                        IN_EXCL_UNLINK;

const platform::Log& folderLog() {
    static const platform::Log log("com.wharfSide", "FolderBrowser");
    return log;
}

}  // namespace

void DockFolderWatchBatch::merge(DockFolderWatchBatch later) {
    names.merge(later.names);
    for (auto& [from, to] : later.renames) {
        // a -> b then b -> c is a -> c.
        bool chained = false;
        for (auto& [earlier, target] : renames)
            if (target == from) {
                target = to;
                chained = true;
            }
        if (!chained) renames[from] = to;
    }
    overflow = overflow || later.overflow;
    folderGone = folderGone || later.folderGone;
}

DockFolderWatch::DockFolderWatch(std::function<void(DockFolderWatchBatch)> onChanges, QObject* parent,
                                 platform::PathQuestions* questions)
    : QObject(parent), onChanges_(std::move(onChanges)), questions_(questions) {
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(kBatchMilliseconds);
    connect(&batchTimer_, &QTimer::timeout, this, &DockFolderWatch::deliver);
}

DockFolderWatch::~DockFolderWatch() {
    stop();
}

bool DockFolderWatch::failed(const std::filesystem::path& folder, const std::string& reason) {
    // Said once for a folder and reason, not at every try.
    if (failure_ != reason || failedFolder_ != folder)
        folderLog().notice("Not following " + folder.string() + " for changes (" + reason +
                           "): reading it again every 2 s instead");
    failure_ = reason;
    failedFolder_ = folder;
    return false;
}

void DockFolderWatch::follow(const std::filesystem::path& folder, std::function<void(bool)> done) {
    const auto tell = [&done](bool following) {
        if (done) done(following);
    };
    // Only a finished watch counts as followed: asked again for a folder still being set up, this
    // starts over, and the earlier `done` is not called.
    if (folder_ == folder && fd_ >= 0) return tell(true);
    stop();
    // IN_NONBLOCK is what ends the loop in drain, where a read with nothing left must fail instead
    // of waiting.
    const int instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (instance < 0) return tell(failed(folder, std::strerror(errno)));
    const std::uint64_t generation = ++generation_;
    settingUp_ = folder;
    // The instance is the question's until it answers: closed earlier, its number could be another
    // file's by the time the watch is added.
    platform::askAboutPath<int>(
        questions_ ? *questions_ : platform::PathQuestions::shared(), nullptr, {folder.string()},
        [instance, folder] {
            // errno belongs to the thread that set it, so the error travels back as a negative
            // number: ENOENT, 2, comes back as -2 and is turned round for strerror.
            return ::inotify_add_watch(instance, platform::fileCallPath(folder), kFolderEvents) < 0 ? -errno
                                                                                                    : 0;
        },
        [guard = QPointer<DockFolderWatch>(this), instance, folder, generation, done](int result) {
            if (!guard || guard->generation_ != generation) {
                ::close(instance);
                return;
            }
            DockFolderWatch& watch = *guard;
            watch.settingUp_.reset();
            if (result < 0) {
                ::close(instance);
                const bool following = watch.failed(folder, std::strerror(-result));
                if (done) done(following);
                return;
            }
            if (watch.failure_ && watch.failedFolder_ == folder)
                folderLog().notice("Following " + folder.string() + " for changes again");
            watch.failure_.reset();
            watch.failedFolder_.reset();
            watch.fd_ = instance;
            watch.folder_ = folder;
            watch.notifier_ = std::make_unique<QSocketNotifier>(instance, QSocketNotifier::Read);
            connect(watch.notifier_.get(), &QSocketNotifier::activated, &watch, &DockFolderWatch::read);
            if (done) done(true);
        },
        [guard = QPointer<DockFolderWatch>(this), folder, generation, done] {
            // The descriptor is left open here, as the question's thread may still be inside
            // inotify_add_watch with it.
            if (!guard || guard->generation_ != generation) return;
            guard->settingUp_.reset();
            const bool following = guard->failed(folder, "its disk does not answer");
            if (done) done(following);
        });
}

void DockFolderWatch::stop() {
    ++generation_;
    settingUp_.reset();
    batchTimer_.stop();
    // The notifier goes before its descriptor is closed, as it must not watch a closed one.
    // failure_ stays, so a retry that fails the same way is not logged again.
    notifier_.reset();
    // Closing the instance ends its watch.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folder_.reset();
    batch_ = {};
    leaving_.clear();
}

void DockFolderWatch::read() {
    drain();
    // An event that has no name and sets no flag, such as changed attributes of the folder itself,
    // leaves the batch empty and starts no timer.
    if (batch_.empty() || batchTimer_.isActive()) return;
    // What comes during the batch waits in the kernel, which merges repeats.
    notifier_->setEnabled(false);
    batchTimer_.start();
}

void DockFolderWatch::drain() {
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got <= 0) break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // Events vary in length, as len counts the name with its padding: a.txt padded to 16
            // bytes after a header of 16 moves the offset by 32.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // The flags are read before nameless events are skipped, since these events carry no
            // name. The kernel reports overflow, unmount and the end of a watch without being
            // asked to in the mask.
            if (event->mask & IN_Q_OVERFLOW) batch_.overflow = true;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
                batch_.folderGone = true;
            if (event->len == 0) continue;
            const std::string name(event->name);
            batch_.names.insert(name);
            // Both halves of a rename carry one cookie: "a" leaving with cookie 7 and "b" arriving
            // with 7 give renames["a"] = "b". A half without its partner, a move into or out of
            // the folder, stays a plain name.
            if (event->mask & IN_MOVED_FROM) leaving_[event->cookie] = name;
            if (event->mask & IN_MOVED_TO)
                if (const auto from = leaving_.find(event->cookie); from != leaving_.end()) {
                    batch_.renames[from->second] = name;
                    leaving_.erase(from);
                }
        }
    }
}

void DockFolderWatch::deliver() {
    if (!notifier_) return;
    notifier_->setEnabled(true);
    drain();
    // batch_ is emptied and the members are settled before onChanges_ runs, so the callback finds
    // a consistent state if it calls follow or stop.
    DockFolderWatchBatch batch = std::exchange(batch_, {});
    leaving_.clear();
    const bool gone = batch.folderGone;
    if (gone) {
        folderLog().notice("Stopped following " + folder_->string() + ": the folder is gone");
        // The watch ended with the folder; a new one is made when it can be read again.
        notifier_.reset();
        ::close(fd_);
        fd_ = -1;
        failure_ = "the folder is gone";
        failedFolder_ = folder_;
        folder_.reset();
    }
    if (!batch.empty()) onChanges_(std::move(batch));
}

}  // namespace wharfside
