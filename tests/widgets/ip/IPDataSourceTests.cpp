/*
 * Drives an IPDataSource whose interfaces, clock and server belong to the test, and checks the
 * rows, texts and icon it derives. Most tests set the server's answer, call update with a
 * configuration, start a lookup through startTimer or fetchPublicAddress, and settle before they
 * read a result. Settling is needed because replies come in while the test spins, in real time,
 * whereas refresh ticks come when a test advances the manual scheduler. Counting the requests that
 * reached the server shows whether a lookup went out at all.
 */
#include <gtest/gtest.h>

#include "IPTestSupport.h"

namespace wharfside {
namespace {

using testing::IPSourceFixture;

// Its id and name both end up in the row label, which reads "Local Wi-Fi (wlan0)".
const LocalIPInterface kWifi{"wlan0", "Wi-Fi", {"192.168.1.5"}};

TEST(IPDataSourceRows, ChosenInterfacesGiveOneRowEachAndAPlaceholderWithoutAny) {
    // eth0 holds two addresses to show that a row takes the first, 10.0.0.2. wlan1 holds none, so
    // it can be selected or preferred without having anything to show.
    const std::vector<LocalIPInterface> interfaces = {{"eth0", "Ethernet", {"10.0.0.2", "10.0.0.3"}},
                                                      {"tun0", "tun0", {"10.8.0.1"}},
                                                      kWifi,
                                                      {"wlan1", "Wi-Fi", {}}};
    struct Case {
        const char* name;
        IPAddressMode mode;
        std::vector<std::string> selection;
        std::optional<std::string> preferred;
        std::vector<IPAddressRow> rows;
    };
    // The row carries the status "Loading..." even though it has an address; the last field is the
    // text for when the address is missing.
    const IPAddressRow publicRow{"public", "Public", "203.0.113.42", "Loading..."};
    // A selection decides the local rows by itself, sorted by id, and an id that no interface has
    // still gets a row labelled with the bare id. With an empty selection one row is chosen: the
    // preferred interface if it holds an address, otherwise another that does. Preferring wlan1,
    // which has none, therefore gives eth0.
    const Case cases[] = {
        {"public only", IPAddressMode::publicAddress, {"eth0"}, std::nullopt, {publicRow}},
        {"selection sorted, duplicates once",
         IPAddressMode::local,
         {"wlan0", "eth0", "eth0"},
         std::nullopt,
         {{"eth0", "Local Ethernet (eth0)", "10.0.0.2", "Disconnected"},
          {"wlan0", "Local Wi-Fi (wlan0)", "192.168.1.5", "Disconnected"}}},
        {"an absent selection",
         IPAddressMode::both,
         {"eth7"},
         std::nullopt,
         {publicRow, {"eth7", "Local eth7", std::nullopt, "Disconnected"}}},
        {"a selected adapter without address",
         IPAddressMode::local,
         {"wlan1"},
         std::nullopt,
         {{"wlan1", "Local Wi-Fi (wlan1)", std::nullopt, "Disconnected"}}},
        {"the primary adapter first",
         IPAddressMode::local,
         {},
         "wlan0",
         {{"wlan0", "Local Wi-Fi (wlan0)", "192.168.1.5", "Disconnected"}}},
        {"a primary adapter without address is passed over",
         IPAddressMode::local,
         {},
         "wlan1",
         {{"eth0", "Local Ethernet (eth0)", "10.0.0.2", "Disconnected"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IPDataSource::buildRows(c.mode, c.selection, interfaces, "203.0.113.42", "Loading...",
                                          c.preferred),
                  c.rows)
            << c.name;
    // With no selection and no interface holding an address, local mode still yields one row, so
    // the widget has something to show.
    EXPECT_EQ(IPDataSource::buildRows(IPAddressMode::local, {}, {{"wlan1", "Wi-Fi", {}}}, std::nullopt,
                                      "Loading...", std::nullopt),
              (std::vector<IPAddressRow>{{"local", "Local", std::nullopt, "No network"}}));
}

TEST(IPDataSource, BothModesReadAsOneLineAndCopyAsOneLinePerAddress) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    f.interfaces->interfaces = {kWifi};
    f.interfaces->primary = "wlan0";
    f.answer(200, R"({"ip":"203.0.113.42"})");
    f.source->update(IPSourceFixture::configuration(IPAddressMode::both));
    // Starting looks the address up at once: the settle below succeeds without the scheduler being
    // advanced, and one request is counted.
    f.source->startTimer(300);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.source->currentText(), "Public: 203.0.113.42 \u2022 Local Wi-Fi (wlan0): 192.168.1.5");
    EXPECT_EQ(f.source->displayText(), "Public: 203.0.113.42\nLocal Wi-Fi (wlan0): 192.168.1.5");
    EXPECT_EQ(f.source->currentIcon(), "wifi");
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/ip?format=json");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");

    // One address alone is copied bare; none copies nothing.
    f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
    // The address fetched before is kept across the change of mode, so it can be read here without
    // settling first.
    EXPECT_EQ(f.source->displayText(), "203.0.113.42");
    // The fixture shares this object with the source, so the emptied list takes effect with the
    // next update and no new source is needed.
    f.interfaces->interfaces = {};
    f.source->update(IPSourceFixture::configuration(IPAddressMode::local));
    EXPECT_EQ(f.source->currentText(), "Local: No network");
    EXPECT_EQ(f.source->displayText(), std::nullopt);
}

TEST(IPDataSource, RepliesAreShownAsReceivedOrAsTheirFailure) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    struct Case {
        int status;
        std::string body;
        std::string text;
        std::string icon;
    };
    // An address needs four numbers up to 255 with nothing around them, and is shown as it came,
    // leading zeros included. The status is judged before the body: an empty body is a Parse Error
    // with 200 but an Invalid Response with 204, and a 404 fails although its body holds a good
    // address.
    const Case cases[] = {
        {200, R"({"ip":"203.0.113.42"})", "Public: 203.0.113.42", "wifi"},
        {200, R"({"ip":"01.002.3.4","org":"x"})", "Public: 01.002.3.4", "wifi"},
        {200, R"({"ip":"256.1.1.1"})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":"1.2.3"})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":"1.2.3.4.5"})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":"1..2.3"})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":"1.2.3.4 "})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":"2001:db8::1"})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, R"({"ip":7})", "Public: Parse Error", "exclamationmark.triangle"},
        {200, "", "Public: Parse Error", "exclamationmark.triangle"},
        {204, "", "Public: Invalid Response", "exclamationmark.triangle"},
        {404, R"({"ip":"203.0.113.42"})", "Public: Invalid Response", "exclamationmark.triangle"},
        {500, "", "Public: Invalid Response", "exclamationmark.triangle"},
    };
    f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
    for (const auto& c : cases) {
        // One source serves all the cases, so an error has to give way to the next result. The
        // answer must be in place before the fetch that is to receive it.
        f.answer(c.status, c.body);
        f.source->fetchPublicAddress();
        ASSERT_TRUE(f.settle()) << c.body;
        EXPECT_EQ(f.source->currentText(), c.text) << c.status << " " << c.body;
        EXPECT_EQ(f.source->currentIcon(), c.icon) << c.status << " " << c.body;
    }
    // A server that is gone is a network error.
    f.server.stop();
    f.source->fetchPublicAddress();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.source->currentText(), "Public: Network Error");
    EXPECT_EQ(f.source->currentIcon(), "wifi.slash");
}

