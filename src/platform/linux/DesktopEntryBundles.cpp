/*
 * Finds applications by reading desktop entry files from the configured folders. open turns one
 * file into a bundle or rejects it, registeredBundles runs it over each folder, and the signed and
 * scheme queries filter that list. registeredLocations only looks for files by name and does not
 * parse them. Nothing is cached, so each query sees the folders as they are at that moment.
 */
#include "DesktopEntryBundles.h"

#include <algorithm>

#include "platform/DesktopEntries.h"
#include "platform/DesktopExec.h"
#include "platform/Paths.h"

namespace wharfside::platform {

namespace {

constexpr std::string_view kExtension = ".desktop";
constexpr std::string_view kSchemeType = "x-scheme-handler/";

}  // namespace

DesktopEntryBundles::Options DesktopEntryBundles::defaultOptions() {
    return {DesktopEntries::applicationFolders(),
            {"/usr/share/applications", Paths::dataHome() / "applications"}};
}

std::vector<std::filesystem::path> DesktopEntryBundles::registeredLocations(
    const std::string& identifier) const {
    // An identifier names a file of the folder itself, never one elsewhere.
    if (identifier.empty() || identifier.front() == '.' || identifier.find('/') != std::string::npos)
        return {};
    std::vector<std::filesystem::path> locations;
    for (const auto& folder : options_.applicationFolders) {
        const auto location = folder / (identifier + std::string(kExtension));
        std::error_code ec;
        // With the error code overload, a missing or unreadable folder counts as having no such
        // file instead of throwing.
        if (std::filesystem::is_regular_file(location, ec)) locations.push_back(location);
    }
    return locations;
}

std::vector<ApplicationBundle> DesktopEntryBundles::registeredBundles() const {
    std::vector<ApplicationBundle> bundles;
    for (const auto& folder : options_.applicationFolders) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        // An error ends the listing of this folder only; the files found so far are kept and the
        // next folder follows.
        for (auto it = std::filesystem::directory_iterator(folder, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->path().extension() == kExtension) files.push_back(it->path());
        // Directory iteration has no defined order, so sorting is what makes the result
        // repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            if (auto bundle = open(file)) bundles.push_back(std::move(*bundle));
    }
    return bundles;
}

std::vector<ApplicationBundle> DesktopEntryBundles::signedBundles() const {
    auto bundles = registeredBundles();
    // Asks only whether the entry carries a signature text; the signature itself is not checked
    // here.
    std::erase_if(bundles, [](const ApplicationBundle& bundle) { return bundle.signature.empty(); });
    return bundles;
}

// Schemes are compared exactly, including case. An application present in two folders is listed
// twice, the folder of higher precedence first.
std::vector<std::filesystem::path> DesktopEntryBundles::schemeHandlers(const std::string& scheme) const {
    std::vector<std::filesystem::path> locations;
    for (const auto& bundle : registeredBundles())
        if (std::find(bundle.urlSchemes.begin(), bundle.urlSchemes.end(), scheme) != bundle.urlSchemes.end())
            locations.push_back(bundle.location);
    return locations;
}

std::optional<ApplicationBundle> DesktopEntryBundles::open(const std::filesystem::path& location) const {
    const std::string name = location.filename().string();
    // A file named just ".desktop" would give an empty identifier, so it is no bundle.
    if (!name.ends_with(kExtension) || name.size() == kExtension.size()) return std::nullopt;
    const auto entry = readDesktopEntryFile(location);
    if (!entry || entry->value("Type") != "Application" || entry->value("Hidden") == "true")
        return std::nullopt;
    ApplicationBundle bundle;
    bundle.location = location;
    bundle.identifier = name.substr(0, name.size() - kExtension.size());
    // "x-scheme-handler/https" adds the scheme "https"; ordinary types such as "text/html" and the
    // bare prefix without a scheme are skipped.
    for (const auto& type : entry->list("MimeType"))
        if (type.starts_with(kSchemeType) && type.size() > kSchemeType.size())
            bundle.urlSchemes.push_back(type.substr(kSchemeType.size()));
    // Looked up directly so that a missing key leaves the field untouched, while a key with an
    // empty value is still copied.
    if (const auto found = entry->values.find("X-Parley-ConnectionVersion"); found != entry->values.end())
        bundle.connectionVersion = found->second;
    bundle.team = entry->value("X-Parley-Team");
    bundle.signature = entry->value("X-Parley-Signature");
    bundle.compilesCode = entry->value("X-Parley-CompilesCode") == "true";
    try {
        // Only the first word of the first command is used to find the program; its arguments are
        // ignored.
        const auto commands = execCommands(*entry, {});
        if (!commands.empty() && !commands.front().empty())
            bundle.executable = programPath(commands.front().front());
    } catch (const std::exception&) {
        // No usable Exec line: a bundle without a program, which no signature can prove.
    }
    return bundle;
}

}  // namespace wharfside::platform
