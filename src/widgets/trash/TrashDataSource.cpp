#include "widgets/trash/TrashDataSource.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <tuple>
#include <utility>

#include "platform/FileCallPath.h"
#include "platform/Log.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashWorker.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

void trashDataSourceLine(const std::string& text) {
    platform::writeConsoleLine("[TrashDataSource] " + text);
}

// The events of entries coming and going at the folder's top level; changes inside subfolders and
// of contents are not among them.
constexpr std::uint32_t kTrashEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                            IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// What a trash folder's parent reports of the folder's own name.
constexpr std::uint32_t kTrashPlaceEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// The watched folder itself went (moved, removed, or its watch ended).
constexpr std::uint32_t kTrashSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

OwnTrashCount countTrashOfMode(const TrashServices& services, TrashMode mode) {
    OwnTrashCount counted;
    if (mode == TrashMode::virtual_) {
        if (services.fileManager) counted = countOwnTrash(*services.fileManager, services.metadataService);
    } else if (services.nativeTrashManager) {
        counted.count = services.nativeTrashManager->itemCount();
        counted.notAnswering = services.nativeTrashManager->notAnswering();
    }
    return counted;
}

}  // namespace

OwnTrashCount countOwnTrash(const TrashFileManager& fileManager, const TrashMetadataService* records) {
    try {
        return {static_cast<int>(fileManager.storedNames(loadOwnTrashRecords(records).storedNames()).size()),
                std::nullopt};
    } catch (const std::exception& error) {
        static const platform::Log log("com.wharfSide", "TrashFileManager");
        log.error(std::string("Failed to count files: ") + error.what());
        return {0, std::string(error.what())};
    }
}

namespace {

// The watches of the trash folders: each folder's own (-1 where its path holds no folder) and its
// parent's, which reports the folder's name coming and going. Adding a watch looks the path up.
struct TrashWatches {
    int inotify = -1;
    std::vector<int> folders;
    std::vector<std::pair<int, std::size_t>> parents;
};

TrashWatches watchTrashFolders(const std::vector<fs::path>& folders) {
    TrashWatches watches;
    watches.folders.assign(folders.size(), -1);
    if (folders.empty()) return watches;
    watches.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watches.inotify < 0) return watches;
    for (std::size_t index = 0; index < folders.size(); ++index) {
        const int parent = ::inotify_add_watch(
            watches.inotify, platform::fileCallPath(folders[index].parent_path()), kTrashPlaceEvents);
        if (parent >= 0) watches.parents.emplace_back(parent, index);
        watches.folders[index] =
            ::inotify_add_watch(watches.inotify, platform::fileCallPath(folders[index]), kTrashEntryEvents);
    }
    return watches;
}

}  // namespace

// What the worker learnt of the desktop trash's folders for one start; its watches are the data
// source's once it takes them.
struct TrashDataSource::LearntFolders {
    std::vector<fs::path> folders;
    TrashWatches watches;
};

TrashDataSource::TrashDataSource(TrashServices services, TrashMode mode, platform::Scheduler& scheduler,
                                 QObject* parent)
    : QObject(parent),
      services_(services),
      mode_(mode),
      scheduler_(scheduler),
      worker_(std::make_unique<TrashWorker>()) {}

TrashDataSource::~TrashDataSource() {
    stopMonitoring();
    worker_.reset();
    // Watches the worker made for a start whose answer never came to be taken.
    for (const auto& learnt : unclaimed_)
        if (learnt->watches.inotify >= 0) ::close(learnt->watches.inotify);
}

void TrashDataSource::startMonitoring() {
    stopMonitoring();
    if (mode_ == TrashMode::virtual_) {
        // The program's own folder, on this thread.
        if (services_.fileManager) trashURLs_ = {services_.fileManager->trashFolderURL()};
        TrashWatches watches = watchTrashFolders(trashURLs_);
        installWatches(watches.inotify, std::move(watches.folders), std::move(watches.parents));
        refreshCount();
        return;
    }
    // The desktop's trash lies on the machine's volumes, any of which may have stopped answering:
    // its folders are learnt and watched on the worker, each volume with its own deadline, and the
    // count follows them there.
    learning_ = true;
    const std::uint64_t generation = watchGeneration_;
    auto learnt = std::make_shared<LearntFolders>();
    unclaimed_.push_back(learnt);
    worker_->post([manager = services_.nativeTrashManager, learnt, this, generation] {
        // Stats the folders only; the trash service is never asked here.
        if (manager) learnt->folders = manager->trashDirectories();
        learnt->watches = watchTrashFolders(learnt->folders);
        QMetaObject::invokeMethod(
            this,
            [this, learnt, generation] {
                std::erase(unclaimed_, learnt);
                TrashWatches& watches = learnt->watches;
                if (generation != watchGeneration_) {
                    if (watches.inotify >= 0) ::close(watches.inotify);
                    return;
                }
                learning_ = false;
                trashURLs_ = std::move(learnt->folders);
                installWatches(std::exchange(watches.inotify, -1), std::move(watches.folders),
                               std::move(watches.parents));
            },
            Qt::QueuedConnection);
    });
    refreshCount();
}

