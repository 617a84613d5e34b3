/*
 * Exercises UserDefaults, a key-value store kept in a JSON file, through real files in temporary
 * folders. The usual path is to change values through one instance and read them back through a
 * second on the same path, so the answer comes from the file and not from memory. Where the first
 * instance stays alive while a test looks at the files themselves, flush() comes first, and
 * elsewhere a closing brace ends the writer before the check. Other tests place a file by hand and
 * watch how loading treats it. The last groups cover large data kept in side files, a writer
 * killed during its work, and the folder the files live in.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::entryNames;
using wharfside::testing::readText;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

class UserDefaultsTest : public ::testing::Test {
  protected:
    // Must stay declared before `file`, whose initializer uses it: members are initialized in
    // declaration order.
    TempFolder temp;
    // Only a path. Nothing exists there until a test or a UserDefaults writes it, so a test starts
    // with no settings file.
    const std::filesystem::path file = temp / "defaults.json";
};

// What each typed getter gives for one key.
struct Reading {
    std::optional<bool> boolean = std::nullopt;
    std::optional<std::int64_t> integer = std::nullopt;
    std::optional<double> number = std::nullopt;
    std::optional<std::string> text = std::nullopt;
    std::optional<Bytes> data = std::nullopt;
    std::optional<Date> date = std::nullopt;

    // Asks all six getters for the same key, so comparing two Readings also catches a getter that
    // answers for a kind not its own. The values are given by position and must follow the order
    // of the fields above.
    static Reading of(const UserDefaults& defaults, const std::string& key) {
        return {defaults.boolValue(key), defaults.integer(key), defaults.doubleValue(key),
                defaults.string(key),    defaults.data(key),    defaults.date(key)};
    }
    friend bool operator==(const Reading&, const Reading&) = default;
};

// GoogleTest finds this through the namespace of Reading and prints it when a comparison fails. A
// dash marks a getter that gave nothing; a bool shows as 1 or 0. Data shows only its length, so
// two different blobs of one size look alike in the message.
std::ostream& operator<<(std::ostream& out, const Reading& r) {
    out << "bool=" << (r.boolean ? std::to_string(*r.boolean) : "-");
    out << " int=" << (r.integer ? std::to_string(*r.integer) : "-");
    out << " double=" << (r.number ? std::to_string(*r.number) : "-");
    out << " string=" << (r.text ? *r.text : "-");
    out << " data=" << (r.data ? std::to_string(r.data->size()) + " bytes" : "-");
    out << " date=" << (r.date ? std::to_string(r.date->secondsSinceReferenceDate) : "-");
    return out;
}

TEST_F(UserDefaultsTest, GettersAnswerOnlyForTheirOwnKind) {
    {
        // The inner block destroys this instance before the file is opened again below.
        UserDefaults defaults(file);
        defaults.set("flag", true);
        defaults.set("count", 7);
        // A double with a whole value reads back as an integer too (45.0 gives 45 and 45.0), while
        // 1.5 below answers only as a double.
        defaults.set("whole", 45.0);
        defaults.set("ratio", 1.5);
        defaults.set("name", "Dock");
        defaults.setData("blob", Bytes{0, 1, 2});
        defaults.setDate("when", Date{736250400.5});
        defaults.setObject("list", Json::array({1, 2}));
        // From here on the objects resemble the stored forms of data and dates without matching
        // them: a number where base64 text belongs, base64 of six characters without padding, a
        // date with a second member, and a date given as text. Each must stay a plain object that
        // no typed getter accepts.
        defaults.setObject("lookalikeData", Json{{"$data", 5}});
        defaults.setObject("badBase64", Json{{"$data", "Zm9vYg"}});
        defaults.setObject("lookalikeDate", Json{{"$date", 1}, {"x", 2}});
        defaults.setObject("textDate", Json{{"$date", "2024-05-01T10:00:00Z"}});
    }
    struct Case {
        const char* key;
        Reading expected;
    };
    // Fields left out of an entry are empty, so each row also states which getters must give
    // nothing. An empty {} means that none may answer. Designated initializers have to keep the
    // order of Reading's fields.
    const Case cases[] = {
        {"flag", {.boolean = true}},
        {"count", {.integer = 7, .number = 7.0}},
        {"whole", {.integer = 45, .number = 45.0}},
        {"ratio", {.number = 1.5}},
        {"name", {.text = "Dock"}},
        {"blob", {.data = Bytes{0, 1, 2}}},
        {"when", {.date = Date{736250400.5}}},
        {"list", {}},
        {"lookalikeData", {}},
        {"badBase64", {}},
        {"lookalikeDate", {}},
        {"textDate", {}},
        {"missing", {}},
    };
    UserDefaults reopened(file);
    for (const auto& c : cases) EXPECT_EQ(Reading::of(reopened, c.key), c.expected) << c.key;

    // What the typed getters refuse is still stored and comes back unchanged through object().
    EXPECT_EQ(reopened.object("list"), Json::array({1, 2}));
    EXPECT_EQ(reopened.object("lookalikeData"), (Json{{"$data", 5}}));
    EXPECT_FALSE(reopened.object("missing").has_value());
    EXPECT_FALSE(reopened.contains("missing"));
    EXPECT_TRUE(reopened.contains("list"));
}

TEST_F(UserDefaultsTest, ValuesPersistInAPrivateJsonFile) {
    {
        UserDefaults defaults(file);
        defaults.set("name", "a/b");
        defaults.set("count", 7);
        defaults.set("stale", false);
        defaults.setData("blob", Bytes{0, 1, 2});
        defaults.setDate("when", Date{736250400.5});
        // Sets `count` a second time, so the file must hold 8 and no trace of the 7.
        defaults.set("count", 8);
        defaults.remove("stale");
    }
    // Comparing parsed values keeps the test independent of the file's spacing and line breaks.
    const Json stored = nlohmann::json::parse(readText(file));
    EXPECT_EQ(
        stored,
        Json::parse(R"({"blob":{"$data":"AAEC"},"count":8,"name":"a/b","when":{"$date":736250400.5}})"));
    EXPECT_EQ(testing::permissionBits(file), 0600u);
    // The settings file must be alone in the folder: no temporary file may remain from writing it.
    EXPECT_EQ(entryNames(temp.path()), std::vector<std::string>{"defaults.json"});

    const UserDefaults reopened(file);
    // The keys are expected in alphabetical order, not in the order they were set (name, count,
    // blob, when).
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"blob", "count", "name", "when"}));
    EXPECT_EQ(reopened.integer("count"), 8);
    EXPECT_FALSE(reopened.contains("stale"));
}

TEST_F(UserDefaultsTest, DataAndDatesReadBackExactly) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    // The empty blob must come back as data that is present with no bytes, not as a missing value.
    // The blob `all` holds each byte value once, zero included.
    const std::vector<Bytes> blobs = {{}, {0}, all};
    // The values cover zero, negative times, and fractions with no exact binary form. They are
    // compared with plain equality below, so the number written to JSON needs enough digits to
    // give the same double again.
    const std::vector<Date> dates = {Date{0},         Date{-978307200.25},        Date{736250400.123456},
                                     Date{1e9 + 0.1}, Date::fromUnixSeconds(1.5), Date{-63113904000}};
    {
        UserDefaults defaults(file);
        for (std::size_t i = 0; i < blobs.size(); ++i) defaults.setData("blob" + std::to_string(i), blobs[i]);
        for (std::size_t i = 0; i < dates.size(); ++i) defaults.setDate("date" + std::to_string(i), dates[i]);
    }
    const UserDefaults reopened(file);
    for (std::size_t i = 0; i < blobs.size(); ++i)
        EXPECT_EQ(reopened.data("blob" + std::to_string(i)), blobs[i]) << i;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const auto date = reopened.date("date" + std::to_string(i));
        ASSERT_TRUE(date.has_value()) << i;
        EXPECT_EQ(date->secondsSinceReferenceDate, dates[i].secondsSinceReferenceDate) << i;
    }
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideAndTheSettingsStartEmpty) {
    // Covers a text cut short, an empty file, valid JSON whose top level is no object (an array, a
    // string, null), and arrays nested 1000 deep.
    const std::string contents[] = {
        "{\"truncated\": ", "", "[1, 2]", "\"text\"", "null", std::string(1000, '[') + std::string(1000, ']'),
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content.substr(0, 20));
        TempFolder folder;
        const auto path = folder / "defaults.json";
        writeText(path, content);

        // Has to exist before the UserDefaults is constructed, because the file is loaded, and the
        // error logged, in the constructor.
        LogCapture log;
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.keys().empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        const auto names = entryNames(folder.path());
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for the prefix. What
        // follows the prefix is left open.
        EXPECT_EQ(names[0].rfind("defaults.json.corrupt-", 0), 0u) << names[0];
        EXPECT_EQ(readText(folder.path() / names[0]), content);

        bool logged = false;
        for (const auto& record : log.records())
            logged = logged || (record.level == LogLevel::error && record.category == "UserDefaults" &&
                                record.subsystem == "com.wharfSide");
        EXPECT_TRUE(logged);

        // A new file takes the original name, and writing it must leave the kept one as it was.
        defaults.set("fresh", true);
        EXPECT_EQ(UserDefaults(path).boolValue("fresh"), true);
        EXPECT_EQ(readText(folder.path() / names[0]), content);
    }
}

// A file written by hand before the first start, as a user restoring a backup writes it: every value
// is read, also after an editor's byte order mark, and a change keeps the others.
TEST_F(UserDefaultsTest, AFileWrittenByHandIsReadWhole) {
    const std::string body = R"({
  "WharfsideMCPEnabled": true,
  "faviconServiceBaseURL": "https://icons.example.org",
  "showManagementWindowOnLaunch": false,
  "previewWidth": 320,
  "excludedAppNames": ["Foo"]
})";
    // The second pass puts the three bytes of the UTF-8 byte order mark before the same text.
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(prefix.empty() ? "plain" : "with a byte order mark");
        TempFolder folder;
        const auto path = folder / "defaults.json";
        writeText(path, prefix + body + "\n");
        {
            UserDefaults defaults(path);
            EXPECT_EQ(defaults.keys().size(), 5u);
            EXPECT_EQ(defaults.boolValue("WharfsideMCPEnabled"), true);
            EXPECT_EQ(defaults.string("faviconServiceBaseURL"), "https://icons.example.org");
            // Adds a sixth key to the five in the file. The reopened instance must then find all
            // six, which shows that the write carried over values this instance was never asked
            // for, such as `excludedAppNames`.
            defaults.set("hasSeenV4Onboarding", true);
        }
        EXPECT_EQ(entryNames(folder.path()), std::vector<std::string>{"defaults.json"});
        const UserDefaults reopened(path);
        EXPECT_EQ(reopened.keys().size(), 6u);
        EXPECT_EQ(reopened.boolValue("showManagementWindowOnLaunch"), false);
        EXPECT_EQ(reopened.object("excludedAppNames"), Json::array({"Foo"}));
    }
}

TEST_F(UserDefaultsTest, EachUnreadableFileIsKeptSeparately) {
    writeText(file, "first{");
    // The braces matter: `UserDefaults(file);` would declare a variable named `file` instead of
    // opening the path. The temporary loads the file, moves it aside and is gone at the end of the
    // statement.
    UserDefaults{file};
    writeText(file, "second{");
    UserDefaults{file};
    std::vector<std::string> kept;
    for (const auto& name : entryNames(temp.path())) {
        EXPECT_EQ(name.rfind("defaults.json.corrupt-", 0), 0u) << name;
        kept.push_back(readText(temp / name));
    }
    // The test relies on nothing in the names after the prefix, so the contents are sorted before
    // they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first{", "second{"}));
}

// The program tells the user of settings it put aside; a file that reads, or none, is no failure.
TEST_F(UserDefaultsTest, AnUnreadableFileIsReportedWithWhereItWasKept) {
    EXPECT_FALSE(UserDefaults(file).loadFailure()) << "no file yet";
    writeText(file, R"({"previewWidth": 320})");
    EXPECT_FALSE(UserDefaults(file).loadFailure());
    // The doubled comma is the only difference from the valid text above, and it makes the whole
    // file unreadable: `previewWidth` is not salvaged from it.
    writeText(file, R"({"previewWidth": 320,,})");
    const UserDefaults defaults(file);
    const auto failure = defaults.loadFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->file, file);
    ASSERT_TRUE(failure->keptAs);
    EXPECT_EQ(readText(*failure->keptAs), R"({"previewWidth": 320,,})");
    EXPECT_NE(failure->reason.find("not valid JSON"), std::string::npos) << failure->reason;
    EXPECT_FALSE(defaults.contains("previewWidth"));
}

// A settings file far larger than settings can be (1 GiB, sparse) is refused by its size, unread:
// kept aside whole, and the settings start empty at once.
TEST_F(UserDefaultsTest, AFileFarLargerThanSettingsCanBeIsKeptAsideUnread) {
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file.string()); }
    // resize_file works only on a file that exists, hence the empty one made just before. Growing
    // it this way writes no data.
    std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    QElapsedTimer clock;
    clock.start();
    const UserDefaults defaults(file);
    // A generous limit in milliseconds for an open that looks only at the size.
    EXPECT_LT(clock.elapsed(), 1000) << "nothing of it was read";
    const auto failure = defaults.loadFailure();
    ASSERT_TRUE(failure && failure->keptAs);
    // Only the size is compared; reading a gibibyte back would be slow.
    EXPECT_EQ(std::filesystem::file_size(*failure->keptAs), std::uintmax_t{1} << 30);
    EXPECT_NE(failure->reason.find("it is too large"), std::string::npos) << failure->reason;
    EXPECT_TRUE(defaults.keys().empty());
}

// Another process's file read again while it writes it in place (emptied, then half written): the
// reader keeps what it read and leaves the file, which is the writer's, where it is.
TEST_F(UserDefaultsTest, AFileCaughtHalfWrittenIsReadAgainLaterAndNeverMoved) {
    writeText(file, R"({"persistent-apps": [1]})");
    // This first load succeeds, so the instance holds good values to fall back on. A constructor
    // that meets the same broken text moves the file aside, as the tests above show; synchronize()
    // must not.
    UserDefaults reader(file);
    for (const std::string& half : {std::string(), std::string(R"({"persistent-apps": [1, )")}) {
        writeText(file, half);
        reader.synchronize();
        EXPECT_EQ(reader.object("persistent-apps"), Json::array({1})) << half;
        EXPECT_EQ(entryNames(temp.path()), std::vector<std::string>{"defaults.json"}) << half;
    }
    // The interrupted reads do not count as a load failure, and the next complete file is taken as
    // usual.
    EXPECT_FALSE(reader.loadFailure());
    writeText(file, R"({"persistent-apps": [2]})");
    reader.synchronize();
    EXPECT_EQ(reader.object("persistent-apps"), Json::array({2}));
}

TEST_F(UserDefaultsTest, NumbersThatAreNotFiniteAreRefused) {
    UserDefaults defaults(file);
    defaults.set("ratio", 2.5);
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        // A refused value changes nothing: `ratio` keeps its earlier 2.5, and `other`, which had
        // no value, is not created.
        defaults.set("ratio", value);
        defaults.set("other", value);
        EXPECT_EQ(defaults.doubleValue("ratio"), 2.5);
        EXPECT_FALSE(defaults.contains("other"));
    }
    // An ordinary write after the refusals must still reach the file.
    defaults.set("after", 1);
    const UserDefaults reopened(file);
    EXPECT_EQ(reopened.doubleValue("ratio"), 2.5);
    EXPECT_EQ(reopened.integer("after"), 1);
    EXPECT_FALSE(reopened.contains("other"));
}

// Text that is not UTF-8 has no JSON form; storing it would make the whole file unreadable later.
TEST_F(UserDefaultsTest, TextThatIsNotUtf8IsRefusedAndTheFileStaysReadable) {
    UserDefaults defaults(file);
    defaults.set("kept", "value");
    // The byte E9 opens a multi-byte sequence in UTF-8, and the text ends before the bytes that
    // must follow it.
    defaults.set("name", std::string("caf\xE9"));
    // One bad string refuses the whole array, although "ok" beside it is valid.
    defaults.setObject("names", Json::array({"ok", std::string("\xFF\xFE")}));
    defaults.set("after", "later");
    const UserDefaults reopened(file);
    EXPECT_EQ(reopened.string("kept"), "value");
    EXPECT_EQ(reopened.string("after"), "later");
    EXPECT_FALSE(reopened.contains("name"));
    EXPECT_FALSE(reopened.contains("names"));
    // C3 A9 is the UTF-8 form of an accented e, so text outside ASCII is accepted when it is well
    // formed.
    defaults.set("accented", "caf\xC3\xA9");
    EXPECT_EQ(UserDefaults(file).string("accented"), "caf\xC3\xA9");
}

TEST(UserDefaultsNonFinite, NumberInsideAnObjectOrDateDoesNotStopLaterWrites) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each entry hides a non-finite number in a different place: directly in an array, two objects
    // deep, and in a date. The lambdas refer to `nan` and `inf` above and so must run within this
    // test.
    const std::vector<std::pair<const char*, std::function<void(UserDefaults&)>>> poisons = {
        {"object",
         [&](UserDefaults& d) {
             d.setObject("list", Json::array({1.0, nan}));
         }},
        {"nested object",
         [&](UserDefaults& d) {
             d.setObject("frame", Json{{"size", Json{{"width", -inf}}}});
         }},
        {"date", [&](UserDefaults& d) { d.setDate("when", Date{inf}); }},
    };
    for (const auto& [name, poison] : poisons) {
        TempFolder temp;
        UserDefaults defaults(temp / "defaults.json");
        defaults.set("before", 1);
        poison(defaults);
        defaults.set("after", 2);
        const UserDefaults reopened(temp / "defaults.json");
        // Only the later write is checked; whether the poisoned value itself is dropped is not
        // settled here.
        EXPECT_EQ(reopened.integer("after"), 2) << name;
    }
}

TEST_F(UserDefaultsTest, IntegersBeyondTheSignedRangeAreNotWrapped) {
    // The first number is 2^64 - 1, which a plain cast to a signed 64-bit integer turns into -1.
    // The second is 2^63, one more than the largest signed value, and would turn into the smallest
    // one.
    writeText(file, R"({"huge": 18446744073709551615, "justOver": 9223372036854775808})");
    const UserDefaults defaults(file);
    EXPECT_EQ(defaults.integer("huge"), std::nullopt);
    EXPECT_EQ(defaults.integer("justOver"), std::nullopt);
}

TEST_F(UserDefaultsTest, SynchronizeTakesAnotherInstancesChanges) {
    UserDefaults first(file);
    UserDefaults second(file);
    first.set("edge", "left");
    first.set("size", 64);
    // An instance answers from what it last read, so a change by another one stays unseen until
    // synchronize().
    EXPECT_FALSE(second.contains("edge"));
    second.synchronize();
    EXPECT_EQ(second.string("edge"), "left");

    // Now the other way round: a removal and a new key made by `second` have to reach `first`,
    // while `size`, which `second` only read, survives its writes.
    second.remove("edge");
    second.set("magnify", true);
    first.synchronize();
    EXPECT_FALSE(first.contains("edge"));
    EXPECT_EQ(first.boolValue("magnify"), true);
    EXPECT_EQ(first.integer("size"), 64);
}

TEST_F(UserDefaultsTest, ReadingNeverCreatesTheFileAndWritingCreatesItsFolder) {
    const auto nested = temp / "config" / "Wharfside" / "defaults.json";
    UserDefaults defaults(nested);
    EXPECT_FALSE(defaults.contains("x"));
    EXPECT_FALSE(defaults.string("x").has_value());
    // Removing a key that was never there is no change and must not create a file or folder.
    defaults.remove("x");
    defaults.synchronize();
    EXPECT_FALSE(std::filesystem::exists(temp / "config"));

    // The first real change creates both missing folders along with the file.
    defaults.set("x", "y");
    EXPECT_EQ(UserDefaults(nested).string("x"), "y");
}

TEST_F(UserDefaultsTest, ThreadsSettingKeysLoseNone) {
    UserDefaults defaults(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Four threads set ten distinct keys each, 40 in all. `t` is captured by value since
            // the loop goes on changing it while the threads run; `defaults` is shared by
            // reference.
            for (int i = 0; i < 10; ++i) defaults.set("t" + std::to_string(t) + "-" + std::to_string(i), i);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(UserDefaults(file).keys().size(), 40u);
}

// A file the user cannot open is not "missing": replacing it would lose the settings in it.
TEST_F(UserDefaultsTest, FileThatCannotBeOpenedIsNotOverwritten) {
    const auto folder = temp / "config";
    std::filesystem::create_directory(folder);
    const auto path = folder / "defaults.json";
    writeText(path, R"({"size": 64})");
    ::chmod(temp.path().c_str(), 0711);
    // The folder is handed over as well as the file, so the ordinary user may rename and create
    // entries in it. Only the file itself is closed to that user, by the mode 0 set next.
    testing::handToUnprivilegedUser(folder);
    testing::handToUnprivilegedUser(path);
    ::chmod(path.c_str(), 0);

    // The instance is local to the lambda, so its destructor runs before the check returns. That
    // order counts when the tests run as root: the check then runs in a child that leaves through
    // _exit, which destroys nothing. The lambda returns true in any case, since the verdict comes
    // from the files left in the folder.
    const auto outcome = testing::runWithoutRoot(folder, [&] {
        UserDefaults defaults(path);
        defaults.set("magnify", true);
        return true;
    });
    ::chmod(path.c_str(), 0600);
    if (outcome == testing::ChildOutcome::unavailable) GTEST_SKIP() << "cannot run as an ordinary user here";
    ASSERT_EQ(outcome, testing::ChildOutcome::passed);

    // The old settings may stay under their name or be kept under another; finding them in any
    // entry is enough.
    bool kept = false;
    for (const auto& name : entryNames(folder)) {
        ::chmod((folder / name).c_str(), 0600);
        kept = kept || readText(folder / name) == R"({"size": 64})";
    }
    EXPECT_TRUE(kept) << "the original settings are gone";
}

// Large data: a side file beside the settings file

// A fresh inode means the file was written again (every write replaces the file).
ino_t inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    // Gives 0 when the path cannot be examined, for example when it does not exist.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Makes repeatable bytes: seed 1 gives 1, 132, 7 (2 * 131 + 1 = 263, less 256). As 131 is odd, 256
// neighbouring bytes all differ, and two seeds from 0 to 255 differ at every position.
Bytes patterned(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + seed) & 0xFF);
    return bytes;
}

TEST_F(UserDefaultsTest, LargeDataLivesInASideFileThatOnlyItsOwnChangesWrite) {
    const auto key = std::string("com.wharfSide.emergencyDockState.v1");
    // The name is the settings file's name, a dot, the key and ".data". The dots in the key are
    // kept as they are.
    const auto side = temp / "defaults.json.com.wharfSide.emergencyDockState.v1.data";
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.sideFile(key), side);
    // Exactly the threshold already goes to a side file; one byte less stays inline, as the next
    // test shows.
    const auto large = patterned(UserDefaults::kSideFileThreshold, 1);
    defaults.setData(key, large);
    // Writing happens on another thread and this instance lives on, so each look at the files has
    // to wait for flush().
    defaults.flush();
    EXPECT_EQ(readText(side), stringFromBytes(large));
    EXPECT_EQ(testing::permissionBits(side), 0600u);
    EXPECT_EQ(Json::parse(readText(file)), (Json{{key, {{"$dataFile", side.filename().string()}}}}));

    // Another setting rewrites only the small settings file.
    const auto sideInode = inodeOf(side);
    defaults.set("size", 64);
    defaults.flush();
    EXPECT_EQ(inodeOf(side), sideInode);
    // The limit is far below the base64 text of the data, so the data cannot be inline as well.
    EXPECT_LT(std::filesystem::file_size(file), 200u);

    // The same bytes again write nothing at all.
    const auto settingsInode = inodeOf(file);
    defaults.setData(key, large);
    defaults.flush();
    EXPECT_EQ(inodeOf(side), sideInode);
    EXPECT_EQ(inodeOf(file), settingsInode);

    // Other bytes replace the side file, and the settings that name it stay as they are.
    const auto other = patterned(UserDefaults::kSideFileThreshold + 5, 2);
    // The side file keeps its name when its bytes change, so the entry that points to it needs no
    // new write.
    defaults.setData(key, other);
    defaults.flush();
    EXPECT_NE(inodeOf(side), sideInode);
    EXPECT_EQ(inodeOf(file), settingsInode);

    const UserDefaults reopened(file);
    EXPECT_EQ(reopened.data(key), other);
    EXPECT_TRUE(reopened.contains(key));
    // object() hides where the data is kept: it gives the inline base64 form even for data from a
    // side file.
    EXPECT_EQ(reopened.object(key), (Json{{"$data", base64Encode(other)}}));
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{key, "size"}));
}

TEST_F(UserDefaultsTest, SideFileGoesWhenItsValueShrinksChangesKindOrIsRemoved) {
    const auto small = patterned(UserDefaults::kSideFileThreshold - 1, 3);
    const std::vector<std::pair<const char*, std::function<void(UserDefaults&)>>> replacements = {
        {"smaller data", [&](UserDefaults& d) { d.setData("blob", small); }},
        {"text", [](UserDefaults& d) { d.set("blob", "text"); }},
        {"removed", [](UserDefaults& d) { d.remove("blob"); }},
    };
    for (const auto& [name, replace] : replacements) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const auto path = folder / "defaults.json";
        UserDefaults defaults(path);
        defaults.setData("blob", patterned(UserDefaults::kSideFileThreshold, 4));
        // Checked without a flush: the side file has to be in place when setData returns.
        ASSERT_TRUE(std::filesystem::exists(*defaults.sideFile("blob")));
        replace(defaults);
        defaults.flush();
        EXPECT_EQ(entryNames(folder.path()), std::vector<std::string>{"defaults.json"});
        const UserDefaults reopened(path);
        // The name is turned into a std::string so that the text is compared and not two pointers.
        // Only the smaller data may be read back as data; text and a removed key give nothing.
        EXPECT_EQ(reopened.data("blob"),
                  std::string(name) == "smaller data" ? std::optional(small) : std::nullopt);
    }
}

// Settings reach their file on the writer's thread: a quick series of changes still ends as the last
// one, and a side file given up by one change and needed again by the next is not lost on the way.
TEST_F(UserDefaultsTest, QuickChangesEndAsTheLastOneWithTheSideFilesItNames) {
    const auto large = patterned(UserDefaults::kSideFileThreshold, 6);
    const auto larger = patterned(UserDefaults::kSideFileThreshold + 9, 7);
    // How the writer's thread falls in with these calls differs from run to run, so the series is
    // repeated, each time in a new folder.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TempFolder folder;
        const auto path = folder / "defaults.json";
        {
            UserDefaults defaults(path);
            defaults.setData("blob", large);
            // This change gives the side file up and the next one needs it again. A late removal
            // on behalf of this one would delete the file that the final settings name.
            defaults.set("blob", "inline for a moment");
            defaults.setData("blob", larger);
            for (int i = 0; i <= 50; ++i) defaults.set("count", i);
        }
        // No flush came before: the destructor at the end of the block has to finish the pending
        // writes.
        const UserDefaults reopened(path);
        EXPECT_EQ(reopened.data("blob"), larger);
        EXPECT_EQ(reopened.integer("count"), 50);
        EXPECT_EQ(entryNames(folder.path()),
                  (std::vector<std::string>{"defaults.json", "defaults.json.blob.data"}));
    }
}

// Keys with any characters get a file name of their own; one too long to name a file stays inline.
TEST_F(UserDefaultsTest, KeysThatCannotBeFileNamesAsTheyAre) {
    const auto large = patterned(UserDefaults::kSideFileThreshold, 5);
    // In turn: separators that would lead out of the folder, text that already looks escaped,
    // letters and a space outside the plain set, and 300 characters, more than the 255 bytes
    // common file systems allow for a name.
    const std::string keys[] = {"a/../b", "a%2Fb", "über key", std::string(300, 'k')};
    {
        UserDefaults defaults(file);
        for (const auto& key : keys) defaults.setData(key, large);
    }
    const auto names = entryNames(temp.path());
    // A percent sign is escaped itself, so the key `a%2Fb` becomes `a%252Fb` and cannot collide
    // with the name for `a/b`. There are three side files for four keys because the long one stays
    // in the settings file.
    EXPECT_EQ(names,
              (std::vector<std::string>{"defaults.json", "defaults.json.%C3%BCber%20key.data",
                                        "defaults.json.a%252Fb.data", "defaults.json.a%2F..%2Fb.data"}));
    const UserDefaults reopened(file);
    for (const auto& key : keys) EXPECT_EQ(reopened.data(key), large) << key;
}

// An entry names a side file only when it is the key's own: it cannot make the reader open another file.
TEST_F(UserDefaultsTest, AnEntryNamingAnotherFileIsNoData) {
    // Both files exist and can be read, so a refusal below can only come from the check of the
    // name.
    writeText(temp / "secret", "not settings");
    writeText(temp / "defaults.json.other.data", "other");
    // The four entries name an unrelated file, the side file of another key, the right file name
    // behind a parent path, and a number in place of a name.
    writeText(file, R"({"blob": {"$dataFile": "secret"}, "mine": {"$dataFile": "defaults.json.other.data"},
                        "up": {"$dataFile": "../defaults.json.up.data"}, "kind": {"$dataFile": 5}})");
    const UserDefaults defaults(file);
    for (const char* key : {"blob", "mine", "up", "kind"}) {
        EXPECT_FALSE(defaults.data(key).has_value()) << key;
        // The key still counts as present; only its data is refused.
        EXPECT_TRUE(defaults.contains(key)) << key;
    }
}

// Settings files of earlier versions hold large data inline; it is read as it is, and moved to its
// side file by the next write of any setting, without loss.
TEST_F(UserDefaultsTest, LargeInlineDataOfAnEarlierVersionIsReadAndMovedToItsSideFile) {
    // Three times the threshold, so it has to move out, while the 16 bytes of `small` have to stay
    // inline.
    const auto large = patterned(3 * UserDefaults::kSideFileThreshold, 6);
    const auto small = patterned(16, 7);
    const Json earlier = {{"copy", {{"$data", base64Encode(large)}}},
                          {"little", {{"$data", base64Encode(small)}}},
                          {"size", 64}};
    writeText(file, earlier.dump(2));
    {
        UserDefaults defaults(file);
        EXPECT_EQ(defaults.data("copy"), large);
        EXPECT_EQ(Json::parse(readText(file)), earlier) << "reading wrote the file";
        // The key set here has nothing to do with the data; any write saves the settings in the
        // new form.
        defaults.set("magnify", true);
    }
    const Json stored = Json::parse(readText(file));
    EXPECT_EQ(stored["copy"], (Json{{"$dataFile", "defaults.json.copy.data"}}));
    EXPECT_EQ(stored["little"], earlier["little"]);
    EXPECT_EQ(readText(temp / "defaults.json.copy.data"), stringFromBytes(large));

    const UserDefaults reopened(file);
    EXPECT_EQ(reopened.data("copy"), large);
    EXPECT_EQ(reopened.data("little"), small);
    EXPECT_EQ(reopened.integer("size"), 64);
    EXPECT_EQ(reopened.boolValue("magnify"), true);
}

// A writer killed at any moment leaves the copy whole: the earlier bytes or the new ones.
TEST_F(UserDefaultsTest, AWriterKilledMidWriteLeavesAWholeCopy) {
    // Both copies are 4 MiB, so the length cannot tell a mixture of the two from a whole copy; the
    // bytes must be compared.
    const auto first = patterned(4 << 20, 8);
    const auto second = patterned(4 << 20, 9);
    // The temporary is destroyed at the end of the statement, so a complete first copy is on disk
    // before any writer is started.
    UserDefaults(file).setData("copy", first);
    const auto side = *UserDefaults(file).sideFile("copy");
    // Different delays stop the writer at different points of its work.
    for (const int delayMs : {0, 2, 5, 11, 23}) {
        SCOPED_TRACE(delayMs);
        // The writer says when its first round is whole; a changed inode of the side file is no
        // sign of that, since a new copy can take the number the one before it freed.
        int wrote[2];
        ASSERT_EQ(::pipe(wrote), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(wrote[0]);
            // The child opens an instance of its own after the fork, because a fork carries only
            // the calling thread into the child and an instance from before would be without its
            // writer's thread.
            UserDefaults writer(file);
            for (int round = 0;; ++round) {
                // Even rounds write `second` and odd rounds `first`, so the bytes change each time
                // and a write is always due. The loop has no end; only the kill stops it.
                writer.setData("copy", round % 2 == 0 ? second : first);
                writer.set("round", round);
                if (round == 0) {
                    const char done = 1;
                    if (::write(wrote[1], &done, 1) != 1) ::_exit(1);
                    ::close(wrote[1]);
                }
            }
        }
        ::close(wrote[1]);
        // Let it finish a write first, then stop it wherever it is.
        pollfd ready{wrote[0], POLLIN, 0};
        // Waits up to 20 seconds for the byte. If the child dies before sending it, the pipe
        // closes and poll returns without POLLIN, which also counts as failure. For this the
        // parent must have closed its own write end first.
        const bool firstRoundDone = ::poll(&ready, 1, 20000) == 1 && (ready.revents & POLLIN);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(wrote[0]);
        // Asserted only after the child is killed and reaped, so that a failure here leaves no
        // writer running.
        ASSERT_TRUE(firstRoundDone) << "the writer never wrote";

        const UserDefaults reader(file);
        const auto copy = reader.data("copy");
        ASSERT_TRUE(copy.has_value());
        // Compared as a bool so that a failure prints the length and not megabytes of bytes.
        EXPECT_TRUE(*copy == first || *copy == second) << copy->size() << " bytes of neither";
    }
}

TEST(UserDefaultsLocation, StandardAndDomainFilesLiveInTheConfigFolder) {
    TempFolder temp;
    // Has to come before the variable is changed: the constructor records the value that the
    // destructor puts back.
    testing::EnvironmentGuard guard{"XDG_CONFIG_HOME"};
    testing::EnvironmentGuard::set("XDG_CONFIG_HOME", temp.path().string());
    EXPECT_EQ(UserDefaults::domainFile("org.example.companion"),
              temp / "Wharfside" / "org.example.companion.json");
    // standard() keeps the first folder it sees for the life of the process.
    const auto outcome = testing::runInChild([&] {
        // Run in a child so that the folder fixed by this first call ends with the child and does
        // not bind later tests in this process. The second half checks that repeated calls give
        // the same object.
        return UserDefaults::standard().file() == temp / "Wharfside" / "defaults.json" &&
               &UserDefaults::standard() == &UserDefaults::standard();
    });
    EXPECT_EQ(outcome, testing::ChildOutcome::passed);
}

}  // namespace
}  // namespace wharfside::platform
