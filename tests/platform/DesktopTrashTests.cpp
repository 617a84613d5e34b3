#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopTrash.h"
#include "platform/FileURLs.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// A program run with the test's own data folder (the home trash), and `input` on its standard input.
ToolRun runWithDataHome(const QString& program, const QStringList& arguments, const fs::path& dataHome,
                        const std::string& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.string()));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return {};
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names a trash writer that copies them as they are gets wrong: a "%" followed by hex digits, blanks,
// a line break (cut there), a literal backslash and "n", a byte that is no UTF-8, shell and URL signs.
const std::vector<std::string>& hostileNames() {
    static const std::vector<std::string> names = {
        "pct%41 space.txt", "line\nbreak.txt", "back\\nslash.txt", "caf\xe9 latin.txt", "quote'&#?+;=.txt",
    };
    return names;
}

TEST(DesktopTrash, EveryNameReadsBackExactlyAndTheDesktopsTrashToolsPutItBack) {
    testing::TempFolder root;
    const fs::path dataHome = root / "data";
    const fs::path folder = root / "my files";
    fs::create_directories(folder);
    const DesktopTrash trash({.homeTrash = dataHome / "Trash"});

    std::vector<fs::path> originals;
    for (const std::string& name : hostileNames()) {
        const fs::path item = folder / name;
        writeFileAtomically(item, "contents of " + name, 0644);
        const TrashedLocation location = trash.moveToTrash(item);
        EXPECT_EQ(location.filesFolder, dataHome / "Trash" / "files");
        EXPECT_EQ(location.name, name);
        EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
        EXPECT_EQ(fileText(location.filesFolder / name), "contents of " + name);
        originals.push_back(fs::canonical(folder) / name);
    }

    // The information as an outside reader decodes it: the exact bytes of each original path.
    const QStringList decode = {
        "-c",
        "import os, sys, urllib.parse\n"
        "folder = os.fsencode(sys.argv[1])\n"
        "for name in os.listdir(folder):\n"
        "    for line in open(os.path.join(folder, name), 'rb').read().split(b'\\n'):\n"
        "        if line.startswith(b'Path='):\n"
        "            sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(line[5:]) + b'\\0')\n",
        QString::fromStdString((dataHome / "Trash" / "info").string())};
    const ToolRun decoded = runWithDataHome("python3", decode, dataHome);
    ASSERT_EQ(decoded.exitCode, 0);
    std::set<std::string> read;
    for (std::size_t at = 0, end; (end = decoded.out.find('\0', at)) != std::string::npos; at = end + 1)
        read.insert(decoded.out.substr(at, end - at));
    std::set<std::string> expected;
    for (const fs::path& original : originals) expected.insert(original.string());
    EXPECT_EQ(read, expected);
    const std::string info = fileText(dataHome / "Trash" / "info" / (hostileNames()[0] + ".trashinfo"));
    EXPECT_EQ(
        info.rfind(
            "[Trash Info]\nPath=" + DesktopTrash::escapedPath(originals[0].string()) + "\nDeletionDate=", 0),
        0u)
        << info;
    EXPECT_NE(DesktopTrash::escapedPath(originals[0].string()).find("/my%20files/pct%2541%20space.txt"),
              std::string::npos);

    // trash-cli lists and restores each name it can decode (it reads the information as UTF-8 text,
    // so the Latin-1 byte is beyond it).
    const ToolRun listed = runWithDataHome("trash-list", {}, dataHome);
    ASSERT_EQ(listed.exitCode, 0);
    for (const fs::path& original : originals) {
        if (original.filename().string().find('\xe9') != std::string::npos) continue;
        EXPECT_NE(listed.out.find(" " + original.string() + "\n"), std::string::npos)
            << original << listed.out;
        const ToolRun restored =
            runWithDataHome("trash-restore", {QString::fromStdString(original.string())}, dataHome, "0\n");
        EXPECT_EQ(restored.exitCode, 0) << original;
        EXPECT_EQ(fileText(original), "contents of " + original.filename().string()) << original;
    }
}

