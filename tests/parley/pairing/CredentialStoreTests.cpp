/*
 * Checks that CredentialStore keeps pairing records as one archive in one keyring item, and which
 * ParleyError it reports when it cannot. The store is driven against an in-memory keychain the
 * tests can lock, break or edit, then against one whose calls hang, and last against gnome-keyring
 * over the session bus. Records go in through save() and come back through load(), while the tests
 * look at the stored bytes separately, in the fake's items or with secret-tool. The keyring suites
 * share real state between tests, so they clear the service's items before each one.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "../../platform/ServiceTestSupport.h"
#include "../IntegrationTestSupport.h"
#include "../ParleyTestSupport.h"
#include "parley/pairing/CredentialStore.h"
#include "parley/pairing/IntegrationArchive.h"
#include "platform/JsonText.h"
#include "platform/linux/SecretServiceKeychainItems.h"
#include "platform/sim/SimKeychainItems.h"

namespace wharfside::parley {
namespace {

using namespace std::chrono_literals;
using testing::numberedRecord;
using testing::numberedRecords;
using testing::parleyFailureOf;
using Clock = std::chrono::steady_clock;

constexpr const char* kService = "corvane.wharfSide.parley.provider";
constexpr const char* kGroup = "local.com.corvane.wharfSide";

// Gives an identity that passes the store's check, since the group is a prefix, a dot and the
// identifier: "local" + "." + "com.corvane.wharfSide".
CredentialStore::Identity ownIdentity() {
    return {"com.corvane.wharfSide", kGroup};
}

// The address the store is expected to build from its service and resolved group. Tests use it to
// read or alter the item behind the store's back, so it must agree with kService and kGroup.
const platform::KeychainItemAddress kItem{kService, "paired-integration", kGroup};

// Sixteen valid records whose archive is exactly `size` bytes long (between about 3000 and 132000):
// scopes of 128 bytes, and one or two shorter ones that make up the rest. Each scope added to a list
// that has one adds its length and three bytes (two quotes, a comma).
std::vector<PairingRecord> recordsOfArchiveSize(std::size_t size) {
    // Size must be at least that of the starting archive, because the remainder below is unsigned.
    // The one-letter scope in each record means no list starts empty, so the rule of length plus
    // three bytes holds from the first scope added.
    std::vector<PairingRecord> records;
    for (int n = 1; n <= 16; ++n) records.push_back(numberedRecord(n, {"s"}));
    std::size_t total = IntegrationArchive::encode(records).size();
    int next = 0;
    // Puts one scope into the first record that still has room and keeps total in step without
    // encoding again. The total grows only while some record has room, so the size asked for must
    // fit in the sixteen records.
    const auto add = [&](std::size_t length) {
        for (auto& record : records)
            if (record.scopes.size() < PairingRecord::kMaximumScopes) {
                // The running number keeps scopes distinct, as a repeated one would not lengthen
                // the archive. Digits, dots and letters need no escaping in JSON, so one character
                // is one byte.
                auto scope = std::to_string(next++) + ".";
                scope.resize(length, 's');
                record.scopes.insert(scope);
                total += length + 3;
                return;
            }
    };
    while (total + 2 * 131 <= size) add(128);
    // The loop stops while fewer than 262 bytes are missing. Had it filled up to the last 131, it
    // could leave 1 to 3 bytes, which no scope can make up because even one character costs four.
    const std::size_t rest = size - total;
    if (rest > 131) {
        // Splits the rest over two scopes, taking off the six bytes of quotes and commas first.
        // With rest 200 both get 97 characters: 97 + 3 + 97 + 3 = 200. With rest 261 they get 127
        // and 128, so neither goes over 128.
        add((rest - 6) / 2);
        add(rest - 6 - (rest - 6) / 2);
    } else if (rest > 3) {
        add(rest - 3);
    }
    // Encoding again proves the arithmetic. An empty list tells the caller that the size was not
    // met, so callers assert on it before using the records.
    if (IntegrationArchive::encode(records).size() != size) return {};
    return records;
}

// GoogleTest builds a new fixture for each test, so the keychain starts empty. Stores made within
// one test share the keychain and the operations, which lets a second store see what the first one
// wrote.
class CredentialStoreTest : public ::testing::Test {
  protected:
    CredentialStore makeStore(CredentialStore::IdentitySource identity = ownIdentity,
                              std::string service = kService) {
        return CredentialStore(std::move(service), keychain, std::move(identity), operations);
    }

    std::shared_ptr<platform::SimKeychainItems> keychain = std::make_shared<platform::SimKeychainItems>();
    KeychainOperations operations;
};

TEST_F(CredentialStoreTest, theAccessGroupIsTheProgramsOwnApplicationIdentifier) {
    struct Case {
        const char* name;
        std::string service;
        CredentialStore::IdentitySource identity;
        std::optional<std::string> group;
    };
    // The returned function outlives this call, so it captures both strings by value.
    const auto with = [](std::string identifier, std::string application) -> CredentialStore::IdentitySource {
        return [=] { return CredentialStore::Identity{identifier, application}; };
    };
    // Marks the service's limit from both sides: 1024 bytes pass and one more fails. The group has
    // the same limit in the last two cases, where 1022 + 2 bytes pass and 1023 + 2 fail. Strings
    // with a NUL are built with an explicit length, as they would otherwise end at the NUL.
    const std::string longest(1024, 's');
    const Case cases[] = {
        {"own identity", kService, ownIdentity, kGroup},
        {"a service of 1024 bytes", longest, ownIdentity, kGroup},
        {"a service of 1025 bytes", longest + "s", ownIdentity, std::nullopt},
        {"an empty service", "", ownIdentity, std::nullopt},
        {"a service with NUL", std::string("a\0b", 3), ownIdentity, std::nullopt},
        {"a service that is not UTF-8", "caf\xe9", ownIdentity, std::nullopt},
        {"no identity", kService, nullptr, std::nullopt},
        {"an identity that cannot be had", kService,
         []() -> CredentialStore::Identity { throw std::runtime_error("no"); }, std::nullopt},
        {"empty setting", kService, with("com.corvane.wharfSide", ""), std::nullopt},
        {"a wildcard", kService, with("com.corvane.wharfSide", "local.*"), std::nullopt},
        {"a wildcard team", kService, with("com.corvane.wharfSide", "*.com.corvane.wharfSide"), std::nullopt},
        {"another program", kService, with("com.corvane.wharfSide", "local.com.example.other"), std::nullopt},
        {"no team", kService, with("com.corvane.wharfSide", ".com.corvane.wharfSide"), std::nullopt},
        {"no dot", kService, with("com.corvane.wharfSide", "localcom.corvane.wharfSide"), std::nullopt},
        {"the identifier alone", kService, with("com.corvane.wharfSide", "com.corvane.wharfSide"),
         std::nullopt},
        {"no identifier", kService, with("", "local."), std::nullopt},
        {"with NUL", kService, with("x", std::string("a\0.x", 4)), std::nullopt},
        {"1024 bytes", kService, with("x", std::string(1022, 't') + ".x"), std::string(1022, 't') + ".x"},
        {"1025 bytes", kService, with("x", std::string(1023, 't') + ".x"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto store = makeStore(c.identity, c.service);
        std::string group;
        const auto failure = parleyFailureOf([&] { group = store.resolveAccessGroup(); });
        if (c.group) {
            EXPECT_EQ(failure, std::nullopt) << c.name;
            EXPECT_EQ(group, *c.group) << c.name;
        } else {
            EXPECT_EQ(failure, ParleyError::credentialConfiguration) << c.name;
        }
    }
    // Nothing reaches the keyring when the configuration is wrong.
    auto broken = makeStore(with("com.corvane.wharfSide", "local.*"));
    // Both calls must fail while resolving the group. The empty item map afterwards shows that the
    // save wrote nothing.
    EXPECT_EQ(parleyFailureOf([&] { broken.save(numberedRecords(1)); }),
              ParleyError::credentialConfiguration);
    EXPECT_EQ(parleyFailureOf([&] { broken.load(); }), ParleyError::credentialConfiguration);
    EXPECT_TRUE(keychain->items.empty());
}

// The byte count marks where the group ends. Without it, group "a:1" with service "b" and group
// "a" with service "1:b" would both give "a:1:b", and two different items would block each other.
// With it they begin with 3 and 1.
TEST_F(CredentialStoreTest, theOperationKeyCountsTheGroupsBytes) {
    EXPECT_EQ(CredentialStore::operationKey("T.a", "s"), "data-protection:3:T.a:s");
    EXPECT_NE(CredentialStore::operationKey("a:1", "b"), CredentialStore::operationKey("a", "1:b"));
}

TEST_F(CredentialStoreTest, keepsTheArchiveInOneItemOfTheServiceAccountAndGroup) {
    auto store = makeStore();
    // A missing item is an empty list, not an error, and deleting it succeeds too.
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
    store.delete_();

    store.save(numberedRecords(2));
    ASSERT_EQ(keychain->items.size(), 1u);
    // Asserted before the item is read, because operator[] on the map would create a missing entry
    // and hide the failure.
    ASSERT_TRUE(keychain->items.contains(kItem));
    EXPECT_EQ(parseJson(stringFromBytes(keychain->items[kItem]))["version"], 2);
    EXPECT_EQ(store.load(), numberedRecords(2));

    // Saving no records keeps the item, with an empty list in it. Only delete_() takes the item
    // away.
    store.save({});
    EXPECT_EQ(parseJson(stringFromBytes(keychain->items[kItem]))["records"], Json::array());
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
    store.delete_();
    EXPECT_TRUE(keychain->items.empty());
    // Finished calls must leave nothing registered, or later calls on the same item would be
    // refused as pending.
    EXPECT_TRUE(operations.inFlight().empty());

    // Another service is another item.
    store.save(numberedRecords(1));
    auto other = makeStore(ownIdentity, "corvane.wharfSide.other");
    EXPECT_EQ(other.load(), std::vector<PairingRecord>{});
}

TEST_F(CredentialStoreTest, archivesOverTheLimitAreNeitherWrittenNorRead) {
    auto store = makeStore();
    store.save(numberedRecords(1));
    const auto before = keychain->items[kItem];

    // One byte over the limit. The check that the list isn't empty matters, since saving an empty
    // list is valid and would test nothing about length.
    const auto tooLong = recordsOfArchiveSize(IntegrationArchive::kMaximumBytes + 1);
    ASSERT_FALSE(tooLong.empty());
    EXPECT_EQ(parleyFailureOf([&] { store.save(tooLong); }), ParleyError::credentialStorage);
    EXPECT_EQ(keychain->items[kItem], before);

    const auto longest = recordsOfArchiveSize(IntegrationArchive::kMaximumBytes);
    ASSERT_FALSE(longest.empty());
    store.save(longest);
    EXPECT_EQ(keychain->items[kItem].size(), IntegrationArchive::kMaximumBytes);
    EXPECT_EQ(store.load(), longest);

    // A trailing space is still valid JSON, so only the length, now one byte over the limit, can
    // make this load fail.
    keychain->items[kItem].push_back(' ');
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage);
}

TEST_F(CredentialStoreTest, dataThatIsNoArchiveFailsEveryLoadUntilSavedOver) {
    auto store = makeStore();
    // Loading twice shows that a failed load neither removes nor repairs the item: the second call
    // meets the same data and fails the same way.
    for (const std::string data : {"", "not json", R"({"version":1,"records":[]})"}) {
        keychain->items[kItem] = bytesFromString(data);
        EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage) << data;
        EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage) << data;
    }
    store.save(numberedRecords(1));
    EXPECT_EQ(store.load(), numberedRecords(1));
}

TEST_F(CredentialStoreTest, aLockedOrFailingKeyringIsReportedAsSuch) {
    auto store = makeStore();
    store.save(numberedRecords(1));
    // Locked has its own error so that callers can tell it from a storage failure. All three
    // operations must report it.
    keychain->locked = true;
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialLocked);
    EXPECT_EQ(parleyFailureOf([&] { store.save({}); }), ParleyError::credentialLocked);
    EXPECT_EQ(parleyFailureOf([&] { store.delete_(); }), ParleyError::credentialLocked);
    keychain->locked = false;
    keychain->failure = 1;
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage);
    EXPECT_EQ(parleyFailureOf([&] { store.save({}); }), ParleyError::credentialStorage);
    keychain->failure.reset();
    EXPECT_EQ(store.load(), numberedRecords(1)) << "a failed save left the item as it was";

    // Records that fail their check are refused before the keyring is asked.
    auto broken = numberedRecords(1);
    broken[0].scopes.clear();
    // Any keychain call would now end in credentialStorage, so getting invalidMessage proves that
    // the records are checked first.
    keychain->failure = 1;
    EXPECT_EQ(parleyFailureOf([&] { store.save(broken); }), ParleyError::invalidMessage);
}

// Keyring items whose calls wait until the test lets them go.
class HangingKeychain final : public platform::KeychainItems {
  public:
    std::optional<Bytes> read(const platform::KeychainItemAddress&) override {
        released_.wait();
        return std::nullopt;
    }
    bool update(const platform::KeychainItemAddress&, const Bytes&) override {
        released_.wait();
        return true;
    }
    void add(const platform::KeychainItemAddress&, const Bytes&) override { released_.wait(); }
    bool remove(const platform::KeychainItemAddress&) override {
        released_.wait();
        return false;
    }
    void release() { release_.set_value(); }

  private:
    std::promise<void> release_;
    // A shared future can be waited on by several calls and stays ready once set, so calls made
    // after the release return at once. It is initialised from release_, which therefore has to be
    // declared first. release() may be called only once, as a promise takes one value.
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST(CredentialStoreHang, aHungCallFailsAfterTenSecondsAndItsItemStaysTakenUntilItReturns) {
    KeychainOperations operations;
    auto keychain = std::make_shared<HangingKeychain>();
    CredentialStore store(kService, keychain, ownIdentity, operations);
    const auto started = Clock::now();
    // The caller gets its error after ten seconds although the keychain call is still blocked. The
    // upper bound of 13 seconds leaves room for a slow machine.
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialOperationPending);
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, 10s);
    EXPECT_LT(waited, 13s);

    // Every further call on the item is refused at once while the hung one runs.
    const auto refused = Clock::now();
    EXPECT_EQ(parleyFailureOf([&] { store.save({}); }), ParleyError::credentialOperationPending);
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialOperationPending);
    EXPECT_LT(Clock::now() - refused, 1s);

    keychain->release();
    // The released call ends on its own time, so the test polls until the item is free again.
    // Loading earlier could still be refused as pending. The load then gives an empty list because
    // the fake's read returns nothing.
    const auto deadline = Clock::now() + 5s;
    while (!operations.inFlight().empty() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
}

// Against gnome-keyring in "parley_pairing.keyring" (see CMakeLists.txt); checked from outside with
// secret-tool. The locked keyring is a suite of its own, since it cannot be opened again without
// asking.
class CredentialStoreOnKeyring : public testing::GnomeKeyringSuite {
  protected:
    void SetUp() override {
        GnomeKeyringSuite::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the keyring is touched. The clear names just the service and so
        // removes its items in every access group.
        if (IsSkipped() || HasFatalFailure()) return;
        secretTool({"clear", "service", kService});
    }

    static std::string secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        return testing::GnomeKeyring::secretTool(arguments, input);
    }
    static std::string lookup() {
        return secretTool({"lookup", "service", kService, "account", "paired-integration"});
    }
    static std::string items() { return secretTool({"search", "--all", "service", kService}); }

    CredentialStore store{kService, std::make_shared<platform::SecretServiceKeychainItems>(), ownIdentity};
};

// Watches the session bus for a question put to the user: a prompt's Prompt call.
class PromptWatch {
  public:
    // Must be listening before the calls under test are made, otherwise a prompt could go by
    // unseen and the test would pass wrongly.
    PromptWatch() {
        monitor_.setProcessChannelMode(QProcess::MergedChannels);
        monitor_.start("dbus-monitor",
                       {"--session", "type='method_call',interface='org.freedesktop.Secret.Prompt'"});
        monitor_.waitForStarted(5000);
        // It prints the bus's greeting once it listens.
        testing::spinUntil([this] {
            output_.append(monitor_.readAll());
            return output_.contains("NameAcquired");
        });
    }
    ~PromptWatch() {
        // Waits for the process to end, because a QProcess must not be destroyed while its program
        // runs.
        monitor_.terminate();
        monitor_.waitForFinished(2000);
    }
    // Everything seen so far, after a moment for late messages.
    std::string seen() {
        testing::spinFor(200);
        output_.append(monitor_.readAll());
        return output_.toStdString();
    }

  private:
    QProcess monitor_;
    QByteArray output_;
};

TEST_F(CredentialStoreOnKeyring, storesTheArchiveThatSecretToolReads) {
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
    // Two saves in a row, so that the counts of 1 below show the second replaced the first item's
    // content instead of adding an item.
    store.save(numberedRecords(1));
    store.save(numberedRecords(2));
    const auto printed = lookup();
    const Json archive = parseJson(printed);
    EXPECT_EQ(archive["version"], 2) << printed;
    EXPECT_EQ(archive["records"].size(), 2u);
    EXPECT_EQ(store.load(), numberedRecords(2));

    const auto listed = items();
    EXPECT_EQ(testing::GnomeKeyring::count(listed, "attribute.account = paired-integration"), 1) << listed;
    EXPECT_EQ(testing::GnomeKeyring::count(listed, std::string("attribute.accessGroup = ") + kGroup), 1)
        << listed;
    EXPECT_EQ(testing::GnomeKeyring::count(listed, std::string("label = ") + kService), 1) << listed;

    // Another access group is another item.
    CredentialStore other{
        kService, std::make_shared<platform::SecretServiceKeychainItems>(), [] {
            // Also a valid group for this identifier, as only the prefix differs, so the load
            // reaches the keyring and finds no item there.
            return CredentialStore::Identity{"com.corvane.wharfSide", "OTHER.com.corvane.wharfSide"};
        }};
    EXPECT_EQ(other.load(), std::vector<PairingRecord>{});

    // The second call finds nothing to delete and must still succeed.
    store.delete_();
    store.delete_();
    EXPECT_EQ(testing::GnomeKeyring::count(items(), "attribute.account"), 0);
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
}

TEST_F(CredentialStoreOnKeyring, anArchiveOverTheLimitLeavesTheItemUnchanged) {
    store.save(numberedRecords(1));
    const auto before = lookup();
    const auto tooLong = recordsOfArchiveSize(IntegrationArchive::kMaximumBytes + 1);
    ASSERT_FALSE(tooLong.empty());
    EXPECT_EQ(parleyFailureOf([&] { store.save(tooLong); }), ParleyError::credentialStorage);
    // Compared through secret-tool, so the stored text itself is shown to be unchanged, whatever
    // the store would report.
    EXPECT_EQ(lookup(), before);
    EXPECT_EQ(store.load(), numberedRecords(1));
}

TEST_F(CredentialStoreOnKeyring, textStoredByAnotherProgramFailsEveryLoad) {
    // Uses the same service, account and access group as the store, so the store finds this item
    // as its own.
    secretTool(
        {"store", "--label=x", "service", kService, "account", "paired-integration", "accessGroup", kGroup},
        "not an archive");
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage);
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage);
    // Saving writes over it rather than adding a second item.
    store.save(numberedRecords(1));
    EXPECT_EQ(store.load(), numberedRecords(1));
    EXPECT_EQ(testing::GnomeKeyring::count(items(), "attribute.account = paired-integration"), 1);
}

class CredentialStoreOnLockedKeyring : public CredentialStoreOnKeyring {};

TEST_F(CredentialStoreOnLockedKeyring, aLockedCollectionIsCredentialLockedWithoutAPrompt) {
    store.save(numberedRecords(1));
    // Has no item yet, so its save must add one, while the save on the fixture's store meets an
    // existing item. Both ways must report the lock.
    CredentialStore absent{"corvane.wharfSide.absent",
                           std::make_shared<platform::SecretServiceKeychainItems>(), ownIdentity};
    PromptWatch prompts;
    // Locking asks nobody.
    auto lock = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                               "org.freedesktop.Secret.Service", "Lock");
    // Lock takes an array of object paths, so the single collection is wrapped in a list.
    lock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    const auto locked = QDBusConnection::sessionBus().call(lock);
    ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString();

    const auto started = Clock::now();
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialLocked);
    EXPECT_EQ(parleyFailureOf([&] { store.save(numberedRecords(2)); }), ParleyError::credentialLocked);
    EXPECT_EQ(parleyFailureOf([&] { store.delete_(); }), ParleyError::credentialLocked);
    // Adding a new item would need the collection open as well.
    EXPECT_EQ(parleyFailureOf([&] { absent.save(numberedRecords(1)); }), ParleyError::credentialLocked);
    // Well under the ten seconds after which a hung call is given up, so a call that sat waiting
    // for an unlock would be noticed here.
    EXPECT_LT(Clock::now() - started, 5s);
    const auto seen = prompts.seen();
    // The monitor's greeting is in the text as well, so the test looks for the Prompt call itself
    // and not for empty output.
    EXPECT_EQ(seen.find("member=Prompt"), std::string::npos) << seen;
}

}  // namespace
}  // namespace wharfside::parley
