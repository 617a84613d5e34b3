/*
 * Checks the handling of desktop entry files from text to running program: parsing one file,
 * building a catalogue from folders in order of precedence, choosing the application for a MIME
 * type, and turning an Exec line into arguments for launchDetached. The Exec cases use an entry
 * built in memory, while the parsing and catalogue cases write real files below a temporary
 * folder. A catalogue is made only after its files are written, so each check sees the state on
 * disk at that moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/DesktopEntries.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::TempFolder;
using wharfside::testing::writeText;
using Arguments = std::vector<std::string>;

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    writeText(file, text);
}

// The Icon key is left out altogether when no icon is given, which is how the cases test "%i" for
// an entry without one.
DesktopEntry entryWith(const std::string& exec, const std::string& icon = "") {
    DesktopEntry entry;
    entry.id = "org.example.App.desktop";
    entry.file = "/usr/share/applications/org.example.App.desktop";
    entry.values = {{"Name", "Example App"}, {"Exec", exec}};
    if (!icon.empty()) entry.values["Icon"] = icon;
    return entry;
}

TEST(DesktopEntries, ExecLinesBecomeArgumentVectors) {
    // The blank, semicolon and "$(x)" show that the path is put in after the line was split and
    // that no shell reads it: it must arrive as one argument, unchanged.
    const std::filesystem::path folder = "/home/me/My Folder; $(x)";
    struct Case {
        std::string exec;
        std::string icon;
        std::optional<Arguments> expected;
    };
    // A line that names no file gets the folder as its last argument. "%U" gives a file URL with
    // blanks escaped, and "%i" becomes two arguments, or none without an icon. Codes such as "%d"
    // or "%v" vanish without leaving an empty argument, while a quoted "" stays one. An empty
    // line, an unclosed quote, an unknown code and a lone "%" at the end give no arguments at all.
    const Case cases[] = {
        {"files %f", "", Arguments{"files", folder.string()}},
        {"files %F --new", "", Arguments{"files", folder.string(), "--new"}},
        {"files %U", "", Arguments{"files", "file:///home/me/My%20Folder;%20$(x)"}},
        {"files", "", Arguments{"files", folder.string()}},
        {"files  --one   --two", "", Arguments{"files", "--one", "--two", folder.string()}},
        {"\"/opt/My Files/bin/files\" --open=%f", "",
         Arguments{"/opt/My Files/bin/files", "--open=" + folder.string()}},
        {R"("/opt/a\"b\\c\$d\`e" %f)", "", Arguments{"/opt/a\"b\\c$d`e", folder.string()}},
        {"files \"\" %f", "", Arguments{"files", "", folder.string()}},
        {"files %i %f", "folder", Arguments{"files", "--icon", "folder", folder.string()}},
        {"files %i %f", "", Arguments{"files", folder.string()}},
        {"files --name %c --entry %k %f", "",
         Arguments{"files", "--name", "Example App", "--entry",
                   "/usr/share/applications/org.example.App.desktop", folder.string()}},
        {"files %d %D %n %N %v %m %f", "", Arguments{"files", folder.string()}},
        {"files 100%% %f", "", Arguments{"files", "100%", folder.string()}},
        // Codes inside quotes stay text, so the line names no file and the path comes last.
        {"files \"%f\"", "", Arguments{"files", "%f", folder.string()}},
        {"files \"--dir=%f 100%%\"", "", Arguments{"files", "--dir=%f 100%", folder.string()}},
        {"", "", std::nullopt},
        {"files \"unclosed %f", "", std::nullopt},
        {"files %z", "", std::nullopt},
        {"files %", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto arguments = launchArguments(entryWith(c.exec, c.icon), folder);
        EXPECT_EQ(arguments, c.expected) << c.exec;
    }
}

TEST(DesktopEntries, ReadingAnEntryFile) {
    TempFolder temp;
    // Only the [Desktop Entry] group counts, so neither "Wrong" before it nor the action's Exec
    // after it is read. Blanks around "=" are dropped and the first of two equal keys wins, hence
    // "Files" and not "Second". In values "\s" is a blank, and "\;" is a semicolon that does not
    // end a list item.
    write(temp / "a.desktop",
          "# comment\n"
          "[Other Group]\nName=Wrong\n"
          "[Desktop Entry]\n"
          "Name = Files \n"
          "Name[de]=Dateien\n"
          "Name=Second\n"
          "Exec=files\\s--x %f\n"
          "MimeType=inode/directory;text/a\\;b;\n"
          "[Desktop Action new]\nExec=other\n");
    const auto entry = readDesktopEntryFile(temp / "a.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "a.desktop");
    EXPECT_EQ(entry->name(), "Files");
    EXPECT_EQ(entry->value("Name[de]"), "Dateien");
    EXPECT_EQ(entry->value("Exec"), "files --x %f");
    EXPECT_EQ(entry->list("MimeType"), (std::vector<std::string>{"inode/directory", "text/a;b"}));
    EXPECT_TRUE(entry->handles("inode/directory"));
    EXPECT_FALSE(entry->handles("inode"));
    write(temp / "b.desktop", "Name=No group\n");
    EXPECT_FALSE(readDesktopEntryFile(temp / "b.desktop"));
    EXPECT_FALSE(readDesktopEntryFile(temp / "missing.desktop"));
}

class DesktopEntryFolders : public ::testing::Test {
  protected:
    static std::string app(const std::string& name, const std::string& extra = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name + " %U\n" + extra;
    }
    static constexpr const char* kFolders = "MimeType=inode/directory;\n";

    TempFolder temp;
    std::filesystem::path user = temp / "user" / "applications";
    std::filesystem::path system = temp / "system" / "applications";
    std::filesystem::path lists = temp / "mimeapps.list";
    // Reads the folders anew at each call, with the user's folder before the system's, so a test
    // can write more files and ask again.
    DesktopEntries catalogue() const { return DesktopEntries({user, system}, {lists}); }
};

TEST_F(DesktopEntryFolders, EarlierFoldersWinAndHiddenEntriesHideLaterOnes) {
    write(system / "org.example.Files.desktop", app("SystemFiles", kFolders));
    write(user / "org.example.Files.desktop", app("UserFiles", kFolders));
    write(system / "org.example.Gone.desktop", app("Gone", kFolders));
    write(user / "org.example.Gone.desktop", app("Gone", "Hidden=true\n"));
    write(system / "org.example.Link.desktop",
          "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    // TryExec names a program that has to exist for the entry to count: this one is left out,
    // while the next, with /bin/sh, is found.
    write(system / "org.example.Missing.desktop", app("Missing", "TryExec=/nonexistent/missing\n"));
    write(system / "org.example.Present.desktop", app("Present", "TryExec=/bin/sh\n"));
    write(system / "kde" / "files.desktop", app("KdeFiles", kFolders));
    write(system / "notes.txt", app("NotAnEntry"));

    const auto entries = catalogue();
    ASSERT_TRUE(entries.find("org.example.Files"));
    EXPECT_EQ(entries.find("org.example.Files")->name(), "UserFiles");
    EXPECT_EQ(entries.find("org.example.Files.desktop")->file, user / "org.example.Files.desktop");
    EXPECT_FALSE(entries.find("org.example.Gone"));
    EXPECT_FALSE(entries.find("org.example.Link"));
    EXPECT_FALSE(entries.find("org.example.Missing"));
    EXPECT_TRUE(entries.find("org.example.Present"));
    EXPECT_EQ(entries.find("kde-files")->name(), "KdeFiles");
    EXPECT_FALSE(entries.find("notes"));

    std::vector<std::string> folderApps;
    // The system's Gone entry also handles folders, but the user's hidden file of the same ID
    // keeps it out of this list as well as out of find.
    for (const auto& entry : entries.applicationsFor("inode/directory")) folderApps.push_back(entry.name());
    EXPECT_EQ(folderApps, (std::vector<std::string>{"UserFiles", "KdeFiles"}));
}

TEST_F(DesktopEntryFolders, TheDefaultFolderHandler) {
    write(system / "a.desktop", app("A", kFolders));
    write(system / "b.desktop", app("B", kFolders));
    EXPECT_EQ(catalogue().defaultApplicationFor("inode/directory")->name(), "A") << "no list: the first";
    // The two literals join into one "[Default Applications]" header. Its first choice,
    // gone.desktop, is not installed, so the next one, b.desktop, is taken, although A comes first
    // among the installed entries.
    write(lists,
          "[Added Associations]\ninode/directory=b.desktop;\n[Default "
          "Applications]\ninode/directory=gone.desktop;b.desktop;\n");
    EXPECT_EQ(catalogue().defaultApplicationFor("inode/directory")->name(), "B")
        << "the first installed default";
    EXPECT_FALSE(catalogue().defaultApplicationFor("text/plain"));
    EXPECT_FALSE(DesktopEntries({temp / "none"}, {}).defaultApplicationFor("inode/directory"));
}

// The result holds the reason for a failure and is empty when the program was started. An empty
// argument vector names no program and so counts as a failure.
TEST(DesktopEntries, LaunchingAMissingProgramReportsWhy) {
    EXPECT_TRUE(launchDetached({"/nonexistent/program", "/tmp"}).has_value());
    EXPECT_TRUE(launchDetached({}).has_value());
    EXPECT_FALSE(launchDetached({"/bin/true"}).has_value());
}

}  // namespace
}  // namespace wharfside::platform
