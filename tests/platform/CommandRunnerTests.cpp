/*
 * Runs small system programs through ProcessCommandRunner and checks how each run ended, what
 * reached the program and what came back. With run, the child writes to the standard output of the
 * tests, which outputOf captures; with capture, the output comes back in the result. Time limits
 * are checked from both sides, with wide margins for slow machines. The tests therefore need the
 * usual Linux tools and /proc.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../support/Locales.h"
#include "TestSupport.h"
#include "platform/CommandRunner.h"
#include "platform/linux/ProcessCommandRunner.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::systemText;

using namespace std::chrono_literals;
using Outcome = CommandResult::Outcome;

// What a child wrote to the standard output it shares with the tests.
std::string outputOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

TEST(ProcessCommandRunner, OutcomesOfARun) {
    wharfside::testing::TempFolder temp;
    wharfside::testing::writeText(temp / "plain.txt", "not a program\n");
    const std::string plainFile = (temp / "plain.txt").string();
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        Outcome outcome;
        int exitStatus;
        bool succeeded;
    };
    // An exit status exists only when the program ended by itself; otherwise it is -1. The shell
    // in the fourth case kills itself, and plain.txt exists but lacks the execute permission.
    const Case cases[] = {
        {"/bin/true", {}, Outcome::exited, 0, true},
        {"/bin/false", {}, Outcome::exited, 1, false},
        {"/bin/sh", {"-c", "exit 7"}, Outcome::exited, 7, false},
        {"/bin/sh", {"-c", "kill -KILL $$"}, Outcome::signalled, -1, false},
        {"/nonexistent/defaults", {"write"}, Outcome::failedToStart, -1, false},
        {plainFile, {}, Outcome::failedToStart, -1, false},
    };
    ProcessCommandRunner runner;
    for (const auto& c : cases) {
        const auto result = runner.run(c.program, c.arguments, 10s);
        EXPECT_EQ(result.outcome, c.outcome) << c.program;
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.program;
        EXPECT_EQ(result.succeeded(), c.succeeded) << c.program;
    }
    EXPECT_EQ(runner.run("/nonexistent/defaults", {}, 1s).error, systemText(ENOENT));
    EXPECT_EQ(runner.run(plainFile, {}, 1s).error, systemText(EACCES));
}

TEST(ProcessCommandRunner, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    ProcessCommandRunner runner;
    const std::vector<std::string> arguments = {"a; touch /tmp/never", "$(id)", "`x`", "two words", "*", ""};
    // printf repeats its format for each further argument, so the brackets show where each one
    // begins and ends, even the empty one. The backslash and "n" are passed on as two characters,
    // which printf turns into a line break.
    std::vector<std::string> printfArguments = {"[%s]\\n"};
    printfArguments.insert(printfArguments.end(), arguments.begin(), arguments.end());
    const auto output =
        outputOf([&] { EXPECT_TRUE(runner.run("/usr/bin/printf", printfArguments, 10s).succeeded()); });
    EXPECT_EQ(output, "[a; touch /tmp/never]\n[$(id)]\n[`x`]\n[two words]\n[*]\n[]\n");
    EXPECT_EQ(outputOf([&] { runner.run("/bin/echo", {"hello"}, 10s); }), "hello\n");
}

TEST(ProcessCommandRunner, AProgramThatOutlivesItsTimeoutIsKilled) {
    ProcessCommandRunner runner;
    const auto start = std::chrono::steady_clock::now();
    const auto result = runner.run("/bin/sleep", {"30"}, 200ms);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, Outcome::timedOut);
    EXPECT_FALSE(result.succeeded());
    // The lower bound shows that the program was given its full time, the upper one that the
    // runner did not wait for the 30 seconds of sleep.
    EXPECT_GE(elapsed, 200ms);
    EXPECT_LT(elapsed, 5s);
    // A program that ends in time is not cut short.
    EXPECT_TRUE(runner.run("/bin/sleep", {"0.1"}, 5s).succeeded());
}

TEST(ProcessCommandRunner, ChildrenKeepNoneOfOurFilesAndStartWithDefaultSignals) {
    // A descriptor that would be inherited (no close-on-exec), at a number the child would not open itself.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // dup2 clears close-on-exec on the copy, so 97 would pass to a child unless the runner
    // prevents it.
    ASSERT_EQ(::dup2(pipeEnds[0], 97), 97);
    ::close(pipeEnds[0]);

    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    // A signal mask is inherited through fork and exec. Without a reset, the child would start
    // with SIGTERM blocked and could not be asked to end.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);

    ProcessCommandRunner runner;
    // Both programs must run before the mask is restored and descriptor 97 closed. They look at
    // /proc/self, so they report on themselves and not on the tests.
    const auto descriptors = outputOf([&] { runner.run("/bin/ls", {"/proc/self/fd"}, 10s); });
    const auto status = outputOf([&] { runner.run("/bin/grep", {"SigBlk", "/proc/self/status"}, 10s); });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(97);
    ::close(pipeEnds[1]);

    EXPECT_EQ(descriptors.find("97"), std::string::npos) << descriptors;
    // A SIGTERM still blocked, signal 15, would set bit 14 and show as 0000000000004000.
    EXPECT_EQ(status, "SigBlk:\t0000000000000000\n");
}

TEST(ProcessCommandRunner, RunsOnSeveralThreadsAtOnce) {
    ProcessCommandRunner runner;
    std::vector<std::future<CommandResult>> runs;
    // std::launch::async forces a thread for each run, so the four share one runner at the same
    // time.
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return runner.run("/bin/sleep", {"0.2"}, 5s); }));
    for (auto& run : runs) EXPECT_TRUE(run.get().succeeded());
}

TEST(ProcessCommandRunner, ACapturedRunGivesItsStandardOutputAndDropsItsErrors) {
    ProcessCommandRunner runner;
    std::string printed;
    // The output is returned even though the exit status is 3: a failed program does not lose what
    // it wrote.
    const auto result = runner.capture("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, 10s);
    printed = outputOf([&] { runner.capture("/bin/echo", {"quiet"}, 10s); });
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(printed, "") << "nothing reaches our own standard output";

    // More than a pipe holds is read while the program runs.
    const auto large = runner.capture("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' x"}, 10s);
    // A Linux pipe holds 64 KiB by default. If the runner read only after the program ended, the
    // writer would block on the full pipe and the run would time out.
    EXPECT_TRUE(large.succeeded());
    EXPECT_EQ(large.output.size(), 300000u);

    EXPECT_EQ(runner.capture("/nonexistent/gio", {}, 1s).outcome, Outcome::failedToStart);

    // A program that keeps writing, or keeps its output open, past its time is killed.
    const auto start = std::chrono::steady_clock::now();
    // exec puts sleep in place of the shell, and it keeps the pipe open without writing. End of
    // file does not come by itself, so waiting for output has to respect the time limit too.
    const auto endless = runner.capture("/bin/sh", {"-c", "echo first; exec sleep 30"}, 300ms);
    EXPECT_EQ(endless.outcome, Outcome::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(CommandRunner, CommandLineText) {
    EXPECT_EQ(commandLineText("/usr/bin/killall", {"Dock"}), "/usr/bin/killall Dock");
    EXPECT_EQ(commandLineText("/usr/bin/defaults", {"write", "com.apple.dock", "autohide", "-bool", "true"}),
              "/usr/bin/defaults write com.apple.dock autohide -bool true");
    // Without arguments there is no trailing space.
    EXPECT_EQ(commandLineText("/bin/true", {}), "/bin/true");
}

}  // namespace
}  // namespace wharfside::platform
