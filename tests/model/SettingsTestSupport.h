#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"

#include "../support/Spin.h"

namespace wharfside::testing {

// The main queue needs an application object; this test program's main makes none.
inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "model_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// Runs the work already queued on the main queue, and what that work queues in turn.
inline void drainMainQueue() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Every notification of the given names posted on a centre while it lives.
class CenterNotificationRecorder {
  public:
    CenterNotificationRecorder(platform::NotificationCenter& center, const std::vector<std::string>& names) {
        for (const auto& name : names)
            registrations_.emplace_back(center,
                                        center.addObserver(name, [this](const platform::Notification& n) {
                                            std::lock_guard lock(mutex_);
                                            posted_.push_back(n);
                                        }));
    }
    std::vector<platform::Notification> posted() const {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& n : posted()) result.push_back(n.name);
        return result;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        posted_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<platform::Notification> posted_;
    std::vector<platform::ObserverRegistration> registrations_;
};

}  // namespace wharfside::testing
