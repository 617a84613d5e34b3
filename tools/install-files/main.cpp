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
    // One pass over the input, so the backslashes written here are not escaped again: "a-\b"
    // becomes "a\-\eb".
    for (char c : text) {
        if (c == '\\')
            result += "\\e";
        else if (c == '-')
            result += "\\-";
        else
            result += c;
    }
    // Roff takes a line that begins with "." or "'" as a request and would not print it; the
    // zero-width "\&" in front makes it plain text, so ".rc" becomes "\&.rc". This has to follow
    // the loop, which would escape the guard's own backslash. Only the start of the text is looked
    // at.
    if (!result.empty() && (result[0] == '.' || result[0] == '\'')) result.insert(0, "\\&");
    return result;
}

// Each switch becomes one .TP paragraph: the line after .TP is the tag, the next one its indented
// body. A switch "--x" with argument "N" gives the tag "\fB\-\-x\fR \fIN\fR". The font escapes are
// added outside roff(), which would turn their backslashes into printed ones.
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
    // .B sets its whole line in bold, so no closing font escape is needed here.
    for (const auto& variable : commandLineVariables())
        text += ".TP\n.B " + roff(variable.name) + "\n" + roff(variable.summary) + "\n";
    return text;
}

// Changes the first occurrence only, and leaves the text as it is when the mark is not found.
void replace(std::string& text, const std::string& mark, const std::string& with) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