TEST(IPDataSource, AReplyHeldPastTenSecondsIsATimeout) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    // The answer is good but held for 14 seconds. Without the time limit it would arrive within
    // the 40 seconds allowed below and show an address instead of "Timeout".
    f.answer(200, R"({"ip":"203.0.113.42"})", "delay", 14);
    f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
    QElapsedTimer clock;
    clock.start();
    f.source->fetchPublicAddress();
    ASSERT_TRUE(f.settle(40000));
    // The limit runs in real time, as the manual scheduler is not advanced here. The bound sits
    // half a second under ten seconds to leave room for coarse timers.
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_EQ(f.source->currentText(), "Public: Timeout");
    EXPECT_EQ(f.source->currentIcon(), "clock.badge.exclamationmark");
}

TEST(IPDataSource, TheTickFetchesOnlyOnceTheLastResultIsOldEnough) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    f.answer(200, R"({"ip":"203.0.113.42"})");
    struct Case {
        double interval;
        // Ticks (30 s apart) after the first result at which a lookup goes out.
        std::vector<int> fetchingTicks;
    };
    // With 60, the result is 30 seconds old at tick 1 and 60 at tick 2, which fetches and starts
    // the count again, so tick 4 is next. With 75, ticks 1 and 2 find it 30 and 60 seconds old and
    // tick 3 finds it 90. The 10 is raised to 30, so every tick fetches.
    for (const Case& c : {Case{10, {1, 2, 3, 4}}, Case{60, {2, 4}}, Case{75, {3}}}) {
        // A fresh source has no earlier result, so the age left over from the previous interval
        // cannot shift the ticks.
        f.source = f.make();
        f.server.clearRequests();
        f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress, c.interval));
        f.source->startTimer(c.interval);
        // The first result has to be in before ticks are counted, since ages are measured from it.
        // The manual clock stands still meanwhile, which keeps them at multiples of 30.
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.source->refreshInterval(), std::max(c.interval, 30.0));
        std::vector<int> fetched;
        for (int tick = 1; tick <= 4; ++tick) {
            const std::size_t before = f.lookups();
            f.scheduler.advance(30);
            ASSERT_TRUE(f.settle());
            if (f.lookups() > before) fetched.push_back(tick);
        }
        EXPECT_EQ(fetched, c.fetchingTicks) << "interval " << c.interval;
        f.source->stopTimer();
    }
}

