/*
 * Covers the text form of a stored token, the store that lives in memory and the store that uses
 * the desktop keyring. The keyring tests write through KeychainTokenStore and look at the result
 * with secret-tool, so the store is not judged by its own reading alone. They share one service
 * name and therefore one item, which is why the fixture clears it before each test. The last test
 * suspends the keyring process and must wake it again before it ends.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <future>

#include "../platform/ServiceTestSupport.h"
#include "services/kit/BrindleError.h"
#include "services/kit/KitTasks.h"
#include "services/kit/TokenStore.h"

namespace wharfside::kit {
namespace {

TEST(StoredToken, IsCodedWithItsTwoPlainKeys) {
    // The keys are written in sorted order and the slash as \/, but reading accepts either order.
    EXPECT_EQ(encodeStoredToken({"u1", "t/1"}), R"({"plainTextToken":"t\/1","userID":"u1"})");
    for (const char* text :
         {R"({"userID":"u1","plainTextToken":"t"})", R"({"plainTextToken":"t","userID":"u1"})"})
        EXPECT_EQ(decodeStoredToken(text), (StoredToken{"u1", "t"})) << text;
    // In turn: a key in snake case, a missing token, a top level that is no object, and no text at
    // all. Each has to fail as a DecodeError, not yield a half-filled token.
    for (const char* text : {R"({"user_id":"u1","plainTextToken":"t"})", R"({"userID":"u1"})", "[]", ""})
        EXPECT_THROW(decodeStoredToken(text), DecodeError) << text;
}

TEST(InMemoryTokenStore, KeepsOneTokenUntilCleared) {
    InMemoryTokenStore empty;
    EXPECT_EQ(empty.load(), std::nullopt);
    // The second save replaces the first, whoever the user is. Clearing twice shows that an empty
    // store may be cleared.
    empty.save({"a", "1"});
    empty.save({"b", "2"});
    EXPECT_EQ(empty.load(), (StoredToken{"b", "2"}));
    empty.clear();
    empty.clear();
    EXPECT_EQ(empty.load(), std::nullopt);
    EXPECT_EQ(InMemoryTokenStore(StoredToken{"c", "3"}).load(), (StoredToken{"c", "3"}));
}

TEST(KeychainTokenStore, AnItemRecordsTheOriginOfItsAPI) {
    // The host is lowercased, the path dropped and the scheme's default port written out, so
    // different spellings of one server give one origin. A port in the URL is kept: 8080 stays
    // 8080.
    EXPECT_EQ(KeychainTokenStore::originOf(QUrl("https://API.example.org/api/v1")),
              "https://api.example.org:443");
    EXPECT_EQ(KeychainTokenStore::originOf(QUrl("http://127.0.0.1:8080/x")), "http://127.0.0.1:8080");
}

constexpr const char* kService = "com.brindle.services.sdk";

// gnome-keyring on the session bus of dbus-run-session, which the "kit.keyring" test starts this
// program under (see CMakeLists.txt); checked from outside with secret-tool.
class KeyringTest : public testing::GnomeKeyringSuite {
  protected:
    void SetUp() override {
        GnomeKeyringSuite::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that call, so it has to be
        // checked here before secret-tool is used.
        if (IsSkipped() || HasFatalFailure()) return;
        secretTool({"clear", "service", kService});
    }

    static std::string secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        return testing::GnomeKeyring::secretTool(arguments, input);
    }

    // Every item of the service, as secret-tool prints them.
    static std::string items() { return secretTool({"search", "--all", "service", kService}); }

    static int count(const std::string& text, const std::string& part) {
        return testing::GnomeKeyring::count(text, part);
    }
};

TEST_F(KeyringTest, SavingReplacesTheOneItemOfTheService) {
    KeychainTokenStore store(kService, QUrl("https://api.example.org/api/v1"));
    EXPECT_EQ(store.load(), std::nullopt);
    store.save({"A", "token-a"});
    store.save({"B", "token-b"});
    EXPECT_EQ(store.load(), (StoredToken{"B", "token-b"}));
    const std::string listed = items();
    EXPECT_EQ(count(listed, "attribute.service = com.brindle.services.sdk"), 1) << listed;
    EXPECT_EQ(count(listed, "attribute.account = B"), 1) << listed;
    EXPECT_EQ(count(listed, "attribute.origin = https://api.example.org:443"), 1) << listed;
    // The label names the server, never the token.
    EXPECT_EQ(count(listed, "label = Brindle Services sign-in for https://api.example.org:443"), 1) << listed;
    // Equal positions mean that the first label in the listing is the expected one and that its
    // line ends right after the server's name, with the secret line following.
    EXPECT_EQ(listed.find("label = Brindle Services sign-in for https://api.example.org:443\nsecret = "),
              listed.find("label = "))
        << listed;

    // The second call finds nothing to remove and must still return normally.
    store.clear();
    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(count(items(), "attribute.service"), 0);
}

TEST_F(KeyringTest, AStoreForAnotherServerNeitherLoadsNorClearsTheToken) {
    // Both stores use the same service and differ only in origin. The origin decides whether the
    // item counts as theirs.
    KeychainTokenStore production(kService, QUrl("https://api.example.org/api/v1"));
    KeychainTokenStore local(kService, QUrl("http://127.0.0.1:8080/api/v1"));
    production.save({"A", "token-a"});
    EXPECT_EQ(local.load(), std::nullopt);
    local.clear();
    EXPECT_EQ(production.load(), (StoredToken{"A", "token-a"}));
    // A sign-in on the other server takes the service's one item over.
    local.save({"L", "token-l"});
    EXPECT_EQ(production.load(), std::nullopt);
    EXPECT_EQ(local.load(), (StoredToken{"L", "token-l"}));
    EXPECT_EQ(count(items(), "attribute.service"), 1);
}

TEST_F(KeyringTest, DataThatIsNoTokenFailsToLoadAndStays) {
    KeychainTokenStore store(kService, QUrl("https://api.example.org/api/v1"));
    // Written under the store's own schema, as a damaged item of its would be.
    secretTool({"store", "--label=x", "xdg:schema", "com.brindle.services.sdk.Token", "service", kService,
                "account", "A", "origin", "https://api.example.org:443"},
               "not json");
    // Damaged data is reported as an error, not as "no token", and loading does not delete the
    // item. A later save still works and its token can be loaded.
    EXPECT_THROW(store.load(), DecodeError);
    EXPECT_EQ(count(items(), "attribute.account = A"), 1);
    store.save({"B", "b"});
    EXPECT_EQ(store.load(), (StoredToken{"B", "b"}));
}

TEST_F(KeyringTest, OperationsFromManyThreadsRunOneAtATime) {
    KeychainTokenStore store(kService, QUrl("https://api.example.org/api/v1"));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&store, i] {
            // Four threads with three rounds make twelve saves under four account names.
            // Overlapping saves could leave several items; which user's item remains is left open.
            for (int round = 0; round < 3; ++round) {
                store.save({"user" + std::to_string(i), "t"});
                store.load();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count(items(), "attribute.service"), 1);
}

// A keyring that does not answer (waiting for its user, or hung) holds up neither the program's
// quit nor the store's end.
TEST_F(KeyringTest, AKeyringThatDoesNotAnswerHoldsUpNeitherTheStopNorTheStoresEnd) {
    auto store = std::make_unique<KeychainTokenStore>(kService, QUrl("https://api.example.org/api/v1"));
    store->save({"A", "token-a"});
    const auto keyring = static_cast<pid_t>(runningKeyring().processId());
    ASSERT_EQ(::kill(keyring, SIGSTOP), 0);
    // A future from std::async blocks in its destructor until the call returns. The guard below is
    // declared later and so destroyed first, which wakes the keyring before that wait even when an
    // assertion ends the test early.
    auto load = std::async(std::launch::async, [&store] { return store->load(); });
    // The keyring answers again, and the kit works again, however the test ends.
    struct Resume {
        pid_t keyring;
        ~Resume() {
            ::kill(keyring, SIGCONT);
            // A stop stays in force until it is taken back, so later tests in this process would
            // otherwise find the kit stopped.
            resumeKitWork();
        }
    } resume{keyring};
    EXPECT_EQ(load.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the keyring holds it";

    QElapsedTimer clock;
    clock.start();
    stopKitWork(std::chrono::milliseconds(5000));
    // Checked before get(), which would block for as long as the load does.
    ASSERT_EQ(load.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    try {
        load.get();
        ADD_FAILURE() << "the load ended without the keyring";
    } catch (const BrindleError& error) {
        EXPECT_EQ(error.errorDescription(), "The keyring did not answer before Wharfside quit.");
    }
    // The clock is still running, so the store's destruction counts towards the three seconds too.
    // The keyring is still suspended at this point.
    store.reset();
    EXPECT_LT(clock.elapsed(), 3000);
}

}  // namespace
}  // namespace wharfside::kit
