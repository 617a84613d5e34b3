/*
 * Lists the machine's network interfaces by joining two readings: the system's address list, and
 * the adapters found in the sysfs tree under `root_`. readInterfaces takes both afresh and hands
 * them to merge, where the adapters decide which entries stay without an address and the scan
 * supplies the addresses. primaryInterface depends on neither and reads the routing table as text.
 * A source that cannot be opened gives an empty result, not an error.
 */
#include "widgets/ip/LocalIPService.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace wharfside {

namespace {

// Gives an empty string when the file is missing or empty, so a comparison with an expected value
// simply fails.
std::string firstLineOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::vector<LocalIPInterface> LocalIPService::scanAddresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0 || !list) return {};
    std::map<std::string, std::set<std::string>> found;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name) continue;
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        // Made before the family check, so an interface with only IPv6 or link-layer entries still
        // appears, without addresses. A set, since each address has its own entry: repeats
        // collapse and the order is that of text.
        auto& addresses = found[entry->ifa_name];
        if (entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_RUNNING)) continue;
        char host[1025] = {};
        // NI_NUMERICHOST makes this a plain conversion to dotted text, with no name lookup. The
        // length fits because only AF_INET entries get here.
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        const std::string text(host);
        if (text != "0.0.0.0") addresses.insert(text);
    }
    ::freeifaddrs(list);
    std::vector<LocalIPInterface> interfaces;
    for (const auto& [name, addresses] : found)
        interfaces.push_back({name, name, {addresses.begin(), addresses.end()}});
    return interfaces;
}

std::vector<LocalIPService::Adapter> LocalIPService::catalogue() const {
    std::vector<Adapter> adapters;
    std::error_code error;
    const auto folder = root_ / "sys/class/net";
    // With the error code a missing folder gives an empty range, so the catalogue is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto path = entry.path();
        // Framing type 1 is Ethernet; a "device" link means hardware (or its emulation) behind it,
        // which leaves bridges, tunnels and other virtual interfaces out.
        if (firstLineOf(path / "type") != "1") continue;
        if (!std::filesystem::exists(path / "device", error)) continue;
        const bool wireless = std::filesystem::exists(path / "wireless", error) ||
                              std::filesystem::exists(path / "phy80211", error);
        adapters.push_back({path.filename().string(), wireless ? "Wi-Fi" : "Ethernet"});
    }
    std::sort(adapters.begin(), adapters.end(),
              [](const Adapter& a, const Adapter& b) { return a.id < b.id; });
    return adapters;
}

std::vector<LocalIPInterface> LocalIPService::merge(const std::vector<LocalIPInterface>& scanned,
                                                    const std::vector<Adapter>& adapters) {
    std::map<std::string, LocalIPInterface> result;
    for (const auto& adapter : adapters) {
        if (adapter.id.empty()) continue;
        const auto match = std::find_if(scanned.begin(), scanned.end(),
                                        [&](const LocalIPInterface& i) { return i.id == adapter.id; });
        // An adapter the scan did not find stays, with no addresses.
        result[adapter.id] = {adapter.id, adapter.name.empty() ? adapter.id : adapter.name,
                              match == scanned.end() ? std::vector<std::string>{} : match->addresses};
    }
    // With the adapter eth0 and a scan of eth0, an addressed tun0 and an address-less br0, the
    // result is eth0 and tun0.
    for (const auto& interface : scanned)
        if (!result.contains(interface.id) && !interface.addresses.empty()) result[interface.id] = interface;
    std::vector<LocalIPInterface> interfaces;
    for (auto& [id, interface] : result) interfaces.push_back(std::move(interface));
    return interfaces;
}

std::vector<LocalIPInterface> LocalIPService::readInterfaces() const {
    return merge(scanAddresses(), catalogue());
}

std::optional<std::string> LocalIPService::primaryInterface() const {
    std::ifstream routes(root_ / "proc/net/route");
    std::string line;
    std::getline(routes, line);  // the heading
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        // The default route: destination and mask 0, and up (flag 1).
        const bool up = (std::strtoul(flags.c_str(), nullptr, 16) & 1) != 0;
        // The flags are hexadecimal text: "0003" has bit 1 set and counts as up, "0002" does not.
        // The first matching line wins; the metric is read only to reach the mask.
        if (destination == "00000000" && mask == "00000000" && up) return name;
    }
    return std::nullopt;
}

}  // namespace wharfside
