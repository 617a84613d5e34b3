/*
 * Exercises the dock commands first as direct calls on a simulated dock world, then through a
 * private D-Bus daemon and the command line, and lastly through the desktop entry that offers them
 * in a launcher. A command looks its dock up by id, answers with text straight away and leaves the
 * window change to a later scheduler turn, so a test has to settle the world before it reads
 * visibility. The bus tests reuse the same world: a service is built on its context, and a command
 * run in this process talks to that service over a connection of its own. The desktop entry tests
 * work on real files in temporary folders.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <fstream>
#include <optional>
#include <sstream>

#include "../platform/ServiceTestSupport.h"
#include "DockWorld.h"
#include "integrations/DockIntents.h"
#include "integrations/DockIntentsBus.h"
#include "integrations/DockIntentsCommandLine.h"
#include "integrations/WharfsideDesktopEntry.h"
#include "platform/Log.h"
#include "platform/linux/DesktopEntryBundles.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;
using testing::TestDock;

// Holds one simulated world per test, so docks, scheduler and delegate start fresh. The helpers
// build the entities that commands take and turn a thrown failure into a string that can be
// compared.
class Intents : public ::testing::Test {
  protected:
    DockWorld world;

    // Sets the name while the dock is being configured. An empty or blank name is passed on as it
    // is, which lets the tests see how such docks are listed.
    TestDock& addNamed(const std::string& name) {
        return world.addDock({}, [&](DockState& s) { s.setCustomName(name); });
    }
    // Pairs the dock's real id with whatever name the caller gives. The two need not agree, and a
    // test uses that to pose as a caller holding an outdated name.
    static DockEntity entityOf(const TestDock& dock, const std::string& name) {
        return {dock.state->id().toString(), name};
    }
    // Advancing by zero runs the work that is already due without moving the clock. Until then a
    // command has answered but the window still has its old visibility.
    void settle() { world.scheduler.advance(0); }
    // Catches IntentError alone, so an exception of another type still escapes and fails the test.
    // The fixed text for no failure makes a missing error show up as a plain string mismatch.
    std::string failureOf(const std::function<void()>& perform) {
        try {
            perform();
        } catch (const IntentError& error) {
            return error.what();
        }
        return "(no failure)";
    }
};

TEST_F(Intents, DocksAreOfferedByIdUnderTheirNamesOrAsUnnamed) {
    auto& unnamed = addNamed("");
    auto& spaces = addNamed("  ");
    auto& work = addNamed("Work");
    // The empty name is replaced by "Unnamed Dock", but a name of two spaces counts as a name and
    // stays as it is.
    const std::vector<DockEntity> all{entityOf(unnamed, "Unnamed Dock"), entityOf(spaces, "  "),
                                      entityOf(work, "Work")};
    EXPECT_EQ(DockQuery::suggestedEntities(world.context), all);
    EXPECT_EQ(ListDocksIntent{}.perform(world.context),
              (std::vector<std::string>{"Unnamed Dock", "  ", "Work"}));
    // Dock order, not the order asked in; unknown and lower-case ids find nothing.
    std::string lower = unnamed.state->id().toString();
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(DockQuery::entities(world.context, {work.state->id().toString(), "nothing", lower,
                                                  unnamed.state->id().toString()}),
              (std::vector<DockEntity>{all[0], all[2]}));
}

TEST_F(Intents, WithoutDocksOrWithoutTheDelegateNothingIsFound) {
    // A newly generated id belongs to no dock in the world. The failure quotes the entity's name,
    // which is the part a person would recognise.
    const DockEntity someDock{Uuid::generate().toString(), "Work"};
    EXPECT_TRUE(ListDocksIntent{}.perform(world.context).empty());
    EXPECT_EQ(failureOf([&] { ShowDockIntent{someDock}.perform(world.context); }), "Dock not found: 'Work'");

    auto& work = addNamed("Work");
    // The dock exists at this point, so what follows comes from the absent delegate and not from a
    // failed lookup. Queries answer with empty lists, while commands on a dock throw.
    world.context.delegate = nullptr;
    LogCapture log;
    EXPECT_TRUE(DockQuery::suggestedEntities(world.context).empty());
    EXPECT_TRUE(ListDocksIntent{}.perform(world.context).empty());
    EXPECT_EQ(failureOf([&] { HideDockIntent{entityOf(work, "Work")}.perform(world.context); }),
              "Wharfside is not running");
    EXPECT_EQ(failureOf([&] { ToggleDockIntent{entityOf(work, "Work")}.perform(world.context); }),
              "Wharfside is not running");
    EXPECT_TRUE(log.contains("HideDockIntent: AppDelegate not available", "Intents"));
    // Restores the context to the state the world set up before the fixture is torn down.
    world.context.delegate = &world.delegate;
}

TEST_F(Intents, ShowHideAndToggleAnswerAtOnceAndTheChangeFollows) {
    auto& work = addNamed("Work");
    // The first toggle must start from a shown dock, or its answer would be "now shown" and the
    // sequence below would run the other way round.
    work.window->show();
    // An entity with an older name still finds the dock by its id and answers with that name.
    const DockEntity entity = entityOf(work, "Old Work");
    // Counts configuration changes. Asking to show a dock that is already visible leaves its flag
    // unchanged, so the notification is the evidence that the request was passed on.
    testing::NotificationRecorder changes({DockNotifications::dockConfigurationChanged});

    // The answer names the state the dock is about to have: it says hidden while the flag still
    // reads visible, and the flag follows at the settle.
    EXPECT_EQ(ToggleDockIntent{entity}.perform(world.context), "Dock 'Old Work' is now hidden");
    EXPECT_TRUE(work.window->isDockVisible) << "the toggle runs on a later turn";
    settle();
    EXPECT_FALSE(work.window->isDockVisible);
    EXPECT_EQ(ToggleDockIntent{entity}.perform(world.context), "Dock 'Old Work' is now shown");
    settle();
    EXPECT_TRUE(work.window->isDockVisible);

    // Showing a shown dock still asks for it.
    const auto asked = changes.count(DockNotifications::dockConfigurationChanged);
    EXPECT_EQ(ShowDockIntent{entity}.perform(world.context), "Showed dock 'Old Work'");
    settle();
    EXPECT_EQ(changes.count(DockNotifications::dockConfigurationChanged), asked + 1);
    EXPECT_EQ(HideDockIntent{entity}.perform(world.context), "Hid dock 'Old Work'");
    settle();
    EXPECT_FALSE(work.window->isDockVisible);
}

// Describing a filter takes no context and looks nothing up, which is why the made-up ids A, B and
// C will do.
TEST_F(Intents, TheFocusFilterDescribesItselfByItsCounts) {
    const DockEntity a{"A", "A"}, b{"B", "B"}, c{"C", "C"};
    const struct {
        // An absent list and an empty one read the same in the title: that half is left out. With
        // an empty show list and one dock to hide, the title is "Hide 1 dock" and mentions no
        // showing.
        std::optional<std::vector<DockEntity>> show, hide;
        std::string title;
    } cases[] = {{std::vector{a, b}, std::vector{a, b, c}, "Show 2 docks, hide 3 docks"},
                 {std::vector{a}, std::nullopt, "Show 1 dock"},
                 {std::vector<DockEntity>{}, std::vector{a}, "Hide 1 dock"},
                 {std::nullopt, std::vector<DockEntity>{}, "No dock changes configured"}};
    for (const auto& row : cases) {
        const auto description = WharfsideFocusFilter{row.show, row.hide}.displayRepresentation();
        EXPECT_EQ(description.title, row.title);
        EXPECT_EQ(description.subtitle, "Wharfside will apply these settings when Focus changes");
    }
}

TEST_F(Intents, TheFocusFilterShowsThenHidesAndSkipsDocksThatAreGone) {
    auto& both = addNamed("Both");
    auto& shown = addNamed("Shown");
    // Starts this dock hidden, so that finding it visible afterwards proves the filter showed it.
    shown.window->isDockVisible = false;
    const DockEntity gone{Uuid::generate().toString(), "Gone"};
    {
        LogCapture log;
        // The dock in both lists is shown first and hidden second, so it ends hidden. The missing
        // dock is in both lists as well and comes back twice, once for each step that skipped it,
        // and it does not stop the docks after it from being handled.
        const auto skipped = WharfsideFocusFilter{
            std::vector{entityOf(both, "Both"), gone, entityOf(shown, "Shown")},
            std::vector{entityOf(both, "Both"),
                        gone}}.perform(world.context);
        settle();
        EXPECT_EQ(skipped, (std::vector<DockEntity>{gone, gone})) << "the caller learns what was skipped";
        EXPECT_FALSE(both.window->isDockVisible);
        EXPECT_TRUE(shown.window->isDockVisible);
        // The captured messages pin the order: both shows come before the hide. The skipped dock
        // leaves no line in this category.
        EXPECT_EQ(log.messages("FocusFilter"),
                  (std::vector<std::string>{
                      "WharfsideFocusFilter: Focus activated, applying dock configuration",
                      "WharfsideFocusFilter: Showed dock 'Both'", "WharfsideFocusFilter: Showed dock 'Shown'",
                      "WharfsideFocusFilter: Hid dock 'Both'",
                      "WharfsideFocusFilter: Dock configuration applied successfully"}));
    }
    LogCapture log;
    // A filter with neither list still runs from start to end, logs two lines and returns nothing
    // skipped. The dock shown earlier stays visible.
    EXPECT_TRUE(WharfsideFocusFilter{}.perform(world.context).empty());
    settle();
    EXPECT_EQ(log.messages("FocusFilter").size(), 2u);
    EXPECT_TRUE(shown.window->isDockVisible);
    // Without the delegate nothing is done, and the caller hears it of every dock.
    world.context.delegate = nullptr;
    // Unlike the commands for a single dock, the filter does not throw when the delegate is
    // absent. It returns the docks it was given as skipped, so the caller handles both situations
    // the same way.
    const WharfsideFocusFilter unreachable{std::vector{entityOf(shown, "Shown")}, std::nullopt};
    EXPECT_EQ(unreachable.perform(world.context), (std::vector<DockEntity>{entityOf(shown, "Shown")}));
    world.context.delegate = &world.delegate;
}

// ---- On the bus and the command line ----

// Chooses the name at a given index and records the answers shown.
class RecordingDialogs final : public IntentsDialogs {
  public:
    // An index into the offered names. No value stands for a user who closed the chooser.
    std::optional<int> choice;
    // Replaced at each chooser, whereas the answers below pile up until a test clears them.
    QStringList offered;
    std::vector<std::pair<QString, bool>> answers;
    // Written by both dialogs, so it holds the title of whichever was shown last.
    QString title;

    std::optional<int> chooseDock(const QString& t, const QStringList& names) override {
        title = t;
        offered = names;
        return choice;
    }
    void showAnswer(const QString& t, const QString& text, bool failed) override {
        title = t;
        answers.emplace_back(text, failed);
    }
};

// Adds a private bus and a service to the world of the direct tests. Members are destroyed in
// reverse order, so the service goes before the bus, and both go before the world in the base
// class whose context the service was given.
class IntentsOnTheBus : public Intents {
  protected:
    testing::PrivateBus bus;
    std::optional<DockIntentsService> service;

    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a machine without the daemon
        // reports a skip and not a failure.
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    }
    // Called by the tests and not by SetUp, because one test needs a bus on which no service
    // answers. Service and scripts use separate connections, so calls really cross the bus.
    void offer() {
        service.emplace(world.context);
        ASSERT_TRUE(service->registerOn(bus.connect("program")));
    }

    // What a script would see of a finished command: its exit status and the text on its two
    // output streams.
    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // Runs a command as a script would, but inside this process. The program name goes in front
    // because the parser expects a full argument list. Settling before the return means that
    // callers can read dock visibility at once.
    Run run(std::vector<std::string> arguments, IntentsDialogs* dialogs = nullptr) {
        arguments.insert(arguments.begin(), "wharfside");
        // Stands in when a test passes no dialogs. It has no choice set, so a chooser opened by
        // mistake would act as if cancelled.
        RecordingDialogs none;
        std::ostringstream out, err;
        // The counter gives each run its own connection name, script1, script2 and so on, apart
        // from the service's "program".
        const int status = runIntentsCommand(arguments, bus.connect("script" + QString::number(++scripts)),
                                             out, err, dialogs ? *dialogs : none);
        settle();
        return {status, out.str(), err.str()};
    }
    int scripts = 0;
};

TEST_F(IntentsOnTheBus, ScriptsNameDocksByIdOrByAName) {
    auto& work = addNamed("Work");
    auto& first = addNamed("Same");
    auto& second = addNamed("Same");
    offer();
    // When a name fits several docks the error lists their ids in dock order, which gives the
    // caller what is needed to repeat the command without doubt.
    const std::string twoIds = first.state->id().toString() + ", " + second.state->id().toString();
    // The rows share one world and build on each other, so their order matters. Work is hidden,
    // shown again by id, and then toggled, which is why the toggle answers "now hidden". The
    // ambiguous toggle changes neither dock called Same.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--hide-dock", "Work"}, 0, "Hid dock 'Work'\n", ""},
        {{"--show-dock", work.state->id().toString()}, 0, "Showed dock 'Work'\n", ""},
        {{"--toggle-dock", "Work"}, 0, "Dock 'Work' is now hidden\n", ""},
        {{"--toggle-dock", "Same"}, 1, "", "More than one dock is named 'Same': " + twoIds + "\n"},
        {{"--show-dock", second.state->id().toString()}, 0, "Showed dock 'Same'\n", ""},
        {{"--show-dock", "Nowhere"}, 1, "", "Dock not found: 'Nowhere'\n"},
        {{"--list-docks"}, 0, "Work\nSame\nSame\n", ""},
        {{"--apply-focus-filter", "--show", "Work", "--hide", second.state->id().toString()},
         0,
         "Show 1 dock, hide 1 dock\n",
         ""},
        {{"--apply-focus-filter"}, 0, "No dock changes configured\n", ""},
    };
    for (const auto& row : cases) {
        const auto result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << row.arguments.front();
        EXPECT_EQ(result.out, row.out) << row.arguments.front();
        EXPECT_EQ(result.err, row.err) << row.arguments.front();
    }
    // Work was left hidden by the toggle and comes back through the filter's show list. The second
    // Same was shown by id and then hidden by that same filter.
    EXPECT_TRUE(work.window->isDockVisible);
    EXPECT_FALSE(second.window->isDockVisible);
}

TEST_F(IntentsOnTheBus, AFocusFilterWithANameThatFindsNoDockChangesNothingAndSaysWhich) {
    auto& work = addNamed("Work");
    auto& play = addNamed("Play Time");
    offer();
    // The names are resolved before a change is made, so the first row leaves Work visible
    // although it was found. In the second row the missing names come back with the show list
    // first, 'Play' before 'Nix', though the hide options were typed first. Names must match whole
    // and in case: "Play" does not find "Play Time", nor "work" the dock Work.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--apply-focus-filter", "--hide", "Work", "--show", "Nope"},
         "Dock not found: 'Nope'; no dock was changed\n"},
        {{"--apply-focus-filter", "--hide", "Nix", "--hide", "Play Time", "--show", "Play"},
         "Dock not found: 'Play', 'Nix'; no dock was changed\n"},
        {{"--apply-focus-filter", "--hide", "work"}, "Dock not found: 'work'; no dock was changed\n"},
    };
    for (const auto& row : cases) {
        const auto result = run(row.arguments);
        EXPECT_EQ(result.status, 1) << row.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, row.err);
        EXPECT_TRUE(work.window->isDockVisible) << row.err;
        EXPECT_TRUE(play.window->isDockVisible) << row.err;
    }
    // Called with a dock that has gone since the caller looked it up, the bus answers which it skipped.
    const DBusTextPair gone{QString::fromStdString(Uuid::generate().toString()), "Gone"};
    // Calls the service object directly, past the name lookup of the command line that would have
    // refused the whole filter. Here the dock that exists is still hidden, and the missing one is
    // returned.
    const auto skipped =
        service->ApplyFocusFilter({}, {{QString::fromStdString(work.state->id().toString()), "Work"}, gone});
    settle();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.front().first, gone.first);
    EXPECT_FALSE(work.window->isDockVisible);
}

TEST_F(IntentsOnTheBus, NamesReachTheTerminalOnOneLineEach) {
    auto& twoLines = addNamed("Two\nlines");
    // The escape character begins a terminal control sequence. Printed raw it would act on the
    // terminal, so the listing has to spell it out as visible text.
    addNamed("Red \x1b[31mtext");
    offer();
    EXPECT_EQ(run({"--list-docks"}).out, "Two\\nlines\nRed \\x1b[31mtext\n");
    EXPECT_EQ(run({"--hide-dock", twoLines.state->id().toString()}).out, "Hid dock 'Two\\nlines'\n");
    // Text typed by the caller is escaped as well when an error repeats it, so a line break in an
    // argument cannot split the message.
    EXPECT_EQ(run({"--show-dock", "Nowhere\nelse"}).err, "Dock not found: 'Nowhere\\nelse'\n");
}

// A bus string ends at a NUL: names travel escaped, so two docks never read alike and each is found by
// its name as listed or as stored.
TEST_F(IntentsOnTheBus, DocksWhoseNamesDifferInANulOrABackslashAreListedAndFoundApart) {
    // The length is given because building the string from the literal alone would stop at the NUL
    // and store "A", the same name as the next dock.
    auto& nul = addNamed(std::string("A\0B", 3));
    auto& plain = addNamed("A");
    auto& slash = addNamed("back\\slash");
    offer();
    // Doubling a real backslash keeps the escapes unambiguous: a name that holds the four typed
    // characters \x00 would be listed with two backslashes, and one that holds a NUL with a single
    // one.
    EXPECT_EQ(run({"--list-docks"}).out, "A\\x00B\nA\nback\\\\slash\n");
    struct Case {
        std::string argument;
        TestDock* dock;
        std::string shown;
    };
    // The source doubles backslashes once more, so the first argument is the six characters
    // A\x00B. The last two rows give the stored name and the listed name of the same dock, and
    // both must find it with the same answer.
    for (const auto& c :
         {Case{"A\\x00B", &nul, "A\\x00B"}, Case{"A", &plain, "A"},
          Case{"back\\slash", &slash, "back\\\\slash"}, Case{"back\\\\slash", &slash, "back\\\\slash"}}) {
        SCOPED_TRACE(c.argument);
        // Makes the three docks visible again, so a hidden one in this round was hidden by this
        // round's command.
        for (auto* entry : {&nul, &plain, &slash}) entry->window->isDockVisible = true;
        EXPECT_EQ(run({"--hide-dock", c.argument}).out, "Hid dock '" + c.shown + "'\n");
        settle();
        // The comparison gives false for the dock addressed and true for the other two, so a name
        // that reached the wrong dock fails twice.
        for (auto* entry : {&nul, &plain, &slash}) EXPECT_EQ(entry->window->isDockVisible, entry != c.dock);
    }
}

TEST_F(IntentsOnTheBus, WithoutARunningCopyOrWithWrongArgumentsTheScriptFails) {
    // No service is offered here. Status 1 means the command was understood but failed, and 2 that
    // the arguments were wrong, which is found even though nothing is running. Listing is the
    // exception: with no program there are no docks, so it prints nothing and succeeds.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        bool usage;
    } cases[] = {
        {{"--show-dock", "Work"}, 1, "", false}, {{"--list-docks"}, 0, "", false},
        {{"--show-dock"}, 2, "", true},          {{"--hide-dock", "a", "b"}, 2, "", true},
        {{"--list-docks", "Work"}, 2, "", true}, {{"--apply-focus-filter", "--show"}, 2, "", true},
    };
    for (const auto& row : cases) {
        const auto result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << row.arguments.front();
        EXPECT_EQ(result.out, row.out);
        if (row.usage) {
            // Searching backwards from position 0 can match at the very start and nowhere else, so
            // this checks that the text begins with the usage line.
            EXPECT_EQ(result.err.rfind("Usage: wharfside --show-dock", 0), 0u) << result.err;
        } else if (row.status) {
            EXPECT_EQ(result.err, "Wharfside is not running\n");
        }
    }
    // Decides whether a command line is meant for these commands. "--show" is an option of the
    // focus filter and does not count as a command by itself.
    EXPECT_FALSE(isIntentsCommand({"wharfside"}));
    EXPECT_FALSE(isIntentsCommand({"wharfside", "--show"}));
    EXPECT_TRUE(isIntentsCommand({"wharfside", "--list-docks"}));
}

TEST_F(IntentsOnTheBus, ALauncherActionAsksForTheDockAndShowsTheAnswer) {
    addNamed("Work");
    auto& notes = addNamed("Notes");
    offer();
    RecordingDialogs dialogs;
    // Index 1 is the second name offered, Notes, so an implementation that took the first dock
    // would hide the wrong one.
    dialogs.choice = 1;
    EXPECT_EQ(run({"--hide-dock", "--dialog"}, &dialogs).status, 0);
    EXPECT_EQ(dialogs.offered, (QStringList{"Work", "Notes"}));
    EXPECT_EQ(dialogs.title, "Hide Dock");
    EXPECT_EQ(dialogs.answers, (std::vector<std::pair<QString, bool>>{{"Hid dock 'Notes'", false}}));
    EXPECT_FALSE(notes.window->isDockVisible);

    // Cancelled: nothing asked, nothing shown.
    dialogs.choice.reset();
    dialogs.answers.clear();
    EXPECT_EQ(run({"--show-dock", "--dialog"}, &dialogs).status, 1);
    EXPECT_TRUE(dialogs.answers.empty());
    EXPECT_FALSE(notes.window->isDockVisible);

    // The choice is still unset, so success here shows that listing does not depend on the
    // chooser. The names arrive as one text, without the final line break that the terminal gets.
    EXPECT_EQ(run({"--list-docks", "--dialog"}, &dialogs).status, 0);
    EXPECT_EQ(dialogs.answers.back(), (std::pair<QString, bool>{"Work\nNotes", false}));
    // Takes the service off the bus. The choice is still empty, yet an answer appears, marked as
    // failed: the absent program is reported and not mistaken for a cancelled chooser.
    service.reset();
    EXPECT_EQ(run({"--toggle-dock", "--dialog"}, &dialogs).status, 1);
    EXPECT_EQ(dialogs.answers.back(), (std::pair<QString, bool>{"Wharfside is not running", true}));
}

TEST_F(IntentsOnTheBus, OtherBusClientsCallTheIntentsWithTheirOwnTools) {
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    if (gdbus.isEmpty()) GTEST_SKIP() << "gdbus is not installed";
    auto& work = addNamed("Work");
    offer();
    // Runs one call in a separate process and returns both output streams joined, since a failed
    // call reports its error on the other stream. The arguments are written in the text form that
    // gdbus parses.
    const auto call = [&](const QString& method, const QStringList& arguments) {
        QProcess peer;
        peer.start(gdbus, QStringList{"call", "--address", bus.address(), "--dest", DockIntentsBus::kService,
                                      "--object-path", DockIntentsBus::kPath, "--method",
                                      QString(DockIntentsBus::kInterface) + "." + method} +
                              arguments);
        // The service answers from this process, so its events must keep running while the other
        // process waits. Blocking in waitForFinished would hold back the reply that process needs
        // in order to end.
        testing::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 20000);
        return (peer.readAllStandardOutput() + peer.readAllStandardError()).trimmed().toStdString();
    };
    const std::string id = work.state->id().toString();
    // gdbus prints the reply as a tuple, hence the trailing comma after a single value, and
    // switches to double quotes because the text contains single ones.
    EXPECT_EQ(call("HideDock", {"('" + QString::fromStdString(id) + "', 'Work')"}),
              R"(("Hid dock 'Work'",))");
    EXPECT_EQ(call("SuggestedDocks", {}), "([('" + id + "', 'Work')],)");
    // An empty list does not show what its elements are, so the type is written in front of it.
    // The dock in the other list does not exist, which a description does not mind.
    EXPECT_EQ(call("DescribeFocusFilter", {"[('a', 'A')]", "@a(ss) []"}),
              "(('Show 1 dock', 'Wharfside will apply these settings when Focus changes'),)");
    // The bus error carries a name of its own besides the message, so other clients can recognise
    // the cause without comparing text.
    const std::string missing = call("ShowDock", {"('nothing', 'Gone')"});
    EXPECT_NE(missing.find("com.corvane.wharfSide.Intents.Error.DockNotFound"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Dock not found"), std::string::npos) << missing;
}

TEST(WharfsideDesktopEntryTest, ListsTheFourShortcutsAsLauncherActions) {
    // The folder has a space in it, so the Exec lines checked below are right only if the program
    // path is quoted.
    const std::string text = WharfsideDesktopEntry::text("/opt/Wharf side/wharfside");
    EXPECT_NE(text.find("Actions=show-dock;hide-dock;toggle-dock;list-docks;\n"), std::string::npos) << text;
    // "wharfside" links (the sign-in callback) start the program with the link.
    EXPECT_NE(text.find("Exec=\"/opt/Wharf side/wharfside\" %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=x-scheme-handler/wharfside;x-scheme-handler/parley-spike-provider;\n"),
              std::string::npos)
        << text;
    // A launcher action has no terminal and no dock name to pass, so its command adds --dialog to
    // have the dock chosen and the answer shown in windows.
    EXPECT_NE(text.find("[Desktop Action toggle-dock]\nName=Toggle Dock\n"
                        "Exec=\"/opt/Wharf side/wharfside\" --toggle-dock --dialog\n"),
              std::string::npos)
        << text;
    testing::TempFolder folder;
    // The empty folder list means there is no other entry to give way to, so the file must be
    // written, and its missing folder created.
    WharfsideDesktopEntry::install(folder.path() / "applications", {}, "/opt/Wharf side/wharfside");
    const auto file = folder.path() / "applications" / WharfsideDesktopEntry::kFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    // Parley peers read it as the bundle of a provider of connection version 1.
    const platform::DesktopEntryBundles bundles({{folder.path() / "applications"}, {}});
    const auto bundle = bundles.open(file);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier, WharfsideDesktopEntry::kBundleIdentifier);
    EXPECT_EQ(bundle->connectionVersion, "1");
    EXPECT_EQ(bundle->urlSchemes,
              (std::vector<std::string>{"wharfside", WharfsideDesktopEntry::kParleyScheme}));
    EXPECT_EQ(bundle->executable, std::nullopt) << "no such program here";
    EXPECT_NE(text.find("X-Parley-Contract=Contract.parley.json\n"), std::string::npos) << text;
    // Its contract beside it in the same data folder, written again only when it says something else.
    const auto contract = folder.path() / WharfsideDesktopEntry::kBundleIdentifier / "Contract.parley.json";
    // Reads the file afresh at each call, in binary mode so that line breaks are compared exactly
    // as written.
    const auto readContract = [&] {
        std::ifstream in(contract, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    WharfsideDesktopEntry::installContract(folder.path(), "{\"contractID\": \"one\"}\n");
    EXPECT_EQ(readContract(), "{\"contractID\": \"one\"}\n");
    WharfsideDesktopEntry::installContract(folder.path(), "{\"contractID\": \"two\"}\n");
    EXPECT_EQ(readContract(), "{\"contractID\": \"two\"}\n");
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) return;
    QProcess validate;
    validate.start(validator, {QString::fromStdString(file.string())});
    // Blocking is fine here, unlike in the gdbus test, because the validator needs nothing from
    // this process.
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // A path that would break the Exec line writes nothing.
    std::filesystem::remove(file);
    // The line break would end the Exec value and turn the rest into a second Exec line. The good
    // file was deleted just before, so a file found afterwards could only come from this call.
    WharfsideDesktopEntry::install(folder.path() / "applications", {}, "/opt/evil\nExec=rm/wharfside");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(WharfsideDesktopEntryTest, NeverStandsInFrontOfAnInstalledEntry) {
    const std::filesystem::path program = "/opt/wharfside/wharfside";
    const std::string ours = WharfsideDesktopEntry::text(program);
    // Keys of the [Desktop Entry] group, which comes first.
    const auto withKeys = [&](const std::string& keys) {
        // Cuts the header line off the program's own text and puts it back with the extra keys
        // right behind it, so they land in the first group and not in one of the action groups.
        return std::string("[Desktop Entry]\n") + keys + ours.substr(ours.find('\n') + 1);
    };
    const std::string signedEntry = withKeys("X-Parley-Team=TEAM1\nX-Parley-Signature=c2lnbmVk\n");
    // Differs from the current text in its Exec path. The table uses it both as an outdated entry
    // and as one that belongs to someone else.
    const std::string older = "[Desktop Entry]\nType=Application\nName=Wharfside\nExec=/old/wharfside %u\n";
    struct Case {
        const char* name;
        std::optional<std::string> user;    // the user's entry before the start
        std::optional<std::string> system;  // an entry of the program in a later folder
        std::optional<std::string> after;   // the user's entry after it
    };
    // What happens depends on both places. A signed user entry stays. With a visible system entry,
    // a user entry equal to the program's own text is removed and a different one is left. With
    // none in the system, the current text is written, even over the older entry that the other
    // case would have left alone.
    const Case cases[] = {
        {"nothing installed: written", std::nullopt, std::nullopt, ours},
        {"an older one of its own: written again", older, std::nullopt, ours},
        {"a signed one: kept", signedEntry, std::nullopt, signedEntry},
        {"a signed one before a system one: kept", signedEntry, ours, signedEntry},
        {"installed in the system: none written", std::nullopt, signedEntry, std::nullopt},
        {"one an earlier start wrote in front of it: removed", ours, signedEntry, std::nullopt},
        {"someone else's in front of it: left", older, signedEntry, older},
        {"a hidden system entry does not count", std::nullopt, withKeys("Hidden=true\n"), ours},
    };
    for (const auto& c : cases) {
        // A new folder for each row keeps files written by one case from counting in the next.
        testing::TempFolder folder;
        const auto user = folder.path() / "user" / "applications";
        const auto system = folder.path() / "system" / "applications";
        const auto write = [](const std::filesystem::path& file, const std::string& text) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        };
        if (c.user) write(user / WharfsideDesktopEntry::kFileName, *c.user);
        if (c.system) write(system / WharfsideDesktopEntry::kFileName, *c.system);
        // The list starts with the user's own folder, as a search path would, so the install must
        // not take the entry there for one installed in the system.
        WharfsideDesktopEntry::install(user, {user, system}, program);
        std::ifstream in(user / WharfsideDesktopEntry::kFileName, std::ios::binary);
        // A missing file becomes no value, which keeps it apart from a file that exists but is
        // empty.
        const std::optional<std::string> after =
            in ? std::optional(std::string(std::istreambuf_iterator<char>(in), {})) : std::nullopt;
        EXPECT_EQ(after, c.after) << c.name;
    }
}

}  // namespace
}  // namespace wharfside
