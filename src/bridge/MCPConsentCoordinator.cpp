/*
 * Holds back a tool call until the user has approved it. The first call stores a pending record,
 * schedules a prompt and throws; the user's answer changes the record, and an identical call on
 * the same connection then uses up the approval and returns. Records are keyed by confirmation id
 * and matched by connection, tool and argument digest. Expiry runs on no timer: it is applied
 * whenever a call, an answer or a status query comes in. Nothing here locks, so calls and
 * callbacks must not overlap.
 */
#include "bridge/MCPConsentCoordinator.h"

#include <algorithm>
#include <vector>

#include "bridge/MCPHostError.h"

namespace wharfside::bridge {

namespace {

// These strings serve as the internal states and also leave the process, in error messages and as
// "status" in the details, so clients see any change to them.
constexpr const char* kPending = "pending_user_confirmation";
constexpr const char* kApproved = "approved";
constexpr const char* kConsumed = "consumed";
constexpr const char* kDenied = "denied";
constexpr const char* kExpired = "expired";

}  // namespace

// Kept behind a shared pointer so that scheduled prompts and late answers can hold it weakly and
// do nothing once the coordinator is gone.
struct MCPConsentCoordinator::State : std::enable_shared_from_this<State> {
    struct Record {
        MCPConsentRequest request;
        Uuid connection;
        std::string hash;
        std::string state;
    };

    double lifetime;
    Present present;
    // Clock and scheduler are held by reference and must outlive this state.
    platform::Clock& clock;
    platform::Scheduler& scheduler;
    std::map<Uuid, Record> records;
    std::set<Uuid> approvedConnections;
    std::function<bool()> skipsApproval = [] { return false; };
    std::function<void(const Uuid&)> dismiss = [](const Uuid&) {};

    State(double lifetime, Present present, platform::Clock& clock, platform::Scheduler& scheduler)
        : lifetime(lifetime), present(std::move(present)), clock(clock), scheduler(scheduler) {}

    void expire() {
        const Date now = clock.now();
        // Only open records can expire; denied and consumed ones keep their outcome. An approval
        // not used in time lapses too, and a deadline equal to now already counts as passed.
        for (auto& [id, record] : records)
            if ((record.state == kPending || record.state == kApproved) && record.request.expiresAt <= now)
                record.state = kExpired;
    }

    static JSONValue details(const Record& record) {
        return JSONValue::object({{"confirmationId", JSONValue::string(record.request.id.toString())},
                                  {"tool", JSONValue::string(record.request.tool)},
                                  {"status", JSONValue::string(record.state)},
                                  {"expiresAt", JSONValue::string(record.request.expiresAt.iso8601())},
                                  {"retryGuidance", JSONValue::string(kRetryGuidance)}});
    }

    static MCPHostError error(const Record& record) {
        // While pending, the state itself is the error code, which lets a client tell "wait and
        // retry" from a refusal.
        if (record.state == kPending)
            return MCPHostError(kPending, "Review this change in Wharfside", details(record));
        return MCPHostError("consent_denied", "Confirmation is " + record.state, details(record));
    }

    void approveSession(const Uuid& connection) {
        approvedConnections.insert(connection);
        for (auto& [id, record] : records) {
            // The record just answered was set to approved by decide, so it is passed over here;
            // dismiss goes only to the connection's other prompts, which no longer need an answer.
            if (record.connection != connection || record.state != kPending) continue;
            record.state = kApproved;
            dismiss(id);
        }
    }

