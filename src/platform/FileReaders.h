#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace wharfside::platform {

// The workers that read users' files for pictures and previews, away from the main thread: two for
// each volume (mount) the files lie on, so that one file on a hung disk leaves the next a reader and
// a disk that stopped answering holds no reader of another volume's files. When the program quits,
// readings not yet begun are dropped and those under way get two seconds to end. Made on first use,
// on the main thread, once a QCoreApplication exists; `about` is the path read (its volume's readers).
QThreadPool& fileReaders(const std::string& about);
// How many readings are under way (none before the readers are made). Any thread.
int fileReadingsUnderWay();

// Runs `work`, a reading of `about`, on a file reader and hands what it gave to `done` on the main
// thread. When `overdue` is given and the work has not ended `deadlineMilliseconds` after it was
// queued, `overdue` runs once first (the result still follows when it comes; callers that gave up drop
// it). Neither runs once `context` is gone. `work` must not touch what the main thread owns. Main
// thread.
template <class T>
void readAwayFromMainThread(QObject* context, const std::string& about, std::function<T()> work,
                            std::function<void(T)> done, int deadlineMilliseconds = 0,
                            std::function<void()> overdue = {}) {
    struct Reading {
        bool ended = false;
        std::function<void(T)> done;
        std::function<void()> overdue;
    };
    auto reading = std::make_shared<Reading>(Reading{false, std::move(done), std::move(overdue)});
    const QPointer<QObject> receiver(context);
    if (reading->overdue)
        QTimer::singleShot(deadlineMilliseconds, context, [reading] {
            if (!reading->ended) reading->overdue();
        });
    fileReaders(about).start([work = std::move(work), reading, receiver, hasContext = context != nullptr] {
        auto result = std::make_shared<T>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [reading, receiver, hasContext, result] {
                reading->ended = true;
                if (!hasContext || receiver) reading->done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace wharfside::platform
