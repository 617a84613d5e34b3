/*
 * Checks the choice of application that opens folders and the way a folder reaches it. A
 * preference is normalised when built or read, then resolved against a catalogue of desktop
 * entries, and the router passes the folder to the resolved application or falls back to the file
 * manager. Catalogues are built from files in temporary folders, and the routing table uses
 * recorded operations, so neither depends on the applications installed on the machine. The last
 * two tests start real processes, whose results arrive through the main queue and need it to be
 * run before they can be seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/FolderOpenerPreference.h"
#include "model/FolderOpeningRouter.h"
#include "platform/DesktopEntries.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace wharfside {
namespace {

using platform::DesktopEntries;
using platform::LogCapture;
using testing::TempFolder;
using testing::writeText;
using Pref = FolderOpenerPreference;

// The extra text goes into the same group, directly after Exec, and is not given a line end, so
// callers must include their own.
std::string entryText(const std::string& name, const std::string& exec, const std::string& extra = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// A private set of installed applications: one folder of entries and one mimeapps.list.
class Applications {
  public:
    // The id becomes the file's name, and the application's identifier is later derived from that
    // name, so the id passed here is what the tests look up. The returned path is the one a
    // resolved preference should carry.
    std::filesystem::path add(const std::string& id, const std::string& text) {
        const auto file = temp_ / "applications" / (id + ".desktop");
        writeText(file, text);
        return file;
    }
    // Folders have the MIME type inode/directory, so the default application for that type is the
    // desktop's file manager. Without this list the catalogue has no explicit default to go by.
    void setDefaultFolderHandler(const std::string& id) {
        writeText(temp_ / "mimeapps.list", "[Default Applications]\ninode/directory=" + id + ".desktop;\n");
    }
    // The catalogue is given just this fixture's folder and list. Tests call this after adding
    // their entries, so that the files are in place when it is built.
    DesktopEntries catalogue() const {
        return DesktopEntries({temp_ / "applications"}, {temp_ / "mimeapps.list"});
    }
    std::filesystem::path folder() const { return temp_.path(); }

  private:
    TempFolder temp_;
};

TEST(FolderOpenerPreference, NormalisingConstructor) {
    // The home folder differs between machines, so the expected form of paths that begin with "~"
    // is put together at run time.
    const std::string home = platform::Paths::home().string();
    struct Case {
        std::string name, identifier;
        std::optional<std::string> path;
        Pref expected;
    };
    // Expected values are built by overwriting the fields of a finished preference. Passing them
    // to the constructor would normalise them as well, and the test would then compare the
    // constructor with itself.
    auto raw = [](std::string n, std::string i, std::optional<std::string> p) {
        Pref pref("x", "y", std::nullopt);
        pref.displayName = std::move(n);
        pref.bundleIdentifier = std::move(i);
        pref.applicationPath = std::move(p);
        return pref;
    };
    // Texts are trimmed first and then judged. An empty identifier becomes com.apple.finder. An
    // empty name becomes "Finder" for that identifier and "Selected App" for others, so " \n" with
    // org.example.Files gives "Selected App". A blank path counts as no path; otherwise "~" is
    // expanded, dot segments are resolved and a trailing slash is dropped.
    const Case cases[] = {
        {"", "", std::nullopt, raw("Finder", "com.apple.finder", std::nullopt)},
        {" \n", "org.example.Files", std::nullopt, raw("Selected App", "org.example.Files", std::nullopt)},
        {" Files\t", "  org.example.Files\n", std::nullopt, raw("Files", "org.example.Files", std::nullopt)},
        {"", " com.apple.finder ", std::nullopt, raw("Finder", "com.apple.finder", std::nullopt)},
        {"A", "b", "   ", raw("A", "b", std::nullopt)},
        {"A", "b", "~/apps/x.desktop", raw("A", "b", home + "/apps/x.desktop")},
        {"A", "b", "~", raw("A", "b", home)},
        {"A", "b", "/usr/share/./applications/../applications/x.desktop/",
         raw("A", "b", "/usr/share/applications/x.desktop")},
        {"A", "b", " /opt/x.desktop ", raw("A", "b", "/opt/x.desktop")},
    };
    for (const auto& c : cases) {
        const Pref pref(c.name, c.identifier, c.path);
        EXPECT_EQ(pref, c.expected) << "'" << c.name << "' '" << c.identifier << "' " << c.path.value_or("-");
    }
    // The built-in preference carries a path, so it is not equal to the one made from empty texts,
    // which has the same name and identifier but no path.
    EXPECT_EQ(Pref::finder(), raw("Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app"));
    // The path takes part in equality and in the hash, so two preferences for the same identifier
    // can be different values.
    EXPECT_NE(Pref("A", "b", std::nullopt), Pref("A", "b", "/b"));
    EXPECT_NE(std::hash<Pref>{}(Pref("A", "b", std::nullopt)), std::hash<Pref>{}(Pref("A", "b", "/b")));
}

TEST(FolderOpenerPreference, JsonForm) {
    struct Case {
        const char* text;
        std::optional<Pref> expected;  // nothing: reading fails
    };
    // Missing and null keys get the same replacements as empty constructor arguments. A value of
    // the wrong kind is an error, unlike in the folder browser settings, where it would only leave
    // a default.
    const Case cases[] = {
        {"{}", Pref("Finder", "com.apple.finder", std::nullopt)},
        {R"({"displayName":"Files","bundleIdentifier":"org.example.Files","applicationPath":"/a/b.desktop"})",
         Pref("Files", "org.example.Files", "/a/b.desktop")},
        {R"({"bundleIdentifier":"org.example.Files"})",
         Pref("Selected App", "org.example.Files", std::nullopt)},
        {R"({"displayName":null,"applicationPath":null})", Pref("Finder", "com.apple.finder", std::nullopt)},
        {R"({"displayName":3})", std::nullopt},
        {R"({"bundleIdentifier":["x"]})", std::nullopt},
        {R"({"applicationPath":false})", std::nullopt},
        {R"("Finder")", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.expected)
            EXPECT_EQ(decodeJsonText<Pref>(c.text), *c.expected) << c.text;
        else
            EXPECT_THROW(decodeJsonText<Pref>(c.text), DecodeError) << c.text;
    }
    // An absent path leaves its key out instead of writing null. The text is compared exactly, so
    // the alphabetical order of the keys is part of the expectation.
    EXPECT_EQ(writeJson(encodeJson(Pref("Files", "org.example.Files", std::nullopt))),
              R"({"bundleIdentifier":"org.example.Files","displayName":"Files"})");
    EXPECT_EQ(decodeJson<Pref>(encodeJson(Pref::finder())), Pref::finder());
    // The application's path is its file's bytes; the names beside it are text.
    const Pref odd("Files", "org.example.Files", std::string("/a/\xc3"));
    // The path ends in a lone lead byte, which is not valid UTF-8. File names on Linux can hold
    // such bytes, so the path has to come back byte for byte.
    EXPECT_EQ(decodeJsonText<Pref>(writeJson(encodeJson(odd))), odd);
    // The same byte in the display name makes writing fail, since a name has to be proper text.
    EXPECT_THROW(encodeJson(Pref("Fil\xc3", "org.example.Files", std::nullopt)), EncodeError);
}

TEST(FolderOpenerPreference, FromApplicationEntry) {
    Applications apps;
    const auto files = apps.add("org.example.Files", entryText("Files", "files %U"));
    // This file is written directly because add() would append the lower-case ending, and the
    // upper-case one is what is being tried.
    const auto upper = apps.folder() / "Loud.DESKTOP";
    writeText(upper, entryText("Loud", "loud %f"));
    const auto link =
        apps.add("org.example.Link", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    const auto notEntry = apps.add("org.example.Text", "just text\n");
    std::filesystem::create_directories(apps.folder() / "Folder");

    const auto fromFiles = Pref::fromApplication(files);
    ASSERT_TRUE(fromFiles);
    EXPECT_EQ(*fromFiles, Pref("Files", "org.example.Files", files.string()));
    const auto fromUpper = Pref::fromApplication(upper);
    ASSERT_TRUE(fromUpper) << "the ending is compared in lower case";
    // The identifier is the file name without its ending, and it keeps its own case even though
    // the ending is compared without regard to case.
    EXPECT_EQ(fromUpper->bundleIdentifier, "Loud");
    // Four ways not to be an application: an entry of type Link, a file with no entry group, a
    // folder, and a path where nothing exists. Each gives an empty result instead of an error.
    for (const auto& none : {link, notEntry, apps.folder() / "Folder", apps.folder() / "missing.desktop"})
        EXPECT_FALSE(Pref::fromApplication(none)) << none;
}

TEST(FolderOpenerPreference, ForBundleIdentifier) {
    Applications apps;
    const auto files =
        apps.add("org.example.Files", entryText("Files", "files %U", "MimeType=inode/directory;\n"));
    const auto catalogue = apps.catalogue();
    // The identifier is trimmed before it is compared, and this one is answered with the built-in
    // preference, including its path, without needing an installed entry.
    EXPECT_EQ(Pref::forBundleIdentifier(" com.apple.finder\n", catalogue), Pref::finder());
    EXPECT_EQ(Pref::forBundleIdentifier("   ", catalogue), Pref::finder());
    EXPECT_EQ(Pref::forBundleIdentifier(" org.example.Files ", catalogue),
              Pref("Files", "org.example.Files", files.string()));
    // An identifier that is not installed is kept with a placeholder name and no path, so the
    // choice is not lost when its application is absent.
    EXPECT_EQ(Pref::forBundleIdentifier("org.example.Gone", catalogue),
              Pref("Selected App", "org.example.Gone", std::nullopt));
}

TEST(FolderOpenerPreference, ResolvingTheApplication) {
    Applications apps;
    const auto files =
        apps.add("org.example.Files", entryText("Files", "files %U", "MimeType=inode/directory;\n"));
    // This entry does not declare that it handles folders. It still resolves through its stored
    // path, so the declaration is not a condition for an explicitly chosen application.
    const auto other = apps.add("org.example.Other", entryText("Other", "other %f"));
    const auto catalogue = apps.catalogue();

    struct Case {
        const char* what;
        Pref preference;
        std::optional<std::filesystem::path> expected;
        std::string name;
    };
    // The stored path is tried first, then the identifier in the catalogue. With "/gone/x.desktop"
    // and org.example.Files, the path fails and the installed entry is found. When neither works
    // there is no application and the stored name "Mine" is shown. The file manager preference
    // finds Files here because that entry declares the folder type, with no default handler set.
    const Case cases[] = {
        {"the stored path", Pref("Mine", "org.example.Other", other.string()), other, "Other"},
        {"a stale path: the installed one", Pref("Mine", "org.example.Files", "/gone/x.desktop"), files,
         "Files"},
        {"a folder is no application", Pref("Mine", "org.example.Files", apps.folder().string()), files,
         "Files"},
        {"neither", Pref("Mine", "org.example.Gone", "/gone/x.desktop"), std::nullopt, "Mine"},
        {"the file manager", Pref::finder(), files, "Files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.preference.resolvedApplicationURL(catalogue), c.expected) << c.what;
        EXPECT_EQ(c.preference.resolvedDisplayName(catalogue), c.name) << c.what;
    }
    // With nothing installed the file manager has no application, and its shown name is the
    // neutral "File Manager" in place of the stored "Finder".
    const DesktopEntries nothingInstalled({apps.folder() / "none"}, {});
    EXPECT_EQ(Pref::finder().resolvedApplicationURL(nothingInstalled), std::nullopt);
    EXPECT_EQ(Pref::finder().resolvedDisplayName(nothingInstalled), "File Manager");
    EXPECT_EQ(Pref::finder().displayName, "Finder") << "the stored name stays";
}

// A router whose operations record what they were asked.
struct RouterProbe {
    std::optional<std::filesystem::path> application;
    bool finderAnswer = true;
    std::optional<bool> applicationAnswer = true;  // nothing: never reports
    std::vector<std::string> calls;

    // The operations capture this probe by pointer, so it must outlive the router. They write to
    // the calls list in the order they run, which lets a case check both which steps were taken
    // and their sequence.
    FolderOpeningRouter router() {
        return FolderOpeningRouter(
            [this](const Pref& p) {
                calls.push_back("resolve " + p.bundleIdentifier);
                return application;
            },
            [this](const std::filesystem::path& folder, FolderOpeningRouter::Completion done) {
                calls.push_back("finder " + folder.string());
                // A failure is an optional text: empty means the folder was opened, and a text
                // says why it was not.
                done(finderAnswer ? std::nullopt : FolderOpeningRouter::Failure("no file manager"));
            },
            [this](const std::filesystem::path& folder, const std::filesystem::path& app,
                   FolderOpeningRouter::Completion done) {
                calls.push_back("open " + folder.string() + " with " + app.string());
                if (applicationAnswer)
                    done(*applicationAnswer ? std::nullopt : FolderOpeningRouter::Failure("cannot start"));
            });
    }
};

TEST(FolderOpeningRouter, RoutesToTheApplicationOrFallsBackToTheFileManager) {
    const std::string unavailable =
        "Folder opener 'org.example.Files' is unavailable; falling back to the file manager";
    const Pref files("Files", "org.example.Files", std::nullopt);
    struct Case {
        const char* what;
        Pref preference;
        std::optional<std::filesystem::path> application;
        bool applicationAnswer, finderAnswer;
        std::vector<std::string> calls, lines;
        std::optional<bool> completion;
    };
    // The file manager preference skips resolving, which is why the first row's application is
    // never asked for. For another preference, a missing application is logged before the
    // fallback, while a failed one leads to the fallback without a router log line. The final
    // result is that of the last step tried, so a failed application followed by a working file
    // manager reports success.
    const Case cases[] = {
        {"file manager preference",
         Pref::finder(),
         "/apps/files.desktop",
         true,
         true,
         {"finder /home/me/Documents"},
         {},
         true},
        {"file manager failing",
         Pref::finder(),
         std::nullopt,
         true,
         false,
         {"finder /home/me/Documents"},
         {},
         false},
        {"application opens it",
         files,
         "/apps/files.desktop",
         true,
         false,
         {"resolve org.example.Files", "open /home/me/Documents with /apps/files.desktop"},
         {},
         true},
        {"application fails",
         files,
         "/apps/files.desktop",
         false,
         true,
         {"resolve org.example.Files", "open /home/me/Documents with /apps/files.desktop",
          "finder /home/me/Documents"},
         {},
         true},
        {"application missing",
         files,
         std::nullopt,
         true,
         true,
         {"resolve org.example.Files", "finder /home/me/Documents"},
         {unavailable},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The completion is optional. The steps and log lines must be the same without one, and
        // the router must cope with an empty callback.
        for (bool withCompletion : {true, false}) {
            RouterProbe probe;
            probe.application = c.application;
            probe.applicationAnswer = c.applicationAnswer;
            probe.finderAnswer = c.finderAnswer;
            std::optional<bool> reported;
            FolderOpeningRouter::Failure failure;
            LogCapture log;
            // The folder is given with dot segments and a trailing slash. The recorded calls show
            // "/home/me/Documents", so the router normalises it before handing it on.
            probe.router().openFolder("/home/me/./Music/../Documents/", c.preference,
                                      withCompletion ? FolderOpeningRouter::Completion(
                                                           [&](const FolderOpeningRouter::Failure& why) {
                                                               reported = !why;
                                                               failure = why;
                                                           })
                                                     : FolderOpeningRouter::Completion());
            EXPECT_EQ(probe.calls, c.calls);
            EXPECT_EQ(log.messages("FolderOpeningRouter"), c.lines);
            EXPECT_EQ(reported, withCompletion ? c.completion : std::nullopt);
            // The user is told why by the last step tried: the file manager.
            if (reported == false) {
                EXPECT_EQ(failure, "no file manager");
            }
        }
    }
}

TEST(FolderOpeningRouter, DefaultOperationPassesTheFolderAsOneArgumentAndReportsOnTheMainQueue) {
    testing::ensureApplication();
    Applications apps;
    // The entry makes a folder inside the one it is given; the folder's name is full of shell syntax.
    const auto makerPlain = apps.add("org.example.Plain", entryText("Plain", "/bin/mkdir %f/opened"));
    // The quote, the command substitution, the semicolon and the backticks would each change the
    // command if a shell read the name. The folder "opened" appears inside this one only if the
    // name stays a single argument.
    const auto target = apps.folder() / "it's a $(folder); rm -rf ~ `x`";
    std::filesystem::create_directories(target);

    std::optional<bool> reported;
    auto record = [&](const FolderOpeningRouter::Failure& failure) { reported = !failure; };
    FolderOpeningRouter::defaultOpenWithApplication(target, makerPlain, record);
    // The optional is still empty at this point: the result has been queued and arrives once the
    // main queue runs inside spinUntil.
    EXPECT_FALSE(reported) << "reported from the main queue";
    ASSERT_TRUE(testing::spinUntil([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
    // The success report and the end of mkdir are separate events, so the new folder gets a wait
    // of its own.
    EXPECT_TRUE(testing::spinUntil([&] { return std::filesystem::is_directory(target / "opened"); }));

    // Without the reset the next wait would end at once on the result of the first run.
    reported.reset();
    const auto broken = apps.add("org.example.Broken", entryText("Broken", "/nonexistent/program %f"));
    LogCapture log;
    FolderOpeningRouter::defaultOpenWithApplication(target, broken, record);
    ASSERT_TRUE(testing::spinUntil([&] { return reported.has_value(); }));
    EXPECT_FALSE(*reported);
    const auto lines = log.messages("FolderOpeningRouter");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].starts_with("Failed to open '" + target.string() + "' with '" + broken.string() + "': "))
        << lines[0];
}

TEST(FolderOpeningRouter, TheFileManagerStepSaysWhyAFolderDidNotOpen) {
    testing::ensureApplication();
    Applications apps;
    const auto target = apps.folder() / "it's a $(folder)";
    std::filesystem::create_directories(target);
    const auto received = apps.folder() / "received";
    // Stand-ins for the desktop's opener program: each ends the way the real one does.
    auto opener = [&](const std::string& name, const std::string& body) {
        const auto file = apps.folder() / name;
        // The script stores its first argument before it runs the body, so the argument is
        // recorded even when the body ends with an error. There is no trailing newline, which
        // allows an exact comparison with the folder's path.
        writeText(file, "#!/bin/sh\nprintf %s \"$1\" > '" + received.string() + "'\n" + body + "\n");
        // A newly written text file is not executable, and the opener has to be started as a
        // program.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file.string();
    };
    struct Case {
        const char* what;
        std::string fileManager;  // the Exec of the default folder handler; none when empty
        std::string opener;
        FolderOpeningRouter::Failure expected;
        int waitMilliseconds = 0;  // how long the opener runs after the verdict
    };
    // Exit status 3 and a missing opener program give the same "no folder opener" failure, while
    // status 4 is reported as a failure of the opener itself. The slow opener is still running
    // when the 0.3 seconds are up and counts as success; its status 3 after one second comes too
    // late to change that. In the last row the default handler cannot start, and its failure is
    // reported although the opener would have succeeded.
    const Case cases[] = {
        {"the opener opens it", "", opener("opens", "exit 0"), std::nullopt},
        {"nothing opens folders", "", opener("none", "echo 'no method available' >&2; exit 3"),
         FolderOpeningRouter::kNoFolderOpener},
        {"no opener program either", "", (apps.folder() / "absent").string(),
         FolderOpeningRouter::kNoFolderOpener},
        {"the opener fails", "", opener("fails", "exit 4"),
         "The desktop's folder opener (" + (apps.folder() / "fails").string() + ") failed."},
        {"an opener still running at the verdict", "", opener("slow", "sleep 1; exit 3"), std::nullopt, 1500},
        {"a file manager that cannot start", "/nonexistent/files %f", opener("unused", "exit 0"),
         "The file manager 'Files' could not be started: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are left over from the row before. An old argument could satisfy the check at
        // the end, and an old default handler would take the place of the opener.
        std::filesystem::remove(received);
        std::filesystem::remove(apps.folder() / "mimeapps.list");
        if (!c.fileManager.empty()) {
            apps.add("org.example.Files", entryText("Files", c.fileManager));
            apps.setDefaultFolderHandler("org.example.Files");
        }
        int reports = 0;
        FolderOpeningRouter::Failure failure;
        FolderOpeningRouter::openInFileManager(target, apps.catalogue(), c.opener, 0.3,
                                               [&](const FolderOpeningRouter::Failure& why) {
                                                   ++reports;
                                                   failure = why;
                                               });
        EXPECT_EQ(reports, 0) << "reported from the main queue";
        ASSERT_TRUE(testing::spinUntil([&] { return reports > 0; }));
        // The condition never holds, so this keeps the queue running for the whole time. The slow
        // opener ends after one second, well within its 1500 milliseconds, and a second report
        // would be counted.
        testing::spinUntil([] { return false; }, c.waitMilliseconds);
        EXPECT_EQ(reports, 1);
        // When both texts exist only the beginning is compared, because the system's reason may
        // follow it. If either is empty, the other branch demands that both are.
        if (c.expected && failure) {
            EXPECT_TRUE(failure->starts_with(*c.expected)) << *failure;
        } else {
            EXPECT_EQ(failure, c.expected);
        }
        // The argument can be checked only where an opener script was run, which excludes the row
        // with a file manager and the one with no opener program.
        if (c.fileManager.empty() && c.opener.find("absent") == std::string::npos) {
            EXPECT_EQ(testing::readText(received), target.string()) << "the folder is one argument";
        }
    }
}

}  // namespace
}  // namespace wharfside
