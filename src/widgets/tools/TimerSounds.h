#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// Plays a timer's chime by its name. Main thread.
class TimerSoundPlaying {
  public:
    virtual ~TimerSoundPlaying() = default;
    // Plays the chime once; a name that is none of the chimes plays nothing and reports nothing.
    virtual void play(const std::string& name) = 0;
    // Why the chimes are not heard, once that is known ("" while they are).
    virtual std::string error() const { return {}; }
};

// The chimes a timer offers, in the settings page's order.
inline constexpr std::array<std::string_view, 6> kTimerSoundNames = {"Glass",     "Ping", "Hero",
                                                                     "Submarine", "Funk", "Blow"};

// The built-in sound file of a chime name (exact case); none for any other name. A name is only
// ever looked up in this table, never made into a path.
std::optional<QString> timerSoundResource(std::string_view name);

// The chimes through the desktop's sound output (the sound plugin, loaded with the first chime).
// Each chime is loaded on its first play and kept; without a sound output nothing is heard and
// nothing fails.
class TimerSoundEffects final : public TimerSoundPlaying {
  public:
    void play(const std::string& name) override;
    // Known from the first chime asked for on.
    std::string error() const override { return error_; }

    // The process's one player.
    static TimerSoundEffects& shared();

  private:
    std::string error_;
};

}  // namespace wharfside
