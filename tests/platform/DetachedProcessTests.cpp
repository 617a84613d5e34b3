// A program started and left running gets its arguments byte for byte.
#include <gtest/gtest.h>

#include "../support/FileNameBytes.h"
#include "../support/Spin.h"
#include "TestSupport.h"
#include "platform/DetachedProcess.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// A program that writes where it runs, one variable and each argument, NUL after each, and then a
// last line that says it is done.
fs::path writeReporter(const TempFolder& folder) {
    const fs::path program = folder / "report";
    // The first argument is the output file and is shifted away, so it is not reported. Everything
    // is written to a ".part" file that is then renamed within the same folder. The output
    // therefore appears under its final name only when complete, and a test may wait for its
    // existence and read it at once.
    writeText(
        program,
        "#!/bin/sh\nout=\"$1\"; shift\n{ pwd -P; printf '\\0%s\\0' \"$WHARFSIDE_PROBE\"; "
        "for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST(DetachedProcess, EveryArgumentTheFolderAndTheEnvironmentArriveByteForByte) {
    TempFolder folder;
    const fs::path program = writeReporter(folder);
    const fs::path out = folder / "said";
    const fs::path where = folder / ("in \xff folder");
    fs::create_directories(where);
    std::vector<std::string> arguments{program.string(), out.string()};
    // The script's "pwd -P" prints the folder with links resolved, so the expected text needs the
    // canonical path. The line break comes from pwd, and the NULs around the variable from printf.
    std::string expected =
        fs::canonical(where).string() + "\n" + std::string(1, '\0') + "value \xfe" + std::string(1, '\0');
    for (const auto& [what, name] : fileNamesOfAnyBytes()) {
        arguments.push_back((folder / name).string());
        expected += (folder / name).string() + std::string(1, '\0');
    }
    // PATH is part of the given environment because the script finds mv through it.
    const int pid = platform::startDetachedProcess({arguments, where,
                                                    std::vector<std::string>{
                                                        "WHARFSIDE_PROBE=value \xfe",
                                                        "PATH=/usr/bin:/bin",
                                                    }});
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(spinUntil([&] { return fs::exists(out); }, 10000));
    EXPECT_EQ(readText(out), expected);
}

TEST(DetachedProcess, AProgramThatCannotStartSaysWhy) {
    TempFolder folder;
    writeText(folder / "plain", "not a program");
    // Every case must throw instead of returning a process ID. The length passed for "a\0b" keeps
    // all three bytes; without it the string would end at the NUL and be a plain "a".
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::filesystem::path folder;
    } cases[] = {
        {"no program", {}, {}},
        {"a missing program", {(folder / "absent").string()}, {}},
        {"no such name in PATH", {"wharfside-no-such-program"}, {}},
        {"a file that is no program", {(folder / "plain").string()}, {}},
        {"an argument with a NUL", {"/bin/true", std::string("a\0b", 3)}, {}},
        {"a missing folder", {"/bin/true"}, folder / "gone"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(platform::startDetachedProcess({c.arguments, c.folder, std::nullopt}), std::system_error)
            << c.what;
}

}  // namespace
}  // namespace wharfside::testing
