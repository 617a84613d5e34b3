#include "platform/FileReaders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Volumes.h"

namespace wharfside::platform {

namespace {

struct Readers {
    std::mutex mutex;
    // By volume; kept for the life of the process.
    std::map<std::string, QThreadPool*> pools;
};

// Never destroyed: threads that only count the readings may ask as the process ends.
Readers& readers() {
    static auto* const made = new Readers;
    return *made;
}

// Drops the readings not yet begun and waits, a while, for those under way, of every volume at once.
void endReadings() {
    std::map<std::string, QThreadPool*> pools;
    {
        auto& all = readers();
        std::lock_guard lock(all.mutex);
        pools = all.pools;
    }
    for (const auto& [volume, pool] : pools) pool->clear();
    const QDeadlineTimer deadline(2000);
    for (const auto& [volume, pool] : pools)
        pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

}  // namespace

QThreadPool& fileReaders(const std::string& about) {
    auto& all = readers();
    const std::string volume = volumeOf(about);
    std::lock_guard lock(all.mutex);
    QThreadPool*& pool = all.pools[volume];
    if (!pool) {
        const bool first = all.pools.size() == 1;
        pool = new QThreadPool;
        pool->setMaxThreadCount(2);
        pool->setExpiryTimeout(30000);
        // A reading must not outlive what it uses (the MIME database, the application object): the
        // readers end as the application leaves its loop and, where it never ran one (a test
        // program), as the application object goes. A reading still under way as the process
        // exited read on in a MIME database being destroyed, and the sanitizers' report of its
        // crash waited forever on the leak check that the exit was running.
        if (first) {
            if (auto* application = QCoreApplication::instance())
                QObject::connect(application, &QCoreApplication::aboutToQuit, application, endReadings);
            qAddPostRoutine(endReadings);
        }
    }
    return *pool;
}

int fileReadingsUnderWay() {
    auto& all = readers();
    std::lock_guard lock(all.mutex);
    int count = 0;
    for (const auto& [volume, pool] : all.pools) count += pool->activeThreadCount();
    return count;
}

}  // namespace wharfside::platform
