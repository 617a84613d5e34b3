// What tells whether a process may run code besides its own file: the places its loader was told to
// load from, its tracer, and the code it has mapped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/Spin.h"
#include "TestSupport.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessStarts.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using platform::CodeTrust;

// The C library this test runs, as its own mappings name it.
fs::path mappedLibrary(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && fs::path(line.substr(slash)).filename().string().starts_with(name))
            return line.substr(slash);
    }
    return {};
}

// One mapping line of a file as the kernel writes it, with its device and inode (or another one).
std::string mappingOf(const fs::path& file, const char* permissions = "r-xp", ino_t inodeShift = 0) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x", ::major(info.st_dev), ::minor(info.st_dev));
    return "7f0000000000-7f0000001000 " + std::string(permissions) + " 00000000 " + device + " " +
           std::to_string(info.st_ino + inodeShift) + "                   " + file.string();
}

// A start environment as /proc gives it: each entry ends in NUL.
std::string environmentOf(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) text += entry + '\0';
    return text;
}

// A folder anyone may write into, whatever the temporary folder's own rights: nothing in it is trusted.
struct OpenFolder {
    TempFolder folder;
    fs::path open = folder / "open";
    OpenFolder() {
        fs::create_directories(open);
        ::chmod(open.c_str(), 0757);
    }
    fs::path file(const std::string& name) const {
        writeText(open / name, "code");
        return open / name;
    }
};

TEST(CodeTrust, OnlyWhatRootOrTheTrustedOwnerAloneCanWriteAllTheWayDown) {
    const fs::path libc = mappedLibrary("libc.so");
    ASSERT_FALSE(libc.empty());
    OpenFolder f;
    const fs::path link = f.folder / "libc-link.so";
    fs::create_symlink(libc, link);
    const fs::path groupWritable = f.folder / "group.so";
    writeText(groupWritable, "code");
    ::chmod(groupWritable.c_str(), 0664);
    const struct {
        fs::path path;
        bool trusted;
    } cases[] = {
        {libc, true},
        {libc.parent_path(), true},
        {"/", true},
        {link, true},  // the code is the file the link leads to
        {f.file("preload.so"), false},
        {f.open, false},
        {groupWritable, false},
        {f.folder / "missing.so", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeTrust{}.trusts(c.path), c.trusted) << c.path;
    // The tests' own builds belong to their user: trusted only when that owner is, wherever the
    // checkout lies (under /tmp too).
    const fs::path own = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_TRUE(CodeTrust{::geteuid()}.trusts(own));
}

TEST(CodeTrust, ASharedStickyFolderKeepsWhatItsOwnersPutThereFromOthers) {
    TempFolder f;
    // As /tmp is: anyone may add to it, only the owner of an entry may remove or rename it.
    const fs::path shared = f / "shared";
    fs::create_directories(shared / "build");
    ::chmod(shared.c_str(), 01777);
    writeText(shared / "build" / "lib.so", "code");
    writeText(shared / "loose.so", "code");
    writeText(shared / "writable.so", "code");
    ::chmod((shared / "writable.so").c_str(), 0666);
    fs::create_directories(shared / "open");
    ::chmod((shared / "open").c_str(), 0777);
    writeText(shared / "open" / "lib.so", "code");
    fs::create_directories(shared / "inner" / "build");
    ::chmod((shared / "inner").c_str(), 01777);
    writeText(shared / "inner" / "build" / "lib.so", "code");
    const CodeTrust trust{::geteuid()};
    const struct {
        fs::path path;
        bool trusted;
    } cases[] = {
        {shared / "build" / "lib.so", true},
        {shared / "build", true},
        {shared / "loose.so", true},
        {shared / "inner" / "build" / "lib.so", true},
        // Anyone may add libraries to the folder itself, or change a file anyone may write.
        {shared, false},
        {shared / "inner", false},
        {shared / "writable.so", false},
        // A folder anyone may write that is not sticky lets anyone replace what is in it.
        {shared / "open" / "lib.so", false},
    };
    for (const auto& c : cases) EXPECT_EQ(trust.trusts(c.path), c.trusted) << c.path;
    // The owner of a sticky folder may remove anything in it: one of another user keeps nothing.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(trust.trusts(shared / "build" / "lib.so"));
    }
}

