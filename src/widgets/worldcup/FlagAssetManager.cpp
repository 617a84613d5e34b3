/*
 * Loads the world cup's vector pictures from the program's resources and serves flags by code,
 * remembering those it found.
 */
#include "widgets/worldcup/FlagAssetManager.h"

#include <QFile>
#include <QSvgRenderer>
#include <algorithm>

namespace wharfside {

WCImage worldCupResourceImage(std::string_view name) {
    QFile file(QStringLiteral(":/worldcup/") + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    auto renderer = std::make_shared<QSvgRenderer>(file.readAll());
    if (!renderer->isValid()) return nullptr;
    // Keeps a picture from being stretched when it is drawn into a box of other proportions.
    renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    return renderer;
}

bool isWorldCupFlagCode(std::string_view code) {
    // Plain ranges do not depend on the locale, and bytes of non-ASCII text fail them: "gb-eng"
    // passes, "gb_eng" does not.
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

FlagAssetManager& FlagAssetManager::shared() {
    static FlagAssetManager manager(WCTeamMapping::fromResource());
    return manager;
}

FlagAssetManager::FlagAssetManager(WCTeamMapping mapping, Lookup lookup)
    : mapping_(std::move(mapping)), lookup_(std::move(lookup)) {}

WCImage FlagAssetManager::image(const std::optional<std::string>& code) {
    // The code becomes part of a resource path, so it is checked before both the cache and the
    // lookup; a slash or a dot never gets there.
    if (!code || !isWorldCupFlagCode(*code)) return nullptr;
    if (const auto found = cache_.find(*code); found != cache_.end()) return found->second;
    WCImage image = lookup_("flag-" + *code);
    if (image) cache_.emplace(*code, image);
    return image;
}

std::optional<std::string> FlagAssetManager::teamName(std::string_view code) const {
    for (const auto& [name, iso] : mapping_.nameToISO)
        if (iso == code) return name;
    return std::nullopt;
}

}  // namespace wharfside
