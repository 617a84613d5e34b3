/*
 * Runs the screen registry against simulated screens, a temporary defaults file, and a clock and
 * scheduler that move on request, so no test waits in real time. A test usually puts screens and
 * stored data in place, starts the registry, then reads back its labels, identity records, picker
 * rows and the bytes it saved. That order matters, because stored labels and records are loaded at
 * start-up. Counted change notifications and captured log lines show whether a call had an effect.
 * The tests go from coding and storage through registration and known screen rows to legacy
 * import, fingerprint matching and renaming.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "DisplaysTestSupport.h"
#include "displays/ScreenIdentityKeys.h"
#include "displays/ScreenRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {
namespace {

using platform::ScreenInfo;
using testing::makeEdid;
using testing::monitor;

// Dates count seconds from 2001-01-01: 23 years of 365 days plus the leap days of 2004, 2008,
// 2012, 2016 and 2020 make 8400 days, and 8400 × 86400 = 725760000.
constexpr double k2024 = 725760000;  // 2024-01-01T00:00:00Z

// A monitor with an EDID serial: "edid-v1:DEL-16384-ABC123", named "U2720Q".
ScreenInfo namedMonitor(const std::string& runtimeId = "2", const Rect& frame = {0, 0, 2560, 1440}) {
    // 0x4000 appears as 16384 in the fingerprint, and the text serial ABC123 ends it rather than
    // the number 7.
    return monitor(runtimeId, "DP-" + runtimeId, frame, makeEdid(0x4000, 7, "U2720Q", "ABC123"));
}

// A monitor with neither serial nor name: known by a heuristic fingerprint only, named
// "Display <id> (1920×1080)".
ScreenInfo anonymousMonitor(const std::string& runtimeId = "3", const Rect& frame = {2560, 0, 1920, 1080}) {
    // With 0 for the number and no name or serial text, the EDID holds nothing that singles out
    // this unit, so its fingerprint takes the form that starts with "heuristic-v3:".
    return monitor(runtimeId, "HDMI-" + runtimeId, frame, makeEdid(0x5000, 0));
}

// A laptop panel whose EDID is not read; the serial the system reports gives it its one key.
ScreenInfo builtInScreen() {
    ScreenInfo panel = monitor("1", "eDP-1", {0, 0, 1512, 982}, {}, true);
    // Set by hand because the EDID passed above is empty. Without it the panel would have no key
    // for fingerprintOf to return.
    panel.serial = "LAP1";
    return panel;
}

// Dereferences the optional unchecked, so it is meant for screens that have a fingerprint, as
// those from the three makers above do. A screen with neither EDID nor serial must not be passed.
std::string fingerprintOf(const ScreenInfo& screen) {
    return *edidFingerprint(screen);
}

// The registry on its own defaults file, screens, clock and scheduler; started when a test says.
struct RegistryWorld {
    RegistryWorld() {
        // Registered before a registry exists, so notifications posted during start-up are counted
        // too. The lambda holds this, which means a world has to stay at its address: do not copy
        // or move one.
        changed = platform::ObserverRegistration(
            notifications, notifications.addObserver(ScreenRegistry::kChangedNotification,
                                                     [this](const platform::Notification&) { ++changes; }));
    }

    ScreenRegistry& start() {
        // The old registry goes first; make_unique alone would build its successor while the old
        // one was still alive on the same defaults and scheduler. A second start() therefore acts
        // like a relaunch on the saved data, and a reference returned by the first one dangles.
        registry.reset();
        registry = std::make_unique<ScreenRegistry>(
            ScreenRegistry::Collaborators{screens, defaults, notifications, scheduler, clock});
        return *registry;
    }
    // Time passes for the registry's clock and its follow-up passes alike.
    void wait(double seconds) {
        // The clock moves first, so a pass that the scheduler then runs reads the time at the end
        // of the wait. In the other order it would stamp its observations with the time before the
        // wait.
        clock.advance(seconds);
        scheduler.advance(seconds);
    }
    // Reads the saved bytes and not the registry's memory, so a record found here has really been
    // written to the defaults. Without stored data the map is empty.
    std::map<std::string, ScreenIdentityRecord> storedRecords() const {
        const auto data = defaults.data(ScreenRegistry::kIdentityRegistryDefaultsKey);
        if (!data) return {};
        std::map<std::string, ScreenIdentityRecord> records;
        const auto document = JsonDocument::parse(std::string(data->begin(), data->end()));
        document.root().forEachMember([&](std::string_view key, JsonView value) {
            records.emplace(std::string(key), Coder<ScreenIdentityRecord>::decode(value, {}));
        });
        return records;
    }
    // Has an effect at the next start(), when the label registry is read, so tests call it
    // beforehand.
    void storeLabels(const Json& labels) { defaults.setObject(ScreenRegistry::kUserDefaultsKey, labels); }

    // The order of these members matters. The folder has to exist before the defaults file is
    // placed in it, and the registry, declared last, is destroyed first, while the screens,
    // defaults, notifications, scheduler and clock it was given still exist.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.json").toStdString()};
    platform::SimScreens screens;
    platform::NotificationCenter notifications;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{k2024}};
    int changes = 0;
    // Declared after the notification center, so the registration is destroyed before the center
    // it refers to.
    platform::ObserverRegistration changed;
    std::unique_ptr<ScreenRegistry> registry;
};

// The pointer leads into the rows passed in. With a temporary, as in
// rowWithId(registry.knownScreens(), id), it may be compared with nullptr in the same statement
// but not kept.
const KnownScreen* rowWithId(const std::vector<KnownScreen>& rows, const std::string& id) {
    for (const auto& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

TEST(ScreenIdentityRecordCoding, RoundTripsInTheRegistryFormWithDatesAsSecondsSince2001) {
    ScreenIdentityRecord record;
    record.id = "heuristic-v1:aa";
    record.canonicalFingerprint = "edid-v1:DEL-1-X";
    record.aliases = {"heuristic-v1:aa", "edid-v1:DEL-1-X"};
    record.baseFingerprint = "edid-v1:DEL-1-X";
    record.userLabel = "Left Monitor";
    record.systemLabels = {"Left Monitor", "Display 2 (2560×1440)"};
    DisplayTopologyAnchor topology;
    topology.serviceLocation = "DP-2";
    topology.frame = {0, 0, 2560, 1440};
    topology.visibleFrame = {0, 0, 2560, 1415};
    topology.capturedAt = Date{k2024};
    topology.confidence = TopologyAnchorConfidence::portID;
    // The anchor's frame starts at x 1512 and the topology's at 0, so the search for
    // [[1512,0],[2560,1440]] below can match the anchor's frame alone. The half second in the last
    // date makes the round trip cover fractions.
    record.instanceAnchors = {{"instance-v1:01",
                               topology,
                               "16-1-7",
                               "16-1-7",
                               "3",
                               {1512, 0, 2560, 1440},
                               {1512, 0, 2560, 1415},
                               Date{k2024 + 0.5}}};
    record.isUserConfirmed = true;
    record.registrationState = ScreenIdentityRecord::RegistrationState::registered;
    record.lastResolutionReason = "userConfirmedAlias";
    record.firstSeenAt = Date{k2024};
    record.lastSeenAt = Date{k2024 + 60};

    const std::string text = writeJson(encodeJson(record));
    EXPECT_EQ(decodeJsonText<ScreenIdentityRecord>(text), record);
    // The comma after the number is part of the check: a date written as 725760000.0 or in
    // exponent form would not match, so whole seconds have to come out as plain integers.
    EXPECT_NE(text.find("\"firstSeenAt\":725760000,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"capturedAt\":725760000,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"frame\":[[1512,0],[2560,1440]]"), std::string::npos) << text;

    // Optional keys are left out; a stored "pending" state is read.
    ScreenIdentityRecord bare;
    // Both keys get the same text and the optional fields stay unset, which must survive the round
    // trip as absent values, not as empty strings.
    bare.id = bare.canonicalFingerprint = "edid-v1:DEL-1-X";
    bare.registrationState = ScreenIdentityRecord::RegistrationState::pending;
    const std::string bareText = writeJson(encodeJson(bare));
    for (const char* key : {"baseFingerprint", "userLabel", "lastResolutionReason", "lastSeenAt"})
        EXPECT_EQ(bareText.find(key), std::string::npos) << key;
    EXPECT_EQ(decodeJsonText<ScreenIdentityRecord>(bareText), bare);
}

// Start-up alone does the saving: the test calls no register or save method before it compares the
// stored records with those in memory.
TEST(ScreenRegistryStore, StartUpRegistersConnectedScreensAndALaterStartReadsThemBack) {
    RegistryWorld world;
    world.screens.setScreens({builtInScreen(), namedMonitor()});
    auto& registry = world.start();
    const std::string monitorFp = fingerprintOf(namedMonitor());

    // The two labels have different sources: the monitor's is the name in its EDID, the panel's is
    // the fixed text given to a built-in screen.
    EXPECT_EQ(registry.registry().at(monitorFp), "U2720Q");
    EXPECT_EQ(registry.registry().at(fingerprintOf(builtInScreen())), "Built-in Display");
    const auto stored = world.storedRecords();
    EXPECT_EQ(stored, registry.identityRecords());
    const ScreenIdentityRecord& record = stored.at(monitorFp);
    EXPECT_EQ(record.registrationState, ScreenIdentityRecord::RegistrationState::registered);
    EXPECT_EQ(record.firstSeenAt, Date{k2024});
    ASSERT_FALSE(record.instanceAnchors.empty());
    EXPECT_EQ(record.instanceAnchors.back().frame, namedMonitor().frame);
    EXPECT_EQ(record.instanceAnchors.back().observedAt, Date{k2024});
    // A lower bound, since the test does not depend on how often start-up posts. Tests that need
    // an exact number read changes before a call and compare afterwards.
    EXPECT_GE(world.changes, 1);

    // Built directly and not through start(), which would destroy the first registry, so the two
    // can be compared side by side on the same defaults.
    ScreenRegistry again({world.screens, world.defaults, world.notifications, world.scheduler, world.clock});
    EXPECT_EQ(again.registry(), registry.registry());
    EXPECT_EQ(again.identityRecords().at(monitorFp).firstSeenAt, Date{k2024});
}

// A record that does not decode costs only itself, and the stored data it came in is kept aside
// before the start-up registration saves over it.
TEST(ScreenRegistryStore, UnreadableIdentityDataIsKeptAsideAndReadableRecordsSurvive) {
    const std::string good =
        R"({"id":"edid-v1:DEL-9-G","canonicalFingerprint":"edid-v1:DEL-9-G","aliases":["edid-v1:DEL-9-G"],)"
        R"("systemLabels":["Desk"],"instanceAnchors":[],"isUserConfirmed":true,"isBuiltIn":false,)"
        R"("isHiddenFromPicker":false,"registrationState":"registered","firstSeenAt":1})";
    // Fails to decode because isHiddenFromPicker is missing. The good record leaves out keys as
    // well, such as userLabel and lastSeenAt, but those are optional and this one is required.
    const std::string lacking =
        R"({"id":"edid-v1:DEL-9-B","canonicalFingerprint":"edid-v1:DEL-9-B","aliases":[],"systemLabels":[],)"
        R"("instanceAnchors":[],"isUserConfirmed":false,"isBuiltIn":false,"registrationState":"registered",)"
        R"("firstSeenAt":1})";
    struct Case {
        std::string data;
        std::vector<std::string> kept;
    };
    // Three grades of damage: one bad record beside a readable one, text that is not JSON, and
    // valid JSON whose root is an array instead of an object. Just the first leaves a record to
    // keep.
    const Case cases[] = {
        {R"({"edid-v1:DEL-9-G":)" + good + R"(,"edid-v1:DEL-9-B":)" + lacking + "}", {"edid-v1:DEL-9-G"}},
        {"not json at all", {}},
        {"[1, 2]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20));
        RegistryWorld world;
        world.screens.setScreens({namedMonitor()});
        world.defaults.setData(ScreenRegistry::kIdentityRegistryDefaultsKey, std::string_view(c.data));
        // Capture has to begin before start(), since the message is logged while the stored data
        // is being loaded.
        platform::LogCapture log;
        auto& registry = world.start();

        const auto aside = world.defaults.data(ScreenRegistry::kUnreadableIdentityRegistryDefaultsKey);
        ASSERT_TRUE(aside);
        // The copy must equal the input byte for byte, so in the first case it also contains the
        // record that could be read.
        EXPECT_EQ(std::string(aside->begin(), aside->end()), c.data);
        EXPECT_TRUE(log.mentions("[wharfSide] ScreenRegistry: "));
        for (const auto& key : c.kept) {
            EXPECT_TRUE(registry.identityRecords().count(key));
            EXPECT_TRUE(world.storedRecords().count(key));
        }
        EXPECT_FALSE(registry.identityRecords().count("edid-v1:DEL-9-B"));
        // Unreadable data does not stop start-up: the connected monitor is still registered and
        // saved under the usual key, in place of the data that was copied aside.
        EXPECT_TRUE(world.storedRecords().count(fingerprintOf(namedMonitor())));

        // The copy aside is not replaced by a later start that reads well.
        world.start();
        EXPECT_EQ(world.defaults.data(ScreenRegistry::kUnreadableIdentityRegistryDefaultsKey), aside);
    }
}

// A fingerprint given to upsertIdentityRecord is trimmed and looked up among the aliases before a
// new record is made, and the return value tells whether anything changed. Here
// "heuristic-v1:older" leads to the record stored under "heuristic-v1:old".
TEST(ScreenRegistryStore, UpsertFollowsAliasesKeepsTwelveAnchorsAndReportsChanges) {
    RegistryWorld world;
    world.screens.setScreens({namedMonitor()});
    auto& registry = world.start();
    const ScreenInfo screen = namedMonitor();

    EXPECT_TRUE(registry.upsertIdentityRecord("heuristic-v1:old", {"heuristic-v1:older"}, std::nullopt,
                                              "Desk", nullptr, false, false, std::nullopt));
    // Under an alias: the record keeps its id and takes the new canonical fingerprint.
    EXPECT_TRUE(registry.upsertIdentityRecord(" heuristic-v1:older ", {}, std::nullopt, std::nullopt, &screen,
                                              false, false, std::nullopt));
    // The map key stays "heuristic-v1:old" although the canonical fingerprint has moved to the
    // alias, so code must not assume that a record's key and its canonical fingerprint are equal.
    const ScreenIdentityRecord& record = registry.identityRecords().at("heuristic-v1:old");
    EXPECT_EQ(record.id, "heuristic-v1:old");
    EXPECT_EQ(record.canonicalFingerprint, "heuristic-v1:older");
    EXPECT_EQ(record.registrationState, ScreenIdentityRecord::RegistrationState::registered);

    // Without a screen the same values change nothing; with a screen every upsert changes the record.
    EXPECT_FALSE(registry.upsertIdentityRecord("heuristic-v1:older", {}, std::nullopt, "Desk", nullptr, false,
                                               false, std::nullopt));
    // The earlier upsert with a screen left an anchor at k2024. These twelve add k2024 + 1 to
    // k2024 + 12, which makes thirteen, so the oldest is dropped and the list runs from + 1 to +
    // 12. The clock is advanced without the scheduler, so no follow-up pass runs in between.
    for (int i = 0; i < 12; ++i) {
        world.clock.advance(1);
        EXPECT_TRUE(registry.upsertIdentityRecord("heuristic-v1:older", {}, std::nullopt, std::nullopt,
                                                  &screen, false, false, std::nullopt));
    }
    const auto& anchors = registry.identityRecords().at("heuristic-v1:old").instanceAnchors;
    ASSERT_EQ(anchors.size(), 12u);
    EXPECT_EQ(anchors.front().observedAt, Date{k2024 + 1});
    EXPECT_EQ(anchors.back().observedAt, Date{k2024 + 12});

    // A fingerprint that is blank after trimming is refused, even with a label, a screen and a
    // reason supplied.
    EXPECT_FALSE(registry.upsertIdentityRecord(" \n", {}, std::nullopt, "Desk", &screen, true, true, "x"));
}

TEST(ScreenRegistryStore, LabelsOfAnUpsertGoToSystemLabelsAndDescriptiveOnesAlsoToTheUserLabel) {
    struct Case {
        std::string label;
        bool generic;
        bool descriptive;
    };
    // The two predicates are not opposites: "Display Port Monitor" and "Primary Displays" are
    // neither generic nor descriptive. A generic name needs the full pattern, as in "Display 2
    // (2560×1440)", and spaces around "Built-in Display" are ignored. "Display2 (x)" lacks the
    // space after "Display" and so counts as descriptive.
    const Case cases[] = {
        {"Display 2 (2560×1440)", true, false}, {"Left Monitor", false, true},
        {"Display Port Monitor", false, false}, {"Primary Display (1920×1080)", true, false},
        {" Built-in Display ", true, false},    {"Display (800×600)", true, false},
        {"Primary Displays", false, false},     {"Display2 (x)", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ScreenRegistry::isGenericLabel(c.label), c.generic);
        EXPECT_EQ(ScreenRegistry::isDescriptiveLabel(c.label), c.descriptive);

        RegistryWorld world;
        auto& registry = world.start();
        registry.upsertIdentityRecord("edid-v1:DEL-1-X", {}, std::nullopt, c.label, nullptr, false, false,
                                      std::nullopt);
        const auto& record = registry.identityRecords().at("edid-v1:DEL-1-X");
        // The label is stored untrimmed: " Built-in Display " keeps its spaces here although
        // isGenericLabel looks past them.
        EXPECT_EQ(record.systemLabels, std::set<std::string>{c.label});
        // A label that is neither generic nor descriptive, such as "Primary Displays", is thus
        // remembered among the system labels without becoming the user's label.
        EXPECT_EQ(record.userLabel.has_value(), c.descriptive);
    }
}

TEST(ScreenRegistryStore, BaseKeysAreKeptForHeuristicFingerprintsOnly) {
    RegistryWorld world;
    auto& registry = world.start();
    // The base key is the first argument and the fingerprint it belongs to the second. An empty
    // base is refused, a repeated pair reports no change and a pair of EDID keys is refused, which
    // leaves one entry, keyed by the fingerprint.
    EXPECT_FALSE(registry.updateBaseIdentity(std::string(), "heuristic-v1:a"));
    EXPECT_TRUE(registry.updateBaseIdentity("heuristic-v1:base", "heuristic-v1:a"));
    EXPECT_FALSE(registry.updateBaseIdentity("heuristic-v1:base", "heuristic-v1:a"));
    EXPECT_FALSE(registry.updateBaseIdentity("edid-v1:B", "edid-v1:A"));
    EXPECT_EQ(registry.heuristicBaseRegistry(),
              (std::map<std::string, std::string>{{"heuristic-v1:a", "heuristic-v1:base"}}));
}

TEST(ScreenRegistryLabels, PickerCandidatesLeaveOutSharedAndVirtualDisplays) {
    struct Case {
        std::string label;
        std::set<std::string> systemLabels;
        bool hidden;
        bool specific;
        bool candidate;
    };
    // The words for shared displays are matched without regard to case and in the system labels
    // too: "Desk" is left out because of "Living room airplay". The last two rows differ in the
    // specific flag alone, which rules out a generated name that is otherwise accepted.
    const Case cases[] = {
        {"Left Monitor", {}, false, false, true},
        {"Left Monitor", {}, true, false, false},
        {"AirPlay Display", {}, false, false, false},
        {"Desk", {"Living room airplay"}, false, false, false},
        {"SIDECAR", {}, false, false, false},
        {"Screen Sharing", {}, false, false, false},
        {"Dummy Display", {}, false, false, false},
        {"Primary Display (1920×1080)", {}, false, false, true},
        {"Primary Display (1920×1080)", {}, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenRegistry::isPickerCandidate(c.label, c.systemLabels, c.hidden, c.specific),
                  c.candidate)
            << c.label;
}

// A screen plugged in while the program runs, known only by a heuristic fingerprint and a generated
// name, waits for three observations, one registration pass every 2.5 s, before it is registered.
// (At start-up the legacy migration gives every screen with several keys a label first.)
TEST(ScreenRegistration, AnUncertainScreenIsPendingUntilItsThirdObservation) {
    RegistryWorld world;
    const ScreenInfo screen = anonymousMonitor();
    const std::string fp = fingerprintOf(screen);
    ASSERT_TRUE(fp.starts_with("heuristic-v3:"));
    world.screens.setScreens({namedMonitor()});
    platform::LogCapture log;
    auto& registry = world.start();
    world.screens.add(screen);
    // Counts as the first observation and schedules the next pass. The second observation falls at
    // 2.5 s and the third at 5 s, which is when the screen gets registered.
    registry.autoRegisterConnectedScreens();

    const std::string key = registry.pendingKey(screen);
    auto rows = registry.knownScreens();
    // A pending row's id is built from pendingKey; once the screen is accepted, the row's id is
    // the plain fingerprint. Code that holds on to row ids must expect that switch.
    const KnownScreen* pending = rowWithId(rows, "pending:" + key);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->statusText, "Identifying screen...");
    EXPECT_EQ(pending->registrationState, KnownScreenRegistrationState::pending);
    EXPECT_EQ(pending->label, "Display 3 (1920×1080)");
    EXPECT_EQ(pending->fingerprint, fp);
    EXPECT_EQ(rows.back().id, pending->id);  // after the registered row
    EXPECT_FALSE(registry.registry().count(fp));
    EXPECT_EQ(world.scheduler.pendingCount(), 1u);

    world.wait(2.5);
    EXPECT_EQ(registry.pendingRegistrations().at(key).observationCount, 2);
    EXPECT_FALSE(registry.registry().count(fp));

    // Read just before the pass that accepts the screen, so the later comparison covers the
    // acceptance and not the notifications of earlier passes.
    const int changesBefore = world.changes;
    world.wait(2.5);
    EXPECT_TRUE(registry.pendingRegistrations().empty());
    EXPECT_EQ(registry.registry().at(fp), "Display 3 (1920×1080)");
    EXPECT_TRUE(
        log.contains("[wharfSide] ScreenRegistry: Accepted low-confidence screen 'Display 3 (1920×1080)' (" +
                     fp + ") after 3 observations"));
    EXPECT_GT(world.changes, changesBefore);
    EXPECT_TRUE(world.storedRecords().count(fp));
    // Assigning new rows invalidates the pending pointer found earlier, so the accepted row is
    // looked up afresh.
    rows = registry.knownScreens();
    const KnownScreen* accepted = rowWithId(rows, fp);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->registrationState, KnownScreenRegistrationState::registered);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);  // no more passes
}

TEST(ScreenRegistration, APendingScreenThatLeavesIsDroppedAndNoPassFollows) {
    RegistryWorld world;
    auto& registry = world.start();
    // Connected after start() so that it is new to a running registry. Present at start-up, it
    // would have been given a label by the legacy migration and nothing would be pending.
    world.screens.setScreens({anonymousMonitor()});
    registry.autoRegisterConnectedScreens();
    ASSERT_EQ(registry.pendingRegistrations().size(), 1u);

    // The test makes no registry call after this. The pass already scheduled finds the screen
    // gone, drops the pending entry, posts one change and schedules no successor.
    world.screens.setScreens({});
    const int changesBefore = world.changes;
    world.wait(2.5);
    EXPECT_TRUE(registry.pendingRegistrations().empty());
    EXPECT_EQ(world.changes, changesBefore + 1);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
    // With nothing pending a scheduled pass is cancelled.
    registry.schedulePendingFollowUp();
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
}

TEST(KnownScreens, TwinsAreToldApartAndOnlyListableLabelsOfAbsentScreensAreListed) {
    RegistryWorld world;
    // Both screens carry this one EDID, serial text included, so their fingerprints are equal.
    // What is left to tell them apart is the connector and the position.
    const Bytes twinEdid = makeEdid(0x7000, 5, "U2723QE", "SAME1");
    const ScreenInfo left = monitor("2", "DP-1", {0, 0, 2560, 1440}, twinEdid);
    const ScreenInfo right = monitor("3", "DP-2", {2560, 0, 2560, 1440}, twinEdid);
    const std::string twinFp = fingerprintOf(left);
    ASSERT_EQ(twinFp, fingerprintOf(right));
    world.screens.setScreens({left, right});
    // Two of these five absent screens may be listed, "Left Monitor" and "Office". The AirPlay
    // label names a shared display, "Display 4 (1920×1080)" is a generated name, and AAA-9-X
    // becomes an alias of AAA-0-X below.
    world.storeLabels({{"edid-v1:AAA-1-X", "Left Monitor"},
                       {"edid-v1:AAA-2-X", "AirPlay Living Room"},
                       {"edid-v1:AAA-3-X", "Display 4 (1920×1080)"},
                       {"edid-v1:AAA-0-X", "Office"},
                       {"edid-v1:AAA-9-X", "Office (old key)"}});
    auto& registry = world.start();
    // The office display was also known under another key: listed once, under its canonical one.
    registry.addAlias("edid-v1:AAA-9-X", "edid-v1:AAA-0-X", ScreenResolutionReason::heuristicAliasUnique);

    const auto rows = registry.knownScreens();
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    // instanceKey takes the list of connected screens along with the screen in question, so the
    // expected ids are computed from the same screens the registry sees.
    const auto all = world.screens.screens();
    const std::string leftId = twinFp + "|" + instanceKey(left, all);
    const std::string rightId = twinFp + "|" + instanceKey(right, all);
    // Connected screens come first. Among the absent ones "Left Monitor" precedes "Office"
    // although AAA-0-X sorts before AAA-1-X, so the order is not that of the fingerprints. The
    // twins' ids append the instance key after "|", because the fingerprint alone would give both
    // rows the same id.
    EXPECT_EQ(ids, (std::vector<std::string>{leftId, rightId, "edid-v1:AAA-1-X", "edid-v1:AAA-0-X"}));
    for (const auto* twin : {rowWithId(rows, leftId), rowWithId(rows, rightId)}) {
        ASSERT_NE(twin, nullptr);
        EXPECT_TRUE(twin->hasDuplicateIdentity);
        EXPECT_TRUE(twin->isConnected);
        EXPECT_EQ(twin->fingerprint, twinFp);
        EXPECT_TRUE(twin->detail && !twin->detail->empty());
    }
    EXPECT_NE(rowWithId(rows, leftId)->detail, rowWithId(rows, rightId)->detail);
    const KnownScreen& absent = *rowWithId(rows, "edid-v1:AAA-1-X");
    EXPECT_EQ(absent.label, "Left Monitor");
    EXPECT_FALSE(absent.isConnected);
    EXPECT_FALSE(absent.instanceKey);

    registry.forgetScreen("edid-v1:AAA-1-X");
    EXPECT_EQ(rowWithId(registry.knownScreens(), "edid-v1:AAA-1-X"), nullptr);
    EXPECT_TRUE(registry.identityRecords().count("edid-v1:AAA-1-X"));  // the record stays
}

// Entries of the label registry become identity records at every load; absent screens stay
// unresolved and keep out of pickers when their label names a shared display or is generated.
TEST(ScreenRegistryImport, LegacyLabelsBecomeUnresolvedRecords) {
    struct Case {
        std::string label;
        bool hidden;
    };
    const Case cases[] = {{"Left Monitor", false},
                          {"Sidecar iPad", true},
                          {"Display 2 (2560×1440)", true},
                          {"Dummy Display", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryWorld world;
        world.storeLabels({{"edid-v1:ABC-1-X", c.label}});
        auto& registry = world.start();
        // Read from the defaults and not from the registry, which shows that the import is also
        // saved during start-up.
        const auto stored = world.storedRecords();
        ASSERT_TRUE(stored.count("edid-v1:ABC-1-X"));
        const auto& record = stored.at("edid-v1:ABC-1-X");
        EXPECT_EQ(record.registrationState, ScreenIdentityRecord::RegistrationState::unresolvedLegacy);
        EXPECT_EQ(record.lastResolutionReason, "legacyRegistryImport");
        EXPECT_EQ(record.isHiddenFromPicker, c.hidden);
        EXPECT_FALSE(record.lastSeenAt);
        // Compares two booleans: a row has to exist exactly when the record is not hidden. The
        // temporary rows live until the end of the statement, long enough for the null check.
        EXPECT_EQ(rowWithId(registry.knownScreens(), "edid-v1:ABC-1-X") != nullptr, !c.hidden);
    }
}

TEST(ScreenRegistryMatching, EquivalentFingerprintsStartWithTheTrimmedOneAndAddTheRecordsOthers) {
    RegistryWorld world;
    auto& registry = world.start();
    // Blank input gives an empty list, not a list that holds an empty string. An unknown
    // fingerprint is its own sole equivalent, in trimmed form.
    EXPECT_TRUE(registry.equivalentFingerprints("").empty());
    EXPECT_TRUE(registry.equivalentFingerprints(" \n").empty());
    EXPECT_EQ(registry.equivalentFingerprints(" fp "), std::vector<std::string>{"fp"});

    registry.upsertIdentityRecord("edid-v1:DEL-1-X", {"heuristic-v1:a", "heuristic-v2:b"}, "edid-v1:DEL-1-X",
                                  std::nullopt, nullptr, false, false, std::nullopt);
    registry.updateBaseIdentity("heuristic-v1:base", "heuristic-v1:a");
    // The record is found through its alias "heuristic-v1:a", which leads the list because it was
    // asked for. The EDID key was given both as fingerprint and as base yet appears once. The key
    // from updateBaseIdentity comes last, after "heuristic-v2:b", so the list as a whole is not
    // sorted.
    EXPECT_EQ(registry.equivalentFingerprints("\theuristic-v1:a "),
              (std::vector<std::string>{"heuristic-v1:a", "edid-v1:DEL-1-X", "heuristic-v2:b",
                                        "heuristic-v1:base"}));
}

// After restore, a dock's stored heuristic fingerprint of a connected monitor moves onto the monitor's
// EDID fingerprint with its label; a second pass changes nothing and posts nothing.
TEST(ScreenRegistryMatching, StoredAssignmentsMoveOntoTheConnectedScreensFingerprint) {
    RegistryWorld world;
    const ScreenInfo screen = namedMonitor();
    // Computed from the same screen, so this older key can be recognised as the connected
    // monitor's. The key edid-v1:ZZZ-1-Q belongs to no connected screen.
    const std::string oldFp = *heuristicFingerprintV2(screen);
    world.screens.setScreens({screen});
    world.storeLabels({{"edid-v1:ZZZ-1-Q", "Kept"}});
    auto& registry = world.start();

    DockScreenBinding dock;
    // The two assignments end differently: "Studio" replaces the label that start-up gave the
    // connected monitor, while "Other" loses to the stored "Kept".
    dock.assignments = {{oldFp, std::string("Studio")}, {"edid-v1:ZZZ-1-Q", std::string("Other")}};
    dock.preferredScreenFingerprint = oldFp;
    platform::LogCapture log;
    const int changesBefore = world.changes;
    EXPECT_TRUE(registry.registerStoredAssignments({dock}));
    // One notification is posted for the call, not one for each assignment.
    EXPECT_EQ(world.changes, changesBefore + 1);
    const std::string fp = fingerprintOf(screen);
    EXPECT_EQ(registry.registry().at(fp), "Studio");
    EXPECT_EQ(registry.registry().at("edid-v1:ZZZ-1-Q"), "Kept");  // never overwritten for absent screens
    EXPECT_TRUE(log.contains("[wharfSide] ScreenRegistry: Migrated '" + oldFp +
                             "' to connected canonical fingerprint '" + fp + "'"));
    const auto equivalents = registry.equivalentFingerprints(oldFp);
    EXPECT_NE(std::find(equivalents.begin(), equivalents.end(), fp), equivalents.end());

    // A binding without assignments leaves nothing to move, so the call returns false and the
    // count stays where the first call left it.
    EXPECT_FALSE(registry.registerStoredAssignments({DockScreenBinding{}}));
    EXPECT_EQ(world.changes, changesBefore + 1);
}

TEST(ScreenRegistryLabels, StartUpCorrectsTheBuiltInLabelAndPreservesLabelledLegacyAliases) {
    RegistryWorld world;
    const ScreenInfo screen = anonymousMonitor();
    // An older key of the same screen. Labelled in the stored registry below, it ties "Side
    // Monitor" to a screen whose current fingerprint is a different text.
    const std::string v1 = *heuristicFingerprintV1(screen);
    world.screens.setScreens({builtInScreen(), screen});
    world.storeLabels({{fingerprintOf(builtInScreen()), "Color LCD"}, {v1, "Side Monitor"}});
    platform::LogCapture log;
    auto& registry = world.start();

    EXPECT_EQ(registry.registry().at(fingerprintOf(builtInScreen())), "Built-in Display");
    EXPECT_TRUE(log.contains(
        "[wharfSide] ScreenRegistry: Correcting built-in label from 'Color LCD' to 'Built-in Display'"));
    // The labelled old key makes the screen known: registered at once under its own label.
    const std::string fp = fingerprintOf(screen);
    EXPECT_EQ(registry.registry().at(fp), "Side Monitor");
    EXPECT_TRUE(
        log.contains("[wharfSide] ScreenRegistry: Preserved legacy alias '" + v1 + "' for 'Side Monitor'"));
    // The old key gets no record of its own: both keys lead to one identity, so a lookup by either
    // gives the same answer.
    EXPECT_EQ(registry.recordKey(v1), registry.recordKey(fp));
    EXPECT_TRUE(registry.pendingRegistrations().empty());
}

TEST(ScreenRegistryRows, RenamingAndConfirmingAnAliasReachTheLabelAndTheRecord) {
    RegistryWorld world;
    const ScreenInfo screen = namedMonitor();
    const std::string fp = fingerprintOf(screen);
    world.screens.setScreens({screen});
    auto& registry = world.start();

    // Renaming an unknown fingerprint is ignored and creates no entry. The label comes first and
    // the fingerprint second; both are strings, so swapped arguments would still compile.
    registry.setUserLabel("Desk", "edid-v1:NOT-KNOWN");
    EXPECT_FALSE(registry.registry().count("edid-v1:NOT-KNOWN"));
    registry.setUserLabel("Desk", fp);
    // The new name has to reach two places, the label registry and the identity record, or the two
    // would disagree.
    EXPECT_EQ(registry.label(fp), "Desk");
    EXPECT_EQ(registry.identityRecords().at(fp).userLabel, "Desk");

    EXPECT_FALSE(registry.addUserConfirmedAlias("  ", screen, std::nullopt));
    const int changesBefore = world.changes;
    // The alias is trimmed before it is stored. The confirmation posts one notification although
    // it touches the aliases, the confirmed flag and the reason.
    EXPECT_TRUE(registry.addUserConfirmedAlias(" edid-v1:OLD-1-Z ", screen, std::nullopt));
    EXPECT_EQ(world.changes, changesBefore + 1);
    const ScreenIdentityRecord& record = registry.identityRecords().at(fp);
    EXPECT_TRUE(record.isUserConfirmed);
    EXPECT_TRUE(record.aliases.count("edid-v1:OLD-1-Z"));
    EXPECT_EQ(record.lastResolutionReason, "userConfirmedAlias");
    // Looking up the alias gives the monitor's own label, so a holder of the old key sees the
    // earlier rename.
    EXPECT_EQ(registry.label("edid-v1:OLD-1-Z"), "Desk");
}

}  // namespace
}  // namespace wharfside
