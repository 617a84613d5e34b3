#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "bridge/JSONValue.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"

namespace wharfside::bridge {

// What a confirmation prompt shows.
struct MCPConsentRequest {
    Uuid id;
    std::string tool;
    JSONValue arguments;
    Date expiresAt;
};

enum class MCPConsentDecision { deny, allowOnce, allowForSession };

// Decides whether a changing call of an assistant may run now, without holding the call open: the
// first call is refused with "pending_user_confirmation" while the user is asked; the identical
// call on the same connection runs once the user allowed it (once, or for the connection's
// session). Denied and expired confirmations keep refusing that call. Main thread only.
class MCPConsentCoordinator {
  public:
    static constexpr std::size_t kCapacity = 100;
    // Confirmations one connection may have waiting for the user (or approved and not yet used) at
    // once: an assistant that floods the user leaves room for the others.
    static constexpr std::size_t kConnectionCapacity = 25;
    static constexpr const char* kRetryGuidance =
        "Poll confirmation status; once approved, retry this exact call on the same connection";

    using Decide = std::function<void(MCPConsentDecision)>;
    // Shows a request; the decision callback may be called later, any number of times (the first
    // answer to a pending request counts).
    using Present = std::function<void(const MCPConsentRequest&, Decide)>;

    MCPConsentCoordinator(double lifetime, Present present,
                          platform::Clock& clock = platform::Clock::system(),
                          platform::Scheduler& scheduler = platform::Scheduler::main());
    ~MCPConsentCoordinator();
    MCPConsentCoordinator(const MCPConsentCoordinator&) = delete;
    MCPConsentCoordinator& operator=(const MCPConsentCoordinator&) = delete;

    // Returns when the call may run, else throws MCPHostError. The prompt of a new confirmation is
    // shown on a later turn of the main loop, after the refusal. Throws EncodeError for arguments
    // that have no JSON text.
    void authorize(const std::string& name, const JSONValue& arguments, const MCPRequestContext& context);
    // The details of the caller's own confirmation; throws MCPHostError "not_found" otherwise.
    JSONValue status(const Uuid& id, const MCPRequestContext& context);
    // Forgets every confirmation and session approval; shown prompts stay, their answers are ignored.
    void reset();
    // The connection has ended: no call can come again on it, so its confirmations and its session
    // approval are forgotten and the prompts of those still waiting are closed (through `dismiss`).
    void forgetConnection(const Uuid& connection);

    // True while approval prompts are switched off.
    void setSkipsApproval(std::function<bool()> skips);
    // Closes the prompt of a request that a session approval settled.
    void setDismiss(std::function<void(const Uuid&)> dismiss);

    std::size_t recordCount() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace wharfside::bridge
