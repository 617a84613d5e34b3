/*
 * Runs one intents command as a client of the copy that is already running. The arguments are
 * parsed first, then the bus is asked whether that copy is there, dock names are resolved to id
 * and name pairs, and the matching method is called. Each remote step yields either a value or an
 * error text, and the first error ends the command. Results go through Answer to the terminal or a
 * message window, and the returned number is the exit code: 0 done, 1 failed or cancelled, 2 wrong
 * usage.
 */
#include "DockIntentsCommandLine.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>
#include <variant>

#include "DockIntents.h"
#include "DockIntentsBus.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

constexpr const char* kUsage =
    "Usage: wharfside --show-dock|--hide-dock|--toggle-dock <dock id or name> [--dialog]\n"
    "       wharfside --list-docks [--dialog]\n"
    "       wharfside --apply-focus-filter [--show <dock>]... [--hide <dock>]...\n";

const QString kNotRunning = QStringLiteral("Wharfside is not running");

enum class Verb { show, hide, toggle, list, focusFilter };

// Which fields count depends on the verb: dock for show, hide and toggle, the two lists for the
// focus filter. An empty dock with dialog set means that the user is to pick one.
struct Command {
    Verb verb = Verb::list;
    std::optional<std::string> dock;  // the single-dock verbs
    std::vector<std::string> show;    // the focus filter
    std::vector<std::string> hide;
    bool dialog = false;
};

// The whole option must match, so "--show-dock=Work" is no verb.
std::optional<Verb> verbOf(const std::string& option) {
    if (option == "--show-dock") return Verb::show;
    if (option == "--hide-dock") return Verb::hide;
    if (option == "--toggle-dock") return Verb::toggle;
    if (option == "--list-docks") return Verb::list;
    if (option == "--apply-focus-filter") return Verb::focusFilter;
    return std::nullopt;
}

// Reads the arguments after the program name and the verb. Whatever does not fit gives no command
// at all, which the caller answers with the usage text.
std::optional<Command> parse(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return std::nullopt;
    const auto verb = verbOf(arguments[1]);
    if (!verb) return std::nullopt;
    Command command;
    command.verb = *verb;
    const bool single = *verb == Verb::show || *verb == Verb::hide || *verb == Verb::toggle;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The focus filter has no dialog form, so there "--dialog" falls through to the refusal at
        // the end.
        if (argument == "--dialog" && *verb != Verb::focusFilter) {
            command.dialog = true;
        } else if (*verb == Verb::focusFilter && (argument == "--show" || argument == "--hide") &&
                   i + 1 < arguments.size()) {
            (argument == "--show" ? command.show : command.hide).push_back(arguments[++i]);
        } else if (single && !command.dock) {
            // Only the first free argument is the dock. In "--show-dock Work Mail" the second one
            // is refused, so a name with spaces must arrive as one argument.
            command.dock = argument;
        } else {
            return std::nullopt;
        }
    }
    // Without a dock there must be a dialog to choose one in. A focus filter with no docks passes
    // and later sends two empty lists.
    if (single && !command.dock && !command.dialog) return std::nullopt;
    return command;
}

// A call of the running copy's intents: its reply, or the error's text.
class Copy {
  public:
    // The types are registered here because this process may never create the service, which would
    // otherwise do it.
    explicit Copy(QDBusConnection bus) : bus_(std::move(bus)) { DockIntentsBus::registerTypes(); }

    bool isRunning() const {
        // The order matters: the interface is asked for only on a live connection, and used only
        // when it is not null.
        return bus_.isConnected() && bus_.interface() &&
               bus_.interface()->isServiceRegistered(DockIntentsBus::kService).value();
    }

    // Gives the reply's values, or the error's message when the call failed. Callers test for the
    // text first and take the list after that.
    std::variant<QVariantList, QString> call(const QString& method, const QVariantList& arguments = {}) {
        auto message = QDBusMessage::createMethodCall(DockIntentsBus::kService, DockIntentsBus::kPath,
                                                      DockIntentsBus::kInterface, method);
        message.setArguments(arguments);
        // The event loop keeps turning while the call waits, so a copy served by this very thread answers.
        const QDBusMessage reply = bus_.call(message, QDBus::BlockWithGui);
        if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorMessage();
        return reply.arguments();
    }

    std::variant<DBusTextPairList, QString> dockList(const QString& method,
                                                     const QVariantList& arguments = {}) {
        auto reply = call(method, arguments);
        if (auto* error = std::get_if<QString>(&reply)) return *error;
        const auto& values = std::get<QVariantList>(reply);
        // A reply without values counts as an empty list, which also keeps front() off an empty
        // container.
        if (values.isEmpty()) return DBusTextPairList{};
        return qdbus_cast<DBusTextPairList>(values.front());
    }

  private:
    QDBusConnection bus_;
};

// A dock named on the command line: an id of a dock, else the name of exactly one dock, else the
// text itself as both, not found (the running copy then answers that no such dock exists).
struct Resolved {
    DBusTextPair dock;
    bool found = true;
};