// Bash completion of the help's switches: every switch first; after a scripting command only what
// that command reads, a dock argument completing to the running copy's docks, each written as the
// shell reads it back whatever its name holds (the shell quotes nothing a function offers).
std::string bashCompletion() {
    // What may come first is what the reader takes there: the scripting commands and the switches
    // of a start, not a scripting command's own.
    std::string first, run, commands;
    for (const auto& option : commandLineSwitches()) {
        const std::string name(option.name);
        // Each switch is tried as the only argument; one the reader refuses there goes into
        // neither list.
        if (readCommandLine({"wharfside", name}, nullptr).action == CommandLineRequest::Action::usageError)
            continue;
        // The space after every name matters: the script has "-h" directly behind the mark, so the
        // list reads "--a --b -h".
        first += name + " ";
        if (!isScriptingCommand(name)) run += name + " ";
    }
    // Each scripting command becomes one arm of the script's case over the first argument.
    for (const auto& command : scriptingCommands()) {
        std::string arm = "        " + std::string(command.name) + ")\n";
        // The word right after the command completes to docks unless it begins with "-", so an
        // empty word offers docks too. The return keeps the compgen line below from replacing that
        // answer.
        if (command.takesDock)
            arm +=
                "            if ((cword == 2)) && [[ $current != -* ]]; then _wharfside_docks \"$2\"; "
                "return; "
                "fi\n";
        std::string followers, dockFollowers;
        for (const auto name : command.switches)
            followers += (followers.empty() ? "" : " ") + std::string(name);
        // Dock switches go into both lists: offered as words like the others, and joined with "|"
        // as a case pattern for the word before the cursor. Switches {"--a"} and dock switches
        // {"--b", "--c"} give "--a --b --c" and "--b|--c".
        for (const auto name : command.dockSwitches) {
            followers += (followers.empty() ? "" : " ") + std::string(name);
            dockFollowers += (dockFollowers.empty() ? "" : "|") + std::string(name);
        }
        // With no dock switches the pattern would be empty, which bash rejects as a syntax error
        // in the whole script.
        if (!dockFollowers.empty())
            arm += "            case $previous in " + dockFollowers +
                   ") _wharfside_docks \"$2\"; return ;; esac\n";
        arm += "            COMPREPLY=($(compgen -W \"" + followers + "\" -- \"$current\")) ;;\n";
        commands += arm;
    }
    // The arms must land ahead of "*)", since case takes the first match. In _wharfside_docks the
    // typed word and its raw text are copied to locals first, because the second parse overwrites
    // the shared _wharfside_ variables. Example: for "a=b" bash may replace only "b"; the lead
    // "a=" is cut off and parsed, a dock "a=bc" is matched against the full "a=b", and only "bc"
    // is offered. Offering the whole name would leave "a=a=bc" on the line.
    std::string text = R"bash(# bash completion for wharfside, written from the program's own list of switches
# The words before the cursor as the shell will read them: their values in _wharfside_words, the
# last one's text as typed in _wharfside_raw and the quote it leaves open in _wharfside_open.
_wharfside_parse() {
    local line=$1 i c value= raw= quote= started=0
    _wharfside_words=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        raw+=$c
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || value+=$c
        elif [[ $c == '\' ]]; then
            c=${line:i+1:1}
            # Within double quotes a backslash only escapes what would be special there.
            if [[ $quote == '"' && $c != [\$\`\"\\] ]]; then
                value+='\'
            else
                raw+=$c value+=$c
                ((++i))
            fi
        elif [[ $quote == '"' ]]; then
            [[ $c == '"' ]] && quote= || value+=$c
        elif [[ $c == [$' \t\n'] ]]; then
            ((started)) && _wharfside_words+=("$value")
            value= raw= started=0
            continue
        elif [[ $c == [\"\'] ]]; then
            quote=$c
        else
            value+=$c
        fi
        started=1
    done
    _wharfside_words+=("$value")
    _wharfside_raw=$raw _wharfside_open=$quote
}
# Sets _wharfside_quoted to $1 as the shell reads it back within the quote $2 (none, ' or "), that
# quote closed.
_wharfside_quote() {
    local text=$1
    case $2 in
        "'") text=${text//\'/\'\\\'\'} ;;
        '"')
            text=${text//\\/\\\\} text=${text//\"/\\\"} text=${text//\$/\\\$} text=${text//\`/\\\`}
            # History expansion reaches into double quotes.
            text=${text//!/\"\\!\"} ;;
        *) [[ -z $text ]] || printf -v text %q "$text" ;;
    esac
    _wharfside_quoted=$text$2
}
# The running copy's docks whose names begin with the word, each written to replace what the
# shell's completion replaces ($1): the word from its start, after a quote it opened or after a "="
# or ":" in it.
_wharfside_docks() {
    local replaced=$1 typed=$current raw=$_wharfside_raw name leadValue= leadQuote=
    if [[ $raw == *"$replaced" ]]; then
        _wharfside_parse "${raw:0:${#raw}-${#replaced}}"
        leadValue=${_wharfside_words[-1]} leadQuote=$_wharfside_open
    fi
    COMPREPLY=()
    while IFS= read -r name; do
        # Each name is listed on one line, its backslashes, line breaks and controls escaped: read back
        # as the commands take it.
        printf -v name %b "$name"
        [[ $name == "$typed"* && $name == "$leadValue"* ]] || continue
        _wharfside_quote "${name:${#leadValue}}" "$leadQuote"
        COMPREPLY+=("$_wharfside_quoted")
    done < <(timeout 2 wharfside --list-docks 2>/dev/null)
}
_wharfside() {
    _wharfside_parse "${COMP_LINE:0:COMP_POINT}"
    local words=("${_wharfside_words[@]}")
    local cword=$((${#words[@]} - 1))
    local current=${words[cword]} previous=${words[cword-1]}
    COMPREPLY=()
    if ((cword == 1)); then
        [[ $current == -* ]] && COMPREPLY=($(compgen -W "@FIRST@-h" -- "$current"))
        return
    fi
    # A scripting command comes first and reads what follows it.
    case ${words[1]} in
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

// Makes the missing folders and replaces a file already there. Failures leave as exceptions, which
// main turns into a message and exit code 1.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Flushing first brings out errors of text still buffered, which the destructor would swallow;
    // a file that could not be opened is caught by the same test.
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
    // A QPixmap needs a living QGuiApplication, and the platform is chosen while this is
    // constructed, so it stands after the variable is set and before any icon is drawn.
    QGuiApplication application(argc, argv);
    const fs::path output = argv[2];
    try {
        std::ifstream templateFile(argv[1], std::ios::binary);
        std::stringstream page;
        page << templateFile.rdbuf();
        // A template that could not be opened shows here, before any output is written.
        if (!templateFile) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::string manual = page.str();
        replace(manual, "@VERSION@", BundleInfo::main().shortVersion.value_or(""));
        // The section marks include their line break because the sections end with their own;
        // otherwise a blank line would stay in the page.
        replace(manual, "@OPTIONS@\n", optionsSection());
        replace(manual, "@ENVIRONMENT@\n", environmentSection());
        write(output / "wharfside.1", manual);
        // The file bears the bare command name, by which bash-completion finds it.
        write(output / "completions" / "wharfside", bashCompletion());
        // Launchers start the installed program by its name on the path.
        write(output / WharfsideDesktopEntry::kFileName, WharfsideDesktopEntry::text("wharfside"));
        // Each size is drawn anew and put where the icon theme expects it: 48 goes to
        // icons/hicolor/48x48/apps.
        for (const int side : {16, 32, 48, 64, 128, 256}) {
            const fs::path file = output / "icons" / "hicolor" /
                                  (std::to_string(side) + "x" + std::to_string(side)) / "apps" /
                                  (std::string(WharfsideDesktopEntry::kBundleIdentifier) + ".png");
            fs::create_directories(file.parent_path());
            // save() reports failure by its result, so it is turned into an exception like the
            // other write errors.
            if (!appLogo(side).save(QString::fromStdString(file.string()), "PNG"))
                throw std::runtime_error("cannot write " + file.string());
        }
    } catch (const std::exception& error) {
        std::cerr << "wharfside-install-files: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
