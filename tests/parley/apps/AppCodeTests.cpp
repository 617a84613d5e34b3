// What may run in a sender besides its signed program: the loader's variables, a tracer, libraries
// that move their code into memory of no file and hide their variables, and the code of no file a
// program that draws compiles, which counts only as its signed entry declares and in a process this
// program started.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AppsTestSupport.h"

namespace wharfside::testing {
namespace {

constexpr const char* kCodePeer = "com.example.Peer";

TEST(AppMessages, ASenderThatMayRunOtherCodeIsNotProved) {
    AppsFixture f;
    Received received(f);
    const auto program = f.peerProgram("peer");
    f.writeEntry(f.system, kCodePeer, program, signedBy(f.teamA));
    const std::string url = "parley-spike-provider://connect?pairing=x";
    const auto write = [&]() -> QProcess& {
        return f.startPeer(program, kCodePeer,
                           {"write", QString::fromStdString(url),
                            QString::fromStdString(received.inbox.path().string()), "stay"});
    };
    // The signed program itself, with its loader told to load more from files that do not exist: the
    // loader says so and goes on, so the peer runs only its own code. What it maps counts, not what its
    // environment says (which it could rewrite); the variables are only named, to word a refusal.
    const std::pair<const char*, const char*> variables[] = {
        {"LD_PRELOAD", "/nonexistent/wharfside-missing/preloaded.so"},
        {"LD_AUDIT", "/nonexistent/wharfside-missing/audit.so"},
        {"LD_LIBRARY_PATH", "/nonexistent/wharfside-missing"},
        {"LD_PRELOAD", ""},
    };
    std::size_t count = 0;
    for (const auto& [name, value] : variables) {
        f.extraPeerEnvironment = {{name, value}};
        write();
        const auto& delivery = received.next(++count);
        EXPECT_TRUE(f.applications->receive(url, &delivery)) << name << "=" << value;
        EXPECT_EQ(delivery.sender->foreignCode(), platform::ForeignCode::none) << name;
        EXPECT_EQ(delivery.sender->foreignLoaderVariables(), std::vector<std::string>{name}) << name;
    }
    // Without them it is proved, until a tracer holds it, and again once it lets go.
    f.extraPeerEnvironment.clear();
    auto& plain = write();
    const auto& delivery = received.next(++count);
    ASSERT_TRUE(f.applications->receive(url, &delivery));
    const pid_t pid = static_cast<pid_t>(plain.processId());
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
        if (errno == EPERM) GTEST_SKIP() << "this machine lets no process trace another";
        FAIL() << std::strerror(errno);
    }
    EXPECT_EQ(delivery.sender->foreignCode(), platform::ForeignCode::tracer);
    EXPECT_FALSE(f.applications->receive(url, &delivery));
    ASSERT_EQ(::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, __WALL), pid);
    ASSERT_EQ(::ptrace(PTRACE_DETACH, pid, nullptr, nullptr), 0);
    EXPECT_TRUE(f.applications->receive(url, &delivery));
}

// A preload library of the kind that hides: its constructor renames its own LD_PRELOAD entry in the
// start environment, so /proc/PID/environ no longer names it while the library stays mapped.
std::optional<fs::path> scrubbingPreload(const fs::path& folder) {
    const QString compiler = QStandardPaths::findExecutable("cc");
    if (compiler.isEmpty()) return std::nullopt;
    const fs::path source = folder / "scrub.c";
    std::ofstream(source)
        << "#include <string.h>\n"
           "extern char **environ;\n"
           "__attribute__((constructor)) static void scrub(void) {\n"
           "    for (char **e = environ; *e; ++e)\n"
           "        if (strncmp(*e, \"LD_PRELOAD=\", 11) == 0) memcpy(*e, \"XX_PRELOAD=\", 11);\n"
           "}\n";
    const fs::path library = folder / "libscrub.so";
    QProcess cc;
    cc.start(compiler, {"-shared", "-fPIC", "-o", QString::fromStdString(library.string()),
                        QString::fromStdString(source.string())});
    if (!cc.waitForFinished(60000) || cc.exitCode() != 0) return std::nullopt;
    return library;
}

