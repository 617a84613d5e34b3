// The system's time zone as Linux keeps it: a link (or a file) the tests lay into folders of their
// own, replaced as the system's tools replace it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "../support/Spin.h"
#include "TestSupport.h"
#include "platform/linux/SystemTimeEvents.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;
using testing::spinUntil;
using testing::TempFolder;

// A zone database and an /etc of the test's own; the link to a zone is replaced at once, as timedated
// (`timedatectl set-timezone`) does: a new link renamed over the old one.
class ZoneFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each zone's data its own, as in the real database.
        for (const char* zone : {"Europe/Berlin", "Asia/Tokyo", "UTC"})
            testing::writeText(zoneFile(zone), data(zone));
        fs::create_directories(temp / "etc");
    }
    static std::string data(const std::string& zone) { return "TZif2 rules of " + zone; }
    fs::path database() const { return temp / "zoneinfo"; }
    fs::path zoneFile(const std::string& zone) const { return database() / zone; }
    fs::path localtime() const { return temp / "etc" / "localtime"; }
    void link(const std::string& zone) const {
        const auto fresh = temp / "etc" / ".localtime.new";
        fs::create_symlink("../zoneinfo/" + zone, fresh);
        fs::rename(fresh, localtime());
    }
    QStringList files() const {
        return {QString::fromStdString(localtime().string()),
                QString::fromStdString((temp / "etc" / "timezone").string())};
    }
    // The announcements of the events, counted.
    static std::shared_ptr<int> counted(SystemTimeEvents& events) {
        auto count = std::make_shared<int>(0);
        QObject::connect(&events, &TimeEvents::timeZoneChanged, [count] { ++*count; });
        return count;
    }
    TempFolder temp;
};

TEST_F(ZoneFiles, AZoneSetByReplacingTheLinkIsAnnouncedAtOnceAndNamed) {
    link("Europe/Berlin");
    SystemTimeEvents events(files(), database());
    EXPECT_EQ(events.systemZone(), "Europe/Berlin");
    const auto changes = counted(events);

    QElapsedTimer waited;
    waited.start();
    link("Asia/Tokyo");
    ASSERT_TRUE(spinUntil([&] { return *changes == 1; }, 5000));
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(events.systemZone(), "Asia/Tokyo");
    // And again: the watch follows the new link, not the one it began with.
    link("UTC");
    ASSERT_TRUE(spinUntil([&] { return *changes == 2; }, 5000));
    EXPECT_EQ(events.systemZone(), "UTC");

    // The folder's other entries change nothing.
    testing::writeText(temp / "etc" / "hostname", "desk\n");
    fs::rename(temp / "etc" / "hostname", temp / "etc" / "hostname.old");
    testing::spinFor(300);
    EXPECT_EQ(*changes, 2);
}

