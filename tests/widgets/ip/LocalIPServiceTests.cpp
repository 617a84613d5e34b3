#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>

#include "../../platform/TestSupport.h"
#include "../../support/Spin.h"
#include "widgets/ip/LocalIPService.h"

namespace wharfside {
namespace {

// A sysfs and procfs of our own: interfaces with their framing type, a device behind them or not,
// and a wireless part or not; and the routing table.
struct FakeSystem {
    testing::TempFolder root;

    void add(const std::string& name, int type, bool device, const std::string& wireless = "") {
        const auto folder = root / ("sys/class/net/" + name);
        testing::writeText(folder / "type", std::to_string(type) + "\n");
        if (device) std::filesystem::create_directories(folder / "device");
        if (!wireless.empty()) std::filesystem::create_directories(folder / wireless);
    }
    void routes(const std::string& lines) {
        testing::writeText(
            root / "proc/net/route",
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + lines);
    }
    LocalIPService service() const { return LocalIPService(root.path()); }
};

TEST(LocalIPService, AdaptersComeFromTheirFramingDeviceAndWirelessPart) {
    FakeSystem system;
    system.add("wlp2s0", 1, true, "wireless");
    system.add("wlan1", 1, true, "phy80211");
    system.add("enp3s0", 1, true);
    system.add("docker0", 1, false);  // a bridge: no device behind it
    system.add("tun0", 65534, false);
    system.add("ib0", 32, true);  // not Ethernet framing
    const auto adapters = system.service().catalogue();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& adapter : adapters) listed.emplace_back(adapter.id, adapter.name);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"enp3s0", "Ethernet"}, {"wlan1", "Wi-Fi"}, {"wlp2s0", "Wi-Fi"}}));
    EXPECT_TRUE(FakeSystem().service().catalogue().empty());
}

TEST(LocalIPService, AdaptersAreListedAlwaysAndOtherInterfacesWhileTheyHoldAnAddress) {
    const std::vector<LocalIPService::Adapter> adapters = {
        {"en2", "Ethernet"}, {"en10", "Ethernet"}, {"wlan0", "Wi-Fi"}};
    const std::vector<LocalIPInterface> scanned = {{"en2", "en2", {"192.168.1.7"}},
                                                   {"tun0", "tun0", {"10.8.0.2"}},
                                                   {"tun1", "tun1", {}},
                                                   {"virbr0", "virbr0", {}}};
    EXPECT_EQ(LocalIPService::merge(scanned, adapters),
              (std::vector<LocalIPInterface>{{"en10", "Ethernet", {}},
                                             {"en2", "Ethernet", {"192.168.1.7"}},
                                             {"tun0", "tun0", {"10.8.0.2"}},
                                             {"wlan0", "Wi-Fi", {}}}));
    EXPECT_TRUE(LocalIPService::merge({}, {}).empty());
}

TEST(LocalIPService, ThePrimaryAdapterIsTheOneTheDefaultRouteLeavesBy) {
    FakeSystem system;
    EXPECT_EQ(system.service().primaryInterface(), std::nullopt);
    system.routes(
        "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "wg0\t00000000\t00000000\t0000\t0\t0\t0\t00000000\t0\t0\t0\n"  // down
        "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "garbage\n");
    EXPECT_EQ(system.service().primaryInterface(), "wlan0");
}

// The address scan against the kernel, in a network namespace of our own (the netns test of this
// folder starts the program under "unshare -n").
class InPrivateNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("WHARFSIDE_NETNS_TESTS")) GTEST_SKIP() << "runs under unshare -n (widgets_ip.netns)";
    }
    static bool ip(const QStringList& arguments) { return QProcess::execute("ip", arguments) == 0; }
    static std::vector<LocalIPInterface> scanned(const std::string& name) {
        std::vector<LocalIPInterface> found;
        for (auto& interface : LocalIPService::scanAddresses())
            if (interface.id.rfind(name, 0) == 0) found.push_back(interface);
        return found;
    }
};

TEST_F(InPrivateNetwork, AnInterfacesAddressesAreListedAsTextLoopbackNeverAndNoneWhileDown) {
    ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
    // A dummy interface where the kernel has them, else one end of a pair whose other end is up.
    if (!ip({"link", "add", "dummy0", "type", "dummy"})) {
        ASSERT_TRUE(ip({"link", "add", "dummy0", "type", "veth", "peer", "name", "peer0"}));
    }
    ip({"link", "set", "peer0", "up"});
    ASSERT_TRUE(ip({"addr", "add", "10.0.0.10/24", "dev", "dummy0"}));
    ASSERT_TRUE(ip({"addr", "add", "10.0.0.9/24", "dev", "dummy0"}));
    ASSERT_TRUE(ip({"-6", "addr", "add", "fd00::1/64", "dev", "dummy0"}));
    ASSERT_TRUE(ip({"link", "set", "dummy0", "up"}));
    // A pair's carrier comes up a moment after the link does.
    EXPECT_TRUE(testing::spinUntil(
        [] { return !scanned("dummy0").empty() && !scanned("dummy0")[0].addresses.empty(); }, 10000));

    const auto all = LocalIPService::scanAddresses();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const auto& i) { return i.id == "lo"; }));
    EXPECT_EQ(scanned("dummy0"),
              (std::vector<LocalIPInterface>{{"dummy0", "dummy0", {"10.0.0.10", "10.0.0.9"}}}));
    // An interface that is not a catalogued adapter is read while it holds an address.
    const testing::TempFolder emptyRoot;
    const auto read = LocalIPService(emptyRoot.path()).readInterfaces();
    EXPECT_TRUE(std::any_of(read.begin(), read.end(), [](const auto& i) { return i.id == "dummy0"; }));

    ASSERT_TRUE(ip({"link", "set", "dummy0", "down"}));
    EXPECT_EQ(scanned("dummy0"), (std::vector<LocalIPInterface>{{"dummy0", "dummy0", {}}}));
}

}  // namespace
}  // namespace wharfside
