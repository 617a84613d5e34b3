#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wharfside::platform {

// An installed application as a bundle at a location. On this desktop a bundle is a desktop entry:
// its location is the entry file, its identifier the desktop file ID without ".desktop", its URL
// schemes the "x-scheme-handler/..." types of MimeType, and its Parley keys are "X-Parley-..." keys.
struct ApplicationBundle {
    std::filesystem::path location;
    std::string identifier;
    std::vector<std::string> urlSchemes;
    // "X-Parley-ConnectionVersion" as written; none when the entry has none.
    std::optional<std::string> connectionVersion;
    // "X-Parley-Team" and "X-Parley-Signature": who signed the bundle, and the signature.
    std::string team;
    std::string signature;
    // "X-Parley-CompilesCode" is "true": its program runs code it compiles itself into memory of no
    // file (a software renderer's shaders). The signature covers it.
    bool compilesCode = false;
    // The program of its Exec line, found on the search path when the line names no folder; none when
    // the line has no program or it cannot be found.
    std::optional<std::filesystem::path> executable;

    friend bool operator==(const ApplicationBundle&, const ApplicationBundle&) = default;
};

// Where applications are registered and searched. Any thread.
class ApplicationBundles {
  public:
    virtual ~ApplicationBundles();

    // The locations registered for an identifier, in order of precedence: every copy, also those a
    // copy earlier in precedence hides from menus.
    virtual std::vector<std::filesystem::path> registeredLocations(const std::string& identifier) const = 0;
    // Every registered bundle that carries a signature, in order of precedence.
    virtual std::vector<ApplicationBundle> signedBundles() const = 0;
    // The locations of every registered bundle that declares the URL scheme, in order of precedence.
    virtual std::vector<std::filesystem::path> schemeHandlers(const std::string& scheme) const = 0;
    // The bundle at a location; none when nothing there opens as an application.
    virtual std::optional<ApplicationBundle> open(const std::filesystem::path& location) const = 0;
    // The folders whose copies are preferred to copies elsewhere.
    virtual std::vector<std::filesystem::path> searchFolders() const = 0;
};

}  // namespace wharfside::platform
