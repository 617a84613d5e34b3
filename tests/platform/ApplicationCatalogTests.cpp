/*
 * Writes desktop entries into a temporary home folder and a temporary system folder, builds an
 * ApplicationCatalog over both, and checks what it lists and which entry it picks for a running
 * process. The home folder comes first in the search order, so its entry is the one expected when
 * both folders hold the same ID. The listing test covers precedence, hiding and localized names.
 * The two matching tests pass tables of process facts to expectMatches, and those tables pin down
 * which clue wins when several entries could fit. Entries are written before catalog() is called.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/linux/ApplicationCatalog.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

// The body holds keys only. Type=Application is put in front of it, so an entry of another type
// has to be written with writeText instead.
void writeApp(const std::filesystem::path& file, const std::string& body) {
    wharfside::testing::writeDesktopEntry(file, "Type=Application\n" + body);
}

// Keeps the catalog's order, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> idsOf(const std::vector<InstalledApplication>& applications) {
    std::vector<std::string> ids;
    for (const auto& application : applications) ids.push_back(application.id);
    return ids;
}

// What a process's facts should find in a catalog.
struct MatchCase {
    const char* what;
    // The facts in order: window instance, window class, path of the executable, argument list,
    // and the entry file the process was launched from, empty when unknown.
    ProcessFacts process;
    // No value means that no entry may match, which is a result to check like any other.
    std::optional<std::string> expected;
};

// Taking the array by reference lets N be deduced from the table. EXPECT_EQ does not stop the
// loop, so one wrong case still leaves the others checked, and the trace names the case.
template <std::size_t N>
void expectMatches(const ApplicationCatalog& catalog, const MatchCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(catalog.matchProcess(c.process), c.expected);
    }
}

class ApplicationCatalogTest : public ::testing::Test {
  protected:
    // The folders must be declared before the paths below, because members are initialized in this
    // order and the paths are built from them.
    TempFolder home, system;
    std::filesystem::path homeApps = home / "applications";
    std::filesystem::path systemApps = system / "applications";

    // The order of the two folders is the precedence under test; swapping them would let the
    // system entries win.
    ApplicationCatalog catalog(const std::string& locale = "C") const {
        return ApplicationCatalog(DesktopEntries({homeApps, systemApps}, {}), locale);
    }
};

TEST_F(ApplicationCatalogTest, ListsTheApplicationsOfEveryFolderOnceByPrecedence) {
    writeApp(systemApps / "org.example.Editor.desktop", "Name=System Editor\nExec=editor %F\n");
    writeApp(homeApps / "org.example.Editor.desktop",
             "Name=My Editor\nName[de]=Mein Editor\nExec=editor --mine %F\nIcon=accessories-text-editor\n"
             "StartupWMClass=Editor\nMimeType=text/plain;text/x-c++src;\n");
    // A subfolder becomes part of the ID, joined with a dash: kde/viewer.desktop is listed as
    // kde-viewer.desktop.
    writeApp(systemApps / "kde" / "viewer.desktop", "Name=Viewer\nExec=viewer %u\nTerminal=true\n");
    // NoDisplay keeps an application out of menus but not out of the catalog, so this one is still
    // expected below.
    writeApp(systemApps / "helper.desktop", "Name=Helper\nExec=helper\nNoDisplay=true\n");
    writeApp(systemApps / "removed.desktop", "Name=Removed\nExec=removed\n");
    // Hidden in the home folder deletes the ID as a whole. The system entry written above must not
    // show through.
    writeApp(homeApps / "removed.desktop", "Name=Removed\nExec=removed\nHidden=true\n");
    writeText(systemApps / "link.desktop",
              "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");

    const auto found = catalog("de_DE.UTF-8");
    // Sorted by ID across both folders. The link and the removed entry are absent, and the editor
    // appears once although two files define it.
    EXPECT_EQ(idsOf(found.applications()), (std::vector<std::string>{"helper.desktop", "kde-viewer.desktop",
                                                                     "org.example.Editor.desktop"}));

    // An ID is found with or without its .desktop ending.
    const auto editor = found.find("org.example.Editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, "Mein Editor");
    EXPECT_EQ(editor->exec, "editor --mine %F");
    EXPECT_EQ(editor->icon, "accessories-text-editor");
    EXPECT_EQ(editor->startupWMClass, "Editor");
    // The list in the file ends with a semicolon, which must not add an empty third type.
    EXPECT_EQ(editor->mimeTypes, (std::vector<std::string>{"text/plain", "text/x-c++src"}));
    EXPECT_EQ(editor->file, homeApps / "org.example.Editor.desktop");
    EXPECT_FALSE(editor->noDisplay);

    EXPECT_TRUE(found.find("helper.desktop")->noDisplay);
    EXPECT_TRUE(found.find("kde-viewer.desktop")->terminal);
    // The same file read with the default C locale gives the plain Name instead of Name[de].
    EXPECT_EQ(catalog().find("org.example.Editor.desktop")->name, "My Editor");
    EXPECT_FALSE(found.find("removed"));
    EXPECT_FALSE(found.find("link"));
    EXPECT_EQ(found.entry("kde-viewer")->value("Exec"), "viewer %u");
}

TEST_F(ApplicationCatalogTest, FindsTheApplicationOfAProcess) {
    writeApp(systemApps / "org.example.Files.desktop", "Name=Files\nExec=/usr/bin/example-files %U\n");
    writeApp(systemApps / "firefox-esr.desktop",
             "Name=Browser\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
             "StartupWMClass=Firefox-esr\n");
    writeApp(systemApps / "debian-xterm.desktop", "Name=XTerm\nExec=xterm\n");
    writeApp(systemApps / "debian-uxterm.desktop", "Name=UXTerm\nExec=uxterm\n");
    writeApp(systemApps / "python-tool.desktop", "Name=Tool\nExec=python3 /opt/tool.py\n");
    writeApp(systemApps / "python-other.desktop", "Name=Other\nExec=python3 /opt/other.py\n");
    // Starts the same program as debian-xterm.desktop but is kept out of menus, so it may win only
    // when the process is known to come from it.
    writeApp(systemApps / "term-helper.desktop", "Name=Term helper\nExec=xterm -e helper\nNoDisplay=true\n");
    // The quote never ends, so this Exec line cannot be split. It must not keep the other entries
    // from being matched.
    writeApp(systemApps / "broken.desktop", "Name=Broken\nExec=\"broken\n");
    const auto found = catalog();

    // In the interpreter cases both entries start python3, so only the second argument can tell
    // them apart: /opt/tool.py selects python-tool.desktop. Without it the two are equal, and
    // python-other.desktop comes first by ID.
    const MatchCase cases[] = {
        {"StartupWMClass",
         {"Navigator", "Firefox-esr", "/usr/lib/firefox-esr/firefox-esr", {"firefox-esr"}, {}},
         "firefox-esr.desktop"},
        {"the last part of a reverse-DNS ID, any case",
         {"example-files", "files", "/usr/bin/x", {"x"}, {}},
         "org.example.Files.desktop"},
        {"the program, preferring the entry shown in menus",
         {"xterm", "XTerm", "/usr/bin/xterm", {"xterm"}, {}},
         "debian-xterm.desktop"},
        {"the program by its path",
         {"", "", "/usr/bin/uxterm", {"/usr/bin/uxterm", "-fa", "Mono"}, {}},
         "debian-uxterm.desktop"},
        {"the entry it was launched from beats everything",
         {"xterm", "XTerm", "/usr/bin/xterm", {"xterm"}, systemApps / "term-helper.desktop"},
         "term-helper.desktop"},
        {"two entries start the same interpreter: the one whose Exec line the process runs",
         {"python3", "Python3", "/usr/bin/python3.11", {"python3", "/opt/tool.py"}, {}},
         "python-tool.desktop"},
        {"two entries start the same interpreter and neither fits better: still one, the first by ID",
         {"python3", "Python3", "/usr/bin/python3.11", {"python3"}, {}},
         "python-other.desktop"},
        {"nothing fits", {"gimp", "Gimp", "/usr/bin/gimp", {"gimp"}, {}}, std::nullopt},
        {"no facts at all", {}, std::nullopt},
    };
    expectMatches(found, cases);
}

// WM_CLASS is (instance, class): "xterm -class FooTerm" is ("xterm", "FooTerm"). The class names the
// application before the instance does, and an entry that claims the class by StartupWMClass before
// one whose ID only happens to be it.
TEST_F(ApplicationCatalogTest, TheClassOutranksTheInstanceAndAClaimedClassOutranksANamedOne) {
    writeApp(systemApps / "debian-xterm.desktop", "Name=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
    // Runs the same program as the entry above, so the executable alone cannot decide between
    // them.
    writeApp(homeApps / "footerm.desktop",
             "Name=Foo Term\nExec=xterm -class FooTerm\nStartupWMClass=FooTerm\n");
    writeApp(systemApps / "org.example.Notes.desktop", "Name=Notes\nExec=notes\n");
    // Competes with org.example.Notes.desktop for the class Notes: this entry claims it by
    // StartupWMClass, the other only ends in that name.
    writeApp(systemApps / "notes-classic.desktop",
             "Name=Old Notes\nExec=notes --classic\nStartupWMClass=Notes\n");
    writeApp(systemApps / "viewer.desktop",
             "Name=Viewer\nExec=viewer\nStartupWMClass=Viewer\nNoDisplay=true\n");
    writeApp(systemApps / "viewer-menu.desktop", "Name=Viewer\nExec=viewer --menu\nStartupWMClass=Viewer\n");
    const auto found = catalog();

    // In the fallback case the class Unknown and the program other fit no entry, which leaves the
    // instance footerm as the only clue. In the first case instance and program both point to
    // xterm, yet the class FooTerm decides.
    const MatchCase cases[] = {
        {"a class of its own beside an instance another entry claims",
         {"xterm", "FooTerm", "/usr/bin/xterm", {"xterm", "-class", "FooTerm"}, {}},
         "footerm.desktop"},
        {"the same program with its usual class",
         {"xterm", "XTerm", "/usr/bin/xterm", {"xterm"}, {}},
         "debian-xterm.desktop"},
        {"an instance of its own, the class another entry claims",
         {"fooname", "FooTerm", "/usr/bin/xterm", {"xterm", "-name", "fooname", "-class", "FooTerm"}, {}},
         "footerm.desktop"},
        {"StartupWMClass before a reverse-DNS ID ending in the class",
         {"notes", "Notes", "/usr/bin/notes", {"notes"}, {}},
         "notes-classic.desktop"},
        {"an unknown class falls back to the instance",
         {"footerm", "Unknown", "/usr/bin/other", {"other"}, {}},
         "footerm.desktop"},
        {"two entries claim the class: the one shown in menus",
         {"viewer", "Viewer", "/usr/bin/viewer", {"viewer"}, {}},
         "viewer-menu.desktop"},
    };
    expectMatches(found, cases);
}

}  // namespace
}  // namespace wharfside::platform
