#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "parley/core/TransportDiagnostics.h"

namespace wharfside::parley {
namespace {

TEST(TransportDiagnostics, OnlyExactlyOneSwitchesTheTrailOn) {
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"", false},   {"0", false},  {"true", false},
        {" 1", false},    {"1 ", false}, {"01", false}, {"1", true},
    };
    for (const auto& [value, enables] : cases)
        EXPECT_EQ(TransportDiagnostics::enablesDiagnostics(value), enables) << (value ? value : "(unset)");
}

TEST(TransportDiagnostics, ErrorsAreDescribedByDomainAndNumber) {
    EXPECT_EQ(TransportDiagnostics::describe(TransportError::posix(ECONNREFUSED)),
              "posix:" + std::to_string(ECONNREFUSED));
    EXPECT_EQ(TransportDiagnostics::describe(TransportError::tls(167772454)), "tls:167772454");
    EXPECT_EQ(TransportDiagnostics::describe(TransportError::tls(-9836)), "tls:-9836");
    EXPECT_EQ(TransportDiagnostics::describe(TransportError::dns(-2)), "dns:-2");
    EXPECT_EQ(TransportDiagnostics::describe(TransportError{}), "unknown");
}

TEST(TransportDiagnosticBuffer, KeepsTheLatest256LinesInOrder) {
    TransportDiagnosticBuffer buffer;
    for (int i = 1; i <= 300; ++i) buffer.record("line " + std::to_string(i));
    const auto events = buffer.events();
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(events.front(), "line 45");
    EXPECT_EQ(events.back(), "line 300");
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.substr(5)) < std::stoi(b.substr(5));
    }));
}

// What a fresh process saw (tests/parley/probe): eight threads' identifiers and lines as its first
// use of the trail, then the same after the variable changed to `change` ("-" removes it).
nlohmann::json runProbe(const char* value, const char* change) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PARLEY_TRANSPORT_DIAGNOSTICS");
    if (value) environment.insert("PARLEY_TRANSPORT_DIAGNOSTICS", value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(PARLEY_DIAGNOSTICS_PROBE, {change});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe did not finish: " << probe.readAllStandardError().toStdString();
        return {};
    }
    EXPECT_TRUE(probe.readAllStandardError().isEmpty());
    return nlohmann::json::parse(probe.readAllStandardOutput().toStdString());
}

TEST(TransportDiagnosticsProcess, AnyValueButOneRecordsNothingAndGivesIdentifierZero) {
    for (const char* value : {static_cast<const char*>(nullptr), "0", "true", " 1", ""}) {
        const auto seen = runProbe(value, "1");
        const char* name = value ? value : "(unset)";
        EXPECT_EQ(seen["enabled"], false) << name;
        EXPECT_EQ(seen["events"], 0) << name;
        const auto ids = seen["ids"].get<std::vector<std::uint64_t>>();
        EXPECT_EQ(ids.size(), 320u);
        EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](auto id) { return id == 0; })) << name;
        // Setting it to "1" afterwards changes nothing.
        EXPECT_EQ(seen["enabledAfterChange"], false) << name;
        EXPECT_EQ(seen["idAfterChange"], 0) << name;
    }
}

TEST(TransportDiagnosticsProcess, WithOneIdentifiersFromManyThreadsCountUpWithoutGapOrRepeat) {
    const auto seen = runProbe("1", "0");
    EXPECT_EQ(seen["enabled"], true);
    const auto ids = seen["ids"].get<std::vector<std::uint64_t>>();
    ASSERT_EQ(ids.size(), 320u);
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], i + 1);
    // Changing the variable afterwards (to "0", or removing it) leaves the trail on.
    EXPECT_EQ(seen["enabledAfterChange"], true);
    EXPECT_EQ(seen["idAfterChange"], 321);
    EXPECT_EQ(seen["events"], 256);
    EXPECT_EQ(runProbe("1", "-")["enabledAfterChange"], true);
}

}  // namespace
}  // namespace wharfside::parley
