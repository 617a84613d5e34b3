/*
 * Compares a client's contract schema with a provider's and gathers each reason the provider
 * cannot serve the client. Both schemas are validated first; the contract ID, versions, actions
 * and events are then compared in that order. One Walk carries the findings and a single
 * comparison budget through the whole check. Its compareTypes and compareDTOs call each other down
 * through nested types, with the sending side as the first argument. Inputs are walked client to
 * provider, while outputs and event payloads are walked provider to client.
 */
#include "parley/schema/ContractCompatibility.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace wharfside::parley::ContractCompatibility {

namespace {

using Types = std::map<std::string, const ContractSchema::DTO*, std::less<>>;

// The map holds pointers into schema.types, so it must not outlive the schema or survive a change
// to that vector.
Types typesOf(const ContractSchema& schema) {
    Types types;
    for (const auto& type : schema.types) types.emplace(type.name, &type);
    return types;
}

std::vector<std::string> split(const std::string& version) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = version.find('.', start);
        // For the last part end is npos, so the count runs past the text and substr cuts it at the
        // end: "1.4.2" gives "1", "4", "2".
        parts.push_back(version.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // check reads parts 0 and 1 by index, so the vector is brought to three entries whatever the
    // text held.
    parts.resize(3);
    return parts;
}

// One check's walk: its comparison budget and its findings.
struct Walk {
    // Counts upwards, over all actions and events of one check together; it is not reset between
    // them.
    int budget = 0;
    std::vector<ContractDiagnostic> findings;

    void addFinding(const std::string& path, const std::string& message) {
        findings.emplace_back(path + ": " + message);
    }

    void compareTypes(std::string_view sender, std::string_view receiver, const Types& senderTypes,
                      const Types& receiverTypes, const std::string& path) {
        // The counter keeps rising past the limit, so only comparison 4097 adds the finding and
        // later ones return silently. That one finding keeps a walk that was cut short from
        // looking compatible.
        if (++budget > kMaximumComparisons) {
            if (budget == kMaximumComparisons + 1)
                addFinding(path, "compatibility complexity limit exceeded");
            return;
        }
        // An optional receiver takes both optional and required senders, so this case must come
        // before the sender's. "String" sent to "String?" becomes "String" against "String"; the
        // extra step costs one more comparison at the same path.
        if (TypeReference::isOptional(receiver)) {
            compareTypes(TypeReference::isOptional(sender) ? TypeReference::unwrapped(sender) : sender,
                         TypeReference::unwrapped(receiver), senderTypes, receiverTypes, path);
            return;
        }
        // The receiver is known to be required from here on.
        if (TypeReference::isOptional(sender)) {
            addFinding(path, "sender may omit/null a required value");
            return;
        }
        // An array against a non-array falls through to the lookups, matches no DTO name and ends
        // as a wire type finding.
        if (TypeReference::isArray(sender) && TypeReference::isArray(receiver)) {
            compareTypes(TypeReference::unwrapped(sender), TypeReference::unwrapped(receiver), senderTypes,
                         receiverTypes, path + "[]");
            return;
        }
        // Each name is looked up in its own side's schema, so two DTOs with different names are
        // still compared by their contents.
        const auto sent = senderTypes.find(sender);
        const auto received = receiverTypes.find(receiver);
        if (sent != senderTypes.end() && received != receiverTypes.end()) {
            compareDTOs(*sent->second, *received->second, senderTypes, receiverTypes, path);
            return;
        }
        // What is left is primitives and "Void", which match only by equal text.
        if (sender == receiver) return;
        addFinding(path,
                   "wire type " + std::string(sender) + " cannot be decoded as " + std::string(receiver));
    }