TEST(AppMessages, CodeTheSenderHasMappedCountsNotWhatItsEnvironmentSays) {
    AppsFixture f;
    Received received(f);
    const auto program = f.peerProgram("peer");
    f.writeEntry(f.system, kCodePeer, program, signedBy(f.teamA));
    const std::string url = "parley-spike-provider://connect?pairing=x";
    // A folder anyone may write into, whatever the temporary folder's own rights.
    const fs::path open = f.bin / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0757);
    const auto library = scrubbingPreload(open);
    if (!library) {
        if (std::getenv("CI")) FAIL() << "no C compiler for the preload library";
        GTEST_SKIP() << "no C compiler";
    }
    // The sanitizer's runtime must come first among the loaded libraries; the library goes after it.
    const std::string sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
    const std::string untrustedFolder = open.string();
    std::size_t count = 0;
    const auto sender = [&](std::map<std::string, std::string> environment) {
        environment["ASAN_OPTIONS"] = sanitizerOptions + ":verify_asan_link_order=0";
        f.extraPeerEnvironment = environment;
        f.startPeer(program, kCodePeer,
                    {"write", QString::fromStdString(url),
                     QString::fromStdString(received.inbox.path().string()), "stay"});
        return &received.next(++count);
    };

    // Its environment looks clean, its mappings do not.
    const auto* scrubbed = sender({{"LD_PRELOAD", library->string()}});
    std::ifstream environ("/proc/" + std::to_string(scrubbed->sender->pid()) + "/environ");
    const std::string start((std::istreambuf_iterator<char>(environ)), {});
    EXPECT_EQ(start.find("LD_PRELOAD="), std::string::npos) << "the library hid itself";
    EXPECT_NE(start.find("XX_PRELOAD="), std::string::npos);
    EXPECT_FALSE(f.applications->receive(url, scrubbed));
    EXPECT_EQ(scrubbed->sender->foreignCode(), platform::ForeignCode::mappedCode);

    // A search folder the user can write that lends it nothing: what it maps counts, not what its
    // environment says, which only names the variable to word a refusal.
    const auto* searching = sender({{"LD_LIBRARY_PATH", untrustedFolder}});
    EXPECT_TRUE(f.applications->receive(url, searching));
    EXPECT_EQ(searching->sender->foreignCode(), platform::ForeignCode::none);
    EXPECT_EQ(searching->sender->foreignLoaderVariables(), std::vector<std::string>{"LD_LIBRARY_PATH"});

    // Folders only root can write change nothing the signature does not cover.
    const auto* system = sender({{"LD_LIBRARY_PATH", "/usr/lib:/lib"}});
    EXPECT_TRUE(f.applications->receive(url, system));
}

