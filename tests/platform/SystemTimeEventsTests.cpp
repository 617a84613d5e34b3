// The system's time zone as Linux keeps it: a link (or a file) the tests lay into folders of their
// own, replaced as the system's tools replace it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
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
        for (const char* zone : {"Europe/Berlin", "Asia/Tokyo", "UTC"})
            testing::writeText(temp / "zoneinfo" / zone, "TZif");
        fs::create_directories(temp / "etc");
    }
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
    SystemTimeEvents events(files());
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

TEST_F(ZoneFiles, AZoneNamedInAFileIsReadWhereNoLinkNamesOne) {
    testing::writeText(localtime(), "TZif copied");
    testing::writeText(temp / "etc" / "timezone", "America/New_York\n");
    SystemTimeEvents events(files());
    EXPECT_EQ(events.systemZone(), "America/New_York");
    const auto changes = counted(events);
    // Rewritten in place, as a package's configuration step writes it.
    testing::writeText(temp / "etc" / "timezone", "Europe/Lisbon\n");
    ASSERT_TRUE(spinUntil([&] { return *changes >= 1; }, 5000));
    EXPECT_EQ(events.systemZone(), "Europe/Lisbon");

    testing::writeText(temp / "etc" / "timezone", "not a zone; rm -rf /\n");
    EXPECT_EQ(SystemTimeEvents(files()).systemZone(), std::nullopt) << "no zone's name";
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
