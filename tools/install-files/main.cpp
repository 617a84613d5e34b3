// wharfside-install-files: writes what an installation of Wharfside carries beside its programs,
// from the program's own code, so that nothing is written twice: the desktop entry, the icon in the
// hicolor theme's sizes, the manual page and the shell completion, whose switches are the help's.
//   wharfside-install-files <manual page template> <output folder>
#include <QGuiApplication>
#include <QPixmap>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/BundleInfo.h"
#include "app/CommandLine.h"
#include "controls/AppLogo.h"
#include "integrations/WharfsideDesktopEntry.h"

using namespace wharfside;
namespace fs = std::filesystem;

namespace {

// Text for roff: a backslash doubled, every "-" a hyphen-minus, a leading "." or "'" escaped.
std::string roff(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c == '\\')
            result += "\\e";
        else if (c == '-')
            result += "\\-";
        else
            result += c;
    }
    if (!result.empty() && (result[0] == '.' || result[0] == '\'')) result.insert(0, "\\&");
    return result;
}

std::string optionsSection() {
    std::string text;
    for (const auto& option : commandLineSwitches()) {
        text += ".TP\n\\fB" + roff(option.name) + "\\fR";
        if (!option.argument.empty()) text += " \\fI" + roff(option.argument) + "\\fR";
        text += "\n" + roff(option.summary) + "\n";
    }
    return text;
}

std::string environmentSection() {
    std::string text;
    for (const auto& variable : commandLineVariables())
        text += ".TP\n.B " + roff(variable.name) + "\n" + roff(variable.summary) + "\n";
    return text;
}

void replace(std::string& text, const std::string& mark, const std::string& with) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

// Bash completion of the help's switches: every switch first; after a scripting command only what
// that command reads, a dock argument completing to the running copy's docks.
std::string bashCompletion() {
    // What may come first is what the reader takes there: the scripting commands and the switches
    // of a start, not a scripting command's own.
    std::string first, run, commands;
    for (const auto& option : commandLineSwitches()) {
        const std::string name(option.name);
        if (readCommandLine({"wharfside", name}, nullptr).action == CommandLineRequest::Action::usageError)
            continue;
        first += name + " ";
        if (!isScriptingCommand(name)) run += name + " ";
    }
    for (const auto& command : scriptingCommands()) {
        std::string arm = "        " + std::string(command.name) + ")\n";
        if (command.takesDock)
            arm +=
                "            if ((COMP_CWORD == 2)) && [[ $current != -* ]]; then _wharfside_docks; return; "
                "fi\n";
        std::string followers, dockFollowers;
        for (const auto name : command.switches)
            followers += (followers.empty() ? "" : " ") + std::string(name);
        for (const auto name : command.dockSwitches) {
            followers += (followers.empty() ? "" : " ") + std::string(name);
            dockFollowers += (dockFollowers.empty() ? "" : "|") + std::string(name);
        }
        if (!dockFollowers.empty())
            arm += "            case $previous in " + dockFollowers + ") _wharfside_docks; return ;; esac\n";
        arm += "            COMPREPLY=($(compgen -W \"" + followers + "\" -- \"$current\")) ;;\n";
        commands += arm;
    }
    std::string text = R"bash(# bash completion for wharfside, written from the program's own list of switches
_wharfside_docks() {
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$(timeout 2 wharfside --list-docks 2>/dev/null)" -- "$current"))
}
_wharfside() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        [[ $current == -* ]] && COMPREPLY=($(compgen -W "@FIRST@-h" -- "$current"))
        return
    fi
    # A scripting command comes first and reads what follows it.
    case ${COMP_WORDS[1]} in
@COMMANDS@        *)
            [[ $current == -* ]] && COMPREPLY=($(compgen -W "@RUN@-h" -- "$current")) ;;
    esac
}
complete -F _wharfside wharfside
)bash";
    replace(text, "@FIRST@", first);
    replace(text, "@COMMANDS@", commands);
    replace(text, "@RUN@", run);
    return text;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: wharfside-install-files <manual page template> <output folder>\n";
        return 2;
    }
    // The icon is drawn, which needs the toolkit but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const fs::path output = argv[2];
    try {
        std::ifstream templateFile(argv[1], std::ios::binary);
        std::stringstream page;
        page << templateFile.rdbuf();
        if (!templateFile) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::string manual = page.str();
        replace(manual, "@VERSION@", BundleInfo::main().shortVersion.value_or(""));
        replace(manual, "@OPTIONS@\n", optionsSection());
        replace(manual, "@ENVIRONMENT@\n", environmentSection());
        write(output / "wharfside.1", manual);
        write(output / "completions" / "wharfside", bashCompletion());
        // Launchers start the installed program by its name on the path.
        write(output / WharfsideDesktopEntry::kFileName, WharfsideDesktopEntry::text("wharfside"));
        for (const int side : {16, 32, 48, 64, 128, 256}) {
            const fs::path file = output / "icons" / "hicolor" /
                                  (std::to_string(side) + "x" + std::to_string(side)) / "apps" /
                                  (std::string(WharfsideDesktopEntry::kBundleIdentifier) + ".png");
            fs::create_directories(file.parent_path());
            if (!appLogo(side).save(QString::fromStdString(file.string()), "PNG"))
                throw std::runtime_error("cannot write " + file.string());
        }
    } catch (const std::exception& error) {
        std::cerr << "wharfside-install-files: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
