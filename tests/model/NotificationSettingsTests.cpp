/*
 * Runs NotificationSettings against a UserDefaults file in a temporary folder and a
 * NotificationCenter of its own, so a test starts from empty storage. The tests change settings
 * through the setters and then compare the getters, the stored keys and the recorded kDidChange
 * notifications. Announcements wait on the main queue, so the queue has to be drained before
 * posted notifications are counted. Log lines are seen through a LogCapture that must exist before
 * the call it watches. The last test pins down the badge trace format that the settings tests rely
 * on.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using platform::UserDefaults;
using testing::CenterNotificationRecorder;
using testing::TempFolder;

class NotificationSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::ensureApplication(); }
    std::unique_ptr<NotificationSettings> make() {
        return std::make_unique<NotificationSettings>(defaults, center);
    }

    TempFolder temp;
    // Member order matters here: the defaults file lies inside temp and the recorder listens to
    // center, so temp and center have to be built first and destroyed last.
    UserDefaults defaults{temp / "defaults.json"};
    platform::NotificationCenter center;
    CenterNotificationRecorder posted{center, {NotificationSettings::kDidChange}};
};

// Picks the badge trace lines by category and subsystem together and cuts off their common prefix,
// so that tests can compare the step text alone. A wrong prefix fails the test without ending it,
// and the remaining records are still collected.
std::vector<std::string> badgeFlowLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.category == "BadgeFlow" && record.subsystem == "com.wharfSide") {
            EXPECT_TRUE(record.message.starts_with("[BadgeFlow] ")) << record.message;
            lines.push_back(record.message.substr(std::string_view("[BadgeFlow] ").size()));
        }
    return lines;
}

TEST_F(NotificationSettingsTest, EmptyDefaultsShowNoBadgesAndWriteNothing) {
    auto settings = make();
    EXPECT_FALSE(settings->globalBadgesEnabled());
    EXPECT_FALSE(settings->userHasOptedIn());
    EXPECT_TRUE(settings->showFullNumber());
    EXPECT_TRUE(settings->perAppSettings().empty());
    // While the global switch is off, an application without an entry is off too, and so is the
    // empty identifier. With the switch on, a missing entry would count as on.
    for (const char* app : {"com.example.mail", ""}) EXPECT_FALSE(settings->isBadgeEnabled(app));
    // Without this a deferred announcement would still be waiting and the check for no posts would
    // pass for the wrong reason.
    testing::drainMainQueue();
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_TRUE(posted.posted().empty());
}

TEST_F(NotificationSettingsTest, ReadsStoredValues) {
    struct Case {
        const char* key;
        Json stored;
        std::function<bool(const NotificationSettings&)> holds;
    };
    // Per-app entries are accepted as a JSON object of booleans inside a data value. A number as
    // value, an array, or a plain object that is not wrapped as data all give an empty map instead
    // of an error.
    const Case cases[] = {
        {NotificationSettings::kShowFullNumberKey, false, [](auto& s) { return !s.showFullNumber(); }},
        {NotificationSettings::kShowFullNumberKey, true, [](auto& s) { return s.showFullNumber(); }},
        {NotificationSettings::kGlobalEnabledKey, true, [](auto& s) { return s.globalBadgesEnabled(); }},
        {NotificationSettings::kUserOptedInKey, true, [](auto& s) { return s.userHasOptedIn(); }},
        {NotificationSettings::kPerAppKey,
         Json{{"$data", base64Encode(bytesFromString(R"({"a":false,"b":true})"))}},
         [](auto& s) {
             return s.perAppSettings() == std::map<std::string, bool>{{"a", false}, {"b", true}};
         }},
        {NotificationSettings::kPerAppKey, Json{{"$data", base64Encode(bytesFromString(R"({"a":1})"))}},
         [](auto& s) { return s.perAppSettings().empty(); }},
        {NotificationSettings::kPerAppKey, Json{{"$data", base64Encode(bytesFromString("[true]"))}},
         [](auto& s) { return s.perAppSettings().empty(); }},
        {NotificationSettings::kPerAppKey, Json{{"a", false}},
         [](auto& s) { return s.perAppSettings().empty(); }},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps a value stored by one case from being read by the next,
        // since several cases share a key.
        TempFolder folder;
        UserDefaults stored(folder / "defaults.json");
        stored.setObject(c.key, c.stored);
        NotificationSettings settings(stored, center);
        EXPECT_TRUE(c.holds(settings)) << c.key << " = " << c.stored.dump();
        EXPECT_EQ(stored.object(c.key), c.stored) << "reading leaves the stored value as it is";
    }
}

TEST_F(NotificationSettingsTest, PerApplicationRule) {
    auto settings = make();
    // The per-app entries have a say only while the global switch is on, so it has to come first.
    settings->setGlobalBadgesEnabled(true);
    EXPECT_TRUE(settings->isBadgeEnabled("com.example.mail")) << "no entry counts as on";
    settings->setBadgeEnabled(false, "com.example.mail");
    settings->setBadgeEnabled(true, "com.example.chat");
    EXPECT_FALSE(settings->isBadgeEnabled("com.example.mail"));
    EXPECT_TRUE(settings->isBadgeEnabled("com.example.chat"));
    // The bytes are compared exactly: the JSON is compact and its keys are sorted, so chat comes
    // before mail although mail was set first.
    EXPECT_EQ(defaults.data(NotificationSettings::kPerAppKey),
              bytesFromString(R"({"com.example.chat":true,"com.example.mail":false})"));

    settings->setGlobalBadgesEnabled(false);
    EXPECT_FALSE(settings->isBadgeEnabled("com.example.chat"));
    EXPECT_EQ(settings->perAppSettings().size(), 2u) << "entries stay for when badges come back";

    // A second object on the same defaults shows that the switch and the entries were really
    // stored and not just held in memory.
    NotificationSettings next(defaults, center);
    EXPECT_FALSE(next.globalBadgesEnabled());
    EXPECT_EQ(next.perAppSettings(), settings->perAppSettings());
}

TEST_F(NotificationSettingsTest, ChangesAreAnnouncedOnlyInALaterPass) {
    auto settings = make();
    struct Case {
        const char* name;
        std::function<void(NotificationSettings&)> change;
        std::size_t notifications;
    };
    // The cases share one settings object and build on each other, so their order matters. "global
    // unchanged" sets true over true and "disable again" turns off what is already off, and both
    // still announce. Opting in is stored without an announcement.
    const Case cases[] = {
        {"global", [](auto& s) { s.setGlobalBadgesEnabled(true); }, 1},
        {"global unchanged", [](auto& s) { s.setGlobalBadgesEnabled(true); }, 1},
        {"full number", [](auto& s) { s.setShowFullNumber(false); }, 1},
        {"per app", [](auto& s) { s.setBadgeEnabled(false, "x"); }, 1},
        {"opted in", [](auto& s) { s.setUserHasOptedIn(true); }, 0},
        {"disable", [](auto& s) { s.disableFeature(); }, 1},
        {"disable again", [](auto& s) { s.disableFeature(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case posted, so that the count below belongs to this case alone.
        posted.clear();
        c.change(*settings);
        EXPECT_TRUE(posted.posted().empty()) << "never in the pass of the change";
        testing::drainMainQueue();
        ASSERT_EQ(posted.posted().size(), c.notifications);
        for (const auto& n : posted.posted()) {
            // The sender is compared by address: observers can tell which settings object changed.
            // They get no details and have to read the new values from it.
            EXPECT_EQ(n.object, settings.get());
            EXPECT_TRUE(n.userInfo().is_null());
        }
    }
    // The end state after all cases: opting in was stored although it was silent, and the global
    // switch went from true to false through disableFeature.
    EXPECT_EQ(defaults.boolValue(NotificationSettings::kUserOptedInKey), true);
    EXPECT_EQ(defaults.boolValue(NotificationSettings::kGlobalEnabledKey), false);
    EXPECT_EQ(defaults.boolValue(NotificationSettings::kShowFullNumberKey), false);
}

TEST_F(NotificationSettingsTest, NothingIsPostedForSettingsThatAreGone) {
    auto settings = make();
    settings->setGlobalBadgesEnabled(true);
    // The settings go away between the change and the drain, while the announcement is still
    // queued. The queued work must cope with that and post nothing.
    settings.reset();
    testing::drainMainQueue();
    EXPECT_TRUE(posted.posted().empty());
}

TEST_F(NotificationSettingsTest, EnablingAfterPermission) {
    auto settings = make();
    {
        LogCapture log;
        settings->enableAfterPermissionGranted();
        EXPECT_EQ(log.messages("NotificationSettings"),
                  std::vector<std::string>{"Badges enabled after permission granted"});
        EXPECT_EQ(
            badgeFlowLines(log),
            (std::vector<std::string>{"NotificationSettings.enableAfterPermissionGranted result=enabling",
                                      "NotificationSettings.notifySettingsChanged dispatch=deferred"}));
        EXPECT_TRUE(settings->globalBadgesEnabled());
        EXPECT_FALSE(settings->userHasOptedIn());
        // Drained before the second half, or this announcement would arrive there and look like
        // one from the repeated call.
        testing::drainMainQueue();
        EXPECT_EQ(posted.posted().size(), 1u);
    }
    posted.clear();
    // The key is removed behind the back of the settings, which still hold the switch as on. The
    // second call goes by that held value, reports alreadyEnabled and leaves the key absent; a
    // needless write would bring it back.
    defaults.remove(NotificationSettings::kGlobalEnabledKey);
    LogCapture log;
    settings->enableAfterPermissionGranted();
    EXPECT_EQ(log.messages("NotificationSettings"),
              std::vector<std::string>{"Enable requested but badges are already enabled"});
    EXPECT_EQ(
        badgeFlowLines(log),
        std::vector<std::string>{"NotificationSettings.enableAfterPermissionGranted result=alreadyEnabled"});
    testing::drainMainQueue();
    EXPECT_TRUE(posted.posted().empty());
    EXPECT_FALSE(defaults.contains(NotificationSettings::kGlobalEnabledKey)) << "nothing stored";
}

TEST_F(NotificationSettingsTest, DisablingWhileOffStoresAgain) {
    auto settings = make();
    LogCapture log;
    settings->disableFeature();
    EXPECT_EQ(log.messages("NotificationSettings"), std::vector<std::string>{"Badges disabled"});
    // Just the first trace line is compared, since further lines may follow it.
    EXPECT_EQ(badgeFlowLines(log).front(), "NotificationSettings.disableFeature");
    EXPECT_EQ(defaults.boolValue(NotificationSettings::kGlobalEnabledKey), false);
}

TEST_F(NotificationSettingsTest, UnreadablePerAppDataStaysUntilTheEntriesChange) {
    // Stored before the settings are made, so that they meet the broken text when they read.
    // Reading gives an empty map and keeps the bytes; the first entry change then replaces them
    // with that map plus the new entry.
    defaults.setData(NotificationSettings::kPerAppKey, bytesFromString("{broken"));
    auto settings = make();
    EXPECT_TRUE(settings->perAppSettings().empty());
    EXPECT_EQ(defaults.data(NotificationSettings::kPerAppKey), bytesFromString("{broken"));
    settings->setBadgeEnabled(true, "a");
    EXPECT_EQ(defaults.data(NotificationSettings::kPerAppKey), bytesFromString(R"({"a":true})"));
}

TEST(PerformanceDiagnostics, BadgeFlowLinesSortTheirDetails) {
    LogCapture log;
    // The details are given as zeta, alpha and written as alpha, zeta. Without details the line
    // ends after the step name, with no trailing space.
    PerformanceDiagnostics::logBadgeFlow("step.one", {{"zeta", "1"}, {"alpha", "two"}});
    PerformanceDiagnostics::logBadgeFlow("step.two");
    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "[BadgeFlow] step.one alpha=two zeta=1");
    EXPECT_EQ(records[1].message, "[BadgeFlow] step.two");
    EXPECT_EQ(records[0].subsystem, "com.wharfSide");
    EXPECT_EQ(records[0].category, "BadgeFlow");
    EXPECT_EQ(records[0].level, platform::LogLevel::notice);
}

}  // namespace
}  // namespace wharfside