TEST(ForeignLoaderVariables, EveryListEntryMustNameTrustedCodeOrABareLibraryName) {
    const fs::path libc = mappedLibrary("libc.so");
    OpenFolder f;
    const std::string untrusted = f.file("scrub.so").string();
    const std::string folder = f.open.string();
    const struct {
        std::vector<std::string> environment;
        std::vector<std::string> foreign;
    } cases[] = {
        {{"PATH=/usr/bin"}, {}},
        {{"LD_PRELOAD=" + libc.string()}, {}},
        {{"LD_PRELOAD=libm.so.6  libz.so.1"}, {}},
        {{"LD_LIBRARY_PATH=/usr/lib:" + libc.parent_path().string()}, {}},
        {{"XLD_PRELOAD=" + untrusted, "LD_PRELOADS=" + untrusted}, {}},
        {{"LD_PRELOAD="}, {"LD_PRELOAD"}},
        {{"LD_PRELOAD=libm.so.6 " + untrusted}, {"LD_PRELOAD"}},
        {{"LD_PRELOAD=./scrub.so"}, {"LD_PRELOAD"}},
        {{"LD_AUDIT=" + untrusted}, {"LD_AUDIT"}},
        {{"LD_LIBRARY_PATH=" + folder}, {"LD_LIBRARY_PATH"}},
        {{"LD_LIBRARY_PATH=/usr/lib:"}, {"LD_LIBRARY_PATH"}},
        {{"LD_LIBRARY_PATH=lib"}, {"LD_LIBRARY_PATH"}},
        {{"LD_LIBRARY_PATH=$ORIGIN/../lib"}, {"LD_LIBRARY_PATH"}},
        {{"LD_LIBRARY_PATH=" + folder, "PATH=/usr/bin", "LD_PRELOAD="}, {"LD_LIBRARY_PATH", "LD_PRELOAD"}},
        // Where a toolkit or a driver loads plugins from.
        {{"LIBGL_DRIVERS_PATH=/usr/lib", "QT_PLUGIN_PATH=/usr/lib:/lib"}, {}},
        {{"QT_PLUGIN_PATH=" + folder}, {"QT_PLUGIN_PATH"}},
        {{"LIBGL_DRIVERS_PATH=dri"}, {"LIBGL_DRIVERS_PATH"}},
        {{"VK_ICD_FILENAMES=" + untrusted, "GTK_PATH=" + folder,
          "__EGL_VENDOR_LIBRARY_FILENAMES=" + untrusted, "GIO_MODULE_DIR=" + folder},
         {"VK_ICD_FILENAMES", "GTK_PATH", "__EGL_VENDOR_LIBRARY_FILENAMES", "GIO_MODULE_DIR"}},
    };
    for (const auto& c : cases) {
        const std::string environment = environmentOf(c.environment);
        EXPECT_EQ(platform::foreignLoaderVariables(environment, CodeTrust{}), c.foreign)
            << c.environment.front();
    }
    // A tracer as the status tells; a status without the line tells nothing.
    EXPECT_EQ(platform::tracerOf("Name:\tx\nTracerPid:\t0\n"), platform::ForeignCode::none);
    EXPECT_EQ(platform::tracerOf("TracerPid:\t412\n"), platform::ForeignCode::tracer);
    EXPECT_EQ(platform::tracerOf("Name:\tx\n"), platform::ForeignCode::unknown);
}

TEST(MapsOnlyTrustedCode, EachExecutableMappingIsTheProgramOrATrustedFileUnchangedSinceMapped) {
    const fs::path libc = mappedLibrary("libc.so");
    OpenFolder f;
    const fs::path program = f.file("program");
    const fs::path injected = f.file("injected.so");
    const auto runs = *platform::fileIdentity(program);
    const struct {
        const char* what;
        std::string line;
        bool only;
        // The same where the program declares that it compiles code.
        bool onlyDeclared;
    } cases[] = {
        {"a system library", mappingOf(libc), true, true},
        {"the program's own file, wherever it lies", mappingOf(program), true, true},
        {"the kernel's own code", "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0   [vsyscall]",
         true, true},
        {"data of an untrusted file", mappingOf(injected, "rw-p"), true, true},
        {"code of an untrusted file", mappingOf(injected), false, false},
        {"a library replaced since it was mapped", mappingOf(libc, "r-xp", 1), false, false},
        {"a file removed since", mappingOf(libc) + " (deleted)", false, false},
        // A renderer's shaders, or a library that copied itself there and let go of its file.
        {"code of no file", "7f0000000000-7f0000001000 rwxp 00000000 00:00 0 ", false, true},
        {"code of no file made executable", "7f0000000000-7f0000001000 r-xp 00000000 00:00 0 ", false, true},
        {"a file's name without its device", "7f0000000000-7f0000001000 r-xp 00000000 00:00 0   lib.so",
         false, false},
        {"a memory file", "7f0000000000-7f0000001000 r-xp 00000000 00:01 2049   /memfd:x (deleted)", false,
         false},
        // What smaps adds: a page of a file's code written since it was mapped is no longer the file's.
        {"a library's code, every page still the file's",
         mappingOf(libc) +
             "\nSize:                  4 kB\nAnonymous:             0 kB\nVmFlags: rd ex mr mw me",
         true, true},
        {"a library's code written since it was mapped",
         mappingOf(libc) + "\nSize:                  4 kB\nAnonymous:             4 kB", false, false},
        {"the program's code written since", mappingOf(program) + "\nAnonymous:             4 kB", false,
         false},
        {"a library's data written, as data is", mappingOf(libc, "rw-p") + "\nAnonymous:             4 kB",
         true, true},
        {"executable heap", "55d0c0000000-55d0c0021000 rwxp 00000000 00:00 0   [heap]", false, false},
        {"named memory", "7f0000000000-7f0000001000 r-xp 00000000 00:00 0   [anon:jit]", false, false},
        {"a line that does not read", "7f0000000000 r-xp", false, false},
    };
    for (const auto& c : cases) {
        const std::string maps = mappingOf(libc) + "\n" + c.line + "\n" + mappingOf(program) + "\n";
        EXPECT_EQ(platform::mapsOnlyTrustedCode(maps, runs, CodeTrust{}), c.only) << c.what << ": " << c.line;
        EXPECT_EQ(platform::mapsOnlyTrustedCode(maps, runs, CodeTrust{}, platform::CompiledCode::declared),
                  c.onlyDeclared)
            << c.what << " (declared): " << c.line;
    }
}

