#include "platform/FileReaders.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace wharfside::platform {

QThreadPool& fileReaders() {
    static QThreadPool* const pool = [] {
        auto* readers = new QThreadPool;
        readers->setMaxThreadCount(2);
        readers->setExpiryTimeout(30000);
        // A reading must not outlive what it uses (the MIME database, the application object).
        if (auto* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [readers] {
                readers->clear();
                readers->waitForDone(2000);
            });
        return readers;
    }();
    return *pool;
}

}  // namespace wharfside::platform
