#include "parley/pairing/KeychainOperations.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

struct KeychainOperations::State {
    mutable std::mutex lock;
    std::set<std::string> inFlight;
};

namespace {

// The outcome of one admitted call: written once by its worker, read by the waiting caller if it is
// still there.
struct Outcome {
    std::mutex lock;
    std::condition_variable_any changed;
    bool finished = false;
    std::optional<Bytes> data;
    std::exception_ptr error;
};

}  // namespace

KeychainOperations::KeychainOperations() : state_(std::make_shared<State>()) {}

KeychainOperations& KeychainOperations::shared() {
    static auto* const instance = new KeychainOperations();
    return *instance;
}

std::set<std::string> KeychainOperations::inFlight() const {
    const std::lock_guard guard(state_->lock);
    return state_->inFlight;
}

std::optional<Bytes> KeychainOperations::run(const std::string& key, double timeoutSeconds,
                                             Operation operation, std::stop_token cancellation) {
    // The limit is checked before admission: a refused caller must not leave a call running behind it.
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0 || timeoutSeconds > kMaximumTimeoutSeconds)
        fail(ParleyError::invalidMessage);
    {
        const std::lock_guard guard(state_->lock);
        if (state_->inFlight.size() >= kMaximumInFlight || state_->inFlight.contains(key))
            fail(ParleyError::credentialOperationPending);
        state_->inFlight.insert(key);
    }

    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([state = state_, key, operation = std::move(operation), outcome] {
            std::optional<Bytes> data;
            std::exception_ptr error;
            try {
                data = operation();
            } catch (...) {
                error = std::current_exception();
            }
            // The key goes first, so whoever receives the outcome can start the next call on the item.
            {
                const std::lock_guard guard(state->lock);
                state->inFlight.erase(key);
            }
            {
                const std::lock_guard guard(outcome->lock);
                outcome->finished = true;
                outcome->data = std::move(data);
                outcome->error = error;
            }
            outcome->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread, no call: the item is free again.
        const std::lock_guard guard(state_->lock);
        state_->inFlight.erase(key);
        fail(ParleyError::credentialStorage);
    }

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(timeoutSeconds));
    std::unique_lock lock(outcome->lock);
    if (!outcome->changed.wait_until(lock, cancellation, deadline, [&] { return outcome->finished; }))
        fail(ParleyError::credentialOperationPending);
    if (outcome->error) std::rethrow_exception(outcome->error);
    return std::move(outcome->data);
}

}  // namespace wharfside::parley