std::variant<Resolved, QString> resolve(Copy& copy, const std::string& argument) {
    const QString text = QString::fromStdString(argument);
    // Ids are tried before names, so text that is one dock's id and another's name picks the dock
    // with that id.
    auto byId = copy.dockList("Docks", {QStringList{text}});
    if (auto* error = std::get_if<QString>(&byId)) return *error;
    if (const auto& found = std::get<DBusTextPairList>(byId); !found.isEmpty())
        return Resolved{found.front()};
    auto suggested = copy.dockList("SuggestedDocks");
    if (auto* error = std::get_if<QString>(&suggested)) return *error;
    QStringList ids;
    // The start value uses the typed text as both id and name and is marked not found. It is
    // returned unchanged when no name matches.
    Resolved named{{text, text}, false};
    // Names come as the docks show them; one typed as it is stored finds its dock too.
    const QString shown = visibleName(text);
    for (const auto& dock : std::get<DBusTextPairList>(suggested))
        if (dock.second == text || dock.second == shown) {
            // Every match is collected, while named keeps just the last one. That does no harm, as
            // more than one match ends in the error below, which lists the ids to choose from.
            ids.push_back(dock.first);
            named = {dock, true};
        }
    if (ids.size() > 1) return "More than one dock is named '" + text + "': " + ids.join(", ");
    return named;
}

// A text of the running copy on one line of the terminal. Dock names come escaped as the docks show
// them, so that each reads as no other dock's; a text that holds what would break or turn the line
// (a name as typed) is made one line.
std::string terminalLine(const QString& text) {
    // Text with nothing hidden or breaking in it is printed unchanged; otherwise the whole text
    // goes through oneLine.
    const bool visible =
        std::none_of(text.begin(), text.end(), [](QChar c) { return isHiddenOrBreaking(c.unicode()); });
    return visible ? text.toStdString() : platform::oneLine(text.toStdString());
}

QString notFound(const std::vector<std::string>& names) {
    return QString::fromStdString(dockNotFoundText(names));
}

// These strings must equal the slot names of DockIntentsService. The compiler cannot check them,
// so a mismatch shows up only as an error reply at run time.
QString methodOf(Verb verb) {
    switch (verb) {
        case Verb::show:
            return "ShowDock";
        case Verb::hide:
            return "HideDock";
        case Verb::toggle:
            return "ToggleDock";
        case Verb::list:
            return "ListDocks";
        case Verb::focusFilter:
            return "ApplyFocusFilter";
    }
    return {};
}

// The window title of a "--dialog" command: the short title of its shortcut.
QString titleOf(const std::string& option) {
    // The shortcuts hold their verbs without dashes. An option that has no shortcut, such as
    // "--apply-focus-filter", gets the program's name.
    for (const auto& shortcut : wharfsideShortcuts())
        if ("--" + shortcut.verb == option) return QString::fromStdString(shortcut.shortTitle);
    return "Wharfside";
}

// Where answers go: the terminal, or the message window of a "--dialog" command.
struct Answer {
    // The streams and dialogs are borrowed, so an Answer must not outlive the call that built it.
    std::ostream& out;
    std::ostream& err;
    IntentsDialogs& dialogs;
    bool dialog;
    QString title;

    // Returns the exit code as well, so callers can report a failure and leave in one statement.
    int fail(const QString& text) const {
        if (dialog)
            dialogs.showAnswer(title, text, true);
        else
            err << terminalLine(text) << '\n';
        return 1;
    }
    // An empty text prints nothing on the terminal, but a dialog command still shows its window.
    int succeed(const QString& text) const {
        if (dialog)
            dialogs.showAnswer(title, text, false);
        else if (!text.isEmpty())
            out << terminalLine(text) << '\n';
        return 0;
    }
};

int runSingle(Copy& copy, const Command& command, const Answer& answer) {
    DBusTextPair dock;
    if (command.dock) {
        auto resolved = resolve(copy, *command.dock);
        if (auto* error = std::get_if<QString>(&resolved)) return answer.fail(*error);
        // The found mark is left aside here: an unknown dock is sent all the same, and the running
        // copy's refusal becomes the message.
        dock = std::get<Resolved>(resolved).dock;
    } else {
        // Reached only with "--dialog", as parse refuses a single-dock verb that has neither a
        // dock nor a dialog.
        auto suggested = copy.dockList("SuggestedDocks");
        if (auto* error = std::get_if<QString>(&suggested)) return answer.fail(*error);
        const auto& docks = std::get<DBusTextPairList>(suggested);
        if (docks.isEmpty()) return answer.fail(notFound({}));
        QStringList names;
        // The names are in the same order as docks, so the index chosen is also the index of the
        // dock.
        for (const auto& d : docks) names.push_back(d.second);
        const auto chosen = answer.dialogs.chooseDock(answer.title, names);
        // A cancelled choice ends with 1 and no message. The range test protects the at() below
        // from an index that does not fit.
        if (!chosen || *chosen < 0 || *chosen >= docks.size()) return 1;
        dock = docks.at(*chosen);
    }
    auto reply = copy.call(methodOf(command.verb), {QVariant::fromValue(dock)});
    if (auto* error = std::get_if<QString>(&reply)) return answer.fail(*error);
    const auto& values = std::get<QVariantList>(reply);
    return answer.succeed(values.isEmpty() ? QString() : values.front().toString());
}

