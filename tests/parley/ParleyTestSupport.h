#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/MCPHostError.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyError.h"
#include "platform/Bytes.h"

namespace wharfside::testing {

// The Parley case an action fails with; nothing when it succeeds. Other exceptions pass.
template <class Action>
std::optional<parley::ParleyError> parleyFailureOf(Action&& action) {
    try {
        action();
    } catch (const MCPHostError& error) {
        const auto parleyError = parley::parleyErrorOf(error);
        if (!parleyError) throw;
        return parleyError;
    }
    return std::nullopt;
}

// Timers that fire only when the test moves time, on the test's thread.
class ManualTimerSource final : public parley::TimerSource {
  public:
    std::uint64_t arm(double seconds, std::function<void()> fire) override {
        std::lock_guard guard(lock_);
        timers_[++next_] = {now_ + seconds, std::move(fire)};
        return next_;
    }
    void disarm(std::uint64_t handle) override {
        std::lock_guard guard(lock_);
        timers_.erase(handle);
    }
    void advance(double seconds) {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard guard(lock_);
            now_ += seconds;
            for (auto it = timers_.begin(); it != timers_.end();) {
                if (it->second.first <= now_) {
                    due.push_back(std::move(it->second.second));
                    it = timers_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& fire : due) fire();
    }
    std::size_t armed() {
        std::lock_guard guard(lock_);
        return timers_.size();
    }

  private:
    std::mutex lock_;
    double now_ = 0;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, std::pair<double, std::function<void()>>> timers_;
};

inline Bytes bytes(std::string_view text) {
    return bytesFromString(text);
}

inline Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Lower-case hexadecimal, as the python3 and openssl peers print it.
inline std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const auto byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

}  // namespace wharfside::testing
