#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wharfside {

// Cuts the pet's sprite sheets (horizontal strips of 32 × 32 frames, shipped as resources) into frame
// images and keeps the frames of up to 20 sheets; a new sheet past that evicts five. Main thread.
class SpriteSheetLoader {
  public:
    using Frames = std::shared_ptr<const std::vector<QImage>>;
    // The sheet of an asset name; a null image when there is none.
    using FindImage = std::function<QImage(const std::string& name)>;

    static constexpr std::size_t kMaxCacheSize = 20;
    static constexpr std::size_t kEvictionCount = 5;
    static constexpr double kFrameSize = 32;

    // Without a finder the sheets come from the program's resources (":/pet/<name>.png").
    explicit SpriteSheetLoader(FindImage findImage = {});
    static SpriteSheetLoader& shared();

    // The frames of the sheet, cut once and then served from the cache; none when the sheet is missing
    // or narrower than one frame (such failures are not remembered).
    Frames loadAnimation(const std::string& name);
    // The whole frames of the top rows of the sheet, left to right; columns past the last whole frame
    // are ignored.
    static std::vector<QImage> sliceSpriteSheet(const QImage& sheet, double frameWidth, double frameHeight);
    // Stores the frames under the name, after evicting five names when the cache is full.
    void cacheFrames(std::vector<QImage> frames, const std::string& name);

    std::size_t cachedSheetCount() const { return cache_.size(); }
    bool isCached(const std::string& name) const { return cache_.contains(name); }

  private:
    FindImage findImage_;
    std::map<std::string, Frames> cache_;
};

}  // namespace wharfside
