#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "platform/Bytes.h"

namespace wharfside::parley {

// Runs credential storage calls off their callers' threads, one call per item at a time and at most
// four items at once. A storage call can block for long (a locked store, a slow daemon), so each
// runs on a worker thread of its own while the caller waits with a time limit; a caller that stops
// waiting leaves the call running, and its item stays taken until the call really ends.
class KeychainOperations {
  public:
    static constexpr std::size_t kMaximumInFlight = 4;
    static constexpr double kMaximumTimeoutSeconds = 86400;

    // The item's data, or nothing; a failure is thrown.
    using Operation = std::function<std::optional<Bytes>()>;

    KeychainOperations();
    // The one runner of the process, made on first use and never destroyed.
    static KeychainOperations& shared();

    // Runs `operation` for the item `key` and gives its outcome: its data (nothing included) or its
    // own exception, unchanged. Refused at once with credentialOperationPending, without running it,
    // when this key is in flight or four keys are; a time limit that is not finite, above 0 and at
    // most 86400 s is invalidMessage, also without running it. Running past the limit, or a stop
    // requested through `cancellation`, gives credentialOperationPending while the call goes on. The
    // key is released before the outcome reaches the caller, so the caller may reuse it at once.
    std::optional<Bytes> run(const std::string& key, double timeoutSeconds, Operation operation,
                             std::stop_token cancellation = {});

    // The keys whose call has been admitted and has not yet ended.
    std::set<std::string> inFlight() const;

  private:
    struct State;
    // Shared with the workers, so a call that outlives its runner still has somewhere to end.
    std::shared_ptr<State> state_;
};

}  // namespace wharfside::parley