TEST(IPDataSource, AnAnswerAfterAStopASwitchToLocalOrANewerLookupChangesNothing) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    f.interfaces->interfaces = {kWifi};
    // The delay leaves time to act while the answer is on its way, and the three-second spins
    // below outlast it, so a late answer would have arrived by the time the text is read.
    f.answer(200, R"({"ip":"203.0.113.42"})", "delay", 1.5);
    const auto held = [&] { return f.lookups() == 1; };

    // Stopped while the answer is on its way.
    f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
    f.source->startTimer(300);
    // Waiting for the request to reach the server makes sure that the stop falls between the
    // request and its answer.
    ASSERT_TRUE(testing::spinUntil(held, 10000));
    f.source->stopTimer();
    EXPECT_FALSE(f.source->isLoading());
    testing::spinFor(3000);
    EXPECT_EQ(f.source->currentText(), "Public: Loading...");

    // Switched to local mode meanwhile: no public row, no lookup, and the late answer is dropped.
    f.source = f.make();
    // The condition above waits for a count of exactly one, so the earlier request has to be
    // cleared first.
    f.server.clearRequests();
    f.source->update(IPSourceFixture::configuration(IPAddressMode::both));
    f.source->startTimer(300);
    ASSERT_TRUE(testing::spinUntil(held, 10000));
    f.source->update(IPSourceFixture::configuration(IPAddressMode::local));
    testing::spinFor(3000);
    EXPECT_EQ(f.source->currentText(), "Local Wi-Fi (wlan0): 192.168.1.5");
    f.source->update(IPSourceFixture::configuration(IPAddressMode::both));
    // Read before settling: "Loading..." shows that the late answer was discarded and not merely
    // hidden while in local mode.
    EXPECT_EQ(f.source->currentText(), "Public: Loading... \u2022 Local Wi-Fi (wlan0): 192.168.1.5");
    ASSERT_TRUE(f.settle());  // leaving local mode while started looks the address up at once
    EXPECT_EQ(f.lookups(), 2u);

    // A newer lookup supersedes the one under way: only its answer counts.
    f.answer(500, "", "delay", 1.5);
    f.source->fetchPublicAddress();
    // The request must have arrived before the route is changed below, or it could be given the
    // new answer instead of the held 500.
    ASSERT_TRUE(testing::spinUntil([&] { return f.lookups() == 3; }, 10000));
    // The last good address stays on show while a newer lookup is under way.
    EXPECT_EQ(f.source->currentText(), "Public: 203.0.113.42 \u2022 Local Wi-Fi (wlan0): 192.168.1.5");
    f.answer(200, R"({"ip":"198.51.100.7"})");
    f.source->fetchPublicAddress();
    ASSERT_TRUE(f.settle());
    // Long enough for the held 500 to come in after the newer answer; if it were applied, the
    // address would give way to an error.
    testing::spinFor(2500);
    EXPECT_EQ(f.source->rows().front().address, "198.51.100.7");
}

TEST(IPDataSource, LocalModeNeverLooksUpAndKeepsTheLastErrorsSymbol) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    // A failed lookup first, so that there is an error symbol to keep once local mode is on.
    f.answer(500, "");
    f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
    f.source->fetchPublicAddress();
    ASSERT_TRUE(f.settle());
    f.server.clearRequests();
    f.source->update(IPSourceFixture::configuration(IPAddressMode::local));
    f.source->startTimer(30);
    f.source->fetchPublicAddress();
    // Three ticks' worth of time. Neither the start, the direct fetch nor these ticks may send a
    // request in local mode.
    f.scheduler.advance(90);
    EXPECT_FALSE(f.source->isLoading());
    EXPECT_EQ(f.lookups(), 0u);
    EXPECT_EQ(f.source->currentText(), "Local: No network");
    EXPECT_EQ(f.source->currentIcon(), "exclamationmark.triangle");
}

TEST(IPDataSource, AnAddressThatIsNoPermittedURLFailsWithoutARequest) {
    IPSourceFixture f;
    ASSERT_TRUE(f.server.isRunning());
    for (const std::string url : {"ftp://127.0.0.1/ip", "not a url", ""}) {
        // The source asks for the address through a callback when it looks up, so changing the
        // string here is enough.
        f.url = url;
        f.source->update(IPSourceFixture::configuration(IPAddressMode::publicAddress));
        f.source->fetchPublicAddress();
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.source->currentText(), "Public: Network Error") << url;
    }
    // The fixture's own address would have reached the server, so a count of zero also shows that
    // the changed one was used.
    EXPECT_EQ(f.lookups(), 0u);
}

}  // namespace
}  // namespace wharfside
