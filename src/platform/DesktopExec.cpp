/*
 * Turns the Exec line of a desktop entry into argument vectors ready to start, without a shell.
 * execCommands() first splits the line into arguments made of literal text and field codes, then
 * expand() puts the targets in place of the codes. Because splitting comes before expansion,
 * blanks or quotes in a target cannot create further arguments. A line that breaks the rules ends
 * in a LaunchError through malformed(), which execNamesTargets() turns into false.
 */
#include "DesktopExec.h"

#include <QString>
#include <QUrl>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

#include "platform/Applications.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"

namespace wharfside::platform {

namespace {

// An Exec argument: literal text and field codes, in order.
using ExecPart = std::variant<std::string, char>;
using ExecArgument = std::vector<ExecPart>;

[[noreturn]] void malformed(const DesktopEntry& entry, const std::string& why) {
    throw LaunchError(LaunchError::Code::invalidCommand,
                      "The Exec line of " + entry.id + " cannot be used: " + why);
}

// The codes d, D, n, N, v and m are accepted here but expand to nothing; a letter outside this
// list makes the line malformed.
bool isKnownCode(char code) {
    return std::string_view("fFuUickdDnNvm").find(code) != std::string_view::npos;
}

// Neighbouring characters share one literal part, so a%fb becomes three parts: "a", the code f,
// and "b".
void appendText(ExecArgument& argument, char c) {
    if (argument.empty() || !std::holds_alternative<std::string>(argument.back()))
        argument.emplace_back(std::string());
    std::get<std::string>(argument.back()) += c;
}

// Once per entry file: the line is split again at every launch and drop.
void reportQuotedCode(const DesktopEntry& entry) {
    // Launches may come from several threads, so the set is guarded; the lock is released before
    // the log is written.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard lock(mutex);
        if (!reported.insert(entry.file.string() + '\n' + entry.id).second) return;
    }
    // Another program's entry, which this run's user cannot mend: a notice of the log, not an error.
    static const Log log("com.wharfSide", "Applications");
    log.notice("The Exec line of " + entry.id +
               " has a field code inside quotes; it is passed on as text, not replaced");
}

// One pass over the line with two states. `inArgument` is kept apart from the content of
// `current`, so a run of blanks yields no empty arguments while a pair of quotes yields one.
std::vector<ExecArgument> splitExec(const DesktopEntry& entry, std::string_view exec) {
    std::vector<ExecArgument> arguments;
    ExecArgument current;
    bool inArgument = false;
    bool inQuotes = false;
    auto finish = [&] {
        if (inArgument) arguments.push_back(std::move(current));
        current.clear();
        inArgument = false;
    };
    bool quotedCode = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '%' && inQuotes) {
            // Codes are not allowed inside quotes: expanded there, a file name would become part of
            // text the program may hand to a shell ("sh -c \"echo %f\""). They stay as they are.
            appendText(current, '%');
            // Here "%%" becomes one "%", while "%f" keeps its "%" and the next round appends the
            // "f" as plain text.
            if (i + 1 < exec.size() && exec[i + 1] == '%')
                ++i;
            else if (i + 1 < exec.size() && isKnownCode(exec[i + 1]))
                quotedCode = true;
        } else if (c == '%') {
            if (i + 1 == exec.size()) malformed(entry, "it ends in \"%\"");
            const char code = exec[++i];
            // Set for a code too, so an argument that is only "%f" is kept by finish().
            inArgument = true;
            if (code == '%')
                appendText(current, '%');
            else if (isKnownCode(code))
                current.emplace_back(code);
            else
                malformed(entry, std::string("unknown field code %") + code);
        } else if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                appendText(current, exec[++i]);
            } else {
                appendText(current, c);
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            finish();
        } else if (c == '"') {
            inQuotes = true;
            inArgument = true;
            // Quotes make an argument even when nothing stands between them.
            current.emplace_back(std::string());
        } else {
            appendText(current, c);
            inArgument = true;
        }
    }
    // Checked before the last finish(), which adds the argument that no blank follows.
    if (inQuotes) malformed(entry, "a quote is not closed");
    finish();
    if (quotedCode) reportQuotedCode(entry);
    return arguments;
}

// A leading slash decides first, so "/tmp/a:b" is a path although it holds a colon, and "mailto:x"
// is a URL.
bool isUrl(const std::string& target) {
    return !target.empty() && target[0] != '/' && target.find(':') != std::string::npos;
}

// The path for a file code: paths as they are, file: URLs as paths; nothing for other URLs.
std::optional<std::string> asFile(const std::string& target) {
    if (!isUrl(target)) return target;
    const auto path = localFilePath(QUrl(QString::fromStdString(target)));
    if (!path) return std::nullopt;
    return path->string();
}

// Keeps the order of the targets and leaves out those without a local path, so the result may be
// shorter or empty.
std::vector<std::string> filesOf(const std::vector<std::string>& targets) {
    std::vector<std::string> files;
    for (const auto& target : targets)
        if (auto file = asFile(target)) files.push_back(*file);
    return files;
}

bool isStandaloneCode(const ExecArgument& argument, char code) {
    return argument.size() == 1 && std::holds_alternative<char>(argument[0]) &&
           std::get<char>(argument[0]) == code;
}

