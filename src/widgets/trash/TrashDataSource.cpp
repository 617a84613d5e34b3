#include "widgets/trash/TrashDataSource.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <array>
#include <cerrno>

#include "platform/Log.h"
#include "widgets/trash/NativeTrashManager.h"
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

}  // namespace

OwnTrashCount countOwnTrash(const TrashFileManager& fileManager) {
    try {
        return {static_cast<int>(fileManager.storedNames().size()), std::nullopt};
    } catch (const std::exception& error) {
        static const platform::Log log("com.wharfSide", "TrashFileManager");
        log.error(std::string("Failed to count files: ") + error.what());
        return {0, std::string(error.what())};
    }
}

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
}

void TrashDataSource::startMonitoring() {
    stopMonitoring();
    if (mode_ == TrashMode::virtual_) {
        if (services_.fileManager) trashURLs_ = {services_.fileManager->trashFolderURL()};
    } else if (services_.nativeTrashManager) {
        // Stats the folders only; the trash service is never asked here.
        trashURLs_ = services_.nativeTrashManager->trashDirectories();
    }
    refreshCount();

    for (const auto& folder : trashURLs_) {
        if (inotify_ < 0) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int watch =
            inotify_ < 0 ? -1 : ::inotify_add_watch(inotify_, folder.c_str(), kTrashEntryEvents);
        if (watch < 0) {
            trashDataSourceLine("Failed to open file descriptor for monitoring trash at: " + folder.string());
            continue;
        }
        watches_.push_back(watch);
        trashDataSourceLine("Monitoring trash folder at: " + folder.string());
    }
    if (!watches_.empty()) {
        notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TrashDataSource::readEvents);
    } else if (inotify_ >= 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    if (mode_ == TrashMode::native && watches_.empty()) {
        schedulePoll(kFirstPollDelay);
        trashDataSourceLine("Native monitoring unavailable, using polling fallback");
    }
}

void TrashDataSource::stopMonitoring() {
    delete notifier_;
    notifier_ = nullptr;
    // Closing the instance ends all of its watches.
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
    watches_.clear();
    pollTask_.cancel();
    pollTask_ = {};
    trashURLs_.clear();
}

void TrashDataSource::readEvents() {
    std::array<char, 4096> buffer;
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(inotify_, buffer.data(), buffer.size());
        if (got <= 0) break;
        changed = true;
    }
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
        const TrashMode mode = countMode->load();
        OwnTrashCount counted;
        if (mode == TrashMode::virtual_) {
            if (services.fileManager) counted = countOwnTrash(*services.fileManager);
        } else if (services.nativeTrashManager) {
            counted.count = services.nativeTrashManager->itemCount();
        }
        // The data source outlives its worker, so `this` is there to receive the count.
        QMetaObject::invokeMethod(
            this, [this, counted] { publish(counted); }, Qt::QueuedConnection);
    });
}

void TrashDataSource::publish(const OwnTrashCount& counted) {
    const int count = counted.count;
    const bool changed =
        count != itemCount_ || (count == 0) != isEmpty_ || counted.unusable != unusableReason_;
    itemCount_ = count;
    isEmpty_ = count == 0;
    unusableReason_ = counted.unusable;
    if (changed) emit countChanged();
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
