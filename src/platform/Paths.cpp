#include "Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace wharfside::platform::Paths {

namespace {

std::filesystem::path fromEnvironment(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    // The XDG base directory rules ignore relative paths.
    if (value && *value && value[0] == '/') return value;
    return fallback;
}

constexpr const char* kApplicationFolder = "Wharfside";

}  // namespace

std::filesystem::path home() {
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::filesystem::path dataHome() {
    return fromEnvironment("XDG_DATA_HOME", home() / ".local" / "share");
}
std::filesystem::path configHome() {
    return fromEnvironment("XDG_CONFIG_HOME", home() / ".config");
}
std::filesystem::path stateHome() {
    return fromEnvironment("XDG_STATE_HOME", home() / ".local" / "state");
}

std::filesystem::path runtimeDir() {
    return fromEnvironment("XDG_RUNTIME_DIR", fromEnvironment("TMPDIR", "/tmp"));
}

std::filesystem::path applicationSupport() {
    return dataHome() / kApplicationFolder;
}
std::filesystem::path configFolder() {
    return configHome() / kApplicationFolder;
}
std::filesystem::path stateFolder() {
    return stateHome() / kApplicationFolder;
}

}  // namespace wharfside::platform::Paths
