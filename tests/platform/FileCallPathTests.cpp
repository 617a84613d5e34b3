// Paths that hold a NUL byte never reach the system as another path, and no file call of the
// program is given the raw text of one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestPaths.h"
#include "TestSupport.h"
#include "platform/FileCallPath.h"
#include "platform/FileState.h"
#include "platform/FileURLs.h"
#include "platform/ReadableFile.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(FileCallPath, APathHoldingANulNamesNoFileNotTheOneBeforeTheByte) {
    TempFolder folder;
    const fs::path file = folder.path() / "hostname";
    writeText(file, "host\n");
    const std::string cut = file.string() + "\0.png"s;

    struct stat info {};
    errno = 0;
    EXPECT_NE(::stat(platform::fileCallPath(cut), &info), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(::stat(platform::fileCallPath(file), &info), 0) << "a plain path is given as it is";
    EXPECT_FALSE(platform::FileState::of(cut).exists);
    EXPECT_FALSE(platform::FileState::of(fs::path(cut)).exists);
    EXPECT_THROW(platform::ReadableFile{cut}, platform::UnreadableFileError);
}

TEST(FileCallPath, AFileURLWhosePathHoldsANulGivesNoPath) {
    const struct {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///etc/hostname%00.png", std::nullopt},
        {"file:///etc%00/passwd", std::nullopt},
        {"https://example.com/a", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = platform::localFilePath(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(path ? std::optional(path->string()) : std::nullopt, c.path) << c.url;
    }
}

// Every system call that takes a path is given platform::fileCallPath of it, never the `c_str()` of
// a text that may hold a NUL byte: the check reads each statement of the program's sources.
TEST(FileCallPath, NoFileCallOfTheProgramTakesTheRawTextOfAPath) {
    static const std::regex call(
        R"((^|[^\w.>])(::)?(stat|lstat|fstatat|statx|open|openat|creat|access|faccessat|realpath|unlink|)"
        R"(unlinkat|rmdir|mkdir|mkdirat|chmod|fchmodat|chown|lchown|rename|renameat|renameat2|rename_|link|)"
        R"(linkat|symlink|symlinkat|readlink|readlinkat|truncate|statvfs|utimensat|opendir|getxattr|)"
        R"(lgetxattr|setxattr|lsetxattr|removexattr|lremovexattr|listxattr|inotify_add_watch|fopen|)"
        R"(zip_open|zip_source_file_create|posix_spawn|posix_spawnp|execv|execvp)\s*\()");
    std::vector<std::string> raw;
    std::size_t statements = 0;
    for (const auto& entry : fs::recursive_directory_iterator(PROGRAM_SOURCES)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        if (entry.path().filename() == "FileCallPath.h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Comments say what they like.
        std::string code = text.str();
        for (std::size_t at = code.find("//"); at != std::string::npos; at = code.find("//", at))
            code.erase(at, code.find('\n', at) - at);
        // One statement ends at its semicolon or brace.
        std::string statement;
        for (const char c : code) {
            statement.push_back(c);
            if (c != ';' && c != '{' && c != '}') continue;
            ++statements;
            if (statement.find("c_str()") != std::string::npos && std::regex_search(statement, call))
                raw.push_back(fs::relative(entry.path(), PROGRAM_SOURCES).string() + ": " + statement);
            statement.clear();
        }
    }
    EXPECT_GT(statements, 10000u) << "the sources were read";
    EXPECT_EQ(raw, std::vector<std::string>{});
}

}  // namespace
}  // namespace wharfside::testing
