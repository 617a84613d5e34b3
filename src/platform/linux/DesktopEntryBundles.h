#pragma once

#include "platform/ApplicationBundles.h"

namespace wharfside::platform {

// Applications as desktop entries: those registered are the "<identifier>.desktop" files directly
// in the applications folders of the XDG base directories; the search folders are the system's and
// the user's applications folders.
class DesktopEntryBundles final : public ApplicationBundles {
  public:
    struct Options {
        // In order of precedence.
        std::vector<std::filesystem::path> applicationFolders;
        std::vector<std::filesystem::path> searchFolders;
    };

    explicit DesktopEntryBundles(Options options) : options_(std::move(options)) {}
    // $XDG_DATA_HOME and $XDG_DATA_DIRS; "/usr/share/applications" and the user's folder.
    static Options defaultOptions();

    std::vector<std::filesystem::path> registeredLocations(const std::string& identifier) const override;
    std::vector<ApplicationBundle> signedBundles() const override;
    std::vector<std::filesystem::path> schemeHandlers(const std::string& scheme) const override;
    std::optional<ApplicationBundle> open(const std::filesystem::path& location) const override;
    std::vector<std::filesystem::path> searchFolders() const override { return options_.searchFolders; }

  private:
    // Every bundle directly in the applications folders, folder by folder in order of precedence,
    // by file name within one.
    std::vector<ApplicationBundle> registeredBundles() const;

    Options options_;
};

}  // namespace wharfside::platform
