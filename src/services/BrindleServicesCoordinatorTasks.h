#pragma once

// The coordinator's own helpers, shared by the files that make up the coordinator.
#include <QCoreApplication>
#include "BrindleServicesCoordinator.h"
#include "services/kit/KitTasks.h"

namespace wharfside {

template <class Member, class Value>
void BrindleServicesCoordinator::assign(Member& member, Value value) {
    member = std::move(value);
    emit changed();
}

template <class T>
void BrindleServicesCoordinator::whenDone(std::future<T> future, std::function<void(std::future<T>&)> done) {
    // The kit's futures may wait for the main thread: they are waited for on the kit's pool (which
    // quitting does not wait for) and their outcome handed back to the main loop.
    auto shared = std::make_shared<std::future<T>>(std::move(future));
    std::weak_ptr<bool> alive = alive_;
    kit::kitPool().start([shared, alive, done = std::move(done)] {
        shared->wait();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared, alive, done] {
                if (const auto living = alive.lock(); living && *living) done(*shared);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace wharfside
