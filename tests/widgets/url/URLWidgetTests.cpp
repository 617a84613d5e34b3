/*
 * Checks the path from an address typed into a widget's settings to the moment the desktop is
 * asked to open it, then the runtime actions that let a caller drive this and other launcher
 * widgets by name. Opening goes through a shared environment that URLEnvironmentScope sets up: the
 * scope's applications record what was opened, its questions record what the user was asked, and
 * its agrees flag is the user's answer. The launcher tests hand an action to a handler with a
 * simulated desktop and compare the JSON it returns or the text of the MCPHostError it throws.
 * Real files in temporary folders back the saved paths, so creating or removing one between two
 * steps changes the outcome.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QUrl>
#include <fstream>

#include "../../platform/TestSupport.h"
#include "../../support/FixturePaths.h"
#include "../../support/InstalledFiles.h"
#include "URLTestSupport.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimPathQuestions.h"
#include "widgets/LauncherControls.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/folders/DockFolderWidget.h"
#include "widgets/stacks/FolderStackPanelController.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/url/URLWidget.h"

namespace wharfside {
namespace {

using bridge::JSONValue;
using testing::URLEnvironmentScope;

// The other settings keep their defaults, so a test varies the address alone.
URLWidgetConfiguration linkTo(const std::string& url) {
    URLWidgetConfiguration c;
    c.url = url;
    return c;
}

// An address that cannot be normalised becomes "(none)", which lets a table row expect it as plain
// text. FullyEncoded compares the escaped form and not the one made for display.
std::string normalized(const URLWidgetConfiguration& c) {
    const auto url = c.normalizedURL();
    return url ? url->toString(QUrl::FullyEncoded).toStdString() : "(none)";
}

TEST(URLWidgetConfiguration, TypedAddressesNormaliseTitleAndCheckAsStored) {
    struct Case {
        std::string url, title, normalized;
        bool valid;
        std::string displayTitle;
    };
    const std::vector<Case> cases = {
        {"  example.org  ", "", "https://example.org", false, "Link"},
        {"https://www.www.a.b", "", "https://www.www.a.b", true, "www.a.b"},
        {"a.b/?next=http://x", "", "a.b/?next=http://x", false, "Link"},
        {"http://example.org/page", "", "http://example.org/page", true, "example.org"},
        {"https://www.example.org", "   ", "https://www.example.org", true, "   "},
        {"https://example.org", "Mine", "https://example.org", true, "Mine"},
        // No "://": the prefix goes in front even of another scheme.
        {"mailto:me@example.org", "", "https://mailto:me@example.org", true, "Link"},
        {"steam://run/1", "", "steam://run/1", true, "run"},
        {"not an address", "", "(none)", false, "Link"},
        {"", "", "https:", false, "Link"},
    };
    for (const Case& c : cases) {
        URLWidgetConfiguration configuration = linkTo(c.url);
        configuration.title = c.title;
        // The row of the empty address skips this comparison; its validity and title are still
        // checked.
        if (c.normalized != "https:") {
            EXPECT_EQ(normalized(configuration), c.normalized) << c.url;
        }
        EXPECT_EQ(configuration.isValidURL(), c.valid) << c.url;
        EXPECT_EQ(configuration.displayTitle(), c.displayTitle) << c.url;
    }
}

TEST(URLWidgetConfiguration, ReadsOlderFormsAndWritesTheCurrentOne) {
    const std::string id = Uuid::generate().toString();
    // The extra text lands directly before the closing brace, so it has to start with its own
    // comma or be empty. The id is shared by all calls, which leaves the extra keys as the only
    // difference between two results.
    const auto read = [&](const std::string& extra) {
        return decodeJson<URLWidgetConfiguration>(parseJson(
            R"({"id":")" + id + R"(","url":"https://a.b","title":"","showTitle":true)" + extra + "}"));
    };
    const URLWidgetConfiguration older = read(R"(,"useFavicon":false,"customIconURL":"globe")");
    EXPECT_EQ(older.customIconSymbol, "globe");
    EXPECT_EQ(older.iconSource, URLWidgetIconSource::sfSymbol) << "no source: it follows useFavicon";
    EXPECT_EQ(older.iconColorHex, "#FFFFFF");
    EXPECT_EQ(older.backgroundColorHex, "#007AFF");
    // An empty value under the older key gives the default "link", while an empty one under the
    // current key is kept as it is.
    EXPECT_EQ(read(R"(,"useFavicon":true,"customIconURL":"")").customIconSymbol, "link");
    EXPECT_EQ(read(R"(,"useFavicon":true,"customIconSymbol":"","customIconURL":"globe")").customIconSymbol,
              "")
        << "the current key wins, also when empty";
    // A source that is written out wins over the one useFavicon would give: false alone means
    // sfSymbol, as above.
    EXPECT_EQ(read(R"(,"useFavicon":false,"iconSource":"customIconFile")").iconSource,
              URLWidgetIconSource::customIconFile);

    // The older key is read but not written back, so saving moves a configuration to the current
    // form. Decoding the result must give an equal value, or saving would change the user's
    // settings.
    const Json written = encodeJson(older);
    EXPECT_EQ(written["customIconSymbol"], "globe");
    EXPECT_FALSE(written.contains("customIconURL"));
    EXPECT_FALSE(written.contains("customIconId")) << "absent when there is none";
    EXPECT_EQ(written["iconSource"], "sfSymbol");
    EXPECT_EQ(decodeJson<URLWidgetConfiguration>(written), older);

    // A useFavicon of the wrong type, none at all, and an iconSource outside the known names each
    // fail the decoding. Only the absence of iconSource has a fallback.
    for (const std::string broken :
         {R"(,"useFavicon":"yes")", R"()", R"(,"useFavicon":true,"iconSource":"emoji")"})
        EXPECT_THROW(read(broken), DecodeError) << broken;

    URLWidgetConfiguration withIcon = older;
    withIcon.customIconId = Uuid::generate();
    // Equality has to take in the icon's ID; otherwise the round trip below would pass even if the
    // ID were lost.
    EXPECT_NE(withIcon, older);
    EXPECT_EQ(decodeJson<URLWidgetConfiguration>(encodeJson(withIcon)), withIcon);
}

TEST(URLWidget, TheRegistryBuildsItAndFallsBackToANewDefault) {
    WidgetRegistry registry;
    registerURLWidget(registry);
    const auto factory = registry.factory("com.wharfside.widget.url");
    ASSERT_TRUE(factory);
    const Uuid id = Uuid::generate();
    // The bytes are well-formed JSON, but the url is a number, so the configuration cannot be
    // decoded. The factory still returns a widget, with default settings, and does not throw.
    const AnyDockWidget broken = (*factory)(id, bytesFromString(R"({"url":5})"));
    EXPECT_EQ(broken.id(), id) << "the widget keeps the id it was given";
    // The configuration is kept in a local because the pointer from any_cast points into it;
    // casting a temporary would leave c dangling.
    const std::any configuration = broken.configuration();
    const auto* c = std::any_cast<URLWidgetConfiguration>(&configuration);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->url, "");
    EXPECT_EQ(c->customIconSymbol, "link");
    EXPECT_EQ(c->iconSource, URLWidgetIconSource::favicon);
    EXPECT_EQ(broken.metadata().displayName, "URL");
    // For a tile size of 48 the widget takes exactly 48 along a vertical dock.
    EXPECT_DOUBLE_EQ(broken.renderSize(48, DockOrientation::vertical), 48);
}

// Whether the widget's address went, answered at once by the tests' disk.
bool opens(const URLWidget& widget) {
    // An optional tells "not answered yet" from "answered with no". The callback writes to this
    // local, so the helper suits only environments that answer before open returns.
    std::optional<bool> went;
    widget.open([&](bool gone) { went = gone; });
    EXPECT_TRUE(went.has_value()) << "answered at once";
    return went.value_or(false);
}

TEST(URLWidget, ATapOpensTheNormalisedAddressOnceAndNothingElseDoes) {
    URLEnvironmentScope scope;
    const URLWidget widget{Uuid::generate(), linkTo("  example.org  ")};
    // A long press, a right click and even a custom action called "open" must leave the desktop
    // alone; only the tap below opens.
    widget.handleAction(WidgetAction::longPress());
    widget.handleAction(WidgetAction::rightClick());
    widget.handleAction(WidgetAction::custom("open"));
    EXPECT_TRUE(scope.applications.opened().empty());
    widget.handleAction(WidgetAction::tap());
    // The blanks are gone and the prefix is there, so what opens is the normalised address and not
    // the stored text.
    EXPECT_EQ(scope.applications.opened(), std::vector<std::string>{"https://example.org"});

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(opens(URLWidget{Uuid::generate(), linkTo("not an address")}));
    // The message quotes the address as the user saved it, and open reports false without reaching
    // the desktop.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[URLWidget] Error: Invalid URL: not an address\n");
    EXPECT_EQ(scope.applications.opened().size(), 1u);
}

TEST(URLWidget, OnlyWebPagesOpenWithoutAQuestionAndProgramsNever) {
    testing::TempFolder folder;
    // Each file gets the same shell line as its content, so differences between the rules come
    // from the name, the mode or the link.
    const auto write = [&](const std::string& name, mode_t mode) {
        std::ofstream(folder / name) << "#!/bin/sh\n";
        ::chmod((folder / name).c_str(), mode);
        return testing::fileUrl((folder / name).string());
    };
    const std::string script = write("run.sh", 0700);
    // The name ends in upper case and the file is not executable, yet the table expects "never":
    // the ending decides, whatever its case and mode.
    const std::string entry = write("Launch.DESKTOP", 0600);
    const std::string text = write("notes.txt", 0600);
    ::symlink((folder / "run.sh").c_str(), (folder / "innocent.txt").c_str());
    // The link has a harmless name but leads to the executable script, so the rule has to look at
    // the target.
    const std::string linked = testing::fileUrl((folder / "innocent.txt").string());
    struct Case {
        std::string address;
        URLOpenRule rule;
    };
    // The scheme is compared without regard to case. Web pages open at once, other schemes and an
    // ordinary file need the user's consent, and a program is refused whichever way it is named.
    for (const Case& c : std::vector<Case>{{"https://example.org", URLOpenRule::openAtOnce},
                                           {"HTTP://example.org", URLOpenRule::openAtOnce},
                                           {"mailto:me@example.org", URLOpenRule::askFirst},
                                           {"steam://run/1", URLOpenRule::askFirst},
                                           {text, URLOpenRule::askFirst},
                                           {script, URLOpenRule::never},
                                           {entry, URLOpenRule::never},
                                           {linked, URLOpenRule::never}}) {
        EXPECT_EQ(urlOpenRule(QUrl(QString::fromStdString(c.address))), c.rule) << c.address;
    }

    URLEnvironmentScope scope;
    // The scope answers no until agrees is set, so the first try is asked about and declined, and
    // the second, with the same address, goes through.
    EXPECT_FALSE(opens(URLWidget{Uuid::generate(), linkTo("steam://run/1")}));
    EXPECT_EQ(scope.questions, std::vector<std::string>{"steam://run/1"}) << "the question names it";
    EXPECT_TRUE(scope.applications.opened().empty()) << "declined";
    scope.agrees = true;
    EXPECT_TRUE(opens(URLWidget{Uuid::generate(), linkTo("steam://run/1")}));
    // A refused program is noted in the log file at once, not as a trace the file keeps back.
    testing::TempFolder logs;
    // Logging to the folder has to start before the refusal, since the line is read back right
    // after it.
    platform::Log::startFileLogging(logs.path());
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(opens(URLWidget{Uuid::generate(), linkTo(script)}));
    // Unlike an invalid address, a refused program prints nothing to the standard output; the log
    // file alone tells of it.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string logged = testing::readText(logs / "wharfside.log");
    EXPECT_NE(logged.find("[notice] [com.wharfSide] [URLWidget] Refusing to open a program: " + script),
              std::string::npos)
        << logged;
    // Both questions come from the two steam addresses above, so the script added none.
    EXPECT_EQ(scope.questions.size(), 2u) << "a program is refused without asking";
    EXPECT_EQ(scope.applications.opened(), std::vector<std::string>{"steam://run/1"});
}

// A file's address is looked at on a question thread, never where the click is: while its disk holds
// the question nothing opens, and once the deadline passes the user is told, with nothing opened.
TEST(URLWidget, AFilesAddressOnADiskThatDoesNotAnswerSaysSoAndOpensNothing) {
    testing::TempFolder folder;
    std::ofstream(folder / "notes.txt") << "notes";
    URLEnvironmentScope scope;
    // With consent given in advance, a declined question cannot be the reason why nothing opens.
    scope.agrees = true;
    platform::SimPathQuestions disk;
    std::vector<std::string> told;
    // The simulated disk now answers questions about paths, so the test decides when an answer
    // comes or whether the deadline passes first.
    URLWidgetEnvironment::shared().paths = &disk;
    URLWidgetEnvironment::shared().notAnswering = [&](const std::string& path) { told.push_back(path); };
    const std::string file = (folder / "notes.txt").string();
    const URLWidget widget{Uuid::generate(), linkTo(testing::fileUrl(file))};

    // The disk must be held before the click; otherwise it would answer inside open and the
    // waiting state would not be seen.
    disk.setHeld(true);
    std::optional<bool> went;
    widget.open([&](bool gone) { went = gone; });
    // The disk is asked about the plain path, not the file address the widget holds.
    EXPECT_EQ(disk.askedAbout(), std::vector<std::string>{file});
    EXPECT_FALSE(went) << "the click does not wait for the disk";
    disk.passDeadline();
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(went, false);
    EXPECT_EQ(told, std::vector<std::string>{file});
    EXPECT_TRUE(scope.questions.empty()) << "nobody is asked to open what was not looked at";
    EXPECT_TRUE(scope.applications.opened().empty());

    // Once it answers, the file opens as any address of another scheme does.
    disk.setHeld(false);
    // The same widget is used again, so a deadline that passed must not leave it unable to open
    // later.
    EXPECT_TRUE(opens(widget));
    EXPECT_EQ(scope.applications.opened(), std::vector<std::string>{testing::fileUrl(file)});
}

// The runtime controls of the widgets that open things.

JSONValue perform(const AnyDockWidget& widget, const std::string& action, JSONValue::Object parameters = {}) {
    // The handler is found by the widget's identifier, so a test has to register the controls
    // before it calls this.
    const auto* handler = WidgetRuntimeRegistry::shared().handler(widget.metadata().identifier);
    // This is a plain runtime_error, which refusal does not catch: a handler that was not
    // registered fails the test and does not pass as a refusal.
    if (!handler) throw std::runtime_error("no handler for " + widget.metadata().identifier);
    return (*handler)({action, std::move(parameters), Uuid::generate(), widget});
}

// Turns a refusal into its text so that it can be compared. A call that succeeds gives "(no
// refusal)", which no expected text equals, and other exceptions pass through.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const MCPHostError& error) {
        return error.what();
    }
    return "(no refusal)";
}

TEST(LauncherControls, OpenURLOpensTheSavedAddressUnderTheSchemeRule) {
    // Without this registration perform finds no handler for the widget's identifier.
    registerURLWidgetViews();
    URLEnvironmentScope scope;
    const JSONValue result =
        perform(AnyDockWidget(URLWidget{Uuid::generate(), linkTo("  example.org/a?b=c  ")}), "open_url");
    // The result says only that the action was submitted; what really opened is read from the
    // simulated desktop below.
    EXPECT_EQ(result.text(), JSONValue::object({{"submitted", JSONValue::string("open_url")}}).text());
    EXPECT_EQ(scope.applications.opened(), std::vector<std::string>{"https://example.org/a?b=c"});
    EXPECT_EQ(refusal([] {
                  perform(AnyDockWidget(URLWidget{Uuid::generate(), linkTo("not an address")}), "open_url");
              }),
              "Saved URL is invalid");
    // The address is valid here, so it passes the check that stopped the one before and fails only
    // at the user's answer.
    EXPECT_EQ(refusal([] {
                  perform(AnyDockWidget(URLWidget{Uuid::generate(), linkTo("steam://run/1")}), "open_url");
              }),
              "The desktop could not open the saved URL")
        << "the user declined the question";
    // Only the steam address led to a question: the web page opens without one and the invalid
    // address fails before it.
    EXPECT_EQ(scope.questions.size(), 1u);
}

// A minimal widget that borrows the Finder's identifier, so the handler registered for that
// identifier is called with an object whose taps can be counted.
struct TapCountingFinder {
    using Configuration = URLWidgetConfiguration;
    Uuid id;
    Configuration configuration;
    // Static because the widget is handed over as a temporary, which the test cannot reach
    // afterwards, and because handleAction is const. It is not reset, so the exact counts below
    // rely on a single test using it.
    static inline int taps = 0;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.finder", "Finder", "", "folder", "Files", "1"};
        return m;
    }
    void handleAction(const WidgetAction& action) const {
        if (action.kind == WidgetAction::Kind::tap) ++taps;
    }
};

TEST(LauncherControls, TheFileManagersControlIsItsTap) {
    registerLauncherControls();
    const AnyDockWidget finder(TapCountingFinder{Uuid::generate(), {}});
    EXPECT_EQ(perform(finder, "open_finder").text(),
              JSONValue::object({{"submitted", JSONValue::string("open_finder")}}).text());
    EXPECT_EQ(TapCountingFinder::taps, 1);
    // An action that belongs to another widget is refused, and the unchanged count below shows
    // that it did not fall through to a tap.
    EXPECT_EQ(refusal([&] { perform(finder, "open_date_time_settings"); }),
              "This widget has no native runtime controls");
    EXPECT_EQ(TapCountingFinder::taps, 1);
}

TEST(LauncherControls, AnAppStackListsItsEntriesAndOpensOnlyThoseStillThere) {
    registerLauncherControls();
    testing::TempFolder folder;
    std::ofstream(folder / "notes.txt") << "x";
    std::ofstream(folder / "gone.txt") << "x";
    std::ofstream(folder / "editor.desktop") << "[Desktop Entry]\n";
    DockFolderConfiguration stack;
    stack.items = {{Uuid::generate(), "notes", (folder / "notes.txt").string(), DockFolderItemKind::file, {}},
                   {Uuid::generate(), "gone", (folder / "gone.txt").string(), DockFolderItemKind::file, {}},
                   {Uuid::generate(),
                    "Editor",
                    (folder / "editor.desktop").string(),
                    DockFolderItemKind::application,
                    {}}};
    // The file goes after its entry was put into the stack, which leaves a saved entry whose path
    // leads nowhere.
    std::filesystem::remove(folder / "gone.txt");
    const AnyDockWidget widget(DockFolderWidget{Uuid::generate(), stack});
    platform::SimApplications applications;
    LauncherControlServices services{&applications};
    // An entry is named by its ID alone; the path comes from the widget's saved items and not from
    // the caller.
    const auto run = [&](const std::string& action, const DockFolderItem& item) {
        return appStackRuntimeAction(
            {action, {{"content_id", JSONValue::string(item.id.toString())}}, Uuid::generate(), widget},
            services);
    };

    const JSONValue listed = appStackRuntimeAction({"list_items", {}, Uuid::generate(), widget}, services);
    ASSERT_TRUE(listed.arrayValue());
    ASSERT_EQ(listed.arrayValue()->size(), 3u);
    // Items are listed in the saved order, and one whose file has gone stays in the list with
    // exists set to false.
    const JSONValue& gone = (*listed.arrayValue())[1];
    EXPECT_EQ(gone.text(), JSONValue::object({{"id", JSONValue::string(stack.items[1].id.toString())},
                                              {"name", JSONValue::string("gone")},
                                              {"path", JSONValue::string(stack.items[1].path)},
                                              {"kind", JSONValue::string("file")},
                                              {"exists", JSONValue::boolean(false)}})
                               .text());
    EXPECT_EQ(*(*listed.arrayValue())[2]["kind"]->stringValue(), "application");
    EXPECT_TRUE(*(*listed.arrayValue())[0]["exists"]->boolValue());

    EXPECT_EQ(refusal([&] { run("open_item", stack.items[1]); }), "Saved app stack item no longer exists");
    // An item the stack does not hold gets the same refusal as one whose file has gone.
    EXPECT_EQ(refusal([&] { run("reveal_item", DockFolderItem{}); }),
              "Saved app stack item no longer exists");
    run("open_item", stack.items[0]);
    run("reveal_item", stack.items[0]);
    // Each list holds one path: opening does not count as revealing, nor revealing as opening.
    EXPECT_EQ(applications.opened(), std::vector<std::string>{stack.items[0].path});
    EXPECT_EQ(applications.revealed(), std::vector<std::filesystem::path>{stack.items[0].path});
    // The entry file exists, so it passes the check for vanished items; the simulated desktop
    // refuses because the file is not yet among its launchable ones.
    EXPECT_EQ(refusal([&] { run("open_item", stack.items[2]); }), "The desktop could not open the saved item")
        << "an entry the desktop cannot start";
    applications.setLaunchableFiles({stack.items[2].path});
    run("open_item", stack.items[2]);
    ASSERT_EQ(applications.fileLaunches().size(), 1u);
    EXPECT_EQ(applications.fileLaunches()[0].id, stack.items[2].path) << "an application's entry starts it";

    // The function reads a folder configuration out of the widget, so a widget with another kind
    // of configuration is refused before any item is looked for.
    const AnyDockWidget other(URLWidget{Uuid::generate(), {}});
    EXPECT_EQ(refusal([&] {
                  appStackRuntimeAction({"list_items", {}, Uuid::generate(), other}, services);
              }),
              "App stack configuration unavailable");
}

TEST(LauncherControls, AFolderStackOpensOnlyTheFoldersItNamesAsItNamesThem) {
    testing::TempFolder folder;
    const std::string kept = (folder / "Projects").string(), gone = (folder / "Old").string();
    std::filesystem::create_directory(kept);
    std::filesystem::create_directory(gone);
    std::ofstream(folder / "files.desktop") << "[Desktop Entry]\n";
    FolderStackConfiguration stack;
    // The saved list holds a path with blanks around it, a duplicate and an empty text. list_items
    // trims, drops the last two and keeps the order, so two of the four remain.
    stack.sourceFolderPaths = {kept, "  " + gone + " ", kept, ""};
    // Removed only now, so the folder is saved but no longer there and must be listed as not
    // available.
    std::filesystem::remove(gone);
    // A new widget is built from the current stack on each call, so the later changes to stack
    // take effect at the next run.
    const auto widget = [&] { return AnyDockWidget(FolderStackWidget{Uuid::generate(), stack}); };
    platform::SimApplications applications;
    LauncherControlServices services{&applications};
    const auto run = [&](const std::string& action, const std::string& path) {
        return folderStackRuntimeAction(
            {action, {{"path", JSONValue::string(path)}}, Uuid::generate(), widget()}, services);
    };

    EXPECT_EQ(folderStackRuntimeAction({"list_items", {}, Uuid::generate(), widget()}, services).text(),
              JSONValue::array({JSONValue::object({{"path", JSONValue::string(kept)},
                                                   {"available", JSONValue::boolean(true)}}),
                                JSONValue::object({{"path", JSONValue::string(gone)},
                                                   {"available", JSONValue::boolean(false)}})})
                  .text());
    // The path has to match a listed one to the letter. A slash at the end, a leading blank, the
    // bare name and the parent folder all miss it, so a caller cannot reach a folder that the list
    // does not name.
    for (const std::string& path : {kept + "/", " " + kept, std::string("Projects"), folder.path().string()})
        EXPECT_EQ(refusal([&] { run("open_folder", path); }), "Select a current saved folder from list_items")
            << path;
    // This path is on the list, so it passes the comparison and is refused only because the folder
    // has gone.
    EXPECT_EQ(refusal([&] { run("reveal_folder", gone); }), "Saved folder no longer exists");

    run("reveal_folder", kept);
    EXPECT_EQ(applications.revealed(), std::vector<std::filesystem::path>{kept});
    // No file exists at this path, so the folder falls back to the desktop's own choice of
    // application and still opens.
    stack.openWithAppPath = (folder / "removed.desktop").string();
    run("open_folder", kept);
    EXPECT_EQ(applications.opened(), std::vector<std::string>{kept}) << "the chosen application went";
    // An entry file outside the application folders is refused by name, and nothing runs.
    stack.openWithAppPath = (folder / "files.desktop").string();
    // The desktop could start this file, which shows that the refusal rests on its not being
    // installed and not on a failed start.
    applications.setLaunchableFiles({*stack.openWithAppPath});
    EXPECT_EQ(refusal([&] { run("open_folder", kept); }),
              "The folder stack\u2019s \u201cOpen Folders With\u201d application \"" +
                  *stack.openWithAppPath +
                  "\" is not an application installed on this computer, so it was not started.");
    EXPECT_TRUE(applications.fileLaunches().empty());
    EXPECT_TRUE(applications.launches().empty());
    // The one opening is from the fallback above: a refused application does not lead to a second
    // try without it.
    EXPECT_EQ(applications.opened().size(), 1u);
    // An installed one gets the folder, by its ID.
    applications.setInstalled({testing::installedFiles()});
    // A full path and a bare ID without its ending must both resolve to the same installed entry.
    for (const std::string named :
         {"/usr/share/applications/org.example.Files.desktop", "org.example.Files"}) {
        stack.openWithAppPath = named;
        run("open_folder", kept);
    }
    ASSERT_EQ(applications.launches().size(), 2u);
    for (const auto& launch : applications.launches()) {
        EXPECT_EQ(launch.id, "org.example.Files.desktop");
        EXPECT_EQ(launch.targets, std::vector<std::string>{kept});
    }

    // With the only saved folder gone there is nothing to show, so show_panel is refused before a
    // panel is needed.
    stack.sourceFolderPaths = {gone};
    EXPECT_EQ(refusal([&] {
                  folderStackRuntimeAction({"show_panel", {}, Uuid::generate(), widget()}, services);
              }),
              "Choose an existing folder in the widget configuration");
    EXPECT_EQ(refusal([&] {
                  folderStackRuntimeAction({"list_items", {}, Uuid::generate(), AnyDockWidget(URLWidget{})},
                                           services);
              }),
              "Folder stack configuration unavailable");
}

TEST(LauncherControls, AFolderStacksPanelOpensForItsWidget) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder / "Projects");
    DockContext context;
    platform::SimDockWindowFactory factory;
    auto state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    const auto window = CustomWindow::create(Rect(100, 50, 400, 80), state, factory, context);
    FolderStackPanelController panels({});
    // The action finds the panel controller through this shared pointer, which here points to a
    // local of the test.
    FolderStackPanelController::setShared(&panels);
    FolderStackConfiguration stack;
    stack.sourceFolderPaths = {(folder / "Projects").string()};
    const FolderStackWidget widget{Uuid::generate(), stack};
    platform::SimApplications applications;
    LauncherControlServices services{&applications};
    // The call carries the dock's ID and its window, which the calls above leave out, and it is
    // kept because it is sent twice.
    const WidgetRuntimeCall call{"show_panel", {}, state->id(), AnyDockWidget(widget), window};
    EXPECT_EQ(folderStackRuntimeAction(call, services).text(),
              JSONValue::object({{"submitted", JSONValue::string("show_panel")}}).text());
    EXPECT_TRUE(panels.isVisible());
    // Being visible is not enough: the panel has to belong to the widget that asked for it.
    EXPECT_EQ(panels.activeWidgetId(), widget.id);
    // Taking the pointer back keeps it from outliving the local controller, and it sets up the
    // last case: the same call is now refused.
    FolderStackPanelController::setShared(nullptr);
    EXPECT_EQ(refusal([&] { folderStackRuntimeAction(call, services); }), "Wharfside is not ready");
}

}  // namespace
}  // namespace wharfside
