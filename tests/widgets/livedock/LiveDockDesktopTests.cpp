#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "../../desktop/XSession.h"
#include "../../platform/ServiceTestSupport.h"
#include "LiveDockFixtures.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/linux/GnomeFavoriteApps.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SystemDockPreferencesFile.h"
#include "platform/sim/SimPlatform.h"
#include "widgets/livedock/LiveDockDesktop.h"

namespace wharfside {
namespace {

using testing::XSession;

// The data source on this desktop's own services: a private X server with a real terminal, and
// the dock's change signal sent on a private session bus as another program sends it.
TEST(LiveDockOnTheDesktop, ListsAStartedApplicationAndRefreshesOnTheDocksSignal) {
    auto& session = XSession::shared();
    if (!session.isRunning() && !session.start()) {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    if (QStandardPaths::findExecutable("xterm").isEmpty()) GTEST_SKIP() << "xterm is not installed";
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    platform::DBusDistributedNotifications notifications(bus.connect("livedock"));
    platform::Platform desktop = platform::makeLinuxPlatform();
    if (!desktop.applications->installedApplication("debian-xterm.desktop"))
        GTEST_SKIP() << "xterm has no installed entry here";

    QThreadPool worker;
    worker.setMaxThreadCount(1);
    std::atomic<int> fetches = 0;
    auto collaborators = liveDockDesktopCollaborators(desktop, &notifications, {}, [] { return false; });
    collaborators.runInBackground = [&](std::function<void()> work) {
        ++fetches;
        worker.start(std::move(work));
    };
    LiveDockDataSource source(std::move(collaborators));
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);

    QProcess terminal;
    terminal.start("xterm", {"-geometry", "40x5"});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    const auto pid = static_cast<std::int32_t>(terminal.processId());
    const auto shown = [&] {
        for (const auto& item : source.items())
            if (item.processIdentifier == pid) return &item;
        return static_cast<const LiveDockItem*>(nullptr);
    };
    ASSERT_TRUE(testing::spinUntil([&] { return shown() != nullptr; }, 20000))
        << "the terminal was not listed";
    EXPECT_EQ(shown()->name, "XTerm");
    EXPECT_EQ(shown()->bundleID, "debian-xterm");
    EXPECT_TRUE(shown()->path.ends_with("/debian-xterm.desktop"));
    EXPECT_TRUE(shown()->isRunning);
    ASSERT_TRUE(testing::spinUntil([&] { return !source.isLoading(); }, 5000));

    const int before = fetches;
    QProcess sender;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    sender.setProcessEnvironment(environment);
    sender.start("dbus-send", {"--session", "--type=signal", "/x", "com.apple.dock.prefchanged"});
    ASSERT_TRUE(sender.waitForFinished(5000));
    ASSERT_EQ(sender.exitCode(), 0);
    ASSERT_TRUE(testing::spinUntil([&] { return fetches > before && !source.isLoading(); }, 5000));
    EXPECT_EQ(fetches, before + 1);

    terminal.terminate();
    terminal.waitForFinished(5000);
    EXPECT_TRUE(testing::spinUntil([&] { return shown() == nullptr; }, 10000));
    source.widgetDisappeared(std::nullopt);
}

// The data source as the program makes it: the program's collaborators over the desktop's services
// (here the stand-ins of its applications), the dock file in the settings folder, fetched on a worker
// and applied on the event loop, in real time. In Running Apps mode the dock file decides which of the
// running applications lead: each of its changes, replaced or written in place, reorders them. The
// two texts have one size, and the writes follow each other closely.
TEST(LiveDockAsTheProgramWiresIt, RunningAppsFollowsEveryChangeOfTheDockFile) {
    testing::DockFixture entries;
    platform::SimPlatform sim = platform::makeSimPlatform();
    std::vector<platform::InstalledApplication> installed;
    for (const char* name : {"alpha", "gamma"})
        installed.push_back({std::string(name) + ".desktop", name, "", "", "", {}, entries.entry(name)});
    sim.applications->setInstalled(installed);
    sim.applications->startRunning({10, "alpha.desktop", "alpha", "", {}, "alpha", {}});
    sim.applications->startRunning({11, "gamma.desktop", "gamma", "", {}, "gamma", {}});
    const auto file = platform::UserDefaults::domainFile(platform::SystemDockPreferences::kDomain);
    std::filesystem::create_directories(file.parent_path());
    const auto pinned = [&](const std::string& name) {
        return Json{{"persistent-apps",
                     Json::array({testing::applicationTile(entries.entry(name), name, name + ".desktop")})}}
            .dump();
    };
    std::ofstream(file) << pinned("gamma");
    // As the program's platform has it: the dock's domain in its file of the settings folder.
    sim.platform.systemDock = std::make_shared<platform::SystemDockPreferencesFile>();
    LiveDockDataSource source(liveDockDesktopCollaborators(sim.platform, nullptr, {}, [] { return false; }));
    source.widgetAppeared(Uuid::generate(), LiveDockMode::runningApps);
    const auto leads = [&](const std::string& first) {
        return testing::spinUntil([&] { return !source.items().empty() && source.items()[0].name == first; },
                                  5000);
    };
    ASSERT_TRUE(leads("gamma")) << testing::namesOf(source.items()).size();

    for (int change = 1; change <= 7; ++change) {
        SCOPED_TRACE(change);
        const bool inPlace = change == 3 || change == 6;
        const std::string first = change % 2 ? "alpha" : "gamma";
        if (inPlace) {
            std::ofstream(file) << pinned(first);
        } else {
            const auto written = file.parent_path() / "com.apple.dock.json.new";
            std::ofstream(written) << pinned(first);
            std::filesystem::rename(written, file);
        }
        EXPECT_TRUE(leads(first)) << (inPlace ? "written in place" : "replaced");
    }
    source.widgetDisappeared(std::nullopt);
}

// GNOME's favourite applications set through dconf on a private session bus, as GNOME Shell stores
// them: Full Dock shows them in their order, without the one no entry is installed for, and follows
// a change within two seconds. The schema is compiled into a folder of the test's own.
TEST(LiveDockGnomeFavorites, FullDockShowsTheFavoritesAndFollowsTheirChange) {
    for (const char* tool : {"glib-compile-schemas", "gsettings", "dbus-daemon"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    if (!std::filesystem::exists("/usr/share/dbus-1/services/ca.desrt.dconf.service"))
        GTEST_SKIP() << "dconf is not installed";
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    testing::DockFixture dock;
    for (const char* name : {"alpha", "beta", "gamma"}) dock.entry(name);
    std::filesystem::create_directories(root / "schemas");
    std::ofstream(root / "schemas" / "org.gnome.shell.gschema.xml")
        << R"(<schemalist><schema id="org.gnome.shell" path="/org/gnome/shell/">)"
        << R"(<key name="favorite-apps" type="as"><default>[]</default></key></schema></schemalist>)";
    QProcess compile;
    compile.start("glib-compile-schemas", {QString::fromStdString((root / "schemas").string())});
    ASSERT_TRUE(compile.waitForFinished(10000) && compile.exitCode() == 0);
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    // Set before the bus starts, which hands them to the dconf service it starts, and before this
    // process first reads settings.
    qputenv("GSETTINGS_SCHEMA_DIR", QByteArray::fromStdString((root / "schemas").string()));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((root / "runtime").string()));
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    // GLib ends a process whose session bus goes away, as this one does when the test ends.
    struct KeptThroughTheBussEnd {
        ~KeptThroughTheBussEnd() { std::signal(SIGTERM, SIG_IGN); }
    } keptThroughTheBussEnd;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    const auto setFavorites = [&](const QString& list) {
        QProcess set;
        set.start("gsettings", {"set", "org.gnome.shell", "favorite-apps", list});
        return set.waitForFinished(10000) && set.exitCode() == 0;
    };
    ASSERT_TRUE(setFavorites("['beta.desktop', 'missing.desktop', 'alpha.desktop']"));

    const auto favorites = platform::GnomeFavoriteApps::find({dock.root()}, bus.connect("gnome"));
    ASSERT_TRUE(favorites);
    LiveDockDataSource::Collaborators c;
    c.preferences = dock.preferences();
    c.findDesktopDock = [&] { return std::shared_ptr<platform::DesktopDock>(favorites); };
    LiveDockDataSource source(std::move(c));
    EXPECT_EQ(source.mirroredDockDescription(), "GNOME's favorite apps");
    source.widgetAppeared(Uuid::generate(), LiveDockMode::fullDock);
    ASSERT_TRUE(testing::spinUntil(
        [&] {
            return testing::namesOf(source.items()) == std::vector<std::string>{"beta", "alpha"};
        },
        10000))
        << testing::namesOf(source.items()).size();

    ASSERT_TRUE(setFavorites("['gamma.desktop', 'beta.desktop']"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(testing::spinUntil(
        [&] {
            return testing::namesOf(source.items()) == std::vector<std::string>{"gamma", "beta"};
        },
        5000));
    EXPECT_LT(clock.elapsed(), 2000);
    source.widgetDisappeared(std::nullopt);
}

}  // namespace
}  // namespace wharfside