void TrashDataSource::installWatches(int inotify, std::vector<int> folders,
                                     std::vector<std::pair<int, std::size_t>> parents) {
    inotify_ = inotify;
    watches_ = std::move(folders);
    parentWatches_ = std::move(parents);
    for (std::size_t index = 0; index < trashURLs_.size(); ++index) {
        const fs::path& folder = trashURLs_[index];
        if (watches_[index] < 0) {
            trashDataSourceLine("Failed to open file descriptor for monitoring trash at: " + folder.string());
            continue;
        }
        trashDataSourceLine("Monitoring trash folder at: " + folder.string());
    }
    if (watchedFolderCount() > 0 || !parentWatches_.empty()) {
        notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TrashDataSource::readEvents);
    } else if (inotify_ >= 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    if (mode_ == TrashMode::native && watchedFolderCount() == 0) {
        schedulePoll(kFirstPollDelay);
        trashDataSourceLine("Native monitoring unavailable, using polling fallback");
    }
}

std::size_t TrashDataSource::watchedFolderCount() const {
    return static_cast<std::size_t>(
        std::count_if(watches_.begin(), watches_.end(), [](int w) { return w >= 0; }));
}

void TrashDataSource::rewatch(const std::set<std::size_t>& moved) {
    if (mode_ == TrashMode::virtual_) {
        for (const std::size_t index : moved) {
            if (watches_[index] >= 0) ::inotify_rm_watch(inotify_, watches_[index]);
            watches_[index] =
                ::inotify_add_watch(inotify_, platform::fileCallPath(trashURLs_[index]), kTrashEntryEvents);
        }
        return;
    }
    // A folder of a volume is looked up on the worker, as when it was first watched.
    std::vector<std::tuple<std::size_t, int, fs::path>> asked;
    for (const std::size_t index : moved) asked.emplace_back(index, watches_[index], trashURLs_[index]);
    auto found = std::make_shared<std::vector<std::pair<std::size_t, int>>>();
    const std::uint64_t generation = watchGeneration_;
    worker_->post([this, asked = std::move(asked), found, inotify = inotify_, generation] {
        for (const auto& [index, old, folder] : asked) {
            if (old >= 0) ::inotify_rm_watch(inotify, old);
            found->emplace_back(
                index, ::inotify_add_watch(inotify, platform::fileCallPath(folder), kTrashEntryEvents));
        }
        QMetaObject::invokeMethod(
            this,
            [this, found, generation] {
                if (generation != watchGeneration_) return;
                for (const auto& [index, watch] : *found) watches_[index] = watch;
            },
            Qt::QueuedConnection);
    });
}

void TrashDataSource::stopMonitoring() {
    // What the worker is still learning of the folders is dropped when it comes.
    ++watchGeneration_;
    learning_ = false;
    delete notifier_;
    notifier_ = nullptr;
    // Closing the instance ends all of its watches.
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
    watches_.clear();
    parentWatches_.clear();
    pollTask_.cancel();
    pollTask_ = {};
    trashURLs_.clear();
}

void TrashDataSource::readEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool changed = false;
    std::set<std::size_t> moved;
    for (;;) {
        const ssize_t got = ::read(inotify_, buffer.data(), buffer.size());
        if (got <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The parents report every neighbour (the records file's saves among them): only the
            // folder's own name counts.
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            for (const auto& [parent, index] : parentWatches_)
                if (event->wd == parent && name == trashURLs_[index].filename().string()) moved.insert(index);
            for (std::size_t index = 0; index < watches_.size(); ++index) {
                if (event->wd != watches_[index]) continue;
                changed = true;
                if (event->mask & kTrashSelfEvents) moved.insert(index);
            }
        }
    }
    changed = changed || !moved.empty();
    if (!moved.empty()) rewatch(moved);
    if (changed) refreshCount();
}

void TrashDataSource::schedulePoll(double seconds) {
    pollTask_ = scheduler_.schedule(seconds, [this] {
        refreshCount();
        schedulePoll(kPollInterval);
    });
}

void TrashDataSource::refreshCount() {
    // A burst of changes leads to one count: the one waiting covers them all.
    countMode_->store(mode_);
    if (countWaiting_->exchange(true)) return;
    const TrashServices services = services_;
    worker_->post([this, services, waiting = countWaiting_, countMode = countMode_] {
        waiting->store(false);
        const OwnTrashCount counted = countTrashOfMode(services, countMode->load());
        // The data source outlives its worker, so `this` is there to receive the count.
        QMetaObject::invokeMethod(
            this, [this, counted] { publish(counted); }, Qt::QueuedConnection);
    });
}

void TrashDataSource::recount(std::function<void()> then) {
    auto counted = std::make_shared<OwnTrashCount>();
    perform([counted, services = services_, mode = mode_] { *counted = countTrashOfMode(services, mode); },
            [this, counted, then = std::move(then)] {
                publish(*counted);
                if (then) then();
            });
}

void TrashDataSource::publish(const OwnTrashCount& counted) {
    const int count = counted.count;
    const bool changed = count != itemCount_ || (count == 0) != isEmpty_ ||
                         counted.unusable != unusableReason_ || counted.notAnswering != notAnswering_;
    itemCount_ = count;
    isEmpty_ = count == 0;
    unusableReason_ = counted.unusable;
    notAnswering_ = counted.notAnswering;
    if (changed) emit countChanged();
}

bool TrashDataSource::isHeld() const {
    return worker_->busySeconds() >= kHeldAfter;
}

void TrashDataSource::perform(std::function<void()> work, std::function<void()> done) {
    ++pendingWork_;
    worker_->post([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                --pendingWork_;
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace wharfside
