#include "TestMain.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/GraphicsDrivers.h"
#include "platform/KnownPaths.h"
#include "platform/PathQuestions.h"
#include "platform/Plugins.h"
#include "platform/RunTables.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimPathQuestions.h"

namespace wharfside::testing {

namespace {

void usePrivateHome() {
    // Kept until the program exits: settings objects made on first use write to it up to then.
    // Removed by its bytes: the toolkit cannot name, so leaves behind, a file whose name is no UTF-8.
    struct PrivateHome {
        PrivateHome() { folder.setAutoRemove(false); }
        ~PrivateHome() {
            std::error_code ec;
            if (folder.isValid()) std::filesystem::remove_all(folder.path().toStdString(), ec);
        }
        QTemporaryDir folder;
    };
    static PrivateHome home;
    if (!home.folder.isValid()) return;
    const std::string root = home.folder.path().toStdString();
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    // What the graphics drivers cache (Mesa's shaders, for the X server and every program it serves)
    // goes below the user's own cache folder, which Mesa takes from the password database, not HOME.
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // The session's runtime folder, which the toolkit would otherwise make as /tmp/runtime-<user>.
    const std::string runtime = root + "/runtime";
    if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// The plugins of this build, in "src/app/plugins" of the build folder the program lies in.
void usePluginsOfThisBuild() {
    if (!qEnvironmentVariableIsEmpty("WHARFSIDE_PLUGIN_DIR")) return;
    std::error_code ec;
    for (auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
         !folder.empty() && folder != folder.root_path(); folder = folder.parent_path())
        if (std::filesystem::exists(folder / "CMakeCache.txt", ec)) {
            ::setenv("WHARFSIDE_PLUGIN_DIR", (folder / "src/app/plugins").c_str(), 1);
            return;
        }
}

std::unique_ptr<QCoreApplication> makeApplication(TestStart::Application kind, int& argc, char** argv) {
    switch (kind) {
        case TestStart::Application::none:
            return nullptr;
        case TestStart::Application::core:
            return std::make_unique<QCoreApplication>(argc, argv);
        case TestStart::Application::widgets:
            // Also when the test list is read outside CTest, which sets the platform itself.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QApplication>(argc, argv);
    }
    return nullptr;
}

}  // namespace

int runTests(int argc, char** argv, const TestStart& start) {
    ::testing::InitGoogleTest(&argc, argv);
    usePrivateHome();
    usePluginsOfThisBuild();
    if (start.prepare) start.prepare();
    int result = 0;
    {
        const auto application = makeApplication(start.application, argc, argv);
        wharfside::platform::keepGraphicsDriversLoaded();
        // Paths are asked of a disk that answers at once, afresh at every look; the tests of a
        // disk that does not answer ask their own questions.
        wharfside::platform::SimPathQuestions answering;
        wharfside::platform::PathQuestions::setShared(&answering);
        std::optional<wharfside::platform::KnownPaths> known;
        if (application) {
            known.emplace(answering, wharfside::platform::Scheduler::main(), 0.0);
            wharfside::platform::KnownPaths::setShared(&*known);
        }
        result = RUN_ALL_TESTS();
        // As the program's run ends: what the run's tables hold, then what the plugins made, goes
        // while the application still exists.
        wharfside::platform::RunTables::releaseAll();
        if (application) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wharfside::platform::Plugins::releaseAll();
        wharfside::platform::KnownPaths::setShared(nullptr);
        wharfside::platform::PathQuestions::setShared(nullptr);
    }
    if (start.finish) start.finish();
    return result;
}

// Called from static initialisers of the test program, so it keeps its state in function statics.
const char* pathFromProgram(const char* relative) {
    static const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    static std::deque<std::string> paths;
    return paths.emplace_back((folder / relative).lexically_normal().string()).c_str();
}

}  // namespace wharfside::testing
