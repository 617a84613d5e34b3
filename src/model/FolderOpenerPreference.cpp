/*
 * Normalises the choice of the application that opens folders, finds the installed desktop entry
 * behind it, and stores the choice as JSON. The factories and the decoder all build their values
 * through the one constructor, which trims texts and fills in defaults. Resolving is separate and
 * runs anew on each call against the catalogue passed in, so a preference may name an application
 * that is not installed. The display name is resolved by first resolving the entry file.
 */
#include "FolderOpenerPreference.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>

#include "HashCombine.h"
#include "platform/AsciiCase.h"
#include "platform/DesktopEntries.h"
#include "platform/InstalledOpeners.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"
#include "platform/StoredNames.h"

namespace wharfside {

namespace {

constexpr const char* kSelectedApp = "Selected App";

std::string trimmedSpace(const std::string& text) {
    // The parameter is unsigned because std::isspace is undefined for negative values, which bytes
    // above 127 can be as plain char.
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    // For blank text `first` stops at the end and `last` at the beginning; the test keeps that
    // reversed range from being copied.
    return first < last ? std::string(first, last) : std::string();
}

std::filesystem::path absoluteStandardPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    // Works on the text alone: "/a/./b/../c" becomes "/a/c", links are not followed and nothing
    // has to exist. If no absolute path can be formed, the path as given is normalised.
    auto normal = (ec ? path : absolute).lexically_normal();
    // "/a/b/" and "/a/b" are the same place.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

void requireUtf8(const std::string& text) {
    if (!simdjson::validate_utf8(text.data(), text.size()))
        throw EncodeError("Unable to encode a text that is not valid UTF-8");
}

}  // namespace

FolderOpenerPreference::FolderOpenerPreference(std::string name, std::string identifier,
                                               std::optional<std::string> path) {
    // The identifier is settled before the name, whose default depends on it: two blank texts give
    // "Finder", a blank name with "org.example.Files" gives "Selected App".
    bundleIdentifier = trimmedSpace(identifier);
    if (bundleIdentifier.empty()) bundleIdentifier = kFinderIdentifier;
    displayName = trimmedSpace(name);
    if (displayName.empty()) displayName = bundleIdentifier == kFinderIdentifier ? "Finder" : kSelectedApp;
    applicationPath = normalizedApplicationPath(path);
}

const FolderOpenerPreference& FolderOpenerPreference::finder() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FolderOpenerPreference preference("Finder", kFinderIdentifier, std::string(kFinderPath));
    return preference;
}

std::optional<std::string> FolderOpenerPreference::normalizedApplicationPath(
    const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    std::string text = trimmedSpace(*path);
    if (text.empty()) return std::nullopt;
    // substr(1) keeps the slash, so "~/apps" becomes the home folder plus "/apps". "~other/apps"
    // is not expanded and counts as a relative path.
    if (text == "~" || text.starts_with("~/")) text = platform::Paths::home().string() + text.substr(1);
    return absoluteStandardPath(text).string();
}

std::optional<FolderOpenerPreference> FolderOpenerPreference::fromApplication(
    const std::filesystem::path& entryFile) {
    const auto path = absoluteStandardPath(entryFile);
    if (asciiLowercased(path.extension().string()) != ".desktop") return std::nullopt;
    const auto entry = platform::readDesktopEntryFile(path);
    if (!entry || entry->value("Type") != "Application") return std::nullopt;
    // "/x/org.example.Files.desktop" gives "org.example.Files". Subfolders do not show in this
    // identifier, which is why forBundleIdentifier puts the catalogue's ID in its place.
    const std::string identifier = trimmedSpace(path.stem().string());
    if (identifier.empty()) return std::nullopt;
    return FolderOpenerPreference(entry->name(), identifier, path.string());
}

FolderOpenerPreference FolderOpenerPreference::forBundleIdentifier(
    const std::string& identifier, const platform::DesktopEntries& applications) {
    const std::string id = trimmedSpace(identifier);
    if (id.empty() || id == kFinderIdentifier) return finder();
    // The entry file is read again here; if it is no longer a readable application, the lookup
    // ends in the "Selected App" value below.
    if (auto entry = applications.find(id)) {
        if (auto preference = fromApplication(entry->file)) {
            // The catalogue's ID, which names files in subfolders the way the desktop does.
            std::string catalogueId = entry->id.substr(0, entry->id.size() - std::string(".desktop").size());
            return FolderOpenerPreference(preference->displayName, catalogueId, preference->applicationPath);
        }
    }
    // The unknown identifier is kept, so the choice resolves once the catalogue has an application
    // of that ID.
    return FolderOpenerPreference(kSelectedApp, id, std::nullopt);
}

std::optional<std::filesystem::path> FolderOpenerPreference::resolvedApplicationURL(
    const platform::DesktopEntries& applications) const {
    if (bundleIdentifier == kFinderIdentifier) {
        // For the file manager the stored path is not consulted; the desktop's default folder
        // handler comes first.
        if (auto fileManager = applications.defaultApplicationFor(platform::DesktopEntries::kFolderType))
            return fileManager->file;
        std::error_code ec;
        // The error_code overload does not throw, so a path that cannot be checked counts as no
        // directory.
        if (std::filesystem::is_directory(kFinderPath, ec)) return std::filesystem::path(kFinderPath);
        return std::nullopt;
    }
    // The stored entry file is started only as the installed application's own; anything else it
    // names is no opener, whatever the file holds.
    if (applicationPath)
        if (auto entry = platform::installedOpener(applications, *applicationPath)) return entry->file;
    // Reached when the path is absent or not accepted, so an application whose entry file has
    // moved is still found by its identifier.
    if (auto entry = applications.find(bundleIdentifier)) return entry->file;
    return std::nullopt;
}

std::string FolderOpenerPreference::resolvedDisplayName(const platform::DesktopEntries& applications) const {
    // The name in the entry file wins over the stored one, so a renamed application shows its
    // present name.
    if (auto file = resolvedApplicationURL(applications))
        if (auto entry = platform::readDesktopEntryFile(*file); entry && !entry->name().empty())
            return entry->name();
    // The stored name of the file manager's choice is the other platform's; shown, it is the desktop's.
    if (bundleIdentifier == kFinderIdentifier) return kFileManagerName;
    return displayName;
}

FolderOpenerPreference Coder<FolderOpenerPreference>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader reader(v, path);
    // An empty object decodes to the file manager's choice without a path. It does not compare
    // equal to finder(), which has one.
    return FolderOpenerPreference(reader.valueOr<std::string>("displayName", {}),
                                  reader.valueOr<std::string>("bundleIdentifier", {}),
                                  optionalStoredName(reader, "applicationPath"));
}

Json Coder<FolderOpenerPreference>::encode(const FolderOpenerPreference& v) {
    // Both texts are checked before anything is put into the object.
    requireUtf8(v.displayName);
    requireUtf8(v.bundleIdentifier);
    JsonObject object;
    object.set("displayName", v.displayName).set("bundleIdentifier", v.bundleIdentifier);
    setStoredNameIfPresent(object, "applicationPath", v.applicationPath);
    return object;
}

}  // namespace wharfside

std::size_t std::hash<wharfside::FolderOpenerPreference>::operator()(
    const wharfside::FolderOpenerPreference& p) const noexcept {
    using wharfside::hashCombine;
    std::size_t h = 0;
    hashCombine(h, p.displayName);
    hashCombine(h, p.bundleIdentifier);
    // Goes through the optional overload, which mixes in whether there is a path before the path
    // itself.
    hashCombine(h, p.applicationPath);
    return h;
}