// A library that moves its code into memory of no file: its constructor copies its code aside, and
// from there puts memory of no file with the same bytes where the code was, which its file no longer
// backs. It calls nothing of the C library (an audit library runs before that is ready), and as an
// audit library it takes every loader version. One that `scrubs` also renames the loader variables
// in the start environment that named it, so that its process's environment reads clean.
std::optional<fs::path> movingLibrary(const fs::path& folder, bool scrubs = false) {
#if defined(__x86_64__)
    const QString compiler = QStandardPaths::findExecutable("cc");
    if (compiler.isEmpty()) return std::nullopt;
    const fs::path source = folder / "move.c";
    std::ofstream(source) << R"(#include <elf.h>
#include <sys/mman.h>
#include <sys/syscall.h>
extern const Elf64_Ehdr __ehdr_start __attribute__((visibility("hidden")));
static inline __attribute__((always_inline)) long call(long n, long a, long b, long c, long d, long e, long f) {
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return result;
}
static inline __attribute__((always_inline)) void copy(volatile char* to, const volatile char* from, unsigned long n) {
    while (n--) *to++ = *from++;
}
__attribute__((noinline)) static void replace(char* code, unsigned long size, const char* aside) {
    call(SYS_mmap, (long)code, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    copy(code, aside, size);
    call(SYS_mprotect, (long)code, size, PROT_READ | PROT_EXEC, 0, 0, 0);
}
unsigned int la_version(unsigned int version) { return version; }
__attribute__((constructor)) static void move(int argc, char** argv, char** environment) {
    (void)argc;
    (void)argv;
#ifdef SCRUBS
    for (char** entry = environment; entry && *entry; ++entry)
        if (((*entry)[0] == 'L' && (*entry)[1] == 'D' && (*entry)[2] == '_'))
            (*entry)[0] = (*entry)[1] = 'X';
#else
    (void)environment;
#endif
    const char* base = (const char*)&__ehdr_start;
    const Elf64_Phdr* headers = (const Elf64_Phdr*)(base + __ehdr_start.e_phoff);
    for (int i = 0; i < __ehdr_start.e_phnum; ++i) {
        if (headers[i].p_type != PT_LOAD || !(headers[i].p_flags & PF_X)) continue;
        char* code = (char*)(((unsigned long)base + headers[i].p_vaddr) & ~4095UL);
        unsigned long size = (((unsigned long)base + headers[i].p_vaddr + headers[i].p_memsz + 4095) & ~4095UL) -
                             (unsigned long)code;
        char* aside = (char*)call(SYS_mmap, 0, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        copy(aside, code, size);
        call(SYS_mprotect, (long)aside, size, PROT_READ | PROT_EXEC, 0, 0, 0);
        ((void (*)(char*, unsigned long, const char*))(aside + ((const char*)replace - code)))(code, size, aside);
        call(SYS_munmap, (long)aside, size, 0, 0, 0, 0);
    }
}
)";
    const fs::path library = folder / (scrubs ? "libmovescrub.so" : "libmove.so");
    QStringList arguments = {"-shared",
                             "-fPIC",
                             "-O2",
                             "-nostdlib",
                             "-fno-stack-protector",
                             "-fno-builtin",
                             "-o",
                             QString::fromStdString(library.string()),
                             QString::fromStdString(source.string())};
    if (scrubs) arguments.prepend("-DSCRUBS");
    QProcess cc;
    cc.start(compiler, arguments);
    if (!cc.waitForFinished(60000) || cc.exitCode() != 0) return std::nullopt;
    return library;
#else
    (void)folder;
    return std::nullopt;
#endif
}

// The executable mappings of a process that no file backs.
std::size_t codeOfNoFile(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::size_t count = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions.size() > 2 && permissions[2] == 'x' && inode == "0" && path.empty()) ++count;
    }
    return count;
}

