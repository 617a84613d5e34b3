/*
 * Reads the program's arguments into a request and composes the help and version texts.
 * readCommandLine walks the arguments once from the left and stops at the first help or version
 * option, error or leading scripting command; whatever else it accepts is passed over, apart from
 * --verbose, which it notes. The tables of switches and variables feed the help text, whereas
 * scriptingCommands also decides what the reader takes for a command. A switch added to the help
 * table is therefore still refused until readCommandLine tests for it too.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "BundleInfo.h"
#include "platform/AsciiCase.h"

namespace wharfside {

namespace {

// Qt's own options, taken by the toolkit whether written with one dash or two; those of the first
// list take the next argument (or "=value").
constexpr std::array kToolkitValueOptions = {
    std::string_view("platform"),        std::string_view("platformpluginpath"),
    std::string_view("platformtheme"),   std::string_view("plugin"),
    std::string_view("qwindowgeometry"), std::string_view("geometry"),
    std::string_view("qwindowicon"),     std::string_view("icon"),
    std::string_view("qwindowtitle"),    std::string_view("title"),
    std::string_view("display"),         std::string_view("name"),
    std::string_view("session"),         std::string_view("style"),
    std::string_view("stylesheet")};
// A flag written with "=value" is accepted as well, since the reader cuts the name at "=" before
// looking it up here.
constexpr std::array kToolkitFlags = {std::string_view("reverse"),     std::string_view("nograb"),
                                      std::string_view("dograb"),      std::string_view("sync"),
                                      std::string_view("widgetcount"), std::string_view("qmljsdebugger")};

// Matches the whole name, case included. N is deduced, so one template serves both lists despite
// their different lengths.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A link the desktop hands over: a scheme of letters, digits, "+", "-" or ".", then ":".
bool looksLikeLink(std::string_view argument) {
    // The order of the tests matters: an empty argument has no colon and returns before
    // argument[0] is read. "wharfside:open" passes, ":open" has no scheme, and "/tmp/a:b" fails
    // because a scheme starts with a letter.
    const auto colon = argument.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    // The cast is needed because std::isalnum is undefined for negative values, which bytes of
    // UTF-8 text become where char is signed.
    return std::all_of(argument.begin(), argument.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Null, an unset variable, means off, and so does every text but the four, whatever their case:
// "Yes" is on, while "0", "" and " 1" are off.
bool switchedOn(const char* value) {
    if (!value) return false;
    const std::string text = asciiLowercased(value);
    return text == "1" || text == "true" || text == "yes" || text == "on";
}

}  // namespace

const std::vector<CommandLineSwitch>& commandLineSwitches() {
    static const std::vector<CommandLineSwitch> switches = {
        {"--help", "", "print this help and exit (also -h)"},
        {"--version", "", "print the version and exit"},
        {"--verbose", "", "show every line of the log on the terminal too, not only in the log file"},
        {"--recover-docks", "", "bring every dock back onto a connected screen, in a cascade, and show it"},
        {"--background", "", "when Wharfside already runs: hand over the arguments and show no window"},
        {"--wharfside-ui-testing", "",
         "UI tests: no welcome, the Manager at start, docks in WHARFSIDE_SUPPORT_DIR"},
        {"--show-dock", "DOCK", "show the dock of this id or name in the running copy, then exit"},
        {"--hide-dock", "DOCK", "hide that dock in the running copy, then exit"},
        {"--toggle-dock", "DOCK", "show or hide that dock in the running copy, then exit"},
        {"--list-docks", "", "print the running copy's dock names, one a line (nothing if none runs)"},
        {"--apply-focus-filter", "[--show DOCK]... [--hide DOCK]...",
         "show and hide those docks together in the running copy, then exit"},
        {"--dialog", "", "with a single-dock command or --list-docks: ask and answer in windows"},
    };
    return switches;
}

// The flag is true for the three commands that name one DOCK directly; --apply-focus-filter names
// its docks through --show and --hide instead, which may be repeated.
const std::vector<ScriptingCommandSyntax>& scriptingCommands() {
    static const std::vector<ScriptingCommandSyntax> commands = {
        {"--show-dock", true, {"--dialog"}, {}},
        {"--hide-dock", true, {"--dialog"}, {}},
        {"--toggle-dock", true, {"--dialog"}, {}},
        {"--list-docks", false, {"--dialog"}, {}},
        {"--apply-focus-filter", false, {}, {"--show", "--hide"}},
    };
    return commands;
}

// Compares the whole argument, so "--list-docks=x" is no command and ends as an unknown option.
bool isScriptingCommand(std::string_view argument) {
    const auto& commands = scriptingCommands();
    return std::any_of(commands.begin(), commands.end(), [argument](const ScriptingCommandSyntax& command) {
        return command.name == argument;
    });
}

// A row may hold several names joined by commas, so the name is text to print and not a key to
// look a variable up by.
const std::vector<CommandLineVariable>& commandLineVariables() {
    static const std::vector<CommandLineVariable> variables = {
        {kVerboseVariable, "\"1\" (or true, yes, on): as --verbose"},
        {"WHARFSIDE_UI_TESTING", "\"1\": as --wharfside-ui-testing"},
        {"WHARFSIDE_SUPPORT_DIR", "in UI-testing mode: the folder of the docks' files"},
        {"WHARFSIDE_PERF_DIAGNOSTICS", "\"1\": log the time drawing and saving take (category Diagnostics)"},
        {"PARLEY_TRANSPORT_DIAGNOSTICS",
         "\"1\": keep a record of Parley's frames for the diagnostics export"},
        {"WHARFSIDE_MOORPOST_AUTH_TOKEN", "the token for uploading share packages (else the setting)"},
        {"BRINDLE_SERVICES_ENVIRONMENT", "the account service's server, \"test\" or \"production\""},
        {"BRINDLE_SERVICES_APP_KEY", "the account service's application key (else the build's)"},
        {"BRINDLE_SERVICES_TEST_BASE_URL", "the address of the account service's test server"},
        {"BRINDLE_SERVICES_PRODUCTION_BASE_URL", "the address of its production server"},
        {"XDG_CONFIG_HOME", "the settings (default ~/.config)"},
        {"XDG_DATA_HOME", "the docks, icons and backups, in Wharfside (default ~/.local/share)"},
        {"XDG_STATE_HOME", "the log file wharfside.log, in Wharfside (default ~/.local/state)"},
        {"XDG_RUNTIME_DIR", "the sockets and private files of this session (else TMPDIR, else /tmp)"},
        {"XDG_DATA_DIRS, XDG_CONFIG_DIRS", "where applications, icons and autostart entries are found"},
        {"HOME", "the home folder"},
        {"DISPLAY", "the X server"},
        {"LC_ALL, LC_MESSAGES, LANG", "the language of applications' names"},
    };
    return variables;
}

// Reading stops at the first decisive argument: "--help --bogus" gives help, but "--bogus --help"
// gives a usage error.
CommandLineRequest readCommandLine(const std::vector<std::string>& arguments, const char* verboseVariable) {
    CommandLineRequest request;
    // The variable sets the starting value and --verbose can only switch it on, so no argument
    // turns off what the environment turned on.
    request.verbose = switchedOn(verboseVariable);
    // Changes the request in place and returns a copy, so an error still carries the verbose
    // choice read so far.
    const auto fail = [&request](std::string error) {
        request.action = CommandLineRequest::Action::usageError;
        request.error = std::move(error);
        return request;
    };
    // The first argument is the program.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            request.action = CommandLineRequest::Action::help;
            return request;
        }
        if (argument == "--version") {
            request.action = CommandLineRequest::Action::version;
            return request;
        }
        if (argument == "--verbose") {
            request.verbose = true;
            continue;
        }
        // These leave no mark in the request; naming them here keeps them from being refused as
        // unknown options further down.
        if (argument == "--recover-docks" || argument == "--background" ||
            argument == "--wharfside-ui-testing")
            continue;
        // A scripting command reads the rest, and says itself what it cannot read.
        if (i == 1 && isScriptingCommand(argument)) return request;
        // The length test keeps argument[1] in range. A lone "-" skips this block and is refused
        // as an unexpected argument.
        if (argument.size() > 1 && argument[0] == '-') {
            // Strips one or two dashes, then anything from "=" on: "--platform=xcb" becomes
            // "platform" with valued true. Without "=", equals is npos and substr keeps the whole
            // name.
            std::string_view option = argument.substr(argument[1] == '-' ? 2 : 1);
            const auto equals = option.find('=');
            const bool valued = equals != std::string_view::npos;
            option = option.substr(0, equals);
            if (listed(kToolkitFlags, option)) continue;
            if (listed(kToolkitValueOptions, option)) {
                // The increment runs only without "=value", and both steps over the value and
                // checks that there is one. For "-style" as the last of two arguments, i goes from
                // 1 to 2, which equals the size, and that is the error. The value itself is not
                // examined, so "-title --help" takes "--help" as the title.
                if (!valued && ++i >= arguments.size())
                    return fail("the option '" + std::string(argument) + "' needs a value");
                continue;
            }
            // Reached when a command is not the first argument, as in "--verbose --list-docks",
            // where i is 2; the separate message tells the user that only its place is wrong.
            if (isScriptingCommand(argument))
                return fail("'" + std::string(argument) + "' must come first, as its own command");
            return fail("unknown option '" + std::string(argument) + "'");
        }
        // Links are let through without being stored. A scheme starts with a letter, so no option
        // can pass for one.
        if (looksLikeLink(argument)) continue;
        return fail("unexpected argument '" + std::string(argument) + "'");
    }
    return request;
}

std::string commandLineHelp() {
    std::string text =
        "Usage: wharfside [OPTION]... [LINK]...\n"
        "       wharfside --show-dock|--hide-dock|--toggle-dock DOCK [--dialog]\n"
        "       wharfside --list-docks [--dialog]\n"
        "       wharfside --apply-focus-filter [--show DOCK]... [--hide DOCK]...\n"
        "Extra docks for the desktop. A start while Wharfside runs hands its arguments and links\n"
        "(wharfside:, parley-spike-provider:) to the running copy and ends.\n\nOptions:\n";
    std::size_t width = 0;
    for (const auto& option : commandLineSwitches())
        width =
            std::max(width, option.name.size() + (option.argument.empty() ? 0 : option.argument.size() + 1));
    // Without the cap, the --apply-focus-filter row (20 + 1 + 33 = 54 characters) would push every
    // summary far to the right. The template argument is spelt out because 22 is an int and
    // deduction would fail.
    width = std::min<std::size_t>(width, 22);
    // Copies width, so it must follow the cap. A left part shorter than the column is padded:
    // "--toggle-dock DOCK" has 18 characters and gets 4 spaces. One of 22 or more, such as
    // "--wharfside-ui-testing" with exactly 22, puts its summary on the next line, indented to the
    // same column.
    const auto row = [&text, width](std::string left, std::string_view summary) {
        text += "  " + left;
        if (left.size() < width)
            text += std::string(width - left.size(), ' ');
        else
            text += "\n  " + std::string(width, ' ');
        text += "  ";
        text += summary;
        text += '\n';
    };
    for (const auto& option : commandLineSwitches())
        row(std::string(option.name) + (option.argument.empty() ? "" : " " + std::string(option.argument)),
            option.summary);
    text += "Qt's own options (-platform, -display, -style, ...) pass to the toolkit.\n\nEnvironment:\n";
    // Variable names had no part in working out the width; longer ones rely on the line break in
    // row.
    for (const auto& variable : commandLineVariables()) row(std::string(variable.name), variable.summary);
    text +=
        "\nStandard error shows only errors you can act on (every line with --verbose); every line goes\n"
        "to the log file $XDG_STATE_HOME/Wharfside/wharfside.log. See wharfside(1).\n";
    return text;
}

// With version "1.2.0" and build "7" the text is "wharfside 1.2.0 (build 7)" and a newline. A
// missing version reads "unknown", and a missing build drops the parentheses.
std::string commandLineVersion() {
    const auto info = BundleInfo::main();
    std::string text = "wharfside " + info.shortVersion.value_or("unknown");
    if (info.version) text += " (build " + *info.version + ")";
    return text + "\n";
}

}  // namespace wharfside