int runFocusFilter(Copy& copy, const Command& command, const Answer& answer) {
    DBusTextPairList show, hide;
    std::vector<std::string> unknown;
    // Both lists go through the same loop, each paired with the list that receives its resolved
    // docks.
    for (const auto& [names, docks] : {std::pair{&command.show, &show}, std::pair{&command.hide, &hide}})
        for (const auto& name : *names) {
            auto resolved = resolve(copy, name);
            if (auto* error = std::get_if<QString>(&resolved)) return answer.fail(*error);
            const auto& [dock, found] = std::get<Resolved>(resolved);
            // Unknown names are gathered instead of stopping at the first, so one message can list
            // them all.
            if (!found) unknown.push_back(name);
            docks->push_back(dock);
        }
    // A name that finds no dock is most likely a typing error: nothing is changed.
    if (!unknown.empty()) return answer.fail(notFound(unknown) + "; no dock was changed");
    auto applied = copy.call("ApplyFocusFilter", {QVariant::fromValue(show), QVariant::fromValue(hide)});
    if (auto* error = std::get_if<QString>(&applied)) return answer.fail(*error);
    // A dock removed since it was looked up was skipped; the others were changed.
    const auto& appliedValues = std::get<QVariantList>(applied);
    const DBusTextPairList skipped =
        appliedValues.isEmpty() ? DBusTextPairList{} : qdbus_cast<DBusTextPairList>(appliedValues.front());
    std::vector<std::string> gone;
    for (const auto& dock : skipped) {
        gone.push_back(dock.second.toStdString());
        // Skipped docks are taken out of both lists by id, so the description asked for next
        // counts just the docks that were changed.
        for (auto* docks : {&show, &hide})
            docks->removeIf([&](const DBusTextPair& d) { return d.first == dock.first; });
    }
    auto described = copy.call("DescribeFocusFilter", {QVariant::fromValue(show), QVariant::fromValue(hide)});
    if (auto* error = std::get_if<QString>(&described)) return answer.fail(*error);
    const auto& values = std::get<QVariantList>(described);
    const QString done = values.isEmpty() ? QString() : qdbus_cast<DBusTextPair>(values.front()).first;
    // Some docks gone makes the command fail with 1 although the others were changed; the text
    // tells both what was done and what was missing.
    if (!gone.empty()) return answer.fail(done + ". " + notFound(gone));
    return answer.succeed(done);
}

}  // namespace

std::optional<int> WidgetIntentsDialogs::chooseDock(const QString& title, const QStringList& names) {
    bool accepted = false;
    // The list starts at its first entry and cannot be edited, so the answer is one of the given
    // names. The accepted flag tells a cancel from a choice.
    const QString name = QInputDialog::getItem(nullptr, title, "Dock", names, 0, false, &accepted);
    if (!accepted) return std::nullopt;
    return static_cast<int>(names.indexOf(name));
}

void WidgetIntentsDialogs::showAnswer(const QString& title, const QString& text, bool failed) {
    if (failed)
        QMessageBox::warning(nullptr, title, text);
    else
        QMessageBox::information(nullptr, title, text);
}

// Looks at the verb alone. A command with a known verb and bad arguments still counts as one, and
// runIntentsCommand then prints the usage.
bool isIntentsCommand(const std::vector<std::string>& arguments) {
    return arguments.size() >= 2 && verbOf(arguments[1]).has_value();
}

int runIntentsCommand(const std::vector<std::string>& arguments, QDBusConnection bus, std::ostream& out,
                      std::ostream& err, IntentsDialogs& dialogs) {
    // Parsing comes before any use of the bus, so wrong usage is reported whether or not a copy is
    // running.
    const auto command = parse(arguments);
    if (!command) {
        err << kUsage;
        return 2;
    }
    const Answer answer{out, err, dialogs, command->dialog, titleOf(arguments[1])};
    Copy copy(std::move(bus));
    if (!copy.isRunning()) {
        // A list of no running copy is empty, not an error.
        if (command->verb == Verb::list && !command->dialog) return 0;
        return answer.fail(kNotRunning);
    }
    switch (command->verb) {
        case Verb::list: {
            auto reply = copy.call("ListDocks");
            if (auto* error = std::get_if<QString>(&reply)) return answer.fail(*error);
            const auto& values = std::get<QVariantList>(reply);
            const QStringList names = values.isEmpty() ? QStringList() : values.front().toStringList();
            // A dialog shows all names in one window, or "No docks" in place of an empty one. The
            // terminal form below prints nothing for an empty list.
            if (command->dialog) return answer.succeed(names.isEmpty() ? "No docks" : names.join('\n'));
            // One line a dock, each name as no other dock's reads.
            for (const auto& name : names) out << terminalLine(name) << '\n';
            return 0;
        }
        case Verb::focusFilter:
            return runFocusFilter(copy, *command, answer);
        // The three single-dock verbs end here; runSingle picks the method from the verb.
        default:
            return runSingle(copy, *command, answer);
    }
}

}  // namespace wharfside
