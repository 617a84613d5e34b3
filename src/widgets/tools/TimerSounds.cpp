#include "widgets/tools/TimerSounds.h"

#include <QSoundEffect>
#include <QUrl>
#include <memory>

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

TimerSoundEffects::TimerSoundEffects(QObject* parent) : QObject(parent) {}

TimerSoundEffects::~TimerSoundEffects() = default;

TimerSoundEffects& TimerSoundEffects::shared() {
    static auto* const effects = new TimerSoundEffects;
    return *effects;
}

void TimerSoundEffects::play(const std::string& name) {
    const auto resource = timerSoundResource(name);
    if (!resource) return;
    QSoundEffect*& effect = effects_[*resource];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + *resource));
    }
    if (effect->status() == QSoundEffect::Ready) {
        effect->play();
        return;
    }
    if (effect->status() == QSoundEffect::Error) return;
    // The first play waits for the file to load; a file that fails to load plays nothing.
    auto* const loading = effect;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(loading, &QSoundEffect::statusChanged, this, [loading, connection] {
        if (loading->status() == QSoundEffect::Loading) return;
        QObject::disconnect(*connection);
        if (loading->status() == QSoundEffect::Ready) loading->play();
    });
}

}  // namespace wharfside