    void decide(const Uuid& id, const Uuid& connection, MCPConsentDecision decision) {
        // Expiring first means an answer after the deadline changes nothing, not even for the
        // session. A second answer to the same prompt is likewise ignored, as its record is no
        // longer pending.
        expire();
        const auto found = records.find(id);
        if (found == records.end() || found->second.state != kPending) return;
        found->second.state = decision == MCPConsentDecision::deny ? kDenied : kApproved;
        if (decision == MCPConsentDecision::allowForSession) approveSession(connection);
    }
};

MCPConsentCoordinator::MCPConsentCoordinator(double lifetime, Present present, platform::Clock& clock,
                                             platform::Scheduler& scheduler)
    : state_(std::make_shared<State>(lifetime, std::move(present), clock, scheduler)) {}

MCPConsentCoordinator::~MCPConsentCoordinator() = default;

void MCPConsentCoordinator::authorize(const std::string& name, const JSONValue& arguments,
                                      const MCPRequestContext& context) {
    State& s = *state_;
    // Comes before the shortcuts below, so even with approvals skipped a call needs a connection.
    if (!context.connectionID)
        throw MCPHostError("consent_denied", "Native approval requires an authenticated connection");
    const Uuid connection = *context.connectionID;
    if (s.skipsApproval()) return;
    if (s.approvedConnections.count(connection)) return;
    s.expire();
    const std::string hash = argumentDigest(arguments);

    // At most one record that is not consumed exists per connection, tool and digest, because a
    // new one is made only when this loop finds none. A denied or expired match keeps refusing the
    // same call for as long as the record is kept.
    for (auto& [id, record] : s.records) {
        if (record.connection != connection || record.request.tool != name || record.hash != hash ||
            record.state == kConsumed)
            continue;
        if (record.state == kApproved) {
            // An approval covers one call: the next identical call skips this record and asks
            // again.
            record.state = kConsumed;
            return;
        }
        throw State::error(record);
    }

    // Makes room by dropping finished records, those with the earliest deadline first; open ones
    // are never dropped.
    if (s.records.size() >= kCapacity) {
        std::vector<const State::Record*> finished;
        for (const auto& [id, record] : s.records)
            if (record.state != kPending && record.state != kApproved) finished.push_back(&record);
        std::stable_sort(finished.begin(), finished.end(), [](const auto* a, const auto* b) {
            return a->request.expiresAt < b->request.expiresAt;
        });
        // Leaves one place free for the new record: with a capacity of 10 and 10 records, 10 - 9 =
        // 1 goes, or none when all are open.
        const std::size_t surplus = std::min(finished.size(), s.records.size() - (kCapacity - 1));
        // The ids are copied out first because `finished` points into the map that is about to
        // shrink.
        std::vector<Uuid> removed;
        for (std::size_t i = 0; i < surplus; ++i) removed.push_back(finished[i]->request.id);
        for (const auto& id : removed) s.records.erase(id);
    }
    const auto open = std::count_if(s.records.begin(), s.records.end(), [&](const auto& entry) {
        const State::Record& record = entry.second;
        return record.connection == connection && (record.state == kPending || record.state == kApproved);
    });
    // Still full here means every remaining record is open. The second limit keeps one connection
    // from taking all places, and approvals not yet used count towards it.
    if (s.records.size() > kCapacity - 1 || static_cast<std::size_t>(open) >= kConnectionCapacity)
        throw MCPHostError("capacity_exceeded",
                           "Finish an existing native confirmation before requesting another");

    const MCPConsentRequest request{Uuid::generate(), name, arguments,
                                    s.clock.now().addingSeconds(s.lifetime)};
    // A std::map does not move its entries, so this reference still holds for the throw at the
    // end.
    const auto& record = s.records[request.id] = State::Record{request, connection, hash, kPending};
    // The prompt comes after the refusal, on a later turn of the main loop.
    s.scheduler.after(0, [weak = std::weak_ptr(state_), request, connection] {
        auto state = weak.lock();
        if (!state || !state->present) return;
        state->present(request, [weak, id = request.id, connection](MCPConsentDecision decision) {
            if (auto alive = weak.lock()) alive->decide(id, connection, decision);
        });
    });
    // A new request ends in this throw; its details carry the confirmation id with which the
    // client can poll status.
    throw State::error(record);
}

JSONValue MCPConsentCoordinator::status(const Uuid& id, const MCPRequestContext& context) {
    state_->expire();
    const auto found = state_->records.find(id);
    // An unknown id and one of another connection get the same answer, so a client cannot learn
    // which ids exist.
    if (found == state_->records.end() || !context.connectionID ||
        found->second.connection != *context.connectionID)
        throw MCPHostError("not_found", "Confirmation does not belong to this connection");
    return State::details(found->second);
}

void MCPConsentCoordinator::reset() {
    // Open prompts are not dismissed here; an answer to one finds no record and has no effect. The
    // installed handlers stay.
    state_->records.clear();
    state_->approvedConnections.clear();
}

void MCPConsentCoordinator::forgetConnection(const Uuid& connection) {
    State& s = *state_;
    s.approvedConnections.erase(connection);
    std::vector<Uuid> waiting;
    for (auto entry = s.records.begin(); entry != s.records.end();) {
        if (entry->second.connection != connection) {
            ++entry;
            continue;
        }
        // Only pending records are noted, since a decided or expired one awaits no answer.
        if (entry->second.state == kPending) waiting.push_back(entry->first);
        entry = s.records.erase(entry);
    }
    // The records are gone first: a prompt's answer on its way out finds nothing to change.
    for (const auto& id : waiting) s.dismiss(id);
}

// The function is asked anew on each authorize and is not tested for being empty, so a callable
// must be passed.
void MCPConsentCoordinator::setSkipsApproval(std::function<bool()> skips) {
    state_->skipsApproval = std::move(skips);
}

void MCPConsentCoordinator::setDismiss(std::function<void(const Uuid&)> dismiss) {
    state_->dismiss = std::move(dismiss);
}

// Counts finished records too, as they stay until room is needed, their connection is forgotten or
// everything is reset.
std::size_t MCPConsentCoordinator::recordCount() const {
    return state_->records.size();
}

}  // namespace wharfside::bridge
