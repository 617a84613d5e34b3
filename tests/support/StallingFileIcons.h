#pragma once

#include <QColor>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/FileIcons.h"

namespace wharfside::testing {

// The desktop's pictures as a file reader reads them, one colour for every path: a path whose name
// holds "stalled" is a file on a hung disk, read only once `release()` is called (or the icons go),
// every other one at once. Reading a path on the calling thread (`highResolutionIcon`) is counted:
// on the main thread it is the fault these icons show. One at a time.
class StallingFileIcons final : public platform::FileIcons {
  public:
    explicit StallingFileIcons(platform::Scheduler& scheduler, QColor colour = Qt::darkGreen)
        : FileIcons(scheduler), colour_(colour) {
        std::lock_guard lock(mutex());
        released() = false;
        reads() = 0;
    }
    ~StallingFileIcons() override { release(); }

    static void release() {
        {
            std::lock_guard lock(mutex());
            released() = true;
        }
        condition().notify_all();
    }
    // Readings that ended, on the file readers.
    static int readCount() { return reads(); }
    // Paths read on the calling thread.
    int callingThreadReads() const { return callingThreadReads_; }
    QImage picture() const {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour_);
        return image;
    }

  protected:
    QImage loadIcon(const std::string&) override {
        ++callingThreadReads_;
        return picture();
    }
    IconRead iconRead() const override { return &readSource; }
    QImage iconFromSource(const std::string&, const platform::FileIconSource&) override { return picture(); }

  private:
    static platform::FileIconSource readSource(const std::string& path) {
        if (path.find("stalled") != std::string::npos) {
            std::unique_lock lock(mutex());
            condition().wait(lock, [] { return released(); });
        }
        ++reads();
        return {};
    }
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::condition_variable& condition() {
        static std::condition_variable shared;
        return shared;
    }
    static bool& released() {
        static bool shared = false;
        return shared;
    }
    static std::atomic<int>& reads() {
        static std::atomic<int> shared = 0;
        return shared;
    }

    QColor colour_;
    int callingThreadReads_ = 0;
};

}  // namespace wharfside::testing
