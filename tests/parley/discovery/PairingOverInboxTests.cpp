// Discoverable pairing between two processes, each a signed copy of `parley_discovery_peer`: the
// messages go through their inboxes with proved senders and the pairing over loopback TLS.
#include <gtest/gtest.h>

#include <regex>

#include "TestPaths.h"
#include "../apps/AppsTestSupport.h"

namespace wharfside::testing {
namespace {

constexpr const char* kProvider = "com.example.Provider";
constexpr const char* kConsumer = "com.example.Consumer";

// The first line of the log that begins with `word` and a space, without them; empty when none does.
std::string lineOf(const std::string& log, const std::string& word) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(word + " ")) return line.substr(word.size() + 1);
    return {};
}

EntrySettings declaring(std::string_view scheme, const Team* signer) {
    EntrySettings settings;
    settings.schemes = {std::string(scheme)};
    settings.signer = signer;
    return settings;
}

class PairingOverInbox : public ::testing::Test {
  protected:
    PairingOverInbox() {
        const auto provider = program("provider");
        providerEntry =
            f.writeEntry(f.user, kProvider, provider, declaring(parley::kProviderScheme, &f.teamA));
        f.startPeer(provider, kProvider, {"provide", "300"}, std::string(parley::kProviderScheme));
        if (!spinUntil([&] { return f.log(kProvider).find("open\n") != std::string::npos; }, kPeerWait))
            throw std::runtime_error("the provider did not open its session");
    }

    // A copy of the peer program.
    fs::path program(const std::string& name) const {
        const fs::path copy = f.bin / name;
        fs::copy_file(PARLEY_DISCOVERY_PEER, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms::owner_all);
        return copy;
    }

    // Runs a consumer whose entry is signed when `signer` is given, until it ends.
    std::string consume(const Team* signer, int milliseconds = 30000) {
        const auto consumerProgram = program("consumer");
        f.writeEntry(f.user, kConsumer, consumerProgram, declaring(parley::kConsumerScheme, signer));
        auto& consumer = f.startPeer(consumerProgram, kConsumer,
                                     {"consume", QString::fromStdString(providerEntry.string()), kProvider},
                                     std::string(parley::kConsumerScheme));
        EXPECT_TRUE(consumer.waitForFinished(milliseconds));
        return f.log(kConsumer);
    }

    AppsFixture f;
    fs::path providerEntry;
};

TEST_F(PairingOverInbox, BothShowOneCodeAndTheConsumerGetsTheApprovedRecord) {
    const auto consumerLog = consume(&f.teamA);
    const auto providerLog = f.log(kProvider);
    const std::string code = lineOf(consumerLog, "code");
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}"))) << consumerLog;
    EXPECT_EQ(lineOf(providerLog, "approve"), std::string(kConsumer) + " " + code) << providerLog;
    const std::string record = lineOf(providerLog, "record");
    ASSERT_FALSE(record.empty()) << providerLog;
    EXPECT_EQ(lineOf(consumerLog, "paired"), record + " " + kProvider) << consumerLog;
}

TEST_F(PairingOverInbox, AConsumerThatCannotBeProvedIsNeverAnswered) {
    const auto consumerLog = consume(nullptr);
    EXPECT_EQ(lineOf(consumerLog, "failed"), "timedOut") << consumerLog;
    EXPECT_EQ(lineOf(f.log(kProvider), "approve"), "");
}

}  // namespace
}  // namespace wharfside::testing
