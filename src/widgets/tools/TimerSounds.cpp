#include "widgets/tools/TimerSounds.h"

#include <QUrl>

#include "platform/Plugins.h"
#include "widgets/tools/SoundOutputs.h"

namespace wharfside {

std::optional<QString> timerSoundResource(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> files[] = {
        {"Glass", "glass.wav"},         {"Ping", "ping.wav"}, {"Hero", "hero.wav"},
        {"Submarine", "submarine.wav"}, {"Funk", "funk.wav"}, {"Blow", "blow.wav"},
    };
    for (const auto& [chime, file] : files)
        if (chime == name) return QStringLiteral(":/wharfside/timer/") + QLatin1String(file);
    return std::nullopt;
}

TimerSoundEffects& TimerSoundEffects::shared() {
    static auto* const effects = new TimerSoundEffects;
    return *effects;
}

void TimerSoundEffects::play(const std::string& name) {
    const auto resource = timerSoundResource(name);
    if (!resource) return;
    if (SoundOutputs* outputs = platform::loadPlugin<SoundOutputs>(kSoundPluginName, error_))
        outputs->playFile(QUrl(QStringLiteral("qrc") + *resource));
}

}  // namespace wharfside
