#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace wharfside::parley {

// The serial executor of Parley's transport: one thread with an epoll loop that owns every socket and
// TLS session of the process's connections and listeners. Their state is touched only here; other
// threads post work and wait for completions. SIGPIPE is blocked on this thread, so a write to a
// closed peer is an error, not the end of the process.
class ParleyIOThread {
  public:
    using Handler = std::function<void(std::uint32_t events)>;

    // The process's thread, started on first use and never stopped.
    static ParleyIOThread& shared();

    // Runs `work` on the thread, after what was posted before.
    void post(std::function<void()> work);
    // Runs `work` on the thread and gives its result (or its exception); at once when called there.
    template <class Work>
    auto run(Work&& work) -> std::invoke_result_t<Work> {
        if (isCurrent()) return work();
        std::packaged_task<std::invoke_result_t<Work>()> task(std::forward<Work>(work));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }
    bool isCurrent() const { return std::this_thread::get_id() == threadID_; }

    // On the thread only: the handler runs there for the epoll events of the descriptor.
    void watch(int descriptor, std::uint32_t events, Handler handler);
    void change(int descriptor, std::uint32_t events);
    void unwatch(int descriptor);

  private:
    ParleyIOThread();
    [[noreturn]] void loop();

    int epoll_ = -1;
    int wake_ = -1;
    std::mutex lock_;
    std::vector<std::function<void()>> posted_;
    std::unordered_map<int, std::shared_ptr<Handler>> handlers_;
    std::thread::id threadID_;
};

}  // namespace wharfside::parley