// An item never replaces one of the trash's: a taken name takes the next free one, and an information
// file left without its item keeps its name too.
TEST(DesktopTrash, ATakenNameInTheTrashGoesToTheNextFreeOneAndNothingIsReplaced) {
    testing::TempFolder root;
    const DesktopTrash trash({.homeTrash = root / "Trash"});
    fs::create_directories(root / "Trash" / "info");
    writeFileAtomically(root / "Trash" / "info" / "report.pdf.trashinfo", "[Trash Info]\nPath=/elsewhere\n",
                        0600);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        writeFileAtomically(root / "report.pdf", "version " + std::to_string(i), 0644);
        names.push_back(trash.moveToTrash(root / "report.pdf").name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"report 2.pdf", "report 3.pdf", "report 4.pdf"}));
    EXPECT_EQ(fileText(root / "Trash" / "info" / "report.pdf.trashinfo"), "[Trash Info]\nPath=/elsewhere\n");
    EXPECT_EQ(fileText(root / "Trash" / "files" / "report 3.pdf"), "version 1");

    // A home trash that is a link is never written through.
    testing::TempFolder other;
    fs::create_directories(other / "real");
    fs::create_directory_symlink(other / "real", other / "Trash");
    writeFileAtomically(other / "item.txt", "kept", 0644);
    EXPECT_THROW(DesktopTrash({.homeTrash = other / "Trash"}).moveToTrash(other / "item.txt"),
                 std::system_error);
    EXPECT_EQ(fileText(other / "item.txt"), "kept");
    EXPECT_TRUE(fs::is_empty(other / "real"));
    // Nothing to move is the system's own reason, and no information file is left.
    EXPECT_THROW(trash.moveToTrash(root / "missing.txt"), std::system_error);
    EXPECT_FALSE(fs::exists(root / "Trash" / "info" / "missing.txt.trashinfo"));
}

// Every mount the kernel lists is a volume, memory file systems under /dev and /run/user included,
// with its escaped blanks read back.
TEST(DesktopTrash, TheMountTableGivesEveryVolumeWithItsBlanksReadBack) {
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "tmpfs /dev/shm tmpfs rw,nosuid,nodev 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw,nosuid,nodev,relatime,size=1620k,mode=700,uid=1000 0 0\n"
        "/dev/sdb1 /media/me/USB\\040Stick vfat ro,nosuid 0 0\n"
        "garbage\n";
    const auto volumes = parseMountTable(table);
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[1].root, "/dev/shm");
    EXPECT_EQ(volumes[1].type, "tmpfs");
    EXPECT_EQ(volumes[2].root, "/run/user/1000");
    EXPECT_FALSE(volumes[2].readOnly);
    EXPECT_EQ(volumes[3].root, "/media/me/USB Stick");
    EXPECT_TRUE(volumes[3].readOnly);
    EXPECT_EQ(volumes[3].source, "/dev/sdb1");
    // This process's own table lists its root.
    bool root = false;
    for (const MountedVolume& volume : mountedVolumes()) root = root || volume.root == "/";
    EXPECT_TRUE(root);
}

// A dropped file URL names its file byte for byte, also a name that is no UTF-8.
TEST(DesktopTrash, ADroppedFileURLNamesItsFileByteForByte) {
    const struct {
        const char* url;
        std::string path;
    } cases[] = {
        {"file:///tmp/caf%E9.txt", "/tmp/caf\xe9.txt"},
        {"file:///tmp/caf%C3%A9%20%2541.txt", "/tmp/caf\xc3\xa9 %41.txt"},
        {"file:///tmp/line%0Abreak", "/tmp/line\nbreak"},
    };
    for (const auto& c : cases) EXPECT_EQ(localFilePath(QUrl(c.url)).value().string(), c.path) << c.url;
    EXPECT_EQ(localFilePath(QUrl::fromLocalFile("/tmp/plain name.txt")).value().string(),
              "/tmp/plain name.txt");
}

}  // namespace
}  // namespace wharfside::platform