// `singleTarget` serves %f and %u, which look at its first element only; `allTargets` serves %F
// and %U. Both may be empty, and the codes then add nothing.
std::vector<std::string> expand(const DesktopEntry& entry, const std::vector<ExecArgument>& arguments,
                                const std::vector<std::string>& singleTarget,
                                const std::vector<std::string>& allTargets, std::string_view locale) {
    std::vector<std::string> result;
    for (const auto& argument : arguments) {
        // A list code yields one argument per target, which is possible only when it is a whole
        // argument by itself.
        if (isStandaloneCode(argument, 'F')) {
            for (const auto& file : filesOf(allTargets)) result.push_back(file);
            continue;
        }
        if (isStandaloneCode(argument, 'U')) {
            result.insert(result.end(), allTargets.begin(), allTargets.end());
            continue;
        }
        if (isStandaloneCode(argument, 'i')) {
            // Gives two arguments, "--icon" and the name, or none when the entry has no icon.
            if (const std::string icon = entry.value("Icon"); !icon.empty()) {
                result.emplace_back("--icon");
                result.push_back(icon);
            }
            continue;
        }
        std::string text;
        bool hasText = false;  // an argument of codes that expand to nothing is left out
        // With no target, "--open=%f" still gives "--open=" because of its literal text, while a
        // bare "%f" disappears.
        for (const auto& part : argument) {
            if (const auto* literal = std::get_if<std::string>(&part)) {
                text += *literal;
                hasText = true;
                continue;
            }
            switch (std::get<char>(part)) {
                case 'f':
                    if (!singleTarget.empty())
                        if (auto file = asFile(singleTarget.front())) {
                            text += *file;
                            hasText = true;
                        }
                    break;
                case 'u':
                    if (!singleTarget.empty()) {
                        text += singleTarget.front();
                        hasText = true;
                    }
                    break;
                case 'c':
                    text += localizedValue(entry, "Name", locale);
                    hasText = true;
                    break;
                case 'k':
                    text += entry.file.string();
                    hasText = true;
                    break;
                // Reached only when the code is joined to something else, as in "--files=%F"; the
                // standalone form was handled above.
                case 'F':
                case 'U':
                case 'i':
                    malformed(entry, std::string("%") + std::get<char>(part) + " must stand alone");
                default:
                    break;  // deprecated codes are dropped
            }
        }
        if (hasText) result.push_back(std::move(text));
    }
    return result;
}

bool usesCode(const std::vector<ExecArgument>& arguments, std::string_view codes) {
    for (const auto& argument : arguments)
        for (const auto& part : argument)
            if (const char* code = std::get_if<char>(&part);
                code && codes.find(*code) != std::string_view::npos)
                return true;
    return false;
}

}  // namespace

std::string localizedValue(const DesktopEntry& entry, const std::string& key, std::string_view locale) {
    // "lang_COUNTRY.ENCODING@MODIFIER": the encoding plays no part in the lookup.
    std::string_view rest = locale;
    std::string modifier;
    // The modifier comes last in the locale, so it is taken before the encoding is cut:
    // "de_CH.UTF-8@euro" gives "euro", then "de_CH.UTF-8", then "de_CH". Cutting at the dot first
    // would lose it.
    if (auto at = rest.find('@'); at != std::string_view::npos) {
        modifier = std::string(rest.substr(at + 1));
        rest = rest.substr(0, at);
    }
    if (auto dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
    std::string lang(rest), country;
    if (auto underscore = rest.find('_'); underscore != std::string_view::npos) {
        lang = std::string(rest.substr(0, underscore));
        country = std::string(rest.substr(underscore + 1));
    }
    std::vector<std::string> candidates;
    // An empty locale, "C" and "POSIX" have no candidates, so the untranslated value is used.
    if (!lang.empty() && lang != "C" && lang != "POSIX") {
        if (!country.empty() && !modifier.empty())
            candidates.push_back(lang + "_" + country + "@" + modifier);
        if (!country.empty()) candidates.push_back(lang + "_" + country);
        if (!modifier.empty()) candidates.push_back(lang + "@" + modifier);
        candidates.push_back(lang);
    }
    // The first key present wins, even when its value is empty.
    for (const auto& candidate : candidates)
        if (auto it = entry.values.find(key + "[" + candidate + "]"); it != entry.values.end())
            return it->second;
    return entry.value(key);
}

std::string messagesLocale() {
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

std::vector<std::vector<std::string>> execCommands(const DesktopEntry& entry,
                                                   const std::vector<std::string>& targets,
                                                   std::string_view locale) {
    const std::string exec = entry.value("Exec");
    if (exec.empty()) malformed(entry, "it is missing");
    const auto arguments = splitExec(entry, exec);
    if (arguments.empty()) malformed(entry, "it names no program");
    // The program must be literal text, so a target can never choose what is started.
    for (const auto& part : arguments.front())
        if (std::holds_alternative<char>(part)) malformed(entry, "its program comes from a field code");

    std::vector<std::vector<std::string>> commands;
    auto add = [&](std::vector<std::string> command) {
        // A program written as "" passes the checks above as an argument with an empty literal,
        // and is caught here.
        if (command.empty() || command.front().empty()) malformed(entry, "it names no program");
        commands.push_back(std::move(command));
    };
    // A line with a list code takes every target in one process, whatever else it holds.
    if (usesCode(arguments, "FU") || !usesCode(arguments, "fu") || targets.size() < 2) {
        add(expand(entry, arguments, targets, targets, locale));
        return commands;
    }
    // A line with %u takes URLs as they are, so no target is skipped. With %f alone, a target
    // without a local path gets no process; if that holds for all of several targets, the result
    // is empty.
    const bool takesFiles = !usesCode(arguments, "u");
    for (const auto& target : targets) {
        if (takesFiles && !asFile(target)) continue;
        add(expand(entry, arguments, {target}, {target}, locale));
    }
    return commands;
}

// Uses the same splitting as a launch, so a code inside quotes does not count, and a line such as
// "app %f %z" gives false because %z is unknown. A missing line splits into no arguments and gives
// false too.
bool execNamesTargets(const DesktopEntry& entry) {
    try {
        return usesCode(splitExec(entry, entry.value("Exec")), "fFuU");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace wharfside::platform
