#pragma once

#include <functional>
#include <memory>

namespace wharfside::platform {

// One thread that runs jobs in the order they were given, for calls that may block for long (a
// keyring waiting for its user). A worker that goes while a job still runs leaves its thread to
// end by itself once the jobs given before have run.
class SerialWorker {
  public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace wharfside::platform
