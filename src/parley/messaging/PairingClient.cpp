#include "parley/messaging/PairingClient.h"

#include "parley/messaging/PairingHost.h"
#include "parley/messaging/ParleyClient.h"

namespace wharfside::parley::PairingClient {

namespace {

constexpr double kRequestSeconds = 120;

}  // namespace

PairingRecord pair(const PairingInvitation& invitation, std::stop_token cancellation,
                   std::shared_ptr<TimerSource> timers, const platform::Clock& clock) {
    if (!(invitation.expiresAt > clock.now())) fail(ParleyError::invitationExpired);
    ParleyClient client(invitation.port, invitation.credential, std::move(timers), clock);
    // The client serves this one exchange: whatever the outcome, it ends and its connection closes.
    struct Ending {
        ParleyClient& client;
        ~Ending() { client.close(); }
    } ending{client};
    client.connect();
    const auto payload = client.request(PairingHost::kPairAction, JSONValue::null(), kRequestSeconds,
                                        std::nullopt, cancellation);
    auto record = decodePairingRecordPayload(payload);
    record.validate();
    // The answer must be this provider's and carry a credential of its own.
    if (record.providerBundleID != invitation.providerBundleID ||
        record.credential.id() == invitation.credential.id())
        fail(ParleyError::invalidMessage);
    return record;
}

}  // namespace wharfside::parley::PairingClient