TEST(AppMessages, CodeOfNoFileCountsOnlyWhereTheSignedEntryDeclaresItAndThisProgramStartedIt) {
    AppsFixture f;
    Received received(f);
    const auto library = movingLibrary(f.bin);
    const auto scrubbing = movingLibrary(f.bin, true);
    if (!library || !scrubbing) {
        if (std::getenv("CI")) FAIL() << "no C compiler for the library";
        GTEST_SKIP() << "no C compiler, or not x86-64";
    }
    const std::string url = "parley-spike-provider://connect?pairing=x";
    const auto program = f.peerProgram("peer");
    f.writeEntry(f.system, kCodePeer, program, signedBy(f.teamA));
    const auto renderer = f.peerProgram("renderer");
    auto declared = signedBy(f.teamA);
    declared.compilesCode = true;
    f.writeEntry(f.system, "com.example.Renderer", renderer, declared);
    // The declaration added after signing: the signature no longer holds.
    const auto claims = f.peerProgram("claims");
    const auto claimsEntry = f.writeEntry(f.system, "com.example.Claims", claims, signedBy(f.teamA));
    std::ofstream(claimsEntry, std::ios::app) << "X-Parley-CompilesCode=true\n";
    const std::string sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
    std::size_t count = 0;
    const auto sender = [&](const fs::path& as, const std::string& id,
                            std::map<std::string, std::string> environment) {
        // The sanitizer's runtime must come first among the loaded libraries; the library goes after it.
        environment["ASAN_OPTIONS"] = sanitizerOptions + ":verify_asan_link_order=0";
        f.extraPeerEnvironment = environment;
        f.startPeer(as, id,
                    {"write", QString::fromStdString(url),
                     QString::fromStdString(received.inbox.path().string()), "stay"});
        return &received.next(++count);
    };
    // Started by another program: its start is what nothing of the kernel's tells.
    const auto startedElsewhere = [&](const fs::path& as, const std::string& id,
                                      std::map<std::string, std::string> environment) {
        environment["ASAN_OPTIONS"] = sanitizerOptions + ":verify_asan_link_order=0";
        auto given = f.peerEnvironment(id);
        given.insert(environment.begin(), environment.end());
        f.launched.push_back(platform::ApplicationLauncher::startDetached(
            {as.string(), "write", url, received.inbox.path().string(), "stay"}, {}, given));
        return &received.next(++count);
    };
    const struct {
        const char* what;
        fs::path program;
        std::string id;
        std::map<std::string, std::string> environment;
        bool proved;
        bool elsewhere = false;
    } cases[] = {
        {"a library of trusted folders that moved its code",
         program,
         kCodePeer,
         {{"LD_PRELOAD", library->string()}},
         false},
        {"an audit library that moved its code",
         program,
         kCodePeer,
         {{"LD_AUDIT", library->string()}},
         false},
        {"code the program compiled, undeclared",
         program,
         kCodePeer,
         {{"PARLEY_PEER_COMPILED_CODE", "1"}},
         false},
        {"code the program compiled, declared",
         renderer,
         "com.example.Renderer",
         {{"PARLEY_PEER_COMPILED_CODE", "1"}},
         true},
        {"a declared program after a preloaded library",
         renderer,
         "com.example.Renderer",
         {{"LD_PRELOAD", library->string()}},
         false},
        {"a declared program after an audit library",
         renderer,
         "com.example.Renderer",
         {{"LD_AUDIT", library->string()}},
         false},
        {"a declared program after a preloaded library that hid its variable",
         renderer,
         "com.example.Renderer",
         {{"LD_PRELOAD", scrubbing->string()}},
         false,
         true},
        {"a declared program after an audit library that hid its variable",
         renderer,
         "com.example.Renderer",
         {{"LD_AUDIT", scrubbing->string()}},
         false,
         true},
        {"code the program compiled, declared, in a copy another program started",
         renderer,
         "com.example.Renderer",
         {{"PARLEY_PEER_COMPILED_CODE", "1"}},
         false,
         true},
        {"a declaration the signature does not cover",
         claims,
         "com.example.Claims",
         {{"PARLEY_PEER_COMPILED_CODE", "1"}},
         false},
    };
    for (const auto& c : cases) {
        const auto* delivery = c.elsewhere ? startedElsewhere(c.program, c.id, c.environment)
                                           : sender(c.program, c.id, c.environment);
        if (c.environment.contains("LD_PRELOAD") || c.environment.contains("LD_AUDIT")) {
            std::ifstream environ("/proc/" + std::to_string(delivery->sender->pid()) + "/environ");
            const std::string start((std::istreambuf_iterator<char>(environ)), {});
            const bool hid = start.find("LD_PRELOAD=") == std::string::npos &&
                             start.find("LD_AUDIT=") == std::string::npos;
            EXPECT_EQ(hid, c.elsewhere) << c.what << ": the library hides itself only where it scrubs";
        }
        EXPECT_GT(codeOfNoFile(delivery->sender->pid()), 0u) << c.what;
        EXPECT_EQ(f.applications->receive(url, delivery).has_value(), c.proved) << c.what;
        if (!c.proved && c.program != claims) {
            // Undeclared, it is code from outside; declared, code of no file in a copy not started here.
            EXPECT_EQ(f.applications->foreignCode(*delivery->sender, platform::CodeTrust{::geteuid()}),
                      c.program == renderer ? platform::ForeignCode::compiledCode
                                            : platform::ForeignCode::mappedCode)
                << c.what;
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
