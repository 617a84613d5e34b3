#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wharfside {

// One switch the program reads, as the help and the manual page list it.
struct CommandLineSwitch {
    std::string_view name;      // "--recover-docks"
    std::string_view argument;  // what follows it ("DOCK"), or empty
    std::string_view summary;   // one line
};

// One environment variable the program reads.
struct CommandLineVariable {
    std::string_view name;
    std::string_view summary;
};

// Every switch, in the order the help lists them; the scripting commands last.
const std::vector<CommandLineSwitch>& commandLineSwitches();

// What may follow a scripting command, for the shell's completion: a dock first (`takesDock`), then
// its own switches, those of `dockSwitches` each followed by a dock. A scripting command comes first
// or not at all.
struct ScriptingCommandSyntax {
    std::string_view name;
    bool takesDock;
    std::vector<std::string_view> switches;
    std::vector<std::string_view> dockSwitches;
};
const std::vector<ScriptingCommandSyntax>& scriptingCommands();
bool isScriptingCommand(std::string_view argument);
// Every environment variable the program reads, in the order the help lists them.
const std::vector<CommandLineVariable>& commandLineVariables();

// The variable that makes standard error as talkative as "--verbose".
inline constexpr std::string_view kVerboseVariable = "WHARFSIDE_VERBOSE";

// What a start is asked to do, read before anything starts (no display is needed to answer).
struct CommandLineRequest {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    // Info and debug lines on standard error too.
    bool verbose = false;
    // For a usage error: what was wrong, naming the argument.
    std::string error;
};

// Reads the arguments (the program first). `verboseVariable` is the value of kVerboseVariable, or
// null. Qt's own options and the links the desktop opens pass; a scripting command's arguments are
// the scripting command's to read.
CommandLineRequest readCommandLine(const std::vector<std::string>& arguments, const char* verboseVariable);

// The help: usage, every switch on a line of its own, the environment variables.
std::string commandLineHelp();
// "wharfside 0.1.0 (build 1)".
std::string commandLineVersion();

// Exit status of a start whose arguments cannot be read, as command-line programs use it.
inline constexpr int kUsageExitStatus = 2;

}  // namespace wharfside
