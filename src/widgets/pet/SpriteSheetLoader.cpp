/*
 * Finds a sprite sheet by name, cuts it into frames and keeps the result in a map. A hit returns
 * the stored list; a miss runs finder, slicing and storing in turn, and a failure at either of the
 * first two returns null and stores nothing. The lists are shared and constant, so a holder keeps
 * its frames after their entry is evicted.
 */
#include "widgets/pet/SpriteSheetLoader.h"

#include <QString>
#include <cmath>

#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log spriteLoaderLog{"SpriteSheetLoader"};

QImage resourceSheet(const std::string& name) {
    return QImage(":/pet/" + QString::fromStdString(name) + ".png");
}

}  // namespace

// An empty finder is replaced here, so findImage_ can be called without a check.
SpriteSheetLoader::SpriteSheetLoader(FindImage findImage)
    : findImage_(findImage ? std::move(findImage) : FindImage(resourceSheet)) {}

SpriteSheetLoader& SpriteSheetLoader::shared() {
    static SpriteSheetLoader loader;
    return loader;
}

SpriteSheetLoader::Frames SpriteSheetLoader::loadAnimation(const std::string& name) {
    if (const auto cached = cache_.find(name); cached != cache_.end()) {
        spriteLoaderLog.info("Cache hit for: " + name);
        return cached->second;
    }
    const QImage sheet = findImage_(name);
    if (sheet.isNull()) {
        spriteLoaderLog.info("Asset not found: " + name);
        return nullptr;
    }
    std::vector<QImage> frames = sliceSpriteSheet(sheet, kFrameSize, kFrameSize);
    if (frames.empty()) {
        spriteLoaderLog.info("Failed to slice animation: " + name);
        return nullptr;
    }
    cacheFrames(std::move(frames), name);
    // The lookup cannot fail: cacheFrames evicts before it inserts, so the new entry is never
    // among those removed.
    return cache_.at(name);
}

std::vector<QImage> SpriteSheetLoader::sliceSpriteSheet(const QImage& sheet, double frameWidth,
                                                        double frameHeight) {
    if (sheet.isNull()) {
        spriteLoaderLog.info("Failed to get CGImage from NSImage");
        return {};
    }
    const int w = static_cast<int>(frameWidth), h = static_cast<int>(frameHeight);
    // Whole frames only: a width of 100 gives 100 / 32 = 3 frames and leaves 4 columns over. A
    // frame width below 1 counts as no frames, which also avoids dividing by zero.
    const long long count = w > 0 ? sheet.width() / w : 0;
    if (count < 1) {
        spriteLoaderLog.info("Invalid frame count: " + std::to_string(count));
        return {};
    }
    spriteLoaderLog.info("Slicing sprite sheet: " + std::to_string(sheet.width()) + "x" +
                         std::to_string(sheet.height()) + " into " + std::to_string(count) + " frames of " +
                         std::to_string(w) + "x" + std::to_string(h));
    std::vector<QImage> frames;
    for (long long i = 0; i < count; ++i) {
        const QImage frame = sheet.copy(static_cast<int>(i) * w, 0, w, h);
        if (!frame.isNull()) frames.push_back(frame);
    }
    spriteLoaderLog.info("Successfully extracted " + std::to_string(frames.size()) + " frames");
    return frames;
}

void SpriteSheetLoader::cacheFrames(std::vector<QImage> frames, const std::string& name) {
    // With 20 names stored, the next one first cuts the map to 15 and then makes it 16. The map is
    // sorted, so the names that come first in string order go, whatever their age.
    if (cache_.size() >= kMaxCacheSize) {
        std::size_t evicted = 0;
        while (evicted < kEvictionCount && !cache_.empty()) {
            cache_.erase(cache_.begin());
            ++evicted;
        }
        spriteLoaderLog.info("Cache evicted " + std::to_string(evicted) + " entries");
    }
    const std::size_t count = frames.size();
    cache_[name] = std::make_shared<const std::vector<QImage>>(std::move(frames));
    spriteLoaderLog.info("Cached " + std::to_string(count) + " frames for: " + name);
}

}  // namespace wharfside
