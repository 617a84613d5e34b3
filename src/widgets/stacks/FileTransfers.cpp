/*
 * Thin wrappers over the platform's copy and move, plus the path and error helpers that go with
 * them. The path helpers do not throw on a file system error but fall back to a less resolved
 * path.
 */
#include "widgets/stacks/FileTransfers.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/FileCallPath.h"
#include "platform/FileCopy.h"

namespace wharfside {

namespace fs = std::filesystem;

bool itemExists(const fs::path& path) {
    struct stat info {};
    // Any lstat failure reads as no item, not just a missing one.
    return ::lstat(platform::fileCallPath(path), &info) == 0;
}

void copyItemWithoutReplacing(const fs::path& source, const fs::path& target) {
    platform::copyFileItem(source, target);
}

void moveItemWithoutReplacing(const fs::path& source, const fs::path& target) {
    platform::moveFileItem(source, target);
}

fs::path standardizedPath(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    fs::path normal = absolute.lexically_normal();
    // Normalising "/a/b/../c/" leaves "/a/c/", so the end is trimmed by hand; the size test keeps
    // the root "/".
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path resolvedStandardizedPath(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(standardizedPath(path), error);
    return error ? standardizedPath(path) : standardizedPath(resolved);
}

std::string failureDescription(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // The code's message is the bare reason, whereas `what()` can put context before it.
        std::string text = system->code().message();
        if (!text.empty()) return text;
    }
    return error.what();
}

}  // namespace wharfside
