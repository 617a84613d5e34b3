/*
 * Starts real processes through ApplicationLauncher and checks what reached them. Most tests
 * launch a small shell script, the recorder, which writes its folder, one variable and its
 * arguments to a file named by its process ID; recording() and allRecordings() wait for these
 * files and read them back. The fixture uses the recorder as opener and terminal too, so those
 * paths are observed the same way. Other tests inspect processes through /proc, and the reveal
 * tests use a private D-Bus daemon, skipping that part when none is available.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDBusMessage>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <set>

#include "../support/FixturePaths.h"
#include "ServiceTestSupport.h"
#include "platform/Applications.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessStarts.h"
#include "platform/linux/ApplicationLauncher.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::PrivateBus;
using wharfside::testing::spinFor;
using wharfside::testing::spinUntil;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

// What one run of the recorder saw: its working folder, the launcher's variable and its arguments,
// the program itself first.
struct Recording {
    std::string folder;
    // Empty when the variable was not set, since the script substitutes nothing for it.
    std::string launchedFrom;
    std::vector<std::string> arguments;
};

class ApplicationLauncherTest : public ::testing::Test {
  protected:
    // Must be declared before the paths below, which are built from it during initialization.
    TempFolder temp;
    // Spaces in the program's own path must survive as well.
    std::filesystem::path recorder = temp / "bin dir" / "record";
    std::filesystem::path recordings = temp / "recordings";

    // In the script $$ is the shell's own process ID, which lets a test find the file by the ID
    // launch() returns. Output goes to a .part file first and is then renamed within the folder,
    // so a reader never sees half a recording under the final name. Fields end in NUL because
    // arguments may contain blanks, quotes and line breaks. Without the execute permission the
    // script could not be started as a program.
    void SetUp() override {
        std::filesystem::create_directories(recorder.parent_path());
        std::filesystem::create_directories(recordings);
        // Each run writes NUL-separated fields to a file named by its process id, complete or not at all.
        writeText(recorder,
                  "#!/bin/sh\nout='" + (recordings / "").string() +
                      "'$$\nprintf '%s\\0' \"$(pwd)\" \"${GIO_LAUNCHED_DESKTOP_FILE-}\" \"$0\" \"$@\" "
                      "> \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        ::chmod(recorder.c_str(), 0755);
    }

    // The recorder also plays the opener and the terminal; --in-terminal marks the runs that went
    // through the terminal command. No session bus is set, so a test that needs one adds it.
    ApplicationLauncher::Options options() const {
        ApplicationLauncher::Options options;
        options.opener = recorder.string();
        options.terminal = {recorder.string(), "--in-terminal"};
        return options;
    }

    // The entry exists only in memory: its file path is passed on to the program, but no file is
    // written there. Exec is set last and wins over one in the map.
    DesktopEntry entry(const std::string& exec, std::map<std::string, std::string> more = {}) const {
        DesktopEntry entry;
        entry.id = "recorder.desktop";
        entry.file = temp / "applications" / "recorder.desktop";
        entry.values = std::move(more);
        entry.values["Exec"] = exec;
        return entry;
    }

    // The path contains a blank, so an Exec line needs it in quotes to keep it one argument.
    std::string quotedRecorder() const { return "\"" + recorder.string() + "\""; }

    // Waits for the recording of this process and returns nothing if it does not appear in time.
    // Tests that dereference the result directly count on the recording being there.
    std::optional<Recording> recording(int pid) const {
        const auto file = recordings / std::to_string(pid);
        if (!spinUntil([&] { return std::filesystem::exists(file); })) return std::nullopt;
        const std::string text = wharfside::testing::readText(file);
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Every field, the last one included, ends in NUL, so an empty argument still counts as a
        // field. "a", NUL, NUL gives the two fields "a" and "".
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(text.substr(start, end - start));
        // Folder, variable and program are written even when there are no arguments, so fewer than
        // three fields is no valid recording.
        if (fields.size() < 3) return std::nullopt;
        return Recording{fields[0], fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())};
    }

    // The arguments of every recording made, after the program, in no particular order.
    std::multiset<std::vector<std::string>> allRecordings(std::size_t expected) const {
        // Files still named .part are unfinished and not counted. If the wait runs out, the
        // recordings found so far are returned and the caller's comparison fails.
        spinUntil([&] {
            std::size_t count = 0;
            for (const auto& file : std::filesystem::directory_iterator(recordings))
                count += file.path().extension() != ".part";
            return count >= expected;
        });
        // A multiset, because processes finish in any order while two equal runs must still count
        // as two.
        std::multiset<std::vector<std::string>> all;
        for (const auto& file : std::filesystem::directory_iterator(recordings))
            if (file.path().extension() != ".part")
                if (auto seen = recording(std::stoi(file.path().filename())))
                    all.insert(std::vector<std::string>(seen->arguments.begin() + 1, seen->arguments.end()));
        return all;
    }
};

TEST_F(ApplicationLauncherTest, RunsTheExecArgumentsExactlyWithoutAShell) {
    const std::filesystem::path work = temp / "work";
    std::filesystem::create_directories(work);
    // Through a shell this name would break apart at its quotes and create a file called pwned,
    // and the asterisk below would expand to the files in the folder.
    const std::string awkward = (temp / "it's a \"file\" with  spaces; $(touch pwned) `id`.txt").string();
    const std::string other = (temp / "*").string();
    ApplicationLauncher launcher(options());

    const auto pids = launcher.launch(
        entry(quotedRecorder() + " --title %c \"two  words\" %F", {{"Name", "Rec"}, {"Path", work.string()}}),
        {awkward, other}, "C");

    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(pids.size(), 1u);
    const auto seen = recording(pids[0]);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->arguments,
              (std::vector<std::string>{recorder.string(), "--title", "Rec", "two  words", awkward, other}));
    // The Path key of the entry must become the working folder of the program.
    EXPECT_EQ(seen->folder, work.string());
    EXPECT_EQ(seen->launchedFrom, (temp / "applications" / "recorder.desktop").string());
    // Both the program's working folder and the folder holding the named file are searched for the
    // trace a shell would leave.
    EXPECT_FALSE(std::filesystem::exists(work / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(temp / "pwned"));
}

// A started program is detached: it is gone, or a zombie until whoever adopted it reaps it.
bool hasExited(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text(std::istreambuf_iterator<char>(stat), {});
    // The program name stands in parentheses and may itself contain one, so the last closing
    // parenthesis marks its end. The state letter follows after a blank, and Z means zombie.
    const auto name = text.rfind(')');
    // Empty text means the file could not be read because the process is already gone.
    return text.empty() || (name != std::string::npos && text.compare(name, 3, ") Z") == 0);
}

TEST_F(ApplicationLauncherTest, AFileNameNeverBecomesPartOfTheEntrysShellCommand) {
    const std::filesystem::path work = temp / "work";
    std::filesystem::create_directories(work);
    std::vector<std::string> dropped;
    // Pasted into the entry's command, the first name would give "echo …/x;touch p;#.txt >> log"
    // and so create a file p.
    for (const char* name : {"x;touch p;#.txt", "y$(touch p)z.txt"}) {
        dropped.push_back((temp / name).string());
        writeText(dropped.back(), "");
    }
    const auto file = temp / "applications" / "logger.desktop";
    std::filesystem::create_directories(file.parent_path());
    // Written to disk and loaded again, so that the line passes through the same reading and
    // unescaping as an installed entry.
    writeText(file, "[Desktop Entry]\nType=Application\nName=Logger\nPath=" + work.string() +
                        "\nExec=/bin/sh -c \"echo %f >> log\"\n");
    const auto loaded = readDesktopEntryFile(file);
    ASSERT_TRUE(loaded);
    ApplicationLauncher launcher(options());

    const auto pids = launcher.launch(*loaded, dropped, "C");

    // Checking that p is missing proves something only after the processes have ended; before
    // that, it might just not have been created yet.
    for (const int pid : pids) EXPECT_TRUE(spinUntil([&] { return hasExited(pid); })) << pid;
    ASSERT_TRUE(std::filesystem::exists(work / "log"));
    // The code reached the shell as plain text, and the single line shows that the command ran
    // once although two files were dropped.
    EXPECT_EQ(wharfside::testing::readText(work / "log"), "%f\n");
    EXPECT_FALSE(std::filesystem::exists(work / "p"));
    EXPECT_FALSE(std::filesystem::exists(temp / "p"));
}

// The start environment of a running process, as /proc gives it.
std::vector<std::string> startEnvironmentOf(int pid) {
    // The kernel shows the environment as it was given at exec, with NUL after each entry. The
    // result is empty when the file cannot be read or has no content yet.
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    const std::string text(std::istreambuf_iterator<char>(file), {});
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        entries.push_back(text.substr(start, end - start));
    return entries;
}

TEST_F(ApplicationLauncherTest, OnlyAProgramStartedItselfWithTheAllowedEnvironmentCountsAsStartedHere) {
    // Variables of this program's own that would make a toolkit or driver load code from elsewhere.
    ::setenv("LIBGL_DRIVERS_PATH", temp.path().c_str(), 1);
    ::setenv("QT_PLUGIN_PATH", temp.path().c_str(), 1);
    const char* display = ::getenv("DISPLAY");
    // Copied into a string, because the pointer from getenv may no longer be valid after the
    // setenv below. No value records that the variable was unset.
    const std::optional<std::string> ownDisplay =
        display ? std::optional<std::string>(display) : std::nullopt;
    ::setenv("DISPLAY", ":77", 1);
    // An allowed variable and the entry's file whose bytes are no UTF-8: each reaches the program as
    // it is.
    const char* dirs = ::getenv("XDG_CONFIG_DIRS");
    const std::optional<std::string> ownDirs = dirs ? std::optional<std::string>(dirs) : std::nullopt;
    ::setenv("XDG_CONFIG_DIRS", "/etc/odd\xff", 1);
    // The bytes fe and ff never occur in UTF-8, so any conversion of this path through Unicode
    // text on its way to the program would change it.
    const std::filesystem::path entryFile = temp / "apps\xfe\xff" / "recorder.desktop";
    const std::string sleep = "/bin/sleep";
    const auto wrapper = temp / "wrapper";
    // The script replaces itself with sleep, so the process ends up running the expected file
    // without having been started as it.
    writeText(wrapper, "#!/bin/sh\nexec " + sleep + " \"$1\"\n");
    ::chmod(wrapper.c_str(), 0755);
    // Every case ends as sleep with the argument 30, and only the way there differs. "sleep %f"
    // gets 30 as an opened file and counts as started here; "sleep 30" gets it from the entry and
    // does not. The wrapper case shows that the two results are separate: it receives the reduced
    // environment, yet does not count as started here.
    const struct {
        const char* what;
        std::string exec;
        bool declaresCompiledCode;
        bool startedHere;
        // True when this program's QT_PLUGIN_PATH is expected to reach the started process, false
        // when it must be held back.
        bool ownEnvironment;
    } cases[] = {
        {"the program itself, with the files it opens", "sleep %f", true, true, false},
        {"with arguments of the entry's own", "sleep 30", true, false, true},
        {"through env with a variable of the entry's", "env LIBGL_DRIVERS_PATH=/tmp " + sleep + " %f", true,
         false, true},
        {"through a shell", "/bin/sh -c \"exec " + sleep + " 30\"", true, false, true},
        // Started as itself, but the process runs its interpreter and then another file.
        {"through a script that runs it", wrapper.string() + " %f", true, false, false},
        {"a program that compiles no code", sleep + " %f", false, false, true},
    };
    ApplicationLauncher launcher(options());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> more;
        // Entries with this key are the ones that can get the reduced environment; the last case
        // leaves it out and keeps the full one.
        if (c.declaresCompiledCode) more["X-Parley-CompilesCode"] = "true";
        DesktopEntry started = entry(c.exec, more);
        started.file = entryFile;
        // The target "30" is no real file. It becomes the argument of sleep and keeps the process
        // alive long enough to be inspected.
        const auto pids = launcher.launch(started, {"30"}, "C");
        ASSERT_EQ(pids.size(), 1u);
        const auto process = ProcessHandle::open(pids[0]);
        ASSERT_TRUE(process);
        // A shell, env or the wrapper runs first and is replaced by sleep a little later. Asking
        // earlier would judge the wrong program.
        ASSERT_TRUE(spinUntil([&] { return process->executable() == fileIdentity(sleep); }));
        EXPECT_EQ(ProcessStarts::shared().startedHere(*process), c.startedHere);
        // The new image's environment is in place a moment after its file.
        std::vector<std::string> environment;
        ASSERT_TRUE(spinUntil([&] { return !(environment = startEnvironmentOf(pids[0])).empty(); }));
        const auto has = [&](const std::string& entry) {
            return std::find(environment.begin(), environment.end(), entry) != environment.end();
        };
        // These three are expected in every case, whether the environment is reduced or not.
        EXPECT_TRUE(has("DISPLAY=:77"));
        EXPECT_TRUE(has("GIO_LAUNCHED_DESKTOP_FILE=" + entryFile.string()));
        EXPECT_TRUE(has("XDG_CONFIG_DIRS=/etc/odd\xff"));
        if (c.declaresCompiledCode) {
            EXPECT_TRUE(has("HOME=" + std::string(::getenv("HOME"))));
        }
        EXPECT_EQ(has("QT_PLUGIN_PATH=" + temp.path().string()), c.ownEnvironment);
        ::kill(pids[0], SIGKILL);
    }
    ::unsetenv("LIBGL_DRIVERS_PATH");
    ::unsetenv("QT_PLUGIN_PATH");
    // A variable that was unset before is removed again and not set to an empty string, as later
    // tests in this process could tell the difference.
    if (ownDirs)
        ::setenv("XDG_CONFIG_DIRS", ownDirs->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_DIRS");
    if (ownDisplay)
        ::setenv("DISPLAY", ownDisplay->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

TEST_F(ApplicationLauncherTest, StartsOneProcessPerFileForASingleFileCode) {
    ApplicationLauncher launcher(options());
    const auto pids = launcher.launch(entry(quotedRecorder() + " --open %f"), {"/a b", "/c"}, "C");
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_NE(pids[0], pids[1]);
    // The process IDs come back in the order of the targets, so the first belongs to "/a b", which
    // also stays one argument.
    EXPECT_EQ(recording(pids[0])->arguments, (std::vector<std::string>{recorder.string(), "--open", "/a b"}));
    EXPECT_EQ(recording(pids[1])->arguments, (std::vector<std::string>{recorder.string(), "--open", "/c"}));
}

TEST_F(ApplicationLauncherTest, TerminalApplicationsRunInsideTheTerminalCommand) {
    ApplicationLauncher launcher(options());
    const auto pids = launcher.launch(entry("top -d 1", {{"Terminal", "true"}}), {}, "C");
    ASSERT_EQ(pids.size(), 1u);
    // The terminal command comes first and the entry's own arguments follow one by one, not joined
    // into a single string. The recorder stands in for the terminal, so top itself is not run.
    EXPECT_EQ(recording(pids[0])->arguments,
              (std::vector<std::string>{recorder.string(), "--in-terminal", "top", "-d", "1"}));
}

TEST_F(ApplicationLauncherTest, AProgramThatCannotStartIsAnError) {
    ApplicationLauncher launcher(options());
    // The failure must come out of launch() itself as an exception, not as a process ID that turns
    // out to be useless.
    try {
        launcher.launch(entry((temp / "missing program").string()), {}, "C");
        FAIL() << "no error";
    } catch (const LaunchError& error) {
        EXPECT_EQ(error.code(), LaunchError::Code::startFailed);
    }
    auto missingOpener = options();
    missingOpener.opener = (temp / "no-opener").string();
    ApplicationLauncher opener(missingOpener);
    // A missing opener must be reported in the same way as a missing program.
    EXPECT_THROW(opener.open({"/x"}), LaunchError);
}

TEST_F(ApplicationLauncherTest, OpensEachTargetWithTheOpener) {
    ApplicationLauncher launcher(options());
    const std::string folder = (temp / "a folder; rm -rf ~").string();
    launcher.open({folder, "https://example.org/?q=a b&x=$HOME"});
    // open() is used here without process IDs, so the recordings are found by their number. Two
    // separate runs with one argument each show that every target got its own opener and that
    // nothing in it was expanded.
    EXPECT_EQ(allRecordings(2),
              (std::multiset<std::vector<std::string>>{{folder}, {"https://example.org/?q=a b&x=$HOME"}}));
}

TEST_F(ApplicationLauncherTest, RevealOpensTheFolderWhenNoFileManagerServiceAnswers) {
    const std::string file = (temp / "docs" / "report 1.pdf").string();
    {
        // The folder docs is never created: the opener just gets the parent path of the item as
        // text.
        ApplicationLauncher launcher(options());  // no session bus at all
        launcher.reveal(file);
        EXPECT_EQ(allRecordings(1), (std::multiset<std::vector<std::string>>{{(temp / "docs").string()}}));
    }
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    // Removes the first half's recording, which would otherwise satisfy the wait below before the
    // new one is written.
    std::filesystem::remove_all(recordings);
    std::filesystem::create_directories(recordings);
    auto withBus = options();
    withBus.sessionBus = bus.connect("launcher");  // a bus without a file manager on it
    ApplicationLauncher launcher(withBus);
    launcher.reveal(file);
    EXPECT_EQ(allRecordings(1), (std::multiset<std::vector<std::string>>{{(temp / "docs").string()}}));
}

// Stands in for the desktop's file manager. The class info gives the interface name under which Qt
// exports the slot, and Q_OBJECT in a .cpp file needs the .moc include at the end.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    // One list of URIs per call, in the order the calls arrived.
    std::vector<QStringList> shown;

  public slots:
    // Name and parameter types form the D-Bus signature, so the unused second string must stay for
    // the call to be delivered here.
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

TEST_F(ApplicationLauncherTest, RevealAsksTheFileManagerToSelectTheItem) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    FakeFileManager fileManager;
    QDBusConnection service = bus.connect("file-manager");
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    // Without ExportAllSlots the object would be registered but ShowItems could not be called over
    // the bus.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                       QDBusConnection::ExportAllSlots));
    auto withBus = options();
    // A second connection, so the launcher reaches the service over the bus like any other client.
    withBus.sessionBus = bus.connect("launcher");
    ApplicationLauncher launcher(withBus);

    launcher.reveal(temp / "docs" / "report #1.pdf");

    // The fake runs in this process, so the call is waited for by spinning and not by blocking.
    ASSERT_TRUE(spinUntil([&] { return !fileManager.shown.empty(); }));
    const QString expected =
        QString::fromStdString(testing::fileUrl((temp / "docs" / "report #1.pdf").string()));
    // Checks the helper's own result, so that a wrong encoding cannot pass by being wrong on both
    // sides. The blank must be %20 and the number sign %23, because a bare # would start a
    // fragment and cut off the name.
    EXPECT_TRUE(expected.endsWith("/docs/report%20%231.pdf")) << expected.toStdString();
    EXPECT_EQ(fileManager.shown[0], QStringList{expected});
    // Something that must not happen cannot be waited for, so an opener started by mistake gets
    // some time to leave its recording.
    spinFor(100);
    EXPECT_TRUE(std::filesystem::is_empty(recordings)) << "the folder must not be opened as well";
}

}  // namespace
}  // namespace wharfside::platform

#include "ApplicationLauncherTests.moc"
