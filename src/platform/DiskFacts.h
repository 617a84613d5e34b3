#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/PathQuestions.h"

namespace wharfside::platform {

// What one piece of main-thread work (an assistant's call) learnt of the disk through the path
// questions before it ran, so that the work itself asks no disk: asking for a fact it has not learnt
// ends the work where it stands (with `Needed`), the gateway learns the fact on a thread of its
// volume, and the work runs again from the start knowing it. Work run this way changes nothing before
// it has learnt every fact it needs. Main thread.
class DiskFacts {
  public:
    // Thrown by `get` for a fact not learnt yet; not a std::exception, so that no handler of the
    // work's own failures takes it for one.
    struct Needed {
        std::string key;
        // The path the look is about, whose volume it waits on.
        std::string about;
        std::function<PathQuestions::Found()> look;
    };

    // The fact named by `key`, found by `look` (which asks the disk about `about`, away from the
    // main thread) when it was learnt; else throws `Needed`.
    template <class T>
    const T& get(const std::string& key, const std::string& about, std::function<T()> look) {
        const std::string name = std::string(typeid(T).name()) + '\n' + key;
        if (const auto found = learnt_.find(name); found != learnt_.end())
            return *static_cast<const T*>(found->second.get());
        throw Needed{name, about, [look = std::move(look)]() -> PathQuestions::Found {
                         return std::make_shared<const T>(look());
                     }};
    }
    void learn(const std::string& key, PathQuestions::Found found) { learnt_[key] = std::move(found); }

  private:
    std::map<std::string, PathQuestions::Found> learnt_;
};

// Runs `work` with what the disk said, learning each fact it needs on the gateway and running it
// again, until it ends without needing one; when `deadline` passes before the facts came,
// `unanswered` gets the path whose disk did not answer, and `work` is not run again: what the work
// would have done is not done later. Nothing runs once `context` is gone. Main thread.
void runLearning(PathQuestions& questions, QObject* context, std::chrono::milliseconds deadline,
                 std::function<void(DiskFacts&)> work,
                 std::function<void(const std::string& path)> unanswered);

}  // namespace wharfside::platform