    void compareDTOs(const ContractSchema::DTO& sender, const ContractSchema::DTO& receiver,
                     const Types& senderTypes, const Types& receiverTypes, const std::string& path) {
        if (sender.kind != receiver.kind) {
            addFinding(path, "DTO kind changed");
            return;
        }
        // The sender's cases must be a subset of the receiver's. Sending {a, b, c} to a receiver
        // of {a, b} reports "c"; the reverse direction passes.
        if (sender.kind == "enum") {
            const auto& accepted = receiver.cases ? *receiver.cases : std::vector<std::string>{};
            std::vector<std::string> refused;
            for (const auto& enumCase : sender.cases ? *sender.cases : std::vector<std::string>{})
                if (std::find(accepted.begin(), accepted.end(), enumCase) == accepted.end())
                    refused.push_back(enumCase);
            if (refused.empty()) return;
            std::sort(refused.begin(), refused.end());
            std::string list;
            for (const auto& enumCase : refused) list += (list.empty() ? "" : ", ") + enumCase;
            addFinding(path, "receiver does not accept enum cases: " + list);
            return;
        }
        const auto& sentFields = sender.fields ? *sender.fields : std::vector<ContractSchema::Field>{};
        // The loop runs over the receiver's fields, so extra fields of the sender are never
        // reported, and an absent one matters only when the receiver requires it.
        for (const auto& field : receiver.fields ? *receiver.fields : std::vector<ContractSchema::Field>{}) {
            const auto sent =
                std::find_if(sentFields.begin(), sentFields.end(),
                             [&](const ContractSchema::Field& f) { return f.name == field.name; });
            if (sent != sentFields.end())
                compareTypes(sent->type, field.type, senderTypes, receiverTypes, path + "." + field.name);
            else if (!TypeReference::isOptional(field.type))
                addFinding(path + "." + field.name, "required field is absent from sender");
        }
    }
};

template <class Item>
const Item* findByID(const std::vector<Item>& items, const std::string& id) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

}  // namespace

std::vector<ContractDiagnostic> check(const ContractSchema& client, const ContractSchema& provider,
                                      const std::optional<std::set<std::string>>& requiredActions,
                                      const std::optional<std::set<std::string>>& requiredEvents,
                                      std::int64_t minimumMinor) {
    // The walk relies on what validation settles: versions have three numeric parts, references
    // resolve, and no DTO contains itself, which would make the recursion endless.
    client.validate();
    provider.validate();
    Walk walk;
    const auto clientVersion = split(client.contractVersion);
    const auto providerVersion = split(provider.contractVersion);
    if (client.contractID != provider.contractID) walk.addFinding("contractID", "different contract");
    // Comparing majors as text is enough, because validation refuses leading zeros.
    if (clientVersion[0] != providerVersion[0])
        walk.addFinding("contractVersion", "incompatible major " + provider.contractVersion +
                                               "; client expects " + clientVersion[0]);
    // The minor is compared as a number: provider "2.10.0" meets a minimum of 9, which a text
    // comparison would get wrong. A minor too large for 64 bits, or a negative minimum, adds the
    // same finding.
    std::int64_t providerMinor = 0;
    const std::string& minorText = providerVersion[1];
    const auto parsed = std::from_chars(minorText.data(), minorText.data() + minorText.size(), providerMinor);
    if (minimumMinor < 0 || parsed.ec != std::errc() || parsed.ptr != minorText.data() + minorText.size() ||
        providerMinor < minimumMinor)
        walk.addFinding("contractVersion",
                        "provider minor is below required " + std::to_string(minimumMinor));

    const Types clientTypes = typesOf(client);
    const Types providerTypes = typesOf(provider);
    for (const auto& id : requiredActions ? *requiredActions : client.actionIDs()) {
        // This lookup can fail only for ids the caller passed in, since the default set comes from
        // the client itself.
        const auto* wanted = findByID(client.actions, id);
        if (!wanted) {
            walk.addFinding(id, "required capability absent from client schema");
            continue;
        }
        const auto* offered = findByID(provider.actions, id);
        if (!offered) {
            walk.addFinding(id, "required action unavailable on provider");
            continue;
        }
        if (wanted->scope != offered->scope) walk.addFinding(id + ".scope", "permission meaning changed");
        if (wanted->mutation != offered->mutation)
            walk.addFinding(id + ".mutation", "mutation classification changed");
        // The client sends the input and the provider sends the output, so the types and their
        // maps swap sides together.
        walk.compareTypes(wanted->input, offered->input, clientTypes, providerTypes, id + ".input");
        walk.compareTypes(offered->output, wanted->output, providerTypes, clientTypes, id + ".output");
    }
    for (const auto& id : requiredEvents ? *requiredEvents : client.eventIDs()) {
        const auto* wanted = findByID(client.events, id);
        if (!wanted) {
            walk.addFinding(id, "required event absent from client schema");
            continue;
        }
        const auto* offered = findByID(provider.events, id);
        if (!offered) {
            walk.addFinding(id, "required event unavailable on provider");
            continue;
        }
        walk.compareTypes(offered->payload, wanted->payload, providerTypes, clientTypes, id + ".event");
    }
    return walk.findings;
}

}  // namespace wharfside::parley::ContractCompatibility
