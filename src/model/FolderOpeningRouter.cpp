#include "FolderOpeningRouter.h"

#include <iostream>

#include "platform/DesktopEntries.h"
#include "platform/MainQueue.h"

namespace wharfside {

namespace {

std::filesystem::path standardizedFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(folder, ec);
    auto normal = (ec ? folder : absolute).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

void print(const std::string& line) {
    std::cout << line + "\n" << std::flush;
}

// Starts the application of the entry file with the folder; the error's description on failure.
std::optional<std::string> launch(const std::filesystem::path& entryFile,
                                  const std::filesystem::path& folder) {
    const auto entry = platform::readDesktopEntryFile(entryFile);
    if (!entry) return "The application " + entryFile.string() + " cannot be read";
    const auto arguments = platform::launchArguments(*entry, folder);
    if (!arguments) return "The application " + entryFile.string() + " has no usable command line";
    return platform::launchDetached(*arguments);
}

}  // namespace

FolderOpeningRouter::FolderOpeningRouter()
    : FolderOpeningRouter(
          [](const FolderOpenerPreference& preference) {
              return preference.resolvedApplicationURL(platform::DesktopEntries::fromEnvironment());
          },
          &FolderOpeningRouter::defaultOpenInFinder, &FolderOpeningRouter::defaultOpenWithApplication) {}

FolderOpeningRouter::FolderOpeningRouter(ResolveApplication resolve, OpenInFinder finder,
                                         OpenWithApplication openWith)
    : resolveApplicationURL(std::move(resolve)),
      openInFinder(std::move(finder)),
      openWithApplication(std::move(openWith)) {}

void FolderOpeningRouter::openFolder(const std::filesystem::path& folder,
                                     const FolderOpenerPreference& preference, Completion completion) const {
    const auto target = standardizedFolder(folder);
    auto fallBack = [openInFinder = openInFinder, target, completion] {
        const bool opened = openInFinder(target);
        if (completion) completion(opened);
    };
    if (preference.bundleIdentifier == FolderOpenerPreference::kFinderIdentifier) {
        fallBack();
        return;
    }
    const auto application = resolveApplicationURL(preference);
    if (!application) {
        print("[FolderOpeningRouter] Folder opener '" + preference.bundleIdentifier +
              "' is unavailable; falling back to Finder");
        fallBack();
        return;
    }
    openWithApplication(target, *application, [fallBack, completion](bool opened) {
        if (!opened) {
            fallBack();
            return;
        }
        if (completion) completion(true);
    });
}

bool FolderOpeningRouter::defaultOpenInFinder(const std::filesystem::path& folder) {
    const auto applications = platform::DesktopEntries::fromEnvironment();
    if (auto fileManager = applications.defaultApplicationFor(platform::DesktopEntries::kFolderType))
        return !launch(fileManager->file, folder).has_value();
    return !platform::launchDetached({"xdg-open", folder.string()}).has_value();
}

void FolderOpeningRouter::defaultOpenWithApplication(const std::filesystem::path& folder,
                                                     const std::filesystem::path& application,
                                                     Completion done) {
    auto error = launch(application, folder);
    platform::MainQueue::async([folder, application, error = std::move(error), done = std::move(done)] {
        if (error) {
            print("[FolderOpeningRouter] Failed to open '" + folder.string() + "' with '" +
                  application.string() + "': " + *error);
            if (done) done(false);
            return;
        }
        if (done) done(true);
    });
}

}  // namespace wharfside
