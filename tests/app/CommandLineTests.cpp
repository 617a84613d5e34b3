// The program's command line, read before anything starts: what passes, what asks for the help or
// the version, and what is refused with the argument named.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace wharfside::testing {
namespace {

using Action = CommandLineRequest::Action;

TEST(CommandLine, ReadsEachKindOfArgument) {
    const struct {
        std::vector<std::string> arguments;
        const char* verboseVariable;
        Action action;
        bool verbose;
        std::string error;
    } cases[] = {
        {{}, nullptr, Action::run, false, ""},
        {{"--recover-docks", "--background"}, nullptr, Action::run, false, ""},
        {{"--verbose"}, nullptr, Action::run, true, ""},
        {{}, "1", Action::run, true, ""},
        {{}, "Yes", Action::run, true, ""},
        {{}, "0", Action::run, false, ""},
        {{"--recover-docks", "--help"}, nullptr, Action::help, false, ""},
        {{"-h"}, nullptr, Action::help, false, ""},
        {{"--version", "--nonsense"}, nullptr, Action::version, false, ""},
        // The links the desktop opens, and Qt's own options with one dash or two.
        {{"wharfside://settings/general", "parley-spike-provider://x"}, nullptr, Action::run, false, ""},
        {{"-platform", "xcb", "--style=fusion", "-reverse", "-session", "abc"},
         nullptr,
         Action::run,
         false,
         ""},
        // A scripting command's own arguments are its own.
        {{"--show-dock", "Work", "--dialog"}, nullptr, Action::run, false, ""},
        {{"--apply-focus-filter", "--show", "A", "--hide", "B"}, nullptr, Action::run, false, ""},
        {{"--nonsense"}, nullptr, Action::usageError, false, "unknown option '--nonsense'"},
        {{"--verbose", "-x"}, nullptr, Action::usageError, true, "unknown option '-x'"},
        {{"--dialog"}, nullptr, Action::usageError, false, "unknown option '--dialog'"},
        {{"--recover-docks", "--list-docks"},
         nullptr,
         Action::usageError,
         false,
         "'--list-docks' must come first, as its own command"},
        {{"notes.txt"}, nullptr, Action::usageError, false, "unexpected argument 'notes.txt'"},
        {{"-platform"}, nullptr, Action::usageError, false, "the option '-platform' needs a value"},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments{"wharfside"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const auto request = readCommandLine(arguments, row.verboseVariable);
        const std::string label = arguments.size() > 1 ? arguments[1] : "(none)";
        EXPECT_EQ(request.action, row.action) << label;
        if (row.action != Action::help && row.action != Action::version) {
            EXPECT_EQ(request.verbose, row.verbose) << label;
        }
        EXPECT_EQ(request.error, row.error) << label;
    }
}

// Every switch the reader accepts alone is in the help, on a line of its own, and so is every
// variable; the help names the log file.
TEST(CommandLine, HelpListsEverySwitchAndVariableOnItsOwnLine) {
    const std::string help = commandLineHelp();
    for (const auto& option : commandLineSwitches()) {
        EXPECT_NE(help.find("\n  " + std::string(option.name)), std::string::npos) << option.name;
        EXPECT_NE(help.find(std::string(option.summary) + "\n"), std::string::npos) << option.name;
    }
    for (const auto& variable : commandLineVariables())
        EXPECT_NE(help.find("\n  " + std::string(variable.name)), std::string::npos) << variable.name;
    EXPECT_NE(help.find("wharfside.log"), std::string::npos);
    for (const char* alone : {"--recover-docks", "--background", "--wharfside-ui-testing", "--verbose"})
        EXPECT_EQ(readCommandLine({"wharfside", alone}, nullptr).action, Action::run) << alone;
    // Nothing wider than a terminal.
    std::size_t start = 0;
    for (auto end = help.find('\n'); end != std::string::npos; start = end + 1, end = help.find('\n', start))
        EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
    const std::string version = commandLineVersion();
    EXPECT_EQ(version.rfind("wharfside ", 0), 0u) << version;
    EXPECT_EQ(version.back(), '\n');
    EXPECT_EQ(version.find("unknown"), std::string::npos) << version;
}

}  // namespace
}  // namespace wharfside::testing
