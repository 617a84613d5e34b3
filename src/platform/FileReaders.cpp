#include "platform/FileReaders.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>

namespace wharfside::platform {

namespace {

// Set once the readers exist, for threads that only count them.
std::atomic<QThreadPool*> madeReaders{nullptr};

// Drops the readings not yet begun and waits, a while, for those under way.
void endReadings() {
    QThreadPool& readers = fileReaders();
    readers.clear();
    readers.waitForDone(2000);
}

}  // namespace

QThreadPool& fileReaders() {
    static QThreadPool* const pool = [] {
        auto* readers = new QThreadPool;
        readers->setMaxThreadCount(2);
        readers->setExpiryTimeout(30000);
        // A reading must not outlive what it uses (the MIME database, the application object): the
        // readers end as the application leaves its loop and, where it never ran one (a test
        // program), as the application object goes. A reading still under way as the process
        // exited read on in a MIME database being destroyed, and the sanitizers' report of its
        // crash waited forever on the leak check that the exit was running.
        if (auto* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, endReadings);
        qAddPostRoutine(endReadings);
        madeReaders.store(readers);
        return readers;
    }();
    return *pool;
}

int fileReadingsUnderWay() {
    QThreadPool* readers = madeReaders.load();
    return readers ? readers->activeThreadCount() : 0;
}

}  // namespace wharfside::platform