// Every way the zone is set follows at once: a link replaced by another, a zone's data written
// through the link (`cp` onto it writes into the file it names), the link replaced by a copy, the
// copy rewritten in place, and a link again.
TEST_F(ZoneFiles, EveryWayTheZoneIsSetIsFollowedWithinTwoSeconds) {
    testing::writeText(zoneFile("America/Los_Angeles"), data("America/Los_Angeles"));
    link("Europe/Berlin");
    SystemTimeEvents events(files(), database());
    EXPECT_EQ(events.systemZone(), "Europe/Berlin");
    const auto changes = counted(events);
    const auto copy = [&](const std::string& zone) {
        const auto fresh = temp / "etc" / ".localtime.new";
        testing::writeText(fresh, data(zone));
        fs::rename(fresh, localtime());
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* zone;
    } steps[] = {
        {"link to link", [&] { link("Asia/Tokyo"); }, "Asia/Tokyo"},
        {"through the link", [&] { testing::writeText(zoneFile("Asia/Tokyo"), data("America/Los_Angeles")); },
         "America/Los_Angeles"},
        {"link to file", [&] { copy("Europe/Berlin"); }, "Europe/Berlin"},
        {"file in place", [&] { testing::writeText(localtime(), data("UTC")); }, "UTC"},
        {"file to link", [&] { link("America/Los_Angeles"); }, "America/Los_Angeles"},
        {"through the new link",
         [&] { testing::writeText(zoneFile("America/Los_Angeles"), data("Europe/Berlin")); },
         "Europe/Berlin"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = *changes;
        QElapsedTimer waited;
        waited.start();
        step.change();
        ASSERT_TRUE(spinUntil([&] { return *changes > before && events.systemZone() == step.zone; }, 5000))
            << events.systemZone().value_or("no zone");
        EXPECT_LT(waited.elapsed(), 2000);
    }
}

TEST_F(ZoneFiles, AZoneNamedInAFileIsReadWhereNoLinkNamesOne) {
    testing::writeText(localtime(), "TZif copied");
    testing::writeText(temp / "etc" / "timezone", "America/New_York\n");
    SystemTimeEvents events(files(), database());
    EXPECT_EQ(events.systemZone(), "America/New_York");
    const auto changes = counted(events);
    // Rewritten in place, as a package's configuration step writes it.
    testing::writeText(temp / "etc" / "timezone", "Europe/Lisbon\n");
    ASSERT_TRUE(spinUntil([&] { return *changes >= 1; }, 5000));
    EXPECT_EQ(events.systemZone(), "Europe/Lisbon");

    testing::writeText(temp / "etc" / "timezone", "not a zone; rm -rf /\n");
    EXPECT_EQ(SystemTimeEvents(files(), database()).systemZone(), std::nullopt) << "no zone's name";
}

// A zone set by copying its data over /etc/localtime (as installers and images do) is the zone the C
// library uses, whatever /etc/timezone still says: the clock names it by its data.
TEST_F(ZoneFiles, ACopyOfAZonesDataIsThatZoneBeforeWhatTheZoneNameFileSays) {
    // Other names of a zone are links in the database; its variants are copies in folders of their own.
    fs::create_symlink("Asia/Tokyo", zoneFile("Japan"));
    testing::writeText(zoneFile("posix/Asia/Tokyo"), data("Asia/Tokyo"));
    testing::writeText(zoneFile("right/Asia/Tokyo"), data("Asia/Tokyo") + " and leap seconds");
    testing::writeText(zoneFile("zone.tab"), "JP\t+353916+1394441\tAsia/Tokyo\n");
    testing::writeText(zoneFile("Asia/Seoul"), data("Asia/Seoul"));
    // Two zones whose data is alike.
    testing::writeText(zoneFile("ROK"), data("Asia/Seoul"));
    testing::writeText(temp / "opt" / "tokyo", data("Asia/Tokyo"));
    const struct {
        std::string localtime;  // the data copied over it, or "->path" for a link
        std::optional<std::string> timezone;
        std::optional<std::string> zone;
    } cases[] = {
        {data("Asia/Tokyo"), "Etc/UTC\n", "Asia/Tokyo"},
        {data("Asia/Tokyo"), std::nullopt, "Asia/Tokyo"},
        {data("Europe/Berlin"), "Asia/Tokyo\n", "Europe/Berlin"},
        // A link out of the database to a copy of a zone.
        {"->" + (temp / "opt" / "tokyo").string(), "Europe/Berlin\n", "Asia/Tokyo"},
        // Of two zones alike, the one the name file gives, else the first by name.
        {data("Asia/Seoul"), "ROK\n", "ROK"},
        {data("Asia/Seoul"), "Europe/Berlin\n", "Asia/Seoul"},
        // Data of no zone in the database: the name file is all there is.
        {data("Mars/Olympus"), "Europe/Berlin\n", "Europe/Berlin"},
        {"not a zone's data", "Asia/Tokyo\n", "Asia/Tokyo"},
        {data("Mars/Olympus"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove(localtime());
        fs::remove(temp / "etc" / "timezone");
        if (c.localtime.starts_with("->"))
            fs::create_symlink(c.localtime.substr(2), localtime());
        else
            testing::writeText(localtime(), c.localtime);
        if (c.timezone) testing::writeText(temp / "etc" / "timezone", *c.timezone);
        EXPECT_EQ(SystemTimeEvents(files(), database()).systemZone(), c.zone)
            << c.localtime << " with " << c.timezone.value_or("no /etc/timezone");
    }
}

TEST_F(ZoneFiles, AZoneCopiedOverTheCopyIsAnnouncedAndNamed) {
    testing::writeText(localtime(), data("Asia/Tokyo"));
    testing::writeText(temp / "etc" / "timezone", "UTC\n");
    SystemTimeEvents events(files(), database());
    EXPECT_EQ(events.systemZone(), "Asia/Tokyo");
    const auto changes = counted(events);
    // Written in place, as `cp` writes it.
    testing::writeText(localtime(), data("Europe/Berlin"));
    ASSERT_TRUE(spinUntil([&] { return *changes >= 1; }, 5000));
    EXPECT_EQ(events.systemZone(), "Europe/Berlin");
}

// The real database: every zone's own file is named by its data.
TEST(ZoneNames, EveryZoneOfTheSystemsDatabaseIsNamedByItsData) {
    const fs::path database = "/usr/share/zoneinfo";
    if (!fs::is_directory(database / "Asia")) GTEST_SKIP() << "no zone database";
    for (const std::string zone :
         {"Asia/Tokyo", "Europe/Berlin", "America/Argentina/Buenos_Aires", "Etc/UTC"}) {
        std::ifstream in(database / zone, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(zoneNameOfData(bytes, database), zone);
    }
}

TEST(ZoneNames, AreWhatFollowsTheZoneFolderOfALinksTarget) {
    const struct {
        const char* target;
        std::optional<std::string> zone;
    } cases[] = {
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"/etc/../usr/share/zoneinfo/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/right/UTC", "UTC"},
        {"/usr/share/zoneinfo/Etc/GMT+5", "Etc/GMT+5"},
        {"/usr/share/myzoneinfo/Europe/Berlin", std::nullopt},
        {"/usr/share/zoneinfo/", std::nullopt},
        {"/etc/timezone", std::nullopt},
        {"/usr/share/zoneinfo/Europe/Ber lin", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(zoneNameOfLinkTarget(c.target), c.zone) << c.target;
}

TEST(ZoneNames, TheZoneFilesAreTheOneTZNamesElseTheSystemsOwn) {
    testing::EnvironmentGuard guard{"TZ"};
    const struct {
        std::optional<std::string> tz;
        QStringList files;
    } cases[] = {
        {std::nullopt, {"/etc/localtime", "/etc/timezone"}},
        {":/home/u/zone", {"/home/u/zone"}},
        {"/home/u/zone", {"/home/u/zone"}},
        {":Europe/Paris", {}},
        {"Europe/Paris", {}},
        {"CET-1CEST", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        testing::EnvironmentGuard::set("TZ", c.tz);
        EXPECT_EQ(SystemTimeEvents::zoneFilesOfEnvironment(), c.files) << c.tz.value_or("(unset)");
    }
}

}  // namespace
}  // namespace wharfside::platform
