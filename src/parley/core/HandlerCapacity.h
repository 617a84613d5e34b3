#pragma once

#include <cstdint>
#include <mutex>

namespace wharfside::parley {

// The contract handler calls running in the whole process, across every server and pairing: at most
// 128 at once.
class HandlerCapacity {
  public:
    static constexpr std::int64_t kMaximumHandlers = 128;

    // The one instance of the process, made on first use.
    static HandlerCapacity& shared();

    // Takes one slot; busy when all 128 are taken.
    void acquire();
    // Gives one back.
    void release();
    std::int64_t retained() const;

  private:
    mutable std::mutex lock_;
    std::int64_t retained_ = 0;
};

}  // namespace wharfside::parley
