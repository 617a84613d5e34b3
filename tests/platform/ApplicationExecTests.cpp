/*
 * Turns Exec lines into argument lists with execCommands and compares them with tables of expected
 * commands; nothing is started. One table covers splitting, quoting and field codes, another the
 * codes that stay text inside quotes, and a third the lines that must be refused with a
 * LaunchError. The last test looks up localized keys directly with localizedValue, which also
 * decides what the name code yields. The entries are built in memory by entryWith, so no desktop
 * file is read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Applications.h"
#include "platform/DesktopExec.h"
#include "platform/Log.h"

namespace wharfside::platform {
namespace {

using Commands = std::vector<std::vector<std::string>>;

// An entry as DesktopEntries hands it over: general escapes already undone.
DesktopEntry entryWith(const std::string& exec, std::map<std::string, std::string> more = {}) {
    DesktopEntry entry;
    // The ID and the file are fixed because tests look for them: the file is what %k expands to,
    // and the ID must appear in the error text of a refused line.
    entry.id = "org.example.Recorder.desktop";
    entry.file = "/usr/share/applications/org.example.Recorder.desktop";
    entry.values = std::move(more);
    // Set last, so the exec parameter wins over an Exec key in the map.
    entry.values["Exec"] = exec;
    return entry;
}

TEST(DesktopExec, ExpandsFieldCodesIntoWholeArguments) {
    // Blanks, both kinds of quotes, a dollar sign and backticks: a file name must arrive as one
    // argument with every character unchanged, however a shell would read it.
    const std::string awkward = "/tmp/a folder/it's \"quoted\" $HOME `x`.txt";
    struct Case {
        const char* what;
        std::string exec;
        std::vector<std::string> targets;
        // The outer list has one item per process to start, the inner one its arguments with the
        // program first.
        Commands expected;
    };
    // %F puts all files into one command, while %f repeats the whole command for each file:
    // "record --open %f" with two files gives two commands. When no usable file is left, one
    // command without the file argument still remains, so the application starts anyway.
    const Case cases[] = {
        {"a list of files, each one argument", "record %F", {awkward, "/b"}, {{"record", awkward, "/b"}}},
        {"one process per file",
         "record --open %f",
         {awkward, "/b"},
         {{"record", "--open", awkward}, {"record", "--open", "/b"}}},
        {"URLs as they are, paths as paths",
         "record %U",
         {"/p q", "https://example.org/?a=1&b=2"},
         {{"record", "/p q", "https://example.org/?a=1&b=2"}}},
        {"file codes take file URLs as paths and skip others",
         "record %F",
         {"file:///tmp/a%20b.txt", "https://example.org/x"},
         {{"record", "/tmp/a b.txt"}}},
        {"a lone file code with only a web URL goes", "record %f", {"https://example.org/x"}, {{"record"}}},
        {"one process per file, web URLs skipped",
         "record %f",
         {"https://example.org/x", "/a"},
         {{"record", "/a"}}},
        {"nothing to open", "record %F --then %f", {}, {{"record", "--then"}}},
        {"a line without file codes takes no files",
         "record --new-window",
         {"/a"},
         {{"record", "--new-window"}}},
        {"codes inside arguments",
         "record --file=%f --title=%c --from=%k",
         {"/x"},
         {{"record", "--file=/x", "--title=Recorder",
           "--from=/usr/share/applications/org.example.Recorder.desktop"}}},
        {"%i becomes two arguments", "record %i %f", {"/x"}, {{"record", "--icon", "media-record", "/x"}}},
        {"percent signs", "record 100%% %%f", {"/x"}, {{"record", "100%", "%f"}}},
        {"deprecated codes are dropped", "record %d %D %n %N %v %m %f", {"/x"}, {{"record", "/x"}}},
        {"quoting",
         R"("/opt/my app/run" "two words" "say \"hi\"" "\$HOME" "back\\slash" "it's")",
         {},
         {{"/opt/my app/run", "two words", "say \"hi\"", "$HOME", "back\\slash", "it's"}}},
        {"an empty quoted argument stays", R"(record "" x)", {}, {{"record", "", "x"}}},
        {"blanks between arguments", "  record\t a  b ", {}, {{"record", "a", "b"}}},
        {"shell syntax is only text",
         "record ; rm -rf ~ && echo $(id) | cat > /x",
         {},
         {{"record", ";", "rm", "-rf", "~", "&&", "echo", "$(id)", "|", "cat", ">", "/x"}}},
        {"quotes inside an argument join it", R"(record --name="a b"c)", {}, {{"record", "--name=a bc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Name and Icon are set for every case, since %c and %i take their text from them.
        EXPECT_EQ(
            execCommands(entryWith(c.exec, {{"Name", "Recorder"}, {"Icon", "media-record"}}), c.targets),
            c.expected);
    }
}

// The standard forbids codes inside quotes; expanded there, a file name would run in the
// application's shell command.
TEST(DesktopExec, FieldCodesInsideQuotesStayText) {
    // Put into the text of sh -c, either name would run touch p, the first through the semicolon
    // and the second through the command substitution.
    const std::vector<std::string> hostile = {"/tmp/x;touch p;#.txt", "/tmp/y$(touch p)z.txt"};
    struct Case {
        const char* exec;
        Commands expected;
        // Whether the line must leave a log record that names the entry.
        bool reported;
    };
    // In the last case the quoted percent sign is text and the unquoted %f after it is a code.
    // They join into one argument, "%/tmp/x;touch p;#.txt", and two targets give two commands.
    // "date +%s" is not reported, because %s is no field code.
    const Case cases[] = {
        {R"(/bin/sh -c "echo %f >> log")", {{"/bin/sh", "-c", "echo %f >> log"}}, true},
        {R"(/bin/sh -c "cat %F %u %U %i %c %k")", {{"/bin/sh", "-c", "cat %F %u %U %i %c %k"}}, true},
        {R"(record "--in=%f" %F)", {{"record", "--in=%f", hostile[0], hostile[1]}}, true},
        {R"(record "100%%" "%%f" "a%" "%" "date +%s")",
         {{"record", "100%", "%f", "a%", "%", "date +%s"}},
         false},
        {R"(record "%\$x" "%"%f)",
         {{"record", "%$x", "%" + hostile[0]}, {"record", "%$x", "%" + hostile[1]}},
         false},
    };
    // Shared by all cases, so records pile up and each case has to count only its own.
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        auto entry = entryWith(c.exec, {{"Name", "Recorder"}, {"Icon", "media-record"}});
        // An ID of its own for each case lets the count below find this case's records among the
        // earlier ones.
        entry.id = std::string("quoted ") + c.exec;
        EXPECT_EQ(execCommands(entry, hostile), c.expected);
        // A second expansion of the same entry must not be reported again: the count stays at 1.
        execCommands(entry, hostile);
        const auto records = log.records();
        EXPECT_EQ(
            std::count_if(records.begin(), records.end(),
                          [&](const LogRecord& r) { return r.message.find(entry.id) != std::string::npos; }),
            c.reported ? 1 : 0);
    }
}

TEST(DesktopExec, IconCodeWithoutIconAndNameCodeInTheLocale) {
    // There is no Icon key, so %i must vanish completely and not leave a lone --icon. For de_AT
    // the name comes from Name[de], as there is no key for the country.
    const auto entry = entryWith("record %i %c", {{"Name", "Recorder"}, {"Name[de]", "Rekorder"}});
    EXPECT_EQ(execCommands(entry, {}, "de_AT.UTF-8"), (Commands{{"record", "Rekorder"}}));
    EXPECT_EQ(execCommands(entry, {}, "C"), (Commands{{"record", "Recorder"}}));
}

TEST(DesktopExec, RefusesLinesThatCannotBeSplitSafely) {
    const char* lines[] = {
        "",                     // missing
        "   ",                  // no program
        R"(record "unclosed)",  // a quote that never ends
        "record %",             // a lone percent sign at the end
        "record %x",            // an unknown code
        "record --files=%F",    // list codes stand alone
        "record --url=%U",
        "record -%i",
        "%f",            // the program would come from the target
        R"("" --flag)",  // an empty program
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        try {
            // A target is given so that "%f" alone would really yield a program, /x, if the line
            // were accepted.
            execCommands(entryWith(line), {"/x"});
            ADD_FAILURE() << "accepted";
        } catch (const LaunchError& error) {
            EXPECT_EQ(error.code(), LaunchError::Code::invalidCommand);
            EXPECT_NE(std::string(error.what()).find("org.example.Recorder.desktop"), std::string::npos);
        }
    }
}

TEST(DesktopExec, LocalizedValuesFallBackFromTheMostToTheLeastSpecificKey) {
    DesktopEntry entry;
    entry.values = {{"Name", "Colour"},
                    {"Name[en]", "Color"},
                    {"Name[en_GB]", "Colour (GB)"},
                    {"Name[sr@latin]", "Boja"},
                    {"Name[sr_RS@latin]", "Boja (RS)"},
                    {"Name[sr]", "Боја"}};
    struct Case {
        const char* locale;
        const char* expected;
    };
    // For sr_ME.UTF-8@latin the encoding is ignored and no key has the country ME, so
    // Name[sr@latin] is taken before Name[sr]. For sr_RS the key Name[sr_RS@latin] does not count,
    // because the locale names no modifier, and Name[sr] is used.
    const Case cases[] = {
        {"en_GB.UTF-8", "Colour (GB)"},
        {"en_US.UTF-8", "Color"},
        {"en", "Color"},
        {"sr_RS@latin", "Boja (RS)"},
        {"sr_ME.UTF-8@latin", "Boja"},
        {"sr_RS", "Боја"},
        {"de_DE.UTF-8", "Colour"},
        {"C", "Colour"},
        {"", "Colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(localizedValue(entry, "Name", c.locale), c.expected);
    }
    // A key missing in every form gives an empty string, not an error.
    EXPECT_EQ(localizedValue(entry, "Comment", "en_GB"), "");
}

}  // namespace
}  // namespace wharfside::platform
