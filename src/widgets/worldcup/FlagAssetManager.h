#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/worldcup/WCTeamMapping.h"

class QSvgRenderer;

namespace wharfside {

// A picture of the world cup's resources: a vector image drawn at any size. Main thread.
using WCImage = std::shared_ptr<QSvgRenderer>;

// The resource ":/worldcup/<name>", none when it is missing or does not read as a picture.
WCImage worldCupResourceImage(std::string_view name);

// Finds a team's flag among the resources by its flag code and keeps what it found; a code that is
// not found is asked for again next time (resources do not appear later, but a miss costs little).
// Main thread only.
class FlagAssetManager {
  public:
    using Lookup = std::function<WCImage(const std::string& name)>;

    // The process's manager over the program's own mapping and resources, made on first use.
    static FlagAssetManager& shared();

    explicit FlagAssetManager(WCTeamMapping mapping, Lookup lookup = worldCupResourceImage);

    // The flag "flag-" + `code`. A code of anything but ASCII letters, digits and "-" names no
    // resource and is not looked up.
    WCImage image(const std::optional<std::string>& code);
    // The first team of the mapping whose flag code is exactly `code`.
    std::optional<std::string> teamName(std::string_view code) const;

    const WCTeamMapping& mapping() const { return mapping_; }

  private:
    WCTeamMapping mapping_;
    Lookup lookup_;
    std::map<std::string, WCImage, std::less<>> cache_;
};

// Whether `code` may name a flag: not empty, ASCII letters, digits and "-" only.
bool isWorldCupFlagCode(std::string_view code);

}  // namespace wharfside