TEST(ProcessHandle, ThisProcessRunsOnlyItsOwnAndTrustedCode) {
    const auto self = platform::ProcessHandle::open(::getpid());
    ASSERT_TRUE(self);
    // The test's libraries are its own user's build: trusted as that owner's, not as root's alone
    // when another user builds.
    EXPECT_EQ(self->foreignCode(CodeTrust{::geteuid()}), platform::ForeignCode::none);
}

TEST(ProcessHandle, CodeOfNoFileCountsOnlyWhereTheProgramDeclaresThatItCompilesCode) {
    const auto self = platform::ProcessHandle::open(::getpid());
    ASSERT_TRUE(self);
    const CodeTrust trust{::geteuid()};
    // Code this process wrote into memory of no file, as a renderer compiles a shader.
    const long size = ::sysconf(_SC_PAGESIZE);
    void* page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    static_cast<unsigned char*>(page)[0] = 0xC3;
    ASSERT_EQ(::mprotect(page, size, PROT_READ | PROT_EXEC), 0);
    EXPECT_EQ(self->foreignCode(trust), platform::ForeignCode::mappedCode);
    // Declared, it still does not count in a process this one did not start: a library loaded at
    // that start may have moved itself there, and only its own memory would tell.
    EXPECT_EQ(self->foreignCode(trust, platform::CompiledCode::declared),
              platform::ForeignCode::compiledCode);
    // A child this process started counts it, as declared, and only as declared.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[1]);
        char byte;
        ::read(ready[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[0]);
    const auto started = platform::ProcessHandle::open(child);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->foreignCode(trust, platform::CompiledCode::declared),
              platform::ForeignCode::compiledCode);
    platform::ProcessStarts::shared().record(started, *platform::fileIdentity("/proc/self/exe"));
    EXPECT_EQ(started->foreignCode(trust, platform::CompiledCode::declared), platform::ForeignCode::none);
    EXPECT_EQ(started->foreignCode(trust), platform::ForeignCode::mappedCode);
    ::close(ready[1]);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::ProcessStarts::shared().startedHere(*started)) << "it has ended";
    ::munmap(page, size);
    EXPECT_EQ(self->foreignCode(trust), platform::ForeignCode::none);
}

TEST(ProcessHandle, AnExecGivesTheSameProcessAnotherImageAndItsStartStays) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        ::read(ready[0], &byte, 1);
        ::execl("/bin/sleep", "sleep", "30", nullptr);
        ::_exit(1);
    }
    ::close(ready[0]);
    const auto process = platform::ProcessHandle::open(child);
    ASSERT_TRUE(process);
    const auto before = process->image();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->executable, platform::fileIdentity("/proc/self/exe"));
    EXPECT_EQ(before->startTime, platform::processStartTime(child));
    EXPECT_GE(before->startTime, platform::processStartTime(::getpid()));
    ::write(ready[1], "x", 1);
    ::close(ready[1]);
    ASSERT_TRUE(spinUntil([&] { return process->executable() == platform::fileIdentity("/bin/sleep"); }));
    const auto after = process->image();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->startTime, before->startTime);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(process->image(), std::nullopt);
    EXPECT_EQ(platform::processStartTime(child), std::nullopt);
}

}  // namespace
}  // namespace wharfside::testing
