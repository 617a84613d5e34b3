#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

// The files whose code runs on the main thread as the user clicks, drops and looks: views, widget
// views, controllers and event handlers, the panels' browsers, the widgets' own click handling and
// the controls the assistant drives.
bool isMainThreadFile(const fs::path& file) {
    static const std::regex name(
        R"(.*(View|Controller|Handler|Browser|Controls)[A-Za-z]*\.(cpp|h)|.*Widget\.cpp)");
    return std::regex_match(file.filename().string(), name);
}

// The line without its comment and the contents of its string literals.
std::string codeOf(const std::string& line) {
    std::string code;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false, code += c;
            continue;
        }
        if (c == '"') quoted = true;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        code += c;
    }
    return code;
}

// A direct look at a path or a volume: what waits as long as the disk does.
bool looksAtAPath(const std::string& line) {
    // Most lines name none of the calls: the expression is asked only of those that may.
    static const char* const hints[] = {
        "fs::",    "filesystem::", "QFileInfo", "QDir",    "QFile::",  "QStorageInfo", "mimeTypeFor",
        "fstream", "stat",         "access",    "opendir", "realpath", "FileState",    "itemExists"};
    if (std::none_of(std::begin(hints), std::end(hints),
                     [&](const char* hint) { return line.find(hint) != std::string::npos; }))
        return false;
    static const std::regex look(
        R"(((std::filesystem|fs)::(exists|is_directory|is_regular_file|is_symlink|is_empty|status|symlink_status|)"
        R"(directory_iterator|recursive_directory_iterator|file_size|last_write_time|canonical|weakly_canonical|)"
        R"(equivalent|space|read_symlink)\b)|\bQFileInfo\b|\bQDirIterator\b|\bQDir\s*\(|\bQDir::(exists|entry)|)"
        R"(\bQFile::exists\b|\bQStorageInfo\b|mimeTypeForFile|mimeTypeForUrl|std::i?fstream\b|)"
        R"((^|[^A-Za-z0-9_.>])(::)?(stat|lstat|access|opendir|statvfs|realpath)\s*\(|FileState::of\b|\bitemExists\s*\()");
    return std::regex_search(codeOf(line), look);
}

TEST(MainThreadLooks, TheCheckTellsALookFromWhatOnlyNamesOne) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"    if (std::filesystem::exists(path, error)) return;", true},
        {"    return fs::is_directory(path, error) && !error;", true},
        {"    const QFileInfo info(QString::fromStdString(path));", true},
        {"    if (!QDir(downloads).exists()) return std::nullopt;", true},
        {"    if (::stat(path.c_str(), &status) != 0) return;", true},
        {"    return access(folder.c_str(), W_OK) == 0;", true},
        {"    const auto type = QMimeDatabase().mimeTypeForFile(file);", true},
        {"    std::ifstream in(path);", true},
        {"    // std::filesystem::exists would wait on a hung share", false},
        {R"line(    log("fs::exists(" + path + ")");)line", false},
        {"    const auto type = QMimeDatabase().mimeTypeForName(name);", false},
        {"    const std::string name = fs::path(path).filename().string();", false},
        {"    if (known.state(path) == platform::PathState::missing) return;", false},
        {"    item.stat(); view->access(1);", false},
    };
    for (const auto& [line, look] : cases) EXPECT_EQ(looksAtAPath(line), look) << line;
}

TEST(MainThreadLooks, NoViewControllerOrHandlerLooksAtAPathOnTheMainThread) {
    // The files that look at paths in functions that only question threads run, and how often.
    const std::map<std::string, int> asked = {
        // fileExists and isFolder, asked through the dock's path questions.
        {"dock/views/IconViewActions.cpp", 2},
        // resolveDroppedPath and lookAtDroppedPaths, asked through the same questions.
        {"dock/items/DragAndDropHandler.cpp", 4},
        // listFolder, asked through the path questions for every folder the choosers show.
        {"dock/views/PathBrowser.cpp", 1},
        // mayWrite's question.
        {"widgets/folders/DockFolderBrowser.cpp", 1},
        // volumeOf, asked by a drag's check and a drop.
        {"widgets/folders/DockFolderBrowserOperations.cpp", 1},
        // requireExistingTrashPath, run by the can's worker.
        {"widgets/trash/TrashControls.cpp", 1},
    };
    const fs::path source = WHARFSIDE_SOURCE_TREE;
    ASSERT_TRUE(fs::is_directory(source / "widgets")) << source;
    std::vector<std::string> found;
    std::map<std::string, int> counted;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || !isMainThreadFile(entry.path())) continue;
        ++files;
        const std::string relative = entry.path().lexically_relative(source).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (!looksAtAPath(line)) continue;
            if (asked.contains(relative))
                ++counted[relative];
            else
                found.push_back(relative + ":" + std::to_string(number) + ": " + line);
        }
    }
    EXPECT_GT(files, 100);
    std::ostringstream lines;
    for (const auto& line : found) lines << line << "\n";
    // A view asks a question thread (platform/PathQuestions.h) or draws what one learnt
    // (platform/KnownPaths.h): a share that stopped answering must not hold every dock.
    EXPECT_TRUE(found.empty()) << lines.str();
    for (const auto& [file, count] : asked)
        EXPECT_EQ(counted[file], count) << file << ": a new look in a file that looks in questions";
}

}  // namespace
}  // namespace wharfside
