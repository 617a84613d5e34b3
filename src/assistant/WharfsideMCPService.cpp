/*
 * Keeps one bridge running exactly while the enabled switch allows it and its start succeeded. The
 * stored switches are read once at construction; start() and stop() then replace the bridge, and
 * the outcome goes through publish(), which notifies the listeners. The adapter outlives the
 * single bridges and is handed to each new one.
 */
#include "assistant/WharfsideMCPService.h"

#include "platform/UserDefaults.h"

namespace wharfside {

WharfsideMCPService::WharfsideMCPService(Collaborators collaborators)
    : c_(std::move(collaborators)), adapter_(std::make_shared<WharfsideMCPAdapter>(c_.host)) {
    isEnabled_ = c_.defaults.boolValue(kEnabledKey).value_or(false);
    skipsApproval_ = c_.defaults.boolValue(kSkipsApprovalKey).value_or(false);
    // The callback reads the member at each call, so a later setSkipsApproval() counts without
    // registering again.
    adapter_->consent().setSkipsApproval([this] { return skipsApproval_; });
}

WharfsideMCPService::~WharfsideMCPService() = default;

void WharfsideMCPService::start() {
    if (c_.isUITesting && c_.isUITesting()) return;
    if (!isEnabled_) return;
    // One bridge at a time: a second would only collide with the first one's lock.
    if (bridge_) return;
    auto started = std::make_unique<bridge::WharfsideMCPBridge>(bridge::MCPAppIdentity::v4, adapter_,
                                                                c_.bridgeDirectory);
    try {
        started->start();
    } catch (const std::exception& error) {
        publish(false, kFailurePrefix + std::string(error.what()));
        return;
    }
    // Kept only after start() returned: a throw leaves bridge_ null, so a later start() can try
    // again.
    bridge_ = std::move(started);
    publish(bridge_->isRunning(), kReadyStatus);
}

void WharfsideMCPService::stop() {
    if (bridge_) bridge_->stop();
    bridge_.reset();
    adapter_->consent().reset();
    publish(false, kOffStatus);
}

void WharfsideMCPService::setEnabled(bool enabled) {
    // Calling this with the current value still restarts a running bridge and drops its approvals.
    stop();
    isEnabled_ = enabled;
    c_.defaults.set(kEnabledKey, enabled);
    emit changed();
    if (enabled) start();
}

void WharfsideMCPService::setSkipsApproval(bool skips) {
    skipsApproval_ = skips;
    c_.defaults.set(kSkipsApprovalKey, skipsApproval_);
    emit changed();
}

void WharfsideMCPService::publish(bool running, std::string status) {
    isRunning_ = running;
    status_ = std::move(status);
    emit changed();
}

}  // namespace wharfside
